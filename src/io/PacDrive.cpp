/*
 * Sends the 16 outputs to the first matching board in a single control message, without retrying.
 */
#include "core/global.h"
#include "io/PacDrive.h"
#include "io/UsbBackend.h"
#include "core/RageLog.h"

bool PacDrive::Matches( int iVendorID, int iProductID ) const
{
	return iVendorID == 0xD209 && iProductID >= 0x1500 && iProductID <= 0x1507;
}

bool PacDrive::Write( uint16_t iData )
{
	if( m_pDevice == nullptr )
		return false;
	// The low byte goes first after two zero bytes: 0x1234 is sent as 00 00 34 12.
	char buf[4] = { 0, 0, char( iData & 0xFF ), char( iData >> 8 ) };
	const int iRet = GetUsbBackend()->ControlMsg( m_pDevice, 0x21, 0x09, 0x0200, 0, buf, 4, 10000 );
	if( iRet == 4 )
		return true;
	if( LOG ) LOG->Warn( "PacDrive writing failed, returned %i: %s", iRet, GetUsbBackend()->StrError().c_str() );
	return false;
}
