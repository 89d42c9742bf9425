/*
 * Lays out lines of text as textured quads, one per glyph, and draws them with colour, shadow,
 * glow, crop and fade. SetText picks and wraps the string, BuildChars turns the lines into
 * vertices and a texture per glyph, and DrawPrimitives colours these and sends them through
 * DrawGlyphRange. A font must be loaded before text is set. Positions change only through
 * BuildChars, while colours are written into the same vertices at draw time and kept between
 * frames under the held flags, so code that writes other colours there must clear the matching
 * flag.
 */
#include "core/global.h"
#include "actors/BitmapText.h"
#include "actors/ActorLuaArgs.h"
#include "actors/ActorUtil.h"
#include "actors/Font.h"
#include "actors/FontManager.h"
#include "actors/FontPage.h"
#include "arch/Dialog/Dialog.h"
#include "config/XmlFile.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUnicode.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "display/RageShaderProgram.h"
#include "display/RageTexture.h"
#include "themes/LuaBinding.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cmath>

namespace
{
const int NUM_RAINBOW_COLORS = 7;
RageColor g_RainbowColors[NUM_RAINBOW_COLORS];
int g_iConstructed = 0;

// These index the crop and fade arrays and the diffuse corners of TweenState, so their order has
// to match its layout.
enum { LEFT, TOP, RIGHT, BOTTOM };
enum { UL, UR, LL, LR };

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int RoundHalfAway( float f ) { return (int) lroundf( f ); }
float Clamp01( float f ) { return f < 0 ? 0 : ( f > 1 ? 1 : f ); }
}

BitmapText::BitmapText()
{
	// The rainbow metrics are read at every twentieth text, not per actor.
	if( g_iConstructed % 20 == 0 )
	{
		for( int i = 0; i < NUM_RAINBOW_COLORS; ++i )
		{
			const CStdString sName = ssprintf( "RainbowColor%i", i + 1 );
			// Without a theme, or without the metric, the colour falls back to opaque white.
			// Metric names count from 1, the array from 0.
			g_RainbowColors[i] = THEME && THEME->HasMetric( "BitmapText", sName ) ? THEME->GetMetricC( "BitmapText", sName ) : RageColor( 1, 1, 1, 1 );
		}
	}
	++g_iConstructed;
	SetShadowLength( 4 );
	SetHasDrawData();
}

// The copy takes its own hold on the font through CopyFont, which its destructor gives back with
// UnloadFont. The shadow vertices are not copied: DrawPrimitives makes them once it sees that
// their count differs from that of the glyphs.
BitmapText::BitmapText( const BitmapText &cpy ):
	Actor( cpy ),
	m_wTextLines( cpy.m_wTextLines ),
	m_aVertices( cpy.m_aVertices ),
	m_aTextures( cpy.m_aTextures ),
	m_bRainbow( cpy.m_bRainbow ),
	m_pFont( cpy.m_pFont ? FONT->CopyFont( cpy.m_pFont ) : nullptr ),
	m_sText( cpy.m_sText ),
	m_iLineWidths( cpy.m_iLineWidths ),
	m_iWrapWidthPixels( cpy.m_iWrapWidthPixels ),
	m_fMaxWidth( cpy.m_fMaxWidth ),
	m_fMaxHeight( cpy.m_fMaxHeight )
{
	SetHasDrawData();
}

BitmapText::~BitmapText()
{
	// FONT is tested as well, for a text destroyed when the font manager no longer exists.
	if( m_pFont && FONT )
		FONT->UnloadFont( m_pFont );
}

bool BitmapText::LoadFromFont( const CStdString &sFontPath )
{
	CHECKPOINT_M( ssprintf( "BitmapText::LoadFromFont(%s)", sFontPath.c_str() ).c_str() );
	if( m_pFont )
		FONT->UnloadFont( m_pFont );
	// Cleared before the load, so that if LoadFont throws, the destructor does not unload the old
	// font a second time.
	m_pFont = nullptr;
	m_pFont = FONT->LoadFont( sFontPath, "" );
	// Lines already held are laid out with the new font's glyphs, but their breaks stay where the
	// earlier font's widths put them.
	BuildChars();
	return true;
}

