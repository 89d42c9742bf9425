#ifndef HID_RAW_H
#define HID_RAW_H

// HID pads through the kernel's hidraw nodes: the nodes in /sys/class/hidraw
// order with their USB ids and report descriptors, and a non-blocking reader
// of fixed-size input reports. hidraw leaves out the report-ID byte of a
// device whose descriptor has no Report ID item; the reader puts a 0 in
// front so every report keeps the layout with the ID in byte 0. Reports and
// descriptors come from the device and are untrusted.

#include "core/global.h"
#include <atomic>
#include <cstdint>
#include <vector>

struct HidRawDeviceInfo
{
	CStdString sPath;
	int iVendorID = 0, iProductID = 0;
	std::vector<uint8_t> Descriptor;
};

// Listing and opening nodes; tests install fakes.
class HidRawBackend
{
public:
	virtual ~HidRawBackend() {}
	virtual std::vector<HidRawDeviceInfo> List();
	// A non-blocking descriptor to read reports from, or -1.
	virtual int Open( const CStdString &sPath );
};
HidRawBackend *GetHidRawBackend();
// Tests only: by default the system's hidraw nodes are read.
void SetHidRawBackend( HidRawBackend *p );

namespace HidReport
{
	// Whether the report descriptor declares report IDs (a global Report ID
	// item); a descriptor cut short counts what it has.
	bool DescriptorHasReportIDs( const uint8_t *p, size_t iSize );
	// One report as read into iBlockSize bytes with the report ID first;
	// bytes a short read did not fill are 0xFF (released).
	void Normalize( bool bNumbered, const uint8_t *pIn, size_t iIn, uint8_t *pOut, size_t iBlockSize );
	// The first four bytes, little-endian.
	uint32_t Value( const uint8_t *p );
}

class HidRawReader
{
public:
	enum ReadResult { REPORT, NO_REPORT, GONE };

	HidRawReader() {}
	~HidRawReader() { Close(); }
	HidRawReader( const HidRawReader & ) = delete;
	HidRawReader &operator=( const HidRawReader & ) = delete;

	bool Open( const HidRawDeviceInfo &info, int iBlockSize );
	void Close();
	bool IsOpen() const { return m_iFD != -1; }
	int GetFD() const { return m_iFD; }
	const CStdString &GetPath() const { return m_sPath; }

	// One report if one is waiting; never blocks.
	ReadResult Read( uint32_t &iValue );

	// Waits up to fTimeout for any reader; the index of one that has a
	// report or went away, -1 for none.
	static int WaitForAny( const std::vector<HidRawReader *> &apReaders, float fTimeout );

private:
	// The reader thread closes a pad that went away while the main thread
	// asks which are open.
	std::atomic<int> m_iFD { -1 };
	bool m_bNumbered = false;
	int m_iBlockSize = 4;
	CStdString m_sPath;
};

// Opens the n-th listed device with the ids (-1 matches any); false when
// there are fewer. True once the n-th is reached, even when opening it failed.
bool OpenHidDevice( HidRawReader &reader, int iVendorID, int iProductID, int iBlockSize, int n );

#endif
