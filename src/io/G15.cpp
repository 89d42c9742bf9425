/*
 * Packs a picture into the display's page layout and sends it over USB.
 */
#include "core/global.h"
#include "io/G15.h"
#include "io/UsbBackend.h"
#include "core/RageLog.h"
#include <cstring>

bool G15::Matches( int iVendorID, int iProductID ) const
{
	return iVendorID == 0x046D && ( iProductID == 0xC227 || iProductID == 0xC251 );
}

// Each byte after the 32-byte header holds eight rows of one column, top row in bit 0. Row 10,
// column 5 sets bit 2 of byte 32 + 160 + 5 = 197.
void G15::Pack( const uint8_t *pPicture, uint8_t *pLCD )
{
	ASSERT( pLCD );
	ASSERT( pPicture );
	memset( pLCD, 0, PACKED_SIZE );
	pLCD[0] = 3;
	for( int r = 0; r < HEIGHT; ++r )
		for( int c = 0; c < WIDTH; ++c )
			if( pPicture[r * WIDTH + c] == 1 )
				pLCD[32 + ( r / 8 ) * WIDTH + c] |= uint8_t( 1 << ( r % 8 ) );
}

bool G15::Write( const uint8_t *pPicture )
{
	if( m_pDevice == nullptr )
		return false;
	uint8_t lcd[PACKED_SIZE];
	Pack( pPicture, lcd );
	const int iRet = GetUsbBackend()->InterruptWrite( m_pDevice, 2, (char *) lcd, PACKED_SIZE, 1000 );
	// A short write counts as a failure too.
	if( iRet == PACKED_SIZE )
		return true;
	if( LOG ) LOG->Warn( "G15 LCD Write failed, returned %i: %s\n", iRet, GetUsbBackend()->StrError().c_str() );
	return false;
}
