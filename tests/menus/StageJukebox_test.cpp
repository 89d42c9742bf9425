#include "core/global.h"
#include "MenuScreenHarness.h"
#include "actors/BitmapText.h"
#include "actors/Transition.h"
#include "config/PrefsManager.h"
#include "input/LightsManager.h"
#include "menus/ScreenAttract.h"
#include "menus/ScreenJukebox.h"
#include "menus/ScreenDemonstration.h"
#include "charts/Style.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "menus/ScreenStage.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "sound/RageSoundManager.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <set>

namespace
{
// The stage screen leading to a recording "ScreenNext" (whose preparing
// takes fPrepSeconds of program time) and back to a recording "ScreenPrev".
std::vector<std::string> StageMetrics( const std::vector<std::string> &asExtra = {} )
{
	std::vector<std::string> v = { "ScreenStage::NextScreen=ScreenNext", "ScreenStage::PrevScreen=ScreenPrev",
		"ScreenNext::Class=ScreenRecording", "ScreenPrev::Class=ScreenRecording" };
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}

void PrepTakes( float fSeconds )
{
	Behaviours()["ScreenNext"].OnInit = [fSeconds]( ScreenRecording & ) { MenuHarness::Clock() += int64_t( fSeconds * 1e6 ); };
}

bool Has( const std::string &sEvent )
{
	return std::find( ScreenEvents().begin(), ScreenEvents().end(), sEvent ) != ScreenEvents().end();
}

CStdString Text( const char *szName )
{
	BitmapText *p = dynamic_cast<BitmapText *>( SCREENMAN->GetTopScreen()->GetChild( szName ) );
	return p ? p->GetText() : CStdString( "(none)" );
}

Transition *GetTransition( const char *szName )
{
	return dynamic_cast<Transition *>( SCREENMAN->GetTopScreen()->GetChild( szName ) );
}

// The jukebox in the single style, player 1 joined, "ScreenStart" its start
// screen; rand seeded by the test.
struct Jukebox
{
	MenuHarness h;
	explicit Jukebox( const std::vector<std::string> &asMetrics = {}, const std::vector<std::string> &asPrefs = {} ):
		h( With( asMetrics ), asPrefs )
	{
		GAMESTATE->JoinPlayer( PLAYER_1 );
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
	}
	static std::vector<std::string> With( std::vector<std::string> v )
	{
		v.push_back( "ScreenJukebox::StartScreen=ScreenStart" );
		v.push_back( "ScreenStart::Class=ScreenRecording" );
		return v;
	}
	ScreenJukebox *Show( unsigned iSeed, int iFrames = 1 )
	{
		srand( iSeed );
		h.Show( "ScreenJukebox", iFrames, false );
		return h.TopAs<ScreenJukebox>();
	}
};
}

// The title and artist of the current song, and empty texts without one.
TEST( StageJukebox, StageTexts )
{
	MenuHarness h( StageMetrics() );
	h.Show( "ScreenStage", 1 );
	EXPECT_EQ( Text( "SongTitle" ), "" );
	EXPECT_EQ( Text( "Artist" ), "" );

	Song *pSong = nullptr;
	for( Song *p: SONGMAN->GetAllSongs() )
		if( p->GetDisplayMainTitle() == "Neon Stride" )
			pSong = p;
	ASSERT_NE( pSong, nullptr );
	GAMESTATE->m_pCurSong.Set( pSong );
	h.Show( "ScreenStage", 1 );
	EXPECT_EQ( Text( "SongTitle" ), "Neon Stride" );
	EXPECT_EQ( Text( "Artist" ), "Trevalion Demo Band" );
}

