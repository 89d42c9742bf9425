/*
 * Checks that "&name;" markers in UTF-8 text are replaced in place, and that character tables can
 * be found by name with their length.
 */
#include "core/global.h"
#include "themes/FontCharAliases.h"
#include "themes/FontCharmaps.h"
#include "core/RageUnicode.h"
#include <gtest/gtest.h>

TEST( FontCharAliases, MarkersAndReferences )
{
	// An unknown name stays as written. 9733 is 0x2605 in decimal, so both number forms give the
	// same character. 70000 is above 0xFFFF and does not fit one 16-bit unit, so U+FFFD replaces
	// it.
	struct { const char *szIn; CStdStringW sOut; } aCases[] = {
		{ "&hka;&KKA;", CStdStringW( u"\u304B\u30AB" ) },
		{ "&menuleft;", CStdStringW( u"\uE006" ) },
		{ "&nosuch;", CStdStringW( u"&nosuch;" ) },
		{ "&#9733; &x2605;", CStdStringW( u"\u2605 \u2605" ) },
		{ "&#70000;", CStdStringW( u"\uFFFD" ) },
		{ "a&nbsp;b", CStdStringW( u"a\u00A0b" ) },
	};
	for( auto &t: aCases )
	{
		CStdString s = t.szIn;
		FontCharAliases::ReplaceMarkers( s );
		EXPECT_EQ( s, WStringToUtf8( t.sOut ) ) << t.szIn;
	}
	wchar c = 0;
	EXPECT_TRUE( FontCharAliases::LookUp( "KJI", c ) );
	EXPECT_EQ( c, 0x30B8 );
	EXPECT_FALSE( FontCharAliases::LookUp( "nosuch", c ) );
}

TEST( FontCharmaps, NamedSequences )
{
	size_t iLen = 0;
	const wchar *p = FontCharmaps::Find( "CP1252", &iLen );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( iLen, 256u );
	EXPECT_EQ( p[0x80], 0x20AC );
	// The table is indexed by byte value, so a byte without a character needs a filler entry to
	// keep later ones in place.
	EXPECT_EQ( p[0x81], FontCharmaps::M_SKIP );
	EXPECT_EQ( FontCharmaps::Find( "latin1" ), nullptr );
	p = FontCharmaps::Find( "numbers", &iLen );
	ASSERT_EQ( iLen, 15u );
	EXPECT_EQ( CStdStringW( p, p + iLen ), CStdStringW( u"0123456789%. :x" ) );
	p = FontCharmaps::Find( "korean-jamo", &iLen );
	EXPECT_EQ( p[1], 0x1110 );
}
