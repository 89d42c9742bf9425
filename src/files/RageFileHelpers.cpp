/*
 * Free functions over FILEMAN and RageFile for queries, folder hashes, careful saving, copying,
 * redirects and deleting. A safe save goes from WriteFileSafely to WriteFileSynced, which writes a
 * ".new" file through the caller's writer, and a move then puts it in place of the old file.
 * FileWriteStep announces the stages to an optional hook. The hook and the copy's cancel flag are
 * the state shared between calls, and both are atomic. The simple queries accept a null FILEMAN;
 * the saving functions need a real one.
 */
#include "core/global.h"
#include "files/RageFileHelpers.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <atomic>

void GetDirListing( const CStdString &sMask, std::vector<CStdString> &asAddTo, bool bOnlyDirs, bool bReturnPathToo )
{
	if( FILEMAN )
		FILEMAN->GetDirListing( sMask, asAddTo, bOnlyDirs, bReturnPathToo );
}

// Without FILEMAN these three answer false.
bool DoesFileExist( const CStdString &sPath ) { return FILEMAN && FILEMAN->DoesFileExist( sPath ); }
bool IsAFile( const CStdString &sPath ) { return FILEMAN && FILEMAN->IsAFile( sPath ); }
bool IsADirectory( const CStdString &sPath ) { return FILEMAN && FILEMAN->IsADirectory( sPath ); }

bool DirectoryIsEmpty( const CStdString &sPath )
{
	// A missing folder counts as empty, and so does an empty path.
	if( sPath.empty() || !DoesFileExist( sPath ) )
		return true;
	std::vector<CStdString> asFiles;
	GetDirListing( sPath.back() == '/' ? sPath + "*" : sPath + "/*", asFiles );
	return asFiles.empty();
}

void FlushDirCache( const CStdString &sPath )
{
	if( FILEMAN )
		FILEMAN->FlushDirCache( sPath );
}

unsigned GetFileHash( const CStdString &sPath )
{
	// Without FILEMAN the result is 0xFFFFFFFF.
	return FILEMAN ? FILEMAN->GetFileHash( sPath ) : (unsigned) -1;
}

unsigned GetHashForDirectory( const CStdString &sDir )
{
	// The hashes are added to this, wrapping at 32 bits, so the order of the entries doesn't
	// matter. A folder without entries gives just the CRC of its name.
	unsigned iHash = GetStringCRC32( sDir );
	if( FILEMAN == nullptr )
		return iHash;
	{
		std::vector<CStdString> asNames;
		std::vector<unsigned> aiHashes;
		if( FILEMAN->GetFolderHashes( sDir, asNames, aiHashes ) )
		{
			for( unsigned i: aiHashes )
				iHash += i;
			return iHash;
		}
	}
	std::vector<CStdString> asEntries;
	// sDir must end in a slash: "Songs" would give the mask "Songs*", which matches names beside
	// the folder instead of inside it.
	GetDirListing( sDir + "*", asEntries, false, true );
	if( asEntries.empty() )
		return iHash;
	// Every entry lies in the one folder the listing names.
	const size_t iSlash = asEntries[0].rfind( '/' );
	// From "Songs/Pack/a.sm" the folder is "Songs/Pack/", and erasing those 11 characters leaves
	// "a.sm" for GetFileHashes.
	const CStdString sFolder = iSlash == CStdString::npos ? CStdString() : asEntries[0].substr( 0, iSlash + 1 );
	for( CStdString &sEntry: asEntries )
		sEntry.erase( 0, sFolder.size() );
	std::vector<unsigned> aiHashes;
	FILEMAN->GetFileHashes( sFolder, asEntries, aiHashes );
	for( unsigned i: aiHashes )
		iHash += i;
	return iHash;
}

namespace
{
std::atomic<FileWriteStepFn> g_FileWriteStepFn( nullptr );
}

void SetFileWriteStepFn( FileWriteStepFn fn ) { g_FileWriteStepFn = fn; }

void FileWriteStep( const char *szStep, const CStdString &sPath )
{
	// Loaded once, so the pointer tested is the one called, even if another thread changes the
	// hook in between.
	if( FileWriteStepFn fn = g_FileWriteStepFn.load() )
		fn( szStep, sPath );
}

namespace
{
// In two halves, so that a stop between them leaves a half-written file.
bool WriteInHalves( RageFileBasic &f, const CStdString &sPath, const CStdString &sContents )
{
	// Seven bytes are written as 3 and then 4. Empty contents make two writes of 0 bytes and
	// succeed.
	const size_t iHalf = sContents.size() / 2;
	const size_t iRest = sContents.size() - iHalf;
	const bool bOK = f.Write( sContents.data(), iHalf ) == (int) iHalf;
	FileWriteStep( "write half", sPath );
	return bOK && f.Write( sContents.data() + iHalf, iRest ) == (int) iRest;
}
}

