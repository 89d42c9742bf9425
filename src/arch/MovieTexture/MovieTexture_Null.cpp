/*
 * Builds a small all-zero texture entirely in its constructor, sizes and frame rects included, and
 * keeps only the handle afterwards.
 */
#include "arch/MovieTexture/MovieTexture_Null.h"
#include "display/RageDisplay.h"
#include "display/RageSurface.h"
#include "core/RageLog.h"
#include <cstring>

MovieTexture_Null::MovieTexture_Null( const RageTextureID &id ):
	RageMovieTexture( id )
{
	if( LOG )
		LOG->Trace( "MovieTexture_Null::MovieTexture_Null(ID)" );
	m_iSourceWidth = m_iImageWidth = m_iTextureWidth = 64;
	m_iSourceHeight = m_iImageHeight = m_iTextureHeight = 64;
	m_iFramesWide = m_iFramesHigh = 1;
	BuildFrameRects();

	// RGBA4 comes first as the smaller format; the assertion fails only when the display has
	// neither.
	const PixelFormat pf = DISPLAY->SupportsTextureFormat( FMT_RGBA4 ) ? FMT_RGBA4 : FMT_RGBA8;
	ASSERT_M( DISPLAY->SupportsTextureFormat( pf ), "DISPLAY->SupportsTextureFormat(pixfmt)" );
	const PixelFormatDesc *pDesc = DISPLAY->GetPixelFormatDesc( pf );
	RageSurface *pImg = CreateSurface( 64, 64, pDesc->bpp, pDesc->masks[0], pDesc->masks[1], pDesc->masks[2], pDesc->masks[3] );
	// Zero in every channel, alpha included, makes the texture fully transparent.
	memset( pImg->pixels, 0, size_t( pImg->pitch ) * pImg->h );
	m_uTexHandle = DISPLAY->CreateTexture( pf, pImg, false );
	// No later frame will be uploaded, so the surface is not kept.
	delete pImg;
}

MovieTexture_Null::~MovieTexture_Null()
{
	if( m_uTexHandle ) // 0 after the renderer lost its textures
		DISPLAY->DeleteTexture( m_uTexHandle );
}