bool BitmapText::LoadFromTextureAndChars( const CStdString &sTexturePath, const CStdString &sChars )
{
	CHECKPOINT_M( ssprintf( "BitmapText::LoadFromTextureAndChars(\"%s\",\"%s\")", sTexturePath.c_str(), sChars.c_str() ).c_str() );
	if( m_pFont )
		FONT->UnloadFont( m_pFont );
	// Cleared first for the same reason as in LoadFromFont.
	m_pFont = nullptr;
	m_pFont = FONT->LoadFont( sTexturePath, sChars );
	BuildChars();
	return true;
}

// Setting or wrapping text without a font is fatal, whereas BuildChars and CropLinesToWidth simply
// return.
void BitmapText::CheckFont() const
{
	if( m_pFont == nullptr )
		RageFatalError( "A BitmapText object needs a font!" );
}

// The alternate wins only if the font lacks a glyph for the main text and can render the whole
// alternate. If it can render neither in full, the main text is kept.
bool BitmapText::StringWillUseAlternate( const CStdString &sText, const CStdString &sAlternateText ) const
{
	CheckFont();
	if( sAlternateText.empty() )
		return false;
	if( m_pFont->CanRenderAll( Utf8ToWString( sText ) ) )
		return false;
	return m_pFont->CanRenderAll( Utf8ToWString( sAlternateText ) );
}

// Stores the chosen text and wrap width and empties the lines. False means nothing changed and the
// present layout can stay, which makes setting the same text every frame cheap. A wrap width of -1
// stands for the one already in force.
bool BitmapText::TakeText( const CStdString &sTextIn, const CStdString &sAlternateText, int iWrapWidthPixels )
{
	CheckFont();
	// This has to be a copy: SetWrapWidthPixels passes m_sText itself by reference, and m_sText is
	// assigned below.
	const CStdString sText = StringWillUseAlternate( sTextIn, sAlternateText ) ? sAlternateText : sTextIn;
	if( iWrapWidthPixels == -1 )
		iWrapWidthPixels = m_iWrapWidthPixels;
	if( sText == m_sText && iWrapWidthPixels == m_iWrapWidthPixels )
		return false;
	m_sText = sText;
	m_iWrapWidthPixels = iWrapWidthPixels;
	m_wTextLines.clear();
	return true;
}

void BitmapText::SetText( const CStdString &sTextIn, const CStdString &sAlternateText, int iWrapWidthPixels )
{
	if( !TakeText( sTextIn, sAlternateText, iWrapWidthPixels ) )
		return;

	std::vector<CStdString> asPieces;
	split( m_sText, "\n", asPieces, false );
	// An empty text has no lines at all, rather than one empty line.
	if( m_sText.empty() )
		asPieces.clear();

	if( m_iWrapWidthPixels == -1 )
	{
		for( const CStdString &s: asPieces )
			m_wTextLines.push_back( Utf8ToWString( s ) );
	}
	else
	{
		// Words are packed greedily by measured width. With a wrap width of 100, a space of 5 and
		// words of 40, 50 and 30, the first two make 95 and share a line; the third would make 130
		// and starts the next.
		const int iSpace = m_pFont->MeasureLineWidth( CStdStringW( 1, wchar( ' ' ) ) );
		for( const CStdString &sPiece: asPieces )
		{
			std::vector<CStdString> asWords;
			split( sPiece, " ", asWords, true );
			CStdStringW sLine;
			int iLineWidth = 0;
			for( const CStdString &sWord: asWords )
			{
				const CStdStringW wWord = Utf8ToWString( sWord );
				const int iWidth = m_pFont->MeasureLineWidth( wWord );
				// The first word is taken whatever its width, so a word wider than the limit gets
				// a line of its own and is not split.
				if( sLine.empty() )
				{
					sLine = wWord;
					iLineWidth = iWidth;
					continue;
				}
				iLineWidth += iSpace + iWidth;
				if( iLineWidth > m_iWrapWidthPixels )
				{
					m_wTextLines.push_back( sLine );
					sLine = wWord;
					iLineWidth = iWidth;
				}
				else
					{ sLine += wchar( ' ' ); sLine += wWord; }
			}
			// Pushes the last line, which the loop leaves pending. A piece without words still
			// gives an empty line, so blank lines keep their height.
			m_wTextLines.push_back( sLine );
		}
	}

	BuildChars();
	UpdateBaseZoom();
}

