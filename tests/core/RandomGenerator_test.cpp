/*
 * Holds the generator to exact, repeatable sequences and its draws to their ranges. The global
 * helpers are not seeded here, so their test checks only bounds and coverage.
 */
#include "core/global.h"
#include "core/RandomGenerator.h"
#include <gtest/gtest.h>
#include <set>
#include <set>

TEST( RandomGenerator, SameSeedSameSequenceInUnitRange )
{
	RandomGenerator a( 42 ), b( 42 ), c( 43 );
	int iDifferent = 0;
	for( int i = 0; i < 1000; ++i )
	{
		const float f = a();
		EXPECT_EQ( f, b() );
		EXPECT_GE( f, 0.0f );
		EXPECT_LT( f, 1.0f );
		iDifferent += f != c();
	}
	// Different seeds may still agree on a draw by chance, so a few matches are allowed.
	EXPECT_GT( iDifferent, 990 );
}

TEST( RandomGenerator, KnownSequence )
{
	// The minimal standard from seed 1 ^ mask; peers and stored replays depend
	// on these exact values.
	RandomGenerator gen( 1 ^ 123459876 );
	EXPECT_FLOAT_EQ( gen(), 16807 / 2147483647.0f );
	// Each step multiplies the state by 16807 modulo 2147483647: 1 gives 16807, then 16807 * 16807
	// = 282475249.
	EXPECT_FLOAT_EQ( gen(), 282475249 / 2147483647.0f );
}

TEST( RandomGenerator, IntegerDrawsStayInRange )
{
	RandomGenerator gen( 7 );
	std::set<int> seen;
	for( int i = 0; i < 1000; ++i )
	{
		const int v = gen( 7 );
		ASSERT_GE( v, 0 );
		ASSERT_LT( v, 7 );
		seen.insert( v );
	}
	EXPECT_EQ( seen.size(), 7u );
	EXPECT_EQ( gen( 0 ), 0 );
}

TEST( RandomGenerator, GlobalHelpers )
{
	std::set<int> seen;
	for( int i = 0; i < 1000; ++i )
	{
		const int v = PickInt( 1, 3 );
		ASSERT_GE( v, 1 );
		ASSERT_LE( v, 3 );
		seen.insert( v );

		const float f = RandomFloat( -2.0f, 5.0f );
		ASSERT_GE( f, -2.0f );
		ASSERT_LT( f, 5.0f );
	}
	EXPECT_EQ( seen.size(), 3u );
	EXPECT_EQ( PickInt( 4, 4 ), 4 );
}

TEST( RandomGenerator, SeedEqualToTheMaskDoesNotStick )
{
	// Seed ^ mask is 0 here, and multiplying 0 would yield 0 forever.
	RandomGenerator gen( 123459876 );
	std::set<float> draws;
	for( int i = 0; i < 100; ++i )
		draws.insert( gen() );
	EXPECT_GT( draws.size(), 90u );
}
