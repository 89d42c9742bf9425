/*
 * Replays timed presses against a small chart and checks how Player judges them and how its
 * judgment, combo and attack widgets show the result. A typical test places notes with AddTap,
 * calls Start, feeds presses to Replay at a frame rate, then compares the notes' results from Cell
 * or the ordered log from Trace. Options and edited theme metrics mostly go in before Start or
 * before a widget loads. The widget tests skip the presses, call the setters directly and read
 * frames, text or the end state of tweens.
 */
#include "core/global.h"
#include "../support/PlayerReplay.h"
#include "charts/Steps.h"
#include "songs/Trail.h"
#include "gameplay/ActiveAttackList.h"
#include "gameplay/AttackDisplay.h"
#include "gameplay/HoldJudgment.h"
#include "gameplay/Judgment.h"
#include "files/RageFile.h"
#include <filesystem>
#include <gtest/gtest.h>

using namespace PlayerReplay;

namespace
{
// Notes every 4 beats (2 s) from beat 4 (2.0 s), one column each.
struct PlayerTest: Fixture
{
	std::vector<std::string> Lines( const std::string &sPrefix ) const
	{
		std::vector<std::string> v;
		for( const std::string &s: Trace() )
			if( s.compare( 0, sPrefix.size(), sPrefix ) == 0 )
				v.push_back( s );
		return v;
	}
	// Presses note i (at 2 + 2i s) fEarly seconds early.
	static Press Early( int i, double fEarly, int iCol = 0 ) { return Press{ 2.0 + 2.0 * i - fEarly, iCol }; }
};
}

TEST_F( PlayerTest, OffsetsScoreByTheirWindows )
{
	// The cases sit close to the edges of the windows: 0.0225 s is still Marvelous and 0.0226 s is
	// Perfect, so that limit is inclusive. Negative values are late presses. Notes are 2 s apart,
	// so each press can reach only its own note.
	const struct { double fEarly; TapNoteScore tns; } cases[] = {
		{ 0, TNS_MARVELOUS }, { 0.0224, TNS_MARVELOUS }, { 0.0225, TNS_MARVELOUS }, { 0.0226, TNS_PERFECT },
		{ -0.046, TNS_GREAT }, { 0.091, TNS_GOOD }, { -0.136, TNS_BOO }, { 0.179, TNS_BOO }, { -0.181, TNS_NONE } };
	std::vector<Press> presses;
	for( int i = 0; i < (int) std::size( cases ); ++i )
	{
		AddTap( 0, 4.0f + 4 * i );
		presses.push_back( Early( i, cases[i].fEarly ) );
	}
	Start();
	Replay( presses, 60 );
	for( int i = 0; i < (int) std::size( cases ); ++i )
	{
		const TapNote &tn = Cell( 0, 4.0f + 4 * i );
		EXPECT_EQ( tn.result.tns, cases[i].tns ) << "press " << cases[i].fEarly << " early";
		// The stored offset has the opposite sign to fEarly: 0.091 s early is kept as -0.091, and
		// a late press is positive.
		if( cases[i].tns != TNS_NONE )
			EXPECT_NEAR( tn.result.fTapNoteOffset, -cases[i].fEarly, 1e-4 );
	}
	// The 0.181 s press reached no note: only the step message.
	EXPECT_EQ( Trace().back(), "M StepP1" );
}

TEST_F( PlayerTest, AJudgedPressReportsInOrder )
{
	AddTap( 2, 4 );
	Start();
	Replay( { Press{ 2.0 - 0.0226, 2 } }, 60 );
	// The whole list is compared, so the order is part of the check: the judgment messages come
	// first, then the score, judgment and life calls, and the step message last.
	const std::vector<std::string> expected = { "M Fk_P1_W2_Early", "M Fk_P1_2_W2", "M Fk_P1_W2", "M Fk_P1_Complete_W2",
		"S 29", "D SetScore 0", "D OnJudgment 7", "L ChangeLife 7", "L OnDancePointsChange", "M StepP1" };
	EXPECT_EQ( Trace(), expected );
	EXPECT_NEAR( Cell( 2, 4 ).result.fTapNoteOffset, -0.0226f, 1e-6 );
	// Counted in whole milliseconds without sign: 22.6 ms early gives 23, so it is rounded, not
	// cut to 22.
	EXPECT_EQ( m_Pss.iStepTimingSum, 23 );
}

