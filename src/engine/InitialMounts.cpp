#include "core/global.h"
#include "engine/InitialMounts.h"
#include "config/PrefsManager.h"
#include "files/RageFileDriverDirect.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "archutils/PlatformHelpers.h"

namespace
{
// The host folder mounted at "/", with a trailing slash.
CStdString g_sBaseDir;

// A folder of the user's own (or the bundled data): its links are the
// user's, such as a song library kept on another disk, and are followed.
void MountOwnFolder( const CStdString &sRoot, bool bReadOnly, const CStdString &sMountPoint, bool bAddToEnd )
{
	RageFileDriver *pDriver = new RageFileDriverDirect( sRoot, bReadOnly, false, RageFileDriverDirect::LINKS_FOLLOWED );
	FILEMAN->Mount( pDriver, bReadOnly ? "dirro" : "dir", sRoot, sMountPoint, bAddToEnd );
}

void MountFolderList( const CStdString &sList, const CStdString &sMountPoint )
{
	std::vector<CStdString> asDirs;
	SplitString( sList, ",", asDirs );
	for( const CStdString &sDir: asDirs )
		MountOwnFolder( sDir, false, sMountPoint, true );
}
}

void MountInitialFilesystems( const CStdString &sBaseDir, const CStdString &sProgramDir )
{
	g_sBaseDir = sBaseDir;
	if( g_sBaseDir.empty() || g_sBaseDir.back() != '/' )
		g_sBaseDir += '/';
	CreateHostDirectories( g_sBaseDir.c_str() );

	MountOwnFolder( g_sBaseDir, false, "/", false );
	if( !sProgramDir.empty() )
		MountOwnFolder( sProgramDir, true, "/", true );
	FILEMAN->Mount( "crypt", g_sBaseDir + "CryptPackages", "/Packages" );
	FILEMAN->Mount( "mem", "", "/@mem" );
}

const CStdString &GetBaseDir()
{
	return g_sBaseDir;
}

void MountStartupFilesystems()
{
	// These mounts follow preferences that the engine main reads from the
	// preference files only later: read them now, or a folder or passphrase
	// set in a file would never apply to them.
	if( PREFSMAN != nullptr )
	{
		PREFSMAN->ReadPrefsFromDisk();
		MountFolderList( PREFSMAN->m_sAdditionalFolders, "/" );
		MountFolderList( PREFSMAN->m_sAdditionalSongFolders, "/Songs" );
	}
	MountPackages( "Packages/", false );
	MountPatchData();
	LogMountPoints();
}

void MountPackages( const CStdString &sFolder, bool bRecurse )
{
	std::vector<CStdString> asFolders( 1, sFolder );
	while( !asFolders.empty() )
	{
		const CStdString sDir = asFolders.back();
		asFolders.pop_back();
		if( !IsADirectory( sDir ) )
			continue;

		std::vector<CStdString> asFiles;
		GetDirListing( sDir + "/*.zip", asFiles, false, true );
		GetDirListing( sDir + "/*.jxzip", asFiles, false, true );
		for( const CStdString &sFile: asFiles )
		{
			if( !IsAFile( sFile ) )
				continue;
			if( LOG )
				LOG->Trace( "VFS: found %s", sFile.c_str() );
			// Behind the base and the bundled data: a downloaded package adds
			// files but never replaces the engine's data or theme scripts.
			FILEMAN->Mount( "zip", sFile, "/", true );
		}
		if( bRecurse )
			GetDirListing( sDir + "/*", asFolders, true, true );
	}
}

void MountPatchData()
{
	// A patch install cut off between its two renames left the old patch
	// aside: it goes back, unless the new one made it into place.
	if( IsADirectory( "Data/patch-previous" ) )
	{
		if( IsADirectory( "Data/patch" ) )
			DeleteRecursive( "Data/patch-previous/" );
		else
			FILEMAN->Move( "Data/patch-previous", "Data/patch" );
		FILEMAN->FlushDirCache( "Data/" );
	}
	if( IsADirectory( "Data/patch/patch" ) )
	{
		if( LOG )
			LOG->Trace( "VFS: mounting Data/patch/patch/." );
		FILEMAN->Mount( "dirro", g_sBaseDir + "Data/patch/patch", "/" );
	}
	else if( IsAFile( "Data/patch/patch.zip" ) )
	{
		if( LOG )
			LOG->Trace( "VFS: mounting patch.zip." );
		FILEMAN->Mount( "patch", g_sBaseDir + "Data/patch", "/Patch", true );
		FILEMAN->Mount( "zip", "/Patch/patch.zip", "/" );
	}
	else if( LOG )
		LOG->Trace( "VFS: No patch data found" );
}

void LogMountPoints()
{
	if( LOG == nullptr )
		return;
	std::vector<RageFileManager::DriverLocation> aMounts;
	FILEMAN->GetLoadedDrivers( aMounts );
	LOG->Info( "======= MOUNTPOINTS =========" );
	for( const RageFileManager::DriverLocation &m: aMounts )
		LOG->Info( "%s ..... %s ..... %s", m.m_sType.c_str(), m.m_sRoot.c_str(), m.m_sMountPoint.c_str() );
	LOG->Info( "=============================" );
}