void BitmapText::SetWrapWidthPixels( int iPixels )
{
	CheckFont();
	if( iPixels == m_iWrapWidthPixels )
		return;
	// No alternate is passed because m_sText already holds the string that was chosen.
	SetText( m_sText, "", iPixels );
}

void BitmapText::SetMaxWidth( float fWidth )
{
	m_fMaxWidth = fWidth;
	UpdateBaseZoom();
}

void BitmapText::SetMaxHeight( float fHeight )
{
	m_fMaxHeight = fHeight;
	UpdateBaseZoom();
}

// Cuts whole characters off the end of each line until it fits. The lines themselves are
// shortened, so a later call with a larger limit does not bring the characters back. A negative
// limit counts as 0.
void BitmapText::CropLinesToWidth( int iPixels )
{
	if( m_pFont == nullptr )
		return;
	const int iLimit = std::max( 0, iPixels );
	for( CStdStringW &sLine: m_wTextLines )
		while( !sLine.empty() && m_pFont->MeasureLineWidth( sLine ) > iLimit )
			sLine.erase( sLine.size() - 1 );
	BuildChars();
}

void BitmapText::SetHorizAlign( HorizAlign ha )
{
	// The alignment is a fraction of the text's size, half the enum's value. It is built into the
	// vertex positions, so a change needs BuildChars, and an unchanged value is skipped to spare
	// that work.
	if( ha * 0.5f == GetHorizAlign() )
		return;
	Actor::SetHorizAlign( ha );
	BuildChars();
}

void BitmapText::SetVertAlign( VertAlign va )
{
	if( va * 0.5f == GetVertAlign() )
		return;
	Actor::SetVertAlign( va );
	BuildChars();
}

void BitmapText::UpdateBaseZoom()
{
	// A limit of 0 means none. Otherwise the text is only ever shrunk: a width of 200 under a
	// limit of 150 gives 0.75, while a width of 100 stays at 1. The test for a zero size avoids a
	// division by zero.
	if( m_fMaxWidth == 0 )
		SetBaseZoomX( 1 );
	else if( GetUnzoomedWidth() != 0 )
		SetBaseZoomX( std::min( 1.0f, m_fMaxWidth / GetUnzoomedWidth() ) );
	if( m_fMaxHeight == 0 )
		SetBaseZoomY( 1 );
	else if( GetUnzoomedHeight() != 0 )
		SetBaseZoomY( std::min( 1.0f, m_fMaxHeight / GetUnzoomedHeight() ) );
}