// The default overlay tweens 1 s: the next screen is prepared then, the out
// transition starts MinimumDelay (2 s) after the preparing began, less the
// 0.3 s it took, and the next screen follows the texts' Off commands.
TEST( StageJukebox, StageTimeline )
{
	MenuHarness h( StageMetrics() );
	PrepTakes( 0.3f );
	LIGHTSMAN->SetLightsMode( LIGHTSMODE_MENU );
	MenuHarness::SoundRequests().clear();
	h.Show( "ScreenStage", 1 );
	const std::vector<std::string> &req = MenuHarness::SoundRequests();
	ASSERT_FALSE( req.empty() );
	EXPECT_EQ( req[0], "StopMusic" );
	EXPECT_TRUE( std::any_of( req.begin(), req.end(), []( const std::string &s ) {
		return s == "PlayOnceFromAnnouncer stage 1"; } ) ) << req.back();
	EXPECT_EQ( LIGHTSMAN->GetCurrentMode(), LIGHTSMODE_STAGE );

	h.Frames( 56 ); // 0.95 s
	EXPECT_FALSE( Has( "init ScreenNext" ) );
	h.Frames( 6 ); // 1.05 s
	EXPECT_TRUE( Has( "init ScreenNext" ) );
	EXPECT_EQ( h.Top(), "ScreenStage" );
	// The preparing moved the clock by 0.3 s, so 1.7 s remain of the delay.
	h.Frames( 93 ); // 2.6 s
	EXPECT_FALSE( GetTransition( "Out" )->IsTransitioning() );
	h.Frames( 12 ); // 2.8 s
	EXPECT_TRUE( GetTransition( "Out" )->IsTransitioning() );
	EXPECT_EQ( h.Top(), "ScreenStage" );
	h.Frames( 60 );
	EXPECT_EQ( h.Top(), "ScreenNext" );
}

// Back: ignored when not allowed and during the in transition; after it,
// the queued preparing is dropped, the cancel leads to PrevScreen and the
// frame after Back runs at 0 s.
TEST( StageJukebox, StageBack )
{
	{
		MenuHarness h( StageMetrics( { "ScreenStage::AllowBack=0" } ), { "DelayedBack=0" } );
		h.Show( "ScreenStage", 30 );
		h.Press( PLAYER_1, MENU_BUTTON_BACK );
		EXPECT_FALSE( GetTransition( "Cancel" )->IsTransitioning() );
	}
	MenuHarness h( StageMetrics(), { "DelayedBack=0" } );
	h.Show( "ScreenStage", 6 );
	ASSERT_TRUE( GetTransition( "In" )->IsTransitioning() );
	h.Press( PLAYER_1, MENU_BUTTON_BACK );
	EXPECT_FALSE( GetTransition( "Cancel" )->IsTransitioning() );
	h.Frames( 24 ); // 0.5 s
	ASSERT_FALSE( GetTransition( "In" )->IsTransitioning() );
	h.Press( PLAYER_1, MENU_BUTTON_BACK );
	EXPECT_TRUE( GetTransition( "Cancel" )->IsTransitioning() );
	const float fCancelLeft = GetTransition( "Cancel" )->GetTweenTimeLeft();
	h.Frames( 1 );
	EXPECT_FLOAT_EQ( GetTransition( "Cancel" )->GetTweenTimeLeft(), fCancelLeft ) << "the frame after Back runs at 0 s";
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "ScreenPrev" );
	EXPECT_FALSE( Has( "construct ScreenNext" ) );
	EXPECT_TRUE( SCREENMAN->GetPreparedScreens().empty() );
}

// An overlay without tweens (a theme of the test's own replaces the
// default's, which tweens) has the next screen prepared on the first pass
// of the messages.
TEST( StageJukebox, StageOverlayWithoutTweens )
{
	MenuHarness h( StageMetrics() );
	for( const auto &file: std::vector<std::pair<const char *, const char *>>{
		{ "/Themes/StageFixture/metrics.ini", "[Global]\nFallbackTheme=default\n" },
		{ "/Themes/StageFixture/BGAnimations/ScreenStage overlay.xml",
			"<ActorFrame><children><Layer Type='Quad' InitCommand='zoomto,64,64'/></children></ActorFrame>\n" } } )
	{
		RageFile f;
		ASSERT_TRUE( f.Open( file.first, RageFile::WRITE ) );
		f.Write( file.second );
	}
	FILEMAN->FlushDirCache( "/Themes" );
	THEME->SwitchThemeAndLanguage( "StageFixture", THEME->GetCurLanguage() );
	ASSERT_EQ( THEME->GetCurThemeName(), "StageFixture" );
	h.Show( "ScreenStage", 1 );
	ASSERT_NE( SCREENMAN->GetTopScreen()->GetChild( "Overlay" ), nullptr );
	EXPECT_EQ( SCREENMAN->GetTopScreen()->GetChild( "Overlay" )->GetTweenTimeLeft(), 0 );
	EXPECT_TRUE( Has( "init ScreenNext" ) );
}

