/*
 * Checks how a theme element's name is turned into a file path, with a real theme manager over a
 * temporary folder tree. Every test starts from the same base: one placeholder file per category
 * in the default theme, and a theme A whose metrics make class Foo fall back to Common. The tests
 * then write files, look names up and read the log to see which reports came out. Answers are
 * cached until the metrics are reloaded, so an element has to be written before its name is first
 * asked for.
 */
#include "core/global.h"
#include "ThemeTestSupport.h"
#include "themes/ElementCategory.h"
#include <gtest/gtest.h>

namespace
{
// Each report is logged as the dialog's line (the warning that follows an
// ignore repeats the text).
const char DUPLICATE[] = "Dialog: \"ThemeManager:  There is more than one theme element element that matches";
// Stops before the part that varies, so one needle counts the reports of all broken redirects.
const char BROKEN_REDIRECT[] = "Dialog: \"ThemeManager:  The redirect";
}

struct ThemeElementPathsTest: ThemeFixture, testing::Test
{
	ThemeElementPathsTest()
	{
		for( const char *sz: { "Graphics/_missing.png", "BGAnimations/_missing.xml", "Fonts/_missing.ini", "Numbers/_missing.png",
			"Sounds/_missing.wav", "Other/_missing.txt" } )
			Write( std::string( "Themes/default/" ) + sz );
		Write( "Themes/A/metrics.ini", "[Foo]\nFallback=Common\n" );
		// The switch comes last because theme A's metrics.ini, with the fallback for Foo, has to
		// exist when the theme is loaded.
		Switch( "A" );
	}
	CStdString G( const CStdString &sName ) { return THEME->GetPathG( sName ); }
};

TEST_F( ThemeElementPathsTest, ChainAndClassFallbacks )
{
	Write( "Themes/A/Graphics/Foo bar.png" );
	Write( "Themes/default/Graphics/Foo bar.png" );
	EXPECT_EQ( G( "Foo bar" ), "Themes/A/Graphics/Foo bar.png" );

	Write( "Themes/default/Graphics/Common baz.png" );
	// "Foo baz" exists in neither theme, so the class fallback tries "Common baz", which only the
	// default theme holds.
	EXPECT_EQ( G( "Foo baz" ), "Themes/default/Graphics/Common baz.png" );
	EXPECT_FALSE( m_Log.Has( "Dialog:" ) );

	// Folders without an extension are elements; "x.dir" is not.
	Write( "Themes/A/BGAnimations/ScreenFoo background/default.xml" );
	Write( "Themes/A/BGAnimations/ScreenFoo background.dir/default.xml" );
	EXPECT_EQ( THEME->GetPathB( "ScreenFoo background" ), "Themes/A/BGAnimations/ScreenFoo background" );
	EXPECT_FALSE( m_Log.Has( DUPLICATE ) );

	// A font only in Numbers.
	Write( "Themes/A/Numbers/ScreenFoo score 10x1.png" );
	// The name asked for leaves out the frame grid "10x1"; the start of the file name is enough
	// for a match.
	EXPECT_EQ( THEME->GetPathF( "ScreenFoo score" ), "Themes/A/Numbers/ScreenFoo score 10x1.png" );

	EXPECT_EQ( ThemeManager::GetBlankGraphicPath(), "Themes/default/Graphics/_blank.png" );

	// A dot names a file exactly, yet a name made from a modifier ("1.5x")
	// with no such file is still found with an extension.
	Write( "Themes/A/Graphics/Foo exact.gif" );
	EXPECT_EQ( G( "Foo exact.gif" ), "Themes/A/Graphics/Foo exact.gif" );
	Write( "Themes/A/Graphics/Foo icon 1.5x.png" );
	EXPECT_EQ( G( "Foo icon 1.5x" ), "Themes/A/Graphics/Foo icon 1.5x.png" );
}

TEST_F( ThemeElementPathsTest, DuplicatesAndCaseSensitiveExtensions )
{
	Write( "Themes/A/Graphics/logo.png" );
	Write( "Themes/A/Graphics/logo2.png" );
	// Because names match by their start, "logo" also matches logo2.png. The lookup still answers
	// with logo.png, but reports the clash.
	EXPECT_EQ( G( "logo" ), "Themes/A/Graphics/logo.png" );
	EXPECT_EQ( m_Log.Count( DUPLICATE ), 1 );
	EXPECT_TRUE( m_Log.Has( "'A/Graphics/logo'" ) );

	Write( "Themes/A/Graphics/Foo pic.PNG" );
	// The upper-case extension does not count as a graphic, so the file is passed over and the
	// placeholder is returned.
	EXPECT_EQ( G( "Foo pic" ), "Themes/default/Graphics/_missing.png" );
	EXPECT_EQ( m_Log.Count( "Dialog: \"The theme element \"Graphics/Foo pic\" is missing.\" [MissingThemeElement]" ), 1 );
	EXPECT_EQ( G( "Foo pic" ), "Themes/default/Graphics/_missing.png" );
	EXPECT_EQ( m_Log.Count( "Dialog: \"The theme element \"Graphics/Foo pic\" is missing.\" [MissingThemeElement]" ), 1 ) << "the second answer is cached";
}

