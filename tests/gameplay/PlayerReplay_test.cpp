// Slow: 50: whole songs replayed at several frame rates
#include "core/global.h"
#include "../support/PlayerReplay.h"
#include "archutils/Alsa/AlsaPcm.h"
#include "charts/Steps.h"
#include "gameplay/PlayerReplayer.h"
#include "gameplay/ReplayScript.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

using namespace PlayerReplay;

namespace
{
const int g_aRates[] = { 20, 60, 144, 240, 1000 };

struct ReplayTest: Fixture, ReplayRun
{
	ReplayTest(): ReplayRun( static_cast<const Fixture &>( *this ) ) {}

	// Plays the script at every rate: each whole trace must be the first
	// rate's. fCheck( trace, "what at N Hz" ) looks further into each run.
	// The run lasts at least to song second fUntilSeconds.
	void PlayAtEveryRate( const char *szWhat, const NoteData &nd, const std::string &sScript,
		const std::function<void( const std::vector<std::string> &, const std::string & )> &fCheck,
		const std::vector<int> &viRates = std::vector<int>( std::begin( g_aRates ), std::end( g_aRates ) ), double fUntilSeconds = 0 )
	{
		std::vector<std::string> vsFirstRate;
		for( int iHz: viRates )
		{
			PlayerStageStats pss;
			const std::vector<std::string> v = Play( nd, sScript, iHz, &pss, 0, nullptr, fUntilSeconds );
			const std::string sWhere = ssprintf( "%s at %d Hz", szWhat, iHz );
			if( vsFirstRate.empty() )
				vsFirstRate = v;
			EXPECT_EQ( v, vsFirstRate ) << sWhere;
			fCheck( v, sWhere );
		}
	}
};
}

TEST_F( ReplayTest, TheDefaultScriptGivesItsGoldenAtEveryFrameRate )
{
	const std::vector<std::string> golden = GoldenLines( "default.trace" );
	ASSERT_FALSE( golden.empty() );
	const std::string sScript = ReadData( "default.replay" );
	for( int iHz: { 20, 60, 144, 240, 1000, 60 } )
	{
		PlayerStageStats pss;
		EXPECT_EQ( Play( sScript, iHz, &pss ), golden ) << iHz << " Hz";
		EXPECT_LT( m_pReplayer->GetLargestError(), 1e-4 ) << iHz << " Hz";
		// The run ends on the missed hold head.
		EXPECT_EQ( pss.iCurCombo, 0 ) << iHz << " Hz";
		EXPECT_EQ( pss.iCurMissCombo, 1 ) << iHz << " Hz";
	}
}

TEST_F( ReplayTest, AutoplayDemonstrationAndTheCpuGiveTheirGoldensAtEveryFrameRate )
{
	for( const Machine &m: Machines() )
	{
		const std::vector<std::string> golden = GoldenLines( m.szGolden );
		ASSERT_FALSE( golden.empty() ) << m.szGolden;
		for( int iHz: { 20, 60, 144, 240, 1000 } )
		{
			PlayerStageStats pss;
			EXPECT_EQ( PlayMachine( m, iHz, &pss ), golden ) << m.szGolden << " at " << iHz << " Hz";
		}
	}
}

namespace
{
std::vector<std::string> Only( const std::vector<std::string> &v, const std::string &sPrefix )
{
	std::vector<std::string> r;
	for( const std::string &s: v )
		if( s.compare( 0, sPrefix.size(), sPrefix ) == 0 )
			r.push_back( s );
	return r;
}

// A four-track chart of taps, (column, beat) each.
NoteData Taps( const std::vector<std::pair<int, float>> &taps )
{
	NoteData nd;
	nd.SetNumTracks( 4 );
	for( const auto &t: taps )
		nd.SetTapNote( t.first, BeatToNoteRow( t.second ), TAP_ORIGINAL_TAP );
	return nd;
}
}

