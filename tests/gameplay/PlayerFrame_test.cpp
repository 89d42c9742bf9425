/*
 * Drives a whole Player frame by frame on a settable clock and checks what it judges, broadcasts,
 * draws and answers to Lua. Tests build m_Chart, describe the buttons as spans in Buttons(), call
 * Start() and then Play() at a chosen frame rate. Within a frame the clock moves, the music
 * position follows, the player updates and then the presses due are fed in. SecsHeld reads the
 * same spans, so held state and step events agree. Results are read from the player's note cells,
 * from Trace() and from m_Pss; several tests require the same outcome at 20 and at 1000 frames a
 * second.
 */
#include "core/global.h"
#include "../support/PlayerReplay.h"
#include "../themes/LuaTestSupport.h"
#include "actors/ActorLuaArgs.h"
#include "actors/ActorProxy.h"
#include "charts/NoteDataUtil.h"
#include "charts/Style.h"
#include "charts/TapNote.h"
#include "core/RandomGenerator.h"
#include "gamestate/PlayerAI.h"
#include "gamestate/PlayerState.h"
#include "playfield/NoteField.h"
#include "themes/LuaManager.h"
#include <gtest/gtest.h>
#include <array>
#include <map>

using namespace PlayerReplay;

namespace
{
// Buttons held over song-second spans, per column, on the test clock.
struct Hold { double fDown, fUp; int iCol; bool bStep = true; };
// Static storage, because SecsHeld is a plain function and cannot see the fixture. It outlives a
// test, so the constructor and the tests that loop over cases clear it.
std::vector<Hold> &Buttons() { static std::vector<Hold> v; return v; }

float SecsHeld( PlayerNumber, int iTrack )
{
	// Song second 0 is at 1,000,000 microseconds on the clock. At 3,500,000 and rate 1 the song is
	// at 2.5 s, so a button down since 2.0 has been held for 0.5 s.
	const double fNow = ( Now() - 1000000 ) / 1e6 * GAMESTATE->m_SongOptions.m_fMusicRate;
	// A span includes its start and excludes its end, with 1e-9 of slack so that rounding in the
	// clock cannot shift either edge. The first matching span answers; -1 means the button is up.
	for( const Hold &h: Buttons() )
		if( h.iCol == iTrack && h.fDown <= fNow + 1e-9 && fNow < h.fUp - 1e-9 )
			return (float) ( fNow - h.fDown );
	return -1;
}

// A chunk's result: "ok", or "error: " and the message.
std::string RunLua( const std::string &s ) { return LuaEval( s + "; return 'ok'" ); }

std::vector<std::string> &SystemMessages() { static std::vector<std::string> v; return v; }

// Frames with the player's update before the frame's presses, as screens
// run them.
struct PlayerFrameTest: Fixture
{
	PlayerFrameTest()
	{
		Buttons().clear();
		SystemMessages().clear();
		// These hooks belong to the class, not to one player, so the destructor has to take them
		// out again or they would stay set for the next test.
		Player::SetSecsHeldFn( &SecsHeld );
		Player::SetSystemMessageFn( []( const CStdString &s ) { SystemMessages().push_back( s ); } );
		GAMESTATE->m_bSideIsJoined[PLAYER_1] = true;
	}
	~PlayerFrameTest() override
	{
		Player::SetSecsHeldFn( nullptr );
		Player::SetSystemMessageFn( nullptr );
	}

	// fBeat is where the hold starts and fBeats its length, so the tail lands on the row of their
	// sum. The default is an ordinary hold; bRoll makes it a roll.
	void AddHold( int iCol, float fBeat, float fBeats, bool bRoll = false )
	{
		TapNote tn = TAP_ORIGINAL_HOLD_HEAD;
		tn.subType = bRoll ? TapNote::hold_head_roll : TapNote::hold_head_hold;
		m_Chart.AddHoldNote( iCol, BeatToNoteRow( fBeat ), BeatToNoteRow( fBeat + fBeats ), tn );
	}

	// Frames from song second 0 to fEndSeconds; every span's press goes in
	// at the first frame at or after it. fEvery(k) may inspect the player.
	void Play( int iHz, double fEndSeconds, const std::function<void()> &fEvery = nullptr )
	{
		// Sorts a copy, so tests may add spans in whatever order they like while SecsHeld goes on
		// reading the original list.
		std::vector<Hold> v = Buttons();
		std::sort( v.begin(), v.end(), []( const Hold &a, const Hold &b ) { return a.fDown < b.fDown; } );
		size_t iNext = 0;
		// The clock starts at song second 0 on each call, and the presses are fed again from the
		// first. A second Play therefore replays the song over notes already judged rather than
		// resuming where the last one stopped. The first frame updates by 0.
		int64_t iPrevUS = 1000000;
		for( int64_t k = 0;; ++k )
		{
			// Taken from the frame number rather than added up, so rates such as 144 that do not
			// divide a second evenly gather no error.
			const int64_t iFrameUS = 1000000 + (int64_t) llround( k * 1e6 / iHz );
			if( ( iFrameUS - 1000000 ) / 1e6 > fEndSeconds )
				break;
			ClockUS() = iFrameUS;
			FeedMusic();
			// The update runs before this frame's presses. A tap whose window closes within the
			// frame must therefore survive the update for a press stamped in time to reach it.
			m_pPlayer->Update( ( iFrameUS - iPrevUS ) / 1e6f );
			iPrevUS = iFrameUS;
			for( ; iNext < v.size(); ++iNext )
			{
				// Spans without bStep exist only as held state: SecsHeld sees them, but the player
				// gets no step event.
				if( !v[iNext].bStep )
					continue;
				// The press carries its own time, not the frame's. One at 2.179 s is fed at 20
				// frames a second in the frame at 2.2 s, still stamped 3 s and 179000
				// microseconds.
				const int64_t iStampUS = 1000000 + llround( v[iNext].fDown * 1e6 );
				if( iStampUS > iFrameUS )
					break;
				m_pPlayer->StepFromInput( v[iNext].iCol, RageTimer( int( iStampUS / 1000000 ), int( iStampUS % 1000000 ) ) );
			}
			if( fEvery )
				fEvery();
		}
	}
	// Loads at song second 0, as a stage starts.
	void Start( bool bStats = true, int iSlot = 0 )
	{
		// The clock and music position are put at second 0 before the base's Start, since an
		// earlier run may have left them at its end.
		ClockUS() = 1000000;
		FeedMusic();
		Fixture::Start( bStats, iSlot );
	}
	// Every skill's row of "Data/AI.ini" with the given weights, in the
	// order Miss, Boo, Good, Great, Perfect, Marvelous.
	void WriteAI( const std::array<float, 6> &w )
	{
		// Six skills share one set of weights, so a test's result does not hinge on which skill it
		// picks.
		std::string s;
		for( int i = 0; i < 6; ++i )
			s += ssprintf( "[Skill%d]\nMissWeight=%g\nBooWeight=%g\nGoodWeight=%g\nGreatWeight=%g\nPerfectWeight=%g\nMarvelousWeight=%g\n",
				i, w[0], w[1], w[2], w[3], w[4], w[5] );
		Write( "Data/AI.ini", s );
	}
	// The trace without step messages (roll re-taps follow the frames).
	std::vector<std::string> TraceWithoutSteps() const
	{
		std::vector<std::string> v;
		for( const std::string &l: Trace() )
			if( l != "M StepP1" )
				v.push_back( l );
		return v;
	}
	// Adds one span that serves twice: Play turns its start into a step event, and SecsHeld
	// reports the button down for fLength seconds.
	void Press( double fDown, int iCol, double fLength = 0.01 ) { Buttons().push_back( Hold{ fDown, fDown + fLength, iCol } ); }
	// A jump, a tap, a mine, a hold and a roll.
	void AddAutoplayChart()
	{
		// At two beats a second this is a jump at 2 s, a tap at 2.5, a mine at 3, and a hold and a
		// roll together from 4 to 5 s.
		AddTap( 0, 4 );
		AddTap( 1, 4 );
		AddTap( 2, 5 );
		AddTap( 3, 6, TAP_ORIGINAL_MINE );
		AddHold( 0, 8, 2 );
		AddHold( 1, 8, 2, true );
	}
	HoldNoteScore HoldScore( int iCol, float fBeat ) const { return Cell( iCol, fBeat ).HoldResult.hns; }
	// Whole lines are compared, so "L ChangeLife 1" does not count a line that goes on with
	// another number.
	int Count( const std::string &s ) const { return (int) std::count( Trace().begin(), Trace().end(), s ); }
};

const std::vector<CStdString> g_HoldMessages = { "Fk_P1_NG_Roll", "Fk_P1_NG_Hold", "Fk_P1_OK_Roll", "Fk_P1_OK_Hold",
	"Fk_P1_0_NG", "Fk_P1_0_OK", "Fk_P1_NG", "Fk_P1_OK" }; // misses are in the fixture's own trace
}

