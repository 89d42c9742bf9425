#ifndef RAGE_FILE_HELPERS_H
#define RAGE_FILE_HELPERS_H

// File helpers over FILEMAN: listings, types, hashes, contents, copies and
// removal of folders.  With no FILEMAN they find nothing.

#include "core/global.h"
#include <functional>

class RageFileBasic;

// Helpers over FILEMAN (false, -1 or nothing when there is none).
void GetDirListing( const CStdString &sMask, std::vector<CStdString> &asAddTo, bool bOnlyDirs = false, bool bReturnPathToo = false );
bool DoesFileExist( const CStdString &sPath );
bool IsAFile( const CStdString &sPath );
bool IsADirectory( const CStdString &sPath );
// True for "", a missing path and a folder whose listing is empty.
bool DirectoryIsEmpty( const CStdString &sPath );
void FlushDirCache( const CStdString &sPath = "" );
unsigned GetFileHash( const CStdString &sPath );
inline unsigned GetHashForFile( const CStdString &sPath ) { return GetFileHash( sPath ); }
// An alias of GetFileHash: it changes whenever the file changes.
inline unsigned GetFileChangeHash( const CStdString &sPath ) { return GetFileHash( sPath ); }
// CRC-32 of the path plus the hash of every entry listed in it (32-bit sums).
unsigned GetHashForDirectory( const CStdString &sDir );

// The whole file, or only its first line (line end removed).
bool GetFileContents( const CStdString &sPath, CStdString &sOut, bool bOneLine = false );
// Writes sContents to sPath + ".new" (replacing one a cut-short save left),
// syncs it to the disk, then moves it over sPath and syncs the folder, so a
// crash, a power cut or a full disk never leaves a half-written file in
// place of a good one.
// On failure the old file is untouched and sError says why (the open's
// error when bOpenFailed is set).
bool WriteFileSafely( const CStdString &sPath, const CStdString &sContents, CStdString &sError, bool *pbOpenFailed = nullptr );
// The contents of a file too large to hold whole, written in pieces as they
// are made: handed the open file, false when a write failed.
typedef std::function<bool( RageFileBasic &f )> FileContentsWriter;
// The same safe save, of contents the writer gives.
bool WriteFileSafely( const CStdString &sPath, const FileContentsWriter &fnWrite, CStdString &sError, bool *pbOpenFailed = nullptr );
// A copy made the same way (the copy's ".new", synced, then renamed), so a
// backup is either the old one or a whole copy of sFrom.
bool CopyFileSafely( const CStdString &sFrom, const CStdString &sTo, CStdString &sError );
// The first half of WriteFileSafely: sPath itself is replaced (one left
// there is removed first), written, synced and closed; on failure it is
// removed. No rename.
bool WriteFileSynced( const CStdString &sPath, const CStdString &sContents, CStdString &sError, bool *pbOpenFailed = nullptr );
bool WriteFileSynced( const CStdString &sPath, const FileContentsWriter &fnWrite, CStdString &sError, bool *pbOpenFailed = nullptr );

// A plug-in called just before each step of a save that must survive being
// cut short ("remove", "open", "write half", "flush", "move", "moved",
// "sign", "mkdir"), with the path the step works on: tests stop the program there
// and look at what is left. None by default; the saves above and the
// profile's call it.
typedef void (*FileWriteStepFn)( const char *szStep, const CStdString &sPath );
// Tests only: the engine runs the saves without a step hook.
void SetFileWriteStepFn( FileWriteStepFn fn );
void FileWriteStep( const char *szStep, const CStdString &sPath );
// Follows ".redir" files: each names its target relative to its own folder.
CStdString DerefRedir( const CStdString &sPath );
// How many redirects in a row any redirect-following look-up follows; a
// longer chain is taken for a loop.
const int MAX_REDIRECT_DEPTH = 100;

// Called on the copying thread after each block; it may call CancelFileCopy.
typedef std::function<void( unsigned long iBytesCopied, unsigned long iTotalBytes )> FileCopyProgress;
bool FileCopy( const CStdString &sSrcFile, const CStdString &sDstFile );
bool FileCopy( const CStdString &sSrcFile, const CStdString &sDstFile, CStdString &sError, FileCopyProgress pProgress = nullptr );
// 32 KB blocks, then a flush of the destination; bReadError tells which side
// failed.
bool FileCopy( RageFileBasic &in, RageFileBasic &out, CStdString &sError, FileCopyProgress pProgress = nullptr, bool *bReadError = nullptr );
// Makes a running FileCopy stop with "Cancelled by user".
void CancelFileCopy();
// sDir must end in "/"; true when the folder itself was removed. Links in
// it are removed, never followed.
bool DeleteRecursive( const CStdString &sDir );

#endif