// The splash: a preparing longer than the minimum delay leaves right after
// it; Back within a longer minimum leads to PrevScreen and drops what was
// prepared.
TEST( StageJukebox, SplashDelayAndBack )
{
	auto Metrics = []( const char *szMinimum ) {
		return std::vector<std::string>{ "ScreenA::Class=ScreenSplash", "ScreenA::Fallback=ScreenWithMenuElements",
			"ScreenA::AllowStartToSkip=0", "ScreenA::PrepareScreen=1", std::string( "ScreenA::MinimumLoadDelaySeconds=" ) + szMinimum,
			"ScreenA::NextScreen=ScreenNext", "ScreenA::PrevScreen=ScreenPrev", "ScreenNext::Class=ScreenRecording",
			"ScreenPrev::Class=ScreenRecording" };
	};
	auto ShowUntilPrepared = []( MenuHarness &h ) {
		h.Show( "ScreenA", 1, false );
		for( int i = 0; i < 600 && !Has( "init ScreenNext" ); ++i )
			h.Frames( 1 );
		ASSERT_TRUE( Has( "init ScreenNext" ) );
	};
	{
		MenuHarness h( Metrics( "0.5" ) );
		PrepTakes( 1 );
		ShowUntilPrepared( h );
		// In the same pass of the messages or the next: not 0.5 s later.
		if( h.Top() != "ScreenNext" )
			h.Frames( 1 );
		EXPECT_EQ( h.Top(), "ScreenNext" );
	}
	{
		MenuHarness h( Metrics( "2" ), { "DelayedBack=0" } );
		ShowUntilPrepared( h );
		EXPECT_FALSE( SCREENMAN->GetPreparedScreens().empty() );
		h.Frames( 30 );
		GAMESTATE->JoinPlayer( PLAYER_1 );
		h.Press( PLAYER_1, MENU_BUTTON_BACK );
		h.Frames( 120 );
		EXPECT_EQ( h.Top(), "ScreenPrev" );
		EXPECT_TRUE( SCREENMAN->GetPreparedScreens().empty() );
	}
}

// Start, Coin and (when allowed) Back leave for the start screen, in pay
// mode only with a credit's coins; Left skips the attract screen.
TEST( StageJukebox, AttractInput )
{
	struct Case { const char *szName; PrefsManager::CoinMode mode; int iCoins; MenuButton mb; bool bBackAllowed; bool bLeaves; };
	const Case cases[] = {
		{ "home start", PrefsManager::COIN_MODE_HOME, 0, MENU_BUTTON_START, false, true },
		{ "pay, too few coins", PrefsManager::COIN_MODE_PAY, 0, MENU_BUTTON_START, false, false },
		{ "pay, enough coins", PrefsManager::COIN_MODE_PAY, 1, MENU_BUTTON_START, false, true },
		{ "back not allowed", PrefsManager::COIN_MODE_HOME, 0, MENU_BUTTON_BACK, false, false },
		{ "back allowed", PrefsManager::COIN_MODE_HOME, 0, MENU_BUTTON_BACK, true, true },
	};
	for( const Case &c: cases )
	{
		SCOPED_TRACE( c.szName );
		// A splash that would wait 100 s stands in for an attract screen.
		MenuHarness h( { "ScreenA::Class=ScreenSplash", "ScreenA::Fallback=ScreenWithMenuElements", "ScreenA::AllowStartToSkip=0",
			"ScreenA::PrepareScreen=0", "ScreenA::MinimumLoadDelaySeconds=100", "ScreenA::NextScreen=ScreenA", "ScreenA::PrevScreen=ScreenA",
			"ScreenA::StartScreen=ScreenStart", "ScreenStart::Class=ScreenRecording",
			std::string( "ScreenAttract::BackGoesToStartScreen=" ) + ( c.bBackAllowed ? "1" : "0" ) },
			{ "CoinsPerCredit=1" } );
		PREFSMAN->m_CoinMode.Set( c.mode );
		h.Show( "ScreenA", 60, false );
		GAMESTATE->m_iCoins = c.iCoins;
		ScreenWithMenuElements *pScreen = h.TopAs<ScreenWithMenuElements>();
		ASSERT_NE( pScreen, nullptr );
		ScreenAttract::AttractInput( DeviceInput(), IET_FIRST_PRESS, GameInput(), MenuInput( PLAYER_1, c.mb ), StyleInput(), pScreen );
		EXPECT_EQ( pScreen->IsTransitioning(), c.bLeaves );
		// Repeats never count.
		ScreenAttract::AttractInput( DeviceInput(), IET_SLOW_REPEAT, GameInput(), MenuInput( PLAYER_1, MENU_BUTTON_START ), StyleInput(), pScreen );
		// The splash ignores SM_GoToStartScreen, so the cancel ends here.
		h.Frames( 60 );
		EXPECT_EQ( h.Top(), "ScreenA" );
		ScreenAttract::GoToStartScreen( "ScreenA" );
		h.Frames( 1 );
		EXPECT_EQ( h.Top(), "ScreenStart" );
	}
}

