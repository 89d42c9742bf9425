#include "core/global.h"
#include "../support/PlayerReplay.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "engine/ScreenHooks.h"
#include "engine/ScreenManager.h"
#include "gameplay/LifeMeter.h"
#include "gameplay/ScreenGameplay.h"
#include "gamestate/StatsManager.h"
#include "input/InputHooks.h"
#include "themes/LuaBinding.h"
#include "themes/LuaManager.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace PlayerReplay;

namespace
{
// Where the stage leaves to: records that it was reached.
class ScreenStub: public Screen
{
public:
	explicit ScreenStub( const CStdString &sName ): Screen( sName ) {}
};
REGISTER_SCREEN_CLASS( ScreenStub );

const char *const g_aMessages[] = { "FailP1", "FailP2", "NextCourseSong", "DisqualifyPlayer1", "MenuLeftP1Press", "MenuLeftP1Lift" };

// The gameplay screen over the shipped default theme (its [ScreenGameplay]
// and elements) with the player fixture's metrics on top, a 120 BPM song
// without music (the screen follows its own clock), on the test clock.
struct GameplayTest: Fixture
{
	ScreenHooks m_OldScreenHooks = SCREENHOOKS();
	InputHooks m_OldInputHooks = INPUTHOOKS();
	std::unique_ptr<ScreenManager> m_pScreenMan;
	std::unique_ptr<LogCapture> m_pLog{ new LogCapture };
	std::vector<std::unique_ptr<Steps>> m_apSteps;
	std::unique_ptr<MessageTrace> m_pTrace;

	GameplayTest()
	{
		Player::SetPostScreenMessageFn( nullptr );
		CopyDefaultTheme();
		std::ifstream f( m_Root.HostPath() + "/Themes/replay/metrics.ini" );
		std::stringstream ss;
		ss << f.rdbuf();
		m_sPlayerMetrics = ss.str();
		SetMetrics( "" );

		GAMESTATE->m_pCurStyle.Set( GAMEMAN->GameAndStringToStyle( GAMESTATE->m_pCurGame, "single" ) );
		GAMESTATE->m_bSideIsJoined[PLAYER_1] = true;
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		GAMESTATE->m_SongOptions.m_FailType = SongOptions::FAIL_IMMEDIATE;
		m_Song.m_fFirstBeat = 4;
		m_Song.m_fLastBeat = 8;
		m_Song.m_fMusicLengthSeconds = 10;
		// Taps at beats 4..8 (2 s to 4 s).
		for( int b = 4; b <= 8; ++b )
			AddTap( b % 4, (float) b );
		m_pTrace.reset( new MessageTrace( std::vector<CStdString>( std::begin( g_aMessages ), std::end( g_aMessages ) ) ) );
	}
	~GameplayTest() override
	{
		m_pTrace.reset();
		m_pScreenMan.reset();
		GAMESTATE->m_pCurSong.Set( nullptr );
		for( int p = 0; p < NUM_PLAYERS; ++p )
			GAMESTATE->m_pCurSteps[p].Set( nullptr );
		SCREENHOOKS() = m_OldScreenHooks;
		INPUTHOOKS() = m_OldInputHooks;
	}

	std::string m_sPlayerMetrics;

	// The fixture theme: the player's metrics, where the stage goes and the
	// test's own gameplay metrics, on top of the default theme.
	void SetMetrics( const std::string &sGameplay )
	{
		Write( "Themes/replay/metrics.ini", m_sPlayerMetrics + "\n[ScreenGameplay]\nNextScreen=ScreenAfter\nPrevScreen=ScreenBefore\n" +
			sGameplay + "[ScreenAfter]\nClass=ScreenStub\n[ScreenBefore]\nClass=ScreenStub\n" );
		THEME->ReloadMetrics();
	}

	void CopyDefaultTheme()
	{
		const std::filesystem::path dir( TREVALION_SOURCE_DIR "/Themes/default" );
		for( const auto &e: std::filesystem::recursive_directory_iterator( dir ) )
		{
			if( !e.is_regular_file() )
				continue;
			std::ifstream in( e.path(), std::ios::binary );
			std::stringstream s;
			s << in.rdbuf();
			Write( "Themes/default/" + std::filesystem::relative( e.path(), dir ).string(), s.str() );
		}
	}

