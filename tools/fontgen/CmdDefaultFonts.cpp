// fontgen default: renders the default theme's font pages and INI files from
// a TrueType face. Glyphs are white with FreeType's anti-aliased coverage as
// alpha; widths are the glyph advances, Top, Baseline and LineSpacing the
// face metrics. The output is byte-for-byte repeatable, so the committed
// pages can be checked against a fresh run.
#include "CoreTool.h"
#include "ToolHost.h"
#include "core/global.h"
#include "core/RageUtil.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Save_PNG.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "themes/FontCharmaps.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
const char *const USAGE = "default TTF OUTDIR";

// Every page shares one cell size and one pixel size.
const int CELL_W = 32, CELL_H = 32, PIXEL_SIZE = 20;

// One drawn piece of a glyph: text at a fraction of the pixel size, centred
// on the cell, its baseline raised by a fraction of the pixel size.
struct Layer
{
	std::u32string sText;
	float fScale = 1;
	float fRaise = 0;
};

struct Glyph
{
	// Drawn in order into the same cell. With no layers and no box the frame is skipped and gets
	// no width line.
	std::vector<Layer> layers;
	bool bBox = false; // the hollow box of the default glyph
};

Glyph Char( char32_t c ) { Glyph g; g.layers.push_back( { std::u32string( 1, c ) } ); return g; }
// At the default scale the text is 11 pixels high (20 * 0.55) and sits 4 pixels above the baseline
// (20 * 0.2), so short words fit in a cell.
Glyph Label( const char32_t *s, float fScale = 0.55f ) { Glyph g; g.layers.push_back( { s, fScale, 0.2f } ); return g; }
// Two layers on one centre: the ring at 26 pixels, lowered by 2 (20 * -0.12 rounds to -2), and the
// digit at 12 pixels, raised by 3, which brings it inside the ring.
Glyph Circled( char32_t cDigit )
{
	Glyph g;
	g.layers.push_back( { U"\u25CB", 1.3f, -0.12f } );
	g.layers.push_back( { std::u32string( 1, cDigit ), 0.6f, 0.15f } );
	return g;
}

// Owns the FreeType library and one face, and keeps the last error text for Default to print.
struct Face
{
	FT_Library lib = nullptr;
	FT_Face face = nullptr;
	CStdString sError;

	bool Open( const std::string &sPath )
	{
		// FreeType returns nonzero on failure, and the second call runs only if the first
		// succeeded. Whatever was opened before a failure is released by the destructor.
		if( FT_Init_FreeType( &lib ) || FT_New_Face( lib, sPath.c_str(), 0, &face ) )
		{
			sError = "can't open " + sPath;
			return false;
		}
		return true;
	}
	~Face()
	{
		// The face belongs to the library, so it has to be released first.
		if( face ) FT_Done_Face( face );
		if( lib ) FT_Done_FreeType( lib );
	}
	// Renders one character into the face's single glyph slot. The next call overwrites that slot,
	// so read the advance and the bitmap before loading again.
	bool Load( char32_t c, int iPixels )
	{
		FT_Set_Pixel_Sizes( face, 0, iPixels );
		const FT_UInt idx = FT_Get_Char_Index( face, c );
		if( idx == 0 )
		{
			sError = ssprintf( "the face has no glyph U+%04X", (unsigned) c );
			return false;
		}
		return !FT_Load_Glyph( face, idx, FT_LOAD_DEFAULT ) && !FT_Render_Glyph( face->glyph, FT_RENDER_MODE_NORMAL );
	}
};

struct Page
{
	Page( const CStdString &sFile_, const CStdString &sSection_, int iWide_, int iHigh_ ):
		sFile( sFile_ ), sSection( sSection_ ), iWide( iWide_ ), iHigh( iHigh_ ) {}
	CStdString sFile, sSection;
	int iWide, iHigh;
	std::vector<Glyph> glyphs; // by frame; a glyph without layers stays empty
	std::vector<CStdString> asMapKeys; // written in the section before the widths
};

// Pixels, with the top and the baseline counted down from the top of a cell. Default sets them
// before a page is drawn, and both DrawGlyph and the INI text use them.
int g_iBaseline = 0, g_iTop = 0, g_iLineSpacing = 0;

