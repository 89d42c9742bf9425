/*
 * Pins down the string class and the helpers for splitting, sorting, formatting, paths and
 * checksums, mostly through tables of input and expected output. Some helpers return a new string
 * and others change their argument, so the loops over in-place helpers build a fresh local for
 * each row. Many checks stream the input into the failure message, which tells the rows of a table
 * apart.
 */
#include "core/global.h"
#include "core/RageUtil.h"
#include <gtest/gtest.h>
#include <cstdlib>

typedef std::vector<CStdString> Strings;

TEST( StringClass, MembersFoldAsciiOnlyAndReplaceAll )
{
	CStdString s = "AbC\xC3\x84";
	// A copy is folded each time so that s keeps its mixed case for the checks below. The last two
	// bytes are one UTF-8 letter and must pass through both folds unchanged.
	EXPECT_EQ( CStdString( s ).MakeLower(), "abc\xC3\x84" );
	EXPECT_EQ( CStdString( s ).MakeUpper(), "ABC\xC3\x84" );
	EXPECT_EQ( CStdString( "abc" ).CompareNoCase( "ABC" ), 0 );
	EXPECT_LT( CStdString( "abc" ).CompareNoCase( "ABD" ), 0 );
	EXPECT_GT( CStdString( "abcd" ).CompareNoCase( "ABC" ), 0 );
	EXPECT_EQ( s.Left( 2 ), "Ab" );
	EXPECT_EQ( s.Left( 99 ), s );
	EXPECT_EQ( CStdString( "abc" ).Right( 2 ), "bc" );
	EXPECT_EQ( CStdString( "abc" ).Right( 99 ), "abc" );

	// The search goes on after each inserted text, so it cannot loop.
	CStdString r = "a-a-A";
	EXPECT_EQ( r.Replace( "a", "aa" ), 2 );
	EXPECT_EQ( r, "aa-aa-A" );
	// An empty search text counts as no match, not as a match at each position.
	EXPECT_EQ( r.Replace( "", "x" ), 0 );

	CStdString t = "--=x=y==";
	EXPECT_EQ( t.TrimLeft( "-=" ), "x=y==" );
	// TrimLeft changed t itself, so this starts from "x=y==". Trimming stops at the first
	// character outside the set, which keeps the inner "=".
	EXPECT_EQ( t.TrimRight( "=" ), "x=y" );
	CStdString w = " \t x \r\n";
	EXPECT_EQ( w.Trim(), "x" );

	// Pieces and sums are engine strings too.
	EXPECT_EQ( ("a" + CStdString( "b" ) + 'c' + std::string( "d" )).MakeUpper(), "ABCD" );
	EXPECT_EQ( CStdString( "Song.JX" ).substr( 5 ).MakeLower(), "jx" );
}

TEST( SplitString, PiecesAppendedInOrder )
{
	struct Case { const char *szText, *szDelim; bool bDropEmpty; Strings expected; };
	// Empty text gives no pieces, yet a lone delimiter gives two empty ones. The delimiter is
	// matched as a whole, so ", " leaves no spaces behind, and an empty delimiter returns the text
	// in one piece.
	const Case cases[] = {
		{ "a,,b,", ",", false, { "a", "", "b", "" } },
		{ ",a", ",", false, { "", "a" } },
		{ "a,,b,", ",", true, { "a", "b" } },
		{ "", ",", false, {} },
		{ ",", ",", false, { "", "" } },
		{ ",", ",", true, {} },
		{ "a, b, c", ", ", true, { "a", "b", "c" } },
		{ " a ", ",", true, { " a " } },
		{ "abc", "", true, { "abc" } },
	};
	for( const Case &c : cases )
	{
		// The preset element proves that pieces are appended and the vector is not cleared.
		Strings as = { "kept" };
		SplitString( c.szText, c.szDelim, as, c.bDropEmpty );
		Strings expected = { "kept" };
		expected.insert( expected.end(), c.expected.begin(), c.expected.end() );
		EXPECT_EQ( as, expected ) << "\"" << c.szText << "\" by \"" << c.szDelim << "\"";
	}

	std::vector<CStdStringW> asWide;
	SplitString( CStdStringW( u"\u00e9,,x" ), CStdStringW( u"," ), asWide, false );
	ASSERT_EQ( asWide.size(), 3u );
	EXPECT_EQ( asWide[0], CStdStringW( u"\u00e9" ) );
	EXPECT_EQ( asWide[1], CStdStringW() );
}

