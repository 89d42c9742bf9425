/*
 * Reads pressure pads over serial ports and turns panel pressures into joystick button events.
 * Each pass of the thread lets ReadPads collect bytes for every player and then compares the
 * stored pressures with the thresholds. The exchange is request and answer: after a first sync
 * byte from the pad, each sync byte sent back asks for one 8-byte sample. Slots describe ports,
 * while the two port arrays lead from a player to a port, and both sides must change together,
 * with the thread stopped. Scripts open ports, set thresholds and send lamp commands through the
 * Lua functions at the end, which check the ranges the class methods rely on.
 */
#include "core/global.h"
#include "arch/InputHandler/InputHandler_HBT.h"
#include "archutils/SerialPorts.h"
#include "archutils/ThreadPriority.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "input/InputHooks.h"
#include "themes/LuaArgs.h"
#include "themes/LuaBinding.h"

#include <climits>
#include <unistd.h>

REGISTER_INPUT_HANDLER_CLASS( HBT );

InputHandler_HBT *HBT = nullptr;
// Longer than one sample takes: 8 bytes of 10 bits each (8N1) at 1200 baud are 80 / 1200 s, about
// 67 ms.
float InputHandler_HBT::s_fResendSeconds = 0.1f;

namespace
{
const int MAX_PRESSURE = 4096;
const int MAX_BAD_SAMPLES = 30;
const uint8_t SYNC = 'A';

bool Connected()
{
	return PREFSMAN != nullptr && PREFSMAN->m_bHBTConnected.Get();
}
}

InputHandler_HBT::InputHandler_HBT()
{
	// The arrays have no initial values of their own and the destructor reads them, so they are
	// filled before the early return.
	for( int p = 0; p < MAX_PLAYERS; ++p )
		m_iInputPort[p] = m_iLightsPort[p] = NONE;
	// Read once: changing the preference later does not affect this instance.
	m_bConnected = Connected();
	if( !m_bConnected )
		return;
	if( PREFSMAN != nullptr )
	{
		std::vector<CStdString> asNodes;
		split( PREFSMAN->m_sSerialPortDevices.Get(), ",", asNodes, true );
		SerialPorts::SetDevices( asNodes );
	}
	if( LOG ) LOG->Trace( "InputHandler_HBT::InputHandler_HBT()" );
	StartThread();
}

InputHandler_HBT::~InputHandler_HBT()
{
	// With the thread ended, CloseComport below finds none running and so does not start it again.
	StopThread();
	for( int p = 0; p < MAX_PLAYERS; ++p )
	{
		// NONE (100) lies outside the 30 slots, so it is ruled out before it can serve as an
		// index.
		if( m_iInputPort[p] != NONE && m_Slots[m_iInputPort[p]].bOpen )
			CloseComport( m_iInputPort[p] );
		if( m_iLightsPort[p] != NONE && m_Slots[m_iLightsPort[p]].bOpen )
			CloseComport( m_iLightsPort[p] );
	}
	if( HBT == this )
		HBT = nullptr;
}

void InputHandler_HBT::GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions )
{
	if( !m_bConnected )
		return;
	vDevices.push_back( DEVICE_HARDWARE_BOARD );
	vDescriptions.push_back( "HBT" );
}

void InputHandler_HBT::StartThread()
{
	ASSERT( !m_InputThread.IsCreated() );
	m_InputThread.SetName( "HBT thread" );
	m_InputThread.Create( InputThread_Start, this );
}

void InputHandler_HBT::StopThread()
{
	if( !m_InputThread.IsCreated() )
		return;
	// The thread tests this between passes, so the caller waits for at most the current pass and
	// its sleep. It must not be called from the thread itself, which would wait for its own end.
	m_bShutdown = true;
	if( LOG ) LOG->Trace( "Shutting down HBT thread ..." );
	m_InputThread.Wait();
	if( LOG ) LOG->Trace( "HBT thread shut down." );
	m_bShutdown = false;
}

void InputHandler_HBT::RestartThread()
{
	// Only the loop starts anew: open ports, their sync state and the thresholds stay as they are.
	StopThread();
	usleep( 10000 );
	StartThread();
}