TEST_F( PlayerTest, JudgingDoesNotDependOnTheFrameRate )
{
	std::vector<Press> presses;
	for( int i = 0; i < 40; ++i )
	{
		AddTap( i % 4, 4.0f + 0.5f * i );
		// The error follows a fixed pattern from -10 to +10 ms: i = 0 gives -10, i = 1 gives 37 %
		// 21 - 10 = 6. Notes in one column are 1 s apart, so no press has a second candidate
		// nearby.
		presses.push_back( Press{ 2.0 + 0.25 * i + ( ( i * 37 ) % 21 - 10 ) * 0.001, i % 4 } );
	}
	std::vector<float> first;
	// At 20 Hz a frame lasts 50 ms, five times the largest error, so the offsets come out right
	// only if judging uses the press's own time and not the frame's.
	for( int iHz: { 20, 60, 144, 240, 1000 } )
	{
		Trace().clear();
		Start();
		Replay( presses, iHz );
		std::vector<float> offsets;
		for( int i = 0; i < 40; ++i )
		{
			const TapNote &tn = Cell( i % 4, 4.0f + 0.5f * i );
			offsets.push_back( tn.result.fTapNoteOffset );
			EXPECT_NEAR( tn.result.fTapNoteOffset, presses[i].fSongSeconds - ( 2.0 + 0.25 * i ), 1e-4 ) << iHz << " Hz";
		}
		if( first.empty() )
			first = offsets;
		EXPECT_EQ( offsets, first ) << iHz << " Hz";
	}
}

TEST_F( PlayerTest, TheSearchCentreFollowsTheRate )
{
	// Notes 0.25 s of song time apart; a press 10 ms before their midpoint
	// takes the earlier one, late.
	GAMESTATE->m_SongOptions.m_fMusicRate = 1.5f;
	AddTap( 0, 4 );
	AddTap( 0, 4.5f );
	for( int iHz: { 20, 60, 1000 } )
	{
		Trace().clear();
		Start();
		Replay( { Press{ 2.125 - 0.010, 0 } }, iHz );
		// The press at 2.115 s is 0.115 s of song time after the first note and 0.135 s before the
		// second. At rate 1.5 that is 0.115 / 1.5 = 0.077 s of real time, a Great; unscaled it
		// would lie beyond 0.091 s, which already rates Good.
		EXPECT_EQ( Cell( 0, 4 ).result.tns, TNS_GREAT ) << iHz;
		EXPECT_EQ( Cell( 0, 4.5f ).result.tns, TNS_NONE ) << iHz;
	}
}

TEST_F( PlayerTest, WindowsScaleAndAdd )
{
	// The addition goes in before the scale: a Great window of 0.09 s becomes (0.09 + 0.01) * 2 =
	// 0.2 s, between the presses at 0.199 and 0.201 s. Scaling first would give 0.19 s and turn
	// the first press into a Good.
	m_Prefs.m_fJudgeWindowAdd.Set( 0.01f );
	GAMESTATE->m_pPlayerState[0]->m_PlayerOptions.m_fJudgeScale = 2;
	AddTap( 0, 4 );
	AddTap( 0, 8 );
	Start();
	Replay( { Early( 0, 0.199 ), Early( 1, 0.201 ) }, 60 );
	EXPECT_EQ( Cell( 0, 4 ).result.tns, TNS_GREAT );
	EXPECT_EQ( Cell( 0, 8 ).result.tns, TNS_GOOD );
}

TEST_F( PlayerTest, AJumpReportsOnceWithTheLaterNote )
{
	AddTap( 0, 4 );
	AddTap( 1, 4 );
	Start();
	// The first press, a Great, leaves the row unfinished, so the row is not reported yet. The
	// second completes it, and its Perfect stands for the whole jump with a single life change.
	Replay( { Early( 0, 0.05, 0 ), Early( 0, 0.03, 1 ) }, 60 );
	EXPECT_EQ( Lines( "M Fk_P1_Complete" ), std::vector<std::string>{ "M Fk_P1_Complete_W2" } );
	EXPECT_EQ( Lines( "L ChangeLife" ), std::vector<std::string>{ "L ChangeLife 7" } );
}

