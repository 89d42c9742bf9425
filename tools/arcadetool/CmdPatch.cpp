// arcadetool patch: makes test keys, signs a zip archive into a patch file
// (the archive followed by its 128-byte signature), and checks a patch file
// as the patch screen does: signature, then "patch.xml" and whether this
// machine takes it.

#include "CoreTool.h"
#include "core/global.h"
#include "ArcadeToolHost.h"
#include "arcade/ScreenArcadePatch.h"
#include "core/RageUtil.h"
#include "crypto/CryptManager.h"
#include "files/RageFile.h"
#include "files/RageFileDriverMem.h"
#include "files/RageFileDriverZip.h"
#include "files/RageFileHelpers.h"
#include <cstdio>

namespace
{
const char *const PATCH_USAGE = "patch keygen [--bits N] PRIV.der PUB.der   a DER key pair (1024 bits by default) | "
	"patch sign --key PRIV.der IN.zip OUT.zyn   the archive with its signature appended | "
	"patch check [--root DIR] [--keys A,B] FILE   the status text, then Game, Revision and Message (keys: host paths; "
	"by default Data/Patch-Halcyra.rsa and Data/Patch.rsa of DIR)";

// Prints nothing itself: it keeps the latest status and progress, each call replacing the one
// before, and Check prints the status left at the end.
struct PrintingWorker: ScreenArcadePatch::Worker
{
	CStdString m_sStatus, m_sProgress;
	void SetStatus( const CStdString &s ) override { m_sStatus = s; }
	void SetProgress( const CStdString &s ) override { m_sProgress = s; }
};

// Needs a living ArcadeToolFiles, whose "/@host" mount makes the host path readable. On failure it
// has already printed the reason, so callers just return 1.
bool ReadHostFile( const std::string &sPath, CStdString &sOut )
{
	RageFile f;
	if( !f.Open( ArcadeToolFiles::Host( sPath ) ) || f.Read( sOut, -1 ) < 0 )
	{
		fprintf( stderr, "%s: %s\n", sPath.c_str(), f.GetError().c_str() );
		return false;
	}
	return true;
}

bool WriteHostFile( const std::string &sPath, const CStdString &sBytes )
{
	CStdString sError;
	if( !WriteFileSafely( ArcadeToolFiles::Host( sPath ), sBytes, sError ) )
	{
		fprintf( stderr, "%s: %s\n", sPath.c_str(), sError.c_str() );
		return false;
	}
	return true;
}

int Keygen( std::vector<std::string> args, const EngineOptions &opt )
{
	// An RSA signature is as long as the key's modulus, so 1024 bits give the 128 bytes that end a
	// patch file.
	unsigned iBits = 1024;
	// Four arguments can only be the option, its value and the two paths. Erasing the first two
	// leaves the paths at 0 and 1 in both forms; args is this function's own copy.
	if( args.size() == 4 && args[0] == "--bits" )
	{
		iBits = (unsigned) atoi( args[1].c_str() );
		args.erase( args.begin(), args.begin() + 2 );
	}
	if( args.size() != 2 )
		return CoreToolUsage( PATCH_USAGE );
	CStdString sPriv, sPub, sError;
	if( !CryptManager::GenerateRSAKey( iBits, sPriv, sPub, sError ) )
	{
		fprintf( stderr, "%s\n", sError.c_str() );
		return 1;
	}
	ArcadeToolFiles files( opt );
	// The public key is written only once the private key has been, so a failed first write leaves
	// no lone public key.
	return WriteHostFile( args[0], sPriv ) && WriteHostFile( args[1], sPub ) ? 0 : 1;
}

int Sign( const std::vector<std::string> &args, const EngineOptions &opt )
{
	if( args.size() != 4 || args[0] != "--key" )
		return CoreToolUsage( PATCH_USAGE );
	ArcadeToolFiles files( opt );
	CStdString sKey, sArchive;
	if( !ReadHostFile( args[1], sKey ) || !ReadHostFile( args[2], sArchive ) )
		return 1;
	// The archive is used in two forms: CryptManager::Sign reads it through a file object, while
	// sArchive holds the bytes that go in front of the signature in the output.
	RageFile in;
	in.Open( ArcadeToolFiles::Host( args[2] ) );
	CStdString sSignature, sError;
	if( !CryptManager::Sign( in, sSignature, sKey, sError ) )
	{
		fprintf( stderr, "sign: %s\n", sError.c_str() );
		return 1;
	}
	return WriteHostFile( args[3], sArchive + sSignature ) ? 0 : 1;
}

int Check( std::vector<std::string> args, const EngineOptions &opt )
{
	// These names are relative to the base folder mounted at "/". Keys given with --keys replace
	// both and go through Host, so they are found on the host instead.
	std::vector<CStdString> asKeys = { "Data/Patch-Halcyra.rsa", "Data/Patch.rsa" };
	if( args.size() == 3 && args[0] == "--keys" )
	{
		std::vector<CStdString> asHost;
		// "a.der,b.der" becomes two paths under "/@host". Host only builds the text, so this can
		// come before the mounts are made.
		split( args[1], ",", asHost );
		asKeys.clear();
		for( const CStdString &s: asHost )
			asKeys.push_back( ArcadeToolFiles::Host( s ) );
		args.erase( args.begin(), args.begin() + 2 );
	}
	if( args.size() != 1 )
		return CoreToolUsage( PATCH_USAGE );
	ArcadeToolFiles files( opt );
	CStdString sPatch;
	if( !ReadHostFile( args[0], sPatch ) )
		return 1;
	// In memory, as the screen holds it.
	RageFileDriverMem mem;
	int iError = 0;
	// Opened with 2 to be written, and with 1 below to be read back.
	std::unique_ptr<RageFileBasic> pOut( mem.Open( "/patch.zyn", 2, iError ) );
	pOut->Write( sPatch );
	// Closes the written file before the same name is opened for reading.
	pOut.reset();
	std::unique_ptr<RageFileBasic> pIn( mem.Open( "/patch.zyn", 1, iError ) );

	PrintingWorker w;
	ScreenArcadePatch::PatchInfo info;
	// The status is printed whatever the result; the fields of info are printed only when the
	// check succeeds.
	const bool bOK = ScreenArcadePatch::CheckPatch( *pIn, asKeys, info, w );
	printf( "%s\n", w.m_sStatus.c_str() );
	if( bOK )
		printf( "Game: %s\nRevision: %d\nMessage: %s\n", info.sGame.c_str(), info.iRevision, info.sMessage.c_str() );
	return bOK ? 0 : 1;
}

int Patch( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args( argsIn );
	EngineOptions opt;
	opt.Parse( args );
	if( args.empty() )
		return CoreToolUsage( PATCH_USAGE );
	const std::string sVerb = args[0];
	args.erase( args.begin() );
	// Parsing again once the verb is gone takes up the options written after it. Starting from a
	// copy of opt keeps those read in the first pass.
	EngineOptions more = opt;
	more.Parse( args );
	// The verb has been removed, so each handler finds its own first argument at index 0.
	if( sVerb == "keygen" ) return Keygen( args, more );
	if( sVerb == "sign" ) return Sign( args, more );
	if( sVerb == "check" ) return Check( args, more );
	return CoreToolUsage( PATCH_USAGE );
}

const CoreToolCommand g_Patch( "patch", PATCH_USAGE, Patch );
}
