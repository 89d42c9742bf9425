#ifndef PIUIO_H
#define PIUIO_H

// The PIUIO input and lamp board: 32-bit words in 8-byte transfers. A failed
// transfer opens the board again and retries, until it succeeds or a stop is
// requested.

#include "io/USBDriver.h"
#include <cstdint>

class PIUIO: public USBDriver
{
public:
	bool Matches( int iVendorID, int iProductID ) const override;
	static bool IDsMatch( int iVendorID, int iProductID );

	bool Read( uint32_t *pData );
	bool Write( uint32_t iData );

private:
	bool Transfer( int iRequestType, uint8_t buf[8], const char *szWarning );
};

#endif