TEST_F( PlayerFrameTest, AnUnpressedTapMissesOneFrameAfterItsWindowCloses )
{
	AddTap( 0, 4 ); // 2.0 s; Boo 0.18 s, then 1.5 rows (0.0156 s)
	Start();
	MessageTrace misses( g_HoldMessages );
	// The window closes at 2.0 + 0.18 + 0.0156 = 2.1956 s. The frame at 2.196 is the first beyond
	// it and still leaves the tap open; the next one, at 2.197, makes it a miss.
	Play( 1000, 2.196 );
	EXPECT_EQ( Cell( 0, 4 ).result.tns, TNS_NONE );
	Play( 1000, 2.197 );
	EXPECT_EQ( Cell( 0, 4 ).result.tns, TNS_MISS );
	EXPECT_EQ( Count( "M P1_0_Miss" ), 1 );
	EXPECT_EQ( Count( "M Fk_P1_0_W6" ), 1 );
	EXPECT_EQ( Count( "M Fk_P1_W6" ), 1 );
	// A miss is recorded with an offset of 1000, both in the sum and in the list of offsets.
	EXPECT_EQ( m_Pss.iStepTimingSum, 1000 );
	ASSERT_EQ( m_Pss.vfStepOffsets.size(), 1u );
	EXPECT_EQ( m_Pss.vfStepOffsets[0], 1000.0f );
}

TEST_F( PlayerFrameTest, ALatePressIsJudgedAlikeAtEveryRateAndALongFrameLeavesNothing )
{
	for( int iHz: { 20, 1000 } )
	{
		m_Chart.Init();
		m_Chart.SetNumTracks( 4 );
		AddTap( 0, 4 );
		Buttons().clear();
		// The press is 0.179 s late, just inside the Boo window. At 20 frames a second it arrives
		// after the update at 2.2 s, when the tap's window has already closed, and scores only
		// because the miss waits one more frame.
		Press( 2.179, 0 );
		Start();
		Play( iHz, 3 );
		EXPECT_EQ( Cell( 0, 4 ).result.tns, TNS_BOO ) << iHz;
	}

	// One 1.5 s frame passes two taps and a held hold.
	m_Chart.Init();
	m_Chart.SetNumTracks( 4 );
	AddTap( 0, 4 );
	AddTap( 1, 5 );
	AddHold( 2, 4, 1 );
	Buttons().clear();
	Buttons().push_back( Hold{ 2.0, 10, 2 } );
	Start();
	Play( 1000, 1.9 );
	// Jumps from 1.9 s to 3.4 s in one frame, past both taps and past the whole hold, which runs
	// from 2.0 to 2.5 s.
	ClockUS() = 1000000 + 3400000;
	FeedMusic();
	m_pPlayer->Update( 1.5f );
	// Clock second 3 is song second 2.0, exactly on the head of the hold, so this late delivery
	// still has to earn a Marvelous.
	m_pPlayer->StepFromInput( 2, RageTimer( 3, 0 ) );
	// Two ordinary frames follow, because the taps passed in the long one do not become misses at
	// once.
	ClockUS() += 16000;
	FeedMusic();
	m_pPlayer->Update( 0.016f );
	ClockUS() += 16000;
	FeedMusic();
	m_pPlayer->Update( 0.016f );
	EXPECT_EQ( Cell( 0, 4 ).result.tns, TNS_MISS );
	EXPECT_EQ( Cell( 1, 5 ).result.tns, TNS_MISS );
	EXPECT_EQ( Cell( 2, 4 ).result.tns, TNS_MARVELOUS );
	EXPECT_EQ( HoldScore( 2, 4 ), HNS_OK );
}

TEST_F( PlayerFrameTest, HoldsKeepLifeWhileHeldAndRollsWhileTapped )
{
	// Two-beat holds (1 s) at 2 s; released for the given span at 2.5 s.
	const struct { int iHz; double fGap; float fJudgeScale; bool bRoll; HoldNoteScore hns; } cases[] = {
		{ 20, 0.1, 1, false, HNS_OK }, { 60, 0.1, 1, false, HNS_OK }, { 240, 0.1, 1, false, HNS_OK },
		{ 1000, 0.1, 1, false, HNS_OK }, { 60, 0.4, 1, false, HNS_NG }, { 1000, 0.24, 1, false, HNS_OK },
		{ 1000, 0.26, 1, false, HNS_NG }, { 1000, 0.4, 2, false, HNS_OK }, { 1000, 0.4, 2, true, HNS_NG },
	};
	// A released hold drains in 0.25 s at judge scale 1, so 0.24 passes and 0.26 fails, and a gap
	// of 0.1 costs 0.1 / 0.25 = 0.4 and leaves 0.6 at the lowest. Scale 2 doubles the time, so 0.4
	// passes. The roll in the last case gets taps only at 2.0 and 2.9 s, and holding the button
	// between them does not save it.
	for( const auto &c: cases )
	{
		m_Chart.Init();
		m_Chart.SetNumTracks( 4 );
		AddHold( 0, 4, 2, c.bRoll );
		GAMESTATE->m_pPlayerState[0]->m_PlayerOptions.m_fJudgeScale = c.fJudgeScale;
		Buttons().clear();
		Buttons().push_back( Hold{ 2.0, 2.5, 0 } );
		Buttons().push_back( Hold{ 2.5 + c.fGap, 4, 0 } );
		Trace().clear();
		Start();
		float fMinLife = 1;
		// Sampled after each frame's presses, to catch the lowest life before the hold fills up
		// again.
		Play( c.iHz, 3.5, [&] { fMinLife = std::min( fMinLife, Cell( 0, 4 ).HoldResult.fLife ); } );
		EXPECT_EQ( HoldScore( 0, 4 ), c.hns ) << c.iHz << " Hz, gap " << c.fGap << " head " << Cell( 0, 4 ).result.tns << " life " << Cell( 0, 4 ).HoldResult.fLife;
		if( c.fGap == 0.1 && !c.bRoll )
			EXPECT_NEAR( fMinLife, 0.6f, 1e-3 ) << c.iHz;
	}
}

