// Bytes from a serial pressure pad, in chunks with pauses between them,
// through a pseudo-terminal into the pad driver's receive, sample and
// bad-data logic, one pass at a time on a clock the input drives. Beyond not
// crashing: pressures are 16-bit sample values, and the host never answers
// more often than once per sync byte, sample or timeout.
#include "core/global.h"
#include "FuzzInput.h"
#include "arch/InputHandler/InputHandler_HBT.h"
#include "archutils/SerialPorts.h"
#include "config/PrefsManager.h"
#include "input/InputFilter.h"

#include <cstdint>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

namespace
{
int g_iMaster = -1;

int Drain()
{
	int iGot = 0;
	uint8_t aBuf[256];
	ssize_t n;
	while( ( n = read( g_iMaster, aBuf, sizeof( aBuf ) ) ) > 0 )
		iGot += int( n );
	return iGot;
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	StartFuzzInput();
	static InputFilter *s_pFilter = nullptr;
	if( g_iMaster == -1 )
	{
		PREFSMAN = new PrefsManager;
		PREFSMAN->m_bHBTConnected.Set( false ); // passes run here, not on a thread
		s_pFilter = new InputFilter;
		INPUTFILTER = s_pFilter;
		int iSlave = -1;
		char szName[128];
		if( openpty( &g_iMaster, &iSlave, szName, nullptr, nullptr ) != 0 )
			__builtin_trap();
		fcntl( g_iMaster, F_SETFL, O_NONBLOCK );
		SerialPorts::SetDevices( { szName } );
		// The slave stays open so the terminal outlives each close.
	}
	InputHandler_HBT hbt;
	hbt.OpenComport( 0, 0, false );
	CHECK( hbt.IsComportOpen( 0 ) );
	Drain();

	RageTimer now( 1000, 0 );
	// The host answers a sync byte, a whole sample (8 bytes it took) or a
	// silence of the resend time.
	int iAnswers = 0, iSyncs = 0, iBytes = 0;
	float fElapsed = 0;
	size_t i = 0;
	while( i + 2 <= iSize && i < 2048 )
	{
		const size_t iLen = std::min<size_t>( pData[i] % 32, iSize - i - 2 );
		const float fPause = pData[i + 1] / 1000.0f; // up to 255 ms
		const uint8_t *pChunk = pData + i + 2;
		i += 2 + iLen;
		if( iLen > 0 && write( g_iMaster, pChunk, iLen ) != ssize_t( iLen ) )
			break;
		for( size_t j = 0; j < iLen; ++j )
			iSyncs += pChunk[j] == 'A';
		iBytes += int( iLen );
		for( int iPass = 0; iPass < 4; ++iPass )
		{
			hbt.Pass( now );
			now = now + fPause / 4;
			fElapsed += fPause / 4;
		}
		iAnswers += Drain();
		for( int p = 0; p < InputHandler_HBT::MAX_PLAYERS; ++p )
			for( int k = 0; k < InputHandler_HBT::MAX_PANELS; ++k )
				CHECK( hbt.GetPressure( p, k ) >= 0 && hbt.GetPressure( p, k ) <= 0xFFFF );
		CHECK( iAnswers <= iSyncs + iBytes / InputHandler_HBT::PACKET_SIZE + int( fElapsed / InputHandler_HBT::s_fResendSeconds ) + 1 );
	}
	// Bytes still crossing the terminal would count in the next run.
	SerialPorts::FlushRXTX( 0 );
	hbt.CloseComport( 0 );
	usleep( 2000 );
	tcflush( g_iMaster, TCIOFLUSH );
	Drain();
	return 0;
}