void BitmapText::BuildChars()
{
	if( m_pFont == nullptr )
		return;
	++m_iLayoutCount;

	m_iLineWidths.clear();
	int iMaxWidth = 0;
	for( const CStdStringW &sLine: m_wTextLines )
	{
		m_iLineWidths.push_back( m_pFont->MeasureLineWidth( sLine ) );
		iMaxWidth = std::max( iMaxWidth, m_iLineWidths.back() );
	}
	SetWidth( (float) iMaxWidth );

	m_aVertices.clear();
	m_aShadowVertices.clear();
	m_aTextures.clear();
	// The new vertices carry no colours yet, so the next draw has to write them.
	m_bHeldCorners = m_bHeldShadow = false;
	if( m_wTextLines.empty() )
		return;

	// One block each, not a block per doubling: they come from the pool.
	size_t iChars = 0;
	for( const CStdStringW &sLine: m_wTextLines )
		iChars += sLine.size();
	m_aVertices.reserve( iChars * 4 );
	m_aTextures.reserve( iChars );

	const int iHeight = m_pFont->GetHeight();
	// The gap is what the line spacing adds beyond the glyph height, and is negative when the
	// spacing is smaller. Height 20, spacing 24 and three lines give a gap of 4 and a total of 68.
	const int iGap = std::max( m_pFont->GetLineSpacing(), 0 ) - iHeight;
	const int iLines = (int) m_wTextLines.size();
	const int iTotal = iLines * iHeight + iGap * ( iLines - 1 );
	SetHeight( (float) iTotal );

	// Inside the loop iY is moved down by the line's height before its glyphs are placed. With a
	// total of 68, height 20, gap 4 and alignment 0.5 it starts at -34, and the three lines are
	// placed at -14, 10 and 34.
	int iY = -RoundHalfAway( GetVertAlign() * iTotal );
	for( size_t l = 0; l < m_wTextLines.size(); ++l )
	{
		iY += iHeight;
		int iX = -RoundHalfAway( GetHorizAlign() * m_iLineWidths[l] );
		for( wchar c: m_wTextLines[l] )
		{
			const FontGlyph &g = m_pFont->FindGlyph( c );
			if( g.m_pPage == nullptr )
				continue; // a font without a default glyph draws nothing here
			const float fLeft = iX + g.m_fHshift, fRight = fLeft + g.m_fWidth;
			const float fTop = iY + g.m_pPage->m_fVshift, fBottom = fTop + g.m_fHeight;
			// Corners run upper left, lower left, lower right, upper right. SetGlyphColors lists
			// its colours in the same order.
			RageSpriteVertex v[4];
			v[0].p = RageVector3( fLeft, fTop, 0 );     v[0].t = RageVector2( g.m_TexRect[0], g.m_TexRect[1] );
			v[1].p = RageVector3( fLeft, fBottom, 0 );  v[1].t = RageVector2( g.m_TexRect[0], g.m_TexRect[3] );
			v[2].p = RageVector3( fRight, fBottom, 0 ); v[2].t = RageVector2( g.m_TexRect[2], g.m_TexRect[3] );
			v[3].p = RageVector3( fRight, fTop, 0 );    v[3].t = RageVector2( g.m_TexRect[2], g.m_TexRect[1] );
			for( RageSpriteVertex &vert: v )
			{
				vert.n = RageVector3( 0, 0, 1 );
				m_aVertices.push_back( vert );
			}
			// One texture for every four vertices: glyph i owns vertices i * 4 to i * 4 + 3. A
			// skipped character adds to neither array, which keeps them in step.
			m_aTextures.push_back( g.m_pTexture );
			iX += g.m_iHadvance;
		}
		iY += iGap;
	}
	// The shadow's copy now, not at the first draw: a text's glyphs are
	// laid out when it is loaded, its first frame should cost no more
	// than the next.
	if( GetShadowLength() != 0 )
		m_aShadowVertices = m_aVertices;
}

void BitmapText::SetGlyphColors( const TweenState &state )
{
	const int iGlyphs = (int) m_aTextures.size();
	if( m_bRainbow )
	{
		m_bHeldCorners = false;
		// The starting colour moves on every 0.2 of program time. At 1.1 the first glyph gets
		// colour 5, and those after it 6, 0, 1 and so on.
		int k = int( Actor::GetProgramTime() / 0.2f ) % NUM_RAINBOW_COLORS;
		for( int i = 0; i < iGlyphs; ++i, k = ( k + 1 ) % NUM_RAINBOW_COLORS )
			for( int j = 0; j < 4; ++j )
				m_aVertices[i * 4 + j].c = g_RainbowColors[k];
		return;
	}
	const PackedColor aCorners[4] = { state.diffuse[UL], state.diffuse[LL], state.diffuse[LR], state.diffuse[UR] };
	// The comparison is on packed colours, so a tween step too small to change a packed value
	// costs no rewrite.
	if( m_bHeldCorners && std::equal( aCorners, aCorners + 4, m_HeldCorners ) )
		return;
	for( int i = 0; i < iGlyphs; ++i )
		for( int j = 0; j < 4; ++j )
			m_aVertices[i * 4 + j].c = aCorners[j];
	std::copy( aCorners, aCorners + 4, m_HeldCorners );
	m_bHeldCorners = true;
}

void BitmapText::PrefetchDrawData() const
{
	// The rest of the fields a draw reads (the first 64 bytes past the
	// actor's come with the actor), and the glyphs' textures.
	Prefetch64Bytes( uintptr_t( this ) + sizeof( Actor ) + 64 );
	PrefetchArrayFront( m_aTextures );
}