TEST_F( PlayerTest, AHitMineReportsAtOnceAndDisableminesSparesIt )
{
	AddTap( 0, 4, TAP_ORIGINAL_MINE );
	AddTap( 1, 8, TAP_ORIGINAL_MINE );
	Start();
	Replay( { Early( 0, 0.05, 0 ) }, 60 );
	// Unlike for a tap, the life and display calls come before the messages, and there is no
	// Complete message.
	const std::vector<std::string> expected = { "L ChangeLife 1", "D OnJudgment 1", "M Fk_P1_W8_Early", "M Fk_P1_0_W8",
		"M Fk_P1_W8", "M StepP1" };
	EXPECT_EQ( Trace(), expected );
	EXPECT_EQ( Cell( 0, 4 ).result.tns, TNS_HIT_MINE );

	Trace().clear();
	GAMESTATE->m_pPlayerState[0]->m_PlayerOptions.m_fDisableMines = 1;
	Replay( { Early( 1, 0.05, 1 ) }, 60 );
	EXPECT_EQ( Trace(), std::vector<std::string>{ "M StepP1" } );
}

TEST_F( PlayerTest, MarvelousTimingTurnsMarvelousIntoPerfect )
{
	// Setting 0 turns the top judgment off, 1 allows it only in Oni and 2 allows it in both modes.
	// The press is exactly on time, so a W2 can come only from the setting.
	const struct { int iSetting; bool bOni; const char *szMessage; } cases[] = {
		{ 0, false, "M Fk_P1_W2" }, { 0, true, "M Fk_P1_W2" }, { 1, false, "M Fk_P1_W2" },
		{ 1, true, "M Fk_P1_W1" }, { 2, false, "M Fk_P1_W1" }, { 2, true, "M Fk_P1_W1" } };
	AddTap( 0, 4 );
	for( const auto &c: cases )
	{
		m_Prefs.m_MarvelousTiming.Set( (PrefsManager::MarvelousTiming) c.iSetting );
		GAMESTATE->m_PlayMode = c.bOni ? PLAY_MODE_ONI : PLAY_MODE_REGULAR;
		Start();
		Trace().clear();
		Replay( { Early( 0, 0 ) }, 60 );
		// The prefix leaves out the per-column and Complete messages. Entry 0 is the suffixed
		// variant, as in AJudgedPressReportsInOrder, and entry 1 the plain judgment.
		EXPECT_EQ( Lines( "M Fk_P1_W" )[1], c.szMessage ) << c.iSetting << " " << c.bOni;
	}
}

TEST_F( PlayerTest, MercifulBeginnerShowsAnEarlyBooWithoutRecordingIt )
{
	m_Prefs.m_bMercifulBeginner.Set( true );
	Steps steps;
	steps.SetDifficulty( DIFFICULTY_BEGINNER );
	GAMESTATE->m_pCurSteps[0].Set( &steps );
	AddTap( 0, 4 );
	AddTap( 0, 8 );
	Start();
	// Half a second is far beyond the ordinary reach, where 0.181 s already found no note, so the
	// windows are wider here. This early press shows a Boo but leaves the note unjudged; the
	// equally late one below is recorded as a Boo.
	Replay( { Early( 0, 0.5 ) }, 60 );
	EXPECT_EQ( Cell( 0, 4 ).result.tns, TNS_NONE );
	// Its messages go out before the mercy ends the judging.
	ASSERT_FALSE( Lines( "M Fk" ).empty() );
	EXPECT_NE( Lines( "M Fk" )[0].find( "_Early" ), std::string::npos ) << Lines( "M Fk" )[0];
	EXPECT_TRUE( m_pPlayer->GetJudgment().GetSprite().GetVisible() );
	EXPECT_EQ( m_pPlayer->GetJudgment().GetSprite().GetState(), 2 * 4 ); // Boo, early
	Replay( { Early( 1, -0.5 ) }, 60 );
	EXPECT_EQ( Cell( 0, 8 ).result.tns, TNS_BOO );
	// The Steps object is a local, so the game state must let go of it before the test returns.
	GAMESTATE->m_pCurSteps[0].Set( nullptr );
}