TEST_F( ThemeElementPathsTest, Redirects )
{
	Write( "Themes/default/Graphics/Common bar.png" );
	// The text of a .redir file is the element name to look up instead. The target may lie in
	// another theme of the chain, as here in the default theme.
	Write( "Themes/A/Graphics/Foo bar.redir", "Common bar\n" );
	EXPECT_EQ( G( "Foo bar" ), "Themes/default/Graphics/Common bar.png" );

	Write( "Themes/A/Fonts/Common normal.ini" );
	// The line ending must not become part of the target's name, or "Common normal" would not be
	// found.
	Write( "Themes/A/Fonts/Common title.redir", "Common normal\r\n" );
	EXPECT_EQ( THEME->GetPathF( "Common title" ), "Themes/A/Fonts/Common normal.ini" );

	// Broken and looping redirects: one report each, then "_missing".
	struct { const char *szFile, *szLine; } aBroken[] = {
		{ "Themes/A/Graphics/Foo gone.redir", "Common nothing" },
		{ "Themes/A/Graphics/Foo self.redir", "Foo self" },
		{ "Themes/A/Graphics/Foo ping.redir", "Foo pong" },
		{ "Themes/A/Graphics/Foo pong.redir", "Foo ping" },
	};
	for( auto &b: aBroken )
		Write( b.szFile, b.szLine );
	int iReports = 0;
	// "Foo pong" is not asked for by itself; it is the other half of the loop that "Foo ping"
	// enters.
	for( const char *sz: { "Foo gone", "Foo self", "Foo ping" } )
	{
		EXPECT_EQ( G( sz ), "Themes/default/Graphics/_missing.png" ) << sz;
		// The running total may grow by just one per name, so a loop that reported at each hop
		// would fail here.
		EXPECT_EQ( m_Log.Count( BROKEN_REDIRECT ), ++iReports ) << sz;
	}
}

TEST_F( ThemeElementPathsTest, OptionalMissingStaysEmptyUntilReload )
{
	EXPECT_EQ( THEME->GetPathS( "Foo quiet", true ), "" );
	// The optional lookup cached its empty answer, and the required lookup gets that same answer
	// without a report.
	EXPECT_EQ( THEME->GetPathS( "Foo quiet" ), "" );
	EXPECT_FALSE( m_Log.Has( "is missing" ) );
	// Reloading drops the cached answers, so the same call searches again and now reports the
	// miss.
	THEME->ReloadMetrics();
	EXPECT_EQ( THEME->GetPathS( "Foo quiet" ), "Themes/default/Sounds/_missing.wav" );
	EXPECT_TRUE( m_Log.Has( "The theme element \"Sounds/Foo quiet\" is missing." ) );
}

TEST_F( ThemeElementPathsTest, CategoriesAndLua )
{
	EXPECT_EQ( StringToElementCategory( "graphics" ), EC_GRAPHICS );
	// Scripts see the categories as plain numbers, as the EC_ globals below show, so reordering
	// the enum would change what they read. An unknown name gives 7, past EC_OTHER at 5.
	EXPECT_EQ( (int) StringToElementCategory( "graphics" ), 2 );
	EXPECT_EQ( (int) StringToElementCategory( "Pictures" ), 7 );
	EXPECT_EQ( ElementCategoryToString( EC_BGANIMATIONS ), "BGAnimations" );
	EXPECT_EQ( ElementCategoryToString( EC_INVALID ), "" );

	Write( "Themes/A/Other/Foo data.txt" );
	EXPECT_EQ( Eval( "return EC_OTHER" ), "5" );
	EXPECT_EQ( Eval( "return EC_BGANIMATIONS" ), "0" );
	EXPECT_EQ( Eval( "return THEME:GetPath(EC_OTHER, 'Foo', 'data')" ), "Themes/A/Other/Foo data.txt" );
	// There is no category 9, so the call must fail as a Lua error. Comparing six characters
	// leaves the wording of the message free.
	EXPECT_EQ( Eval( "return THEME:GetPath(9, 'Foo', 'data')" ).substr( 0, 6 ), "error:" );
}
