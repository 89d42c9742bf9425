/*
 * Keeps up to 16 serial ports open by index and gives scripts byte, text, modem-line and flush
 * calls on them. Open checks its arguments, builds the terminal settings, claims the device node
 * and only then stores the descriptor in the table. The other port calls fetch that descriptor
 * through FD and treat -1 as a closed port. The node list and the table share one mutex, which is
 * not recursive, so code that holds it must not call FD or GetDevice.
 */
#include "core/global.h"
#include "archutils/SerialPorts.h"
#include "core/RageUtil.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
std::mutex g_Lock; // guards the node list and the descriptor table
std::vector<CStdString> g_asNodes;
int g_aiFD[SerialPorts::NUM_PORTS] = { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };

int FD( int iIndex )
{
	if( iIndex < 0 || iIndex >= SerialPorts::NUM_PORTS )
		return -1;
	std::lock_guard<std::mutex> lock( g_Lock );
	return g_aiFD[iIndex];
}

bool ValidBaud( int iBaud )
{
	static const int s_aiRates[] = { 110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 128000, 256000, 500000, 1000000 };
	for( int i: s_aiRates )
		if( i == iBaud )
			return true;
	return false;
}

// Closed ports and failed queries give 0, so each status line then reads as off.
int ModemBits( int iIndex )
{
	int iBits = 0;
	const int iFD = FD( iIndex );
	if( iFD == -1 || ioctl( iFD, TIOCMGET, &iBits ) != 0 )
		return 0;
	return iBits;
}

// The set and clear requests take a pointer to a mask and change only the lines in it, so DTR and
// RTS can be switched independently.
void ModemControl( int iIndex, int iBit, bool bOn )
{
	const int iFD = FD( iIndex );
	if( iFD != -1 )
		ioctl( iFD, bOn ? TIOCMBIS : TIOCMBIC, &iBit ); // no modem lines: nothing to do
}

void Flush( int iIndex, int iWhich )
{
	const int iFD = FD( iIndex );
	if( iFD != -1 )
		ioctl( iFD, TCFLSH, iWhich );
}
}

