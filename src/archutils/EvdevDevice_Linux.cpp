/*
 * Opens event nodes of the Linux input layer and serves them through ioctls and nonblocking reads.
 * Open asks for the name, ids and capability bitmaps once and keeps them, so HasAbs and HasKey
 * answer from memory, while axis values, key state and events come from the kernel on each call.
 * EnumerateAll builds its list through Open and leaves out nodes that do not open. The object owns
 * the descriptor and closes it when destroyed.
 */
#include "core/global.h"
#include "archutils/EvdevDevice_Linux.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

namespace
{
// Codes are packed eight to a byte, lowest bit first: code 10 is bit 2 of byte 1. A code that is
// negative or past the array reads as unset.
bool TestBit( const std::vector<uint8_t> &aBits, int i )
{
	return i >= 0 && size_t( i / 8 ) < aBits.size() && ( aBits[i / 8] & ( 1 << ( i % 8 ) ) );
}
}

std::shared_ptr<EvdevDevice> EvdevDevice_Linux::Open( const CStdString &sPath )
{
	const int iFD = open( sPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC );
	if( iFD == -1 )
	{
		if( LOG )
			LOG->Info( "Couldn't open %s: %s", sPath.c_str(), strerror( errno ) );
		return nullptr;
	}
	std::shared_ptr<EvdevDevice_Linux> p( new EvdevDevice_Linux );
	p->m_iFD = iFD;
	p->m_sPath = sPath;

	char szName[256] = "";
	if( ioctl( iFD, EVIOCGNAME( sizeof( szName ) - 1 ), szName ) < 0 )
		szName[0] = 0;
	p->m_sName = szName;
	if( ioctl( iFD, EVIOCGID, &p->m_Id ) < 0 )
		p->m_Id = input_id();
	// One bit per code up to and including the maximum. If a query below fails, its bits stay zero
	// and the device simply reports no such axes or keys.
	p->m_AbsBits.assign( ABS_MAX / 8 + 1, 0 );
	p->m_KeyBits.assign( KEY_MAX / 8 + 1, 0 );
	if( ioctl( iFD, EVIOCGBIT( EV_ABS, p->m_AbsBits.size() ), p->m_AbsBits.data() ) < 0 )
		std::fill( p->m_AbsBits.begin(), p->m_AbsBits.end(), 0 );
	if( ioctl( iFD, EVIOCGBIT( EV_KEY, p->m_KeyBits.size() ), p->m_KeyBits.data() ) < 0 )
		std::fill( p->m_KeyBits.begin(), p->m_KeyBits.end(), 0 );
	return p;
}

EvdevDeviceList EvdevDevice_Linux::EnumerateAll( const CStdString &sFolder )
{
	std::vector<int> aiNumbers;
	if( DIR *pDir = opendir( sFolder.c_str() ) )
	{
		while( dirent *pEnt = readdir( pDir ) )
		{
			int iNumber;
			char c;
			// The %c must stay unmatched: "event3" converts one item and is taken, "event3x"
			// converts two and is skipped.
			if( sscanf( pEnt->d_name, "event%d%c", &iNumber, &c ) == 1 && iNumber >= 0 )
				aiNumbers.push_back( iNumber );
		}
		closedir( pDir );
	}
	// readdir() promises no order. Sorting numbers puts event2 before event10, which sorting names
	// would not.
	std::sort( aiNumbers.begin(), aiNumbers.end() );

	EvdevDeviceList apRet;
	for( int i: aiNumbers )
		if( std::shared_ptr<EvdevDevice> p = Open( ssprintf( "%s/event%d", sFolder.c_str(), i ) ) )
			apRet.push_back( p );
	return apRet;
}

EvdevDevice_Linux::~EvdevDevice_Linux()
{
	if( m_iFD != -1 )
		close( m_iFD );
}

bool EvdevDevice_Linux::HasAbs( int iCode ) const { return TestBit( m_AbsBits, iCode ); }
bool EvdevDevice_Linux::HasKey( int iCode ) const { return TestBit( m_KeyBits, iCode ); }

bool EvdevDevice_Linux::GetAbsInfo( int iCode, input_absinfo &out ) const
{
	return ioctl( m_iFD, EVIOCGABS( iCode ), &out ) >= 0;
}

bool EvdevDevice_Linux::GetKeyState( std::vector<uint8_t> &aBitsOut ) const
{
	aBitsOut.assign( KEY_MAX / 8 + 1, 0 );
	return ioctl( m_iFD, EVIOCGKEY( aBitsOut.size() ), aBitsOut.data() ) >= 0;
}

bool EvdevDevice_Linux::SetMonotonicClock()
{
	int iClock = CLOCK_MONOTONIC;
	return ioctl( m_iFD, EVIOCSCLOCKID, &iClock ) >= 0;
}

int EvdevDevice_Linux::Read( input_event *pOut, int iMax )
{
	const ssize_t iGot = read( m_iFD, pOut, sizeof( input_event ) * iMax );
	// An empty queue or an interrupted call counts as no events; -1 is left for real failures such
	// as a device that went away.
	if( iGot < 0 )
		return ( errno == EAGAIN || errno == EINTR ) ? 0 : -1;
	return int( iGot / sizeof( input_event ) );
}
