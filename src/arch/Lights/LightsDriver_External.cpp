/*
 * Set copies the lamp state into a global buffer flag by flag, and Copy reads it back the same
 * way, with no lock. The count is raised after the stores and loaded before the reads, so a reader
 * that sees a new count gets that frame's flags or later ones.
 */
#include "core/global.h"
#include "arch/Lights/LightsDriver_External.h"
#include "core/RageLog.h"
#include <atomic>

REGISTER_LIGHTS_DRIVER_CLASS( External );

namespace
{
LightsState g_State;
// Orders the byte copies for the board threads.
std::atomic<int> g_iGeneration( 0 );
}

LightsDriver_External::LightsDriver_External()
{
	if( LOG ) LOG->Trace( "LightsDriver_External::LightsDriver_External()" );
	memset( &g_State, 0, sizeof( g_State ) );
}

void LightsDriver_External::Set( const LightsState *ls )
{
	// Byte by byte through relaxed atomics: board threads read without a lock.
	const bool *pFrom = &ls->m_bCabinetLamp[0];
	bool *pTo = &g_State.m_bCabinetLamp[0];
	// Walks the whole struct from its first cabinet lamp, button lamps included. This relies on
	// LightsState starting there and holding nothing but one-byte flags.
	for( size_t i = 0; i < sizeof( LightsState ); ++i )
		reinterpret_cast<std::atomic<bool> *>( pTo + i )->store( pFrom[i], std::memory_order_relaxed );
	g_iGeneration.fetch_add( 1, std::memory_order_release );
}

const LightsState *LightsDriver_External::Get()
{
	if( LOG ) LOG->Trace( "LightsDriver_External::Get()" );
	return &g_State;
}

void LightsDriver_External::Copy( LightsState &out )
{
	g_iGeneration.load( std::memory_order_acquire );
	bool *pFrom = &g_State.m_bCabinetLamp[0];
	bool *pTo = &out.m_bCabinetLamp[0];
	for( size_t i = 0; i < sizeof( LightsState ); ++i )
		pTo[i] = reinterpret_cast<std::atomic<bool> *>( pFrom + i )->load( std::memory_order_relaxed );
}
