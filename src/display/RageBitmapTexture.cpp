/*
 * Loads an image file, fits it to a power-of-two texture the display accepts, and uploads it.
 * Create does all the work for both the constructor and Reload, on a local copy of the texture's
 * identity that the image's transparency and the hint words adjust. Size is settled first, then
 * palette, pixel format and dithering, and last the padding and upload. The surface is freed once
 * uploaded, so a reload reads the file again. Size hints are applied after the upload and change
 * only the reported source size, not the pixels.
 */
#include "display/RageBitmapTexture.h"
#include "display/RageDisplay.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Load.h"
#include "display/RageSurfaceUtils.h"
#include "display/RageSurfaceUtils_Dither.h"
#include "display/RageSurfaceUtils_Palettize.h"
#include "display/RageSurfaceUtils_Zoom.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/RageMath.h"
#include "core/RageException.h"
#include "core/Regex.h"
#include <algorithm>
#include <cstdlib>

RageBitmapTexture::RageBitmapTexture( const RageTextureID &id ):
	RageTexture( id )
{
	Create();
}

RageBitmapTexture::~RageBitmapTexture()
{
	if( m_uTexHandle ) // 0 after the renderer lost its textures
		DISPLAY->DeleteTexture( m_uTexHandle );
}

void RageBitmapTexture::Reload()
{
	if( m_uTexHandle ) // 0 after the renderer lost its textures
		DISPLAY->DeleteTexture( m_uTexHandle );
	// Cleared before the new load, so the deleted handle can't be deleted a second time if Create
	// stops early.
	m_uTexHandle = 0;
	Create();
}

namespace
{
// The largest source size a name's "(res WxH)" may give: beyond any image
// the engine loads, and small enough that doubled sizes stay in range.
const int MAX_SIZE_HINT = 65536;

// A plain substring search: a word counts anywhere in the text, even inside a longer word, and
// szWord must be lower case because callers lower the hints first.
bool HasHint( const CStdString &sHints, const char *szWord )
{
	return sHints.find( szWord ) != CStdString::npos;
}

// The hint words of the name and the additional hints.
void ApplyHints( RageTextureID &actualID )
{
	CStdString sHints = actualID.filename + actualID.AdditionalHints;
	sHints.MakeLower();

	if( HasHint( sHints, "32bpp" ) )
		actualID.iColorDepth = 32;
	else if( HasHint( sHints, "16bpp" ) )
		actualID.iColorDepth = 16;
	if( HasHint( sHints, "dither" ) )
		actualID.bDither = true;
	if( HasHint( sHints, "stretch" ) )
		actualID.bStretch = true;
	if( HasHint( sHints, "mipmaps" ) )
		actualID.bMipMaps = true;
	// "nomipmaps" contains "mipmaps", so the test above matches it too; this one has to come
	// second to win.
	if( HasHint( sHints, "nomipmaps" ) )
		actualID.bMipMaps = false;
	// Shares 8 bits between gray and alpha: an opaque image gets 8 gray bits, one with on/off
	// transparency 7. This relies on Create having set iAlphaBits from the image beforehand.
	if( HasHint( sHints, "grayscale" ) )
		actualID.iGrayscaleBits = 8 - actualID.iAlphaBits;
	if( HasHint( sHints, "alphamap" ) )
		actualID.iGrayscaleBits = 0;
}

PixelFormat ChoosePixelFormat( const RageSurface *pImg, const RageTextureID &actualID )
{
	PixelFormat pf;
	if( pImg->format->BitsPerPixel == 8 && DISPLAY->SupportsTextureFormat( FMT_PAL ) )
		pf = FMT_PAL;
	else if( actualID.iColorDepth == 16 )
	{
		// Loss is how many of 8 bits the channel lacks, so a 4-bit alpha has a loss of 4 and gives
		// 8 - 4 = 4. The smaller of surface and identity decides: 0 or 1 bit fits RGB5A1, which
		// keeps more color, and 2 or more need RGBA4.
		const int iSurfaceAlphaBits = 8 - pImg->format->Loss[3];
		const int iAlphaBits = std::min( iSurfaceAlphaBits, actualID.iAlphaBits );
		pf = iAlphaBits >= 2 ? FMT_RGBA4 : FMT_RGB5A1;
	}
	else if( actualID.iColorDepth == 32 )
		pf = FMT_RGBA8;
	else
		RageFatalError( "Invalid color depth: %d bits", actualID.iColorDepth );

	// Falls back to 32-bit color if the display has it, otherwise to RGBA4, which isn't tested.
	if( !DISPLAY->SupportsTextureFormat( pf ) )
		pf = DISPLAY->SupportsTextureFormat( FMT_RGBA8 ) ? FMT_RGBA8 : FMT_RGBA4;
	return pf;
}
}