TEST_F( PlayerFrameTest, RollsTappedOftenEnoughPassAndAGapFails )
{
	// The taps come 0.3 s apart in the passing run and 0.45 s in the failing one. Each lasts only
	// 0.05 s, so it is the tapping that keeps the roll alive and not a held button.
	for( double fGap: { 0.3, 0.45 } )
	{
		m_Chart.Init();
		m_Chart.SetNumTracks( 4 );
		AddHold( 0, 4, 4, true ); // 2 s to 4 s
		Buttons().clear();
		for( double t = 2.0; t < 4.1; t += fGap )
			Press( t, 0, 0.05 );
		Trace().clear();
		Start();
		MessageTrace holds( g_HoldMessages );
		Play( 60, 4.5 );
		if( fGap == 0.3 )
		{
			EXPECT_EQ( HoldScore( 0, 4 ), HNS_OK );
			EXPECT_EQ( Count( "M Fk_P1_OK_Roll" ), 1 );
		}
		else
		{
			EXPECT_EQ( HoldScore( 0, 4 ), HNS_NG );
			const std::vector<std::string> ng = { "M Fk_P1_NG_Roll", "M Fk_P1_0_NG", "M Fk_P1_NG" };
			// Looks for the three messages side by side: first the one naming the roll, then the
			// column's, then the player's.
			EXPECT_NE( std::search( Trace().begin(), Trace().end(), ng.begin(), ng.end() ), Trace().end() );
		}
	}
}

TEST_F( PlayerFrameTest, AHoldWhoseHeadWasMissedNeverScores )
{
	AddHold( 0, 4, 2 );
	// The press comes 0.3 s after the head, when the window has closed, and lasts past the tail at
	// 3 s. Holding the body does not bring back a hold whose head was missed.
	Buttons().push_back( Hold{ 2.3, 4, 0 } );
	Start();
	Play( 60, 4 );
	EXPECT_EQ( Cell( 0, 4 ).result.tns, TNS_MISS );
	EXPECT_EQ( HoldScore( 0, 4 ), HNS_NONE );
	for( const std::string &s: Trace() )
		EXPECT_EQ( s.find( "L ChangeLife 2" ), std::string::npos ) << s;
}

TEST_F( PlayerFrameTest, MinesHitWhenHeldAsTheyPass )
{
	// Mine at 2 s in column 0.
	const struct { float fStick; double fDown; int iHz; TapNoteScore tns; } cases[] = {
		{ 0, 10, 60, TNS_AVOID_MINE },   // free
		{ 0, 1.0, 60, TNS_HIT_MINE },    // held through
		{ 0.1f, 2.05, 60, TNS_AVOID_MINE }, { 0.1f, 1.95, 60, TNS_HIT_MINE },
		{ 0, 2.03, 20, TNS_AVOID_MINE },
	};
	// What counts is whether the button was down when the mine passed, not at the frame that
	// notices it: pressed at 2.03 s, the button is already down at the 20 Hz frame at 2.05 s, yet
	// the mine is avoided. With a stick time of 0.1 the outcome still turns on which side of 2 s
	// the press falls.
	for( const auto &c: cases )
	{
		m_Prefs.m_fPadStickSeconds.Set( c.fStick );
		m_Chart.Init();
		m_Chart.SetNumTracks( 4 );
		AddTap( 0, 4, TAP_ORIGINAL_MINE );
		Buttons().clear();
		// Only the held state: a first press near the mine would hit it itself.
		Buttons().push_back( Hold{ c.fDown, 5, 0, false } );
		Trace().clear();
		Start();
		Play( c.iHz, 2.6 );
		EXPECT_EQ( Cell( 0, 4 ).result.tns, c.tns ) << c.fStick << " " << c.fDown << " " << c.iHz;
		if( c.tns == TNS_HIT_MINE )
			EXPECT_EQ( Count( "L ChangeLife 1" ), 1 );
	}
}

TEST_F( PlayerFrameTest, AutoplayHitsEveryNoteAndMatchesAcrossRates )
{
	m_Prefs.m_MarvelousTiming.Set( PrefsManager::MARVELOUS_EVERYWHERE );
	// Autosync is on, but autoplay never feeds it.
	GAMESTATE->m_SongOptions.m_AutosyncType = SongOptions::AUTOSYNC_SONG;
	AddAutoplayChart();
	std::vector<std::string> first;
	for( int iHz: { 20, 60, 144, 240, 1000 } )
	{
		GAMESTATE->m_pPlayerState[0]->m_PlayerController = PC_AUTOPLAY;
		// The same seed before each run: autoplay draws its offsets, and the runs can match only
		// if they make the same draws in the same order.
		g_RandomNumberGenerator.Seed( 7 );
		Trace().clear();
		Start();
		MessageTrace holds( g_HoldMessages );
		Play( iHz, 6 );
		for( const auto &n: std::vector<std::pair<int, float>>{ { 0, 4 }, { 1, 4 }, { 2, 5 }, { 0, 8 }, { 1, 8 } } )
		{
			const TapNote &tn = Cell( n.first, n.second );
			EXPECT_EQ( tn.result.tns, TNS_MARVELOUS ) << iHz;
			// The stored offset has the opposite sign of the drawn one, so it is negated before
			// the check against the range from -0.1 up to, but not including, 0.1.
			EXPECT_GE( -tn.result.fTapNoteOffset, -0.1f );
			EXPECT_LT( -tn.result.fTapNoteOffset, 0.1f );
		}
		EXPECT_EQ( Cell( 3, 6 ).result.tns, TNS_AVOID_MINE );
		EXPECT_EQ( HoldScore( 0, 8 ), HNS_OK ) << iHz;
		EXPECT_EQ( HoldScore( 1, 8 ), HNS_OK ) << iHz;
		EXPECT_EQ( Count( "L ChangeLife 8" ), 0 ) << "rows reach the keepers only in a demonstration";
		// Roll re-taps follow the frames (life below 0.5): their step
		// messages are left out.
		std::vector<std::string> offsets;
		for( const std::string &l: Trace() )
			if( l != "M StepP1" )
				offsets.push_back( l );
		// The traces hold no timing, so the offsets are appended at nine decimals to make a small
		// difference between rates show up.
		for( const auto &n: std::vector<std::pair<int, float>>{ { 0, 4 }, { 1, 4 }, { 2, 5 } } )
			offsets.push_back( ssprintf( "%.9f", Cell( n.first, n.second ).result.fTapNoteOffset ) );
		// The 20 Hz run comes first and becomes the reference for the other rates.
		if( first.empty() )
			first = offsets;
		EXPECT_EQ( offsets, first ) << iHz << " Hz";
	}
	EXPECT_EQ( m_pPlayer->GetAutosyncSampleCount(), 0 );
	EXPECT_EQ( m_Song.m_Timing.m_fBeat0OffsetInSeconds, 0 );
}

TEST_F( PlayerFrameTest, AutosyncCorrectsFromThirtyTwoSteadyPresses )
{
	GAMESTATE->m_SongOptions.m_AutosyncType = SongOptions::AUTOSYNC_SONG;
	// Taps half a second apart, each pressed 0.02 s early. There is one more than a correction
	// needs, to show what happens to the sample after it.
	for( int i = 0; i < 33; ++i )
	{
		AddTap( i % 4, 4.0f + i );
		Press( 2.0 + 0.5 * i - 0.02, i % 4 );
	}
	Start();
	// Ends at 17.6 s, after the 32nd press at 17.48 and before the 33rd at 17.98, so exactly one
	// full set of samples has been taken.
	Play( 60, 2.0 + 0.5 * 31 + 0.1 );
	EXPECT_NEAR( m_Song.m_Timing.m_fBeat0OffsetInSeconds, 0.02f, 1e-3 );
	ASSERT_EQ( SystemMessages().size(), 1u );
	EXPECT_EQ( SystemMessages()[0], "Autosync: Correction applied." );
	// Replays from second 0. The first 32 taps are judged already and add no samples, so only the
	// last one counts.
	Play( 60, 20 );
	EXPECT_EQ( m_pPlayer->GetAutosyncSampleCount(), 1 ) << "the 33rd starts a new ring";
	// A change of the autosync mode throws the collected samples away.
	MESSAGEMAN->Broadcast( "AutosyncChanged" );
	EXPECT_EQ( m_pPlayer->GetAutosyncSampleCount(), 0 );
}

