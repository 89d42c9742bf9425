/*
 * Turns an image file into a surface by trying readers until one accepts the data. LoadSurface
 * starts with the reader the extension names, then goes through the rest in the set's alphabetical
 * order; TryOneFormat runs one reader and reports whether the search may go on. ReadImageFile
 * opens a file for a reader and hands out its surface on success.
 */
#include "core/global.h"
#include "display/RageSurface_Load.h"
#include "display/RageSurface_Load_BMP.h"
#include "display/RageSurface_Load_GIF.h"
#include "display/RageSurface_Load_JPEG.h"
#include "display/RageSurface_Load_PNG.h"
#include "display/RageSurface.h"
#include "files/RageFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <set>

namespace
{
// Null with sError set when this format did not give a surface; bKeepLooking
// says whether another format may still.
RageSurface *TryOneFormat( const CStdString &sPath, const CStdString &sFormat, bool bHeaderOnly, CStdString &sError, bool &bKeepLooking )
{
	typedef ImageLoadResult (*Loader)( const CStdString &, RageSurface *&, bool, CStdString & );
	static const struct { const char *szFormat; Loader pLoader; } aLoaders[] = {
		{ "png", LoadPNG }, { "gif", LoadGIF }, { "jpg", LoadJPEG }, { "bmp", LoadBMP },
	};
	Loader pLoader = nullptr;
	for( const auto &l: aLoaders )
		if( !sFormat.CompareNoCase( l.szFormat ) )
			pLoader = l.pLoader;
	// The format names in LoadSurface each need a row in the table; a name without one is passed
	// over.
	if( pLoader == nullptr )
	{
		sError = "Unsupported format";
		bKeepLooking = true;
		return nullptr;
	}

	RageSurface *pRet = nullptr;
	const ImageLoadResult result = pLoader( sPath, pRet, bHeaderOnly, sError );
	if( result == LOAD_OK )
	{
		ASSERT( pRet );
		return pRet;
	}
	if( LOG )
		LOG->Trace( "Format %s failed: %s", sFormat.c_str(), sError.c_str() );
	// A reader that knows the format but cannot decode the data ends the search, and its own
	// message is kept.
	bKeepLooking = result == LOAD_UNKNOWN_FORMAT;
	if( bKeepLooking )
		sError = "Unknown file format";
	return nullptr;
}
}

ImageLoadResult ReadImageFile( const CStdString &sPath, RageSurface *&pRet, CStdString &sError, const ImageReader &Read )
{
	pRet = nullptr;
	RageFile f;
	if( !f.Open( sPath ) )
	{
		sError = f.GetError();
		return LOAD_FAILED;
	}
	// LoadSurface passes the same sError from format to format, and ReadBMP takes a non-empty one
	// as a read error, so a message left by the previous attempt must go.
	sError = "";
	RageSurface *pImg = nullptr;
	const ImageLoadResult ret = Read( f, pImg, sError );
	if( ret != LOAD_OK )
	{
		delete pImg;
		return ret;
	}
	pRet = pImg;
	return LOAD_OK;
}

RageSurface *LoadSurface( const CStdString &sPath, CStdString &sError, bool bHeaderOnly )
{
	{
		RageFile f;
		if( !f.Open( sPath ) )
		{
			sError = f.GetError();
			return nullptr;
		}
	}

	std::set<CStdString> setFormats = { "bmp", "gif", "jpg", "png" };
	CStdString sExt = GetExtension( sPath );
	sExt.MakeLower();

	bool bKeepLooking = true;
	// erase returns 1 for a known extension, and removing the name keeps that format from being
	// tried twice.
	if( setFormats.erase( sExt ) )
	{
		if( RageSurface *pRet = TryOneFormat( sPath, sExt, bHeaderOnly, sError, bKeepLooking ) )
			return pRet;
	}

	for( const CStdString &sFormat: setFormats )
	{
		if( !bKeepLooking )
			break;
		if( RageSurface *pRet = TryOneFormat( sPath, sFormat, bHeaderOnly, sError, bKeepLooking ) )
		{
			if( LOG )
				LOG->Warn( "File \"%s\" is really %s", sPath.c_str(), sFormat.c_str() );
			return pRet;
		}
	}
	return nullptr;
}
