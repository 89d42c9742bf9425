/*
 * A board thread repeats Pass, which writes the lamps and reads one sensor word in each phase,
 * reports the buttons and then copies the words to a global array. Lua and GetPublishedSensor read
 * that array without touching the board. A process-wide flag lets one driver at a time own the
 * board, and the destructor joins the thread before its last write so that the lamps stay off.
 */
#include "core/global.h"
#include "arch/InputHandler/InputHandler_PIUIO.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "themes/LuaManager.h"
#include <lua.hpp>

REGISTER_INPUT_HANDLER_CLASS( PIUIO );

namespace
{
std::atomic<bool> g_bActive { false };
// Written by the board thread, read on the main thread: whole words.
std::atomic<uint32_t> g_aiSensors[BoardInput::NUM_PHASES];

int MK6_GetSensors( lua_State *L )
{
	lua_newtable( L );
	for( int k = 0; k < BoardInput::NUM_PHASES; ++k )
	{
		const uint32_t iSensor = g_aiSensors[k];
		lua_newtable( L );
		for( int j = 1; j <= 32; ++j )
		{
			// Lua index 1 is the highest bit: j = 1 tests bit 31 and j = 32 tests bit 0.
			lua_pushboolean( L, ( iSensor & ( 1u << ( 32 - j ) ) ) != 0 );
			lua_rawseti( L, -2, j );
		}
		// The finished row is on top of the stack and the outer table below it at -2; storing pops
		// the row. Phase 0 becomes row 1.
		lua_rawseti( L, -2, k + 1 );
	}
	return 1;
}
void RegisterGlobals( lua_State *L ) { lua_register( L, "MK6_GetSensors", MK6_GetSensors ); }
// Initializing this constant is what registers the function; the comma operator drops Register's
// result and stores true.
const bool g_bRegisterGlobals = ( LuaManager::Register( RegisterGlobals ), true );
}

// The mask keeps the index within 0 to 3: phase 5 reads entry 1.
uint32_t InputHandler_PIUIO::GetPublishedSensor( int iPhase ) { return g_aiSensors[iPhase & 3]; }
void InputHandler_PIUIO::ClearPublished()
{
	for( auto &i: g_aiSensors )
		i = 0;
}

InputHandler_PIUIO::InputHandler_PIUIO()
{
	if( g_bActive.exchange( true ) )
	{
		if( LOG ) LOG->Warn( "InputHandler_PIUIO: Redundant driver loaded. Disabling..." );
		return;
	}
	if( !m_Board.Open() )
	{
		g_bActive = false;
		if( LOG ) LOG->Warn( "InputHandler_PIUIO: Could not establish a connection with the I/O device." );
		return;
	}
	if( LOG ) LOG->Trace( "Opened PIUIO board." );
	m_bFoundDevice = true;
	BoardInput::SetInputType( "PIUIO" );
	LightsMapper::GetDefaultMapping( "PIUIO", m_Mapping );
	LightsMapper::LoadOutputMapping( "PIUIO", m_Mapping );

	m_DebugTimer.m_sName = "MK6";
	m_DebugTimer.m_bAutoReport = false;
	m_DebugTimer.m_iReportInterval = 5;
	m_Thread.Start( "PIUIO thread", [this] { Pass(); } );
}

InputHandler_PIUIO::~InputHandler_PIUIO()
{
	// Asked for before the join, since a pass that is still trying to reconnect would keep Stop
	// waiting.
	m_Board.RequestStop();
	// The thread updates the timer until it has stopped.
	m_Thread.Stop();
	m_DebugTimer.Report();
	if( m_bFoundDevice )
	{
		m_Board.Write( 0 );
		m_Board.Close();
		g_bActive = false;
	}
}

void InputHandler_PIUIO::Pass()
{
	m_DebugTimer.StartUpdate();
	uint32_t iOutput = BoardInput::OutputWord( m_Mapping, true );
	// Collected locally and published after the last phase, so a pass cut short leaves the earlier
	// published words as they were.
	uint32_t aiSensors[BoardInput::NUM_PHASES] = {};
	for( int k = 0; k < BoardInput::NUM_PHASES; ++k )
	{
		iOutput = BoardInput::PhaseOutput( iOutput, k );
		if( !m_Board.Write( iOutput ) || !m_Board.Read( &aiSensors[k] ) )
			return; // stopped while reconnecting
		aiSensors[k] = ~aiSensors[k];
	}
	BoardInput::ReportSensors( this, aiSensors );
	m_DebugTimer.EndUpdate();
	// Each word is stored whole, but the set is not: a reader may get phase 0 of this pass
	// together with phase 3 of the one before.
	for( int k = 0; k < BoardInput::NUM_PHASES; ++k )
		g_aiSensors[k] = aiSensors[k];

	if( BoardInput::DebugInputDrivers() && m_DebugTimer.GetNumUpdates() >= 5 )
	{
		CStdString s = "Input:\n";
		for( uint32_t iSensor: aiSensors )
			s += "     " + BoardInput::BitsText( iSensor ) + "\n";
		s += "Output:\n     " + BoardInput::BitsText( iOutput ) + "\n";
		s += ssprintf( "%i Hz, %f per update", m_DebugTimer.GetUpdatesPerSecond(), m_DebugTimer.GetAverageSecondsPerUpdate() );
		m_DebugText.Set( s );
		// Starting the counts over means the text is built again after 5 more updates, not on
		// every pass.
		m_DebugTimer.ResetCounts();
	}
}

void InputHandler_PIUIO::Update( float fDeltaSeconds )
{
	m_DebugText.Show();
}

void InputHandler_PIUIO::GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions )
{
	if( !m_bFoundDevice )
		return;
	vDevices.push_back( DEVICE_JOY1 );
	vDescriptions.push_back( "PIUIO" );
}