TEST_F( ReplayTest, AJumpFrom999CrossesOnlyTheThousandMilestone )
{
	// Two taps in one row take the combo from 999 to 1001 (ComboIsPerRow
	// 0): the 1000 milestone, not the one for "another hundred past 1000".
	const NoteData nd = Taps( { { 0, 4 }, { 1, 4 } } );
	for( int iHz: g_aRates )
	{
		PlayerStageStats pss;
		const std::vector<std::string> v = Play( nd, "2.0 0 press\n2.0 1 press\n", iHz, &pss, 999 );
		EXPECT_EQ( Only( v, "S " ), std::vector<std::string>( { "S 29", "S 26" } ) ) << iHz << " Hz";
		EXPECT_EQ( Only( v, "R " ), std::vector<std::string>( { "R 192 8 2 1001 0" } ) ) << iHz << " Hz";
	}
}

TEST_F( ReplayTest, AtRateOneAndAHalfAPressJustBeforeTheMidpointJudgesTheEarlierNote )
{
	// Notes 0.25 s apart (song time); the press 10 ms before their midpoint
	// is 0.115 song seconds, 0.0767 real seconds, after the first: a late
	// Great, whatever the frame rate.
	GAMESTATE->m_SongOptions.m_fMusicRate = 1.5f;
	const NoteData nd = Taps( { { 0, 4 }, { 0, 4.5f } } );
	for( int iHz: g_aRates )
	{
		PlayerStageStats pss;
		const std::vector<std::string> v = Play( nd, "2.115 0 press\n", iHz, &pss );
		EXPECT_EQ( Only( v, "J " ), std::vector<std::string>( { "J 192 0 6 +0.076667 +0.076667 77" } ) ) << iHz << " Hz";
		EXPECT_EQ( Only( v, "M Fk_P1_W3_" ), std::vector<std::string>( { "M Fk_P1_W3_Late" } ) ) << iHz << " Hz";
		EXPECT_EQ( m_pReplayer->GetPlayer().GetNoteData().GetTapNote( 0, BeatToNoteRow( 4.5f ) ).result.tns, TNS_NONE );
	}
	GAMESTATE->m_SongOptions.m_fMusicRate = 1;
}

// Each press is checked against the note it judged, at its own time.
TEST_F( ReplayTest, TheOffsetOfEachNoteIsThatOfThePressThatJudgedIt )
{
	struct Case { const char *szWhat; NoteData nd; const char *szScript; std::vector<int> viJudgedRows; };
	const Case aCases[] = {
		// 0.198 s after the first note its window (0.18 s) has closed, but
		// at 20 Hz the frame's update, a frame behind, has not missed it:
		// the press misses it, then judges the second note early.
		{ "a late press after a closed window", Taps( { { 0, 4 }, { 0, 4.5f } } ), "2.198 0 press\n", { 216 } },
		// Two presses of one column 16 ms apart, in one frame at low rates.
		{ "two presses in one frame", Taps( { { 0, 4 }, { 0, 4.0625f } } ), "2.001 0 press\n2.009 0 release\n2.017 0 press\n", { 192, 195 } },
	};
	for( const Case &c: aCases )
		// The press's own error too, whichever frame missed the first note.
		PlayAtEveryRate( c.szWhat, c.nd, c.szScript, [&]( const std::vector<std::string> &v, const std::string &sWhere ) {
			std::vector<int> viRows;
			for( const std::string &s: Only( v, "J " ) )
			{
				int iRow, iCol, iScore;
				double fScripted, fStored;
				ASSERT_EQ( sscanf( s.c_str(), "J %d %d %d %lf %lf", &iRow, &iCol, &iScore, &fScripted, &fStored ), 5 ) << s;
				EXPECT_NEAR( fScripted, fStored, 1e-4 ) << sWhere << ": " << s;
				viRows.push_back( iRow );
			}
			EXPECT_EQ( viRows, c.viJudgedRows ) << sWhere;
			EXPECT_LT( m_pReplayer->GetLargestError(), 1e-4 ) << sWhere;
		} );
}

