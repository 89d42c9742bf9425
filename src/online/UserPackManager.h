#ifndef USER_PACK_MANAGER_H
#define USER_PACK_MANAGER_H

// Packs of songs (or other game data) that players bring as zip files on
// memory cards (global USERPACKMAN). Installed packs live in "UserPacks/"
// and are mounted at start-up behind the machine's own files, so a pack adds
// files and never replaces one. Cards and their archives are untrusted:
// every pack is checked before it is copied and again before it is mounted.
// All operations run on the main thread.

#include "core/global.h"
#include "files/RageFileHelpers.h"
#include <vector>

class UserPackManager
{
public:
	UserPackManager() = default;
	UserPackManager( const UserPackManager & ) = delete;
	UserPackManager &operator=( const UserPackManager & ) = delete;

	// The names of the "*.zip" files in "UserPacks/".
	void GetUserPacks( std::vector<CStdString> &asPacksOut ) const;
	// False with the reason when the zip at sPath must not be mounted;
	// downloaded packages skip the rule that songs sit in group folders.
	bool IsPackAddable( const CStdString &sPath, CStdString &sErrorOut, bool bGroupFolders = true ) const;
	// False with the reason when sName cannot be copied in from sSrcPath.
	bool IsPackTransferable( const CStdString &sName, const CStdString &sSrcPath, CStdString &sErrorOut ) const;
	// Copies sSrcPath to "UserPacks/<name>.part", checks the copy, then moves
	// it into place: a cut-short copy never takes a pack's name.
	bool TransferPack( const CStdString &sSrcPath, const CStdString &sName, FileCopyProgress pProgress, CStdString &sErrorOut );
	// Unmounts and removes the pack file; false when it could not be removed.
	bool Remove( const CStdString &sPath );
	// "/" for a pack of engine content folders, else "/Songs".
	CStdString GetPackMountPoint( const CStdString &sPath ) const;
	// Start-up: removes left-over ".part" files, then mounts every pack that
	// passes IsPackAddable.
	void MountAll();

	// Pack names are plain file names: [A-Za-z0-9._ -]+ ending in ".zip".
	static bool IsValidPackName( const CStdString &sName );

	static const char *const USER_PACK_FOLDER; // "UserPacks/"
	// Limits that keep a hostile archive within what the zip reader bounds.
	static const int MAX_ENTRIES = 50000;
	static const uint32_t MAX_ENTRY_SIZE = 1u << 30;
};

extern UserPackManager *USERPACKMAN; // global and accessible from anywhere

#endif
