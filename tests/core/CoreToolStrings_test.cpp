// The string, path, Unicode, regex and CRC-32 checks as a user runs them.
#include "TestSupport.h"
#include <gtest/gtest.h>

TEST( CoreToolStrings, Outputs )
{
	// szArgs is shell text: its quotes group words, and the utf8 case relies on $(printf ...) to
	// produce a lone lead byte.
	struct Case { const char *szArgs; const char *szOut; int iExit; };
	// Exit code 1 marks a regex that ran but did not match. In a/./b/../c//d the dot goes, b and
	// .. cancel out and the double slash shrinks to one, which leaves a/c/d.
	const Case cases[] = {
		{ "split 'a,,b,' ,", "[\"a\",\"\",\"b\",\"\"]\n", 0 },
		{ "split 'a,,b,' , --drop-empty", "[\"a\",\"b\"]\n", 0 },
		{ "split '' ,", "[]\n", 0 },
		{ "split 'say \"hi\"' ' '", "[\"say\",\"\\\"hi\\\"\"]\n", 0 },
		{ "path simplify a/./b/../c//d", "a/c/d\n", 0 },
		{ "path simplify ../../x", "../../x\n", 0 },
		{ "path simplify --keep-dot ./a/../b", "./b\n", 0 },
		{ "path setext x/song.dwi jx", "x/song.jx\n", 0 },
		{ "path setext a.b ''", "a\n", 0 },
		{ "path ext a.b/c", "\n", 0 },
		{ "path dirname file", "./\n", 0 },
		{ "path basename a/b/", "b\n", 0 },
		{ "path split a/b.c", "[\"a/\",\"b\",\".c\"]\n", 0 },
		{ "charrefs '&#65;&#;&#70000;x&x42;'", "A&#;\xEF\xBF\xBDxB\n", 0 },
		{ "chardisplay 65 0x20ac", "U+0041 ('A')\nU+20ac\n", 0 },
		{ "utf8 \"$(printf '\\303')\"", "U+fffd\n", 0 },
		{ "regex '^([^=]+)::([^=]+)=(.*)$' 'ScreenTitle::Foo=bar'", "match [\"ScreenTitle\",\"Foo\",\"bar\"]\n", 0 },
		{ "regex 'a(x)?b' ab", "match [\"\"]\n", 0 },
		{ "regex '' anything", "match []\n", 0 },
		{ "regex Voodoo VOODOO", "match []\n", 0 },
		{ "regex '^x$' y", "no match\n", 1 },
		{ "crc32 123456789", "3421780262\n", 0 },
		{ "fmt ordinal 1 11 21 102 112", "1st 11th 21st 102nd 112th\n", 0 },
		{ "fmt mmss 75.5", "01:15.50\n", 0 },
		{ "fmt mss 75.5", "1:15.50\n", 0 },
		{ "fmt bytes 1536", "1.50 KB\n", 0 },
	};
	for( const Case &c : cases )
	{
		// Starting from -1 keeps a run that sets no exit code from passing as 0.
		int iExit = -1;
		EXPECT_EQ( RunCoreTool( c.szArgs, &iExit ), c.szOut ) << c.szArgs;
		EXPECT_EQ( iExit, c.iExit ) << c.szArgs;
	}
}

TEST( CoreToolStrings, ErrorsAreUsageFailures )
{
	// Missing arguments, an unknown subcommand, trailing letters and values out of range all give
	// exit code 2, apart from the 1 of a failed match.
	for( const char *szArgs : { "split x", "path frob x", "chardisplay 70000", "chardisplay 6x", "fmt bytes -1", "fmt ordinal 1.5", "crc32" } )
	{
		int iExit = -1;
		EXPECT_EQ( RunCoreTool( szArgs, &iExit ), "" ) << szArgs;
		EXPECT_EQ( iExit, 2 ) << szArgs;
	}
	int iExit = -1;
	// With the third argument set, the error text is part of the result; the failing runs above
	// return an empty string without it.
	EXPECT_EQ( RunCoreTool( "regex '(' x", &iExit, true ), "invalid pattern: missing ) at offset 1\n" );
	EXPECT_EQ( iExit, 2 );
}