namespace
{
// A four-track chart of taps, (column, beat) each, and one hold on column
// 0 from beat 3 to fEndBeat.
NoteData TapsAndHold( const std::vector<std::pair<int, float>> &taps, float fEndBeat )
{
	NoteData nd = Taps( taps );
	TapNote tn = TAP_ORIGINAL_HOLD_HEAD;
	tn.subType = TapNote::hold_head_hold;
	nd.AddHoldNote( 0, BeatToNoteRow( 3 ), BeatToNoteRow( fEndBeat ), tn );
	return nd;
}

size_t IndexOf( const std::vector<std::string> &v, const std::string &s )
{
	return size_t( std::find( v.begin(), v.end(), s ) - v.begin() );
}
}

// What a frame reports comes in the order of the music, not of the passes
// that found it: a long frame holds events that short frames report apart.
TEST_F( ReplayTest, TheWholeTraceIsTheSameAtEveryFrameRate )
{
	// The hold (beat 3 to its end, 1.5 s on) is held through its end.
	const char *szHold = "1.5 0 press\n2.7 0 release\n";
	struct Case { const char *szWhat; NoteData nd; std::string sScript; const char *szFirst, *szThen; };
	const Case aCases[] = {
		// A press 10 ms before the hold's end: a frame of 50 ms ends after both.
		{ "a press just before a hold's end", TapsAndHold( { { 1, 5 } }, 5 ), std::string( szHold ) + "2.49 1 press\n",
			"J 240 1 8 -0.010000 -0.010000 10", "H 144 0 2" },
		// The tap's window is found closed at 2.206 s, the hold's end at
		// 2.214 s; but the miss pass works a frame behind, so a long frame
		// settles the hold first.
		{ "a missed tap's window closing just before a hold's end", TapsAndHold( { { 1, 4 + 1 / 48.0f } }, 4 + 21 / 48.0f ),
			szHold, "M P1_1_Miss", "M Fk_P1_OK_Hold" },
	};
	for( const Case &c: aCases )
		PlayAtEveryRate( c.szWhat, c.nd, c.sScript, [&]( const std::vector<std::string> &v, const std::string &sWhere ) {
			EXPECT_LT( IndexOf( v, c.szFirst ), IndexOf( v, c.szThen ) ) << sWhere;
			EXPECT_LT( IndexOf( v, c.szThen ), v.size() ) << sWhere;
		} );
}

