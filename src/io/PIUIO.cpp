/*
 * Exchanges 32-bit words with the board, lowest byte first: 0x12345678 travels as 78 56 34 12,
 * followed by four zero bytes on output. Read and Write both go through Transfer, which blocks
 * while the board is lost.
 */
#include "core/global.h"
#include "io/PIUIO.h"
#include "io/UsbBackend.h"
#include "core/RageLog.h"

bool PIUIO::IDsMatch( int iVendorID, int iProductID )
{
	return iVendorID == 0x0547 && iProductID == 0x1002;
}

bool PIUIO::Matches( int iVendorID, int iProductID ) const { return IDsMatch( iVendorID, iProductID ); }

// szWarning is used as a format and needs exactly one %s. A closed device or a transfer of other
// than 8 bytes leads to a reopen; false means that a stop was requested.
bool PIUIO::Transfer( int iRequestType, uint8_t buf[8], const char *szWarning )
{
	for( ;; )
	{
		if( m_pDevice != nullptr &&
			GetUsbBackend()->ControlMsg( m_pDevice, iRequestType, 0xAE, 0, 0, (char *) buf, 8, 10000 ) == 8 )
			return true;
		if( LOG ) LOG->Warn( szWarning, GetUsbBackend()->StrError().c_str() );
		if( !ReopenUntilStopped( false ) )
			return false;
	}
}

bool PIUIO::Read( uint32_t *pData )
{
	uint8_t buf[8] = {};
	if( !Transfer( 0xC0, buf, "PIUIO input error: %s" ) )
		return false;
	*pData = uint32_t( buf[0] ) | uint32_t( buf[1] ) << 8 | uint32_t( buf[2] ) << 16 | uint32_t( buf[3] ) << 24;
	return true;
}

bool PIUIO::Write( uint32_t iData )
{
	uint8_t buf[8] = { uint8_t( iData ), uint8_t( iData >> 8 ), uint8_t( iData >> 16 ), uint8_t( iData >> 24 ), 0, 0, 0, 0 };
	return Transfer( 0x40, buf, "PIUIO output error: %s" );
}
