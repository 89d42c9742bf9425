/*
 * Turns the words read from an I/O board into joystick button reports and the lamp state into
 * output words, and runs a board's passes on their own thread. ReportSensors merges four sensor
 * phases and hands the result to ReportButtons. Debug text crosses from the board thread to the
 * main one through a locked buffer that holds only the latest text.
 */
#include "core/global.h"
#include "arch/InputHandler/BoardInput.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "arch/Lights/LightsDriver_External.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "input/InputFilter.h"
#include "input/InputHooks.h"
#include "input/LightsMapper.h"

namespace BoardInput
{
const char *PhaseName( int iPhase )
{
	static const char *const s_szNames[NUM_PHASES] = { "right", "left", "bottom", "top" };
	return s_szNames[iPhase & 3];
}

uint32_t PhaseOutput( uint32_t iOutput, int iPhase )
{
	// Bits 0-1 and 16-17 are cleared first so old bits don't mix in: 0xFFFFFFFF with phase 2 gives
	// 0xFFFEFFFE. iPhase must be 0 to 3, as it isn't masked here.
	return ( iOutput & ~0x30003u ) | ( uint32_t( iPhase ) << 16 ) | uint32_t( iPhase );
}

CStdString SensorComment( const uint32_t aiSensors[NUM_PHASES], int iBit )
{
	CStdString sRet;
	int iSeen = 0;
	for( int k = 0; k < NUM_PHASES; ++k )
	{
		if( !( aiSensors[k] & ( 1u << iBit ) ) )
			continue;
		if( !sRet.empty() )
			sRet += ", ";
		sRet += PhaseName( k );
		++iSeen;
	}
	return iSeen == NUM_PHASES ? CStdString() : sRet;
}

CStdString BitsText( uint32_t iWord )
{
	CStdString s;
	for( int b = 31; b >= 0; --b )
		s += ( iWord & ( 1u << b ) ) ? '1' : '0';
	return s;
}

uint32_t OutputWord( const LightsOutputMapping &mapping, bool bCoinCounter )
{
	LightsState state;
	LightsDriver_External::Copy( state );
	return mapping.GetOutput( state, bCoinCounter );
}

void ReportButtons( InputHandler *pHandler, uint32_t iWord, int iButtons )
{
	const RageTimer now;
	// Button 1 is bit 31 and button 32 is bit 0, so iButtons may not exceed 32.
	for( int i = 0; i < iButtons; ++i )
	{
		const DeviceInput di( DEVICE_JOY1, JOY_1 + i, 0, now );
		pHandler->ButtonPressed( di, ( iWord & ( 1u << ( 31 - i ) ) ) != 0 );
	}
}

uint32_t ReportSensors( InputHandler *pHandler, const uint32_t aiSensors[NUM_PHASES] )
{
	uint32_t iCombined = 0;
	for( int k = 0; k < NUM_PHASES; ++k )
		iCombined |= aiSensors[k];
	for( int i = 0; i < 32; ++i )
	{
		const DeviceInput di( DEVICE_JOY1, JOY_1 + i );
		if( INPUTFILTER != nullptr )
			INPUTFILTER->SetButtonComment( di, SensorComment( aiSensors, 31 - i ) );
	}
	ReportButtons( pHandler, iCombined, 32 );
	return iCombined;
}

bool DebugInputDrivers()
{
	return PREFSMAN != nullptr && PREFSMAN->m_bDebugInputDrivers.Get();
}

void SetInputType( const CStdString &sType )
{
	if( INPUTHOOKS().SetInputType )
		INPUTHOOKS().SetInputType( sType );
}
}

void BoardDebugText::Set( const CStdString &s )
{
	std::lock_guard<std::mutex> lock( m_Lock );
	m_sText = s;
	m_bNew = true;
}

void BoardDebugText::Show()
{
	CStdString s;
	{
		std::lock_guard<std::mutex> lock( m_Lock );
		if( !m_bNew )
			return;
		m_bNew = false;
		s = m_sText;
	}
	// Called after the lock is released, so a board thread in Set never waits for this call.
	if( INPUTHOOKS().SystemMessageNoAnimate )
		INPUTHOOKS().SystemMessageNoAnimate( s );
}

void BoardThread::Start( const CStdString &sName, std::function<void()> pass )
{
	// The pass and the flag are set before Create, since the new thread reads them at once.
	m_Pass = std::move( pass );
	m_bStop = false;
	m_Thread.SetName( sName );
	m_Thread.Create( Main, this );
}

void BoardThread::Stop()
{
	if( !m_Thread.IsCreated() )
		return;
	// Main reads the flag only between passes, so Wait lasts until the current pass returns.
	m_bStop = true;
	if( LOG ) LOG->Trace( "Shutting down %s...", m_Thread.GetName().c_str() );
	m_Thread.Wait();
	if( LOG ) LOG->Trace( "%s shut down.", m_Thread.GetName().c_str() );
}

int BoardThread::Main( void *p )
{
	BoardThread *pThis = (BoardThread *) p;
	if( HOOKS ) HOOKS->BeginPortIOThread();
	while( !pThis->m_bStop )
		pThis->m_Pass();
	if( HOOKS ) HOOKS->EndPortIOThread();
	return 0;
}