// A mine is stepped on when its column is held at the mine's own time, by
// the stamps of the column's presses and releases, not by what the frame
// that finds it passed sees.
TEST_F( ReplayTest, MinesHoldsAndRollsGiveTheSameTraceAtEveryFrameRate )
{
	// Beat 62.5 at 23.8176 s, beat 62.833 at 23.933 s.
	TimingData &timing = m_ReplaySong.m_Timing;
	timing = TimingData();
	timing.AddBPMSegment( BPMSegment( 0, 173.3102f ) );
	timing.m_fBeat0OffsetInSeconds = -2.1801f;
	const float fMineBeat = 62 + 40 / 48.0f;
	const auto Chart = []( const std::vector<std::pair<int, float>> &taps, const std::vector<std::pair<int, float>> &mines ) {
		NoteData nd = Taps( taps );
		for( const auto &m: mines )
			nd.SetTapNote( m.first, BeatToNoteRow( m.second ), TAP_ORIGINAL_MINE );
		return nd;
	};
	NoteData ndHoldAndRoll = Chart( {}, { { 0, 63.5f }, { 3, fMineBeat } } );
	for( const bool bRoll: { false, true } )
	{
		TapNote tn = TAP_ORIGINAL_HOLD_HEAD;
		tn.subType = bRoll ? TapNote::hold_head_roll : TapNote::hold_head_hold;
		ndHoldAndRoll.AddHoldNote( bRoll ? 1 : 0, BeatToNoteRow( bRoll ? 61.5f : 61 ), BeatToNoteRow( bRoll ? 63.5f : 63 ), tn );
	}
	struct Cell { int iCol; float fBeat; TapNoteScore tns; };
	struct Case { const char *szWhat; NoteData nd; const char *szScript; std::vector<Cell> vCells; };
	const Case aCases[] = {
		// Released 20 ms before the mine passes, in the frame of 20 Hz
		// that finds it passed.
		{ "a release just before a mine", Chart( { { 2, 62.5f } }, { { 2, fMineBeat } } ),
			"23.832916 2 press\n23.912613 2 release\n", { { 2, 62.5f, TNS_MARVELOUS }, { 2, fMineBeat, TNS_AVOID_MINE } } },
		{ "held through a mine", Chart( {}, { { 1, fMineBeat } } ), "23.5 1 press\n24.2 1 release\n",
			{ { 1, fMineBeat, TNS_HIT_MINE } } },
		{ "a release just after a mine", Chart( {}, { { 1, fMineBeat } } ), "23.6 1 press\n23.938 1 release\n",
			{ { 1, fMineBeat, TNS_HIT_MINE } } },
		// The hold held past its end and let go 4 ms before the mine after
		// it; the roll tapped every 0.2 s; a mine held beside them.
		{ "a hold, a roll and mines", ndHoldAndRoll,
			"23.2983 0 press\n24.16 0 release\n"
			"23.4714 1 press\n23.50 1 release\n23.67 1 press\n23.70 1 release\n23.87 1 press\n23.90 1 release\n"
			"24.07 1 press\n24.10 1 release\n23.80 3 press\n23.95 3 release\n",
			{ { 0, 63.5f, TNS_AVOID_MINE }, { 3, fMineBeat, TNS_HIT_MINE }, { 0, 61, TNS_MARVELOUS }, { 1, 61.5f, TNS_MARVELOUS } } },
	};
	for( const Case &c: aCases )
		PlayAtEveryRate( c.szWhat, c.nd, c.szScript, [&]( const std::vector<std::string> &, const std::string &sWhere ) {
			const NoteData &nd = m_pReplayer->GetPlayer().GetNoteData();
			for( const Cell &cell: c.vCells )
				EXPECT_EQ( nd.GetTapNote( cell.iCol, BeatToNoteRow( cell.fBeat ) ).result.tns, cell.tns )
					<< sWhere << ": column " << cell.iCol << " beat " << cell.fBeat;
		}, { 20, 30, 45, 60, 144, 1000 }, 24.6 );
	const NoteData &nd = m_pReplayer->GetPlayer().GetNoteData();
	EXPECT_EQ( nd.GetTapNote( 0, BeatToNoteRow( 61 ) ).HoldResult.hns, HNS_OK );
	EXPECT_EQ( nd.GetTapNote( 1, BeatToNoteRow( 61.5f ) ).HoldResult.hns, HNS_OK );
}

TEST_F( ReplayTest, PressesReachThePlayerThroughTheFilterWithTheirStamps )
{
	// A press held over a second note is one press: the filter reports
	// changes only, so the second note waits for a new press.
	PlayerStageStats pss;
	const std::vector<std::string> v = Play( "2.0 0 press\n2.5 0 press\n3.0 0 release\n3.001 0 press\n", 20, &pss );
	std::vector<std::string> j;
	for( const std::string &s: v )
		if( s[0] == 'J' )
			j.push_back( s );
	ASSERT_EQ( j.size(), 1u );
	EXPECT_EQ( j[0], "J 192 0 8 +0.000000 +0.000000 0" );
	EXPECT_TRUE( INPUTFILTER->IsBeingPressed( [] {
		DeviceInput di;
		INPUTMAPPER->GameToDevice( INPUTMAPPER->StyleToGame( StyleInput( PLAYER_1, 0 ) ), InputMapper::DEFAULTS_SLOT, di );
		return di;
	}() ) );
}

