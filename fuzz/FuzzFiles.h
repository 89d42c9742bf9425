#ifndef FUZZ_FILES_H
#define FUZZ_FILES_H
// Shared by the fuzz targets that load from the memory file system: the
// fatal-error handler that makes any fatal error a finding, and writing a
// file there.
#include "core/global.h"
#include "files/RageFile.h"
#include <cstdio>
#include <cstdlib>
#include <string>

inline void FuzzAbort( const CStdString &sError )
{
	fprintf( stderr, "fatal: %s\n", sError.c_str() );
	abort();
}

inline void FuzzWriteFile( const CStdString &sPath, const std::string &sContents )
{
	RageFile f;
	if( f.Open( sPath, RageFile::WRITE ) )
		f.Write( sContents );
}

#endif