namespace SerialPorts
{
// Ports already open keep their descriptors; the new list matters for later lookups and opens.
void SetDevices( const std::vector<CStdString> &asNodes )
{
	std::lock_guard<std::mutex> lock( g_Lock );
	g_asNodes = asNodes;
}

CStdString GetDevice( int iIndex )
{
	std::lock_guard<std::mutex> lock( g_Lock );
	if( iIndex < 0 || iIndex >= NUM_PORTS )
		return CStdString();
	if( g_asNodes.empty() )
		return ssprintf( "/dev/ttyS%d", iIndex );
	// A configured list may be shorter than NUM_PORTS; the indices past its end have no node and
	// can't be opened.
	return size_t( iIndex ) < g_asNodes.size() ? g_asNodes[iIndex] : CStdString();
}

int Open( int iIndex, int iBaud, const char *szMode )
{
	if( iIndex < 0 || iIndex >= NUM_PORTS )
	{
		printf( "illegal comport number\n" );
		return 1;
	}
	if( !ValidBaud( iBaud ) )
	{
		printf( "invalid baudrate\n" );
		return 1;
	}
	if( strlen( szMode ) != 3 )
	{
		printf( "invalid mode \"%s\"\n", szMode );
		return 1;
	}
	termios2 tio;
	// Zeroed input, output and local flags turn off echo, line editing and character translation,
	// which makes the port raw. The mode then only adds control flags: "8E2" gives CS8, PARENB and
	// CSTOPB.
	memset( &tio, 0, sizeof( tio ) );
	switch( szMode[0] )
	{
	case '5': tio.c_cflag |= CS5; break;
	case '6': tio.c_cflag |= CS6; break;
	case '7': tio.c_cflag |= CS7; break;
	case '8': tio.c_cflag |= CS8; break;
	default: printf( "invalid number of data-bits '%c'\n", szMode[0] ); return 1;
	}
	switch( szMode[1] )
	{
	case 'N': case 'n': break;
	case 'E': case 'e': tio.c_cflag |= PARENB; break;
	case 'O': case 'o': tio.c_cflag |= PARENB | PARODD; break;
	default: printf( "invalid parity '%c'\n", szMode[1] ); return 1;
	}
	switch( szMode[2] )
	{
	case '1': break;
	case '2': tio.c_cflag |= CSTOPB; break;
	default: printf( "invalid number of stop bits '%c'\n", szMode[2] ); return 1;
	}
	// CREAD turns on the receiver and CLOCAL ignores the carrier line. BOTHER makes the kernel
	// take the rate as a plain number from the speed fields, which allows 128000 and 256000.
	tio.c_cflag |= CREAD | CLOCAL | BOTHER;
	tio.c_ispeed = tio.c_ospeed = speed_t( iBaud );
	// With both at 0, a read returns at once with whatever has arrived.
	tio.c_cc[VMIN] = 0;
	tio.c_cc[VTIME] = 0;

	// GetDevice takes g_Lock itself, so it has to run before the lock below or the thread would
	// deadlock.
	const CStdString sNode = GetDevice( iIndex );
	std::lock_guard<std::mutex> lock( g_Lock );
	if( g_aiFD[iIndex] != -1 || sNode.empty() )
	{
		printf( "unable to open comport\n" );
		return 1;
	}
	const int iFD = open( sNode.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC );
	if( iFD == -1 )
	{
		printf( "unable to open comport\n" );
		return 1;
	}
	// TIOCEXCL keeps other openers out (root aside); the lock keeps out
	// every other process that locks too, root included.
	if( flock( iFD, LOCK_EX | LOCK_NB ) != 0 || ioctl( iFD, TIOCEXCL ) != 0 )
	{
		close( iFD );
		printf( "unable to open comport\n" );
		return 1;
	}
	if( ioctl( iFD, TCSETS2, &tio ) != 0 )
	{
		close( iFD );
		printf( "unable to set comport cfg settings\n" );
		return 1;
	}
	// Stored only after the claim and the settings succeeded, so the other calls don't see a
	// half-configured port.
	g_aiFD[iIndex] = iFD;
	const int iLines = TIOCM_DTR | TIOCM_RTS;
	ioctl( iFD, TIOCMBIS, &iLines ); // a pseudo-terminal has no modem lines
	return 0;
}

void Close( int iIndex )
{
	if( iIndex < 0 || iIndex >= NUM_PORTS )
		return;
	std::lock_guard<std::mutex> lock( g_Lock );
	if( g_aiFD[iIndex] == -1 )
		return;
	// Clear the exclusive flag, which belongs to the device, not to this descriptor.
	ioctl( g_aiFD[iIndex], TIOCNXCL );
	close( g_aiFD[iIndex] );
	g_aiFD[iIndex] = -1;
}

bool IsOpen( int iIndex ) { return FD( iIndex ) != -1; }

int Read( int iIndex, uint8_t *pBuf, int iSize )
{
	const int iFD = FD( iIndex );
	if( iFD == -1 || iSize <= 0 )
		return 0;
	const ssize_t iGot = read( iFD, pBuf, size_t( iSize ) );
	// Errors, including "nothing waiting" on the non-blocking descriptor, are reported as 0 bytes.
	return iGot < 0 ? 0 : int( iGot );
}

int SendByte( int iIndex, uint8_t iByte )
{
	return SendBuf( iIndex, &iByte, 1 ) == 1 ? 0 : 1;
}

int SendBuf( int iIndex, const uint8_t *pBuf, int iSize )
{
	const int iFD = FD( iIndex );
	if( iFD == -1 )
		return -1;
	// The descriptor doesn't block, so a full output queue can take fewer bytes than asked, or
	// fail with -1; the caller has to send the rest.
	const ssize_t iWrote = write( iFD, pBuf, size_t( iSize ) );
	return iWrote < 0 ? -1 : int( iWrote );
}

void SendText( int iIndex, const char *szText )
{
	SendBuf( iIndex, (const uint8_t *) szText, int( strlen( szText ) ) );
}

int IsDCDEnabled( int iIndex ) { return ( ModemBits( iIndex ) & TIOCM_CAR ) ? 1 : 0; }
int IsCTSEnabled( int iIndex ) { return ( ModemBits( iIndex ) & TIOCM_CTS ) ? 1 : 0; }
int IsDSREnabled( int iIndex ) { return ( ModemBits( iIndex ) & TIOCM_DSR ) ? 1 : 0; }
void EnableDTR( int iIndex ) { ModemControl( iIndex, TIOCM_DTR, true ); }
void DisableDTR( int iIndex ) { ModemControl( iIndex, TIOCM_DTR, false ); }
void EnableRTS( int iIndex ) { ModemControl( iIndex, TIOCM_RTS, true ); }
void DisableRTS( int iIndex ) { ModemControl( iIndex, TIOCM_RTS, false ); }

void FlushRX( int iIndex ) { Flush( iIndex, TCIFLUSH ); }
void FlushTX( int iIndex ) { Flush( iIndex, TCOFLUSH ); }
void FlushRXTX( int iIndex ) { Flush( iIndex, TCIFLUSH ); Flush( iIndex, TCOFLUSH ); }

int GetPortIndex( const CStdString &sName )
{
	// GetDevice gives "" for an index without a node, so an empty name is ruled out or it would
	// match one of those. If a node is listed twice, the lowest index wins.
	for( int i = 0; i < NUM_PORTS; ++i )
		if( !sName.empty() && GetDevice( i ) == sName )
			return i;
	return -1;
}

int GetBaud( int iIndex )
{
	const int iFD = FD( iIndex );
	termios2 tio;
	if( iFD == -1 || ioctl( iFD, TCGETS2, &tio ) != 0 )
		return 0;
	// This is the rate the driver holds now, not the one passed to Open.
	return int( tio.c_ospeed );
}
}
