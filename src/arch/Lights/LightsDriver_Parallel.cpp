/*
 * Packs the lamp state into one byte per port and writes each byte to the port that opened in the
 * same position. The constructor opens the ports once; Set then runs on the caller's thread for
 * each state it is given.
 */
#include "core/global.h"
#include "arch/Lights/LightsDriver_Parallel.h"
#include "arch/Lights/ParallelPort.h"
#include "config/Preference.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "input/LightsManager.h"

REGISTER_LIGHTS_DRIVER_CLASS( Parallel );

// The nodes of the ports at 0x378, 0x278 and 0x3BC.
static Preference<CStdString> g_sParallelLightsPorts( "ParallelLightsPorts", "/dev/parport0,/dev/parport1,/dev/parport2" );

LightsDriver_Parallel::LightsDriver_Parallel()
{
	std::vector<CStdString> asNodes;
	// Empty names are kept, because the position picks the port: ",/dev/parport1" leaves port 0
	// closed and opens port 1.
	split( g_sParallelLightsPorts.Get(), ",", asNodes, false );
	for( int i = 0; i < NUM_PORTS && i < int( asNodes.size() ); ++i )
	{
		if( asNodes[i].empty() )
			continue;
		CStdString sError;
		m_pPorts[i] = OpenParallelPort( asNodes[i], sError );
		if( m_pPorts[i] == nullptr && LOG )
			LOG->Warn( "Could not open parallel port %s: %s", asNodes[i].c_str(), sError.c_str() );
	}
}

LightsDriver_Parallel::~LightsDriver_Parallel()
{
	for( ParallelPort *p: m_pPorts )
		delete p;
}

void LightsDriver_Parallel::StateToBytes( const LightsState *ls, uint8_t aBytes[NUM_PORTS] )
{
	for( int i = 0; i < NUM_PORTS; ++i )
		aBytes[i] = 0;
	for( int i = 0; i < 8; ++i )
	{
		// Lamp i is bit i, so cabinet lamps 0 and 3 alone give 0x09.
		if( ls->m_bCabinetLamp[i] )
			aBytes[0] |= uint8_t( 1 << i );
		if( ls->m_bButtonLamp[0][i] )
			aBytes[1] |= uint8_t( 1 << i );
		if( ls->m_bButtonLamp[1][i] )
			aBytes[2] |= uint8_t( 1 << i );
	}
}

void LightsDriver_Parallel::Set( const LightsState *ls )
{
	uint8_t aBytes[NUM_PORTS];
	StateToBytes( ls, aBytes );
	// A port that failed to open stays null and is skipped; the others still get their bytes.
	for( int i = 0; i < NUM_PORTS; ++i )
		if( m_pPorts[i] != nullptr )
			m_pPorts[i]->Write( aBytes[i] );
}