void BitmapText::DrawPrimitives()
{
	const TweenState &state = PeekDestTweenState();
	SetGlobalRenderStates();
	DISPLAY->SetTextureModeModulate();

	// Shadow and text are skipped at zero alpha, but the glow below has its own alpha and can
	// still be drawn.
	if( state.diffuse[UL].a != 0 )
	{
		const float fShadow = GetShadowLength();
		if( fShadow != 0 )
		{
			DISPLAY->PushMatrix();
			DISPLAY->TranslateWorld( fShadow, fShadow, 0 );
			// The shadow is black at half the alpha of the upper left corner.
			const PackedColor shadow( RageColor( 0, 0, 0, state.diffuse[UL].a * 0.5f ) );
			// Made with the glyphs when the text had a shadow then.
			if( m_aShadowVertices.size() != m_aVertices.size() )
			{
				m_aShadowVertices = m_aVertices;
				m_bHeldShadow = false;
			}
			if( !m_bHeldShadow || m_HeldShadow != shadow )
			{
				for( RageSpriteVertex &v: m_aShadowVertices )
					v.c = shadow;
				m_HeldShadow = shadow;
				m_bHeldShadow = true;
			}
			DrawGlyphRange( state, m_aShadowVertices, m_bHeldShadow );
			DISPLAY->PopMatrix();
		}
		SetGlyphColors( state );
		DrawGlyphRange( state, m_aVertices, m_bHeldCorners );
	}

	if( state.glow.a > 0.0001f )
	{
		DISPLAY->SetTextureModeGlow();
		const PackedColor glow( state.glow );
		for( RageSpriteVertex &v: m_aVertices )
			v.c = glow;
		// The glow went into the vertices that hold the diffuse colours, so SetGlyphColors must
		// restore those at the next draw.
		m_bHeldCorners = false;
		DrawGlyphRange( state, m_aVertices, m_bHeldCorners );
	}
}

void BitmapText::DrawGlyphRange( const TweenState &state, VertexArray &aVertices, bool &bHeld )
{
	const float *C = state.crop, *F = state.fade;
	if( C[LEFT] + C[RIGHT] >= 1 || C[TOP] + C[BOTTOM] >= 1 )
		return;
	const int n = (int) m_aTextures.size();
	// Left and right crops work in whole glyphs. With 10 glyphs and 0.25 cropped from each side,
	// 2.5 rounds to 3 and 7.5 to 8, so glyphs 3 to 7 are drawn.
	const int iStart = std::min( std::max( RoundHalfAway( C[LEFT] * n ), 0 ), n );
	const int iEnd = std::min( std::max( RoundHalfAway( n - C[RIGHT] * n ), 0 ), n );

	if( F[LEFT] > 0 || F[TOP] > 0 || F[RIGHT] > 0 || F[BOTTOM] > 0 )
	{
		float L = F[LEFT], R = F[RIGHT];
		const float fVisible = 1 - ( C[LEFT] + C[RIGHT] );
		if( L + R > 0 && L + R > fVisible )
		{
			// Fades that would overlap share the visible part in proportion. Fades of 0.6 and 0.4
			// with 0.5 visible become 0.3 and 0.2, and the alpha factors below then come to 0.5
			// each.
			const float fSum = L + R;
			L = F[LEFT] / fSum * fVisible;
			R = F[RIGHT] / fSum * fVisible;
		}
		// The alpha where a shortened fade begins inside the text.
		const float aL = F[LEFT] > 0 ? 1 - ( L - F[LEFT] ) / ( 0 - F[LEFT] ) : 1;
		const float aR = F[RIGHT] > 0 ? 1 - ( R - F[RIGHT] ) / ( 0 - F[RIGHT] ) : 1;
		const float fLeftStart = C[LEFT] * n, fLeftStop = ( C[LEFT] + L ) * n;
		const float fRightStart = ( 1 - ( C[RIGHT] + R ) ) * n, fRightStop = ( 1 - C[RIGHT] ) * n;
		for( int i = iStart; i < iEnd; ++i )
		{
			// Each glyph gets one factor, taken at its centre. With 10 uncropped glyphs and a left
			// fade of 0.2, the ramp runs from 0 to 2: glyph 0 gets 0.25, glyph 1 gets 0.75 and the
			// rest 1.
			float f = 1;
			if( L > 0.001f )
				f = Clamp01( ( i + 0.5f - fLeftStart ) / ( fLeftStop - fLeftStart ) ) * aL;
			if( R > 0.001f )
				f *= Clamp01( 1 - ( i + 0.5f - fRightStart ) / ( fRightStop - fRightStart ) ) * aR;
			for( int j = 0; j < 4; ++j )
			{
				PackedColor &c = aVertices[i * 4 + j].c;
				c.a = (uint8_t) ( c.a * f );
			}
			// The fade is multiplied into the stored alpha. If the colours still counted as held,
			// the next draw would fade them again.
			bHeld = false;
		}
	}

	RageShaderProgram *pShader = GetShaderProgram();
	for( int i = iStart; i < iEnd; )
	{
		// Neighbouring glyphs on the same texture go out in one draw call; textures A, A, B take
		// two.
		int iRunEnd = i + 1;
		while( iRunEnd < iEnd && m_aTextures[iRunEnd] == m_aTextures[i] )
			++iRunEnd;
		RageTexture *pTexture = m_aTextures[i];
		DISPLAY->ClearAllTextures();
		DISPLAY->SetTexture( 0, pTexture ? pTexture->GetTextureHandle() : 0 );
		SetTextureRenderStates();
		if( pShader && pShader->IsCompiled() && pTexture )
		{
			// These sizes belong to the texture, so they are set again for each run.
			pShader->SetUniform2f( "imageSize", (float) pTexture->GetImageWidth(), (float) pTexture->GetImageHeight() );
			pShader->SetUniform2f( "textureSize", (float) pTexture->GetTextureWidth(), (float) pTexture->GetTextureHeight() );
		}
		DISPLAY->SetShader( pShader );
		DISPLAY->DrawQuads( &aVertices[i * 4], ( iRunEnd - i ) * 4 );
		DISPLAY->ClearShader();
		i = iRunEnd;
	}
}

