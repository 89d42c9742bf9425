/*
 * Lists the kernel's hidraw nodes, opens one and turns its reports into 32-bit values.
 * OpenHidDevice picks an entry from the backend's List and hands it to HidRawReader::Open, which
 * decides from the entry's descriptor whether reports carry an ID. WaitForAny then finds a reader
 * with something to fetch, and Read passes one report through Normalize and Value. Listing and
 * opening share one backend pointer, so a replacement has to be installed before either.
 */
#include "core/global.h"
#include "archutils/HidRaw.h"
#include "core/RageLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
HidRawBackend g_SystemBackend;
HidRawBackend *g_pBackend = nullptr;

// Comparing numbers puts hidraw9 before hidraw10, which plain text order would reverse. The name
// must start with "hidraw"; List keeps only such names.
int NodeNumber( const std::string &s )
{
	return atoi( s.c_str() + strlen( "hidraw" ) );
}
}

HidRawBackend *GetHidRawBackend() { return g_pBackend != nullptr ? g_pBackend : &g_SystemBackend; }
void SetHidRawBackend( HidRawBackend *p ) { g_pBackend = p; }

std::vector<HidRawDeviceInfo> HidRawBackend::List()
{
	std::vector<std::string> asNodes;
	if( DIR *pDir = opendir( "/sys/class/hidraw" ) )
	{
		while( dirent *pEnt = readdir( pDir ) )
			if( strncmp( pEnt->d_name, "hidraw", 6 ) == 0 )
				asNodes.push_back( pEnt->d_name );
		closedir( pDir );
	}
	std::sort( asNodes.begin(), asNodes.end(), []( const std::string &a, const std::string &b ) { return NodeNumber( a ) < NodeNumber( b ); } );

	std::vector<HidRawDeviceInfo> aRet;
	for( const std::string &sNode: asNodes )
	{
		HidRawDeviceInfo info;
		info.sPath = "/dev/" + sNode;
		const int iFD = open( info.sPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC );
		if( iFD == -1 )
			continue; // no access: not ours to use
		hidraw_devinfo di;
		int iDescSize = 0;
		if( ioctl( iFD, HIDIOCGRAWINFO, &di ) == 0 )
		{
			// The kernel struct holds the ids as signed 16-bit values. The cast keeps ids from
			// 0x8000 up positive, so they can match the ones callers pass.
			info.iVendorID = uint16_t( di.vendor );
			info.iProductID = uint16_t( di.product );
			hidraw_report_descriptor desc;
			if( ioctl( iFD, HIDIOCGRDESCSIZE, &iDescSize ) == 0 && iDescSize > 0 && iDescSize <= HID_MAX_DESCRIPTOR_SIZE )
			{
				// The ioctl takes the wanted length from desc.size, so it is set first. A device
				// whose descriptor can't be read is still listed, with an empty one, and counts as
				// unnumbered.
				desc.size = uint32_t( iDescSize );
				if( ioctl( iFD, HIDIOCGRDESC, &desc ) == 0 )
					info.Descriptor.assign( desc.value, desc.value + desc.size );
			}
			aRet.push_back( info );
		}
		close( iFD );
	}
	return aRet;
}

int HidRawBackend::Open( const CStdString &sPath )
{
	return open( sPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC );
}

bool HidReport::DescriptorHasReportIDs( const uint8_t *p, size_t iSize )
{
	size_t i = 0;
	while( i < iSize )
	{
		const uint8_t iPrefix = p[i];
		if( iPrefix == 0xFE )
		{
			// Long item: size byte, tag byte, data.
			if( i + 1 >= iSize )
				return false;
			i += 3 + size_t( p[i + 1] );
			continue;
		}
		static const size_t s_aiSizes[4] = { 0, 1, 2, 4 };
		// The low two bits code the data length, 3 meaning four bytes. Prefix 0x85 has one data
		// byte and masks to 0x84 below, a Report ID item.
		const size_t iData = s_aiSizes[iPrefix & 3];
		if( ( iPrefix & 0xFC ) == 0x84 ) // global item, tag Report ID
			return true;
		i += 1 + iData;
	}
	return false;
}