TEST_F( PlayerTest, ComboMilestones )
{
	Start();
	// iCurCombo is the count before the change. A milestone is due when the step passes or lands
	// on it: 95 to 105 passes 100, 1099 to 1100 lands on 1100. Going from 999 to 1001 gives one
	// milestone entry, not a second one for the hundred.
	const struct { int iFrom, iTo; std::vector<std::string> expected; } cases[] = {
		{ 95, 105, { "S 29", "S 17" } }, { 999, 1001, { "S 29", "S 26" } }, { 1099, 1100, { "S 29", "S 28" } } };
	for( const auto &c: cases )
	{
		m_Pss.iCurCombo = c.iFrom;
		Trace().clear();
		m_pPlayer->SetCombo( c.iTo, 0 );
		EXPECT_EQ( Lines( "S" ), c.expected ) << c.iFrom << " to " << c.iTo;
	}
	for( int iCombo: { 50, 51 } )
	{
		m_Pss.iCurCombo = iCombo;
		Trace().clear();
		m_pPlayer->SetCombo( 0, 1 );
		EXPECT_EQ( Lines( "S 27" ).size(), iCombo > 50 ? 1u : 0u ) << iCombo;
	}
}

TEST_F( PlayerTest, ComboMilestonePiecesPlayTheirCommandOnlyWhenCrossed )
{
	// Actor files in place of the plain sprites: each counts its "Milestone"
	// plays in its x.
	std::filesystem::remove( m_Root.HostPath( "Themes/replay/Graphics/Combo 100milestone.png" ) );
	std::filesystem::remove( m_Root.HostPath( "Themes/replay/Graphics/Combo 1000milestone.png" ) );
	WriteImage( "Themes/replay/Graphics/milestone piece.png", 8, 8 );
	for( const char *sz: { "100", "1000" } )
		Write( ssprintf( "Themes/replay/Graphics/Combo %smilestone.xml", sz ),
			ssprintf( "<Sprite Name='m%s' Texture='milestone piece.png' MilestoneCommand='addx,1' />", sz ) );
	THEME->SwitchThemeAndLanguage( "default", "english" );
	THEME->SwitchThemeAndLanguage( "replay", "english" );
	// Crossing 600 plays the 1000 piece and not the 100 one; crossing 700 plays neither.
	const struct { int iFrom, iTo; float f100, f1000; } cases[] = { { 95, 105, 1, 0 }, { 590, 610, 0, 1 }, { 690, 710, 0, 0 } };
	for( const auto &c: cases )
	{
		Combo combo;
		combo.SetName( "Combo" );
		combo.Load( GAMESTATE->m_pPlayerState[0], &m_Pss );
		// Sets the starting count. Going from 0 to 590 passes 100 too, yet the 100 piece's
		// expected count in that case is 0.
		combo.SetCombo( c.iFrom, 0 );
		combo.SetCombo( c.iTo, 0 );
		Actor *p100 = combo.GetChild( "m100" ), *p1000 = combo.GetChild( "m1000" );
		ASSERT_TRUE( p100 && p1000 );
		EXPECT_EQ( p100->DestTweenState().pos.x, c.f100 ) << c.iFrom << " to " << c.iTo;
		EXPECT_EQ( p1000->DestTweenState().pos.x, c.f1000 ) << c.iFrom << " to " << c.iTo;
	}
}

TEST_F( PlayerTest, JudgmentFramesAndCommands )
{
	Start();
	Judgment &j = const_cast<Judgment &>( m_pPlayer->GetJudgment() );
	j.SetJudgment( TNS_GREAT, true );
	EXPECT_EQ( j.GetSprite().GetState(), 4 );
	j.SetJudgment( TNS_GREAT, false );
	EXPECT_EQ( j.GetSprite().GetState(), 5 );
	// The label keeps its frame while it shows: a judgment's reset must not
	// set the sheet animating through the other words.
	j.SetJudgment( TNS_MARVELOUS, true );
	for( int i = 0; i < 60; ++i )
		j.Update( 1 / 60.f );
	EXPECT_EQ( j.GetSprite().GetState(), 0 );
	HoldJudgment hj;
	hj.SetHoldJudgment( HNS_OK );
	hj.SetHoldJudgment( HNS_OK );
	for( int i = 0; i < 60; ++i )
		hj.Update( 1 / 60.f );
	EXPECT_EQ( hj.GetSprite().GetState(), 0 );
	LogCapture log;
	j.SetJudgment( TNS_HIT_MINE, false );
	EXPECT_EQ( log.Count( "invalid judgment 1" ), 1 );
	EXPECT_FALSE( j.GetSprite().GetVisible() );
}