TEST_F( PlayerFrameTest, AutosyncRefusesSpreadAndMachineModeMovesTheGlobalOffset )
{
	Start();
	GAMESTATE->m_SongOptions.m_AutosyncType = SongOptions::AUTOSYNC_SONG;
	// The samples average 0, but they swing by 0.01 to either side, and that spread is what gets
	// the correction refused.
	for( int i = 0; i < 32; ++i )
		m_pPlayer->HandleAutosync( i % 2 ? 0.01f : -0.01f );
	ASSERT_EQ( SystemMessages().size(), 1u );
	EXPECT_EQ( SystemMessages()[0], "Autosync: Correction NOT applied.\n     Timing deviation too high." );
	EXPECT_EQ( m_Song.m_Timing.m_fBeat0OffsetInSeconds, 0 );

	GAMESTATE->m_SongOptions.m_AutosyncType = SongOptions::AUTOSYNC_MACHINE;
	MessageTrace changed( { "GlobalOffsetSecondsChanged" } );
	// Identical samples have no spread. In machine mode the 0.02 goes to the global offset
	// preference, announced once, rather than to the song.
	for( int i = 0; i < 32; ++i )
		m_pPlayer->HandleAutosync( 0.02f );
	EXPECT_NEAR( (float) m_Prefs.m_fGlobalOffsetSeconds, 0.02f, 1e-4 );
	EXPECT_EQ( Count( "M GlobalOffsetSecondsChanged" ), 1 );
}

TEST_F( PlayerFrameTest, TheLuaClassReadsAndReplacesTheChart )
{
	// Added out of order on purpose: the Lua list is sorted by beat, so the tap at beat 1 comes
	// first and this roll is t[2]. Columns in that list count from 0, as they do here.
	AddHold( 2, 4, 2, true );
	AddTap( 1, 1 );
	Start();
	lua_State *L = LUA->Get();
	m_pPlayer->PushSelf( L );
	lua_setglobal( L, "P" );
	LUA->Release( L );
	// The script copies each note into a plain table of its own and hands the copies back, so the
	// comparison below covers the whole way out to Lua and in again.
	EXPECT_EQ( RunLua( "local t = P:GetNoteData(); assert(#t == 2); local r = t[2];"
		"assert(r[1] == 4 and r[2] == 2 and r[3] == 4 and r.length == 2, tostring(r[1])..' '..tostring(r.length));"
		"local back = {}; for i, n in ipairs(t) do back[i] = { n[1], n[2], n[3], n.length } end;"
		"P:SetNoteDataFromLua(back)" ), "ok" );
	EXPECT_TRUE( m_pPlayer->GetNoteData() == m_Chart );

	// A proxy shows the player elsewhere (a mirrored field).
	ActorProxy proxy;
	L = LUA->Get();
	proxy.PushSelf( L );
	lua_setglobal( L, "Proxy" );
	LUA->Release( L );
	EXPECT_EQ( RunLua( "Proxy:SetTarget(P); assert(Proxy:GetTarget() ~= nil)" ), "ok" );
	EXPECT_EQ( proxy.GetTarget(), m_pPlayer.get() );

	EXPECT_EQ( RunLua( "P:SetArrowPathBlendMode('ADD')" ), "ok" );
	EXPECT_EQ( GAMESTATE->m_pPlayerState[0]->m_ArrowPathBlendMode, 1 );
	// Column -1 stands for the whole set of columns, which is why the loop checks four. The 50 is
	// a percentage, stored as 0.5, and a speed of -1 becomes INSTANT_SPEED.
	EXPECT_EQ( RunLua( "P:SetXSpline(3, -1, 50, 25, -1)" ), "ok" );
	const PlayerOptions &po = GAMESTATE->m_pPlayerState[0]->m_PlayerOptions;
	for( int c = 0; c < 4; ++c )
	{
		EXPECT_EQ( po.m_fSplines[PlayerOptions::SplineX][c * PlayerOptions::SPLINE_COLUMN_SIZE + 3], 0.5f );
		EXPECT_EQ( po.m_SpeedfSplines[PlayerOptions::SplineX][c * PlayerOptions::SPLINE_COLUMN_SIZE + 3], PlayerOptions::INSTANT_SPEED );
	}

	// Faulty calls raise Lua errors and leave the chart as it was.
	for( const char *s: { "P:SetNoteDataFromLua({ {1, 0, 1}, 5 })", "P:SetXSpline(40, 0, 1, 1, 1)", "P:SetXSpline(0, 8, 1, 1, 1)",
		"P:SetPlayerController(3)", "P:SetInputPlayer(-1)" } )
		EXPECT_EQ( RunLua( s ).compare( 0, 6, "error:" ), 0 ) << s;
	EXPECT_TRUE( m_pPlayer->GetNoteData() == m_Chart );

	GAMESTATE->m_pPlayerState[0]->m_bAwake = false;
	Trace().clear();
	// With the player not awake the step is still announced, but nothing else follows from it: the
	// step message is the only line in the trace.
	EXPECT_EQ( RunLua( "P:RealStep(1)" ), "ok" );
	EXPECT_EQ( Trace(), std::vector<std::string>{ "M StepP1" } );
}

TEST_F( PlayerFrameTest, BattleTurnsLoadsByTheCounterOnceEach )
{
	// Recorded from the chart: which column a tap in column 0 lands in.
	GAMESTATE->m_PlayMode = PLAY_MODE_BATTLE;
	GAMESTATE->m_pCurStyle.Set( GAMEMAN->GameAndStringToStyle( GAMESTATE->m_pCurGame, "single" ) );
	// Column c's tap at beat 4 + c.
	for( int c = 0; c < 4; ++c )
		AddTap( c, 4.0f + c );
	// Where four loads (a whole turn cycle) put each column's tap.
	auto Loads = [&] {
		std::vector<std::array<int, 4>> v( 4 );
		// Nothing is reset between these loads, because the turn depends on a counter that each
		// load moves on. Four make a whole cycle, so a later call of Loads begins at the same
		// point and can be compared load by load.
		for( auto &cols: v )
		{
			Start();
			for( int c = 0; c < 4; ++c )
				for( int t = 0; t < 4; ++t )
					if( m_pPlayer->GetNoteData().GetTapNote( t, BeatToNoteRow( 4.0f + c ) ).type == TapNote::tap )
						cols[c] = t;
		}
		return v;
	};
	const std::vector<std::array<int, 4>> plain = Loads();
	// Within a cycle the first and last loads agree, and so do the middle two, but the two pairs
	// differ.
	EXPECT_EQ( plain[0], plain[3] );
	EXPECT_EQ( plain[1], plain[2] );
	EXPECT_NE( plain[0], plain[1] );

	// The player's own "left" applies once, before the load's turn.
	NoteData left = m_Chart;
	NoteDataUtil::Turn( left, GAMESTATE->GetCurrentStyle()->m_StepsType, NoteDataUtil::TURN_LEFT );
	std::array<int, 4> leftOf{};
	for( int c = 0; c < 4; ++c )
		for( int t = 0; t < 4; ++t )
			if( left.GetTapNote( t, BeatToNoteRow( 4.0f + c ) ).type == TapNote::tap )
				leftOf[c] = t;
	// If "left" kept column 0 in place, the comparison below would prove little.
	EXPECT_NE( leftOf[0], 0 );
	GAMESTATE->m_pPlayerState[0]->m_PlayerOptions.FromString( "left" );
	const std::vector<std::array<int, 4>> turned = Loads();
	// The two moves are chained: "left" takes the tap of column c to leftOf[c], and the load's own
	// turn then moves it as it moved a tap that started in that column.
	for( int i = 0; i < 4; ++i )
		for( int c = 0; c < 4; ++c )
			EXPECT_EQ( turned[i][c], plain[i][leftOf[c]] ) << "load " << i << ", column " << c;
}

