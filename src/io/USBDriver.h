#ifndef USB_DRIVER_H
#define USB_DRIVER_H

// Finds one board on the USB buses by its vendor and product ids, opens it,
// sets its first configuration and claims every interface of it. Each board
// class names its ids in Matches and adds its transfers.

#include "core/global.h"
#include <atomic>
#include <usb.h>

class USBDriver
{
public:
	USBDriver() {}
	virtual ~USBDriver();
	USBDriver( const USBDriver & ) = delete;
	USBDriver &operator=( const USBDriver & ) = delete;

	virtual bool Matches( int iVendorID, int iProductID ) const { return false; }

	bool Open();
	void Close();
	bool IsOpen() const { return m_pDevice != nullptr; }

	// Any thread: a board whose transfers retry until the board answers
	// gives up at the next attempt, so shutdown never waits for an
	// unplugged board.
	void RequestStop() { m_bStop = true; }
	bool IsStopRequested() const { return m_bStop; }
	// The pause between two attempts to open a lost board again.
	static void SetRetryDelayMS( int iMS );

protected:
	struct usb_device *FindDevice() const;
	// Open again and again until it succeeds (true) or a stop is requested
	// (false). With bCountAttempts (the ZYNIO) each attempt is added to the
	// board error count and preceded by the pause; without (the PIUIO) the
	// first attempt comes at once and each failed one is followed by it.
	bool ReopenUntilStopped( bool bCountAttempts );
	usb_dev_handle *m_pDevice = nullptr;

private:
	std::atomic<bool> m_bStop{ false };
};

#endif
