// Fonts (files, pages, mappings, glyph trimming), the font manager, and the
// text actor's layout and drawing on the recording display.
#include "ActorFileTestSupport.h"
#include "actors/BitmapText.h"
#include "actors/Font.h"
#include "actors/FontManager.h"
#include "actors/FontPage.h"
#include "actors/RollingNumbers.h"
#include "themes/FontCharAliases.h"
#include "core/RageUnicode.h"
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

namespace
{
typedef RageDisplay_Recording Rec;

struct FontTest: ActorFileFixture
{
	FontTest()
	{
		// Must exist before any text loads a font, and outlive every text that holds one.
		FONT = new FontManager;
		// Every character 10 px wide, 16 px frames; the default glyph on frame 0.
		WriteImage( "f/t 16x16.png", 256, 256 );
		// With an advance of 10 for each character, the widths in the tests below are simply ten
		// times the character count.
		Write( "f/t.ini", "[common]\nDefaultWidth=10\nAdvanceExtraPixels=0\n[main]\nRANGE CP1252=0\nMAP U+F8FF=0\n" );
	}
	// SAFE_DELETE leaves a null pointer behind, so a test may delete the manager itself and this
	// becomes a no-op.
	~FontTest() override { SAFE_DELETE( FONT ); }
	static CStdStringW W( const char *s ) { return Utf8ToWString( s ); }
};

TEST_F( FontTest, FontFilesPagesAndDefaultMappings )
{
	// No ini goes with this font, so its characters come from the default mapping for a sheet of
	// 256 frames.
	WriteImage( "f/X 16x16.png", 256, 256 );
	Font x;
	x.Load( "/f/X", "" );
	ASSERT_EQ( x.GetPages().size(), 1u );
	EXPECT_EQ( Font::PageNameFromPath( x.GetPages()[0]->m_sTexturePath ), "main" );
	EXPECT_EQ( x.GetPages()[0]->m_aGlyphs.size(), 256u );
	// The no-break space has to share the space's very glyph, hence the comparison of addresses.
	EXPECT_EQ( &x.FindGlyph( ' ' ), &x.FindGlyph( 0xA0 ) );
	EXPECT_EQ( &x.FindGlyph( 0x20AC ), &x.GetPages()[0]->m_aGlyphs[0x80] ); // cp1252's euro

	WriteImage( "f/n 15x1.png", 150, 10 );
	Font n;
	n.Load( "/f/n", "" );
	// Fifteen frames get the default mapping for number fonts, with the colon on frame 13.
	EXPECT_EQ( &n.FindGlyph( ':' ), &n.GetPages()[0]->m_aGlyphs[13] );
	WriteImage( "f/ten 10x1.png", 100, 10 );
	Font ten;
	ten.Load( "/f/ten", "" );
	// No default mapping fits ten frames, and without an ini nothing else supplies one. The load
	// goes through with a warning rather than an exit.
	EXPECT_TRUE( m_Log.Has( "Font /f/ten has no characters" ) );

	WriteImage( "f/a [alt] 8x8.png", 64, 64 );
	WriteImage( "f/a 8x8.png", 64, 64 );
	// The sheet without a bracketed name is the "main" page. [common] applies to both pages, and a
	// page's own section overrides it: 24 for alt, 20 for main.
	Write( "f/a.ini", "[common]\nLineSpacing=20\n[alt]\nLineSpacing=24\n[main]\nLINE 0=ABCD\n" );
	Font a;
	a.Load( "/f/a", "" );
	ASSERT_EQ( a.GetPages().size(), 2u );
	EXPECT_EQ( Font::PageNameFromPath( a.GetDefaultPage()->m_sTexturePath ), "main" );
	for( const FontPage *p: a.GetPages() )
		EXPECT_EQ( p->m_iLineSpacing, Font::PageNameFromPath( p->m_sTexturePath ) == "alt" ? 24 : 20 );
	// The font as a whole takes its spacing from the default page, not from the larger one.
	EXPECT_EQ( a.GetLineSpacing(), 20 );
	const FontPage *pMain = a.GetDefaultPage();
	EXPECT_EQ( &a.FindGlyph( 'D' ), &pMain->m_aGlyphs[3] );
}

TEST_F( FontTest, CharRanges )
{
	// An empty error text means success, and a failed call must leave the map empty. In the first
	// row 0x80 to 0xFF are 128 codes, less five undefined ones: 123. In the third, 256 codes
	// starting at 0x80 run past the end of the table. A count of -1 asks for the whole map.
	struct { const char *szMap; int iOffset, iCount; const char *szError; size_t iMapped; } aCases[] = {
		{ "CP1252", 0x80, 128, "", 123 },     // the upper half, less five skips
		{ "CP1252", 0x20, 0x60, "", 95 },     // 0x7F is a skip
		{ "CP1252", 0x80, 256, "Map overflow", 0 },
		{ "Unicode", 0x3041, 0x3094 - 0x3041 + 1, "", 84 },
		{ "UNICODE", 0, -1, "Can't map all of Unicode to one font page", 0 },
		{ "nosuchmap", 0, -1, "Unknown mapping", 0 },
	};
	for( auto &t: aCases )
	{
		// A new config for each case, since the mappings would otherwise add up and spoil the
		// counts.
		FontPageConfig cfg;
		EXPECT_EQ( cfg.MapCharRange( t.szMap, t.iOffset, 0, t.iCount ), t.szError ) << t.szMap;
		EXPECT_EQ( cfg.m_CharToGlyphNo.size(), t.iMapped ) << t.szMap;
	}
	FontPageConfig cfg;
	cfg.MapCharRange( "cp1252", 0x80, 0, 128 );
	EXPECT_EQ( cfg.m_CharToGlyphNo[0x20AC], 0 );
	// Undefined codes still use up their frame: 0xFF lands on 127 (0xFF - 0x80), not on 122. This
	// keeps the frames in step with the code table.
	EXPECT_EQ( cfg.m_CharToGlyphNo[0xFF], 127 );
}

TEST_F( FontTest, BrokenDefinitionsAreFatalWithTheirReason )
{
	struct { const char *szIni, *szError; } aCases[] = {
		{ "[main]\nRANGE CP1252 #80-17F=0\n", "invalid range 'RANGE CP1252 #80-17F': Map overflow." },
		{ "[main]\nRANGE UNICODE=0\n", "Can't map all of Unicode to one font page" },
		{ "[main]\nRANGE CP1252 #80-7F=0\n", "127 < 128." },
		{ "[main]\nRANGE cp 1252=0\n", "parse error" },
		{ "[main]\nLINE 16=AB\n", "tries to assign line 16, but the font is only 16 characters high" },
		{ "[main]\nMAP U+41=300\n", "maps U+0041 ('A') to frame 300, but the font only has 256 frames." },
	};
	for( auto &t: aCases )
	{
		Write( "f/b.ini", t.szIni );
		Font b;
		WriteImage( "f/b 16x16.png", 256, 256 );
		EXPECT_NE( b.TryLoad( "/f/b", "" ).find( t.szError ), std::string::npos ) << t.szIni;
	}
	// The statement runs in a child process, so its exit does not end the tests. It loads the
	// files left by the last case, the one with frame 300.
	EXPECT_EXIT( { Font b; b.Load( "/f/b", "" ); }, testing::ExitedWithCode( 1 ), "frame 300" );

	// Imports go through the theme's font lookup: a chain back to itself stops.
	Write( "Themes/default/Fonts/p.ini", "[main]\nimport=q\n" );
	Write( "Themes/default/Fonts/q.ini", "[main]\nimport=p\n" );
	// The switch follows the writing of both files, so that the theme's lookup can find them.
	THEME->SwitchThemeAndLanguage( "default", "english" );
	Font p;
	const CStdString sError = p.TryLoad( THEME->GetPathF( "p" ), "" );
	// The message lists the whole chain, ending with the file that was met for the second time.
	EXPECT_NE( sError.find( "Font import recursion detected\nThemes/default/Fonts/p.ini\nThemes/default/Fonts/q.ini\nThemes/default/Fonts/p.ini" ), std::string::npos ) << sError;
	Font none;
	// Entering the ring at its other end must be caught just the same.
	EXPECT_NE( none.TryLoad( THEME->GetPathF( "q" ), "" ).find( "recursion" ), std::string::npos );
}

TEST_F( FontTest, GlyphsAreTrimmedAndWidened )
{
	// Replaces the fixture's definition before the font is loaded. The keys 65 and 66 are A and B,
	// on columns 1 and 2 of their row in the sheet, and the values are their widths.
	Write( "f/t.ini", "[main]\n65=10\n66=15\nAdvanceExtraPixels=1\n" );
	Font t;
	t.Load( "/f/t", "" );
	const FontGlyph &a = t.FindGlyph( 'A' ), &b = t.FindGlyph( 'B' );
	const float fTexel = 1.0f / 256;
	// chop 6: 3 a side, then 2 more on the left and 1 on the right.
	EXPECT_NEAR( a.m_TexRect[0], ( 1 * 16 + 3 - 2 ) * fTexel, 1e-6 );
	EXPECT_NEAR( a.m_TexRect[2], ( 2 * 16 - 3 + 1 ) * fTexel, 1e-6 );
	// The trimmed texture runs from 17 to 30 texels, 13 wide, and the quad starts 2 px to the left
	// to make up for the extra texels there. The advance is apart from this: 10 plus the extra
	// pixel.
	EXPECT_FLOAT_EQ( a.m_fWidth, 13 );
	EXPECT_FLOAT_EQ( a.m_fHshift, -2 );
	EXPECT_EQ( a.m_iHadvance, 11 );
	// chop 1 is odd: no trim, the width grows to the frame.
	EXPECT_FLOAT_EQ( b.m_fWidth, 16 );
	EXPECT_EQ( b.m_iHadvance, 16 );
	// The sum of the advances, 11 + 16, not of the drawn widths, 13 + 16.
	EXPECT_EQ( t.MeasureLineWidth( W( "AB" ) ), 27 );
}

TEST_F( FontTest, ManagerSharesFontsAndReportsLeaks )
{
	{
		BitmapText a, b;
		a.LoadFromFont( "/f/t" );
		b.LoadFromFont( "/f/t" );
		EXPECT_EQ( a.GetFont(), b.GetFont() );
		// Both texts use one font object, which counts its users; a copied text has to count as
		// one more.
		EXPECT_EQ( a.GetFont()->m_iRefCount, 2 );
		BitmapText c( a );
		EXPECT_EQ( a.GetFont()->m_iRefCount, 3 );
		BitmapText d, e;
		d.LoadFromTextureAndChars( "/f/t 16x16.png", "ab" );
		e.LoadFromTextureAndChars( "/f/t 16x16.png", "abc" );
		// Fonts made from a texture are told apart by their characters too: the same image with
		// "ab" and "abc" gives two fonts, three with /f/t.
		EXPECT_NE( d.GetFont(), e.GetFont() );
		EXPECT_EQ( FONT->GetNumFonts(), 3 );
	}
	// The texts went with the scope above, and each font goes with its last user.
	EXPECT_EQ( FONT->GetNumFonts(), 0 );
	// Loaded straight from the manager and never unloaded, so one reference is still open when the
	// manager is deleted.
	FONT->LoadFont( "/f/t" );
	SAFE_DELETE( FONT );
	EXPECT_EQ( m_Log.Count( "FONT LEAK: '/f/t', RefCount = 1." ), 1 );
	Font x;
	// The new manager is made in the child process only; here FONT stays null after the deletion
	// above.
	EXPECT_EXIT( { FONT = new FontManager; FONT->UnloadFont( &x ); }, testing::ExitedWithCode( 1 ), "Unloaded an unknown font" );
}

struct TextTest: FontTest
{
	// As a member of the derived class it is destroyed before FontTest's destructor deletes FONT,
	// so its font is given back in time.
	BitmapText m_Text;
	TextTest() { m_Text.LoadFromFont( "/f/t" ); }
	// Puts a "Common default" font into the theme, for actors made from actor files, which find
	// fonts by name through it. Metrics a test needs have to be written before this call, because
	// it ends by switching the theme.
	void WriteThemeFont()
	{
		Write( "Themes/default/Fonts/Common default.ini", "[common]\nDefaultWidth=10\n[main]\nMAP U+F8FF=0\n" );
		WriteImage( "Themes/default/Fonts/Common default 16x16.png", 256, 256 );
		THEME->SwitchThemeAndLanguage( "default", "english" );
	}
	std::vector<CStdString> Lines() const
	{
		std::vector<CStdString> a;
		for( const CStdStringW &s: m_Text.GetLines() )
			a.push_back( WStringToUtf8( s ) );
		return a;
	}
	// Clears the recording, draws the text once and returns the display's own list. The reference
	// shows the next drawing instead once anything draws again, so keep a copy to compare two
	// results.
	const std::vector<Rec::Draw> &DrawText()
	{
		m_Display->Clear();
		m_Text.Draw();
		return m_Display->Draws();
	}
};

TEST_F( TextTest, WrapsAtWordsAndSplitsLines )
{
	typedef std::vector<CStdString> V;
	// At 10 px a character, a wrap width of 100 holds ten. Spaces at a break are dropped, even two
	// of them, and a word too long for the width keeps a line to itself uncut. Width 0 puts each
	// word on its own line, while with -1 these texts split only at newlines. Empty text has no
	// lines, but a trailing newline does start an empty one.
	struct { const char *szText; int iWrap; V lines; } aCases[] = {
		{ "aaaaaa bbbbbb", 100, V{ "aaaaaa", "bbbbbb" } },
		{ "aaa bbb  ccc", 100, V{ "aaa bbb", "ccc" } },
		{ "aa bb cc", 0, V{ "aa", "bb", "cc" } },
		{ "aaaaaaaaaaaaaaa b", 100, V{ "aaaaaaaaaaaaaaa", "b" } },
		{ "a\n\nb", -1, V{ "a", "", "b" } },
		{ "a\n", -1, V{ "a", "" } },
		{ "", -1, V{} },
	};
	for( auto &t: aCases )
	{
		BitmapText b;
		b.LoadFromFont( "/f/t" );
		b.SetText( t.szText, "", t.iWrap );
		EXPECT_EQ( Lines(), Lines() );
		std::vector<CStdString> a;
		for( const CStdStringW &s: b.GetLines() )
			a.push_back( WStringToUtf8( s ) );
		EXPECT_EQ( a, t.lines ) << t.szText;
	}
	m_Text.SetText( "aaa bbb ccc", "", 100 );
	EXPECT_EQ( m_Text.GetLineWidths(), ( std::vector<int>{ 70, 30 } ) );
	// The text is as wide as its widest line, 7 characters, not as the wrap width.
	EXPECT_FLOAT_EQ( m_Text.GetUnzoomedWidth(), 70 );

	m_Text.SetText( "" );
	EXPECT_TRUE( DrawText().empty() );
	EXPECT_FLOAT_EQ( m_Text.GetUnzoomedWidth(), 0 );
}

TEST_F( TextTest, LayoutRunsOnlyOnChangeAndFitsMaxWidth )
{
	m_Text.SetText( "aaa bbb", "", 50 );
	const int iLayouts = m_Text.GetLayoutCount();
	m_Text.SetText( "aaa bbb", "", 50 );
	// Setting identical text, alternate and wrap width must not cost another layout.
	EXPECT_EQ( m_Text.GetLayoutCount(), iLayouts );
	m_Text.SetWrapWidthPixels( 200 );
	// A new wrap width counts as a change: at 200 the 70 px text fits on one line again.
	EXPECT_GT( m_Text.GetLayoutCount(), iLayouts );
	EXPECT_EQ( m_Text.GetLines().size(), 1u );

	m_Text.SetText( std::string( 25, 'a' ), "", -1 );
	m_Text.SetMaxWidth( 100 );
	// 25 characters are 250 px, so 100 / 250 = 0.4. The limit only ever shrinks: the 50 px text
	// that follows goes back to 1 and is not enlarged.
	EXPECT_FLOAT_EQ( m_Text.GetBaseZoomX(), 0.4f );
	m_Text.SetText( "aaaaa" );
	EXPECT_FLOAT_EQ( m_Text.GetBaseZoomX(), 1 );
	m_Text.SetMaxWidth( 0 );
	// 0 lifts the limit; taken as a width it would squash the text to nothing.
	EXPECT_FLOAT_EQ( m_Text.GetBaseZoomX(), 1 );

	// Centred: quads from -half the line width; lines 16 apart.
	m_Text.SetText( "ab\nc" );
	const auto &v = m_Text.GetVertices();
	// Four vertices for each of the three glyphs; the newline makes none.
	ASSERT_EQ( v.size(), 12u );
	EXPECT_FLOAT_EQ( v[0].p.x, -10 + -2 );   // widened 2 left
	// Vertex 8 is the first corner of the third glyph, the "c" on the second line.
	EXPECT_FLOAT_EQ( v[8].p.y - v[0].p.y, 16 );

	// The alternate only when the main text has a missing character.
	EXPECT_TRUE( m_Text.StringWillUseAlternate( "\xE6\x97\xA5", "x" ) );
	EXPECT_FALSE( m_Text.StringWillUseAlternate( "x", "y" ) );
	// An alternate that cannot be drawn in full either is no help, so the main text stays.
	EXPECT_FALSE( m_Text.StringWillUseAlternate( "\xE6\x97\xA5", "\xE6\x97\xA5" ) );
}

TEST_F( TextTest, CropAndFadeChooseAndShadeGlyphs )
{
	m_Text.SetShadowLength( 0 );
	m_Text.SetText( "abcdefghij" );
	m_Text.SetCrop( 0, 0.5f );
	auto draws = DrawText();
	ASSERT_EQ( draws.size(), 1u ); // one texture: one run
	EXPECT_EQ( draws[0].aVertices.size(), 20u );
	// Cropping half of ten glyphs from the left leaves the last five, so the first vertex drawn is
	// number 5 * 4 = 20 of the layout.
	EXPECT_FLOAT_EQ( draws[0].aVertices[0].p.x, m_Text.GetVertices()[20].p.x );

	m_Text.SetCrop( 0, 0.6f );
	m_Text.SetCrop( 2, 0.4f );
	// 0.6 from one side and 0.4 from the other leave nothing, and then there must be no draw at
	// all, not an empty one.
	EXPECT_TRUE( DrawText().empty() );

	m_Text.SetCrop( 0, 0.3f );
	m_Text.SetCrop( 2, 0.3f );
	m_Text.SetFade( 0, 0.5f );
	draws = DrawText();
	ASSERT_EQ( draws.size(), 1u );
	ASSERT_EQ( draws[0].aVertices.size(), 16u ); // glyphs 3-6
	// Fade shortened to 0.4 (glyphs 3-6), its inner edge at alpha 0.8.
	const float aAlpha[] = { 0.125f, 0.375f, 0.625f, 0.875f };
	// The factors are the centres of the four visible glyphs within the shortened fade. For the
	// first, 255 * 0.125 * 0.8 = 25.5, cut to 25.
	for( int i = 0; i < 4; ++i )
		EXPECT_EQ( draws[0].aVertices[i * 4].c.a, (int) ( 255 * aAlpha[i] * 0.8f ) ) << i;

	// Shadow first, offset, at half alpha; then the glow pass.
	m_Text.SetFade( 0, 0 );
	m_Text.SetCrop( 0, 0 );
	m_Text.SetCrop( 2, 0 );
	m_Text.SetShadowLength( 4 );
	m_Text.SetGlow( RageColor( 1, 0, 0, 0.5f ) );
	draws = DrawText();
	// Shadow, text and glow, in this order; the indices below depend on it.
	ASSERT_EQ( draws.size(), 3u );
	EXPECT_EQ( draws[0].aVertices[0].c.a, 128 );
	EXPECT_NEAR( draws[0].aScreen[0].x - draws[1].aScreen[0].x, 4, 1e-3 );
	EXPECT_EQ( draws[2].aVertices[0].c.r, 255 );
}

// A text drawn again and again, changed between draws, draws what a new
// text with the same settings draws: no colour it kept from an earlier draw
// (its own, its shadow's, a fade's, a glow's, a rainbow's) and no glyph it
// kept from an earlier text survives a change.
TEST_F( TextTest, RedrawsMatchAFreshTextAfterEveryChange )
{
	// A fixed time, so that the kept text and the fresh one stand at the same rainbow colour when
	// compared.
	Actor::SetProgramTimeFn( []() { return 1.0f; } );
	struct Settings
	{
		const char *szText = "abcd";
		RageColor ul = RageColor( 1, 1, 1, 1 );
		float fAlpha = 1, fShadow = 4, fFadeLeft = 0, fGlowAlpha = 0;
		bool bRainbow = false;
	};
	// Applies every setting each time, including those that did not change, so both texts get the
	// same calls and differ only in their past.
	auto configure = []( BitmapText &t, const Settings &s ) {
		t.SetText( s.szText );
		t.SetDiffuse( RageColor( 0.5f, 0.25f, 1, s.fAlpha ) );
		t.SetDiffuseCorner( 0, s.ul );
		t.SetShadowLength( s.fShadow );
		t.SetFade( 0, s.fFadeLeft );
		t.SetGlow( RageColor( 1, 0, 0, s.fGlowAlpha ) );
		t.SetRainbow( s.bRainbow );
	};
	// Each step changes the same Settings and nothing is reset between them: half alpha, for
	// example, stays on through all later steps. The steps that repeat or undo a setting are there
	// to show up state left from the draw before.
	std::vector<std::pair<const char *, std::function<void( Settings & )>>> aSteps = {
		{ "first draw", []( Settings & ) {} },
		{ "same again", []( Settings & ) {} },
		{ "half alpha", []( Settings &s ) { s.fAlpha = 0.5f; } },
		{ "other corner", []( Settings &s ) { s.ul = RageColor( 0, 1, 0, 1 ); } },
		{ "same length, other glyphs", []( Settings &s ) { s.szText = "w x\ny"; } },
		{ "longer text", []( Settings &s ) { s.szText = "a longer line"; } },
		{ "fade", []( Settings &s ) { s.fFadeLeft = 0.5f; } },
		{ "fade again", []( Settings & ) {} },
		{ "no fade", []( Settings &s ) { s.fFadeLeft = 0; } },
		{ "glow", []( Settings &s ) { s.fGlowAlpha = 0.5f; } },
		{ "no glow", []( Settings &s ) { s.fGlowAlpha = 0; } },
		{ "rainbow", []( Settings &s ) { s.bRainbow = true; } },
		{ "no rainbow", []( Settings &s ) { s.bRainbow = false; } },
		{ "no shadow", []( Settings &s ) { s.fShadow = 0; } },
		{ "shadow, shorter text", []( Settings &s ) { s.fShadow = 2; s.szText = "ab"; } },
	};
	Settings settings;
	for( auto &step: aSteps )
	{
		step.second( settings );
		configure( m_Text, settings );
		// A copy, because the fresh text is about to be recorded on the same display.
		const std::vector<Rec::Draw> kept = DrawText();
		BitmapText fresh;
		fresh.LoadFromFont( "/f/t" );
		configure( fresh, settings );
		m_Display->Clear();
		fresh.Draw();
		const std::vector<Rec::Draw> &expected = m_Display->Draws();
		ASSERT_EQ( kept.size(), expected.size() ) << step.first;
		// Two empty recordings would match and prove nothing.
		ASSERT_FALSE( kept.empty() ) << step.first;
		for( size_t d = 0; d < kept.size(); ++d )
		{
			ASSERT_EQ( kept[d].aVertices.size(), expected[d].aVertices.size() ) << step.first;
			for( size_t v = 0; v < kept[d].aVertices.size(); ++v )
			{
				const RageColorVertex &a = kept[d].aVertices[v], &b = expected[d].aVertices[v];
				EXPECT_EQ( a.c.AsUint32(), b.c.AsUint32() ) << step.first << ", draw " << d << ", vertex " << v;
				EXPECT_EQ( a.p, b.p ) << step.first << ", draw " << d << ", vertex " << v;
				EXPECT_EQ( a.t, b.t ) << step.first << ", draw " << d << ", vertex " << v;
				EXPECT_EQ( kept[d].aScreen[v], expected[d].aScreen[v] ) << step.first << ", draw " << d;
			}
		}
	}
	Actor::SetProgramTimeFn( nullptr );
}

// Rainbow text takes the theme's seven colours, one glyph after another,
// starting at the entry the clock has reached (a fifth of a second each).
TEST_F( TextTest, RainbowCyclesTheThemesColoursFromTheClock )
{
	std::string sMetrics = "[BitmapText]\n";
	for( int i = 1; i <= 7; ++i )
		sMetrics += "RainbowColor" + std::to_string( i ) + "=" + std::to_string( i / 8.0 ) + ",0,0,1\n";
	Write( "Themes/default/metrics.ini", sMetrics );
	WriteThemeFont();
	// The table is read again at every twentieth text made.
	for( int i = 0; i < 20; ++i )
		BitmapText();

	Actor::SetProgramTimeFn( []() { return 1.0f; } );
	m_Text.SetShadowLength( 0 );
	m_Text.SetText( "abcdefghij" );
	m_Text.SetRainbow( true );
	std::vector<uint32_t> aColors;
	for( const Rec::Draw &d: DrawText() )
		for( size_t v = 0; v < d.aVertices.size(); v += 4 )
			aColors.push_back( d.aVertices[v].c.AsUint32() );
	Actor::SetProgramTimeFn( nullptr );

	std::vector<uint32_t> aExpected;
	// One second at a fifth of a second each makes 5, counted from 0, so the first glyph takes the
	// sixth colour and the third starts over at the first.
	for( int k: { 5, 6, 0, 1, 2, 3, 4, 5, 6, 0 } )
		aExpected.push_back( PackedColor( RageColor( ( k + 1 ) / 8.0f, 0, 0, 1 ) ).AsUint32() );
	EXPECT_EQ( aColors, aExpected );
}

TEST_F( TextTest, FontWithoutDefaultGlyphWarnsOnceAndDrawsNothingForMissingCharacters )
{
	// Written without an ini, so nothing maps U+F8FF, the character that stands for the default
	// glyph.
	WriteImage( "f/nd 16x16.png", 256, 256 );
	BitmapText b;
	b.LoadFromFont( "/f/nd" );
	EXPECT_EQ( m_Log.Count( "The default glyph is missing from the font '/f/nd'" ), 1 );
	b.SetText( "\xE6\x97\xA5\xE6\x9C\xAC" );
	// Two characters of three bytes each, neither in the font: with no default glyph to replace
	// them, they make no quads.
	EXPECT_EQ( b.GetNumGlyphs(), 0 );
	EXPECT_FALSE( b.GetFont()->CanRenderAll( W( "\xE6\x97\xA5" ) ) );
	// Still one warning: it belongs to loading the font, not to each missing character.
	EXPECT_EQ( m_Log.Count( "The default glyph is missing" ), 1 );
}

TEST_F( TextTest, ActorFilesAndLua )
{
	WriteThemeFont();
	auto p = MakeXml( "a.xml", "<BitmapText Text='hi' />" );
	BitmapText *pText = dynamic_cast<BitmapText *>( p.get() );
	ASSERT_NE( pText, nullptr );
	EXPECT_TRUE( m_Log.Has( "missing the Font attribute" ) );
	EXPECT_EQ( pText->GetText(), "hi" );
	// Without a Font attribute the text falls back to the theme's "Common default" and still shows
	// its words.
	EXPECT_EQ( pText->GetFont()->GetPath(), "Themes/default/Fonts/Common default.ini" );
	// At 10 px a character, two letters and the space between them need 30, so a width of 15 puts
	// each letter on its own line.
	pText->RunCommands( "settext,'a b c';wrapwidthpixels,15" );
	EXPECT_EQ( pText->GetLines().size(), 3u );
}
}

