/*
 * Sets an argument list with SetCommandlineArguments, looks arguments up by name and index with
 * GetCommandArgument, and checks how SplitCommandLine cuts one line into arguments. The list is
 * shared state: a later SetCommandlineArguments call replaces what the lookups see.
 */
#include "core/global.h"
#include "core/CommandLine.h"
#include <gtest/gtest.h>

TEST( CommandLine, FindsTheIndexedArgument )
{
	const char *argv[] = {
		"--metric=program path is skipped", "--metric=A::b=1", "--TYPE", "--typeface=x",
		"-type=y", "--Metric=C::d=e=f", "song.jx", "--netip=",
	};
	// Element 0 is passed over as the program path, so index 0 of "metric" is A::b=1 although
	// element 0 has the same form.
	SetCommandlineArguments( 8, argv );

	CStdString s = "unset";
	EXPECT_TRUE( GetCommandArgument( "metric", &s ) );
	EXPECT_EQ( s, "A::b=1" );
	EXPECT_TRUE( GetCommandArgument( "metric", &s, 1 ) );
	EXPECT_EQ( s, "C::d=e=f" );
	EXPECT_FALSE( GetCommandArgument( "metric", &s, 2 ) );
	// A failed lookup leaves the caller's string as it was.
	EXPECT_EQ( s, "C::d=e=f" );

	// Named in capitals and without "=": found with an empty value.
	EXPECT_TRUE( GetCommandArgument( "Type", &s ) );
	EXPECT_EQ( s, "" );
	// --typeface=x merely begins with the name and -type=y has one dash, so neither is a second
	// match.
	EXPECT_FALSE( GetCommandArgument( "Type", &s, 1 ) );
	EXPECT_TRUE( GetCommandArgument( "netip", nullptr ) );
	EXPECT_FALSE( GetCommandArgument( "song.jx" ) );
	EXPECT_FALSE( GetCommandArgument( "player" ) );

	// With a count of 1 just the program path is left.
	SetCommandlineArguments( 1, argv );
	EXPECT_FALSE( GetCommandArgument( "metric" ) );
}

TEST( CommandLine, SplitsOneLineIntoArguments )
{
	struct { const char *szLine; std::vector<CStdString> asWant; } aCases[] = {
		{ "trevalion --theme=default", { "trevalion", "--theme=default" } },
		{ "a  b", { "a", "", "b" } },                        // two spaces: an empty argument
		{ "--metric=\"Screen Title::x=1\" y", { "--metric=Screen Title::x=1", "y" } },
		{ "\"a b\"c d", { "a bc", "d" } },
		{ "x \"unmatched rest of line", { "x", "unmatched rest of line" } },
		{ "", {} },
	};
	for( auto &c : aCases )
		EXPECT_EQ( SplitCommandLine( c.szLine ), c.asWant ) << c.szLine;
}