TEST_F( PlayerFrameTest, WideChartsKeepSplinesToEightTracksAndGradientsReportBadPoints )
{
	m_Chart.SetNumTracks( 10 );
	AddTap( 9, 4 );
	Start();
	lua_State *L = LUA->Get();
	m_pPlayer->PushSelf( L );
	lua_setglobal( L, "P" );
	LUA->Release( L );
	// The spline tables hold 8 columns: -1 and the resets stop there.
	EXPECT_EQ( RunLua( "P:SetXSpline(39, -1, 50, 25, -1); P:SetSkewSpline(0, 7, 10, 0, 2)" ), "ok" );
	const PlayerOptions &po = GAMESTATE->m_pPlayerState[0]->m_PlayerOptions;
	// The last point of the last column the tables hold: column 7 of eight, point 39, since point
	// 40 is refused.
	EXPECT_EQ( po.m_fSplines[PlayerOptions::SplineX][7 * PlayerOptions::SPLINE_COLUMN_SIZE + 39], 0.5f );
	EXPECT_EQ( RunLua( "P:ResetXSplines(); P:ResetSkewSplines()" ), "ok" );
	EXPECT_EQ( po.m_fSplines[PlayerOptions::SplineX][7 * PlayerOptions::SPLINE_COLUMN_SIZE + 39], 0.0f );
	EXPECT_EQ( po.m_fSplines[PlayerOptions::SplineSkew][7 * PlayerOptions::SPLINE_COLUMN_SIZE], 0.0f );

	// Gradients reach every track; a column or point outside them is a
	// system message and changes nothing.
	EXPECT_EQ( RunLua( "P:SetNumPathGradientPoints(9, 2); P:SetPathGradientPoint(1, 9, 0.5);"
		"P:SetPathGradientColor(1, 9, 1, 0, 0, 1); P:SetNumPathGradientPoints(10, 2); P:SetPathGradientPoint(2, 9, 0.7)" ), "ok" );
	const std::vector<PlayerOptions::Gradient> &g = GAMESTATE->m_pPlayerState[0]->m_CurrentPlayerOptions.m_PathGradient;
	// Stops the test here if the size is wrong, because g[9] is indexed next.
	ASSERT_EQ( g.size(), 10u );
	EXPECT_EQ( g[9].vPositions, std::vector<float>( { 0.0f, 0.5f } ) );
	EXPECT_EQ( g[9].vColors[1], RageColor( 1, 0, 0, 1 ) );
	// Column 10 and point 2 are each one past the end, as both count from 0. The bad point also
	// left the two positions checked above as they were.
	EXPECT_EQ( SystemMessages(), std::vector<CStdString>( { "Column 10 does not exist", "Gradient point 2 does not exist" } ) );
}

namespace
{
// The judgment a CPU player of skill 2 gets from a draw, by the normalised
// weights in order.
TapNoteScore CpuPick( float fRand )
{
	// Adds up the weights in score order until the sum reaches the draw. With six equal weights
	// the sums run 0.167, 0.333, 0.5, so a draw of 0.4 picks the third, Good. Scores without
	// weight are skipped and cannot be picked, and if rounding keeps the sum just under the draw,
	// the last weighted score is returned.
	float fSum = 0;
	TapNoteScore last = TNS_MARVELOUS;
	for( int t = 0; t < NUM_TAP_NOTE_SCORES; ++t )
	{
		const float w = PlayerAI::GetWeight( 2, (TapNoteScore) t );
		if( w <= 0 )
			continue;
		fSum += w;
		last = (TapNoteScore) t;
		if( fSum + 0.0001f >= fRand )
			break;
	}
	return last;
}
}

TEST_F( PlayerFrameTest, TheCpuPlaysTheSeedsDrawsInOrderAlikeAtEveryRate )
{
	m_Prefs.m_MarvelousTiming.Set( PrefsManager::MARVELOUS_EVERYWHERE );
	WriteAI( { 1, 1, 1, 1, 1, 1 } );
	enum Kind { TAP, MINE, HOLD, ROLL };
	struct Note { float fBeat; int iCol; Kind kind; };
	std::vector<Note> notes;
	for( int i = 0; i < 40; ++i )
		notes.push_back( { 4.0f + i * 0.5f, i % 4, TAP } );
	// A mine with a tap on its row, one alone, one with a mine to its left.
	for( const Note &n: std::vector<Note>{ { 25, 0, TAP }, { 25, 1, MINE }, { 26, 2, MINE }, { 27, 0, MINE }, { 27, 1, MINE },
		{ 28, 0, HOLD }, { 28, 1, ROLL }, { 32, 2, HOLD }, { 32, 3, TAP } } )
		notes.push_back( n );
	for( const Note &n: notes )
	{
		if( n.kind == TAP )
			AddTap( n.iCol, n.fBeat );
		else if( n.kind == MINE )
			AddTap( n.iCol, n.fBeat, TAP_ORIGINAL_MINE );
		else
			AddHold( n.iCol, n.fBeat, 2, n.kind == ROLL );
	}

	std::vector<std::string> first;
	for( int iHz: { 20, 60, 144, 240, 1000 } )
	{
		PlayerState &ps = *GAMESTATE->m_pPlayerState[0];
		ps.m_PlayerController = PC_CPU;
		ps.m_iCpuSkill = 2;
		Trace().clear();
		// The offsets in m_Pss pile up from run to run and are compared at the end, so each rate
		// starts with an empty record.
		m_Pss = PlayerStageStats();
		Start();
		// Seeded after Start, so that draws made while loading do not count. The copy on the next
		// line then runs beside the real generator and predicts its numbers.
		g_RandomNumberGenerator.Seed( 4242 );
		RandomGenerator draws = g_RandomNumberGenerator;
		MessageTrace holds( g_HoldMessages );
		Play( iHz, 18 );

		// The model: one pick per note cell in row order; a kept note then
		// draws its offset.
		for( const Note &n: notes )
		{
			const TapNoteScore pick = CpuPick( draws() );
			const TapNote &tn = Cell( n.iCol, n.fBeat );
			const std::string where = ssprintf( "%d Hz, beat %g col %d pick %d", iHz, n.fBeat, n.iCol, pick );
			if( n.kind == MINE )
			{
				// A mine with another mine directly to its left is avoided whatever the pick.
				// Otherwise it is hit when the pick falls below a threshold: Great on the row that
				// also has a tap, Good where the mine stands without one.
				const bool bMineLeft = n.iCol > 0 && Cell( n.iCol - 1, n.fBeat ).type == TapNote::mine;
				const TapNoteScore threshold = n.fBeat == 25 ? TNS_GREAT : TNS_GOOD;
				if( bMineLeft || pick >= threshold )
				{
					EXPECT_EQ( tn.result.tns, TNS_AVOID_MINE ) << where;
					continue;
				}
				EXPECT_EQ( tn.result.tns, TNS_HIT_MINE ) << where;
				// A mine that is hit uses up a draw for its offset too. Without this call every
				// later prediction would be off by one.
				draws();
				continue;
			}
			if( pick == TNS_MISS )
			{
				EXPECT_EQ( tn.result.tns, TNS_MISS ) << where;
				if( n.kind != TAP )
					EXPECT_EQ( tn.HoldResult.hns, HNS_NONE ) << where;
				continue;
			}
			// A draw of 0.75 gives 0.05, stored as -0.05. The result is compared exactly, so the
			// float arithmetic must keep this form.
			const float fDraw = -0.1f + draws() * ( 0.1f - -0.1f );
			EXPECT_EQ( tn.result.tns, pick ) << where;
			EXPECT_EQ( tn.result.fTapNoteOffset, -fDraw ) << where;
			if( n.kind != TAP )
				EXPECT_EQ( tn.HoldResult.hns, HNS_OK ) << where;
		}
		// Takes the next number from both generators. They agree only if the player drew as often
		// as the model did.
		EXPECT_EQ( g_RandomNumberGenerator(), draws() ) << "nothing else drew from the generator";
		std::vector<std::string> trace = TraceWithoutSteps();
		// Nine significant digits are enough to tell two different floats apart.
		for( float f: m_Pss.vfStepOffsets )
			trace.push_back( ssprintf( "%.9g", f ) );
		if( first.empty() )
			first = trace;
		EXPECT_EQ( trace, first ) << iHz << " Hz";
	}
}