void RageBitmapTexture::Create()
{
	// Changes go to a copy; m_ID stays as requested, so Reload starts from the same settings.
	RageTextureID actualID = m_ID;
	ASSERT_M( actualID.filename != "", "actualID.filename != \"\"" );

	CStdString sError;
	RageSurface *pImg = LoadSurface( actualID.filename, sError );
	// An unreadable file becomes a 1x1 placeholder, which the minimum size below stretches to 8x8.
	if( pImg == nullptr )
		pImg = RageSurfaceUtils::MakePlaceholderSurface( 1, 1 );
	ASSERT_M( pImg != nullptr, "img != NULL" );

	// Comes before the trait scan, so the scan sees the image as the color key leaves it.
	if( actualID.bColorKey )
		RageSurfaceUtils::ApplyMagentaColorKey( pImg );

	const int iTraits = RageSurfaceUtils::FindSurfaceTraits( pImg );
	if( iTraits & RageSurfaceUtils::TRAIT_NO_TRANSPARENCY )
		actualID.iAlphaBits = 0;
	else if( iTraits & RageSurfaceUtils::TRAIT_BOOL_TRANSPARENCY )
		actualID.iAlphaBits = 1;

	ApplyHints( actualID );
	// An image that already has a palette keeps it; -1 turns grayscale off.
	if( actualID.iGrayscaleBits != -1 && pImg->format->BitsPerPixel == 8 )
		actualID.iGrayscaleBits = -1;

	// A limit that is not a power of two would let the rounded-up texture
	// pass it.
	const int iMaxSize = PowerOfTwoLimit( std::min( DISPLAY->GetMaxTextureSize(), actualID.iMaxSize ) );

	// Set from the file on every load, so the halving for "doubleres" doesn't build up over
	// reloads.
	m_iSourceWidth = pImg->w;
	m_iSourceHeight = pImg->h;
	// Each side is limited separately. A 1000x300 image with a limit of 512 becomes 512x300 in a
	// 512x512 texture, while the source size stays 1000x300.
	m_iImageWidth = std::min( m_iSourceWidth, iMaxSize );
	m_iImageHeight = std::min( m_iSourceHeight, iMaxSize );
	m_iTextureWidth = NextPowerOfTwo( m_iImageWidth );
	m_iTextureHeight = NextPowerOfTwo( m_iImageHeight );
	// Below 8 the image is stretched to fill the texture instead of padded: 4x100 gives an 8x128
	// texture and image.
	if( m_iTextureWidth < 8 || m_iTextureHeight < 8 )
	{
		actualID.bStretch = true;
		m_iTextureWidth = std::max( 8, m_iTextureWidth );
		m_iTextureHeight = std::max( 8, m_iTextureHeight );
	}
	ASSERT( m_iTextureWidth <= std::max( 8, iMaxSize ) );
	ASSERT( m_iTextureHeight <= std::max( 8, iMaxSize ) );

	if( actualID.bStretch )
	{
		m_iImageWidth = m_iTextureWidth;
		m_iImageHeight = m_iTextureHeight;
	}
	if( m_iImageWidth != pImg->w || m_iImageHeight != pImg->h )
		RageSurfaceUtils::Zoom( pImg, m_iImageWidth, m_iImageHeight );

	// Must precede the format choice, which goes by the surface's bit depth. Without palette
	// support the image stays in color.
	if( actualID.iGrayscaleBits != -1 && DISPLAY->SupportsTextureFormat( FMT_PAL ) )
	{
		RageSurface *pGray = RageSurfaceUtils::PalettizeToGrayscale( pImg, actualID.iGrayscaleBits, actualID.iAlphaBits );
		delete pImg;
		pImg = pGray;
	}

	const PixelFormat pf = ChoosePixelFormat( pImg, actualID );

	// Only the 16-bit formats are dithered. The target surface uses the texture format's own
	// masks, so the error is spread for the precision the texture will have.
	if( actualID.bDither && (pf == FMT_RGBA4 || pf == FMT_RGB5A1) )
	{
		const PixelFormatDesc *pDesc = DISPLAY->GetPixelFormatDesc( pf );
		RageSurface *pDithered = CreateSurface( pImg->w, pImg->h, pDesc->bpp,
			pDesc->masks[0], pDesc->masks[1], pDesc->masks[2], pDesc->masks[3] );
		RageSurfaceUtils::ErrorDiffusionDither( pImg, pDithered );
		delete pImg;
		pImg = pDithered;
	}

	RageSurfaceUtils::FixTransparentColor( pImg );
	// Depth and masks are passed unchanged, so only the dimensions change: a 512x300 image is
	// extended to its 512x512 texture.
	RageSurfaceUtils::ConvertSurface( pImg, m_iTextureWidth, m_iTextureHeight, pImg->format->BitsPerPixel,
		pImg->format->Mask[0], pImg->format->Mask[1], pImg->format->Mask[2], pImg->format->Mask[3] );

	m_uTexHandle = DISPLAY->CreateTexture( pf, pImg, actualID.bMipMaps );
	// Runs before the hints below alter the source size, so it sees the size read from the file.
	BuildFrameRects();
	delete pImg;

	// A size hint of the name itself: "(res 256x80)".
	static const Regex s_SizeHint( "\\([^\\)]*res ([0-9]+)x([0-9]+).*\\)" );
	std::vector<CStdString> asMatches;
	if( s_SizeHint.Compare( actualID.filename, asMatches ) )
	{
		ASSERT( asMatches.size() == 2 );
		// The digits come from a file name: a size of nothing, or one no
		// texture could have, is a mistake in the name, not a size.
		const long long iWidth = std::strtoll( asMatches[0].c_str(), nullptr, 10 );
		// strtoll stops at the largest value on overflow, so an overlong run of digits fails the
		// range check. If either side is out of range, both keep the file's size.
		const long long iHeight = std::strtoll( asMatches[1].c_str(), nullptr, 10 );
		if( iWidth >= 1 && iWidth <= MAX_SIZE_HINT && iHeight >= 1 && iHeight <= MAX_SIZE_HINT )
		{
			m_iSourceWidth = (int) iWidth;
			m_iSourceHeight = (int) iHeight;
		}
		else if( LOG )
			LOG->Warn( "RageBitmapTexture: ignoring the size hint %sx%s of '%s' (sizes are 1 to %i)",
				asMatches[0].c_str(), asMatches[1].c_str(), actualID.filename.c_str(), MAX_SIZE_HINT );
	}
	CStdString sHints = actualID.filename + actualID.AdditionalHints;
	sHints.MakeLower();
	// Applied after the size hint, so both can act: "(doubleres 512x256)" matches the pattern too
	// and ends as 256x128.
	if( HasHint( sHints, "doubleres" ) )
	{
		m_iSourceWidth /= 2;
		m_iSourceHeight /= 2;
	}

	CStdString sProperties = PixelFormatToString( pf ) + " ";
	if( actualID.iAlphaBits == 0 )
		sProperties += "opaque ";
	if( actualID.iAlphaBits == 1 )
		sProperties += "matte ";
	if( actualID.bStretch )
		sProperties += "stretch ";
	if( actualID.bDither )
		sProperties += "dither ";
	// Each word was added with a trailing space; this drops the last one. The format name always
	// supplies at least one.
	sProperties.erase( sProperties.size() - 1 );
	m_sProperties = sProperties;
	if( LOG )
		LOG->Trace( "RageBitmapTexture: Loaded '%s' (%ux%u); %s, source %d,%d;  image %d,%d.",
			actualID.filename.c_str(), (unsigned) m_iTextureWidth, (unsigned) m_iTextureHeight, sProperties.c_str(),
			m_iSourceWidth, m_iSourceHeight, m_iImageWidth, m_iImageHeight );
}