void Blend( RageSurface *pImg, int x, int y, int iAlpha )
{
	if( x < 0 || y < 0 || x >= pImg->w || y >= pImg->h )
		return;
	uint8_t *p = pImg->pixels + y * pImg->pitch + x * 4;
	p[0] = p[1] = p[2] = 0xFF;
	// Keeps the stronger coverage, so where layers overlap the faint edge of a later one does not
	// thin out an earlier one.
	p[3] = (uint8_t) std::max<int>( p[3], iAlpha );
}

// Draws one glyph into its cell; returns its advance, or -1.
int DrawGlyph( Face &face, RageSurface *pImg, int iCellX, int iCellY, const Glyph &g )
{
	if( g.bBox )
	{
		// With a pixel size of 20 the advance is 12 and the box 14 rows high. Its columns run from
		// 11 to 20 within the cell, leaving one pixel free on either side of the advance, and its
		// bottom row lies just above the baseline.
		const int iW = PIXEL_SIZE / 2 + 2, iH = (int) lrintf( PIXEL_SIZE * 0.7f );
		const int x0 = iCellX + ( CELL_W - iW ) / 2 + 1, x1 = x0 + iW - 3, y1 = iCellY + g_iBaseline - 1, y0 = y1 - iH + 1;
		for( int x = x0; x <= x1; ++x ) { Blend( pImg, x, y0, 255 ); Blend( pImg, x, y1, 255 ); }
		for( int y = y0; y <= y1; ++y ) { Blend( pImg, x0, y, 255 ); Blend( pImg, x1, y, 255 ); }
		return iW;
	}

	// Measure every layer first: the widest sets the advance, and all are
	// centred on it.
	std::vector<int> aWidths;
	int iAdvance = 0;
	for( const Layer &l: g.layers )
	{
		int iWidth = 0;
		for( char32_t c: l.sText )
		{
			if( !face.Load( c, (int) lrintf( PIXEL_SIZE * l.fScale ) ) )
				return -1;
			// Advances are in 1/64 pixel; adding 32 before the shift rounds to the nearest pixel.
			// 690 is 10.8 pixels: (690 + 32) >> 6 = 11.
			iWidth += (int) ( ( face.face->glyph->advance.x + 32 ) >> 6 );
		}
		aWidths.push_back( iWidth );
		iAdvance = std::max( iAdvance, iWidth );
	}
	// The reported width stops at the cell width. A wider layer stays centred, as its pen then
	// starts left of the cell: width 36 starts at -2, and the cell test below cuts off both ends.
	if( iAdvance > CELL_W )
		iAdvance = CELL_W;
	const int iBoxLeft = iCellX + ( CELL_W - iAdvance ) / 2;
	for( size_t i = 0; i < g.layers.size(); ++i )
	{
		const Layer &l = g.layers[i];
		int iPen = iBoxLeft + ( iAdvance - aWidths[i] ) / 2;
		const int iBase = iCellY + g_iBaseline - (int) lrintf( PIXEL_SIZE * l.fRaise );
		for( char32_t c: l.sText )
		{
			// Rendered again because the slot holds just the last glyph of the measuring pass.
			// Size and character must match that pass, or the centring is off.
			face.Load( c, (int) lrintf( PIXEL_SIZE * l.fScale ) );
			const FT_GlyphSlot s = face.face->glyph;
			const FT_Bitmap &bm = s->bitmap;
			for( unsigned y = 0; y < bm.rows; ++y )
				for( unsigned x = 0; x < bm.width; ++x )
				{
					// bitmap_top counts upwards from the baseline while rows count downwards,
					// hence the minus.
					const int px = iPen + s->bitmap_left + (int) x, py = iBase - s->bitmap_top + (int) y;
					// Nothing spills into a neighbouring cell.
					if( px >= iCellX && px < iCellX + CELL_W && py >= iCellY && py < iCellY + CELL_H )
						Blend( pImg, px, py, bm.buffer[y * bm.pitch + x] );
				}
			iPen += (int) ( ( s->advance.x + 32 ) >> 6 );
		}
	}
	return iAdvance;
}

