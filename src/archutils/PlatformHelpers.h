#ifndef PLATFORM_HELPERS_H
#define PLATFORM_HELPERS_H

// Small operating-system helpers. The Windows-only lookups (file versions,
// system files, the registry) have no Linux counterpart: they answer "not
// available" in the way their callers already allow for.

#include "core/global.h"
#include <sys/types.h>

// The formatted text, a blank and the system's text for errno code iErr in
// parentheses.
CStdString FormatSystemError( int iErr, const char *fmt, ... ) PRINTF(2,3);

bool GetFileVersion( const CStdString &sFile, CStdString &sOut );                 // always false
CStdString FindSystemFile( const CStdString &sFile );                              // always ""
bool GetRegValue( const CStdString &sKey, const CStdString &sName, CStdString &sVal ); // always false
// Appends nothing; false.
bool GetRegSubKeys( const CStdString &sKey, std::vector<CStdString> &asList, const CStdString &sRegex = ".*", bool bReturnPathToo = true );

// The executable of a process; on failure sOut holds the reason.
bool GetProcessFileName( pid_t iProcessID, CStdString &sOut );
// This program's own executable, "" when it cannot be read.
CStdString GetExecutablePath();

// The writable user data folder, with a trailing slash: $TREVALION_HOME, else
// $XDG_DATA_HOME/trevalion, else ~/.local/share/trevalion.
CStdString GetUserDataDir();
// write() until all is written or an error other than EINTR; safe in a
// signal handler.
void WriteFully( int iFD, const void *pData, size_t iSize );

// Creates a host folder and its parents; true when it exists afterwards.
// Safe in a signal handler.
bool CreateHostDirectories( const char *szPath );

#endif