void InputHandler_HBT::OpenComport( int iPort, int iPlayer, bool bLights )
{
	Slot &s = m_Slots[iPort];
	// No pass may run while the table changes.
	const bool bRunning = m_InputThread.IsCreated();
	StopThread();
	// Reopening an open port starts it afresh: the device allows one
	// descriptor, and a failed second open would drop the pad and keep it.
	if( s.bOpen )
		ReleasePort( iPort );
	if( SerialPorts::Open( iPort, m_iBaud, "8N1" ) != 0 )
	{
		if( LOG ) LOG->Trace( "Can not open comport %d\n", iPort );
		s.bOpen = false;
	}
	else
	{
		s.bOpen = true;
		// A newly opened port has to see the pad's sync byte before its data counts as samples.
		s.bSynced = false;
		s.iHave = 0;
		s.LastActivity.Touch();
		// A port serves either input or lights. The other player field is set to NONE, which makes
		// ReadPads pass over a lights port and IsComportLights tell the two apart.
		if( bLights )
		{
			s.iLightsPlayer = iPlayer;
			s.iInputPlayer = NONE;
			m_iLightsPort[iPlayer] = iPort;
		}
		else
		{
			s.iInputPlayer = iPlayer;
			s.iLightsPlayer = NONE;
			m_iInputPort[iPlayer] = iPort;
		}
		if( LOG ) LOG->Trace( "Comport open %d for player %d success\n", iPort, iPlayer );
	}
	// The thread also comes back when the open failed, since other ports may still need reading.
	if( bRunning || m_bConnected )
	{
		usleep( 10000 );
		StartThread();
	}
}

void InputHandler_HBT::CloseComport( int iPort )
{
	// Like opening, closing waits for the pass to finish.
	const bool bRunning = m_InputThread.IsCreated();
	StopThread();
	ReleasePort( iPort );
	if( bRunning )
		StartThread();
}

void InputHandler_HBT::ReleasePort( int iPort )
{
	Slot &s = m_Slots[iPort];
	// Clears each player's link to this port, so that neither ReadPads nor SendLights reaches it
	// through an old number.
	for( int p = 0; p < MAX_PLAYERS; ++p )
	{
		if( m_iInputPort[p] == iPort )
			m_iInputPort[p] = NONE;
		if( m_iLightsPort[p] == iPort )
			m_iLightsPort[p] = NONE;
	}
	s.bSynced = false;
	s.iInputPlayer = s.iLightsPlayer = NONE;
	s.bOpen = false;
	s.iHave = 0;
	SerialPorts::Close( iPort );
	if( LOG ) LOG->Trace( "Comport close %d\n", iPort );
}

int InputHandler_HBT::GetComportPlayer( int iPort ) const
{
	const Slot &s = m_Slots[iPort];
	return s.iLightsPlayer != NONE ? s.iLightsPlayer : s.iInputPlayer;
}

void InputHandler_HBT::SendLights( int iPlayer, int iCommand, int iValue )
{
	if( iPlayer < 0 || iPlayer >= MAX_PLAYERS )
		return;
	const int iPort = m_iLightsPort[iPlayer];
	if( iPort == NONE || !m_Slots[iPort].bOpen || m_Slots[iPort].iLightsPlayer != iPlayer )
		return;
	// Kept apart from the value's range: a command out of range is dropped, whereas a value too
	// large loses its bits above the twelfth.
	if( iCommand < 0 || iCommand > ( m_bTestPanel ? 15 : 47 ) )
		return;
	// For example, 3000 is 0xBB8 and goes out as 0xB8, then 0x0B.
	const uint8_t aBytes[3] = { uint8_t( iCommand ), uint8_t( iValue & 0xFF ), uint8_t( ( iValue >> 8 ) & 0x0F ) };
	SerialPorts::SendBuf( iPort, aBytes, 3 );
}