TEST_F( PlayerTest, ComboText )
{
	Start();
	Combo &c = const_cast<Combo &>( m_pPlayer->GetCombo() );
	c.SetCombo( 3, 0 );
	EXPECT_FALSE( c.GetNumber().GetVisible() );
	m_Prefs.m_bComboShowLeadingZeroes.Set( true );
	for( auto [i, s]: { std::pair<int, const char *>{ 7, "007" }, { 42, "042" }, { 123, "123" } } )
	{
		c.SetCombo( i, 0 );
		EXPECT_EQ( c.GetNumber().GetText(), s );
	}
}

TEST_F( PlayerTest, AttackListAndDisplay )
{
	PlayerState &ps = *GAMESTATE->m_pPlayerState[0];
	ps.m_ActiveAttacks.push_back( Attack( ATTACK_LEVEL_1, 0, 5, "1.5x", true, false, true ) );
	ps.m_ActiveAttacks.push_back( Attack( ATTACK_LEVEL_1, 0, 5, "mirror", true, false, true ) );
	// Differs from the two attacks above in its last flag, which keeps it off the list: two listed
	// attacks make one line break.
	ps.m_ActiveAttacks.push_back( Attack( ATTACK_LEVEL_1, 0, 5, "dark", true, false, false ) );
	const std::string sList = ActiveAttackList::ListText( ps );
	EXPECT_EQ( std::count( sList.begin(), sList.end(), '\n' ), 1 ) << sList;

	GAMESTATE->m_PlayMode = PLAY_MODE_BATTLE;
	AttackDisplay d;
	d.Init( &ps );
	ps.m_bAttackBeganThisUpdate = true;
	d.Update( 0.1f );
	EXPECT_EQ( d.GetPicture().GetDiffuse().a, 1 );
}

namespace
{
// The fixture theme with some of its metrics changed, read again.
void EditMetrics( const std::vector<std::pair<std::string, std::string>> &aEdits )
{
	CStdString s;
	{
		RageFile f;
		ASSERT_TRUE( f.Open( "/Themes/replay/metrics.ini" ) );
		f.Read( s );
	}
	for( const auto &e: aEdits )
	{
		// The line breaks on both sides make this match a whole line only, so the old text must be
		// the complete entry. Replacing from i + 1 keeps both breaks.
		const size_t i = s.find( "\n" + e.first + "\n" );
		ASSERT_NE( i, CStdString::npos ) << e.first;
		s.replace( i + 1, e.first.size(), e.second );
	}
	RageFile f;
	ASSERT_TRUE( f.Open( "/Themes/replay/metrics.ini", RageFile::WRITE ) );
	f.Write( s );
	f.Close();
	THEME->ReloadMetrics();
}
// Reads where the tweens end, so a test need not run Update first.
float DestX( const Actor &a ) { return const_cast<Actor &>( a ).DestTweenState().pos.x; }
}

