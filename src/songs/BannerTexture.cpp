/*
 * Uploads a banner's reduced image to the display as a texture. Create takes the image from the
 * banner cache and keeps a share of it; Destroy frees the display's texture but not the image, so
 * Reload can run the two in turn and upload again.
 */
#include "core/global.h"
#include "songs/BannerTexture.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "display/RageSurfaceUtils_Zoom.h"
#include "songs/BannerCache.h"
#include <algorithm>

BannerTexture::BannerTexture( const RageTextureID &id, const CStdString &sBannerPath, int iSourceWidth, int iSourceHeight ):
	RageTexture( id ),
	m_sBannerPath( sBannerPath )
{
	// The size before reduction; Create sets the texture and image sizes from the reduced copy.
	m_iSourceWidth = iSourceWidth;
	m_iSourceHeight = iSourceHeight;
	Create();
}

BannerTexture::~BannerTexture()
{
	Destroy();
}

void BannerTexture::Reload()
{
	Destroy();
	Create();
}

void BannerTexture::Destroy()
{
	// After Invalidate the handle is 0, so there is nothing to delete.
	if( m_uTexHandle != 0 && DISPLAY != nullptr )
		DISPLAY->DeleteTexture( m_uTexHandle );
	m_uTexHandle = 0;
}

void BannerTexture::Create()
{
	// The texture always uses the entry's current image; a scaled image
	// replaces the entry's, so the next texture need not scale again.
	std::shared_ptr<RageSurface> pImg = BANNERCACHE->GetCachedImage( m_sBannerPath );
	if( pImg == nullptr )
		pImg = m_pImage;
	ASSERT_M( pImg != nullptr, "img" );

	const int iMax = DISPLAY->GetMaxTextureSize();
	if( iMax < pImg->w || iMax < pImg->h )
	{
		LOG->Warn( "Converted %s at runtime", GetID().filename.c_str() );
		RageSurface *pScaled = nullptr;
		RageSurfaceUtils::ConvertSurface( pImg.get(), pScaled, pImg->w, pImg->h, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 );
		// With a limit of 128, a 256x64 image becomes 128x64. pScaled is a separate surface, so
		// textures sharing the old image are unaffected.
		RageSurfaceUtils::Zoom( pScaled, std::min( pImg->w, iMax ), std::min( pImg->h, iMax ) );
		pImg.reset( pScaled );
		BANNERCACHE->ReplaceCachedImage( m_sBannerPath, pImg );
	}
	m_pImage = pImg;

	ASSERT_M( pImg->w == NextPowerOfTwo( pImg->w ), "img->w == power_of_two(img->w)" );
	ASSERT_M( pImg->h == NextPowerOfTwo( pImg->h ), "img->h == power_of_two(img->h)" );
	m_iTextureWidth = m_iImageWidth = pImg->w;
	m_iTextureHeight = m_iImageHeight = pImg->h;

	// A scaled image is 32-bit by now and takes the second format, like the 16-bit copies.
	PixelFormat pf = pImg->format->BitsPerPixel == 8 ? FMT_PAL : FMT_RGB5A1;
	if( !DISPLAY->SupportsTextureFormat( pf ) )
		pf = FMT_RGBA4;
	ASSERT_M( DISPLAY->SupportsTextureFormat( pf ), "DISPLAY->SupportsTextureFormat(pf)" );

	m_uTexHandle = DISPLAY->CreateTexture( pf, pImg.get(), false );
	BuildFrameRects();
}