TEST_F( ReplayTest, ScriptErrorsNameTheLine )
{
	const struct { const char *szText; const char *szError; } cases[] = {
		{ "2.0 0 press\n2.1 0 hold\n", "line 2:" }, { "x 0 press\n", "line 1:" }, { "# note\n\n2.0 17 press\n", "line 3:" },
		{ "2.0 0\n", "line 1:" }, { "nan 0 press\n", "line 1:" }, { "@2.0 nosuchkey down\n", "line 1:" },
		{ "@x a down\n", "line 1:" }, { "@2.0 a pressed\n", "line 1:" }, { "2.0 0 press slot 0\n", "line 1:" },
		{ "2.0 0 press slot 17\n", "line 1:" }, { "2.0 0 press pad 2\n", "line 1:" }, { "2.0 0 press slot\n", "line 1:" } };
	for( const auto &c: cases )
	{
		ReplayScript s;
		CStdString sError;
		EXPECT_FALSE( s.Parse( c.szText, sError ) ) << c.szText;
		EXPECT_EQ( sError.find( c.szError ), 0u ) << sError;
	}
	ReplayScript s;
	CStdString sError;
	ASSERT_TRUE( s.Parse( "3.0 1 release # up\n2.0 1 press\n@2.5 left shift down\n3.5 2 press slot 16\n", sError ) );
	ASSERT_EQ( s.m_Events.size(), 4u );
	EXPECT_TRUE( s.m_Events[0].bPress );
	EXPECT_EQ( s.m_Events[0].iSlot, -1 );
	EXPECT_EQ( s.m_Events[3].iSlot, 15 );
	// A key's name may hold blanks.
	EXPECT_EQ( s.m_Events[1].key, StringToDeviceButton( DEVICE_KEYBOARD, "left shift" ) );
	EXPECT_EQ( s.m_Events[1].iCol, -1 );
	EXPECT_TRUE( s.m_Events[1].bPress );
	// Stamps in whole microseconds of the clock, through the rate.
	EXPECT_EQ( ReplayScript::StampMicroseconds( 2.0, 0, 1000000, 1.5f ), 2333333 );
}

TEST_F( ReplayTest, TheFilterAndSoundClocksFollowTheTimer )
{
	// The debounce holds a release back until the timer's clock, not the
	// wall's, has moved on.
	m_Prefs.m_fInputDebounceTime.Set( 0.05f );
	std::vector<InputEvent> v;
	const DeviceInput key( DEVICE_KEYBOARD, 'a', 1, RageTimer( 7, 0 ) );
	ClockUS() = 7000000;
	INPUTFILTER->ButtonPressed( key, true );
	ClockUS() = 7010000;
	INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, 'a', 0, RageTimer( 7, 10000 ) ), false );
	INPUTFILTER->Update( 0 );
	INPUTFILTER->GetInputEvents( v );
	EXPECT_EQ( v.size(), 1u );
	ClockUS() = 7060000;
	INPUTFILTER->Update( 0 );
	INPUTFILTER->GetInputEvents( v );
	ASSERT_EQ( v.size(), 1u );
	EXPECT_EQ( v[0].m_Type, IET_RELEASE );

	const int64_t iMono = AlsaPcm::Now();
	ClockUS() += 1500;
	EXPECT_EQ( AlsaPcm::Now() - iMono, 1500 );
}

TEST( ReplayTool, ReplaysTheDefaultScriptAgainstItsGolden )
{
	const std::string d = std::string( TREVALION_TEST_DATA ) + "/gameplay/";
	const std::string sArgs = "replay --song '" + d + "replay.jx' --script '" + d + "default.replay' --hz 144 --golden '";
	int iCode = -1;
	const std::string sOut = RunTool( "gametool", sArgs + d + "default.trace'", &iCode );
	EXPECT_EQ( iCode, 0 ) << sOut;
	EXPECT_NE( sOut.find( "# largest |stored - scripted| offset: 0.000000 s" ), std::string::npos );
	// Any other trace is a difference.
	RunTool( "gametool", sArgs + d + "replay.jx'", &iCode );
	EXPECT_EQ( iCode, 1 );
}
