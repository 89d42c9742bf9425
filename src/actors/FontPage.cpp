/*
 * Turns the settings of one font page into a table of glyphs ready to draw. MapCharRange fills the
 * character-to-frame map while the font loads; Load then takes the texture, settles a width for
 * each frame and the vertical metrics, and copies the map. The glyphs are made in two passes that
 * must run in this order: BuildGlyphs trims each frame to its glyph's width, then WidenGlyphs
 * gives back part of the trimmed room. Each glyph keeps plain pointers to its page and texture, so
 * it must not outlive the page.
 */
#include "core/global.h"
#include "actors/FontPage.h"
#include "core/RageUtil.h"
#include "display/RageTexture.h"
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include "themes/FontCharmaps.h"
#include <algorithm>
#include <cmath>

CStdString FontPageConfig::MapCharRange( const CStdString &sMapping, int iOffset, int iFirstFrame, int iCount )
{
	if( sMapping.EqualsNoCase( "Unicode" ) )
	{
		if( iCount == -1 )
			return "Can't map all of Unicode to one font page";
		if( iCount > 16384 )
			return ssprintf( "Can't map %i glyphs to one font page", iCount );
		// For "Unicode" the offset is the first code point: offset 65, first frame 0 and count 3
		// map 65, 66 and 67 to frames 0, 1 and 2.
		for( int i = 0; i < iCount; ++i )
			m_CharToGlyphNo[wchar( iOffset + i )] = iFirstFrame + i;
		return CStdString();
	}

	CStdString sName = sMapping;
	sName.MakeLower();
	size_t iLength = 0;
	const wchar *pMap = FontCharmaps::Find( sName, &iLength );
	if( pMap == nullptr )
		return "Unknown mapping";
	if( iOffset > (int) iLength )
		return "Map overflow";
	const int iLeft = (int) iLength - iOffset;
	if( iCount == -1 )
		iCount = iLeft;
	if( iCount > iLeft )
		return "Map overflow";
	for( int i = 0; i < iCount; ++i )
	{
		const wchar c = pMap[iOffset + i];
		// A skipped entry still uses up its frame, so the characters after it keep their places in
		// the grid.
		if( c != FontCharmaps::M_SKIP )
			m_CharToGlyphNo[c] = iFirstFrame + i;
	}
	return CStdString();
}

FontPage::~FontPage()
{
	if( m_pTexture && TEXTUREMAN )
		TEXTUREMAN->UnloadTexture( m_pTexture );
}

void FontPage::Load( const FontPageConfig &cfg )
{
	m_sTexturePath = cfg.m_sTexturePath;
	RageTextureID id( cfg.m_sTexturePath );
	id.AdditionalHints = cfg.m_sTextureHints == "default" ? CStdString( "16bpp" ) : cfg.m_sTextureHints;
	m_pTexture = TEXTUREMAN->LoadTextureAndMarkUsed( id );

	const int iFrames = m_pTexture->GetNumFrames();
	m_iFrameWidth = m_pTexture->GetSourceWidth() / m_pTexture->GetFramesWide();
	m_iFrameHeight = m_pTexture->GetSourceHeight() / m_pTexture->GetFramesHigh();
	const int iDefaultWidth = cfg.m_iDefaultWidth == -1 ? m_iFrameWidth : cfg.m_iDefaultWidth;

	std::vector<int> aWidths( iFrames );
	for( int i = 0; i < iFrames; ++i )
	{
		auto it = cfg.m_GlyphWidths.find( i );
		// Pixels are added before scaling: a width of 10 with 2 added and a scale of 1.5 gives 18.
		int iWidth = it != cfg.m_GlyphWidths.end() ? it->second : iDefaultWidth;
		iWidth += cfg.m_iAddToAllWidths;
		if( cfg.m_fScaleAllWidthsBy != 1 )
			iWidth = (int) lroundf( iWidth * cfg.m_fScaleAllWidthsBy );
		aWidths[i] = iWidth;
	}

	m_CharToGlyphNo = cfg.m_CharToGlyphNo;

	m_iLineSpacing = cfg.m_iLineSpacing == -1 ? m_iFrameHeight : cfg.m_iLineSpacing;
	// By default the line is centred in the frame: frame height 32 and spacing 24 give baseline
	// 28, top 4 and height 24.
	const int iBaseline = cfg.m_iBaseline == -1 ? int( m_iFrameHeight * 0.5f + m_iLineSpacing / 2 ) : cfg.m_iBaseline;
	const int iTop = cfg.m_iTop == -1 ? int( m_iFrameHeight * 0.5f - m_iLineSpacing / 2 ) : cfg.m_iTop;
	m_iHeight = iBaseline - iTop;
	m_fVshift = (float) -iBaseline;
	m_iDrawExtraPixelsLeft = cfg.m_iDrawExtraPixelsLeft;
	m_iDrawExtraPixelsRight = cfg.m_iDrawExtraPixelsRight;

	BuildGlyphs( aWidths, cfg.m_iAdvanceExtraPixels );
	WidenGlyphs( cfg.m_iDrawExtraPixelsLeft, cfg.m_iDrawExtraPixelsRight );
}