// Draws the page, writes it as a PNG and appends its section to sIni, which the caller saves once
// its pages are done. A missing glyph leaves its message in the face; a failed image write is
// reported here.
bool WritePage( Face &face, const CStdString &sDir, const Page &page, CStdString &sIni )
{
	std::unique_ptr<RageSurface> pImg( CreateSurface( page.iWide * CELL_W, page.iHigh * CELL_H, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
	// Cleared row by row, since the pitch may be larger than the visible width. Zero alpha leaves
	// the undrawn part of a cell transparent.
	for( int y = 0; y < pImg->h; ++y )
		memset( pImg->pixels + y * pImg->pitch, 0, pImg->w * 4 );

	sIni += "[" + page.sSection + "]\n";
	for( const CStdString &s: page.asMapKeys )
		sIni += s + "\n";
	for( size_t i = 0; i < page.glyphs.size(); ++i )
	{
		const Glyph &g = page.glyphs[i];
		if( g.layers.empty() && !g.bBox )
			continue;
		// Frames fill the page row by row: on a page 16 wide, frame 65 lands in column 1 of row 4.
		const int iAdvance = DrawGlyph( face, pImg.get(), int( i % page.iWide ) * CELL_W, int( i / page.iWide ) * CELL_H, g );
		if( iAdvance < 0 )
			return false;
		sIni += ssprintf( "%d=%d\n", (int) i, iAdvance );
	}
	sIni += "\n";

	RageFile f;
	if( !f.Open( "/out/" + page.sFile, RageFile::WRITE ) )
	{
		fprintf( stderr, "can't write %s/%s\n", sDir.c_str(), page.sFile.c_str() );
		return false;
	}
	CStdString sError;
	if( !SavePNG( pImg.get(), f, sError, true ) )
	{
		fprintf( stderr, "%s: %s\n", page.sFile.c_str(), sError.c_str() );
		return false;
	}
	return true;
}

bool WriteText( const CStdString &sFile, const CStdString &sText )
{
	RageFile f;
	// A short write counts as a failure, just like a file that does not open.
	return f.Open( "/out/" + sFile, RageFile::WRITE ) && f.Write( sText ) == (int) sText.size();
}

CStdString CommonSection()
{
	return ssprintf( "[common]\nTop=%d\nBaseline=%d\nLineSpacing=%d\nDefaultWidth=0\nAdvanceExtraPixels=0\nTextureHints=32bpp\n\n",
		g_iTop, g_iBaseline, g_iLineSpacing );
}

bool MakeDefault( Face &face, const CStdString &sDir )
{
	Page main( "Common default 16x16.png", "main", 16, 16 );
	size_t iLen = 0;
	const wchar *pMap = FontCharmaps::Find( "cp1252", &iLen );
	// The frame number is the cp1252 byte, as the RANGE line below expects, so a skipped code
	// still takes up a blank frame. Leaving it out would shift the characters after it.
	for( size_t i = 0; i < 256; ++i )
		main.glyphs.push_back( i < iLen && pMap[i] != FontCharmaps::M_SKIP ? Char( pMap[i] ) : Glyph() );
	main.asMapKeys.push_back( "RANGE CP1252=0" );

	// Symbols: the default glyph, the replacement character, the aliases
	// outside cp1252 and kana, and the pad and menu button glyphs.
	Page sym( "Common default [symbols] 8x8.png", "symbols", 8, 8 );
	std::vector<std::pair<char32_t, Glyph>> aSym;
	Glyph box; box.bBox = true;
	// Pushed first, so the box is frame 0 of the symbols page.
	aSym.push_back( { 0xF8FF, box } );
	for( char32_t c: std::u32string( U"\uFFFD\u0394\u03A3\u03A9\u2200\u2220\u2190\u2191\u2192\u2193\u2605\u2606\u2661"
		U"\u2669\u266A\u266B\u266C\u266D\u266E\u266F" ) )
		aSym.push_back( { c, Char( c ) } );
	// The position in this array sets the code point, counting from U+E000, so reordering it
	// changes which button a code shows. "ST" at index 8 becomes U+E008.
	const Glyph aButtons[25] = {
		Char( 0x21E7 ), Char( 0x21E9 ), Char( 0x21E6 ), Char( 0x21E8 ), // pad arrows
		Char( 0x25B2 ), Char( 0x25BC ), Char( 0x25C0 ), Char( 0x25B6 ), // menu directions
		Label( U"ST" ), Label( U"BK" ), Label( U"OK" ), Char( 0x21B5 ), Label( U"SL" ),
		Label( U"L" ), Label( U"R" ), Label( U"FN" ),
		Circled( '1' ), Circled( '2' ), Circled( '3' ), Circled( '4' ), Circled( '5' ),
		Circled( '6' ), Circled( '7' ), Circled( '8' ), Circled( '9' ),
	};
	for( int i = 0; i < 25; ++i )
		aSym.push_back( { char32_t( 0xE000 + i ), aButtons[i] } );
	// The order in aSym gives the frame numbers. The box and the 20 symbols take frames 0 to 20,
	// so U+E000 maps to frame 21; the 46 entries fit the 64 cells.
	for( size_t i = 0; i < aSym.size(); ++i )
	{
		sym.glyphs.push_back( aSym[i].second );
		sym.asMapKeys.push_back( ssprintf( "MAP U+%04X=%d", (unsigned) aSym[i].first, (int) i ) );
	}

	CStdString sIni = "; Rendered from DejaVu Sans by scripts/make-default-fonts.\n" + CommonSection();
	// Both pages add their sections to the same text, so the INI file is written last, once both
	// have succeeded.
	if( !WritePage( face, sDir, main, sIni ) || !WritePage( face, sDir, sym, sIni ) || !WriteText( "Common default.ini", sIni ) )
		return false;

	// The 15 characters fill the 5 by 3 page exactly, and the string's order is the frame order:
	// "%" is frame 10. The space has no pixels but still gets its width line.
	Page num( "Common numbers 5x3.png", "main", 5, 3 );
	for( const char *p = "0123456789%. :x"; *p; ++p )
		num.glyphs.push_back( Char( (unsigned char) *p ) );
	sIni = "; Rendered from DejaVu Sans by scripts/make-default-fonts.\n" + CommonSection();
	return WritePage( face, sDir, num, sIni ) && WriteText( "Common numbers.ini", sIni );
}

int Default( const std::vector<std::string> &args )
{
	if( args.size() != 2 )
		return CoreToolUsage( USAGE );
	Face face;
	if( !face.Open( args[0] ) )
	{
		fprintf( stderr, "%s\n", face.sError.c_str() );
		return 1;
	}
	// The metrics belong to the current size, and m refers to them in place. They are turned into
	// plain numbers here, before drawing switches the face to other sizes.
	FT_Set_Pixel_Sizes( face.face, 0, PIXEL_SIZE );
	const FT_Size_Metrics &m = face.face->size->metrics;
	// The descender is negative in FreeType, so it is negated to give a height below the baseline.
	const int iAscender = (int) ( ( m.ascender + 32 ) >> 6 ), iDescender = (int) ( ( -m.descender + 32 ) >> 6 );
	g_iLineSpacing = (int) ( ( m.height + 32 ) >> 6 );
	// Centres the ascender and descender together in the cell: 19 and 5 would give a top of (32 -
	// 24) / 2 = 4 and a baseline of 23.
	g_iTop = ( CELL_H - ( iAscender + iDescender ) ) / 2;
	g_iBaseline = g_iTop + iAscender;

	const CStdString sDir = HostAbsolutePath( args[1] );
	FILEMAN = new RageFileManager( "fontgen" );
	// The page writers use paths under "/out", so the output folder is chosen here alone.
	FILEMAN->Mount( "dir", sDir, "/out" );
	const bool bOK = MakeDefault( face, sDir );
	if( !bOK && !face.sError.empty() )
		fprintf( stderr, "%s\n", face.sError.c_str() );
	SAFE_DELETE( FILEMAN );
	return bOK ? 0 : 1;
}

const CoreToolCommand g_Default( "default", USAGE, Default );
}
