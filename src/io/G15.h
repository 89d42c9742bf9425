#ifndef G15_H
#define G15_H

// The G15 keyboard's 160 x 43 display: a picture of one byte per pixel
// (1 = dark), packed into pages of eight rows and sent in one interrupt write.

#include "io/USBDriver.h"
#include <cstdint>

class G15: public USBDriver
{
public:
	enum { WIDTH = 160, HEIGHT = 43, PACKED_SIZE = 992 };

	bool Matches( int iVendorID, int iProductID ) const override;
	static void Pack( const uint8_t *pPicture, uint8_t *pLCD );
	// False, with a warning, when the device did not take the whole picture.
	bool Write( const uint8_t *pPicture );
};

#endif
