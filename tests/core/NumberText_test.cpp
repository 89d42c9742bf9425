#include "core/global.h"
#include "core/NumberText.h"
#include "core/RageUtil.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <limits>

// The number writers replace printf in files that must keep their bytes, so
// they must agree with it on every value, ties and odd floats included.
TEST( Formatting, NumberWritersMatchPrintf )
{
	for( int i: { 0, 7, -7, 400, 10000000, INT_MAX, INT_MIN } )
	{
		EXPECT_EQ( IntToString( i ), ssprintf( "%d", i ) );
		for( int iWidth: { 0, 1, 3, 12 } )
		{
			CStdString s = "x";
			AppendZeroPadded( s, i, iWidth );
			EXPECT_EQ( s, "x" + ssprintf( "%0*d", iWidth, i ) ) << i << " " << iWidth;
		}
	}

	const float special[] = {
		0.0f, -0.0f, 0.5f, 0.0078125f /* a tie at the 6th place */, 0.0005f /* a tie at the 3rd */,
		0.99f, -0.25f, 1e-45f, 3.4028235e38f, 16777217.0f, std::numeric_limits<float>::infinity(),
		-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
	};
	for( float f: special )
		for( int iDecimals: { 0, 3, 6 } )
			EXPECT_EQ( FloatToFixedString( f, iDecimals ), ssprintf( "%.*f", iDecimals, f ) ) << f;

	// Random bit patterns: every exponent, both signs.
	uint32_t iSeed = 12345;
	for( int i = 0; i < 200000; ++i )
	{
		iSeed = iSeed * 1664525u + 1013904223u;
		float f;
		memcpy( &f, &iSeed, sizeof(f) );
		const int iDecimals = i % 2 ? 6 : 3;
		ASSERT_EQ( FloatToFixedString( f, iDecimals ), ssprintf( "%.*f", iDecimals, f ) ) << iSeed;
	}
	EXPECT_EQ( FloatToFixedString( 0.99f ), "0.990000" );
}