void BitmapText::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	CStdString sText, sAltText, sFont;
	pNode->GetAttrValue( "Text", sText );
	pNode->GetAttrValue( "AltText", sAltText );
	ThemeManager::EvaluateString( sText );
	ThemeManager::EvaluateString( sAltText );
	pNode->GetAttrValue( "Font", sFont );
	if( sFont.empty() )
		pNode->GetAttrValue( "File", sFont );
	if( sFont.empty() )
	{
		// An author's slip: say so and go on with the default font.
		Dialog::OK( ssprintf( "An object '%s' in '%s' is missing the Font attribute", pNode->m_sName.c_str(), sDir.c_str() ), "MISSING_FONT_ATTRIBUTE" );
		sFont = "Common default";
	}
	// The font has to be loaded before SetText, which fails fatally without one.
	LoadFromFont( THEME->GetPathF( sFont ) );
	SetText( sText, sAltText );
	Actor::LoadFromNode( sDir, pNode );
}

// Lua

void BitmapText::PushSelf( lua_State *L )
{
	LuaBinding<BitmapText>::PushSelf( L, this );
}

namespace
{
using namespace ActorLuaArgs;

// The variadic parameter lets a body contain commas. Methods made this way return nothing to Lua,
// so GetText is written out in full.
#define TEXT_METHOD( name, ... ) { name, []( BitmapText *p, lua_State *L ) -> int { __VA_ARGS__; return 0; } }

const LuaMethod<BitmapText> g_BitmapTextMethods[] = {
	TEXT_METHOD( "wrapwidthpixels", p->SetWrapWidthPixels( (int) F( L, 1 ) ) ),
	TEXT_METHOD( "maxwidth", p->SetMaxWidth( F( L, 1 ) ) ),
	TEXT_METHOD( "maxheight", p->SetMaxHeight( F( L, 1 ) ) ),
	TEXT_METHOD( "settext", const char *s = luaL_checkstring( L, 1 ); p->SetText( CStdString( s ) ) ),
	{ "GetText", []( BitmapText *p, lua_State *L ) -> int {
		const CStdString s = p->GetText();
		// Pushed with its length, so a zero byte inside the text does not cut it short.
		lua_pushlstring( L, s.data(), s.size() );
		return 1;
	} },
	{ nullptr, nullptr }
};

Actor *CreateBitmapText( const CStdString &sDir, const XmlNode *pNode )
{
	BitmapText *p = new BitmapText;
	p->LoadFromNode( sDir, pNode );
	return p;
}
}

REGISTER_LUA_DERIVED_CLASS( BitmapText, Actor, g_BitmapTextMethods )
REGISTER_ACTOR_CLASS_WITH_NAME( "BitmapText", &CreateBitmapText )
