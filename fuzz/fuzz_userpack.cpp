// The input as a user pack in "UserPacks/": the checks, the mount point, a
// mount as at start-up and a full listing and read of what it serves. A pack
// that passes must serve nothing outside its mount point.
#include "core/global.h"
#include "core/RageUtil.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "online/UserPackManager.h"

#include <cstdint>
#include <vector>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

static void ReadAll( const CStdString &sDir, int iDepth )
{
	std::vector<CStdString> asEntries;
	GetDirListing( sDir + "*", asEntries, false, true );
	for( const CStdString &s: asEntries )
	{
		CHECK( s.find( "/../" ) == CStdString::npos );
		if( IsADirectory( s ) )
		{
			if( iDepth < 8 )
				ReadAll( s + "/", iDepth + 1 );
			continue;
		}
		RageFile f;
		if( !f.Open( s, RageFile::READ ) )
			continue;
		char buf[4096];
		int iTotal = 0;
		for( int iGot; (iGot = f.Read( buf, sizeof( buf ) )) > 0 && iTotal < (1 << 22); )
			iTotal += iGot;
	}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size )
{
	if( FILEMAN == nullptr )
	{
		FILEMAN = new RageFileManager( "fuzz" );
		FILEMAN->Mount( "mem", "", "/" );
	}
	{
		RageFile f;
		if( !f.Open( "UserPacks/pack.zip", RageFile::WRITE ) )
			return 0;
		f.Write( data, (int) size );
	}
	FlushDirCache();

	UserPackManager packs;
	CStdString sError;
	const bool bAddable = packs.IsPackAddable( "UserPacks/pack.zip", sError );
	CHECK( bAddable || !sError.empty() );
	const CStdString sMountPoint = packs.GetPackMountPoint( "UserPacks/pack.zip" );
	CHECK( sMountPoint == "/" || sMountPoint == "/Songs" );
	if( bAddable )
	{
		FILEMAN->Mount( "zip", "UserPacks/pack.zip", "/@pack", true );
		ReadAll( "/@pack/", 0 );
		FILEMAN->Unmount( "zip", "UserPacks/pack.zip", "/@pack" );
	}
	FILEMAN->Remove( "UserPacks/pack.zip" );
	return 0;
}
