// What Linux says about a card (mountinfo, fstab, a sysfs devpath, udev's
// encoded label) is text its maker or a user chose: every reader must take
// any bytes.
#include "core/global.h"
#include "arch/MemoryCard/LinuxBlockDevices.h"

#include <cstdint>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	const CStdString s( (const char *) pData, iSize );
	for( const LinuxBlockDevices::MountEntry &e: LinuxBlockDevices::ParseMountInfo( s ) )
		CHECK( e.sMountPoint.size() <= iSize );
	LinuxBlockDevices::ParseFstab( s );
	// Decoding only ever shortens.
	CHECK( LinuxBlockDevices::DecodeUdevEncoded( s ).size() <= iSize );
	CHECK( LinuxBlockDevices::UnescapeOctal( s ).size() <= iSize );
	int iPort = 0, iLevel = 0;
	if( LinuxBlockDevices::ParseUsbDevPath( s, iPort, iLevel ) )
		CHECK( iLevel >= 1 && iPort >= 0 );
	return 0;
}