bool WriteFileSynced( const CStdString &sPath, const FileContentsWriter &fnWrite, CStdString &sError, bool *pbOpenFailed )
{
	if( pbOpenFailed )
		*pbOpenFailed = false;
	// One left by a save that was cut short is never the real file: it goes,
	// so that neither its permissions nor a link in its place decide where
	// this save's bytes end up.
	FileWriteStep( "remove", sPath );
	FILEMAN->Remove( sPath ); // also a link the listings do not show
	FileWriteStep( "open", sPath );
	RageFile f;
	if( !f.Open( sPath, RageFile::WRITE | RageFile::SLOW_FLUSH ) )
	{
		sError = f.GetError();
		if( pbOpenFailed )
			*pbOpenFailed = true;
		return false;
	}
	// The flush is skipped when the writer fails, so incomplete contents are not flushed as if
	// they were finished.
	bool bOK = fnWrite( f );
	FileWriteStep( "flush", sPath );
	bOK = bOK && f.Flush() != -1;
	sError = f.GetError();
	f.Close();
	// Closing can bring up an error that the flush did not, so the file is asked once more.
	if( bOK && !f.GetError().empty() )
	{
		bOK = false;
		sError = f.GetError();
	}
	// A writer may return false without any error on the file; callers still get a message.
	if( !bOK && sError.empty() )
		sError = "the file could not be written";
	if( !bOK )
		FILEMAN->Remove( sPath );
	return bOK;
}

bool WriteFileSynced( const CStdString &sPath, const CStdString &sContents, CStdString &sError, bool *pbOpenFailed )
{
	return WriteFileSynced( sPath, [&]( RageFileBasic &f ) { return WriteInHalves( f, sPath, sContents ); }, sError, pbOpenFailed );
}

bool WriteFileSafely( const CStdString &sPath, const FileContentsWriter &fnWrite, CStdString &sError, bool *pbOpenFailed )
{
	// Until the move, sPath is not touched: a failed write leaves the old file as it was.
	const CStdString sTemp = sPath + ".new";
	if( !WriteFileSynced( sTemp, fnWrite, sError, pbOpenFailed ) )
		return false;
	FileWriteStep( "move", sPath );
	if( !FILEMAN->Move( sTemp, sPath ) )
	{
		sError = "the new file could not replace the old one";
		// The old file stays, and the temporary one is not left lying about. *pbOpenFailed is
		// false here, which tells this case from a failed open.
		FILEMAN->Remove( sTemp );
		return false;
	}
	FileWriteStep( "moved", sPath );
	return true;
}

bool WriteFileSafely( const CStdString &sPath, const CStdString &sContents, CStdString &sError, bool *pbOpenFailed )
{
	// Must be the same name the other overload builds, so that the "write half" step reports the
	// file really being written.
	const CStdString sTemp = sPath + ".new";
	return WriteFileSafely( sPath, [&]( RageFileBasic &f ) { return WriteInHalves( f, sTemp, sContents ); }, sError, pbOpenFailed );
}

bool CopyFileSafely( const CStdString &sFrom, const CStdString &sTo, CStdString &sError )
{
	CStdString sContents;
	// The source is read whole into memory before anything is written, so a failed read leaves sTo
	// alone. Large files cost that much memory.
	if( !GetFileContents( sFrom, sContents ) )
	{
		sError = "the file could not be read";
		return false;
	}
	return WriteFileSafely( sTo, sContents, sError );
}

bool GetFileContents( const CStdString &sPath, CStdString &sOut, bool bOneLine )
{
	RageFile file;
	if( !file.Open( sPath ) )
	{
		if( LOG )
			LOG->Trace( "GetFileContents(%s): %s", sPath.c_str(), file.GetError().c_str() );
		return false;
	}
	// Only -1 is a failure; reading 0 bytes from an empty file succeeds.
	const int iGot = bOneLine ? file.GetLine( sOut ) : file.Read( sOut, -1 );
	if( iGot == -1 )
	{
		if( LOG )
			LOG->Trace( "GetFileContents(%s): %s", sPath.c_str(), file.GetError().c_str() );
		return false;
	}
	return true;
}

CStdString DerefRedir( const CStdString &sPathIn )
{
	CStdString sPath = sPathIn;
	// A chain that loops would never end; no real chain is this long.
	for( int i = 0; i < MAX_REDIRECT_DEPTH; ++i )
	{
		if( !GetExtension( sPath ).EqualsNoCase( "redir" ) )
			return sPath;
		CStdString sTarget;
		// A redirect that can't be read is returned itself, not the path the chain began with.
		if( !GetFileContents( sPath, sTarget, true ) )
			return sPath;
		sTarget.Trim();
		FixSlashes( sTarget );
		// Targets are relative to the redirect's own folder: "Songs/x/b.redir" holding
		// "../y/b.png" leads to "Songs/y/b.png". The result may be a redirect too, so the loop
		// tests it again.
		sPath = Dirname( sPath ) + sTarget;
		SimplifyPath( sPath );
	}
	if( LOG )
		LOG->Warn( "DerefRedir(%s): the redirects form a loop", sPathIn.c_str() );
	return sPath;
}