TEST_F( PlayerTest, JudgmentsAlternateEvenAndOddAndASixFrameSheetHasOneColumn )
{
	// The different amounts tell which commands ran: 1 + 10 = 11 for even, 2 + 10 = 12 for odd.
	// That x does not grow from call to call means each judgment starts from a reset sprite.
	EditMetrics( { { "GreatEvenCommand=", "GreatEvenCommand=addx,1" }, { "GreatOddCommand=", "GreatOddCommand=addx,2" },
		{ "GreatCommand=", "GreatCommand=addx,10" } } );
	Start();
	Judgment &j = const_cast<Judgment &>( m_pPlayer->GetJudgment() );
	// Even, then the judgment's own command; odd the next time.
	for( float x: { 11.f, 12.f, 11.f, 12.f } )
	{
		j.SetJudgment( TNS_GREAT, true );
		EXPECT_EQ( DestX( j.GetSprite() ), x );
	}

	// One column: early and late share the row's frame.
	std::filesystem::remove( m_Root.HostPath( "Themes/replay/Graphics/Judgment label 2x6.png" ) );
	// One column of six rows, so the frame is the row itself: 2 for Great and 4 for Boo, where the
	// two-column sheet has 4 or 5 for Great and 8 for an early Boo.
	WriteImage( "Themes/replay/Graphics/Judgment label 1x6.png", 32, 96 );
	THEME->SwitchThemeAndLanguage( "default", "english" );
	THEME->SwitchThemeAndLanguage( "replay", "english" );
	Judgment six;
	six.Load( false );
	ASSERT_EQ( six.GetSprite().GetNumStates(), 6 );
	for( bool bEarly: { true, false } )
	{
		six.SetJudgment( TNS_GREAT, bEarly );
		EXPECT_EQ( six.GetSprite().GetState(), 2 ) << bEarly;
		six.SetJudgment( TNS_BOO, bEarly );
		EXPECT_EQ( six.GetSprite().GetState(), 4 ) << bEarly;
	}
}

TEST_F( PlayerTest, AMissComboHidesWithoutShowMissCombo )
{
	EditMetrics( { { "ShowMissCombo=1", "ShowMissCombo=0" } } );
	Start();
	Combo &c = const_cast<Combo &>( m_pPlayer->GetCombo() );
	c.SetCombo( 10, 0 );
	EXPECT_TRUE( c.GetNumber().GetVisible() );
	c.SetCombo( 0, 5 );
	EXPECT_FALSE( c.GetNumber().GetVisible() );
}

TEST_F( PlayerTest, AnAttacksPictureAndCommandAreLookedUpWithoutDots )
{
	EditMetrics( { { "1.5xP1OnCommand=", "1.5xP1OnCommand=x,7" } } );
	PlayerState &ps = *GAMESTATE->m_pPlayerState[0];
	AttackDisplay d;
	d.Init( &ps );
	d.SetAttack( "1.5x" ); // the graphic "AttackDisplay attack 1_5x"
	EXPECT_EQ( DestX( d.GetPicture() ), 7 );
	EXPECT_EQ( d.GetPicture().GetDiffuse().a, 1 );
	d.SetAttack( "2x" ); // no graphic: nothing changes
	EXPECT_EQ( DestX( d.GetPicture() ), 7 );
}

// A speed for the fastest tempo ("m300") takes the song's tempos, and in a
// course the tempos of every song of the trail.
TEST_F( PlayerTest, MaxTempoSpeedCountsTheWholeTrailInACourse )
{
	Song fast;
	fast.m_Timing.AddBPMSegment( BPMSegment( 0, 150 ) );
	Trail trail;
	for( Song *p: { &m_Song, &fast } )
	{
		TrailEntry e;
		e.m_pSong = p;
		trail.m_vEntries.push_back( e );
	}
	// The fixture's song runs at 120 BPM (4 beats in 2 s) and the other at 150, so the speeds are
	// 300 / 120 = 2.5 and 300 / 150 = 2.0. The trail is set in both cases; the play mode decides
	// whether it counts.
	const struct { PlayMode pm; float fSpeed; } cases[] = { { PLAY_MODE_REGULAR, 2.5f }, { PLAY_MODE_NONSTOP, 2.0f } };
	for( const auto &c: cases )
	{
		GAMESTATE->m_PlayMode = c.pm;
		GAMESTATE->m_pCurTrail[PLAYER_1].Set( &trail );
		PlayerOptions &po = GAMESTATE->m_pPlayerState[0]->m_StoredPlayerOptions;
		po.m_fMaxScrollTempo = 300;
		Start();
		EXPECT_FLOAT_EQ( po.m_fScrollSpeed, c.fSpeed ) << c.pm;
		po.m_fMaxScrollTempo = 0;
		po.m_fScrollSpeed = 1;
	}
	GAMESTATE->m_pCurTrail[PLAYER_1].Set( nullptr );
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
}
