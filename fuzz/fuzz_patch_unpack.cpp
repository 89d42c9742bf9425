// A patch archive on arbitrary bytes, without the signature step: the
// patch.xml reader and the unpacking. Whatever the archive holds, nothing
// may be written outside the patch folders.
#include "core/global.h"
#include "FuzzFiles.h"
#include "arcade/ScreenArcadePatch.h"
#include "files/RageFileDriverMem.h"
#include "files/RageFileDriverZip.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"

#include <cstdint>
#include <cstring>
#include <memory>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

namespace
{
struct Quiet: ScreenArcadePatch::Worker
{
	void SetStatus( const CStdString & ) override {}
	void SetProgress( const CStdString & ) override {}
};

bool Start()
{
	FuzzInitLog();
	FILEMAN = new RageFileManager( "fuzz" );
	FILEMAN->Mount( "mem", "", "/" );
	return true;
}

bool StartsWith( const CStdString &s, const char *sz ) { return s.compare( 0, strlen( sz ), sz ) == 0; }

// Every file under sDir must be one of the patch folders'.
void CheckInside( const CStdString &sDir )
{
	std::vector<CStdString> as;
	GetDirListing( sDir + "*", as, false, true );
	for( const CStdString &s: as )
	{
		if( IsADirectory( s ) )
			CheckInside( s + "/" );
		else
			CHECK( StartsWith( s, "/Data/patch/" ) || StartsWith( s, "/Data/new-patch-unchecked/" ) || s == "/Data/Patch.rsa" );
	}
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	static const bool s_bStarted = Start();
	(void) s_bStarted;
	DeleteRecursive( "/Data/" );
	FuzzWriteFile( "/Data/Patch.rsa", "key" );
	RageFileDriverMem mem;
	int iError = 0;
	{
		std::unique_ptr<RageFileBasic> pOut( mem.Open( "/p.zyn", 2, iError ) );
		pOut->Write( pData, iSize );
	}
	std::unique_ptr<RageFileBasic> pIn( mem.Open( "/p.zyn", 1, iError ) );
	Quiet w;
	{
		RageFileDriverZip zip;
		ScreenArcadePatch::PatchInfo info;
		if( zip.Load( pIn.get() ) )
			ScreenArcadePatch::ReadPatchXml( zip, info, w );
	}
	ScreenArcadePatch::InstallPatch( *pIn, w );
	FILEMAN->FlushDirCache( "/" );
	CheckInside( "/" );
	CStdString sKey;
	CHECK( GetFileContents( "/Data/Patch.rsa", sKey ) && sKey == "key" );
	return 0;
}