void InputHandler_HBT::ReadPads( int iPlayer, const RageTimer &now )
{
	const int iPort = m_iInputPort[iPlayer];
	if( iPort == NONE || iPort >= SerialPorts::NUM_PORTS )
		return;
	Slot &s = m_Slots[iPort];
	if( !s.bOpen || s.iInputPlayer == NONE )
		return;

	// Takes one byte per pass and drops it unless it is the sync byte. Answering with the same
	// byte requests the first sample.
	if( !s.bSynced )
	{
		uint8_t iByte;
		if( SerialPorts::Read( iPort, &iByte, 1 ) == 1 && iByte == SYNC )
		{
			SerialPorts::FlushTX( iPort );
			s.bSynced = true;
			s.iHave = 0;
			SerialPorts::SendByte( iPort, SYNC );
			s.LastActivity = now;
		}
		return;
	}

	// At 1200 baud a sample takes tens of milliseconds: keep what came
	// until the whole sample is here.
	const int iGot = SerialPorts::Read( iPort, s.aBuf + s.iHave, PACKET_SIZE - s.iHave );
	if( iGot > 0 )
	{
		s.iHave += iGot;
		s.LastActivity = now;
	}
	if( s.iHave < PACKET_SIZE )
	{
		if( now - s.LastActivity > s_fResendSeconds )
		{
			// The pad lost a byte or the request: drop the part and ask again.
			s.iHave = 0;
			SerialPorts::SendByte( iPort, SYNC );
			s.LastActivity = now;
		}
		return;
	}
	// The sample is complete and stays readable in aBuf; the next read starts again at its front.
	s.iHave = 0;

	Panel *pPanels = m_Panels[s.iInputPlayer];
	for( int i = 0; i < MAX_PANELS; ++i )
	{
		// Low byte first: 0xB0 and 0x04 make 0x04B0, which is 1200.
		const int iValue = s.aBuf[i * 2] | ( s.aBuf[i * 2 + 1] << 8 );
		Panel &panel = pPanels[i];
		// Counts out-of-range readings in a row for each panel, and one good reading clears the
		// count. The 31st in a row raises the reset flag. This runs on the HBT thread, which can't
		// restart itself, so it leaves that to others. No request is sent on this path; if passes
		// go on, the silence check above sends it after about 0.1 s.
		if( iValue <= MAX_PRESSURE )
			panel.iBadSamples = 0;
		else if( ++panel.iBadSamples > MAX_BAD_SAMPLES )
		{
			if( LOG ) LOG->Trace( "Bad data... reset" );
			SerialPorts::FlushRX( iPort );
			panel.iBadSamples = 0;
			m_bResetRequested = true;
			return;
		}
		panel.iPressure = iValue;
	}
	// Asks for the next sample only now, so at most one complete sample is taken per request.
	SerialPorts::SendByte( iPort, SYNC );
	s.LastActivity = now;
}

void InputHandler_HBT::Pass( const RageTimer &now )
{
	for( int k = 0; k < MAX_PLAYERS; ++k )
	{
		ReadPads( k, now );
		for( int j = 0; j < MAX_PANELS; ++j )
		{
			// The gap between the thresholds keeps a pressure near the edge from flickering. With
			// the defaults 1201 presses, 1100 still holds and 1099 releases. This needs a release
			// threshold no higher than the press threshold: with press at 1000 and release at
			// 1100, a steady 1050 would change state on every pass.
			Panel &panel = m_Panels[k][j];
			const int p = panel.iPressure;
			bool bChanged = false;
			if( !panel.bPressed && p > panel.iPress )
				panel.bPressed = bChanged = true;
			else if( panel.bPressed && p < panel.iRelease )
			{
				panel.bPressed = false;
				bChanged = true;
			}
			if( !bChanged )
				continue;
			// The button number moves with the player as well as the panel: k = 1 and j = 2 give
			// JOY_1 + 3 on DEVICE_JOY1 + 1.
			const DeviceInput di( InputDevice( DEVICE_JOY1 + k ), JOY_1 + k + j, -1, now );
			ButtonPressed( di, panel.bPressed );
			// A position in the song in beats, not a clock time; the event itself carries the time
			// of the pass.
			m_fTimeStamp = INPUTHOOKS().SongBeat();
		}
	}
}

int InputHandler_HBT::InputThread_Start( void *p )
{
	( (InputHandler_HBT *) p )->InputThreadMain();
	return 0;
}

void InputHandler_HBT::InputThreadMain()
{
	// RestartThread starts a thread whatever the preference says; without a connection it ends
	// here.
	if( !m_bConnected )
		return;
	// Best effort: warned once per run, not once per restart.
	static std::atomic<bool> s_bWarned { false };
	CStdString sError;
	if( !SetCurrentThreadPriority( THREAD_PRIORITY_ABOVE_NORMAL, sError ) && !s_bWarned.exchange( true ) && LOG )
		LOG->Warn( "Failed to set DirectInput thread priority: %s", sError.c_str() );
	usleep( 2000 );
	while( !m_bShutdown )
	{
		// One time serves the whole pass, so all changes found in it carry the same stamp.
		Pass( RageTimer() );
		usleep( 3000 );
	}
	UpdateTimer();
}

