/*
 * Builds little-endian number readers on ReadExact, which reports failed and short reads alike
 * through sError.
 */
#include "core/global.h"
#include "files/RageFileBasic.h"

void ReadExact( RageFileBasic &f, void *pBuf, size_t iBytes, CStdString &sError )
{
	if( !sError.empty() )
		return;
	const int iGot = f.Read( pBuf, iBytes );
	// Tested first, since -1 cast to size_t would pass as a full read.
	if( iGot == -1 )
		sError = f.GetError();
	else if( (size_t) iGot < iBytes )
		sError = "Unexpected end of file";
}

namespace
{
uint32_t ReadLE( RageFileBasic &f, int iBytes, CStdString &sError )
{
	// Zeroed so shorter reads leave the high bytes 0: 34 12 gives 0x1234.
	uint8_t buf[4] = { 0, 0, 0, 0 };
	ReadExact( f, buf, iBytes, sError );
	if( !sError.empty() )
		return 0;
	return LE32From( buf );
}
}

uint8_t ReadByte( RageFileBasic &f, CStdString &sError ) { return (uint8_t) ReadLE( f, 1, sError ); }
uint16_t ReadLE16( RageFileBasic &f, CStdString &sError ) { return (uint16_t) ReadLE( f, 2, sError ); }
uint32_t ReadLE32( RageFileBasic &f, CStdString &sError ) { return ReadLE( f, 4, sError ); }