float FontPage::TexelRatio() const
{
	return (float) m_pTexture->GetImageWidth() / m_pTexture->GetSourceWidth() / m_pTexture->GetTextureWidth();
}

void FontPage::BuildGlyphs( const std::vector<int> &aWidths, int iAdvanceExtraPixels )
{
	const float r = TexelRatio();
	m_aGlyphs.resize( aWidths.size() );
	for( size_t i = 0; i < aWidths.size(); ++i )
	{
		FontGlyph &g = m_aGlyphs[i];
		const RectF *pRect = m_pTexture->GetTextureCoordRect( (int) i );
		g.m_TexRect[0] = pRect->left; g.m_TexRect[1] = pRect->top;
		g.m_TexRect[2] = pRect->right; g.m_TexRect[3] = pRect->bottom;
		g.m_fWidth = (float) aWidths[i];
		g.m_iHadvance = aWidths[i] + iAdvanceExtraPixels;
		g.m_fHeight = (float) m_iFrameHeight;
		g.m_fHshift = 0;
		g.m_pPage = this;
		g.m_pTexture = m_pTexture;

		// Keep the trim even, so the glyph stays centred in its frame.
		int iChop = m_iFrameWidth - aWidths[i];
		// A frame of 32 and a width of 27 leave 5, which becomes 4: the glyph is drawn 28 wide
		// with 2 trimmed per side, while its advance still comes from 27.
		if( iChop > 0 && iChop % 2 == 1 )
		{
			--iChop;
			g.m_fWidth += 1;
		}
		if( iChop > 0 )
		{
			g.m_TexRect[0] += iChop * r / 2;
			g.m_TexRect[2] -= iChop * r / 2;
		}
	}
}

void FontPage::WidenGlyphs( int iLeft, int iRight )
{
	// Anti-aliased edges spill past the advance: draw a little of the frame
	// on both sides (an even amount on the left).
	iLeft += 1;
	if( iLeft % 2 == 1 )
		++iLeft;
	iRight += 1;
	if( m_aGlyphs.empty() )
		return;
	const float r = TexelRatio();
	for( FontGlyph &g: m_aGlyphs )
	{
		// Neither side may take more than half the unused frame, or the neighbouring frame would
		// show. With frame 32, width 28, left 2 and right 1, the quad becomes 31 wide and starts 2
		// left of the pen.
		const float fRoom = ( m_iFrameWidth - g.m_fWidth ) / 2;
		const float fLeft = std::min<float>( (float) iLeft, fRoom ), fRight = std::min<float>( (float) iRight, fRoom );
		g.m_TexRect[0] -= fLeft * r;
		g.m_TexRect[2] += fRight * r;
		g.m_fHshift -= fLeft;
		g.m_fWidth += fLeft + fRight;
	}
}