	Steps *AddSteps( PlayerNumber pn, Difficulty dc = DIFFICULTY_EASY, int iMeter = 3 )
	{
		m_apSteps.emplace_back( new Steps );
		Steps *p = m_apSteps.back().get();
		p->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
		p->SetDifficulty( dc );
		p->SetMeter( iMeter );
		p->SetNoteData( m_Chart );
		GAMESTATE->m_pCurSteps[pn].Set( p );
		return p;
	}

	ScreenGameplay *Screen()
	{
		return dynamic_cast<ScreenGameplay *>( SCREENMAN ? SCREENMAN->GetTopScreen() : nullptr );
	}
	CStdString TopName() { return SCREENMAN->GetTopScreen() ? SCREENMAN->GetTopScreen()->GetName() : CStdString(); }

	void Begin( bool bSteps = true )
	{
		if( bSteps && GAMESTATE->m_pCurSteps[PLAYER_1].Get() == nullptr )
			AddSteps( PLAYER_1 );
		GAMESTATE->m_pCurSong.Set( &m_Song );
		m_pScreenMan.reset( new ScreenManager );
		SCREENMAN->SetNewScreen( "ScreenGameplay" );
	}

	// Frames of 1/120 s on the test clock.
	void Frames( int n )
	{
		for( int i = 0; i < n; ++i )
		{
			ClockUS() += 1000000 / 120;
			SCREENMAN->Update( 1.0f / 120 );
		}
	}
	void Seconds( float f ) { Frames( (int) std::lround( f * 120 ) ); }
	// Runs until the screen is left (or a time limit).
	void RunToEnd( float fLimit = 30 )
	{
		for( int i = 0; i < fLimit * 120 && Screen(); ++i )
			Frames( 1 );
	}

	void Input( const DeviceInput &di, InputEventType t, const MenuInput &mi, const StyleInput &si = StyleInput() )
	{
		Screen()->Input( di, t, GameInput( GAME_CONTROLLER_1, GAME_BUTTON_INVALID ), mi, si );
	}
	void Menu( MenuButton mb, InputEventType t, InputDevice dev = DEVICE_KEYBOARD )
	{
		Input( DeviceInput( dev, 'a', 1 ), t, MenuInput( PLAYER_1, mb ) );
	}
	int Count( const std::string &s ) const { return (int) std::count( Trace().begin(), Trace().end(), s ); }
	PlayerStageStats &Stats( PlayerNumber pn = PLAYER_1 ) { return STATSMAN->m_CurStageStats.m_player[pn]; }
	int LuaCount( const std::string &sCode )
	{
		lua_State *L = LUA->Get();
		const int iTop = lua_gettop( L );
		Screen()->PushSelf( L );
		lua_setglobal( L, "screen" );
		const bool bOk = luaL_dostring( L, sCode.c_str() ) == 0;
		EXPECT_TRUE( bOk ) << ( bOk ? "" : lua_tostring( L, -1 ) );
		const int iResults = lua_gettop( L ) - iTop;
		lua_settop( L, iTop );
		LUA->Release( L );
		return iResults;
	}
};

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
	Screen()->UnloadSteps( 2 );
	Screen()->UnloadSteps( 9 );
	EXPECT_EQ( Screen()->GetPlayer( 2 ).GetNoteData().GetLastRow(), 0 );
	EXPECT_EQ( Screen()->GetPlayer( 2 ).GetNoteData().GetNumTracks(), 4 );
	EXPECT_EQ( Screen()->GetPlayer( 0 ).GetNoteData().GetTapNote( 0, BeatToNoteRow( 4 ) ).type, TapNote::tap );

	// A script's edit of the chart, shown at once.
	NoteData nd;
	nd.SetNumTracks( 4 );
	nd.SetTapNote( 3, BeatToNoteRow( 6.5f ), TAP_ORIGINAL_TAP );
	GAMESTATE->m_pCurSteps[PLAYER_1].Get()->SetNoteData( nd );
	Screen()->ReloadSteps();
	EXPECT_EQ( Screen()->GetPlayer( 0 ).GetNoteData().GetTapNote( 3, BeatToNoteRow( 6.5f ) ).type, TapNote::tap );
	EXPECT_EQ( Screen()->GetPlayer( 0 ).GetNoteData().GetTapNote( 0, BeatToNoteRow( 4 ) ).type, TapNote::empty );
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
	AutoScreenMessage( SM_NotesEnded );
	Screen()->HandleScreenMessage( SM_NotesEnded );
	Screen()->HandleScreenMessage( SM_NotesEnded );
	EXPECT_EQ( Stats().iSongsPassed, 1 );
	RunToEnd();
	EXPECT_EQ( TopName(), "ScreenAfter" );
}
}
