#ifndef RAGE_FILE_DRIVER_DIRECT_H
#define RAGE_FILE_DRIVER_DIRECT_H

// A folder of the operating system ("dir"), or the same read-only ("dirro").
// Names are matched ignoring case against the cached listing of each folder;
// nothing is served from outside the root, symbolic links included, unless
// the driver follows links (LINKS_FOLLOWED: a folder the user keeps, whose
// links the user made, such as a song library kept on another disk).  A
// followed link that leads back to a folder above it is not shown, so a walk
// of the tree ends.  Every link not shown is logged with the reason.
//
// In card mode (a player's memory card, which can be pulled at any moment) a
// file opened for writing is written beside its name; a clean close (a
// successful Flush after the last write, as RageFile::Close makes) syncs it,
// renames it over the name and syncs the folder, and any other end leaves
// the old file and removes the new one.  A card driver without a root
// (Remount("")) serves nothing.

#include "files/RageFileDriver.h"
#include <mutex>
#include <vector>

class RageFileDriverDirect: public RageFileDriver
{
public:
	enum LinkRule { LINKS_INSIDE_ROOT, LINKS_FOLLOWED };
	RageFileDriverDirect( const CStdString &sRoot, bool bReadOnly, bool bCardMode = false, LinkRule links = LINKS_INSIDE_ROOT );
	~RageFileDriverDirect();

	RageFileBasic *Open( const CStdString &sPath, int iMode, int &iError );
	FileType GetFileType( const CStdString &sPath );
	int GetFileSizeInBytes( const CStdString &sPath );
	int GetFileHash( const CStdString &sPath );
	void GetFileHashes( const CStdString &sDir, const std::vector<CStdString> &asNames, std::vector<int> &aiOut );
	bool GetFolderHashes( const CStdString &sDir, std::vector<CStdString> &asNames, std::vector<int> &aiOut );
	bool Move( const CStdString &sOld, const CStdString &sNew );
	bool Remove( const CStdString &sPath );
	bool Remount( const CStdString &sNewRoot );
	void GetDirListing( const CStdString &sDir, const CStdString &sPattern, std::vector<CStdString> &asOut, bool bOnlyDirs, const CStdString &sPrefix );

private:
	// The host path of sPath, spelled as the disk spells it as far as it
	// exists; bExists tells whether all of it was found in the cache.
	CStdString HostPath( const CStdString &sPath, bool *pbExists = nullptr );
	// False for a path whose real location is outside the root; a missing
	// path is judged by the folder that holds it.  A driver following links
	// judges the path's spelling alone.
	bool IsInsideRoot( const CStdString &sHostPath );
	// The same judgement for a real (link-free) location.
	bool IsRealInsideRoot( const CStdString &sReal );
	// Whether the file open as iFD (opened as sHostPath) lies inside the
	// root; false when the system cannot tell where it lies.
	bool IsOpenFileInsideRoot( int iFD, const CStdString &sHostPath );
	// sHostPath (a path under the root) opened with iFlags, the kernel
	// resolving it without ever leaving the root folder, so that it needs
	// no check of where it lies; -1 when it cannot be opened so (missing,
	// an absolute link, a system without the call), for the caller to open
	// and check it the usual way.
	int OpenBeneathRoot( const CStdString &sHostPath, int iFlags );
	// The root's real location, looked up once (every check above needs it)
	// and again when bFresh.
	CStdString RealRoot( bool bFresh );
	// Creates the missing folders above sHostPath; errno value or 0.
	int CreateParents( const CStdString &sHostPath );
	// Brings the cached entry of the host path up to date after a change.
	void UpdateCachedEntry( const CStdString &sHostPath );
	static void SyncFolder( const CStdString &sHostDir );
	RageFileBasic *OpenCardWrite( const CStdString &sHost, int iMode, int &iError );

	// False for a card driver that has no card.
	bool Serving() const { return !m_bCardMode || m_bHasRoot; }

	CStdString m_sRoot; // no trailing "/"; "" is the file system's root
	bool m_bReadOnly;
	bool m_bCardMode;
	bool m_bHasRoot;
	bool m_bFollowLinks;
	std::mutex m_RealRootMutex;
	CStdString m_sRealRoot; // "" until looked up
	// The root folder held open for OpenBeneathRoot (-1 until opened), and
	// those of earlier roots, closed only with the driver: another thread
	// may still be opening a file beneath one.
	int m_iRootFD = -1;
	std::vector<int> m_aiOldRootFDs;
};

#endif
