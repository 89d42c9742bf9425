#ifndef RAGE_FILE_DRIVER_TIMEOUT_H
#define RAGE_FILE_DRIVER_TIMEOUT_H

// "timeout": serves another mount point's driver (the root names it) through
// a worker thread, so a hanging device (a memory card pulled mid-read) makes
// calls fail with "Operation timed out" instead of freezing the game.  A
// timed-out listing is empty.  While a late call is still running, further
// calls wait for it up to the time-out.

#include "files/RageFileDriver.h"
#include <memory>

class ThreadedFileWorker;

class RageFileDriverTimeout: public RageFileDriver
{
public:
	// pChild: the driver served, with a reference held on FILEMAN (released
	// here), or owned outright when bOwnChild.
	RageFileDriverTimeout( RageFileDriver *pChild, bool bOwnChild );
	~RageFileDriverTimeout();

	RageFileBasic *Open( const CStdString &sPath, int iMode, int &iError );
	void GetDirListing( const CStdString &sDir, const CStdString &sPattern, std::vector<CStdString> &asOut, bool bOnlyDirs, const CStdString &sPrefix );
	FileType GetFileType( const CStdString &sPath );
	int GetFileSizeInBytes( const CStdString &sPath );
	int GetFileHash( const CStdString &sPath );
	void FlushDirCache( const CStdString &sPath );
	bool Move( const CStdString &sOld, const CStdString &sNew );
	bool Remove( const CStdString &sPath );

	// Seconds for every timeout driver, present and future; -1: none.
	static void SetTimeout( float fSeconds );
	static float GetTimeout();

private:
	std::shared_ptr<ThreadedFileWorker> m_pWorker;
	RageFileDriver *m_pChild;
	bool m_bOwnChild;
};

#endif