TEST_F( PlayerFrameTest, TheCpuHitsAMineBelowItsThreshold )
{
	// The mine is in column 1 at beat 4; column 0 holds a tap, a mine or
	// nothing on its row.
	enum Left { NOTHING, TAP, MINE };
	const struct { TapNoteScore pick; Left left; TapNoteScore tns; } cases[] = {
		{ TNS_GREAT, TAP, TNS_AVOID_MINE }, { TNS_GOOD, TAP, TNS_HIT_MINE }, { TNS_BOO, TAP, TNS_HIT_MINE },
		{ TNS_GOOD, NOTHING, TNS_AVOID_MINE }, { TNS_BOO, NOTHING, TNS_HIT_MINE }, { TNS_MISS, NOTHING, TNS_HIT_MINE },
		{ TNS_MISS, MINE, TNS_AVOID_MINE }, { TNS_MARVELOUS, MINE, TNS_AVOID_MINE },
	};
	// With a tap on its row the mine is hit by a pick below Great, and with the row empty by one
	// below Good. With a mine to its left it is avoided for both the worst and the best pick.
	for( const auto &c: cases )
	{
		std::array<float, 6> w{};
		// One score has the whole weight, so the pick is certain whatever the draw. The weights
		// start at Miss, hence the subtraction.
		w[c.pick - TNS_MISS] = 1;
		WriteAI( w );
		m_Chart.Init();
		m_Chart.SetNumTracks( 4 );
		AddTap( 1, 4, TAP_ORIGINAL_MINE );
		if( c.left == TAP )
			AddTap( 0, 4 );
		else if( c.left == MINE )
			AddTap( 0, 4, TAP_ORIGINAL_MINE );
		PlayerState &ps = *GAMESTATE->m_pPlayerState[0];
		ps.m_PlayerController = PC_CPU;
		ps.m_iCpuSkill = 2;
		Trace().clear();
		Start();
		Play( 60, 2.5 );
		EXPECT_EQ( Cell( 1, 4 ).result.tns, c.tns ) << "pick " << c.pick << " left " << c.left;
		// The mine on the left has none to its own left, so it follows the ordinary rule and adds
		// a hit of its own for a pick below Good. With a pick of Miss that makes 0 + 1.
		EXPECT_EQ( Count( "L ChangeLife 1" ), ( c.tns == TNS_HIT_MINE ) + ( c.left == MINE && c.pick < TNS_GOOD ) ) << c.pick;
	}
}

TEST_F( PlayerFrameTest, AutoplayInADemonstrationRecordsRowsAndHolds )
{
	GAMESTATE->m_bDemonstrationOrJukebox = true;
	AddAutoplayChart();
	std::vector<std::string> first;
	for( int iHz: { 20, 60, 144, 240, 1000 } )
	{
		GAMESTATE->m_pPlayerState[0]->m_PlayerController = PC_AUTOPLAY;
		Trace().clear();
		Start();
		g_RandomNumberGenerator.Seed( 7 );
		Play( iHz, 6 );
		// The three rows are the jump, which counts once though it has two taps, the single tap,
		// and the row where the hold and the roll begin. Both scores are counted because this test
		// does not ask for Marvelous everywhere.
		EXPECT_EQ( Count( "L ChangeLife 8" ) + Count( "L ChangeLife 7" ), 3 ) << iHz << " Hz: rows 4, 5 and 8";
		EXPECT_EQ( Count( ssprintf( "L ChangeLife %d %d", HNS_OK, Cell( 0, 8 ).result.tns ) ), 2 ) << iHz;
		EXPECT_EQ( Count( "L ChangeLife 1" ), 0 );
		const std::vector<std::string> trace = TraceWithoutSteps();
		if( first.empty() )
			first = trace;
		EXPECT_EQ( trace, first ) << iHz << " Hz";
	}
}

namespace
{
// Drawn inside another actor: records that actor's y, zoom and x rotation
// at the moment it draws.
struct DrawProbe: Actor
{
	// The actor whose state is recorded. It must be set before the probe is drawn, since
	// DrawPrimitives uses it unchecked.
	const Actor *m_pOf = nullptr;
	std::vector<std::array<float, 3>> m_Seen;
	void DrawPrimitives() override
	{
		// Read during the drawing itself, because a change that lasts only for the draw is gone
		// again afterwards.
		const auto &st = m_pOf->GetCurrentState();
		m_Seen.push_back( { st.pos.y, st.scale.x, st.rotation.x } );
	}
};
}

TEST_F( PlayerFrameTest, PerspectiveWordsTiltTheFieldAndReverseFlipsThem )
{
	const struct { const char *szMods; float fY, fZoom, fRotX; } cases[] = {
		{ "distant", -45, 0.9f, -30 }, { "hallway", -20, 0.9f, 30 },
		{ "distant, reverse", 45, 0.9f, 30 }, { "hallway, reverse", 20, 0.9f, -30 }, { "", 0, 1, 0 },
	};
	// Reverse turns the shift and the rotation around and leaves the zoom alone: -45 and -30
	// become 45 and 30, still at 0.9.
	for( const auto &c: cases )
	{
		Start();
		PlayerState &ps = *GAMESTATE->m_pPlayerState[0];
		ps.m_PlayerOptions = PlayerOptions();
		ps.m_PlayerOptions.FromString( c.szMods );
		// Copied straight into the current options, so the words are in full effect at once and an
		// update of 0 seconds is enough.
		ps.m_CurrentPlayerOptions = ps.m_PlayerOptions;
		m_pPlayer->Update( 0 );
		DrawProbe probe;
		probe.m_pOf = m_pPlayer->GetNoteField();
		m_pPlayer->GetNoteField()->AddChild( &probe );
		const float fRestY = m_pPlayer->GetNoteField()->GetY();
		m_pPlayer->Draw();
		// The probe is a local of this loop, so the field must give it up before it goes out of
		// scope.
		m_pPlayer->GetNoteField()->RemoveChild( &probe );
		ASSERT_EQ( probe.m_Seen.size(), 1u ) << c.szMods;
		// Measured from the field's resting y, so the expected numbers do not depend on where the
		// field is placed.
		EXPECT_NEAR( probe.m_Seen[0][0] - fRestY, c.fY, 1e-4 ) << c.szMods;
		EXPECT_NEAR( probe.m_Seen[0][1], c.fZoom, 1e-5 ) << c.szMods;
		EXPECT_NEAR( probe.m_Seen[0][2], c.fRotX, 1e-4 ) << c.szMods;
		EXPECT_EQ( m_pPlayer->GetNoteField()->GetY(), fRestY ) << "the field's y is put back";
	}
}