namespace
{
std::atomic<bool> g_bCancelFileCopy( false );
}

void CancelFileCopy()
{
	// Acts on a copy already running: FileCopy clears the flag when it starts and looks at it
	// after each block of up to 32 KB. There is one flag for all copies.
	g_bCancelFileCopy = true;
}

bool FileCopy( RageFileBasic &in, RageFileBasic &out, CStdString &sError, FileCopyProgress pProgress, bool *pbReadError )
{
	g_bCancelFileCopy = false;
	// May be negative when the size is unknown; progress then gets a total of 0.
	const int iTotal = in.GetFileSize();
	unsigned long iCopied = 0;
	bool bReadError = false;
	CStdString sErr;
	std::vector<char> buf( 1024 * 32 );
	for(;;)
	{
		const int iGot = in.Read( buf.data(), buf.size() );
		if( iGot == -1 )
		{
			sErr = ssprintf( "read error: %s", in.GetError().c_str() );
			bReadError = true;
			break;
		}
		if( iGot == 0 )
			break;
		if( out.Write( buf.data(), iGot ) == -1 )
		{
			sErr = ssprintf( "write error: %s", out.GetError().c_str() );
			break;
		}
		iCopied += iGot;
		if( pProgress )
			pProgress( iCopied, iTotal < 0 ? 0 : (unsigned long) iTotal );
		if( g_bCancelFileCopy )
		{
			g_bCancelFileCopy = false;
			sErr = "Cancelled by user";
			if( LOG )
				LOG->Trace( "Copying interrupted (%lu/%lu).", iCopied, iTotal < 0 ? 0ul : (unsigned long) iTotal );
			break;
		}
	}
	// Set before the flush, so a failed flush counts as a write error.
	if( pbReadError )
		*pbReadError = bReadError;
	if( !sErr.empty() )
	{
		sError = sErr;
		return false;
	}
	// Buffered bytes may fail only now, so success can't be reported earlier.
	if( out.Flush() == -1 )
	{
		sError = ssprintf( "write error: %s", out.GetError().c_str() );
		return false;
	}
	return true;
}

// Paths are case-insensitive and may be written relative to "/".
static bool SamePath( CStdString a, CStdString b )
{
	// The parameters are copies, so the callers' strings stay as they are. "/Save/A.ini" and
	// "save/a.ini" compare equal.
	for( CStdString *p: { &a, &b } )
	{
		FixSlashes( *p );
		SimplifyPath( *p );
		TrimLeft( *p, "/" );
	}
	return a.EqualsNoCase( b );
}

bool FileCopy( const CStdString &sSrcFile, const CStdString &sDstFile, CStdString &sError, FileCopyProgress pProgress )
{
	RageFile in;
	// Opened before the destination, so a missing source can't cost the caller an existing
	// destination file.
	if( !in.Open( sSrcFile, RageFile::READ ) )
	{
		sError = in.GetError();
		return false;
	}
	// Opening the destination would empty the source before it is read; the
	// file already holds what a copy would give.
	if( SamePath( sSrcFile, sDstFile ) )
		return true;
	RageFile out;
	if( !out.Open( sDstFile, RageFile::WRITE ) )
	{
		sError = out.GetError();
		return false;
	}
	if( FileCopy( in, out, sError, pProgress ) )
		return true;

	// A partial copy is worse than none.
	out.Close();
	FILEMAN->Remove( sDstFile );
	return false;
}

bool FileCopy( const CStdString &sSrcFile, const CStdString &sDstFile )
{
	CStdString sError;
	return FileCopy( sSrcFile, sDstFile, sError );
}

bool DeleteRecursive( const CStdString &sDir )
{
	// The slash is needed for the mask below and is cut off again for the last Remove.
	ASSERT( !sDir.empty() && sDir.back() == '/' );
	std::vector<CStdString> asEntries;
	// Without FILEMAN this finds nothing, so the loop never uses the null pointer.
	GetDirListing( sDir + "*", asEntries, false, true );
	for( const CStdString &sEntry: asEntries )
	{
		// Asked before the Remove, since a folder that is gone can't be told from a file. Asking
		// again afterwards shows whether it still has to be emptied.
		const bool bDir = IsADirectory( sEntry );
		// A folder goes at once when it is a link (as a link: what it leads
		// to is never emptied) or empty; else it is emptied first.
		FILEMAN->Remove( sEntry );
		if( bDir && IsADirectory( sEntry ) )
			DeleteRecursive( sEntry + "/" );
	}
	// The result is that of removing the folder itself; failures on single entries are not
	// reported.
	return FILEMAN != nullptr && FILEMAN->Remove( sDir.substr( 0, sDir.size() - 1 ) );
}
