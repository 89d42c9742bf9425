#ifndef RAGE_FILE_DRIVER_DIRECT_H
#define RAGE_FILE_DRIVER_DIRECT_H

// A folder of the operating system ("dir"), or the same read-only ("dirro").
// Names are matched ignoring case against the cached listing of each folder;
// nothing is served from outside the root, symbolic links included.

#include "files/RageFileDriver.h"

class RageFileDriverDirect: public RageFileDriver
{
public:
	RageFileDriverDirect( const CStdString &sRoot, bool bReadOnly );

	RageFileBasic *Open( const CStdString &sPath, int iMode, int &iError );
	FileType GetFileType( const CStdString &sPath );
	int GetFileSizeInBytes( const CStdString &sPath );
	int GetFileHash( const CStdString &sPath );
	bool Move( const CStdString &sOld, const CStdString &sNew );
	bool Remove( const CStdString &sPath );
	bool Remount( const CStdString &sNewRoot );

private:
	// The host path of sPath, spelled as the disk spells it as far as it
	// exists; bExists tells whether all of it was found in the cache.
	CStdString HostPath( const CStdString &sPath, bool *pbExists = nullptr );
	// False for a path whose real location is outside the root; a missing
	// path is judged by the folder that holds it.
	bool IsInsideRoot( const CStdString &sHostPath );
	// Creates the missing folders above sHostPath; errno value or 0.
	int CreateParents( const CStdString &sHostPath );
	// Drops the cached listing that holds the host path.
	void FlushParent( const CStdString &sHostPath );
	static void SyncFolder( const CStdString &sHostDir );

	CStdString m_sRoot; // no trailing "/"; "" is the file system's root
	bool m_bReadOnly;
};

#endif