TEST_F( PlayerFrameTest, BlindHidesComboAndJudgmentAndOneSideOfTwoDrawsOnlyTheMaster )
{
	for( bool bBlind: { false, true } )
	{
		Start();
		PlayerState &ps = *GAMESTATE->m_pPlayerState[0];
		ps.m_PlayerOptions.m_fBlind = bBlind ? 1.0f : 0.0f;
		m_pPlayer->SetCombo( 20, 0 );
		m_pPlayer->ShowJudgment( TNS_MARVELOUS, false );
		m_pPlayer->Update( 0 );
		DrawProbe judgment, combo;
		ActorFrame *pJudgment = dynamic_cast<ActorFrame *>( m_pPlayer->GetChild( "Judgment" ) );
		ActorFrame *pCombo = dynamic_cast<ActorFrame *>( m_pPlayer->GetChild( "Combo" ) );
		// Both children must exist and be frames, as the probes are hung inside them.
		ASSERT_TRUE( pJudgment && pCombo );
		judgment.m_pOf = pJudgment;
		combo.m_pOf = pCombo;
		pJudgment->AddChild( &judgment );
		pCombo->AddChild( &combo );
		m_pPlayer->Draw();
		pJudgment->RemoveChild( &judgment );
		pCombo->RemoveChild( &combo );
		// An empty list means the frame was never drawn, which is a stronger check than looking at
		// its visibility.
		EXPECT_EQ( judgment.m_Seen.size(), bBlind ? 0u : 1u );
		EXPECT_EQ( combo.m_Seen.size(), bBlind ? 0u : 1u );
	}

	GAMESTATE->m_pCurStyle.Set( GAMEMAN->GameAndStringToStyle( GAMESTATE->m_pCurGame, "double" ) );
	for( PlayerNumber master: { PLAYER_1, PLAYER_2 } )
	{
		GAMESTATE->m_MasterPlayerNumber = master;
		Start();
		m_pPlayer->Update( 0 );
		DrawProbe field;
		field.m_pOf = m_pPlayer->GetNoteField();
		m_pPlayer->GetNoteField()->AddChild( &field );
		// A hidden probe shows only that the note field was skipped. Comparing the display's draws
		// covers the rest of the player as well.
		const size_t iDrawsBefore = m_Display->Draws().size();
		m_pPlayer->Draw();
		m_pPlayer->GetNoteField()->RemoveChild( &field );
		EXPECT_EQ( field.m_Seen.size(), master == PLAYER_1 ? 1u : 0u );
		if( master == PLAYER_2 )
			EXPECT_EQ( m_Display->Draws().size(), iDrawsBefore ) << "nothing of P1 draws";
	}
}

TEST_F( PlayerFrameTest, AnAttackNoteLaunchesAtTheOpponentAndScoresNothing )
{
	// Slots are paired off, so 0 and 1 aim at each other and slot 5 aims at 4.
	const struct { int iSlot, iTarget; } cases[] = { { 0, 1 }, { 1, 0 }, { 5, 4 } };
	for( const auto &c: cases )
	{
		m_Chart.Init();
		m_Chart.SetNumTracks( 4 );
		TapNote a = TAP_ORIGINAL_ATTACK;
		a.sAttackModifiers = "1.5x";
		a.fAttackDurationSeconds = 5;
		AddTap( 0, 4, a );
		AddTap( 2, 4, a );
		AddTap( 1, 6 );
		// The player states stay alive from case to case, and an attack left over from the last
		// one would spoil the count below.
		for( PlayerState *ps: GAMESTATE->m_pPlayerState )
		{
			ps->m_ActiveAttacks.clear();
			ps->m_PendingAttacks.clear();
		}
		Buttons().clear();
		// Only column 0 is pressed, 0.01 s late, although the row has attack notes in columns 0
		// and 2. One attack is launched, and both cells are hidden.
		Press( 2.01, 0 );
		Start( true, c.iSlot );
		Play( 60, 2.1 );
		const PlayerState &target = *GAMESTATE->m_pPlayerState[c.iTarget];
		ASSERT_EQ( target.m_ActiveAttacks.size(), 1u ) << c.iSlot;
		EXPECT_EQ( target.m_ActiveAttacks[0].sModifiers, "1.5x" );
		// The target still has the full 5 seconds: its time has not begun to run down at this
		// point.
		EXPECT_EQ( target.m_ActiveAttacks[0].fSecsRemaining, 5 );
		EXPECT_TRUE( GAMESTATE->m_pPlayerState[c.iSlot]->m_ActiveAttacks.empty() );
		EXPECT_TRUE( Cell( 0, 4 ).result.bHidden );
		EXPECT_TRUE( Cell( 2, 4 ).result.bHidden ) << "every attack cell of the row";
		EXPECT_EQ( Cell( 0, 4 ).result.tns, TNS_NONE );
		EXPECT_EQ( m_pPlayer->GetLastTapNoteScore(), TNS_NONE );
		EXPECT_EQ( m_Pss.iCurCombo, 0 );
		EXPECT_TRUE( m_Pss.vfStepOffsets.empty() );
	}
}

TEST_F( PlayerFrameTest, TransformAttacksRewriteTheirSpanOnce )
{
	GAMESTATE->m_pCurStyle.Set( GAMEMAN->GameAndStringToStyle( GAMESTATE->m_pCurGame, "single" ) );
	m_Song.m_sMainTitle = "Fixture Song";
	AddTap( 0, 2 );
	AddTap( 0, 6 );
	AddTap( 0, 12 );
	Start();
	LogCapture log;
	PlayerState &ps = *GAMESTATE->m_pPlayerState[0];
	// Seconds 2 to 4: beats 4 to 8.
	ps.m_PendingAttacks.push_back( Attack( ATTACK_LEVEL_1, 2, 2, "mirror", true, false ) );
	m_pPlayer->ApplyAttacks();
	// The attack leaves the queue once applied. Applying "mirror" a second time would put the note
	// back in column 0.
	EXPECT_TRUE( ps.m_PendingAttacks.empty() );
	EXPECT_TRUE( log.Has( "Applying transform 'mirror' from 4.000000 to 8.000000 to 'Fixture Song'" ) ) << log.Text();
	EXPECT_EQ( Cell( 0, 2 ).type, TapNote::tap );
	EXPECT_EQ( Cell( 0, 6 ).type, TapNote::empty );
	EXPECT_EQ( Cell( 3, 6 ).type, TapNote::tap ) << "mirrored once";
	EXPECT_EQ( Cell( 0, 12 ).type, TapNote::tap );

	// Past the last beat: an empty span.
	const NoteData before = m_pPlayer->GetNoteData();
	// Second 20 is beat 40, far beyond the last note. Both ends of the span are held at beat 12,
	// which leaves nothing to change.
	ps.m_PendingAttacks.push_back( Attack( ATTACK_LEVEL_1, 20, 2, "mirror", true, false ) );
	m_pPlayer->ApplyAttacks();
	EXPECT_TRUE( log.Has( "Applying transform 'mirror' from 12.000000 to 12.000000" ) ) << log.Text();
	EXPECT_TRUE( m_pPlayer->GetNoteData() == before );
}

