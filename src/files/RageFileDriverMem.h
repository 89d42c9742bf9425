#ifndef RAGE_FILE_DRIVER_MEM_H
#define RAGE_FILE_DRIVER_MEM_H

// Files that live in memory ("mem", mounted at "/@mem"; also used on its
// own).  The driver owns the data; each opened object belongs to its caller
// and keeps the data it opened alive, even past a Remove.

#include "files/RageFileDriver.h"
#include "core/RageThreads.h"
#include <map>
#include <memory>

struct RageFileMemData;

class RageFileDriverMem: public RageFileDriver
{
public:
	RageFileDriverMem();
	~RageFileDriverMem();

	// Mode 1 reads, 2 writes (creating or emptying the file).
	RageFileBasic *Open( const CStdString &sPath, int iMode, int &iError );
	int GetFileSizeInBytes( const CStdString &sPath );
	int GetFileHash( const CStdString &sPath );
	bool Remove( const CStdString &sPath );
	bool Move( const CStdString &sOld, const CStdString &sNew );
	// The tree is the only record of what was written: nothing to re-read.
	void FlushDirCache( const CStdString &sPath ) override {}

private:
	std::shared_ptr<RageFileMemData> Find( const CStdString &sPath, CStdString *pResolved = nullptr );

	RageMutex m_Lock;
	// By path as the tree spells it.
	std::map<CStdString, std::shared_ptr<RageFileMemData>> m_Files;
};

#endif