TEST( StringHelpers, JoinCompareSortAndClassify )
{
	EXPECT_EQ( JoinStrings( ",", {} ), "" );
	EXPECT_EQ( JoinStrings( ", ", { "a", "", "b" } ), "a, , b" );

	EXPECT_EQ( Capitalize( "hello" ), "Hello" );
	// The first byte, 0xC3, is not an ASCII letter, so nothing is raised, not even the "t" further
	// on.
	EXPECT_EQ( Capitalize( "\xC3\xA9t\xC3\xA9" ), "\xC3\xA9t\xC3\xA9" );
	EXPECT_EQ( Capitalize( "" ), "" );

	EXPECT_EQ( CompareNoCaseASCII( "Song", "sONG" ), 0 );
	EXPECT_LT( CompareNoCaseASCII( "a", "B" ), 0 );
	EXPECT_GT( CompareNoCaseASCII( "ab", "A" ), 0 );
	// Only A-Z fold: '[' (0x5B) sorts after 'Z' but before 'a'.
	EXPECT_LT( CompareNoCaseASCII( "[", "a" ), 0 );
	// The two letters differ in their second byte, 0x89 against 0xA9, which ASCII folding does not
	// bring together.
	EXPECT_NE( CompareNoCaseASCII( "\xC3\x89", "\xC3\xA9" ), 0 );

	Strings as = { "beta", "Alpha", "gamma", "ALPHA" };
	SortStringsNoCase( as );
	// "Alpha" and "ALPHA" compare equal, so they must keep their input order: the sort has to be
	// stable.
	EXPECT_EQ( as, Strings( { "Alpha", "ALPHA", "beta", "gamma" } ) );
	SortStringsNoCase( as, false );
	EXPECT_EQ( as[0], "gamma" );

	EXPECT_TRUE( IsAllDigits( "0123" ) );
	EXPECT_FALSE( IsAllDigits( "" ) );
	EXPECT_FALSE( IsAllDigits( "12a" ) );
	EXPECT_TRUE( IsHexDigits( "09afAF" ) );
	EXPECT_FALSE( IsHexDigits( "" ) );
	EXPECT_FALSE( IsHexDigits( "0x1" ) );

	EXPECT_TRUE( BeginsWith( "ScreenTitle", "Screen" ) );
	EXPECT_FALSE( BeginsWith( "ScreenTitle", "screen" ) );
	EXPECT_FALSE( BeginsWith( "Scr", "Screen" ) );

	CStdString s = "a_b_c";
	ReplaceChar( s, '_', ' ' );
	EXPECT_EQ( s, "a b c" );
	CStdString t = "\r\nx \t";
	TrimLeft( t );
	// Only the characters passed in are trimmed, so the tab goes and the space before it stays.
	TrimRight( t, "\t" );
	EXPECT_EQ( t, "x " );
}

TEST( StringHelpersDeathTest, EmptyPrefixIsAProgrammingError )
{
	// This style runs the test binary anew for the child process, so the child does not inherit a
	// fork of a process with other threads.
	GTEST_FLAG_SET( death_test_style, "threadsafe" );
	EXPECT_DEATH( BeginsWith( "abc", "" ), "" );
}