// With AttractSoundFrequency 3 the loop is heard on every third pass only;
// leaving it restores the normal volume.
TEST( StageJukebox, AttractVolume )
{
	MenuHarness h( {}, { "SoundVolume=0.8", "SoundVolumeAttract=0.5", "AttractSoundFrequency=3" } );
	LogCapture log;
	for( int iPass = 0; iPass < 6; ++iPass )
	{
		GAMESTATE->m_iNumTimesThroughAttract = iPass;
		ScreenAttract::SetAttractVolume( true );
		EXPECT_FLOAT_EQ( SOUNDMAN->GetMixVolume(), iPass % 3 == 0 ? 0.5f : 0.0f ) << iPass;
	}
	ScreenAttract::SetAttractVolume( false );
	EXPECT_FLOAT_EQ( SOUNDMAN->GetMixVolume(), 0.8f );
	GAMESTATE->m_iNumTimesThroughAttract = -1;
	ScreenAttract::SetAttractVolume( true );
	EXPECT_FLOAT_EQ( SOUNDMAN->GetMixVolume(), 0.8f );
	EXPECT_TRUE( log.Has( "ScreenAttract::SetAttractVolume( false )" ) );
}

// After Init: one song, one steps and one modifier entry per player, and
// playing from the first frame without the intro.
TEST( StageJukebox, JukeboxQueues )
{
	Jukebox j;
	ScreenJukebox *p = j.Show( 1 );
	ASSERT_NE( p, nullptr );
	ASSERT_NE( GAMESTATE->m_pCurSong.Get(), nullptr );
	EXPECT_EQ( p->GetSongsQueue(), std::vector<Song *>{ GAMESTATE->m_pCurSong.Get() } );
	EXPECT_EQ( p->GetStepsQueue( PLAYER_1 ).size(), 1u );
	EXPECT_EQ( p->GetModifiersQueue( PLAYER_1 ).size(), 1u );
	EXPECT_EQ( p->GetPlayState(), ScreenGameplay::PLAYSTATE_PLAYING );
	EXPECT_TRUE( GAMESTATE->m_bDemonstrationOrJukebox );
	EXPECT_EQ( GAMESTATE->m_SongOptions.m_FailType, SongOptions::FAIL_OFF );
}

// Difficulties: player 1's preferred one only when set, any of the six
// otherwise; with AutogenSteps off never a generated chart.
TEST( StageJukebox, JukeboxDifficulties )
{
	{
		Jukebox j( {}, { "AutogenSteps=0" } );
		for( unsigned iSeed = 0; iSeed < 8; ++iSeed )
		{
			j.Show( iSeed );
			ASSERT_NE( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), nullptr ) << iSeed;
			EXPECT_FALSE( GAMESTATE->m_pCurSteps[PLAYER_1].Get()->IsAutogen() ) << iSeed;
		}
	}
	Jukebox j;
	GAMESTATE->m_PreferredDifficulty[PLAYER_1].Set( DIFFICULTY_EASY );
	for( unsigned iSeed = 0; iSeed < 8; ++iSeed )
	{
		j.Show( iSeed );
		ASSERT_NE( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), nullptr ) << iSeed;
		EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get()->GetDifficulty(), DIFFICULTY_EASY ) << iSeed;
	}
	GAMESTATE->m_PreferredDifficulty[PLAYER_1].Set( DIFFICULTY_INVALID );
	std::set<Difficulty> seen;
	for( unsigned iSeed = 0; iSeed < 20; ++iSeed )
	{
		j.Show( iSeed );
		seen.insert( GAMESTATE->m_pCurSteps[PLAYER_1].Get()->GetDifficulty() );
	}
	EXPECT_GT( seen.size(), 1u );
}

