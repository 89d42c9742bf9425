#include "core/global.h"
#include "online/UserPackManager.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFile.h"
#include "files/RageFileDriverZip.h"
#include "files/RageFileManager.h"
#include <algorithm>
#include <climits>

UserPackManager *USERPACKMAN = nullptr;

const char *const UserPackManager::USER_PACK_FOLDER = "UserPacks/";

namespace
{
// A pack holding any of these at its root could replace the machine's keys,
// program data or its built-in themes.
const char *const BLACKLISTED_FOLDERS[] = { "Data", "Program", "Themes/default", "Themes/home" };

// Root folders that make a pack a copy of the engine's content tree.
const char *const ROOT_FOLDERS[] = { "Themes", "Songs", "BackgroundEffects", "BGAnimations", "BackgroundTransitions",
	"Courses", "NoteSkins", "RandomMovies", "" };

const char *const PART_SUFFIX = ".part";

// True when a stored entry name is absolute, names a drive or climbs out of
// the archive at any point (the reader would drop it without a word).
bool IsUnsafeEntryName( CStdString sName )
{
	FixSlashes( sName );
	if( sName.empty() || sName[0] == '/' || (sName.size() >= 2 && sName[1] == ':') )
		return true;
	int iDepth = 0;
	std::vector<CStdString> asParts;
	split( sName, "/", asParts );
	for( const CStdString &sPart: asParts )
	{
		if( sPart == ".." )
		{
			if( --iDepth < 0 )
				return true;
		}
		else if( sPart != "." )
			++iDepth;
	}
	return false;
}

// The checks of the central directory as stored: what the reader would skip
// or could not bound is refused here instead of passed quietly.
bool CheckCentralDirectory( const RageFileDriverZip &zip, CStdString &sError )
{
	const std::vector<ZipCentralEntry> &aEntries = zip.GetCentralDirectory();
	if( zip.GetDeclaredEntryCount() > (uint32_t) UserPackManager::MAX_ENTRIES || aEntries.size() > (size_t) UserPackManager::MAX_ENTRIES )
	{
		sError = "too many entries";
		return false;
	}
	for( const ZipCentralEntry &e: aEntries )
	{
		if( IsUnsafeEntryName( e.m_sRawName ) )
		{
			sError = ssprintf( "unsafe entry name: %s", e.m_sRawName.c_str() );
			return false;
		}
		if( e.m_iUncompressedSize > UserPackManager::MAX_ENTRY_SIZE || e.m_iCompressedSize > UserPackManager::MAX_ENTRY_SIZE )
		{
			sError = ssprintf( "entry too large: %s", e.m_sRawName.c_str() );
			return false;
		}
	}

	// Each entry owns [local header, end of its data); entries sharing bytes
	// are how a small archive declares far more data than it holds.
	std::vector<const ZipCentralEntry *> apByOffset;
	for( const ZipCentralEntry &e: aEntries )
		if( !e.m_bDirectory || e.m_iCompressedSize != 0 )
			apByOffset.push_back( &e );
	std::stable_sort( apByOffset.begin(), apByOffset.end(),
		[]( const ZipCentralEntry *a, const ZipCentralEntry *b ) { return a->m_iHeaderOffset < b->m_iHeaderOffset; } );
	for( size_t i = 1; i < apByOffset.size(); ++i )
	{
		const ZipCentralEntry &prev = *apByOffset[i - 1];
		const uint64_t iPrevEnd = (uint64_t) prev.m_iHeaderOffset + 30 + prev.m_sRawName.size() + prev.m_iCompressedSize;
		if( apByOffset[i]->m_iHeaderOffset < iPrevEnd )
		{
			sError = ssprintf( "overlapping entries: %s", apByOffset[i]->m_sRawName.c_str() );
			return false;
		}
	}
	return true;
}

// The host folder behind "UserPacks/": the first plain folder mounted at "/"
// (the user data folder in the game, --root in the tools).
CStdString HostPackFolder()
{
	std::vector<RageFileManager::DriverLocation> aMounts;
	FILEMAN->GetLoadedDrivers( aMounts );
	for( const RageFileManager::DriverLocation &l: aMounts )
	{
		if( l.m_sType != "dir" || l.m_sMountPoint != "/" )
			continue;
		CStdString sRoot = l.m_sRoot;
		if( sRoot.empty() || sRoot.back() != '/' )
			sRoot += '/';
		return sRoot + UserPackManager::USER_PACK_FOLDER;
	}
	return CStdString();
}

// Lists the zip's folder sDir ("/" ends it); bOnlyDirs as in listings.
void ListZip( RageFileDriverZip &zip, const CStdString &sDir, const CStdString &sPattern, std::vector<CStdString> &asOut, bool bOnlyDirs )
{
	zip.GetDirListing( sDir, sPattern, asOut, bOnlyDirs, "" );
}
}