TEST( Formatting, NumbersAndTimes )
{
	EXPECT_EQ( FormatString( "%f|%s|%03d", 1.5, "x", 7 ), "1.500000|x|007" );
	// Longer than any internal buffer.
	EXPECT_EQ( FormatString( "%s", std::string( 2000, 'q' ).c_str() ).size(), 2000u );

	// Numbers ending in 11, 12 or 13 take "th", so 111 and 1013 go by their last two digits, while
	// 21 and 102 go by the last one.
	const std::pair<int, const char *> ordinals[] = {
		{ 0, "0th" }, { 1, "1st" }, { 2, "2nd" }, { 3, "3rd" }, { 4, "4th" }, { 11, "11th" },
		{ 12, "12th" }, { 13, "13th" }, { 21, "21st" }, { 102, "102nd" }, { 111, "111th" },
		{ 112, "112th" }, { 1013, "1013th" }, { -1, "-1st" },
	};
	for( const auto &o : ordinals )
		EXPECT_EQ( OrdinalString( o.first ), o.second );

	// Each text has just enough digits to read back as the same float, and never an exponent: 1/48
	// needs eight significant digits, and 1e20f is written out as the integer it really holds.
	const std::pair<float, const char *> floats[] = {
		{ 0.009f, "0.009" }, { 0.0001f, "0.0001" }, { 120.0f, "120" }, { -0.125f, "-0.125" },
		{ 1 / 48.0f, "0.020833334" }, { 1e20f, "100000002004087734272" },
	};
	for( const auto &f : floats )
	{
		EXPECT_EQ( FloatToShortestString( f.first ), f.second );
		EXPECT_EQ( std::strtof( f.second, nullptr ), f.first ) << f.second;
	}
	// The smallest float in fixed form still fits.
	EXPECT_EQ( std::strtof( FloatToShortestString( 1.4e-45f ).c_str(), nullptr ), 1.4e-45f );

	EXPECT_EQ( SecondsToMMSSMsMs( 75.5f ), "01:15.50" );
	EXPECT_EQ( SecondsToMSSMsMs( 75.5f ), "1:15.50" );
	EXPECT_EQ( SecondsToMMSSMsMs( 0 ), "00:00.00" );
	EXPECT_EQ( SecondsToMSSMsMs( 59.99f ), "0:59.99" );
	// Minutes do not roll over into hours.
	EXPECT_EQ( SecondsToMMSSMsMs( 3600.25f ), "60:00.25" );

	EXPECT_EQ( FormatByteCount( 0 ), "0 bytes" );
	EXPECT_EQ( FormatByteCount( 1023 ), "1023 bytes" );
	EXPECT_EQ( FormatByteCount( 1536 ), "1.50 KB" );
	EXPECT_EQ( FormatByteCount( 5ull << 20 ), "5.00 MB" );
	// GB is the largest unit, so 3 * 1024 GB stays 3072.00 GB.
	EXPECT_EQ( FormatByteCount( 3ull << 40 ), "3072.00 GB" );

	const float af[] = { 2, 4, 4, 4, 5, 5, 7, 9 };
	EXPECT_FLOAT_EQ( MeanOfFloats( af, af + 8 ), 5.0f );
	// The squared distances from the mean of 5 add up to 32. Divided by n - 1 = 7 the root is
	// about 2.138; dividing by n = 8 would give 2.
	EXPECT_NEAR( SampleStdDevOfFloats( af, af + 8 ), 2.13809f, 1e-5 );
	EXPECT_EQ( MeanOfFloats( af, af ), 0 );
	// A single value would mean dividing by n - 1 = 0, so the result is defined as 0.
	EXPECT_EQ( SampleStdDevOfFloats( af, af + 1 ), 0 );

	const CStdString sDate = GetVersionDate();
	EXPECT_EQ( sDate.size(), 8u );
	EXPECT_TRUE( IsAllDigits( sDate ) );
}