// Left skips the song through the out transition to a new jukebox; Start
// stops the music and cancels to the start screen.
TEST( StageJukebox, JukeboxLeftAndStart )
{
	Jukebox j;
	j.Show( 3, 30 );
	ScreenEvents().clear();
	j.h.Press( PLAYER_1, MENU_BUTTON_LEFT );
	j.h.Frames( 2 );
	ASSERT_NE( GetTransition( "Out" ), nullptr );
	EXPECT_TRUE( GetTransition( "Out" )->IsTransitioning() );
	const Screen *pOld = SCREENMAN->GetTopScreen();
	j.h.Frames( 180 );
	EXPECT_EQ( j.h.Top(), "ScreenJukebox" );
	EXPECT_NE( SCREENMAN->GetTopScreen(), pOld );

	MenuHarness::SoundRequests().clear();
	j.h.Press( PLAYER_1, MENU_BUTTON_START );
	const std::vector<std::string> &req = MenuHarness::SoundRequests();
	EXPECT_NE( std::find( req.begin(), req.end(), "StopMusic" ), req.end() );
	j.h.Frames( 180 );
	EXPECT_EQ( j.h.Top(), "ScreenStart" );
}

// No playable song: the screen stays, warns once, and Start still leaves.
TEST( StageJukebox, JukeboxWithoutSong )
{
	Jukebox j;
	GAMESTATE->m_sPreferredSongGroup = "No Such Group";
	LogCapture log;
	const Screen *p = j.Show( 1, 300 );
	EXPECT_EQ( SCREENMAN->GetTopScreen(), p );
	EXPECT_EQ( log.Count( "ScreenJukebox: no playable song" ), 1 );
	j.h.Press( PLAYER_1, MENU_BUTTON_LEFT );
	j.h.Frames( 60 );
	EXPECT_EQ( SCREENMAN->GetTopScreen(), p );
	j.h.Press( PLAYER_1, MENU_BUTTON_START );
	j.h.Frames( 120 );
	EXPECT_EQ( j.h.Top(), "ScreenStart" );
}

// The demonstration picks a one-side style, plays at Regular for
// SecondsToShow, then fades out, resets the game state and goes on with the
// normal volume.
TEST( StageJukebox, Demonstration )
{
	MenuHarness h( { "ScreenDemonstration::AllowStyleTypes=OnePlayerOneSide", "ScreenDemonstration::SecondsToShow=5",
		"ScreenDemonstration::NextScreen=ScreenNext", "ScreenNext::Class=ScreenRecording" } );
	LogCapture log;
	srand( 2 );
	h.Show( "ScreenDemonstration", 1, false );
	ScreenDemonstration *p = h.TopAs<ScreenDemonstration>();
	ASSERT_NE( p, nullptr ) << h.Top();
	ASSERT_NE( GAMESTATE->GetCurrentStyle(), nullptr );
	EXPECT_EQ( GAMESTATE->GetCurrentStyle()->m_StyleType, STYLE_TYPE_ONE_PLAYER_ONE_SIDE );
	EXPECT_EQ( GAMESTATE->m_PlayMode, PLAY_MODE_REGULAR );
	EXPECT_EQ( p->GetScreenType(), SCREEN_TYPE_ATTRACT );
	h.Frames( 60 * 5 - 6 );
	EXPECT_FALSE( GetTransition( "Out" )->IsTransitioning() );
	h.Frames( 12 );
	EXPECT_TRUE( GetTransition( "Out" )->IsTransitioning() );
	h.Frames( 180 );
	EXPECT_EQ( h.Top(), "ScreenNext" );
	EXPECT_EQ( GAMESTATE->GetCurrentStyle(), nullptr ) << "the game state is reset";
	EXPECT_TRUE( log.Has( "ScreenAttract::SetAttractVolume( false )" ) );
}

