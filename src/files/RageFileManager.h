#ifndef RAGE_FILE_MANAGER_H
#define RAGE_FILE_MANAGER_H

// The virtual file system: an ordered list of mounted drivers.  A read goes
// to the first driver in list order whose mount point covers the path and
// that has the file; a write to the first covering driver that can write.

#include "core/global.h"
#include "files/FilenameDB.h"
#include "core/RageThreads.h"
#include <map>

class RageFileBasic;
class RageFileDriver;
struct LoadedDriver;

class RageFileManager
{
public:
	explicit RageFileManager( const CStdString &sArgv0 );
	~RageFileManager();
	RageFileManager( const RageFileManager & ) = delete;
	RageFileManager &operator=( const RageFileManager & ) = delete;

	// In front of the drivers already mounted, or behind them with bAddToEnd.
	bool Mount( const CStdString &sType, const CStdString &sRoot, const CStdString &sMountPoint, bool bAddToEnd = false );
	// Mounts a driver made elsewhere; the manager takes it over.
	void Mount( RageFileDriver *pDriver, const CStdString &sType, const CStdString &sRoot, const CStdString &sMountPoint, bool bAddToEnd = false );
	// Empty arguments match anything.
	void Unmount( const CStdString &sType, const CStdString &sRoot, const CStdString &sMountPoint );

	struct DriverLocation
	{
		CStdString m_sType, m_sRoot, m_sMountPoint;
	};
	void GetLoadedDrivers( std::vector<DriverLocation> &asMounts );

	// The driver mounted at sMountPoint with a reference held (null when
	// none); hand it back with ReleaseFileDriver.
	RageFileDriver *GetFileDriver( CStdString sMountPoint );
	void ReleaseFileDriver( RageFileDriver *pDriver );

	// "" drops every driver's cached listings.
	void FlushDirCache( const CStdString &sPath = "" );

	// Appends the entries matching the mask's last component ("*"
	// wildcards, ASCII case ignored; "" means "*"): files and folders, or
	// only folders; bare names, or prefixed with the mask's folder part.
	void GetDirListing( const CStdString &sMask, std::vector<CStdString> &asAddTo, bool bOnlyDirs, bool bReturnPathToo );
	FileType GetFileType( const CStdString &sPath );
	bool DoesFileExist( const CStdString &sPath ) { return GetFileType( sPath ) != TYPE_NONE; }
	bool IsAFile( const CStdString &sPath ) { return GetFileType( sPath ) == TYPE_FILE; }
	bool IsFile( const CStdString &sPath ) { return IsAFile( sPath ); }
	bool IsADirectory( const CStdString &sPath ) { return GetFileType( sPath ) == TYPE_DIR; }
	// -1 when no driver knows the file.
	int GetFileSizeInBytes( const CStdString &sPath );
	// From the first driver that knows the path; -1 (as unsigned) otherwise.
	unsigned GetFileHash( const CStdString &sPath );
	// GetFileHash of sDir + "/" + each name, asked of each driver once for
	// the whole folder (a driver's cost per path, such as checking where a
	// path really leads, is then paid once per folder).
	void GetFileHashes( const CStdString &sDir, const std::vector<CStdString> &asNames, std::vector<unsigned> &aiOut );
	// GetDirListing( sDir + "*" ) with GetFileHashes of what it lists, each
	// driver's folder read once for both; false when a driver cannot, and
	// the caller asks the two apart.
	bool GetFolderHashes( const CStdString &sDir, std::vector<CStdString> &asNames, std::vector<unsigned> &aiOut );

	// A file or an empty folder, through every covering driver; true when
	// any removed it.
	bool Remove( const CStdString &sPath );
	// Through every driver that covers both paths; true when any moved it.
	bool Move( const CStdString &sOld, const CStdString &sNew );
	// Makes sure the folder exists.
	bool CreateDir( const CStdString &sDir );

	// The file object for RageFile; null with an errno value in iError.
	RageFileBasic *Open( const CStdString &sPath, int iMode, int &iError );

private:
	// Normalised: "/"-separated, absolute, no "." or ".." components, no
	// trailing "/".  False for a path that climbs above the root.
	static bool NormalizePath( CStdString &sPath );
	// The covering drivers in list order, each with a reference held, and
	// each path relative to its driver.
	void GetCovering( const CStdString &sPath, std::vector<LoadedDriver *> &apOut, std::vector<CStdString> &asRelative );
	void Release( const std::vector<LoadedDriver *> &apDrivers );

	// Every file operation reads the list from every song loader thread at
	// once: it is changed under the exclusive lock only, references are
	// counted atomically under the shared one.
	StripedSharedMutex m_Mutex;
	std::vector<LoadedDriver *> m_apDrivers;
	// Unmounted drivers still in use, by driver.
	std::map<RageFileDriver *, LoadedDriver *> m_Pending;
	CStdString m_sArgv0;
};

extern RageFileManager *FILEMAN; // global and accessible from anywhere

// The helpers most callers want along with the manager.
#include "files/RageFileHelpers.h"

#endif
