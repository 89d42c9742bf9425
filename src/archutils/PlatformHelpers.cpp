/*
 * Wraps Linux calls for error text, process paths, the data folder, whole writes and folder
 * creation. GetExecutablePath builds on GetProcessFileName, which reports failures through
 * FormatSystemError; the other helpers stand alone and keep no state between calls.
 */
#include "core/global.h"
#include "archutils/PlatformHelpers.h"
#include "core/RageUtil.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

CStdString FormatSystemError( int iErr, const char *fmt, ... )
{
	va_list va;
	va_start( va, fmt );
	CStdString s = vssprintf( fmt, va );
	va_end( va );
	return s + " (" + strerror( iErr ) + ")";
}

bool GetFileVersion( const CStdString &sFile, CStdString &sOut ) { return false; }
CStdString FindSystemFile( const CStdString &sFile ) { return CStdString(); }
bool GetRegValue( const CStdString &sKey, const CStdString &sName, CStdString &sVal ) { return false; }
bool GetRegSubKeys( const CStdString &sKey, std::vector<CStdString> &asList, const CStdString &sRegex, bool bReturnPathToo ) { return false; }

bool GetProcessFileName( pid_t iProcessID, CStdString &sOut )
{
	const CStdString sLink = ssprintf( "/proc/%ld/exe", (long) iProcessID );
	char szBuf[4096];
	// readlink adds no terminating zero, so the text is taken by its returned length.
	const ssize_t iLen = readlink( sLink.c_str(), szBuf, sizeof(szBuf) - 1 );
	if( iLen < 0 )
	{
		sOut = FormatSystemError( errno, "readlink(%s)", sLink.c_str() );
		return false;
	}
	sOut.assign( szBuf, iLen );
	return true;
}

CStdString GetExecutablePath()
{
	CStdString sPath;
	if( !GetProcessFileName( getpid(), sPath ) )
		return CStdString();
	return sPath;
}

CStdString GetUserDataDir()
{
	CStdString sDir;
	const char *szHome = getenv( "TREVALION_HOME" );
	const char *szXdg = getenv( "XDG_DATA_HOME" );
	const char *szUser = getenv( "HOME" );
	// A variable that is set but empty counts as unset and falls through to the next choice.
	if( szHome && *szHome )
		sDir = szHome;
	else if( szXdg && *szXdg )
		sDir = CStdString( szXdg ) + "/trevalion";
	else
		sDir = CStdString( szUser && *szUser ? szUser : "." ) + "/.local/share/trevalion";
	if( sDir.empty() || sDir.back() != '/' )
		sDir += '/';
	return sDir;
}

void WriteFully( int iFD, const void *pData, size_t iSize )
{
	const char *p = (const char *) pData;
	while( iSize )
	{
		const ssize_t iGot = write( iFD, p, iSize );
		if( iGot < 0 && errno == EINTR )
			continue;
		if( iGot <= 0 )
			return;
		// write may take only part of the data; the loop goes on from the first byte not yet
		// written.
		p += iGot;
		iSize -= iGot;
	}
}

bool CreateHostDirectories( const char *szPath )
{
	char szPart[PATH_MAX];
	const size_t iLen = strlen( szPath );
	if( iLen >= sizeof(szPart) )
		return false;
	// Each prefix that ends at a slash or at the end is created in turn: "/a/b" gives "/a", then
	// "/a/b". mkdir failures are ignored, since a parent often exists already; the stat at the end
	// decides the result.
	for( size_t i = 1; i <= iLen; ++i )
	{
		if( i != iLen && szPath[i] != '/' )
			continue;
		memcpy( szPart, szPath, i );
		szPart[i] = 0;
		mkdir( szPart, 0777 );
	}
	struct stat st;
	return stat( szPath, &st ) == 0 && S_ISDIR( st.st_mode );
}