// The jukebox and the demonstration are gameplay screens of their own
// names: each finds its place and its difficulty meters in the shipped theme.
TEST( StageJukebox, JukeboxAndDemonstrationFindTheirMetricsInTheDefaultTheme )
{
	{
		Jukebox j( {}, { "ForceLogFlush=1" } );
		const size_t iLogStart = j.h.LogSize();
		PREFSMAN->m_bWarnOnMissingMetric.Set( true );
		ASSERT_NE( j.Show( 1, 2 ), nullptr );
		PREFSMAN->m_bWarnOnMissingMetric.Set( false );
		EXPECT_EQ( j.h.FirstMissingSince( iLogStart ), "" );
	}
	{
		MenuHarness h( { "ScreenDemonstration::NextScreen=ScreenNext", "ScreenNext::Class=ScreenRecording" }, { "ForceLogFlush=1" } );
		const size_t iLogStart = h.LogSize();
		PREFSMAN->m_bWarnOnMissingMetric.Set( true );
		h.Show( "ScreenDemonstration", 2, false );
		PREFSMAN->m_bWarnOnMissingMetric.Set( false );
		ASSERT_NE( h.TopAs<ScreenDemonstration>(), nullptr ) << h.Top();
		EXPECT_EQ( h.FirstMissingSince( iLogStart ), "" );
	}
}

// No demonstration style of the allowed types (none allowed): on at once; a
// name that is no style type is fatal.
TEST( StageJukebox, DemonstrationWithoutStyle )
{
	{
		MenuHarness h( { "ScreenDemonstration::AllowStyleTypes=", "ScreenDemonstration::NextScreen=ScreenNext",
			"ScreenNext::Class=ScreenRecording" } );
		h.Show( "ScreenDemonstration", 2, false );
		EXPECT_EQ( h.Top(), "ScreenNext" );
	}
	EXPECT_DEATH( {
		MenuHarness h( { "ScreenDemonstration::AllowStyleTypes=OnePlayerOneSide,Bogus" } );
		h.Show( "ScreenDemonstration", 2, false );
	}, "Bogus" );
}

// menutool prints each try of the song choice with its reason, then the
// song, steps and course; the same seed gives the same choice.
TEST( StageJukebox, MenutoolJukeboxChoice )
{
	int iExit = -1;
	const std::string sArgs = "run --screen ScreenJukebox --seed 4 --style single --frames 2";
	const std::string sOut = RunTool( "menutool", sArgs, &iExit );
	EXPECT_EQ( iExit, 0 ) << sOut;
	EXPECT_NE( sOut.find( "0: jukebox song \"" ), std::string::npos ) << sOut;
	EXPECT_NE( sOut.find( "0: jukebox no course" ), std::string::npos ) << sOut;
	auto Choices = []( const std::string &s ) {
		std::string sLines;
		for( size_t i = s.find( "jukebox " ); i != std::string::npos; i = s.find( "jukebox ", i + 1 ) )
			sLines += s.substr( i, s.find( '\n', i ) - i ) + "\n";
		return sLines;
	};
	EXPECT_EQ( Choices( RunTool( "menutool", sArgs, &iExit ) ), Choices( sOut ) );
}

