#ifndef MENU_SCREEN_HARNESS_H
#define MENU_SCREEN_HARNESS_H

// The engine started in this process on the null renderer and the null sound
// driver, the default theme under metric overrides of the test's own, and a
// screen made by name, fed menu input and stepped at 1/60 s. Recording
// screens ("ScreenRecording") stand in for the screens a choice leads to.

#include "core/global.h"
#include "TestSupport.h"
#include "../engine/ScreenTestSupport.h"
#include "core/RageTimer.h"
#include "actors/Actor.h"
#include "charts/GameManager.h"
#include "engine/EngineMain.h"
#include "engine/ScreenManager.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include "input/InputQueue.h"
#include "charts/Game.h"
#include "sound/GameSoundRequestLog.h"
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <vector>

class MenuHarness
{
public:
	// asMetrics: "Group::Name=Value" overrides.
	explicit MenuHarness( const std::vector<std::string> &asMetrics, const std::vector<std::string> &asPrefs = {} )
	{
		setenv( "TREVALION_HOME", m_Home.HostPath().c_str(), 1 );
		m_asArgs = { "trevalion", "--VideoRenderers=null", "--SoundDrivers=null", "--ConstantUpdateDeltaSeconds=0.016667",
			"--metric=Common::InitialScreen=ScreenHarnessIdle", "--metric=ScreenHarnessIdle::Class=ScreenRecording" };
		for( const std::string &s: asMetrics )
			m_asArgs.push_back( "--metric=" + s );
		for( const std::string &s: asPrefs )
		{
			// A renderer of the test's own replaces the null one.
			if( s.rfind( "VideoRenderers=", 0 ) == 0 )
				m_asArgs[1] = "--" + s;
			else
				m_asArgs.push_back( "--" + s );
		}
		std::vector<char *> argv;
		for( std::string &s: m_asArgs )
			argv.push_back( &s[0] );
		argv.push_back( nullptr );
		// The actors' clock moves with the frames too, from 0.
		ActorClock() = 0;
		Actor::SetProgramTimeFn( [] { return ActorClock(); } );
		SAFE_DELETE( FILEMAN );
		ScreenEvents().clear();
		SoundRequests().clear();
		SetGameSoundRequestLog( []( const CStdString &s ) { SoundRequests().push_back( s ); } );
		ClearQuitRequest();
		StartUpGame( (int) m_asArgs.size(), argv.data() );
		// From here the program clock follows the frames, so idle timers
		// count frames.
		Clock() = RageTimer::GetMicrosecondsSinceStart();
		RageTimer::SetNowFn( [] { return Clock().load(); } );
	}
	~MenuHarness()
	{
		ShutdownGame();
		SetGameSoundRequestLog( nullptr );
		RageTimer::SetNowFn( nullptr );
		Actor::SetProgramTimeFn( nullptr );
	}
	static float &ActorClock()
	{
		static float f = 0;
		return f;
	}
	// What screens asked of the music manager, in order.
	static std::vector<std::string> &SoundRequests()
	{
		static std::vector<std::string> v;
		return v;
	}
	// Atomic: the engine's own threads (card and input workers) read it too.
	static std::atomic<int64_t> &Clock()
	{
		static std::atomic<int64_t> iUS( 0 );
		return iUS;
	}

	void Show( const std::string &sScreen, int iFrames = 90, bool bJoin = true )
	{
		SCREENMAN->SetNewScreen( sScreen );
		Frames( iFrames );
		// Menu input counts only from a side taking part.
		if( bJoin && !GAMESTATE->m_bSideIsJoined[PLAYER_1] )
			GAMESTATE->JoinPlayer( PLAYER_1 );
	}
	void Frames( int iFrames )
	{
		for( int i = 0; i < iFrames; ++i )
		{
			Clock() += 16667;
			ActorClock() += 1 / 60.0f;
			SCREENMAN->Update( 1 / 60.0f );
		}
	}
	// A menu button of a player, as the mapper gives it.
	void Press( PlayerNumber pn, MenuButton mb, InputEventType type = IET_FIRST_PRESS )
	{
		MenuInput mi;
		mi.player = pn;
		mi.button = mb;
		GameInput gi;
		gi.controller = (GameController) pn;
		SCREENMAN->Input( DeviceInput(), type, gi, mi, StyleInput() );
	}
	// A menu button held down or let go on the device the mapper maps it
	// to, so that screens asking the mapper what is held see it; the event
	// goes to the screen as well (a first press or a release).
	void Hold( PlayerNumber pn, MenuButton mb, bool bDown )
	{
		GameInput agi[4];
		INPUTMAPPER->MenuToGame( MenuInput( pn, mb ), agi );
		DeviceInput di;
		bool bMapped = false;
		for( int i = 0; i < 4 && !bMapped; ++i )
			for( int iSlot = 0; agi[i].IsValid() && iSlot < InputMapper::NUM_GAME_TO_DEVICE_SLOTS && !bMapped; ++iSlot )
				bMapped = INPUTMAPPER->GameToDevice( agi[i], iSlot, di );
		ASSERT_TRUE( bMapped ) << "no key for menu button " << mb << " of player " << pn;
		INPUTFILTER->ButtonPressed( DeviceInput( di.device, di.button, bDown ? 1.0f : 0.0f, RageTimer() ), bDown );
		Press( pn, mb, bDown ? IET_FIRST_PRESS : IET_RELEASE );
	}
	// Game buttons of a player's controller into the input queue, as the
	// game loop remembers them, for codes; then the menu button of the last.
	void Buttons( PlayerNumber pn, const std::vector<const char *> &asButtons, MenuButton mb )
	{
		for( const char *sz: asButtons )
			INPUTQUEUE->RememberInput( GameInput( (GameController) pn, GAMESTATE->GetCurrentGame()->ButtonNameToIndex( sz ) ) );
		Press( pn, mb );
	}
	// The music choice in the single style of the current game, joined by
	// player 1 as master.
	void ShowSelectMusic()
	{
		GAMESTATE->JoinPlayer( PLAYER_1 );
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
		Show( "ScreenSelectMusic" );
	}
	CStdString Top() { return SCREENMAN->GetTopScreen() ? SCREENMAN->GetTopScreen()->GetName() : CStdString(); }
	template<class T> T *TopAs() { return dynamic_cast<T *>( SCREENMAN->GetTopScreen() ); }
	// The user data folder (TREVALION_HOME) of this run.
	const TestDir &Home() const { return m_Home; }
	// The size of the log so far (written with ForceLogFlush), and the
	// first line past such a size that reports a missing metric or element
	// ("" when none does).
	size_t LogSize() const { return m_Home.ReadFile( "Logs/log.txt" ).size(); }
	std::string FirstMissingSince( size_t iStart ) const
	{
		const std::string sLog = m_Home.ReadFile( "Logs/log.txt" );
		const size_t i = sLog.find( "is missing", iStart );
		if( i == std::string::npos )
			return "";
		const size_t iLine = sLog.rfind( '\n', i );
		const size_t iBegin = iLine == std::string::npos ? 0 : iLine + 1;
		return sLog.substr( iBegin, sLog.find( '\n', i ) - iBegin );
	}

private:
	TestDir m_Home;
	std::vector<std::string> m_asArgs;
};

#endif
