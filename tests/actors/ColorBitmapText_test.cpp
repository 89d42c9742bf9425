// Coloured text: colour codes, its own character wrap, kept lines, and the
// colours its glyphs are drawn in.
#include "ActorFileTestSupport.h"
#include "actors/ColorBitmapText.h"
#include "actors/FontManager.h"
#include "core/RageUnicode.h"
#include "core/RageUtil.h"

namespace
{
struct FontFixture: ActorFileFixture
{
	FontFixture()
	{
		FONT = new FontManager;
		// Every character 10 px wide.
		WriteImage( "f/t 16x16.png", 256, 256 );
		Write( "f/t.ini", "[common]\nDefaultWidth=10\nAdvanceExtraPixels=0\n[main]\nRANGE CP1252=0\nMAP U+F8FF=0\n" );
	}
	~FontFixture() override { SAFE_DELETE( FONT ); }
};

struct ColorTextTest: FontFixture
{
	ColorBitmapText m_Text;
	ColorTextTest()
	{
		m_Text.LoadFromFont( "/f/t" );
		m_Text.SetShadowLength( 0 );
	}
	std::vector<std::string> Lines() const
	{
		std::vector<std::string> a;
		for( const CStdStringW &s: m_Text.GetLines() )
			a.push_back( WStringToUtf8( s ) );
		return a;
	}
	// Each glyph's colour as "RRGGBB", from one plain draw.
	std::vector<std::string> GlyphColors()
	{
		m_Display->Clear();
		m_Text.Draw();
		std::vector<std::string> a;
		for( const auto &draw: m_Display->Draws() )
			for( size_t i = 0; i < draw.aVertices.size(); i += 4 )
			{
				const PackedColor &c = draw.aVertices[i].c;
				EXPECT_EQ( c.a, 255 );
				for( int j = 1; j < 4; ++j )
					EXPECT_EQ( draw.aVertices[i + j].c.r, c.r );
				a.push_back( ssprintf( "%02X%02X%02X", c.r, c.g, c.b ) );
			}
		return a;
	}
};
typedef std::vector<std::string> V;
const std::string W = "FFFFFF", R = "FF0000", G = "00FF00", B = "0000FF";

TEST_F( ColorTextTest, ColorCodesStartRunsAtTheirGlyph )
{
	struct { const char *szText; V colors; size_t iRuns; } aCases[] = {
		{ "|c0FF0000ab", V{ R, R }, 1 },                   // replaces the white first run
		{ "ab|C0ff0000cd", V{ W, W, R, R }, 2 },           // either case
		{ "ab|c0FF00", V( 9, W ), 1 },                     // cut short: plain text
		{ "ab|c0FF00zz", V( 11, W ), 1 },                  // not six hex digits
		{ "ab|c0FF0000", V{ W, W }, 2 },                   // at the end: nothing to colour
		{ "\xC3\xA9|c000FF00x", V{ W, G }, 2 },            // é is one glyph
	};
	for( auto &t: aCases )
	{
		m_Text.SetText( t.szText );
		EXPECT_EQ( GlyphColors(), t.colors ) << t.szText;
		EXPECT_EQ( m_Text.GetColorRuns().size(), t.iRuns ) << t.szText;
	}

	// Runs are opaque: the diffuse alpha only decides whether text is drawn.
	m_Text.SetText( "a|c0FF0000b" );
	m_Text.SetDiffuseAlpha( 0.5f );
	EXPECT_EQ( GlyphColors(), ( V{ W, R } ) );
	m_Text.SetDiffuseAlpha( 0 );
	EXPECT_TRUE( GlyphColors().empty() );
}

TEST_F( ColorTextTest, WrapsCharacterByCharacter )
{
	struct { const char *szText; int iWrap; V lines; } aCases[] = {
		{ "aaaaaa bbbbbb", 100, V{ "aaaaaa ", "bbbbbb" } },
		// A word wider than the wrap width stands on lines of its own.
		{ "xx aaaaaaaaaaaaaaa", 100, V{ "xx ", "aaaaaaaaaa", "aaaaa" } },
		{ "a  b", 100, V{ "a b" } },                       // a doubled space is dropped
		{ "aaaaaaaaaaaaaaaaaaaa b\nc", -1, V{ "aaaaaaaaaaaaaaaaaaaa b", "c" } },
		{ "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 100,
			V{ "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 ", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" } },
	};
	for( auto &t: aCases )
	{
		ColorBitmapText b;
		b.LoadFromFont( "/f/t" );
		b.SetText( t.szText, "", t.iWrap );
		V a;
		for( const CStdStringW &s: b.GetLines() )
			a.push_back( WStringToUtf8( s ) );
		EXPECT_EQ( a, t.lines ) << t.szText;
	}
}

TEST_F( ColorTextTest, KeptLinesKeepTheirColours )
{
	const char *szText = "|c0FF0000aa\n|c000FF00bb\ncc\nd|c00000FFd\nee";
	m_Text.SetText( szText );
	ASSERT_EQ( m_Text.GetLines().size(), 5u );
	m_Text.LimitLines( 2, true );
	EXPECT_EQ( Lines(), ( V{ "dd", "ee" } ) );
	EXPECT_EQ( GlyphColors(), ( V{ G, B, B, B } ) ); // green from the dropped "bb"

	m_Text.SetText( "" );
	m_Text.SetText( szText );
	m_Text.LimitLines( 2, false );
	EXPECT_EQ( Lines(), ( V{ "aa", "bb" } ) );
	EXPECT_EQ( GlyphColors(), ( V{ R, R, G, G } ) );

	// Every run began in a dropped line: the kept text keeps the last colour.
	m_Text.SetText( "|c0FF0000aa\nbb\ncc" );
	m_Text.LimitLines( 1, true );
	EXPECT_EQ( GlyphColors(), ( V{ R, R } ) );
	m_Text.LimitLines( 9, true );
	EXPECT_EQ( Lines(), ( V{ "cc" } ) );
}

TEST_F( ColorTextTest, LuaSeesABitmapTextWhoseTextIsColoured )
{
	m_Text.RunCommands( "%function(self) self:settext('ab|c0FF0000cd') end" );
	EXPECT_EQ( GlyphColors(), ( V{ W, W, R, R } ) );
	EXPECT_EQ( m_Text.GetLines().size(), 1u );
}
}
