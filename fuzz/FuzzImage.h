#ifndef FUZZ_IMAGE_H
#define FUZZ_IMAGE_H

// Shared by the image reader targets: the readers open files, so each input
// is written to a private temporary file on a file system over the host root.
// A reader must never fail in a way other than its result; a surface it
// returns must be whole.

#include "core/global.h"
#include "files/RageFileManager.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Load.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

typedef ImageLoadResult (*FuzzImageLoader)( const CStdString &, RageSurface *&, bool, CStdString & );

// The input written to the private file; its path.
inline const std::string &FuzzImageFile( const uint8_t *pData, size_t iSize )
{
	static const std::string s_sPath = [] {
		FILEMAN = new RageFileManager( "fuzz" );
		FILEMAN->Mount( "dir", "/", "/" );
		char szTemplate[] = "/tmp/fuzz-image-XXXXXX";
		const int iFD = mkstemp( szTemplate );
		CHECK( iFD != -1 );
		close( iFD );
		return std::string( szTemplate );
	}();

	FILE *f = fopen( s_sPath.c_str(), "wb" );
	CHECK( f != nullptr );
	CHECK( fwrite( pData, 1, iSize, f ) == iSize );
	fclose( f );
	return s_sPath;
}

inline int FuzzImageReader( FuzzImageLoader pLoader, const uint8_t *pData, size_t iSize )
{
	const std::string &sPath = FuzzImageFile( pData, iSize );
	for( bool bHeaderOnly: { false, true } )
	{
		RageSurface *pImg = nullptr;
		CStdString sError;
		const ImageLoadResult ret = pLoader( sPath, pImg, bHeaderOnly, sError );
		CHECK( (ret == LOAD_OK) == (pImg != nullptr) );
		CHECK( ret == LOAD_OK || !sError.empty() );
		if( pImg == nullptr || pImg->pixels == nullptr )
		{
			delete pImg;
			continue;
		}
		CHECK( pImg->w > 0 && pImg->h > 0 && pImg->pitch >= pImg->w * pImg->format->BytesPerPixel );
		CHECK( (pImg->format->BytesPerPixel == 1) == (pImg->format->palette != nullptr) );
		// Touch every byte, so that a short buffer shows under the sanitizer.
		unsigned iSum = 0;
		for( int i = 0; i < pImg->pitch * pImg->h; ++i )
			iSum += pImg->pixels[i];
		(void) iSum;
		delete pImg;
	}
	return 0;
}

#endif
