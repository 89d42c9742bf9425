/*
 * Provides the "counting" driver, which notes each path given to Open in one process-wide list
 * before the direct driver tries it, so failed opens are listed too. Opened returns a copy of that
 * list and Clear empties it, both under the same mutex.
 */
#include "core/global.h"
#include "CountingFileDriver.h"
#include "files/RageFileDriverDirect.h"
#include <mutex>

namespace
{
std::mutex g_Mutex;
std::vector<CStdString> g_asOpened;

class CountingDriver: public RageFileDriverDirect
{
public:
	explicit CountingDriver( const CStdString &sRoot ): RageFileDriverDirect( sRoot, false ) {}
	RageFileBasic *Open( const CStdString &sPath, int iMode, int &iError ) override
	{
		{
			// Held for the push only; the open itself runs without the lock.
			std::lock_guard<std::mutex> lock( g_Mutex );
			g_asOpened.push_back( sPath );
		}
		return RageFileDriverDirect::Open( sPath, iMode, iError );
	}
};

struct CountingEntry: public FileDriverEntry
{
	CountingEntry(): FileDriverEntry( "counting" ) {}
	RageFileDriver *Create( const CStdString &sRoot ) const override { return new CountingDriver( sRoot ); }
} const g_Entry;
}

std::vector<CStdString> CountingFileDriver::Opened()
{
	std::lock_guard<std::mutex> lock( g_Mutex );
	return g_asOpened;
}

void CountingFileDriver::Clear()
{
	std::lock_guard<std::mutex> lock( g_Mutex );
	g_asOpened.clear();
}
