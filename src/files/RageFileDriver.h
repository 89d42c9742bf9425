#ifndef RAGE_FILE_DRIVER_H
#define RAGE_FILE_DRIVER_H

// A source of files mounted into the virtual file system.  Paths given to a
// driver are "/"-separated and relative to its root ("/a/b.txt").

#include "core/global.h"
#include "files/FilenameDB.h"

class RageFileBasic;

class RageFileDriver
{
public:
	// Takes ownership of the directory tree (which may be null).
	explicit RageFileDriver( FilenameDB *pDB );
	virtual ~RageFileDriver();
	RageFileDriver( const RageFileDriver & ) = delete;
	RageFileDriver &operator=( const RageFileDriver & ) = delete;

	// iMode takes RageFile's mode bits.  Null with an errno value in iError
	// on failure; the caller owns the object.
	virtual RageFileBasic *Open( const CStdString &sPath, int iMode, int &iError ) = 0;

	// Appends the entries of sDir matching sPattern ("*" wildcards), each
	// prefixed with sPrefix.
	virtual void GetDirListing( const CStdString &sDir, const CStdString &sPattern, std::vector<CStdString> &asOut, bool bOnlyDirs, const CStdString &sPrefix );
	virtual FileType GetFileType( const CStdString &sPath );
	// -1 when unknown.
	virtual int GetFileSizeInBytes( const CStdString &sPath );
	// Changes when the file changes; -1 when unknown.
	virtual int GetFileHash( const CStdString &sPath );
	// GetFileHash of sDir + "/" + each name, into aiOut.
	virtual void GetFileHashes( const CStdString &sDir, const std::vector<CStdString> &asNames, std::vector<int> &aiOut );
	// Every entry GetDirListing( sDir, "*" ) shows, with its GetFileHash,
	// read in one pass over the folder; false when the driver cannot, and
	// the caller asks the two apart.
	virtual bool GetFolderHashes( const CStdString &sDir, std::vector<CStdString> &asNames, std::vector<int> &aiOut ) { return false; }
	virtual void FlushDirCache( const CStdString &sPath );
	virtual bool Move( const CStdString &sOld, const CStdString &sNew ) { return false; }
	// A file or an empty folder.
	virtual bool Remove( const CStdString &sPath ) { return false; }
	// Points the driver at another root; false when it cannot.
	virtual bool Remount( const CStdString &sNewRoot ) { return false; }

protected:
	FilenameDB *FDB;
};

// Creates drivers by type name ("dir", "zip", ...); each driver type has one
// static entry.
class FileDriverEntry
{
public:
	explicit FileDriverEntry( const CStdString &sType );
	virtual ~FileDriverEntry();
	virtual RageFileDriver *Create( const CStdString &sRoot ) const = 0;

	// Null when no driver has the type.
	static const FileDriverEntry *Find( const CStdString &sType );

private:
	CStdString m_sType;
	FileDriverEntry *m_pLink;
};

#endif
