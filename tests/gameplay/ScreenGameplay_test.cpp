// ThreadSanitizer: AnnouncerGameplayTest\..*
#include "core/global.h"
#include "../support/GameplayScreen.h"
#include "themes/ScreenDimensions.h"
#include "gameplay/AttackDisplay.h"
#include "gameplay/OnlineHooks.h"
#include "gameplay/ScoreDisplayBattle.h"
#include "gameplay/ScoreDisplayLifeTime.h"
#include "gameplay/ScoreDisplayNormal.h"
#include "gameplay/ScoreDisplayOni.h"
#include "gameplay/ScoreDisplayPercentage.h"
#include "gameplay/ScoreDisplayRave.h"
#include "sound/GameSoundManager.h"
#include "widgets/SongMeterDisplay.h"
#include "songs/Course.h"
#include "songs/Trail.h"
#include <gtest/gtest.h>
#include <mutex>

using namespace PlayerReplay;

namespace
{
using GameplayTest = GameplayScreen::Fixture;

TEST_F( GameplayTest, WithoutSongTheScreenDrawsItsBaseAndBackOutLeavesWithoutStatistics )
{
	GAMESTATE->m_pCurSong.Set( nullptr );
	m_pScreenMan.reset( new ScreenManager );
	SCREENMAN->SetNewScreen( "ScreenGameplay" );
	ASSERT_NE( Screen(), nullptr );
	EXPECT_TRUE( Screen()->IsRefused() );
	Frames( 10 );
	Menu( MENU_BUTTON_BACK, IET_FIRST_PRESS );
	Frames( 2 );
	EXPECT_EQ( TopName(), "ScreenBefore" );
	EXPECT_TRUE( STATSMAN->m_vPlayedStageStats.empty() );
}

TEST_F( GameplayTest, EmptyStepsQueueAndUnknownScoringTypeAreRefusedOrWarned )
{
	PREFSMAN->m_ScoringType.Set( (PrefsManager::ScoringType) 7 );
	Begin( false );
	ASSERT_NE( Screen(), nullptr );
	EXPECT_TRUE( Screen()->IsRefused() );
	EXPECT_TRUE( m_pLog->Has( "ScoringType 7 is not known" ) );
	EXPECT_TRUE( m_pLog->Has( "Assertion '!m_vpStepsQueue[pn].empty()' failed" ) );
	EXPECT_NE( Screen()->GetScoreKeeper( PLAYER_1 ), nullptr );
	Frames( 5 );
}

// In 0.5 s, "ready" 1.0 s, "go" 0.5 s in the default theme; first note at
// 2 s: the music starts at 2 - (0.5 + 1 + 0.5 + 2) = -2 s.
TEST_F( GameplayTest, MusicStartsEarlyEnoughForTheTransitionsAndFollowsTheClockWhenSilent )
{
	Begin();
	ASSERT_NE( Screen(), nullptr );
	EXPECT_FLOAT_EQ( Screen()->GetTransition( "in" ).GetLengthSeconds(), 0.5f );
	EXPECT_FLOAT_EQ( Screen()->GetTransition( "ready" ).GetLengthSeconds(), 1.0f );
	EXPECT_FLOAT_EQ( Screen()->GetTransition( "go" ).GetLengthSeconds(), 0.5f );
	Frames( 1 );
	EXPECT_NEAR( GAMESTATE->m_fMusicSeconds, -2.0f, 0.01f );
	EXPECT_EQ( m_pLog->Count( "cannot be played" ), 1 );
	Frames( 119 );
	EXPECT_NEAR( GAMESTATE->m_fMusicSeconds, -1.0f, 0.02f );
	EXPECT_EQ( Screen()->GetPlayState(), ScreenGameplay::PLAYSTATE_PREPARING );
	Seconds( 0.6f );
	EXPECT_EQ( Screen()->GetPlayState(), ScreenGameplay::PLAYSTATE_PLAYING );
	EXPECT_EQ( GAMESTATE->m_iScreenID, 573555 );
	EXPECT_TRUE( GAMESTATE->m_bPastHereWeGo );
}

TEST_F( GameplayTest, AutoplayClearsTheSongAndClosesTheStageStatistics )
{
	PREFSMAN->m_iAutoPlay.Set( PC_AUTOPLAY );
	Begin();
	Seconds( 6.5f );
	// Every note W1 in the judged chart; autoplay records no rows.
	for( int b = 4; b <= 8; ++b )
		EXPECT_EQ( Screen()->GetPlayer( 0 ).GetNoteData().GetTapNote( b % 4, BeatToNoteRow( (float) b ) ).result.tns, TNS_MARVELOUS ) << b;
	RunToEnd();
	EXPECT_EQ( TopName(), "ScreenAfter" );
	ASSERT_EQ( STATSMAN->m_vPlayedStageStats.size(), 1u );
	const PlayerStageStats &pss = STATSMAN->m_vPlayedStageStats[0].m_player[PLAYER_1];
	EXPECT_FALSE( pss.bFailed );
	EXPECT_EQ( pss.iSongsPassed, 1 );
	EXPECT_EQ( pss.iTapNoteScores[TNS_MARVELOUS], 0 );
	EXPECT_EQ( Count( "M FailP1" ), 0 );
	EXPECT_GT( pss.radarPossible[RADAR_TAPS], 0 );
}

// The announcer folders a stage asks for, in order, from the sound thread.
std::mutex g_AnnouncerLock;
std::vector<std::string> g_asAnnouncer;
CStdString RecordAnnouncer( const CStdString &sFolder )
{
	std::lock_guard<std::mutex> l( g_AnnouncerLock );
	g_asAnnouncer.push_back( sFolder );
	return CStdString();
}

struct AnnouncerGameplayTest: GameplayTest
{
	GameSoundManager *m_pSound = new GameSoundManager;
	AnnouncerGameplayTest()
	{
		SOUND = m_pSound;
		g_asAnnouncer.clear();
		GameSoundManager::SetAnnouncerPathFn( &RecordAnnouncer );
	}
	~AnnouncerGameplayTest() override
	{
		m_pScreenMan.reset();
		SOUND = nullptr;
		SAFE_DELETE( m_pSound );
		GameSoundManager::SetAnnouncerPathFn( nullptr );
	}
	std::vector<std::string> Heard()
	{
		m_pSound->Flush();
		std::lock_guard<std::mutex> l( g_AnnouncerLock );
		std::vector<std::string> v;
		for( const std::string &s: g_asAnnouncer )
			if( s.compare( 0, 16, "gameplay comment" ) != 0 )
				v.push_back( s );
		return v;
	}
};

TEST_F( AnnouncerGameplayTest, AClearedAndAFailedStageSayTheirLines )
{
	PREFSMAN->m_iAutoPlay.Set( PC_AUTOPLAY );
	Begin();
	RunToEnd();
	// The first of three stages; the screen base says its own intro too.
	EXPECT_EQ( Heard(), ( std::vector<std::string>{ "gameplay intro", "ScreenGameplay intro", "gameplay ready",
		"gameplay here we go normal", "gameplay cleared" } ) );

	g_asAnnouncer.clear();
	PREFSMAN->m_iAutoPlay.Set( PC_HUMAN );
	STATSMAN->m_vPlayedStageStats.clear();
	Begin();
	for( int i = 0; i < 40 * 120 && Screen(); ++i )
	{
		Frames( 1 );
		if( Screen() && Screen()->GetLifeMeter( PLAYER_1 ) && Screen()->GetPlayState() == ScreenGameplay::PLAYSTATE_PLAYING )
			Screen()->GetLifeMeter( PLAYER_1 )->SetLife( 0 );
	}
	const std::vector<std::string> v = Heard();
	ASSERT_FALSE( v.empty() );
	EXPECT_EQ( v.back(), "gameplay failed" );
}

TEST_F( GameplayTest, ImmediateFailOnTheBarFailsOnceAndShowsFailed )
{
	Begin();
	// Misses drain the bar to zero before the song ends.
	for( int i = 0; i < 40 * 120 && Screen(); ++i )
	{
		Frames( 1 );
		if( Screen() && Screen()->GetLifeMeter( PLAYER_1 ) && Screen()->GetPlayState() == ScreenGameplay::PLAYSTATE_PLAYING )
			Screen()->GetLifeMeter( PLAYER_1 )->SetLife( 0 );
	}
	EXPECT_EQ( Count( "M FailP1" ), 1 );
	EXPECT_TRUE( m_pLog->Has( "Player 1 failed" ) );
	EXPECT_EQ( TopName(), "ScreenAfter" );
	ASSERT_EQ( STATSMAN->m_vPlayedStageStats.size(), 1u );
	EXPECT_TRUE( STATSMAN->m_vPlayedStageStats[0].m_player[PLAYER_1].bFailed );
}

TEST_F( GameplayTest, EndOfSongFailTypePlaysOnAndFailsWhenTheNotesEnd )
{
	Begin();
	Frames( 1 );
	GAMESTATE->m_SongOptions.m_FailType = SongOptions::FAIL_END_OF_SONG;
	float fLeftAt = -1;
	for( int i = 0; i < 40 * 120 && Screen(); ++i )
	{
		if( Screen()->GetLifeMeter( PLAYER_1 ) )
			Screen()->GetLifeMeter( PLAYER_1 )->SetLife( 0 );
		if( fLeftAt < 0 && Screen()->GetPlayState() == ScreenGameplay::PLAYSTATE_LEAVING )
			fLeftAt = GAMESTATE->m_fMusicSeconds;
		Frames( 1 );
	}
	// The last note is at 4 s: the stage ran past it.
	EXPECT_GT( fLeftAt, 4.0f );
	EXPECT_EQ( Count( "M FailP1" ), 1 );
	ASSERT_EQ( STATSMAN->m_vPlayedStageStats.size(), 1u );
	EXPECT_TRUE( STATSMAN->m_vPlayedStageStats[0].m_player[PLAYER_1].bFailed );
	EXPECT_EQ( STATSMAN->m_vPlayedStageStats[0].m_player[PLAYER_1].iSongsPassed, 0 );
}

// Every life type runs out at the first miss here (sudden death on the bar,
// one battery life, no course seconds to live on); the stage is graded
// Failed whether the fail type stops play, plays on to the end or never
// fails the player.
TEST_F( GameplayTest, ALifeThatRunsOutGradesTheStageFailedWhateverTheFailType )
{
	const SongOptions::LifeType aLives[] = { SongOptions::LIFE_BAR, SongOptions::LIFE_BATTERY, SongOptions::LIFE_TIME };
	const SongOptions::FailType aFails[] = { SongOptions::FAIL_IMMEDIATE, SongOptions::FAIL_END_OF_SONG, SongOptions::FAIL_OFF };
	GAMESTATE->m_SongOptions.m_DrainType = SongOptions::DRAIN_SUDDEN_DEATH;
	GAMESTATE->m_SongOptions.m_iBatteryLives = 1;
	for( SongOptions::LifeType lt: aLives )
		for( SongOptions::FailType ft: aFails )
		{
			SCOPED_TRACE( ssprintf( "life %d fail %d", lt, ft ) );
			m_pScreenMan.reset();
			GAMESTATE->ResetStageStatistics();
			GAMESTATE->m_SongOptions.m_LifeType = lt;
			GAMESTATE->m_SongOptions.m_FailType = ft;
			Begin();
			RunToEnd();
			EXPECT_EQ( TopName(), "ScreenAfter" );
			ASSERT_FALSE( STATSMAN->m_vPlayedStageStats.empty() );
			const PlayerStageStats &pss = STATSMAN->m_vPlayedStageStats.back().m_player[PLAYER_1];
			EXPECT_TRUE( pss.bFailedEarlier );
			// The battery always fails at once.
			EXPECT_EQ( pss.bFailed, ft != SongOptions::FAIL_OFF || lt == SongOptions::LIFE_BATTERY );
			EXPECT_EQ( pss.GetGrade(), GRADE_FAILED );
		}
}

// Stepped on after the life ran out, with play going on: the later steps
// are judged and counted, but scored the failed way and graded Failed.
TEST_F( GameplayTest, StepsAfterTheLifeRanOutScoreAsFailed )
{
	GAMESTATE->m_SongOptions.m_DrainType = SongOptions::DRAIN_SUDDEN_DEATH;
	GAMESTATE->m_SongOptions.m_FailType = SongOptions::FAIL_OFF;
	Begin();
	// The tap at beat 4 (2 s) is missed; those at beats 5..8 are hit.
	for( int b = 5; b <= 8; ++b )
	{
		while( Screen() && GAMESTATE->m_fMusicSeconds < b * 0.5f )
			Frames( 1 );
		ASSERT_NE( Screen(), nullptr );
		const RageTimer now( int( ClockUS() / 1000000 ), int( ClockUS() % 1000000 ) );
		Input( DeviceInput( DEVICE_KEYBOARD, 'z', 1, now ), IET_FIRST_PRESS, MenuInput(), StyleInput( PLAYER_1, b % 4 ) );
	}
	EXPECT_TRUE( Stats().bFailedEarlier );
	RunToEnd();
	ASSERT_EQ( STATSMAN->m_vPlayedStageStats.size(), 1u );
	const PlayerStageStats &pss = STATSMAN->m_vPlayedStageStats[0].m_player[PLAYER_1];
	EXPECT_EQ( pss.iTapNoteScores[TNS_MISS], 1 );
	EXPECT_EQ( pss.iTapNoteScores[TNS_MARVELOUS] + pss.iTapNoteScores[TNS_PERFECT], 4 );
	// Ten points a step at most, against millions for a stage not failed.
	EXPECT_GT( pss.iScore, 0 );
	EXPECT_LE( pss.iScore, 40 );
	EXPECT_FALSE( pss.bFailed );
	EXPECT_EQ( pss.GetGrade(), GRADE_FAILED );
}

// Forty taps a quarter beat apart from beat 4, none stepped on.
TEST_F( GameplayTest, FailAfter30MissesGivesUpAtTheThirtiethMiss )
{
	SetMetrics( "FailAfter30Misses=1\n" );
	GAMESTATE->m_SongOptions.m_FailType = SongOptions::FAIL_OFF;
	m_Chart.ClearAll();
	for( int i = 0; i < 40; ++i )
		AddTap( i % 4, 4 + i * 0.25f );
	m_Song.m_fLastBeat = 4 + 39 * 0.25f;
	Begin();
	int iMissesWhenLeaving = -1;
	for( int i = 0; i < 30 * 120 && Screen(); ++i )
	{
		Frames( 1 );
		if( Screen() && iMissesWhenLeaving < 0 && Screen()->GetPlayState() == ScreenGameplay::PLAYSTATE_LEAVING )
			iMissesWhenLeaving = Stats().iCurMissCombo;
	}
	EXPECT_EQ( iMissesWhenLeaving, 30 );
	ASSERT_EQ( STATSMAN->m_vPlayedStageStats.size(), 1u );
	const PlayerStageStats &pss = STATSMAN->m_vPlayedStageStats[0].m_player[PLAYER_1];
	EXPECT_TRUE( pss.bGaveUp );
	EXPECT_TRUE( pss.bFailed );
	EXPECT_EQ( TopName(), "ScreenAfter" );
}

TEST_F( GameplayTest, HoldingStartGivesUpAndReleasingOrSteppingCancels )
{
	PREFSMAN->m_iAutoPlay.Set( PC_AUTOPLAY );
	Begin();
	Seconds( 2.1f );
	ASSERT_EQ( Screen()->GetPlayState(), ScreenGameplay::PLAYSTATE_PLAYING );

	// Released after 1 s: the aborted text.
	Menu( MENU_BUTTON_START, IET_FIRST_PRESS );
	EXPECT_TRUE( Screen()->IsGiveUpHeld() );
	EXPECT_EQ( Count( "M DisqualifyPlayer1" ), 1 );
	Seconds( 1 );
	Menu( MENU_BUTTON_START, IET_RELEASE );
	EXPECT_FALSE( Screen()->IsGiveUpHeld() );
	EXPECT_EQ( Screen()->GetDebugText().GetText(), "Don't give up!" );

	// A step cancels a held give-up.
	Menu( MENU_BUTTON_START, IET_FIRST_PRESS );
	Input( DeviceInput( DEVICE_KEYBOARD, 'z', 1 ), IET_FIRST_PRESS, MenuInput(), StyleInput( PLAYER_1, 0 ) );
	EXPECT_FALSE( Screen()->IsGiveUpHeld() );

	// Held for 2.5 s: given up, the stage ends like the end of the notes.
	Menu( MENU_BUTTON_START, IET_FIRST_PRESS );
	Seconds( 2.6f );
	EXPECT_TRUE( Stats().bGaveUp );
	RunToEnd();
	EXPECT_EQ( TopName(), "ScreenAfter" );
}

TEST_F( GameplayTest, DelayedBackNeedsTheSlowRepeatOnKeyboardAndTheFastOneOnPads )
{
	const struct { InputDevice dev; InputEventType tNotYet, tBack; } cases[] = {
		{ DEVICE_KEYBOARD, IET_FIRST_PRESS, IET_SLOW_REPEAT },
		{ DEVICE_JOY1, IET_SLOW_REPEAT, IET_FAST_REPEAT },
	};
	for( const auto &c: cases )
	{
		STATSMAN->m_vPlayedStageStats.clear();
		Begin();
		Seconds( 2.1f );
		Menu( MENU_BUTTON_BACK, IET_FIRST_PRESS, c.dev );
		Menu( MENU_BUTTON_BACK, c.tNotYet, c.dev );
		EXPECT_NE( Screen()->GetPlayState(), ScreenGameplay::PLAYSTATE_LEAVING ) << c.dev;
		Menu( MENU_BUTTON_BACK, c.tBack, c.dev );
		EXPECT_EQ( Screen()->GetPlayState(), ScreenGameplay::PLAYSTATE_LEAVING ) << c.dev;
		RunToEnd();
		EXPECT_EQ( TopName(), "ScreenBefore" ) << c.dev;
		// Backed out: the stage is not counted.
		EXPECT_TRUE( STATSMAN->m_vPlayedStageStats.empty() );
	}
}

// Ctrl+L and Ctrl+0 count from any device but none: a keyboard the input
// drivers list as a joystick gives them too.
TEST_F( GameplayTest, KeyCommandsCountFromAnyDevice )
{
	const auto Key = [this]( InputDevice dev, int iButton, InputEventType t ) {
		Input( DeviceInput( dev, iButton, t == IET_RELEASE ? 0.f : 1.f ), t, MenuInput() );
	};
	for( const InputDevice dev: { DEVICE_KEYBOARD, DEVICE_JOY2, DEVICE_NONE } )
	{
		Begin();
		Seconds( 1 );
		LifeMeter *pMeter = Screen()->GetLifeMeter( PLAYER_1 );
		ASSERT_NE( pMeter, nullptr );
		ASSERT_TRUE( pMeter->GetVisible() );
		// The first Ctrl+L forces the life bars on, the second hides them.
		for( int i = 0; i < 2; ++i )
		{
			Key( dev, KB_LCTRL, IET_FIRST_PRESS );
			Key( dev, 'l', IET_FIRST_PRESS );
			Key( dev, 'l', IET_RELEASE );
			Key( dev, KB_LCTRL, IET_RELEASE );
			Frames( 1 );
		}
		EXPECT_EQ( pMeter->GetVisible(), dev == DEVICE_NONE ) << dev;
	}
}

// Each slot's foreground plays at the music rate only when rate modifiers
// move the foreground changes.
TEST_F( GameplayTest, TheSlotsForegroundRateFollowsThePreference )
{
	for( const bool bAffects: { false, true } )
	{
		PREFSMAN->m_bRateModsAffectFGChanges.Set( bAffects );
		GAMESTATE->m_SongOptions.m_fMusicRate = 1.5f;
		Begin();
		Frames( 1 );
		EXPECT_EQ( GAMESTATE->m_pPlayerState[PLAYER_1]->m_fForegroundRate, bAffects ? 1.5f : 1.0f ) << bAffects;
	}
	PREFSMAN->m_bRateModsAffectFGChanges.Set( false );
	GAMESTATE->m_SongOptions.m_fMusicRate = 1;
}

// Ctrl+0 puts the screen, its underlay and its overlay back to a plain
// state, drawn in their own order.
TEST_F( GameplayTest, TheSaltyResetPutsTheScreenAndItsLayersBack )
{
	Begin();
	Seconds( 1 );
	ScreenGameplay *pScreen = Screen();
	Actor *pUnderlay = pScreen->GetChild( "Underlay" ), *pOverlay = pScreen->GetChild( "Overlay" );
	ASSERT_NE( pUnderlay, nullptr );
	ASSERT_NE( pOverlay, nullptr );
	pScreen->SetDrawByZPosition( true );
	pScreen->SetZoom( 2 );
	pScreen->SetRotationZ( 30 );
	for( Actor *p: { pUnderlay, pOverlay } )
	{
		p->SetVisible( false );
		p->SetDrawOrder( 5 );
		p->SetZoom( 3 );
	}
	Input( DeviceInput( DEVICE_KEYBOARD, KB_LCTRL, 1 ), IET_FIRST_PRESS, MenuInput() );
	Input( DeviceInput( DEVICE_KEYBOARD, '0', 1 ), IET_FIRST_PRESS, MenuInput() );
	Input( DeviceInput( DEVICE_KEYBOARD, KB_LCTRL, 0 ), IET_RELEASE, MenuInput() );
	EXPECT_FALSE( pScreen->GetDrawByZPosition() );
	// Without its attacks the stage is not recorded.
	EXPECT_TRUE( GAMESTATE->m_bDisqualifiedFlag[PLAYER_1] );
	EXPECT_EQ( pScreen->GetCurrentState().scale.x, 1 );
	EXPECT_EQ( pScreen->GetCurrentState().rotation.z, 0 );
	EXPECT_EQ( pUnderlay->GetDrawOrder(), -100 );
	EXPECT_EQ( pOverlay->GetDrawOrder(), 100 );
	for( Actor *p: { pUnderlay, pOverlay } )
	{
		EXPECT_TRUE( p->GetVisible() );
		EXPECT_EQ( p->GetCurrentState().scale.x, 1 );
	}
}

TEST_F( GameplayTest, PausedByLuaHoldsTheSongAndStartUnpauses )
{
	Begin();
	Seconds( 2.1f );
	LuaCount( "screen:PauseGame(true)" );
	EXPECT_TRUE( Screen()->IsPaused() );
	EXPECT_TRUE( GAMESTATE->m_bPaused );
	const float fAt = GAMESTATE->m_fMusicSeconds;
	Seconds( 1 );
	EXPECT_FLOAT_EQ( GAMESTATE->m_fMusicSeconds, fAt );
	Menu( MENU_BUTTON_LEFT, IET_FIRST_PRESS );
	EXPECT_EQ( Count( "M MenuLeftP1Press" ), 0 );
	Menu( MENU_BUTTON_START, IET_FIRST_PRESS );
	EXPECT_FALSE( Screen()->IsPaused() );
	Seconds( 0.5f );
	EXPECT_NEAR( GAMESTATE->m_fMusicSeconds, fAt + 0.5f, 0.02f );
	Menu( MENU_BUTTON_LEFT, IET_FIRST_PRESS );
	Menu( MENU_BUTTON_LEFT, IET_RELEASE );
	EXPECT_EQ( Count( "M MenuLeftP1Press" ), 1 );
	EXPECT_EQ( Count( "M MenuLeftP1Lift" ), 1 );
}

TEST_F( GameplayTest, LuaLifeOfAMissingPlayerOrBadNumberGivesNothing )
{
	Begin();
	Frames( 2 );
	EXPECT_EQ( LuaCount( "return screen:GetLife(1)" ), 0 );
	EXPECT_EQ( LuaCount( "return screen:GetLife(0/0)" ), 0 );
	EXPECT_EQ( LuaCount( "return screen:GetLife(5)" ), 0 );
	EXPECT_EQ( LuaCount( "return screen:GetLife(0.7)" ), 1 );
	LuaCount( "screen:SetLife(0/0, 0.1) screen:SetLife(0, 0.25)" );
	EXPECT_FLOAT_EQ( Screen()->GetLifeMeter( PLAYER_1 )->GetLife(), 0.25f );
}

TEST_F( GameplayTest, UnloadStepsEmptiesOnePlayfieldAndReloadStepsBringsNewNotes )
{
	Begin();
	Frames( 2 );
	ASSERT_GT( Screen()->GetPlayer( 2 ).GetNoteData().GetLastRow(), 0 );
	LuaCount( "GAMESTATE:UnloadSteps(2) GAMESTATE:UnloadSteps(9) GAMESTATE:UnloadSteps(0/0)" );
	EXPECT_EQ( Screen()->GetPlayer( 2 ).GetNoteData().GetLastRow(), 0 );
	EXPECT_EQ( Screen()->GetPlayer( 2 ).GetNoteData().GetNumTracks(), 4 );
	EXPECT_EQ( Screen()->GetPlayer( 0 ).GetNoteData().GetTapNote( 0, BeatToNoteRow( 4 ) ).type, TapNote::tap );

	// A script's edit of the chart, shown at once.
	NoteData nd;
	nd.SetNumTracks( 4 );
	nd.SetTapNote( 3, BeatToNoteRow( 6.5f ), TAP_ORIGINAL_TAP );
	GAMESTATE->m_pCurSteps[PLAYER_1].Get()->SetNoteData( nd );
	LuaCount( "GAMESTATE:ReloadSteps()" );
	EXPECT_EQ( Screen()->GetPlayer( 0 ).GetNoteData().GetTapNote( 3, BeatToNoteRow( 6.5f ) ).type, TapNote::tap );
	EXPECT_EQ( Screen()->GetPlayer( 0 ).GetNoteData().GetTapNote( 0, BeatToNoteRow( 4 ) ).type, TapNote::empty );
}

// A theme's SetNoteData loads only a chart of the style's columns; another
// is a Lua error and the chart in play stays.
TEST_F( GameplayTest, LuaSetNoteDataRefusesAChartOfAnotherColumnCount )
{
	for( int iTracks: { 8, 4 } )
	{
		NoteData nd;
		nd.SetNumTracks( iTracks );
		nd.SetTapNote( iTracks - 1, BeatToNoteRow( 6.5f ), TAP_ORIGINAL_TAP );
		Steps *p = new Steps; // the song deletes it
		p->m_StepsType = iTracks == 8 ? STEPS_TYPE_DANCE_DOUBLE : STEPS_TYPE_DANCE_SINGLE;
		p->SetDifficulty( DIFFICULTY_HARD );
		p->SetNoteData( nd );
		m_Song.AddSteps( p );
	}
	Begin();
	Frames( 2 );
	LuaCount( "local ok, e = pcall( function() screen:GetChild( 'PlayerP1' ):SetNoteData( 0 ) end );"
		"assert( not ok and tostring( e ):find( 'SetNoteData: chart 0 has 8 columns; the style has 4', 1, true ), tostring( e ) )" );
	const Player &player = Screen()->GetPlayer( 0 );
	EXPECT_EQ( player.GetNoteData().GetNumTracks(), 4 );
	EXPECT_EQ( player.GetNoteData().GetTapNote( 0, BeatToNoteRow( 4 ) ).type, TapNote::tap );
	Frames( 2 );

	// A chart number no int holds is a Lua error, not an overflowing cast.
	LuaCount( "assert( not pcall( function() screen:GetChild( 'PlayerP1' ):SetNoteData( 2^40 ) end ) )" );
	EXPECT_EQ( player.GetNoteData().GetNumTracks(), 4 );

	LuaCount( "screen:GetChild( 'PlayerP1' ):SetNoteData( 1 )" );
	EXPECT_EQ( player.GetNoteData().GetTapNote( 3, BeatToNoteRow( 6.5f ) ).type, TapNote::tap );
	EXPECT_EQ( player.GetNoteData().GetTapNote( 0, BeatToNoteRow( 4 ) ).type, TapNote::empty );
}

TEST_F( GameplayTest, SongAttacksGoToTheirSlotsAndBeginnerGetsForcedModifiersOnlyWithoutThem )
{
	SetMetrics( "UseForcedModifiersInBeginner=1\nForcedModifiersInBeginner=1.5x\n" );
	AddSteps( PLAYER_1, DIFFICULTY_BEGINNER );
	Begin();
	for( int i = 0; i < ScreenGameplay::NUM_SLOTS; ++i )
	{
		ASSERT_EQ( Screen()->GetModifiersQueue( i ).size(), 1u ) << i;
		ASSERT_EQ( Screen()->GetModifiersQueue( i )[0].size(), 1u ) << i;
		EXPECT_EQ( Screen()->GetModifiersQueue( i )[0][0].sModifiers, "1.5x" );
		EXPECT_FALSE( Screen()->GetModifiersQueue( i )[0][0].bShowInAttackList );
	}

	// With song attacks, those alone; one aimed at slot 3 reaches only it.
	m_pScreenMan.reset();
	m_Song.m_Attacks.push_back( Attack( ATTACK_LEVEL_1, 1, 2, "drunk", false, false, true, 3 ) );
	m_Song.m_Attacks.push_back( Attack( ATTACK_LEVEL_1, 1, 2, "dizzy", false, false, true, -1 ) );
	Begin();
	for( int i = 0; i < ScreenGameplay::NUM_SLOTS; ++i )
	{
		const AttackArray &aa = Screen()->GetModifiersQueue( i )[0];
		ASSERT_EQ( aa.size(), i == 3 ? 2u : 1u ) << i;
		EXPECT_EQ( aa.back().sModifiers, i == 3 ? "dizzy" : "dizzy" );
		EXPECT_EQ( aa.front().sModifiers, i == 3 ? "drunk" : "dizzy" );
	}
	m_Song.m_Attacks.clear();
}

TEST_F( GameplayTest, ASecondNotesEndedWhileTheSongEndsCountsNothing )
{
	PREFSMAN->m_iAutoPlay.Set( PC_AUTOPLAY );
	Begin();
	Seconds( 2.1f );
	LuaCount( "GAMESTATE:FinishSong() GAMESTATE:FinishSong()" );
	Frames( 1 );
	LuaCount( "GAMESTATE:FinishSong()" );
	Frames( 1 );
	EXPECT_EQ( Stats().iSongsPassed, 1 );
	RunToEnd();
	EXPECT_EQ( TopName(), "ScreenAfter" );
}

TEST_F( GameplayTest, SetSongPositionBackRestartsThereAndJudgedNotesStayJudged )
{
	PREFSMAN->m_iAutoPlay.Set( PC_AUTOPLAY );
	Begin();
	Seconds( 5.2f ); // music at 3.2 s: beats 4..6 judged
	ASSERT_EQ( Screen()->GetPlayer( 0 ).GetNoteData().GetTapNote( 0, BeatToNoteRow( 4 ) ).result.tns, TNS_MARVELOUS );
	LuaCount( "GAMESTATE:SetSongPosition(1.5)" );
	Frames( 1 );
	EXPECT_NEAR( GAMESTATE->m_fMusicSeconds, 1.5f, 0.02f );
	EXPECT_EQ( Screen()->GetPlayer( 0 ).GetNoteData().GetTapNote( 0, BeatToNoteRow( 4 ) ).result.tns, TNS_MARVELOUS );
	LuaCount( "GAMESTATE:SetSongBeat(2)" );
	Frames( 1 );
	EXPECT_NEAR( GAMESTATE->m_fMusicSeconds, 1.0f, 0.02f );
	EXPECT_EQ( LuaCount( "return GAMESTATE:GetScreenID()" ), 1 );
}

// A connected online client: what the screen tells it, and a scoreboard
// whose columns it changes.
struct OnlineGameplayTest: GameplayTest
{
	OnlineHooks m_Old = ONLINEHOOKS();
	std::vector<std::string> m_asCalls;
	CStdString m_sBoard[3] = { "A", "B", "C" };
	bool m_bChanged[3] = {};
	OnlineGameplayTest()
	{
		OnlineHooks &h = ONLINEHOOKS();
		h.IsConnected = [] { return true; };
		h.StartRequest = [this]( int i ) { m_asCalls.push_back( ssprintf( "start %d", i ) ); };
		h.ReportSongOver = [this] { m_asCalls.push_back( "song over" ); };
		h.SetPlayerLife = [this]( PlayerNumber pn, int i ) { m_asCalls.push_back( ssprintf( "life %d %d", pn, i ) ); };
		h.ChangedScoreboard = [this]( int c ) { const bool b = m_bChanged[c]; m_bChanged[c] = false; return b; };
		h.GetScoreboard = [this]( int c ) { return m_sBoard[c]; };
	}
	~OnlineGameplayTest() override
	{
		m_pScreenMan.reset();
		ONLINEHOOKS() = m_Old;
	}
	int Calls( const std::string &s ) const { return (int) std::count( m_asCalls.begin(), m_asCalls.end(), s ); }
};

TEST_F( OnlineGameplayTest, TheScoreboardIsOnTheFreeSideAndTheServerHearsTheStage )
{
	Begin();
	ASSERT_NE( Screen()->GetScoreboard( 0 ), nullptr );
	for( int c = 0; c < 3; ++c )
		EXPECT_EQ( Screen()->GetScoreboard( c )->GetName(), ssprintf( "ScoreboardC%dP2", c + 1 ) );
	EXPECT_EQ( Screen()->GetScoreboard( 1 )->GetText(), "B" );
	EXPECT_EQ( m_asCalls, std::vector<std::string>{ "start 0" } );

	// The first update waits for the server, then starts at the network offset.
	Frames( 1 );
	EXPECT_EQ( Calls( "start 1" ), 1 );
	EXPECT_NEAR( GAMESTATE->m_fMusicSeconds, -3.0f, 0.02f );
	Seconds( 1 );
	const int iLife = (int) ( Screen()->GetLifeMeter( PLAYER_1 )->GetLife() * 10000 );
	EXPECT_GT( Calls( ssprintf( "life 0 %d", iLife ) ), 60 );
	EXPECT_EQ( Calls( "life 1 " + std::to_string( iLife ) ), 0 );

	// Only a column that changed is read again.
	m_sBoard[0] = "A2";
	m_sBoard[2] = "C2";
	m_bChanged[2] = true;
	Frames( 1 );
	EXPECT_EQ( Screen()->GetScoreboard( 0 )->GetText(), "A" );
	EXPECT_EQ( Screen()->GetScoreboard( 2 )->GetText(), "C2" );

	EXPECT_EQ( Calls( "song over" ), 0 );
	m_pScreenMan.reset();
	EXPECT_EQ( Calls( "song over" ), 1 );
}

TEST_F( GameplayTest, OfflineThereIsNoScoreboard )
{
	Begin();
	EXPECT_EQ( Screen()->GetScoreboard( 0 ), nullptr );
}

struct TwoPlayerGameplayTest: GameplayTest
{
	TwoPlayerGameplayTest()
	{
		GAMESTATE->m_pCurStyle.Set( GAMEMAN->GameAndStringToStyle( GAMESTATE->m_pCurGame, "versus" ) );
		GAMESTATE->m_bSideIsJoined[PLAYER_2] = true;
		AddSteps( PLAYER_1 );
		AddSteps( PLAYER_2 );
	}
	void SetLife( PlayerNumber pn, float f )
	{
		if( Screen() && Screen()->GetLifeMeter( pn ) )
			Screen()->GetLifeMeter( pn )->SetLife( f );
	}
};

TEST_F( TwoPlayerGameplayTest, WithTwoPlayerRecoveryAPlayerAtZeroFailsOnlyWhenBothAre )
{
	Begin();
	Seconds( 2.1f );
	ASSERT_EQ( Screen()->GetPlayState(), ScreenGameplay::PLAYSTATE_PLAYING );
	for( int i = 0; i < 30; ++i )
	{
		SetLife( PLAYER_1, 0 );
		SetLife( PLAYER_2, 1 );
		Frames( 1 );
	}
	EXPECT_EQ( Count( "M FailP1" ), 0 );
	EXPECT_FALSE( Stats( PLAYER_1 ).bFailed );
	SetLife( PLAYER_1, 0 );
	SetLife( PLAYER_2, 0 );
	Frames( 1 );
	EXPECT_EQ( Count( "M FailP1" ), 1 );
	EXPECT_EQ( Count( "M FailP2" ), 1 );
	RunToEnd();
	EXPECT_EQ( TopName(), "ScreenAfter" );
}

TEST_F( TwoPlayerGameplayTest, ABatteryPlayerOutLosesTheNotesWhileTheStageGoesOn )
{
	GAMESTATE->m_SongOptions.m_LifeType = SongOptions::LIFE_BATTERY;
	Begin();
	Seconds( 2.1f );
	ASSERT_NE( Screen()->GetLifeMeter( PLAYER_1 ), nullptr );
	Screen()->GetLifeMeter( PLAYER_1 )->ForceFail();
	Frames( 2 );
	EXPECT_EQ( Count( "M FailP1" ), 1 );
	EXPECT_EQ( Screen()->GetPlayer( 0 ).GetNoteData().GetNumTracks(), 0 );
	EXPECT_GT( Screen()->GetPlayer( 1 ).GetNoteData().GetNumTracks(), 0 );
	EXPECT_EQ( Screen()->GetPlayState(), ScreenGameplay::PLAYSTATE_PLAYING );
	EXPECT_TRUE( m_pLog->Has( "Player 1 failed" ) );
}

// The battle's shared meter never fails a player: missing every note is
// not a failed stage there.
TEST_F( TwoPlayerGameplayTest, InBattleNobodysLifeRunsOut )
{
	GAMESTATE->m_PlayMode = PLAY_MODE_BATTLE;
	Begin();
	ASSERT_NE( Screen()->GetCombinedLifeMeter(), nullptr );
	RunToEnd();
	ASSERT_EQ( STATSMAN->m_vPlayedStageStats.size(), 1u );
	const PlayerStageStats &pss = STATSMAN->m_vPlayedStageStats[0].m_player[PLAYER_1];
	EXPECT_EQ( pss.iTapNoteScores[TNS_MISS], 5 );
	EXPECT_FALSE( pss.bFailed );
	EXPECT_FALSE( pss.bFailedEarlier );
	EXPECT_NE( pss.GetGrade(), GRADE_FAILED );
}

// A computer player plays the human's chart at a skill from its meter.
TEST_F( GameplayTest, ACpuPlayersSkillFollowsTheMeter )
{
	const struct { int iMeter, iSkill; } cases[] = { { 1, 0 }, { 7, 1 }, { 30, 5 } };
	GAMESTATE->m_PlayMode = PLAY_MODE_BATTLE;
	for( const auto &c: cases )
	{
		m_pScreenMan.reset();
		AddSteps( PLAYER_1, DIFFICULTY_HARD, c.iMeter );
		Begin();
		ASSERT_TRUE( GAMESTATE->IsCpuPlayer( PLAYER_2 ) );
		EXPECT_EQ( GAMESTATE->m_pPlayerState[PLAYER_2]->m_PlayerController, PC_CPU );
		EXPECT_EQ( GAMESTATE->m_pPlayerState[PLAYER_2]->m_iCpuSkill, c.iSkill ) << c.iMeter;
		EXPECT_NE( Screen()->GetCombinedLifeMeter(), nullptr );
		EXPECT_EQ( Screen()->GetLifeMeter( PLAYER_1 ), nullptr );
	}
}

// Battle play shows each player's items and rave play the super meter in
// a second display beside the score, placed from the screen's metrics;
// other play has none. Nothing the three modes load is missing from the
// shipped theme.
TEST_F( GameplayTest, TheCompetitiveModesHaveASecondScoreDisplay )
{
	const struct { PlayMode pm; bool bBattle, bRave; } cases[] = {
		{ PLAY_MODE_REGULAR, false, false }, { PLAY_MODE_BATTLE, true, false }, { PLAY_MODE_RAVE, false, true } };
	for( const auto &c: cases )
	{
		SCOPED_TRACE( (int) c.pm );
		m_pScreenMan.reset();
		GAMESTATE->m_PlayMode = c.pm;
		Begin();
		ASSERT_NE( Screen(), nullptr );
		ASSERT_EQ( GAMESTATE->GetNumPlayersEnabled(), c.pm == PLAY_MODE_REGULAR ? 1 : 2 );
		FOREACH_EnabledPlayer( pn )
		{
			EXPECT_NE( dynamic_cast<ScoreDisplayNormal *>( Screen()->GetScoreDisplay( pn ) ), nullptr ) << pn;
			ScoreDisplay *p = Screen()->GetSecondaryScoreDisplay( pn );
			EXPECT_EQ( dynamic_cast<ScoreDisplayBattle *>( p ) != nullptr, c.bBattle ) << pn;
			EXPECT_EQ( dynamic_cast<ScoreDisplayRave *>( p ) != nullptr, c.bRave ) << pn;
			if( p == nullptr )
				continue;
			const CStdString sName = ssprintf( "SecondaryScoreP%d", pn + 1 );
			EXPECT_EQ( p->GetName(), sName );
			EXPECT_EQ( Screen()->GetChild( sName ), p );
			EXPECT_FLOAT_EQ( p->GetX(), THEME->GetMetricF( "ScreenGameplay", sName + "X" ) );
			EXPECT_FLOAT_EQ( p->GetY(), THEME->GetMetricF( "ScreenGameplay", sName + "Y" ) );
		}
		Seconds( 2.5f );
	}
	EXPECT_FALSE( m_pLog->Has( "The theme element" ) ) << m_pLog->Text();
}

// "SoloSingle" centres a lone player's playfield, but not against the
// battle's computer player; otherwise the style's metric places it.
TEST_F( GameplayTest, SoloSingleCentresTheOnePlayerPlayfieldOutsideBattle )
{
	const float fMetric = THEME->GetMetricF( "ScreenGameplay", "PlayerP1OnePlayerOneSideX" );
	const float fCentre = ScreenDimensions::GetScreenWidth() / 2;
	ASSERT_NE( fMetric, fCentre );
	const struct { bool bSolo; PlayMode pm; float fX; } cases[] = {
		{ false, PLAY_MODE_REGULAR, fMetric }, { true, PLAY_MODE_REGULAR, fCentre }, { true, PLAY_MODE_BATTLE, fMetric } };
	for( const auto &c: cases )
	{
		SCOPED_TRACE( ssprintf( "solo %d mode %d", c.bSolo, (int) c.pm ) );
		m_pScreenMan.reset();
		PREFSMAN->m_bSoloSingle.Set( c.bSolo );
		GAMESTATE->m_PlayMode = c.pm;
		Begin();
		ASSERT_NE( Screen(), nullptr );
		EXPECT_FLOAT_EQ( Screen()->GetPlayer( 0 ).GetX(), c.fX );
	}
	PREFSMAN->m_bSoloSingle.Set( false );
}

// A player who has not joined gets only a life meter, and only when the
// screen's metric asks for one.
TEST_F( GameplayTest, ADisabledPlayerGetsALifeMeterOnlyWhenTheMetricAsks )
{
	for( const bool bShow: { false, true } )
	{
		SCOPED_TRACE( bShow );
		m_pScreenMan.reset();
		SetMetrics( ssprintf( "ShowLifeMeterForDisabledPlayers=%d\n", bShow ) );
		Begin();
		ASSERT_NE( Screen(), nullptr );
		ASSERT_FALSE( GAMESTATE->IsPlayerEnabled( PLAYER_2 ) );
		LifeMeter *pLM = Screen()->GetLifeMeter( PLAYER_2 );
		EXPECT_EQ( pLM != nullptr, bShow );
		EXPECT_EQ( Screen()->GetChild( "LifeP2" ) != nullptr, bShow );
		EXPECT_NE( Screen()->GetLifeMeter( PLAYER_1 ), nullptr );
		EXPECT_EQ( Screen()->GetScoreDisplay( PLAYER_2 ), nullptr );
		for( const char *sName: { "PlayerP2", "ScoreP2", "StepsDescriptionP2", "PlayerOptionsP2", "ActiveAttackListP2" } )
			EXPECT_EQ( Screen()->GetChild( sName ), nullptr ) << sName;
		Seconds( 2.5f );
	}
}

// "ShowStageNumberOnGameplayScreen" off hides the base's stage graphic too,
// and it stays hidden when the current song changes.
TEST_F( GameplayTest, TheStageNumberPreferenceHidesTheBasesStageGraphics )
{
	for( const bool bShow: { true, false } )
	{
		SCOPED_TRACE( bShow );
		m_pScreenMan.reset();
		SetMetrics( "ShowStage=1\n" );
		PREFSMAN->m_bShowStageNumberOnGameplayScreen.Set( bShow );
		Begin();
		ASSERT_NE( Screen(), nullptr );
		Actor *pStage = Screen()->GetStageGraphic( GAMESTATE->GetCurrentStage() );
		ASSERT_NE( pStage, nullptr );
		MESSAGEMAN->Broadcast( "CurrentSongChanged" );
		EXPECT_EQ( pStage->GetVisible(), bShow );
	}
	PREFSMAN->m_bShowStageNumberOnGameplayScreen.Set( true );
}

// Battle play hosts each player's items: a combo reaching the theme's first
// item's combo puts it in the middle slot, and Select spends it on the
// opponent, draining the opponent's health by a tenth a level.
TEST_F( GameplayTest, BattleItemsAreEarnedByComboAndSpentWithSelect )
{
	GAMESTATE->m_PlayMode = PLAY_MODE_BATTLE;
	Begin();
	ASSERT_NE( Screen(), nullptr );
	ASSERT_NE( Screen()->GetChild( "InventoryP1" ), nullptr );
	const Attack *aSlots = GAMESTATE->m_pPlayerState[PLAYER_1]->m_Inventory;
	Stats().iCurCombo = THEME->GetMetricI( "Inventory", "Item1Combo" );
	Frames( 2 );
	EXPECT_EQ( aSlots[1].sModifiers, THEME->GetMetric( "Inventory", "Item1Effect" ) );
	EXPECT_TRUE( aSlots[0].sModifiers.empty() && aSlots[2].sModifiers.empty() );
	Menu( MENU_BUTTON_SELECT, IET_FIRST_PRESS );
	EXPECT_TRUE( aSlots[1].sModifiers.empty() );
	EXPECT_FLOAT_EQ( GAMESTATE->m_fBattleOpponentHealth, 0.9f );
	EXPECT_FALSE( m_pLog->Has( "The theme element" ) ) << m_pLog->Text();
}

// Every element and metric each score display loads is in the shipped
// theme: none falls back to the missing-picture checker or an empty
// command with a warning.
TEST_F( GameplayTest, TheDefaultThemeHasEveryScoreDisplaysElements )
{
	PREFSMAN->m_bWarnOnMissingMetric.Set( true );
	{
		ScoreDisplayNormal normal;
		ScoreDisplayOni oni;
		ScoreDisplayBattle battle;
		for( const PlayerNumber pn: { PLAYER_1, PLAYER_2 } )
		{
			ScoreDisplayLifeTime lifeTime;
			lifeTime.Init( GAMESTATE->m_pPlayerState[pn] );
			ScoreDisplayRave rave;
			rave.Init( GAMESTATE->m_pPlayerState[pn] );
			ScoreDisplayPercentage percent;
			percent.Init( GAMESTATE->m_pPlayerState[pn] );
		}
	}
	PREFSMAN->m_bWarnOnMissingMetric.Set( false );
	EXPECT_FALSE( m_pLog->Has( "is missing" ) ) << m_pLog->Text();
}

// The default theme's overlay shows the song's progress: its meter fills
// from the first note (2 s) to the last (4 s), and its tip rides the fill.
TEST_F( GameplayTest, TheDefaultThemesSongMeterFollowsTheSongFromItsFirstNoteToItsLast )
{
	PREFSMAN->m_iAutoPlay.Set( PC_AUTOPLAY );
	Begin();
	ASSERT_NE( Screen(), nullptr );
	Actor *pOverlay = Screen()->GetChild( "Overlay" );
	ASSERT_NE( pOverlay, nullptr );
	const SongMeterDisplay *pMeter = dynamic_cast<const SongMeterDisplay *>( pOverlay->GetChild( "SongMeter" ) );
	ASSERT_NE( pMeter, nullptr );
	ASSERT_NE( pMeter->GetStream(), nullptr );
	ASSERT_NE( pMeter->GetTip(), nullptr );
	struct { float fSeconds, fFill; } aCases[] = { { 1, 0 }, { 3, 0.5f }, { 4.5f, 1 } };
	for( const auto &c: aCases )
	{
		while( GAMESTATE->m_fMusicSeconds < c.fSeconds )
			Frames( 1 );
		const float fFill = 1 - pMeter->GetStream()->DestTweenState().crop[2];
		EXPECT_NEAR( fFill, c.fFill, 0.01f ) << c.fSeconds;
		EXPECT_NEAR( pMeter->GetTip()->GetX(), ( fFill - 0.5f ) * 580, 0.01f ) << c.fSeconds; // its StreamWidth
	}
}

// The playfield loads the battle attack sounds in battle and rave play and
// the course ones otherwise: the shipped theme has both.
TEST_F( GameplayTest, TheDefaultThemeHasThePlayfieldsSoundsOfEveryPlayMode )
{
	THEME->SwitchThemeAndLanguage( "default", "english" );
	for( const char *sz: { "mine", "course attack launch", "course attack ending", "battle attack launch", "battle attack ending" } )
		EXPECT_NE( THEME->GetPathS( CStdString( "Player " ) + sz ), "" ) << sz;
	THEME->SwitchThemeAndLanguage( "replay", "english" );
	EXPECT_FALSE( m_pLog->Has( "is missing" ) ) << m_pLog->Text();
}

// Rave launches these attacks on the opponent; the attack display shows the
// ones the shipped theme has a picture for, each with its players' commands.
TEST_F( GameplayTest, TheDefaultThemeHasTheCommandsOfEveryAttackPictureItShips )
{
	THEME->SwitchThemeAndLanguage( "default", "english" );
	PREFSMAN->m_bWarnOnMissingMetric.Set( true );
	int iPictures = 0;
	for( const char *sz: { "1.5x", "2.0x", "0.5x", "reverse", "sudden", "boost", "brake", "wave", "drunk", "dizzy", "tornado" } )
	{
		CStdString sElement = CStdString( "AttackDisplay attack " ) + sz;
		sElement.Replace( ".", "_" );
		iPictures += THEME->GetPathG( sElement, true ).empty() ? 0 : 1;
		for( const PlayerNumber pn: { PLAYER_1, PLAYER_2 } )
		{
			AttackDisplay d;
			d.Init( GAMESTATE->m_pPlayerState[pn] );
			d.SetAttack( sz );
		}
	}
	PREFSMAN->m_bWarnOnMissingMetric.Set( false );
	EXPECT_GT( iPictures, 0 );
	THEME->SwitchThemeAndLanguage( "replay", "english" );
	EXPECT_FALSE( m_pLog->Has( "is missing" ) ) << m_pLog->Text();
}

// A three-song nonstop course of the fixture song on the bar.
struct CourseGameplayTest: GameplayTest
{
	Course m_Course;
	Trail m_Trail;
	CourseGameplayTest()
	{
		GAMESTATE->m_PlayMode = PLAY_MODE_NONSTOP;
		Steps *pSteps = AddSteps( PLAYER_1 );
		for( int i = 0; i < 3; ++i )
		{
			TrailEntry e;
			e.m_pSong = &m_Song;
			e.m_pSteps = pSteps;
			m_Trail.m_vEntries.push_back( e );
		}
		GAMESTATE->m_pCurCourse.Set( &m_Course );
		GAMESTATE->m_pCurTrail[PLAYER_1].Set( &m_Trail );
	}
	~CourseGameplayTest() override
	{
		m_pScreenMan.reset();
		GAMESTATE->m_pCurCourse.Set( nullptr );
		GAMESTATE->m_pCurTrail[PLAYER_1].Set( nullptr );
	}
};

TEST_F( CourseGameplayTest, TheSongsOfACoursePlayOneAfterAnother )
{
	PREFSMAN->m_iAutoPlay.Set( PC_AUTOPLAY );
	Begin();
	ASSERT_EQ( Screen()->GetSongsQueue().size(), 3u );
	RunToEnd( 60 );
	EXPECT_EQ( TopName(), "ScreenAfter" );
	EXPECT_EQ( Count( "M NextCourseSong" ), 2 );
	ASSERT_EQ( STATSMAN->m_vPlayedStageStats.size(), 1u );
	EXPECT_EQ( STATSMAN->m_vPlayedStageStats[0].m_player[PLAYER_1].iSongsPassed, 3 );
	EXPECT_EQ( STATSMAN->m_vPlayedStageStats[0].vpPlayedSongs.size(), 3u );
	EXPECT_FLOAT_EQ( STATSMAN->m_vPlayedStageStats[0].m_player[PLAYER_1].radarPossible[RADAR_TAPS], 3 * 5 );
}

// The next song of a course plays as the first does: running (what the
// brightness overlay and the lights read), its notes at least the "next
// course song" transition and two seconds after its music starts, while
// that transition plays out its "Finish".
TEST_F( CourseGameplayTest, TheNextSongRunsWithALeadInOfItsTransition )
{
	PREFSMAN->m_iAutoPlay.Set( PC_AUTOPLAY );
	Begin();
	for( int i = 0; i < 60 * 120 && GAMESTATE->GetCourseSongIndex() == 0; ++i )
		Frames( 1 );
	ASSERT_EQ( GAMESTATE->GetCourseSongIndex(), 1 );
	EXPECT_TRUE( GAMESTATE->m_bPastHereWeGo );
	const float fFirstNote = m_Song.GetElapsedTimeFromBeat( m_Song.m_fFirstBeat );
	EXPECT_LE( GAMESTATE->m_fMusicSeconds, fFirstNote - 2 );
	RunToEnd( 60 );
	EXPECT_EQ( TopName(), "ScreenAfter" );
	EXPECT_EQ( STATSMAN->m_vPlayedStageStats[0].m_player[PLAYER_1].iSongsPassed, 3 );
}

// The lua environment's "NextSong" while "NextCourseSong" is broadcast, and
// the battery's lives when it is.
struct NextSongWatcher: IMessageSubscriber
{
	std::vector<std::string> m_asSeen;
	std::function<float()> m_fnLife;
	NextSongWatcher() { MESSAGEMAN->Subscribe( this, "NextCourseSong" ); }
	~NextSongWatcher() override { MESSAGEMAN->Unsubscribe( this, "NextCourseSong" ); }
	void HandleMessage( const CStdString & ) override
	{
		m_asSeen.push_back( GAMESTATE->m_mapEnv.count( "NextSong" ) ? GAMESTATE->m_mapEnv["NextSong"] : "(none)" );
		m_asSeen.push_back( ssprintf( "%.2f", m_fnLife() ) );
	}
};

TEST_F( CourseGameplayTest, ABatteryCourseCarriesItsLivesAndNamesTheNextSongOnlyWhileAnnouncing )
{
	GAMESTATE->m_SongOptions.m_LifeType = SongOptions::LIFE_BATTERY;
	GAMESTATE->m_SongOptions.m_iBatteryLives = 10;
	m_Song.m_sSongDir = "/Songs/Group/Fixture/";
	NextSongWatcher w;
	w.m_fnLife = [this] { return Screen()->GetLifeMeter( PLAYER_1 )->GetLife(); };
	Begin();
	// Every tap missed: five lives lost a song, one gained at its end.
	RunToEnd( 60 );
	EXPECT_EQ( w.m_asSeen, ( std::vector<std::string>{ "/Songs/Group/Fixture/", "0.60", "/Songs/Group/Fixture/", "0.20" } ) );
	EXPECT_EQ( GAMESTATE->m_mapEnv.count( "NextSong" ), 0u );
	ASSERT_EQ( STATSMAN->m_vPlayedStageStats.size(), 1u );
	EXPECT_TRUE( STATSMAN->m_vPlayedStageStats[0].m_player[PLAYER_1].bFailed );
	EXPECT_EQ( STATSMAN->m_vPlayedStageStats[0].m_player[PLAYER_1].iSongsPassed, 2 );
}

// A course whose life runs out in its second song, on each life type, with
// play going on where the life type lets it: the course is graded Failed.
TEST_F( CourseGameplayTest, ALifeRunOutInTheSecondSongGradesTheCourseFailed )
{
	const struct { SongOptions::LifeType lt; int iTaps; const char *szWhy; } cases[] = {
		{ SongOptions::LIFE_BAR, 40, "a full bar lasts some 50 misses" },
		{ SongOptions::LIFE_BATTERY, 5, "eight lives, five lost a song and one gained" },
		{ SongOptions::LIFE_TIME, 5, "40 seconds, a miss costs four, the clock runs" } };
	CourseEntry ce;
	m_Course.m_vEntries.assign( 3, ce );
	m_Course.m_vEntries[0].m_fGainSeconds = 40;
	GAMESTATE->m_SongOptions.m_FailType = SongOptions::FAIL_OFF;
	GAMESTATE->m_SongOptions.m_DrainType = SongOptions::DRAIN_NO_RECOVER;
	GAMESTATE->m_SongOptions.m_iBatteryLives = 8;
	for( const auto &c: cases )
	{
		SCOPED_TRACE( c.szWhy );
		m_pScreenMan.reset();
		GAMESTATE->ResetStageStatistics();
		m_Chart.ClearAll();
		for( int i = 0; i < c.iTaps; ++i )
			AddTap( i % 4, 4 + i * 4.0f / c.iTaps );
		m_Trail.m_vEntries.front().m_pSteps->SetNoteData( m_Chart );
		GAMESTATE->m_SongOptions.m_LifeType = c.lt;
		Begin();
		bool bFailedInFirstSong = false;
		for( int i = 0; i < 90 * 120 && Screen(); ++i )
		{
			Frames( 1 );
			if( GAMESTATE->GetCourseSongIndex() == 0 && Stats().bFailedEarlier )
				bFailedInFirstSong = true;
		}
		EXPECT_FALSE( bFailedInFirstSong );
		EXPECT_EQ( TopName(), "ScreenAfter" );
		ASSERT_FALSE( STATSMAN->m_vPlayedStageStats.empty() );
		const StageStats &ss = STATSMAN->m_vPlayedStageStats.back();
		// The battery fails at once, which ends the course.
		EXPECT_EQ( ss.vpPlayedSongs.size(), c.lt == SongOptions::LIFE_BATTERY ? 2u : 3u );
		EXPECT_TRUE( ss.m_player[PLAYER_1].bFailedEarlier );
		EXPECT_EQ( ss.m_player[PLAYER_1].GetGrade(), GRADE_FAILED );
	}
}

TEST_F( CourseGameplayTest, GivingUpInTheSecondSongStillCountsTheRadarOfTheThird )
{
	SetMetrics( "GivingUpGoesToNextScreen=1\n" );
	PREFSMAN->m_iAutoPlay.Set( PC_AUTOPLAY );
	Begin();
	for( int i = 0; i < 60 * 120 && Count( "M NextCourseSong" ) == 0; ++i )
		Frames( 1 );
	Seconds( 1.5f );
	ASSERT_EQ( GAMESTATE->GetCourseSongIndex(), 1 );
	Menu( MENU_BUTTON_START, IET_FIRST_PRESS );
	Seconds( 2.6f );
	RunToEnd( 60 );
	EXPECT_EQ( TopName(), "ScreenAfter" );
	EXPECT_EQ( Count( "M NextCourseSong" ), 1 );
	EXPECT_TRUE( m_pLog->Has( "Running stats for 2" ) );
	EXPECT_FALSE( m_pLog->Has( "Running stats for 1" ) );
	ASSERT_EQ( STATSMAN->m_vPlayedStageStats.size(), 1u );
	const PlayerStageStats &pss = STATSMAN->m_vPlayedStageStats[0].m_player[PLAYER_1];
	EXPECT_TRUE( pss.bGaveUp );
	// Three songs' taps are possible: the unplayed third's were added.
	EXPECT_FLOAT_EQ( pss.radarPossible[RADAR_TAPS], 3 * 5 );
}

TEST_F( CourseGameplayTest, StopCourseEarlyEndsAfterTheFirstSong )
{
	SetMetrics( "StopCourseEarly=1\n" );
	PREFSMAN->m_iAutoPlay.Set( PC_AUTOPLAY );
	Begin();
	RunToEnd( 60 );
	EXPECT_EQ( TopName(), "ScreenAfter" );
	EXPECT_EQ( Count( "M NextCourseSong" ), 0 );
	EXPECT_TRUE( m_pLog->Has( "Running stats for 1" ) );
	EXPECT_TRUE( m_pLog->Has( "Running stats for 2" ) );
	ASSERT_EQ( STATSMAN->m_vPlayedStageStats.size(), 1u );
	EXPECT_EQ( STATSMAN->m_vPlayedStageStats[0].m_player[PLAYER_1].iSongsPassed, 1 );
}
}
