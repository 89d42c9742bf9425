#include "core/global.h"
#include "core/RageUnicode.h"
#include <gtest/gtest.h>
#include <clocale>

TEST( Utf8, LeadByteLengths )
{
	const std::pair<unsigned char, int> cases[] = {
		{ 0x00, 1 }, { 0x41, 1 }, { 0x7F, 1 }, { 0x80, 1 }, { 0xBF, 1 }, { 0xC3, 2 }, { 0xDF, 2 },
		{ 0xE2, 3 }, { 0xF0, 4 }, { 0xF8, 5 }, { 0xFC, 6 }, { 0xFE, 1 }, { 0xFF, 1 },
	};
	for( const auto &c : cases )
		EXPECT_EQ( Utf8CharLength( (char) c.first ), c.second ) << std::hex << (int) c.first;
}

TEST( Utf8, DecodesToSixteenBitCharacters )
{
	struct Case { const char *szBytes; std::u16string expected; };
	const Case cases[] = {
		{ "A\xC3\xA9\xE2\x82\xAC", u"A\u00e9\u20ac" },
		{ "\xC3", u"\ufffd" },				// lone lead byte
		{ "\xC3x", u"\ufffdx" },			// broken sequence: the next byte still counts
		{ "\x80\xBF", u"\ufffd\ufffd" },		// stray continuation bytes
		{ "\xC0\xAF", u"\ufffd" },			// overlong "/"
		{ "\xE0\x80\xAF", u"\ufffd" },			// overlong "/" in three bytes
		{ "\xED\xA0\x80", u"\ufffd" },			// encoded surrogate
		{ "\xF0\x9F\x8E\xB5!", u"\ufffd!" },		// beyond 16 bits, consumed whole
		{ "\xEF\xBF\xBF", u"\uffff" },
		{ "", u"" },
	};
	for( const Case &c : cases )
		EXPECT_EQ( Utf8ToWString( c.szBytes ), CStdStringW( c.expected ) ) << c.szBytes;

	EXPECT_EQ( Utf8DecodeChar( "\xE2\x82\xAC" ), 0x20ac );
	EXPECT_EQ( Utf8DecodeChar( "\xC3" ), INVALID_CHAR );
	EXPECT_EQ( Utf8DecodeChar( "" ), INVALID_CHAR );
}

TEST( Utf8, EncodesAndRoundTrips )
{
	const CStdString sText = "x\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD";
	EXPECT_EQ( WStringToUtf8( Utf8ToWString( sText ) ), sText );
	EXPECT_EQ( WStringToUtf8( (wchar) 0x41 ), "A" );
	EXPECT_EQ( WStringToUtf8( (wchar) 0x7FF ), "\xDF\xBF" );
	// A surrogate pair is one character; a lone half becomes U+FFFD.
	EXPECT_EQ( WStringToUtf8( CStdStringW( u"\U0001F3B5" ) ), "\xF0\x9F\x8E\xB5" );
	EXPECT_EQ( WStringToUtf8( CStdStringW( 1, (wchar) 0xD800 ) ), "\xEF\xBF\xBD" );
}

TEST( Utf8, CharDisplayText )
{
	EXPECT_EQ( CharDisplayText( 65 ), "U+0041 ('A')" );
	EXPECT_EQ( CharDisplayText( 0x20ac ), "U+20ac" );
	EXPECT_EQ( CharDisplayText( 0xFFFD ), "U+fffd" );
}

TEST( NumericCharRefs, ReplacedInPlace )
{
	const std::pair<const char *, const char *> cases[] = {
		// "&x" is searched only once no "&#" remains.
		{ "&#65;&#;&#70000;x&x42;", "A&#;\xEF\xBF\xBDxB" },
		{ "&x41;&#66;", "&x41;B" },
		{ "&#233;t&#xe9;", "\xC3\xA9t&#xe9;" },
		{ "&#65", "&#65" },
		{ "&#6a;", "&#6a;" },
		{ "&xfF;", "\xC3\xBF" },
		{ "&#065;", "A" },				// decimal despite the leading zero
		{ "&#99999999999999999999;", "\xEF\xBF\xBD" },
		{ "&#0;", "\xEF\xBF\xBD" },			// never a NUL inside the text
		{ "&#38;#65;", "&#65;" },			// the search resumes after the reference's start
		{ "", "" },
	};
	for( const auto &c : cases )
	{
		CStdString s = c.first;
		ReplaceNumericCharRefs( s );
		EXPECT_EQ( s, c.second ) << c.first;
	}
}

TEST( Utf8ToACP, FollowsTheLocaleCharset )
{
	const std::string sOld = setlocale( LC_CTYPE, nullptr );
	setlocale( LC_CTYPE, "C" );
	EXPECT_EQ( Utf8ToACP( "Caf\xC3\xA9!" ), "Caf?!" );
	if( setlocale( LC_CTYPE, "C.UTF-8" ) )
	{
		EXPECT_EQ( Utf8ToACP( "Caf\xC3\xA9\xC3" ), "Caf\xC3\xA9\xEF\xBF\xBD" );
	}
	setlocale( LC_CTYPE, sOld.c_str() );
}
