#include "core/global.h"
#include "core/Regex.h"
#include <gtest/gtest.h>

typedef std::vector<CStdString> Strings;

TEST( Regex, GroupsInOrder )
{
	Regex re( "^([^=]+)::([^=]+)=(.*)$" );
	ASSERT_TRUE( re.IsValid() );
	Strings as = { "stale" };
	ASSERT_TRUE( re.Compare( "ScreenTitle::Foo=bar", as ) );
	EXPECT_EQ( as, Strings( { "ScreenTitle", "Foo", "bar" } ) );
	EXPECT_FALSE( re.Compare( "ScreenTitle=Foo" ) );

	// Groups that took no part are "", in the middle and at the end.
	ASSERT_TRUE( Regex( "a(x)?b" ).Compare( "ab", as ) );
	EXPECT_EQ( as, Strings( { "" } ) );
	ASSERT_TRUE( Regex( "(a)|(b)(c)?" ).Compare( "b", as ) );
	EXPECT_EQ( as, Strings( { "", "b", "" } ) );
}

TEST( Regex, MatchesAnywhereAndCaseless )
{
	EXPECT_TRUE( Regex( "" ).Compare( "" ) );
	EXPECT_TRUE( Regex( "" ).Compare( "anything" ) );
	EXPECT_TRUE( Regex().Compare( "x" ) );
	EXPECT_TRUE( Regex( "Voodoo" ).Compare( "VOODOO" ) );
	EXPECT_TRUE( Regex( "GeForce" ).Compare( "NVIDIA geforce 8800" ) );
	EXPECT_FALSE( Regex( "^GeForce$" ).Compare( "NVIDIA geforce 8800" ) );
	// Texts may hold NUL bytes; the match sees all of them.
	EXPECT_TRUE( Regex( "b$" ).Compare( CStdString( "a\0b", 3 ) ) );
}

TEST( Regex, InvalidPatternsReportAndMatchNothing )
{
	for( const char *szPattern : { "(", "a{2,1}", "[z-a]", "\\" } )
	{
		Regex re( szPattern );
		EXPECT_FALSE( re.IsValid() ) << szPattern;
		EXPECT_FALSE( re.GetError().empty() ) << szPattern;
		Strings as = { "untouched" };
		EXPECT_FALSE( re.Compare( "", as ) ) << szPattern;
		EXPECT_EQ( as, Strings( { "untouched" } ) );
	}

	// 127 groups fit the 128 capture pairs; one more is refused.
	CStdString s127, s128;
	for( int i = 0; i < 127; ++i )
		s127 += "(a)";
	s128 = s127 + "(a)";
	Strings as;
	ASSERT_TRUE( Regex( s127 ).Compare( CStdString( 127, 'a' ), as ) );
	EXPECT_EQ( as.size(), 127u );
	EXPECT_FALSE( Regex( s128 ).IsValid() );
	EXPECT_FALSE( Regex( CStdString( "a\0b", 3 ) ).IsValid() );
}

TEST( Regex, CopiesAndResets )
{
	Regex a( "^x+$" );
	Regex b( a );
	Regex c( "(" );
	c = a;
	a.Set( "y" );
	EXPECT_TRUE( b.Compare( "XX" ) );
	EXPECT_TRUE( c.IsValid() );
	EXPECT_TRUE( c.Compare( "x" ) );
	EXPECT_FALSE( a.Compare( "x" ) );
	EXPECT_EQ( a.GetPattern(), "y" );
	a.Set( "(" );
	EXPECT_FALSE( a.IsValid() );
	a.Set( "z" );
	EXPECT_TRUE( a.GetError().empty() );
}

TEST( Regex, LongTextsCannotExhaustTheStack )
{
	// Each repetition of a group is a level of recursion in the matcher.
	Regex re( "^(a|b)*$" );
	re.Compare( CStdString( 1000000, 'a' ) );
	EXPECT_TRUE( re.Compare( "abab" ) );
}
