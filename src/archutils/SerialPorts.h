#ifndef SERIAL_PORTS_H
#define SERIAL_PORTS_H

// Serial ports by index 0-15, each the device node of a configured list
// (by default /dev/ttyS0 to /dev/ttyS15), so a script can open only those.
// A port opens exclusively (a second open fails, even for root), raw, with
// reads that never wait; 128000 and 256000 baud work through arbitrary
// rates. Errors are printed on standard output.

#include "core/global.h"
#include <cstdint>
#include <vector>

namespace SerialPorts
{
	const int NUM_PORTS = 16;

	// The nodes of indices 0, 1, ...; an empty list puts back the default.
	void SetDevices( const std::vector<CStdString> &asNodes );
	CStdString GetDevice( int iIndex );

	// Mode: data bits '5'-'8', parity 'N', 'E' or 'O' (either case), stop
	// bits '1' or '2', as in "8N1". 0 on success, 1 on error.
	int Open( int iIndex, int iBaud, const char *szMode );
	void Close( int iIndex );
	bool IsOpen( int iIndex );
	// What has arrived, up to iSize bytes; never waits. 0 when none or closed.
	int Read( int iIndex, uint8_t *pBuf, int iSize );
	int SendByte( int iIndex, uint8_t iByte );
	// Bytes written, -1 on failure.
	int SendBuf( int iIndex, const uint8_t *pBuf, int iSize );
	void SendText( int iIndex, const char *szText );

	// Modem status lines (0 or 1) and control lines; a port without them
	// (a pseudo-terminal) reads 0 and ignores the controls.
	int IsDCDEnabled( int iIndex );
	int IsCTSEnabled( int iIndex );
	int IsDSREnabled( int iIndex );
	void EnableDTR( int iIndex );
	void DisableDTR( int iIndex );
	void EnableRTS( int iIndex );
	void DisableRTS( int iIndex );

	void FlushRX( int iIndex );
	void FlushTX( int iIndex );
	void FlushRXTX( int iIndex );

	// The index whose node is the name, -1 for none.
	int GetPortIndex( const CStdString &sName );
	// The rate the port is set to (0 when closed).
	int GetBaud( int iIndex );
}

#endif
