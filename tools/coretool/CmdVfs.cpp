// The virtual file system from the command line: mount drivers, then run one
// file operation through them.
#include "CoreTool.h"
#include "core/global.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

#include <memory>

namespace
{
const char *const USAGE =
	"vfs [--mount|--mount-end TYPE:ROOT:MOUNTPOINT]... [--unmount TYPE:ROOT:MOUNTPOINT]... OP\n"
	"    OP: write PATH TEXT | cat PATH | ls [--dirs] [--with-path] MASK | type PATH (0 file, 1 folder, 2 none)\n"
	"        | size PATH | hash PATH | hash-dir DIR/ | rm PATH | mv OLD NEW | cp SRC DST | mkdir DIR | mounts";

// "type:root:mountpoint"; the root may hold colons of its own.
bool SplitMount( const std::string &s, CStdString &sType, CStdString &sRoot, CStdString &sMountPoint )
{
	// The outer colons divide the text: "dir:/a:b:/" has its first at 3 and its last at 8, giving
	// type "dir", root "/a:b" and mount point "/". A mount point therefore cannot hold a colon.
	// With one colon both searches meet at the same place, and the text is refused.
	const size_t iFirst = s.find( ':' ), iLast = s.rfind( ':' );
	if( iFirst == std::string::npos || iFirst == iLast )
		return false;
	sType = s.substr( 0, iFirst );
	sRoot = s.substr( iFirst + 1, iLast - iFirst - 1 );
	sMountPoint = s.substr( iLast + 1 );
	return true;
}

int Fail( const CStdString &sError )
{
	fprintf( stderr, "%s\n", sError.c_str() );
	return 1;
}

// Why an operation on sPath was refused, as far as the file system shows.
CStdString Why( const CStdString &sPath )
{
	// Called after an operation has failed, it judges by the state of the path at that moment,
	// since Remove and Move are used here only as true or false.
	if( !FILEMAN->DoesFileExist( sPath ) )
		return "no such file or folder";
	return "the file system that holds it refused";
}

// Opens sPath to read, or says why not.
bool OpenToRead( const CStdString &sPath, RageFile &f, CStdString &sError )
{
	// On success f is left open for the caller; sError is set only on failure.
	if( f.Open( sPath ) )
		return true;
	sError = ssprintf( "cannot read \"%s\": %s", sPath.c_str(), f.GetError().c_str() );
	return false;
}

int RunOp( const std::vector<std::string> &args )
{
	// The caller makes sure args is not empty. Each operation checks its name together with its
	// argument count, so a known name with the wrong count falls through to the usage text at the
	// end.
	const std::string &sOp = args[0];
	const size_t n = args.size();
	CStdString sError;
	if( sOp == "write" && n == 3 )
	{
		RageFile f;
		// The chain stops at the first step that fails, and f then supplies the reason. Flush is
		// part of it so that a late write error is not missed.
		if( !f.Open( args[1], RageFile::WRITE ) || f.Write( args[2] ) == -1 || f.Flush() == -1 )
			return Fail( ssprintf( "cannot write \"%s\": %s", args[1].c_str(), f.GetError().c_str() ) );
		return 0;
	}
	if( sOp == "cat" && n == 2 )
	{
		RageFile f;
		CStdString s;
		if( !OpenToRead( args[1], f, sError ) )
			return Fail( sError );
		if( f.Read( s, -1 ) == -1 )
			return Fail( ssprintf( "cannot read \"%s\": %s", args[1].c_str(), f.GetError().c_str() ) );
		// Written by length, as a file may hold NUL bytes.
		fwrite( s.data(), 1, s.size(), stdout );
		return 0;
	}
	if( sOp == "ls" && n >= 2 )
	{
		bool bDirs = false, bWithPath = false;
		// Only the arguments between "ls" and the last one are options; the last is taken as MASK
		// whatever it looks like, so "ls --dirs" lists with the mask "--dirs".
		for( size_t i = 1; i + 1 < n; ++i )
		{
			if( args[i] == "--dirs" ) bDirs = true;
			else if( args[i] == "--with-path" ) bWithPath = true;
			else return CoreToolUsage( USAGE );
		}
		std::vector<CStdString> asOut;
		FILEMAN->GetDirListing( args[n - 1], asOut, bDirs, bWithPath );
		for( const CStdString &s: asOut )
			printf( "%s\n", s.c_str() );
		return 0;
	}
	if( sOp == "type" && n == 2 ) { printf( "%d\n", (int) FILEMAN->GetFileType( args[1] ) ); return 0; }
	if( (sOp == "size" || sOp == "hash") && n == 2 )
	{
		// Both answer -1 for a file that cannot be read: say why instead.
		RageFile f;
		if( !OpenToRead( args[1], f, sError ) )
			return Fail( sError );
		// The open was only a probe; the size and the hash are asked of the manager by path.
		f.Close();
		if( sOp == "size" )
			printf( "%d\n", FILEMAN->GetFileSizeInBytes( args[1] ) );
		else
			printf( "%u\n", FILEMAN->GetFileHash( args[1] ) );
		return 0;
	}
	if( sOp == "hash-dir" && n == 2 )
	{
		// Checked first so that a file or a missing path gives an error instead of a number.
		if( FILEMAN->GetFileType( args[1] ) != TYPE_DIR )
			return Fail( ssprintf( "cannot hash \"%s\": not a folder", args[1].c_str() ) );
		printf( "%u\n", GetHashForDirectory( args[1] ) );
		return 0;
	}
	// Only the chosen side of ?: is evaluated, so Why runs just when the removal has failed.
	if( sOp == "rm" && n == 2 )
		return FILEMAN->Remove( args[1] ) ? 0 : Fail( ssprintf( "cannot remove \"%s\": %s", args[1].c_str(), Why( args[1] ).c_str() ) );
	if( sOp == "mv" && n == 3 )
		return FILEMAN->Move( args[1], args[2] ) ? 0 : Fail( ssprintf( "cannot move \"%s\" to \"%s\": %s",
			args[1].c_str(), args[2].c_str(), Why( args[1] ).c_str() ) );
	if( sOp == "mkdir" && n == 2 )
		return FILEMAN->CreateDir( args[1] ) ? 0 : Fail( ssprintf( "cannot create the folder \"%s\": no writable file system there took it", args[1].c_str() ) );
	if( sOp == "cp" && n == 3 )
	{
		// FileCopy has finished before the message is built, so sError holds its reason by then.
		return FileCopy( args[1], args[2], sError ) ? 0 : Fail( ssprintf( "cannot copy \"%s\" to \"%s\": %s",
			args[1].c_str(), args[2].c_str(), sError.c_str() ) );
	}
	if( sOp == "mounts" && n == 1 )
	{
		// Runs after the mount options have been applied, so it shows their combined result.
		std::vector<RageFileManager::DriverLocation> aMounts;
		FILEMAN->GetLoadedDrivers( aMounts );
		for( const auto &m: aMounts )
			printf( "%s ..... %s ..... %s\n", m.m_sType.c_str(), m.m_sRoot.c_str(), m.m_sMountPoint.c_str() );
		return 0;
	}
	return CoreToolUsage( USAGE );
}

int Vfs( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	// The log is made first and, as the earlier local, outlives the file manager.
	std::unique_ptr<RageLog> pLog( new RageLog );
	LOG = pLog.get();
	std::unique_ptr<RageFileManager> pFileMan( new RageFileManager( "coretool" ) );
	FILEMAN = pFileMan.get();

	// -1 stands for "no result yet". The values set below are exit statuses of 0 or more, so any
	// of them ends the option loop and skips the operation.
	int iRet = -1;
	// Options take effect in the order given, so an --unmount acts on the mounts before it. Each
	// needs a value, hence the size test: a lone "--mount" is left for RunOp, which answers with
	// the usage text.
	while( args.size() >= 2 && iRet == -1 )
	{
		const std::string sOpt = args[0];
		if( sOpt != "--mount" && sOpt != "--mount-end" && sOpt != "--unmount" )
			break;
		CStdString sType, sRoot, sMountPoint;
		if( !SplitMount( args[1], sType, sRoot, sMountPoint ) )
			iRet = CoreToolUsage( USAGE );
		else if( sOpt == "--unmount" )
			FILEMAN->Unmount( sType, sRoot, sMountPoint );
		else if( !FILEMAN->Mount( sType, sRoot, sMountPoint, sOpt == "--mount-end" ) )
			iRet = Fail( ssprintf( "cannot mount \"%s\" (%s) at \"%s\"", sRoot.c_str(), sType.c_str(), sMountPoint.c_str() ) );
		// Drops the option and its value, so args[0] is the next option or the operation.
		args.erase( args.begin(), args.begin() + 2 );
	}
	if( iRet == -1 )
		iRet = args.empty() ? CoreToolUsage( USAGE ) : RunOp( args );

	// The global is cleared before the manager is destroyed, and LOG stays set until that is done,
	// so the manager's destructor can still log.
	FILEMAN = nullptr;
	pFileMan.reset();
	LOG = nullptr;
	return iRet;
}
CoreToolCommand g_Vfs( "vfs", USAGE, Vfs );
}
