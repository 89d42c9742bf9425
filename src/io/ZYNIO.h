#ifndef ZYNIO_H
#define ZYNIO_H

// The ZYNIO input and lamp board: one 32-bit word each way. A transfer that
// fails reconnects the board and tries again, until it moves the word or a
// stop is requested.

#include "io/USBDriver.h"
#include <cstdint>

class ZYNIO: public USBDriver
{
public:
	bool Matches( int iVendorID, int iProductID ) const override;
	static bool IDsMatch( int iVendorID, int iProductID );

	bool Read( uint32_t *pData );
	bool Write( uint32_t iData );

private:
	bool ReconnectBoard();
};

#endif