bool UserPackManager::IsValidPackName( const CStdString &sName )
{
	if( sName.size() <= 4 || !sName.Right( 4 ).EqualsNoCase( ".zip" ) )
		return false;
	for( char c: sName )
		if( !isalnum( (unsigned char) c ) && c != '.' && c != '_' && c != ' ' && c != '-' )
			return false;
	// "." and ".." alone cannot end in ".zip"; a leading dot would hide it.
	return sName[0] != '.';
}

void UserPackManager::GetUserPacks( std::vector<CStdString> &asPacksOut ) const
{
	asPacksOut.clear();
	if( FILEMAN == nullptr )
		return;
	GetDirListing( CStdString( USER_PACK_FOLDER ) + "*.zip", asPacksOut, false, false );
	// Only files: a folder named like a pack is not one.
	asPacksOut.erase( std::remove_if( asPacksOut.begin(), asPacksOut.end(),
		[]( const CStdString &s ) { return !IsAFile( CStdString( USER_PACK_FOLDER ) + s ); } ), asPacksOut.end() );
	std::sort( asPacksOut.begin(), asPacksOut.end() );
}

namespace
{
// Loads the zip at sPath into zip and runs every check on it (the
// group-folder rule only with bGroupFolders).
bool LoadAndCheckPack( const CStdString &sPath, RageFileDriverZip &zip, CStdString &sErrorOut, bool bGroupFolders = true )
{
	{
		RageFile f;
		if( !f.Open( sPath, RageFile::READ ) )
		{
			sErrorOut = "not a valid zip file";
			return false;
		}
		// The reader's offsets are ints; sizes saturate at INT_MAX.
		if( f.GetFileSize() < 0 || f.GetFileSize() >= INT_MAX )
		{
			sErrorOut = "pack file too large";
			return false;
		}
	}

	if( !zip.Load( sPath ) )
	{
		sErrorOut = "not a valid zip file";
		return false;
	}
	if( !CheckCentralDirectory( zip, sErrorOut ) )
		return false;

	for( const char *szFolder: BLACKLISTED_FOLDERS )
	{
		std::vector<CStdString> asFiles;
		ListZip( zip, CStdString( "/" ) + szFolder + "/", "*", asFiles, false );
		if( !asFiles.empty() )
		{
			sErrorOut = ssprintf( "blacklisted folder: %s", szFolder );
			return false;
		}
	}

	if( !bGroupFolders )
		return true;
	std::vector<CStdString> asRootDirs;
	ListZip( zip, "/", "*", asRootDirs, true );
	for( const CStdString &sDir: asRootDirs )
	{
		std::vector<CStdString> asSongFiles;
		ListZip( zip, "/" + sDir + "/", "*.jx", asSongFiles, false );
		ListZip( zip, "/" + sDir + "/", "*.dwi", asSongFiles, false );
		if( !asSongFiles.empty() )
		{
			sErrorOut = "Package is not a group folder package.\nPlease add songs to a single group folder.\n(i.e. {Group Name}/{Song Folder}/Song.jx)";
			return false;
		}
	}
	return true;
}

CStdString MountPointOf( RageFileDriverZip &zip )
{
	std::vector<CStdString> asRootDirs;
	ListZip( zip, "/", "*", asRootDirs, true );
	for( const CStdString &sDir: asRootDirs )
		for( const char *szFolder: ROOT_FOLDERS )
			if( sDir.EqualsNoCase( szFolder ) )
				return "/";
	return "/Songs";
}
}

bool UserPackManager::IsPackAddable( const CStdString &sPath, CStdString &sErrorOut, bool bGroupFolders ) const
{
	RageFileDriverZip zip;
	return LoadAndCheckPack( sPath, zip, sErrorOut, bGroupFolders );
}

CStdString UserPackManager::GetPackMountPoint( const CStdString &sPath ) const
{
	RageFileDriverZip zip;
	if( !zip.Load( sPath ) )
		return "/Songs";
	return MountPointOf( zip );
}

