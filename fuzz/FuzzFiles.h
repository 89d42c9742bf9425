#ifndef FUZZ_FILES_H
#define FUZZ_FILES_H
// Shared by the fuzz targets that load from the memory file system: the
// fatal-error handler that makes any fatal error a finding, and writing a
// file or a patterned PNG picture there.
#include "core/global.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Save_PNG.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "files/RageFile.h"
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <string>

inline void FuzzAbort( const CStdString &sError )
{
	fprintf( stderr, "fatal: %s\n", sError.c_str() );
	abort();
}

// Once per process: fatal errors become findings, and the engine logs.
inline void FuzzInitLog()
{
	static std::unique_ptr<RageLog> pLog;
	if( pLog )
		return;
	SetFatalErrorHandler( FuzzAbort );
	pLog.reset( new RageLog );
	LOG = pLog.get();
}

inline void FuzzWriteFile( const CStdString &sPath, const std::string &sContents )
{
	RageFile f;
	if( f.Open( sPath, RageFile::WRITE ) )
		f.Write( sContents );
}

inline void FuzzWritePNG( const CStdString &sPath, int iWidth, int iHeight )
{
	std::unique_ptr<RageSurface> pImg( CreateSurface( iWidth, iHeight, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
	for( int i = 0; i < pImg->pitch * pImg->h; ++i )
		pImg->pixels[i] = uint8_t( i * 37 );
	RageFile f;
	CStdString sError;
	if( f.Open( sPath, RageFile::WRITE ) )
		SavePNG( pImg.get(), f, sError );
}

#endif
