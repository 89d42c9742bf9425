// User packs: checks a zip as the machine would before installing it,
// installs one into a base folder's "UserPacks/" and lists the installed.
#include "core/global.h"
#include "NetCommands.h"
#include "CoreTool.h"
#include "ToolHost.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "core/RageUtil.h"
#include "files/RageFileManager.h"
#include "online/UserPackManager.h"

// Checks, installs and lists user packs, with UserPackManager doing the work on the engine's
// virtual file system. PackCommand() takes the verb, sorts options from file names and calls one
// handler, which mounts the folders it needs before it creates the manager. Zips are reached
// through "/@host", so they may lie outside the engine's root.
const char *const PACK_USAGE = "pack check ZIP | pack install ZIP [--root DIR] | pack list [--root DIR]";

namespace
{
// sRoot (the engine's base folder) at "/", the host's "/" at "/@host" for
// paths given on the command line.
void MountFileSystem( const CStdString &sRoot )
{
	if( FILEMAN == nullptr )
		FILEMAN = new RageFileManager( "nettool" );
	if( !sRoot.empty() )
		FILEMAN->Mount( "dir", sRoot, "/" );
	FILEMAN->Mount( "dir", "/", "/@host" );
}

CStdString HostFile( const std::string &sPath )
{
	return "/@host" + HostAbsolutePath( sPath );
}

// Needs no engine root, so only "/@host" is mounted. A refusal is the answer asked for and goes to
// standard output, with exit code 1.
int Check( const std::string &sZip )
{
	MountFileSystem( "" );
	UserPackManager packs;
	CStdString sError;
	const CStdString sPath = HostFile( sZip );
	if( !packs.IsPackAddable( sPath, sError ) )
	{
		printf( "%s\n", sError.c_str() );
		return 1;
	}
	printf( "%s\n", packs.GetPackMountPoint( sPath ).c_str() );
	return 0;
}

int Install( const std::string &sZip, const EngineOptions &opts )
{
	MountFileSystem( opts.m_sRoot );
	if( HOOKS == nullptr )
		HOOKS = ArchHooks::Create();
	UserPackManager packs;
	const CStdString sPath = HostFile( sZip );
	const CStdString sName = Basename( sPath );
	CStdString sError;
	// The name is tested before the zip's contents, and the first test to fail leaves its reason
	// in sError. Nothing is transferred until both pass.
	if( !packs.IsPackTransferable( sName, sPath, sError ) || !packs.IsPackAddable( sPath, sError ) )
	{
		fprintf( stderr, "Could not add pack to machine:\n%s\n", sError.c_str() );
		return 1;
	}
	if( !packs.TransferPack( sPath, sName, nullptr, sError ) )
	{
		fprintf( stderr, "Transfer error:\n%s\n", sError.c_str() );
		return 1;
	}
	printf( "installed %s%s\n", UserPackManager::USER_PACK_FOLDER, sName.c_str() );
	return 0;
}

int List( const EngineOptions &opts )
{
	MountFileSystem( opts.m_sRoot );
	UserPackManager packs;
	std::vector<CStdString> asPacks;
	packs.GetUserPacks( asPacks );
	for( const CStdString &s: asPacks )
		printf( "%s\n", s.c_str() );
	return 0;
}
}

int PackCommand( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	if( args.empty() )
		return CoreToolUsage( PACK_USAGE );
	const std::string sVerb = args[0];
	args.erase( args.begin() );
	if( sVerb == "check" && args.size() == 1 )
		return Check( args[0] );

	// The options may come before or after the zip.
	EngineOptions opts;
	std::vector<std::string> asRest;
	// Each pass moves at least one leftover argument to asRest, so the loop ends. For "install
	// a.zip --root D", asRest ends up holding just a.zip.
	while( !args.empty() )
	{
		opts.Parse( args );
		if( !args.empty() )
		{
			asRest.push_back( args[0] );
			args.erase( args.begin() );
		}
	}
	CStdString sError;
	if( (sVerb == "install" || sVerb == "list") && !opts.CheckRoot( sError ) )
	{
		fprintf( stderr, "%s\n", sError.c_str() );
		return 1;
	}
	if( sVerb == "install" && asRest.size() == 1 )
		return Install( asRest[0], opts );
	if( sVerb == "list" && asRest.empty() )
		return List( opts );
	return CoreToolUsage( PACK_USAGE );
}