bool UserPackManager::IsPackTransferable( const CStdString &sName, const CStdString &sSrcPath, CStdString &sErrorOut ) const
{
	if( !IsValidPackName( sName ) )
	{
		sErrorOut = "invalid pack name";
		return false;
	}
	std::vector<CStdString> asPacks;
	GetUserPacks( asPacks );
	for( const CStdString &s: asPacks )
	{
		if( s.EqualsNoCase( sName ) )
		{
			sErrorOut = ssprintf( "%s is already on the machine", sName.c_str() );
			return false;
		}
	}

	FILEMAN->CreateDir( USER_PACK_FOLDER );
	const int iSize = FILEMAN->GetFileSizeInBytes( sSrcPath );
	if( iSize < 0 )
	{
		sErrorOut = ssprintf( "could not read %s", sName.c_str() );
		return false;
	}
	const uint64_t iFree = HOOKS ? HOOKS->GetDiskSpaceFree( HostPackFolder() ) : 0;
	if( iFree < (uint64_t) iSize )
	{
		sErrorOut = "Insufficient disk space";
		return false;
	}
	return true;
}

bool UserPackManager::TransferPack( const CStdString &sSrcPath, const CStdString &sName, FileCopyProgress pProgress, CStdString &sErrorOut )
{
	if( !IsValidPackName( sName ) )
	{
		sErrorOut = "invalid pack name";
		return false;
	}
	FILEMAN->CreateDir( USER_PACK_FOLDER );
	const CStdString sFinal = USER_PACK_FOLDER + sName;
	const CStdString sPart = sFinal + PART_SUFFIX;

	bool bOK = true;
	{
		RageFile in;
		RageFile out;
		if( !in.Open( sSrcPath, RageFile::READ ) )
		{
			sErrorOut = in.GetError();
			return false;
		}
		// The copy reaches the disk before it takes the pack's name.
		if( !out.Open( sPart, RageFile::WRITE | RageFile::SLOW_FLUSH ) )
		{
			sErrorOut = out.GetError();
			return false;
		}
		bOK = FileCopy( in, out, sErrorOut, pProgress );
		out.Close();
		FlushDirCache( USER_PACK_FOLDER );
		if( bOK && FILEMAN->GetFileSizeInBytes( sPart ) != in.GetFileSize() )
		{
			sErrorOut = "the copy is incomplete";
			bOK = false;
		}
	}

	// The card may have changed under the check made before the copy: the
	// copy is what gets mounted, so the copy is what is judged.
	if( bOK && !IsPackAddable( sPart, sErrorOut ) )
		bOK = false;
	if( bOK && !FILEMAN->Move( sPart, sFinal ) )
	{
		sErrorOut = "could not move the pack into place";
		bOK = false;
	}
	if( !bOK )
		FILEMAN->Remove( sPart );
	FlushDirCache( USER_PACK_FOLDER );
	return bOK;
}

bool UserPackManager::Remove( const CStdString &sPath )
{
	FILEMAN->Unmount( "zip", sPath, "/Songs" );
	FILEMAN->Unmount( "zip", sPath, "/" );
	const bool bRemoved = FILEMAN->Remove( sPath );
	FlushDirCache( USER_PACK_FOLDER );
	return bRemoved;
}

void UserPackManager::MountAll()
{
	if( FILEMAN == nullptr )
		return;

	// A copy cut short by a crash or a pulled card never took a pack's name;
	// its remains only take space.
	std::vector<CStdString> asParts;
	GetDirListing( CStdString( USER_PACK_FOLDER ) + "*" + PART_SUFFIX, asParts, false, true );
	for( const CStdString &sPart: asParts )
	{
		if( LOG )
			LOG->Info( "Removing unfinished user pack copy: %s", sPart.c_str() );
		FILEMAN->Remove( sPart );
	}
	if( !asParts.empty() )
		FlushDirCache( USER_PACK_FOLDER );

	std::vector<CStdString> asPacks;
	GetUserPacks( asPacks );
	for( const CStdString &sName: asPacks )
	{
		const CStdString sPath = USER_PACK_FOLDER + sName;
		if( LOG )
			LOG->Info( "Loading user pack: %s", sPath.c_str() );
		// The archive read for the checks is the one mounted: read once, and
		// what was checked is what is served.
		RageFileDriverZip *pZip = new RageFileDriverZip;
		CStdString sError;
		if( !LoadAndCheckPack( sPath, *pZip, sError ) )
		{
			delete pZip;
			if( LOG )
				LOG->Warn( "Error adding user pack %s: %s", sPath.c_str(), sError.c_str() );
			continue;
		}
		// Behind the machine's own folders: a pack adds files, never replaces them.
		const CStdString sMountPoint = MountPointOf( *pZip );
		FILEMAN->Mount( pZip, "zip", sPath, sMountPoint, true );
	}
}