TEST( Paths, SimplifyPath )
{
	struct Case { const char *szIn; bool bRemoveLeadingDot; const char *szOut; };
	// Each ".." removes the name before it, but is kept when no name is left: in "a/../../x" the
	// first uses up "a" and the second stays. Below the root there is nothing to climb to, and a
	// trailing slash survives.
	const Case cases[] = {
		{ "a/./b/../c//d", true, "a/c/d" },
		{ "../../x", true, "../../x" },
		{ "a/../../x", true, "../x" },
		{ "a/b/../..", true, "" },
		{ "/Songs//Group/./", true, "/Songs/Group/" },
		{ "/a/..", true, "/" },
		{ "./a/b", true, "a/b" },
		{ "./a/b", false, "./a/b" },
		{ ".", false, "." },
		{ "", true, "" },
	};
	for( const Case &c : cases )
	{
		CStdString s = c.szIn;
		SimplifyPath( s, c.bRemoveLeadingDot );
		EXPECT_EQ( s, c.szOut ) << c.szIn;
	}
}

TEST( Paths, ComponentsAndExtensions )
{
	// The new extension is given without its dot, and an empty one removes the old extension
	// together with its dot. Dots in directory names do not count.
	EXPECT_EQ( SetExtension( "x/song.dwi", "jx" ), "x/song.jx" );
	EXPECT_EQ( SetExtension( "a.b", "" ), "a" );
	EXPECT_EQ( SetExtension( "a.b/c", "png" ), "a.b/c.png" );
	EXPECT_EQ( SetExtension( "noext", "" ), "noext" );

	EXPECT_EQ( GetExtension( "a.b/c" ), "" );
	EXPECT_EQ( GetExtension( "Songs/x/song.tar.gz" ), "gz" );
	EXPECT_EQ( GetExtension( "a\\b.c\\d" ), "" );
	EXPECT_EQ( GetExtension( "song." ), "" );

	const std::pair<const char *, const char *> basenames[] = {
		{ "a/b/", "b" }, { "a/b", "b" }, { "a\\b\\", "b" }, { "file", "file" }, { "/", "" }, { "", "" },
	};
	for( const auto &b : basenames )
		EXPECT_EQ( Basename( b.first ), b.second ) << b.first;

	// The result ends in a slash even when the path has no directory, so a file name can be
	// appended directly.
	const std::pair<const char *, const char *> dirnames[] = {
		{ "file", "./" }, { "a/b/c", "a/b/" }, { "a/b/", "a/" }, { "/x", "/" }, { "/", "/" }, { "", "./" },
	};
	for( const auto &d : dirnames )
		EXPECT_EQ( Dirname( d.first ), d.second ) << d.first;

	EXPECT_EQ( GetFileNameWithoutExtension( "Songs/x.y/Song.jx.old" ), "Song.jx" );
	EXPECT_EQ( GetFileNameWithoutExtension( "a.b/c" ), "c" );

	CStdString s = "C:\\Songs\\a";
	FixSlashes( s );
	EXPECT_EQ( s, "C:/Songs/a" );

	struct SplitCase { const char *szPath, *szDir, *szName, *szExt; };
	// The extension keeps its dot here, unlike in GetExtension, so directory, name and extension
	// joined together give back the path.
	const SplitCase splits[] = {
		{ "a/b/song.dwi", "a/b/", "song", ".dwi" },
		{ "song", "", "song", "" },
		{ "a.b/c", "a.b/", "c", "" },
		{ "dir/", "dir/", "", "" },
	};
	for( const SplitCase &c : splits )
	{
		// Starting from "x" shows that parts absent from the path are overwritten with "".
		CStdString sDir = "x", sName = "x", sExt = "x";
		SplitPath( c.szPath, sDir, sName, sExt );
		EXPECT_EQ( sDir, c.szDir ) << c.szPath;
		EXPECT_EQ( sName, c.szName ) << c.szPath;
		EXPECT_EQ( sExt, c.szExt ) << c.szPath;
	}
}

TEST( Crc32, MatchesZlibCheckValue )
{
	// This is 0xCBF43926, the standard CRC-32 check value for these nine digits.
	EXPECT_EQ( GetStringCRC32( "123456789" ), 3421780262u );
	EXPECT_EQ( GetStringCRC32( "" ), 0u );
	// The explicit length keeps the NUL inside the string; a checksum that stopped there would
	// equal that of "a".
	EXPECT_NE( GetStringCRC32( CStdString( "a\0b", 3 ) ), GetStringCRC32( "a" ) );
}
