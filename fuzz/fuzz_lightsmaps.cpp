// A lamp map file from the input (its first byte picks the game and the
// board), read over the board's built-in masks and written back. Beyond not
// crashing: reading what was written gives the same masks, and once the file
// is in the lamp map's form, the same file.
#include "FuzzInput.h"
#include "input/LightsMapper.h"

#include <cstdint>
#include <cstring>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	if( iSize == 0 )
		return 0;
	StartFuzzInput();
	static const char *const szDevices[] = { "PacDrive", "ZYNIO", "PIUIO", "G15", "MK3", "Other" };
	FuzzCurrentGame() = ( pData[0] & 0x80 ) ? nullptr : FuzzPickGame( pData[0] >> 3 );
	const CStdString sDevice = szDevices[( pData[0] & 7 ) % 6];
	LightsMapper::LIGHTSMAPS_PATH = "/Data/LightsMaps.ini";
	FuzzWriteFile( LightsMapper::LIGHTSMAPS_PATH, std::string( (const char *) pData + 1, iSize - 1 ) );
	FILEMAN->FlushDirCache();

	// The first load brings the file to the lamp map's form; from then on a
	// load reads back exactly what the previous one wrote. (Foreign keys the
	// INI writer cannot write back, such as one named "#", may go in the
	// first round.)
	LightsOutputMapping first;
	LightsMapper::GetDefaultMapping( sDevice, first );
	LightsMapper::LoadOutputMapping( sDevice, first );

	LightsOutputMapping second;
	LightsMapper::GetDefaultMapping( sDevice, second );
	LightsMapper::LoadOutputMapping( sDevice, second );
	CHECK( memcmp( first.m_iMask, second.m_iMask, sizeof( first.m_iMask ) ) == 0 );
	const std::string sSecond = FuzzReadFile( LightsMapper::LIGHTSMAPS_PATH );

	LightsOutputMapping third;
	LightsMapper::GetDefaultMapping( sDevice, third );
	LightsMapper::LoadOutputMapping( sDevice, third );
	CHECK( memcmp( first.m_iMask, third.m_iMask, sizeof( first.m_iMask ) ) == 0 );
	CHECK( FuzzReadFile( LightsMapper::LIGHTSMAPS_PATH ) == sSecond );
	return 0;
}
