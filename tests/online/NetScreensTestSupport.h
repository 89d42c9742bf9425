#ifndef NET_SCREENS_TEST_SUPPORT_H
#define NET_SCREENS_TEST_SUPPORT_H

// The online screens on the menu harness, with netpeer.py as the server:
// the engine connects to the scripted peer as it starts ("netip"), the
// client is polled with every frame as the game loop does, and the peer
// prints every frame it reads ("got [...]") once tracing is on.

#include "core/global.h"
#include "NetTestSupport.h"
#include "../menus/MenuScreenHarness.h"
#include "charts/GameManager.h"
#include "engine/ScreenManager.h"
#include "input/InputFilter.h"
#include "online/NetworkSyncManager.h"
#include <string>
#include <vector>

// The hello answered (with a salt when given), then every frame traced.
inline std::string PeerHello( const std::string &sSalt = "" )
{
	return "expect 2\nsend 130 u8:1 nt:Peer" + ( sSalt.empty() ? std::string() : " u32:" + sSalt ) + "\ntrace\n";
}
// Holds the peer until the client hangs up (Done).
const char *const PEER_WAIT = "expect 99 60\n";

inline std::vector<std::string> NetMetrics( const std::vector<std::string> &asExtra = {} )
{
	std::vector<std::string> v;
	for( const char *sz: { "ScreenNetSelectMusic", "ScreenNetRoom", "ScreenNetEvaluation", "ScreenJXOnlineLogin" } )
	{
		v.push_back( std::string( sz ) + "::NextScreen=SNext" );
		v.push_back( std::string( sz ) + "::PrevScreen=SPrev" );
	}
	for( const char *sz: { "SNext", "SPrev", "SRooms", "SMusic", "SNoSongs", "ScreenProfileOptions", "ScreenOptionsMenu" } )
		v.push_back( std::string( sz ) + "::Class=ScreenRecording" );
	v.push_back( "ScreenNetSelectMusic::RoomSelectScreen=SRooms" );
	v.push_back( "ScreenNetSelectMusic::NoSongsScreen=SNoSongs" );
	v.push_back( "ScreenNetRoom::MusicSelectScreen=SMusic" );
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}

class NetScreensRun
{
public:
	// An empty script: no server, the engine plays offline.
	NetScreensRun( const std::string &sScript, const std::vector<std::string> &asMetrics = {},
		const std::vector<std::string> &asPrefs = {} ):
		m_pPeer( sScript.empty() ? nullptr : new ScriptedServer( sScript ) ),
		h( NetMetrics( asMetrics ), Prefs( asPrefs ) )
	{
	}
	~NetScreensRun() { Done(); }

	// The single style, player 1 joined (and player 2 with bVersus).
	void JoinSingle( bool bVersus = false )
	{
		GAMESTATE->JoinPlayer( PLAYER_1 );
		if( bVersus )
			GAMESTATE->JoinPlayer( PLAYER_2 );
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), bVersus ? "versus" : "single" ) );
	}
	void Show( const std::string &sScreen, int iFrames = 90 )
	{
		SCREENMAN->SetNewScreen( sScreen );
		Frames( iFrames );
	}
	// Frames of the game loop: the client polled, then the screens.
	void Frames( int iFrames )
	{
		for( int i = 0; i < iFrames; ++i )
			Frame();
	}
	// Frames until the condition holds, at most about five seconds.
	template<class F> bool Until( F cond )
	{
		for( int i = 0; i < 1000 && !cond(); ++i )
			Frame();
		return cond();
	}
	// A key of the computer keyboard pressed and let go, with the menu
	// button the mapper would give it (none by default).
	void Key( DeviceButton b, MenuInput mi = MenuInput() )
	{
		DeviceInput di( DEVICE_KEYBOARD, b, 1.0f, RageTimer() );
		SCREENMAN->Input( di, IET_FIRST_PRESS, GameInput(), mi, StyleInput() );
		di.level = 0;
		di.bDown = false;
		SCREENMAN->Input( di, IET_RELEASE, GameInput(), mi, StyleInput() );
	}
	void Type( const std::string &s )
	{
		for( char c: s )
			Key( (DeviceButton) c );
	}
	// A modifier held (shift, control) while the next keys go in.
	static void Modifier( DeviceButton b, bool bDown )
	{
		INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, b, bDown ? 1.0f : 0.0f, RageTimer() ), bDown );
	}
	void Step( MenuButton mb, PlayerNumber pn = PLAYER_1 )
	{
		h.Press( pn, mb );
		h.Press( pn, mb, IET_RELEASE );
	}
	// Hangs up and returns everything the peer printed.
	std::string Done()
	{
		if( m_pPeer == nullptr )
			return m_sTranscript;
		if( NSMAN && NSMAN->IsConnected() )
			NSMAN->Disconnect();
		m_sTranscript = m_pPeer->Transcript();
		m_pPeer.reset();
		return m_sTranscript;
	}
	static bool Has( const std::string &sTranscript, const std::string &sFrame )
	{
		return sTranscript.find( "got " + sFrame + "\n" ) != std::string::npos;
	}
	static int Count( const std::string &sTranscript, int iCommand )
	{
		int n = 0;
		const std::string sKey = "got [" + std::to_string( iCommand ) + ",";
		for( size_t i = sTranscript.find( sKey ); i != std::string::npos; i = sTranscript.find( sKey, i + 1 ) )
			++n;
		return n;
	}

private:
	std::vector<std::string> Prefs( const std::vector<std::string> &asPrefs ) const
	{
		std::vector<std::string> v = { "AdditionalFolders=" TREVALION_TEST_DATA "/online/library", "AutogenSteps=0" };
		if( m_pPeer )
			v.push_back( "netip=" + m_pPeer->Address() );
		v.insert( v.end(), asPrefs.begin(), asPrefs.end() );
		return v;
	}
	void Frame()
	{
		if( NSMAN && NSMAN->IsConnected() )
		{
			NSMAN->m_Socket.WaitReadable( NetSocket::Now() + 0.002 );
			NSMAN->Update( 1 / 60.0f );
		}
		h.Frames( 1 );
	}

	std::unique_ptr<ScriptedServer> m_pPeer;
	std::string m_sTranscript;

public:
	MenuHarness h;
};

#endif
