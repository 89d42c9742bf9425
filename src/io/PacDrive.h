#ifndef PAC_DRIVE_H
#define PAC_DRIVE_H

// The PacDrive LED controller: 16 outputs in one control transfer.

#include "io/USBDriver.h"
#include <cstdint>

class PacDrive: public USBDriver
{
public:
	bool Matches( int iVendorID, int iProductID ) const override;
	// False, with a warning, when the board did not take all four bytes.
	bool Write( uint16_t iData );
};

#endif