namespace
{
TEST_F( TextTest, RollingNumbersRunToTheirTarget )
{
	RollingNumbers r;
	r.LoadFromFont( "/f/t" );
	r.SetTarget( 1000 );
	r.Update( 0.1f );
	// Half the way after 0.1 second: by default the approach takes 0.2. The number is padded to
	// nine characters.
	EXPECT_EQ( r.GetText(), "      500" );
	r.Update( 0.1f );
	EXPECT_EQ( r.GetText(), "     1000" );
	r.Update( 0.1f );
	// Once there, further updates must not carry it past the target.
	EXPECT_EQ( r.GetText(), "     1000" );
	// With no approach time the number takes its target at once; 1234.6 is then rounded by the
	// format.
	r.SetApproachSeconds( 0 );
	r.SetTarget( 1234.6f );
	r.RefreshText();
	EXPECT_EQ( r.GetText(), "     1235" );

	// There is one floating-point value to print, so a format passes only with exactly one
	// conversion for such a value. A second conversion, an integer, a lone percent sign or a width
	// taken from another argument is refused; a doubled percent sign is plain text.
	for( const char *sz: { "%s%n", "%d", "%f%f", "%9.0f %", "%*f" } )
		EXPECT_FALSE( RollingNumbers::IsNumberFormat( sz ) ) << sz;
	for( const char *sz: { "%9.0f", "%%%-08.2e pts", "x%g" } )
		EXPECT_TRUE( RollingNumbers::IsNumberFormat( sz ) ) << sz;
	WriteThemeFont();
	auto p = MakeXml( "r.xml", "<RollingNumbers Font='Common default' Format='%s%n' TargetNumber='3' ApproachSeconds='0' />" );
	EXPECT_TRUE( m_Log.Has( "is not one number format; using \"%9.0f\"" ) );
	// The refused format is replaced by the default one, and the text is already set when the
	// actor comes out of its file.
	EXPECT_EQ( static_cast<BitmapText *>( p.get() )->GetText(), "        3" );
}

// The shipped default font, as the default theme holds it.
TEST( DefaultFonts, CoverEveryRangeTheThemeNeeds )
{
	ScopedFileManager files;
	LogCapture log;
	FILEMAN->Mount( "dir", TREVALION_TEST_DATA "/../../Themes/default/Fonts", "/Fonts" );
	ScopedRecordingDisplay display;
	// No fixture here, so the texture manager is made by hand, after the display. The inner scope
	// destroys the font before the manager it loaded its pages through.
	TEXTUREMAN = new RageTextureManager;
	{
		Font f;
		f.Load( "/Fonts/Common default", "" );
		CStdString sButtons = "&START;&MENULEFT;&AUX9;";
		// Turns the button markers into the characters that stand for them, in place, so c_str()
		// below must be taken afterwards.
		FontCharAliases::ReplaceMarkers( sButtons );
		// The string is split where a letter or digit follows an escape: "c", "d" and "5" would
		// otherwise be read as more hex digits of it.
		const char *aCan[] = { "\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xE2\x80\x94 \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x82\xAC" "5 \xE2\x84\xA2 \xE2\x98\x85 \xE2\x99\xAA \xCE\x94 \xE2\x86\x90",
			sButtons.c_str() };
		for( const char *sz: aCan )
			EXPECT_TRUE( f.CanRenderAll( Utf8ToWString( sz ) ) ) << sz;
		// The other side of the check: a font that claimed every character would pass the loop
		// above as well.
		EXPECT_FALSE( f.CanRenderAll( Utf8ToWString( "\xE6\x97\xA5\xE6\x9C\xAC" ) ) );
		EXPECT_EQ( f.GetPages().size(), 2u );
	}
	SAFE_DELETE( TEXTUREMAN );
}

// The committed pages are the script's output: rendering them again from the
// installed DejaVu Sans into a temporary folder gives the same bytes.
TEST( DefaultFonts, ScriptReproducesTheCommittedPages )
{
	const std::string sTTF = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
	// The script needs this font file; on a machine without it the test is skipped rather than
	// failed.
	if( access( sTTF.c_str(), R_OK ) != 0 )
		GTEST_SKIP() << sTTF << " is missing (fonts-dejavu-core, scripts/install-deps)";
	TestDir out;
	const std::string sRoot = TREVALION_TEST_DATA "/../..";
	// Starts at a failing value, so 0 can only come from the command itself.
	int iExit = -1;
	// FONTGEN points the script at the tool in TOOLS_DIR. Error output is joined to the normal
	// output so that a failing run shows its reason.
	const std::string sOutput = RunCommand( "FONTGEN=" + ShellQuote( std::string( TOOLS_DIR ) + "/fontgen" ) + " " +
		ShellQuote( sRoot + "/scripts/make-default-fonts" ) + " unused " + ShellQuote( out.HostPath() ) + " 2>&1", &iExit );
	ASSERT_EQ( iExit, 0 ) << sOutput;
	const std::string sCommitted = sRoot + "/Themes/default/Fonts/";
	// Lists what is compared, so a file added to the script's output is checked only once it is
	// named here.
	const char *aFiles[] = { "Common default 16x16.png", "Common default [symbols] 8x8.png", "Common default.ini",
		"Common numbers 5x3.png", "Common numbers.ini", "DejaVu LICENSE.txt" };
	for( const char *szFile: aFiles )
	{
		SCOPED_TRACE( szFile );
		ASSERT_TRUE( out.Exists( szFile ) );
		std::ifstream f( sCommitted + szFile, std::ios::binary );
		const std::string sWant( ( std::istreambuf_iterator<char>( f ) ), std::istreambuf_iterator<char>() );
		// A committed file that cannot be opened reads as empty; this tells that case apart and
		// keeps two empty files from passing as equal.
		EXPECT_FALSE( sWant.empty() );
		// Compared inside EXPECT_TRUE so that a mismatch prints the message and not the raw bytes
		// of an image.
		EXPECT_TRUE( out.ReadFile( szFile ) == sWant ) << "the committed file differs from the script's output";
	}
}
}
