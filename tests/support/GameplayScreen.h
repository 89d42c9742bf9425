/*
 * Builds a gameplay stage on the test's own files and game state and lets a test step it by hand.
 * The constructor writes the themes, joins player 1 in the "single" style and adds five taps;
 * AddSteps gives a player the chart, and Begin creates the screen manager and opens
 * ScreenGameplay, adding steps for player 1 if there are none. After that Frames moves the clock
 * and the screen together, while other helpers send input or read back messages, stats and Lua
 * results.
 */
#ifndef GAMEPLAY_SCREEN_H
#define GAMEPLAY_SCREEN_H

// The gameplay screen over the shipped default theme (its [ScreenGameplay]
// and elements) with the player fixture's metrics on top, a 120 BPM song
// without music (the screen follows its own clock), driven through the
// screen manager in 1/120 s frames on the test clock.

#include "core/global.h"
#include "PlayerReplay.h"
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
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace GameplayScreen
{
using namespace PlayerReplay;

// Where the stage leaves to: records that it was reached.
class ScreenStub: public Screen
{
public:
	explicit ScreenStub( const CStdString &sName ): Screen( sName ) {}
};
REGISTER_SCREEN_CLASS( ScreenStub );

const char *const g_aMessages[] = { "FailP1", "FailP2", "NextCourseSong", "DisqualifyPlayer1", "MenuLeftP1Press", "MenuLeftP1Lift" };

struct Fixture: PlayerReplay::Fixture
{
	ScreenHooks m_OldScreenHooks = SCREENHOOKS();
	InputHooks m_OldInputHooks = INPUTHOOKS();
	std::unique_ptr<ScreenManager> m_pScreenMan;
	std::unique_ptr<LogCapture> m_pLog{ new LogCapture };
	std::vector<std::unique_ptr<Steps>> m_apSteps;
	std::unique_ptr<MessageTrace> m_pTrace;

	Fixture()
	{
		Player::SetPostScreenMessageFn( nullptr );
		CopyDefaultTheme();
		std::ifstream f( m_Root.HostPath() + "/Themes/replay/metrics.ini" );
		std::stringstream ss;
		ss << f.rdbuf();
		// Kept as text because SetMetrics rewrites the whole file and has to put these metrics
		// back each time.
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
	~Fixture() override
	{
		m_pTrace.reset();
		// The screen manager goes while the song, steps and hooks it ran with are still set. The
		// current song and steps are cleared next, before the objects they point to are destroyed
		// with the fixture.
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
		// Each call replaces the file, so metrics of an earlier call are gone. The text lands
		// inside [ScreenGameplay] and must end with a newline, or the [ScreenAfter] header would
		// join its last line.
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

	Steps *AddSteps( PlayerNumber pn, Difficulty dc = DIFFICULTY_MEDIUM, int iMeter = 3 )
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
		// Null before Begin and once another screen is on top. RunToEnd stops on that, but Input,
		// Menu and LuaCount use the pointer directly, so call them only while the stage is up.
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
			// Integer division makes this 8333 a frame, so 120 frames move the clock by 999960
			// while the deltas passed to Update add up to a full second.
			ClockUS() += 1000000 / 120;
			SCREENMAN->Update( 1.0f / 120 );
		}
	}
	void Seconds( float f ) { Frames( (int) std::lround( f * 120 ) ); }
	// Runs until the screen is left (or a time limit).
	void RunToEnd( float fLimit = 30 )
	{
		// The default limit is 3600 frames. Reaching it ends the loop without a failure, so the
		// test has to check for itself that the stage was left.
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
	// Runs the code with the stage as the global "screen" and returns how many values it left, not
	// the values: "return 1, 2" gives 2, no return gives 0. On an error the expectation fails and
	// the message counts as one value.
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

}

#endif