// Courses over the demo songs: one titled like the theme (so only its song
// plays), a survival course with an attack on it, and one whose entry hides
// the notes.
TEST( StageJukebox, JukeboxCourseModifiers )
{
	TestDir extra;
	extra.WriteFile( "Courses/themed.crs", "#COURSE:default;\n#SONG:Trevalion Demos/Neon Stride:Medium;\n" );
	extra.WriteFile( "Courses/survive.crs", "#COURSE:Survive;\n#GAINSECONDS:10;\n#MODS:TIME=1:LEN=5:MODS=2x;\n"
		"#SONG:Trevalion Demos/Neon Stride:Medium;\n" );
	extra.WriteFile( "Courses/hidden.crs", "#COURSE:Hidden;\n#MODS:TIME=1:LEN=5:MODS=2x;\n#SONG:Trevalion Demos/Neon Stride:Medium:Stealth;\n" );
	struct Case { const char *szProbability; bool bCourse; };
	for( const Case &c: { Case{ "0", false }, Case{ "1", true } } )
	{
		SCOPED_TRACE( c.szProbability );
		Jukebox j( { std::string( "ScreenJukebox::ShowCourseModifiersProbability=" ) + c.szProbability },
			{ "AdditionalFolders=" + extra.HostPath() } );
		for( unsigned iSeed = 0; iSeed < 6; ++iSeed )
		{
			j.Show( iSeed );
			ASSERT_NE( GAMESTATE->m_pCurSong.Get(), nullptr );
			EXPECT_EQ( GAMESTATE->m_pCurSong.Get()->GetDisplayMainTitle(), "Neon Stride" );
			const Course *pCourse = GAMESTATE->m_pCurCourse.Get();
			if( !c.bCourse )
			{
				EXPECT_EQ( pCourse, nullptr );
				EXPECT_EQ( GAMESTATE->m_PlayMode, PLAY_MODE_REGULAR );
				continue;
			}
			ASSERT_NE( pCourse, nullptr );
			EXPECT_EQ( pCourse->GetDisplayFullTitle(), "Survive" ) << "never the course that hides the notes";
			EXPECT_EQ( GAMESTATE->m_PlayMode, PLAY_MODE_ONI );
			EXPECT_NE( GAMESTATE->m_pCurTrail[PLAYER_1].Get(), nullptr );
			EXPECT_NE( GAMESTATE->m_pCurTrail[PLAYER_2].Get(), nullptr );
		}
	}
}

// The join screen: the timer's end joins player 1 when nobody did; a second
// side has the 1-s timer to join; Down joins as Start; in pay mode a side
// without coins stays out, and the timer's end then backs out.
TEST( StageJukebox, Ez2SelectPlayer )
{
	auto Metrics = []() {
		return std::vector<std::string>{ "ScreenEz2SelectPlayer::NextScreen=ScreenNext", "ScreenEz2SelectPlayer::PrevScreen=ScreenPrev",
			"ScreenEz2SelectPlayer::TimerSeconds=3", "ScreenNext::Class=ScreenRecording", "ScreenPrev::Class=ScreenRecording" };
	};
	{
		MenuHarness h( Metrics(), { "MenuTimer=1" } );
		h.Show( "ScreenEz2SelectPlayer", 60, false );
		EXPECT_EQ( GAMESTATE->GetNumSidesJoined(), 0 );
		h.Frames( 60 * 3 + 90 );
		EXPECT_TRUE( GAMESTATE->m_bSideIsJoined[PLAYER_1] );
		EXPECT_EQ( h.Top(), "ScreenNext" );
	}
	{
		MenuHarness h( Metrics(), { "MenuTimer=1" } );
		h.Show( "ScreenEz2SelectPlayer", 60, false );
		h.Press( PLAYER_1, MENU_BUTTON_START );
		h.Frames( 30 );
		EXPECT_EQ( h.Top(), "ScreenEz2SelectPlayer" );
		h.Press( PLAYER_2, MENU_BUTTON_DOWN );
		EXPECT_EQ( GAMESTATE->GetNumSidesJoined(), 2 );
		h.Frames( 90 );
		EXPECT_EQ( h.Top(), "ScreenNext" );
	}
	{
		// One side alone: on when the 1-s timer ends.
		MenuHarness h( Metrics(), { "MenuTimer=1" } );
		h.Show( "ScreenEz2SelectPlayer", 60, false );
		h.Press( PLAYER_2, MENU_BUTTON_START );
		h.Frames( 150 );
		EXPECT_FALSE( GAMESTATE->m_bSideIsJoined[PLAYER_1] );
		EXPECT_EQ( h.Top(), "ScreenNext" );
	}
	{
		MenuHarness h( Metrics(), { "MenuTimer=1", "CoinsPerCredit=1" } );
		PREFSMAN->m_CoinMode.Set( PrefsManager::COIN_MODE_PAY );
		h.Show( "ScreenEz2SelectPlayer", 60, false );
		GAMESTATE->m_iCoins = 0;
		h.Press( PLAYER_1, MENU_BUTTON_START );
		EXPECT_FALSE( GAMESTATE->m_bSideIsJoined[PLAYER_1] );
		h.Frames( 60 * 3 + 90 );
		EXPECT_FALSE( GAMESTATE->m_bSideIsJoined[PLAYER_1] );
		EXPECT_EQ( h.Top(), "ScreenPrev" );
	}
}