// Lua: ports 0-29, players and panels 0-3; anything else is a Lua error.
namespace
{
// A number no int can hold (or NaN) is refused before the cast, which would
// be undefined.
int IntArg( lua_State *L, int iArg ) { return LuaArgs::Int( L, iArg, INT_MIN, INT_MAX ); }
// iMax itself is excluded: 30 ports allow 0 to 29. luaL_error does not return, so a bad index
// never reaches the class's arrays.
int CheckRange( lua_State *L, int iArg, int iMax, const char *szWhat )
{
	const int i = IntArg( L, iArg );
	if( i < 0 || i >= iMax )
		luaL_error( L, "%s %d out of range 0-%d", szWhat, i, iMax - 1 );
	return i;
}
int Port( lua_State *L, int iArg ) { return CheckRange( L, iArg, InputHandler_HBT::MAX_PORTS, "port" ); }
int Player( lua_State *L, int iArg ) { return CheckRange( L, iArg, InputHandler_HBT::MAX_PLAYERS, "player" ); }
int PanelArg( lua_State *L, int iArg ) { return CheckRange( L, iArg, InputHandler_HBT::MAX_PANELS, "panel" ); }

int OpenComport( InputHandler_HBT *p, lua_State *L )
{
	const int iPort = Port( L, 1 ), iPlayer = Player( L, 2 );
	// A missing third argument counts as false and opens the port for input.
	p->OpenComport( iPort, iPlayer, lua_toboolean( L, 3 ) != 0 );
	return 0;
}
int CloseComport( InputHandler_HBT *p, lua_State *L ) { p->CloseComport( Port( L, 1 ) ); return 0; }
int GetPressureValue( InputHandler_HBT *p, lua_State *L )
{
	const int iPlayer = Player( L, 1 ), iPanel = PanelArg( L, 2 );
	lua_pushnumber( L, p->GetPressure( iPlayer, iPanel ) );
	return 1;
}
int IsComportOpen( InputHandler_HBT *p, lua_State *L ) { lua_pushboolean( L, p->IsComportOpen( Port( L, 1 ) ) ); return 1; }
// A port without a player gives 100, the value of NONE, not nil.
int GetComportPlayer( InputHandler_HBT *p, lua_State *L ) { lua_pushnumber( L, p->GetComportPlayer( Port( L, 1 ) ) ); return 1; }
int SendLights( InputHandler_HBT *p, lua_State *L )
{
	const int iPlayer = Player( L, 1 );
	p->SendLights( iPlayer, IntArg( L, 2 ), IntArg( L, 3 ) );
	return 0;
}
int IsComportLights( InputHandler_HBT *p, lua_State *L ) { lua_pushboolean( L, p->IsComportLights( Port( L, 1 ) ) ); return 1; }
int SetTestPanel( InputHandler_HBT *p, lua_State *L ) { p->SetTestPanel( lua_toboolean( L, 1 ) != 0 ); return 0; }
int IsTestPanel( InputHandler_HBT *p, lua_State *L ) { lua_pushboolean( L, p->IsTestPanel() ); return 1; }
int SetButtonPressThreshold( InputHandler_HBT *p, lua_State *L )
{
	const int iPlayer = Player( L, 1 ), iPanel = PanelArg( L, 2 );
	// Can be set while the thread runs, since the thresholds are atomic; the next pass uses the
	// new value even without a new sample.
	p->SetPressThreshold( iPlayer, iPanel, IntArg( L, 3 ) );
	return 0;
}
int SetButtonReleaseThreshold( InputHandler_HBT *p, lua_State *L )
{
	const int iPlayer = Player( L, 1 ), iPanel = PanelArg( L, 2 );
	p->SetReleaseThreshold( iPlayer, iPanel, IntArg( L, 3 ) );
	return 0;
}
int GetTimeStamp( InputHandler_HBT *p, lua_State *L ) { lua_pushnumber( L, p->GetTimeStamp() ); return 1; }
// Leaves m_bResetRequested as it is.
int Reset( InputHandler_HBT *p, lua_State *L ) { p->RestartThread(); return 0; }
int SetLightsMode( InputHandler_HBT *p, lua_State *L ) { p->m_iLightsMode = IntArg( L, 1 ); return 0; }

const LuaMethod<InputHandler_HBT> g_HBTMethods[] = {
	{ "OpenComport", OpenComport },
	{ "CloseComport", CloseComport },
	{ "GetPressureValue", GetPressureValue },
	{ "IsComportOpen", IsComportOpen },
	{ "GetComportPlayer", GetComportPlayer },
	{ "SendLights", SendLights },
	{ "IsComportLights", IsComportLights },
	{ "SetTestPanel", SetTestPanel },
	{ "IsTestPanel", IsTestPanel },
	{ "SetButtonPressThreshold", SetButtonPressThreshold },
	{ "SetButtonReleaseThreshold", SetButtonReleaseThreshold },
	{ "GetTimeStamp", GetTimeStamp },
	{ "Reset", Reset },
	{ "SetLightsMode", SetLightsMode },
	{ nullptr, nullptr }
};
}

REGISTER_LUA_SINGLETON_CLASS( InputHandler_HBT, g_HBTMethods, "HBT", HBT )