void HidReport::Normalize( bool bNumbered, const uint8_t *pIn, size_t iIn, uint8_t *pOut, size_t iBlockSize )
{
	// With a block of 4, the unnumbered report 12 34 becomes 00 12 34 FF. A report longer than the
	// block is cut.
	memset( pOut, 0xFF, iBlockSize );
	size_t iOut = 0;
	if( !bNumbered && iBlockSize > 0 )
		pOut[iOut++] = 0;
	const size_t iCopy = std::min( iIn, iBlockSize - iOut );
	memcpy( pOut + iOut, pIn, iCopy );
}

uint32_t HidReport::Value( const uint8_t *p )
{
	return uint32_t( p[0] ) | uint32_t( p[1] ) << 8 | uint32_t( p[2] ) << 16 | uint32_t( p[3] ) << 24;
}

bool HidRawReader::Open( const HidRawDeviceInfo &info, int iBlockSize )
{
	Close();
	if( LOG ) LOG->Trace( "HidRawReader::Open(%s)", info.sPath.c_str() );
	// Value reads four bytes, so the block must hold at least that many.
	m_iBlockSize = std::max( iBlockSize, 4 );
	m_bNumbered = HidReport::DescriptorHasReportIDs( info.Descriptor.data(), info.Descriptor.size() );
	m_sPath = info.sPath;
	m_iFD = GetHidRawBackend()->Open( info.sPath );
	return m_iFD != -1;
}

void HidRawReader::Close()
{
	// The exchange gives the descriptor to just one of two concurrent callers, so it is closed
	// once.
	const int iFD = m_iFD.exchange( -1 );
	if( iFD != -1 )
		close( iFD );
}

HidRawReader::ReadResult HidRawReader::Read( uint32_t &iValue )
{
	const int iFD = m_iFD;
	if( iFD == -1 )
		return GONE;
	uint8_t aBuf[64];
	const ssize_t iGot = read( iFD, aBuf, sizeof( aBuf ) );
	if( iGot < 0 )
		return errno == EAGAIN || errno == EINTR ? NO_REPORT : GONE;
	if( iGot == 0 )
		return GONE; // end of file: the node went away
	std::vector<uint8_t> aReport( (size_t) m_iBlockSize );
	HidReport::Normalize( m_bNumbered, aBuf, size_t( iGot ), aReport.data(), aReport.size() );
	iValue = HidReport::Value( aReport.data() );
	return REPORT;
}

int HidRawReader::WaitForAny( const std::vector<HidRawReader *> &apReaders, float fTimeout )
{
	std::vector<pollfd> aFDs;
	// poll skips negative descriptors, so a closed reader keeps its slot and the index returned
	// still fits apReaders.
	for( HidRawReader *p: apReaders )
		aFDs.push_back( pollfd{ p->m_iFD, POLLIN, 0 } );
	if( aFDs.empty() )
	{
		usleep( useconds_t( fTimeout * 1000000 ) );
		return -1;
	}
	if( poll( aFDs.data(), aFDs.size(), int( fTimeout * 1000 ) ) <= 0 )
		return -1;
	// Hang-ups and errors count as well as data; the Read that follows tells them apart.
	for( size_t i = 0; i < aFDs.size(); ++i )
		if( aFDs[i].revents != 0 )
			return int( i );
	return -1;
}

bool OpenHidDevice( HidRawReader &reader, int iVendorID, int iProductID, int iBlockSize, int n )
{
	int iMatch = 0;
	for( const HidRawDeviceInfo &info: GetHidRawBackend()->List() )
	{
		if( ( iVendorID != -1 && info.iVendorID != iVendorID ) || ( iProductID != -1 && info.iProductID != iProductID ) )
			continue;
		if( iMatch++ != n )
			continue;
		reader.Open( info, iBlockSize );
		return true;
	}
	return false;
}