TEST_F( PlayerFrameTest, ANoteSkinWordInAnAttackHoldsOnlyForItsSpan )
{
	// Makes "robot" the only word taken for a note skin. The hook is static, so the end of the
	// test must clear it.
	PlayerOptions::SetNoteSkinExistsFn( []( const CStdString &s ) { return s == "robot"; } );
	AddTap( 0, 2 );
	AddTap( 0, 16 );
	Start();
	PlayerState &ps = *GAMESTATE->m_pPlayerState[0];
	ps.m_StoredPlayerOptions.m_sNoteSkin = "default";
	ps.m_BeatToNoteSkin.clear();
	// The entry for the skin in force before the song begins; the attack adds its own beats after
	// it.
	ps.m_BeatToNoteSkin[-1000] = "default";
	const int iChanges = GAMESTATE->m_iNoteSkinChangeCount;
	// Seconds 2 to 4: beats 4 to 8. The skin word changes no note.
	const NoteData before = m_pPlayer->GetNoteData();
	ps.m_PendingAttacks.push_back( Attack( ATTACK_LEVEL_1, 2, 2, "robot, 1.5x", true, false ) );
	m_pPlayer->ApplyAttacks();
	// The attack puts its skin in at beat 4 and the stored skin back at beat 8. The two new
	// entries count as a single change.
	const std::map<float, CStdString> expected = { { -1000.f, "default" }, { 4.f, "robot" }, { 8.f, "default" } };
	EXPECT_EQ( ps.m_BeatToNoteSkin, expected );
	EXPECT_EQ( GAMESTATE->m_iNoteSkinChangeCount, iChanges + 1 );
	EXPECT_TRUE( m_pPlayer->GetNoteData() == before );

	// An attack without a skin word leaves the skins alone.
	ps.m_PendingAttacks.push_back( Attack( ATTACK_LEVEL_1, 5, 2, "mirror", true, false ) );
	m_pPlayer->ApplyAttacks();
	EXPECT_EQ( ps.m_BeatToNoteSkin, expected );
	PlayerOptions::SetNoteSkinExistsFn( nullptr );
}

TEST_F( PlayerFrameTest, TheLuaCombosMoveTheStageCombo )
{
	Start();
	lua_State *L = LUA->Get();
	m_pPlayer->PushSelf( L );
	lua_setglobal( L, "P" );
	LUA->Release( L );
	m_pPlayer->SetCombo( 60, 0 );
	// Drops what SetCombo( 60, 0 ) may have left in the trace, so that the next check sees the Lua
	// call alone.
	Trace().clear();
	// From Lua, SetCombo leaves the stage's combo at 60 and sends nothing. A miss combo does reach
	// the stage: it ends the 60 and sends the combo-stopped message.
	EXPECT_EQ( RunLua( "P:SetCombo(0)" ), "ok" );
	EXPECT_TRUE( Trace().empty() );
	EXPECT_EQ( m_Pss.iCurCombo, 60 );
	EXPECT_EQ( RunLua( "P:SetMissCombo(5)" ), "ok" );
	EXPECT_EQ( Trace(), std::vector<std::string>{ ssprintf( "S %d", Player::SM_ComboStopped ) } );
	EXPECT_EQ( m_Pss.iCurCombo, 0 );
	EXPECT_EQ( m_Pss.iCurMissCombo, 5 );
}

TEST_F( PlayerFrameTest, AReplacedShaderIsGivenBackAndAClearedOneReleased )
{
	Start();
	RageShaderProgram *p1 = DISPLAY->CreateShaderProgram( "v", "1.vert", "f", "1.frag" );
	RageShaderProgram *p2 = DISPLAY->CreateShaderProgram( "v", "2.vert", "f", "2.frag" );
	// The numbers are noted now, because later checks look the programs up after they may have
	// been freed, when the pointers can no longer be used.
	const int i1 = static_cast<RageDisplay_Recording::Shader *>( p1 )->m_iNumber;
	const int i2 = static_cast<RageDisplay_Recording::Shader *>( p2 )->m_iNumber;
	lua_State *L = LUA->Get();
	m_pPlayer->PushSelf( L );
	lua_setglobal( L, "P" );
	ActorLuaArgs::PushShader( L, p1 );
	lua_setglobal( L, "s1" );
	ActorLuaArgs::PushShader( L, p2 );
	lua_setglobal( L, "s2" );
	LUA->Release( L );
	// Setting the same program twice must not keep an extra reference, or the replacement below
	// would leave it alive.
	EXPECT_EQ( RunLua( "P:SetArrowShader(s1); P:SetArrowShader(s1)" ), "ok" );
	// The player's reference is now the only one.
	DISPLAY->ShaderRelease( p1 );
	ASSERT_NE( m_Display->GetShader( i1 ), nullptr );
	// Takes the last reference from the first program, which must disappear, and the player's own
	// reference on the second.
	EXPECT_EQ( RunLua( "P:SetArrowShader(s2); assert(P:GetArrowShader() == s2)" ), "ok" );
	EXPECT_EQ( m_Display->GetShader( i1 ), nullptr ) << "the replaced program is given back";
	DISPLAY->ShaderRelease( p2 );
	ASSERT_NE( m_Display->GetShader( i2 ), nullptr );
	// After the test's release above, the player held the last reference, so clearing the shader
	// must free the program.
	EXPECT_EQ( RunLua( "P:ClearArrowShader(); assert(P:GetArrowShader() == nil)" ), "ok" );
	EXPECT_EQ( m_Display->GetShader( i2 ), nullptr );
}

// A Player answers its bases' methods, Actor's before ActorFrame's: its
// SetShader sets the frame's own program and hands it to no child, where a
// plain frame's hands it on.
TEST_F( PlayerFrameTest, SetShaderIsActorsOnAPlayer )
{
	Start();
	RageShaderProgram *p1 = DISPLAY->CreateShaderProgram( "v", "1.vert", "f", "1.frag" );
	ActorFrame frame;
	lua_State *L = LUA->Get();
	m_pPlayer->PushSelf( L );
	lua_setglobal( L, "P" );
	frame.PushSelf( L );
	lua_setglobal( L, "F" );
	ActorLuaArgs::PushShader( L, p1 );
	lua_setglobal( L, "s1" );
	LUA->Release( L );
	EXPECT_EQ( RunLua( "P:SetShader(s1); F:SetShader(s1)" ), "ok" );
	EXPECT_EQ( m_pPlayer->GetShaderProgram(), p1 );
	EXPECT_FALSE( m_pPlayer->GetPropagateShaders() );
	EXPECT_EQ( frame.GetShaderProgram(), p1 );
	EXPECT_TRUE( frame.GetPropagateShaders() );
	// Its own methods are still there, and so are ActorFrame's own.
	EXPECT_EQ( RunLua( "assert(P:GetCombo() ~= nil); P:propagate(1)" ), "ok" );
	// Takes the program off both actors before the test gives up its own reference.
	RunLua( "P:ClearShader(); F:ClearShader()" );
	DISPLAY->ShaderRelease( p1 );
}
