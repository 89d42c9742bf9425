/*
 * Moves one 32-bit word each way as four bytes, lowest byte first, in a USB control transfer. Read
 * and Write loop through ReconnectBoard and give up only when it returns false.
 */
#include "core/global.h"
#include "io/ZYNIO.h"
#include "io/UsbBackend.h"
#include "io/UsbBoardError.h"
#include "core/RageLog.h"

bool ZYNIO::IDsMatch( int iVendorID, int iProductID )
{
	return iVendorID == 0x07C0 && ( iProductID == 0x1501 || iProductID == 0x1582 || iProductID == 0x1584 );
}

bool ZYNIO::Matches( int iVendorID, int iProductID ) const { return IDsMatch( iVendorID, iProductID ); }

// On false, *pData is left as it was.
bool ZYNIO::Read( uint32_t *pData )
{
	for( ;; )
	{
		uint8_t buf[4] = {};
		// A null device goes straight to the reconnect, and a short transfer counts as failed.
		if( m_pDevice != nullptr &&
			GetUsbBackend()->ControlMsg( m_pDevice, 0xA1, 0x01, 0x0100, 0, (char *) buf, 4, 1000 ) == 4 )
		{
			*pData = uint32_t( buf[0] ) | uint32_t( buf[1] ) << 8 | uint32_t( buf[2] ) << 16 | uint32_t( buf[3] ) << 24;
			return true;
		}
		if( !ReconnectBoard() )
			return false;
	}
}

bool ZYNIO::Write( uint32_t iData )
{
	for( ;; )
	{
		// 0x12345678 goes out as 78 56 34 12.
		uint8_t buf[4] = { uint8_t( iData ), uint8_t( iData >> 8 ), uint8_t( iData >> 16 ), uint8_t( iData >> 24 ) };
		if( m_pDevice != nullptr &&
			GetUsbBackend()->ControlMsg( m_pDevice, 0x21, 0x09, 0x0200, 0, (char *) buf, 4, 1000 ) == 4 )
			return true;
		if( !ReconnectBoard() )
			return false;
	}
}

bool ZYNIO::ReconnectBoard()
{
	if( IsStopRequested() )
		return false;
	if( LOG ) LOG->Warn( "Attempting to reconnect ZYNIO." );
	// Stays set if the reopening is stopped; only success clears it.
	UsbBoardError::SetText( "I/O error" );
	if( !ReopenUntilStopped( true ) )
		return false;
	UsbBoardError::SetText( "" );
	return true;
}
