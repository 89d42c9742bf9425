#include "core/global.h"
#include "sound/RageSoundUtil.h"
#include "sound/RageSoundMixBuffer.h"
#include <gtest/gtest.h>

TEST( SoundUtil, ConvertMonoToStereoInPlace )
{
	int16_t buf[6] = { 1, -2, 3, 99, 99, 99 };
	RageSoundUtil::ConvertMonoToStereo( buf, 3 );
	const int16_t expect[6] = { 1, 1, -2, -2, 3, 3 };
	EXPECT_EQ( memcmp( buf, expect, sizeof(buf) ), 0 );
}

TEST( SoundUtil, PanMovesInputBetweenSides )
{
	struct Case { float fPos; int16_t iInL, iInR, iL, iR; };
	const Case aCases[] = {
		{ 0.0f, 1000, -2000, 1000, -2000 },  // unchanged
		{ 1.0f, 1000, -2000, 0, -2000 },     // all right: left silent, right keeps R
		{ -1.0f, 1000, -2000, -2000, 0 },    // all left: left takes R, right silent
		{ 0.01f, 1000, 0, 990, 495 },        // already half the left folds into the right
	};
	for( const Case &c : aCases )
	{
		int16_t buf[2] = { c.iInL, c.iInR };
		RageSoundUtil::Pan( buf, 1, c.fPos );
		// Truncation of float products may land one below.
		EXPECT_NEAR( buf[0], c.iL, 1 ) << c.fPos;
		EXPECT_NEAR( buf[1], c.iR, 1 ) << c.fPos;
	}
}

TEST( SoundUtil, FadeScalesLinearlyAndSkipsFullVolume )
{
	int16_t buf[8] = { 1000, -1000, 1000, -1000, 1000, -1000, 1000, -1000 };
	RageSoundUtil::Fade( buf, 4, 1, 0 );
	const int16_t expect[8] = { 1000, -1000, 750, -750, 500, -500, 250, -250 };
	EXPECT_EQ( memcmp( buf, expect, sizeof(buf) ), 0 );

	for( float v: { 1.0f, 1.2f } )
	{
		int16_t one[2] = { 1001, -1001 };
		RageSoundUtil::Fade( one, 1, v, v );
		EXPECT_EQ( one[0], 1001 );
		EXPECT_EQ( one[1], -1001 );
	}
}

TEST( SoundMixBuffer, SumsWithHeadroomAndClampsOnRead )
{
	SoundMixBuffer mix;
	const int16_t a[3] = { 30000, -30000, 100 };
	const int16_t b[4] = { 30000, -30000, -50, 7 };
	mix.write( a, 3 );
	mix.write( b, 4 );
	int16_t out[4];
	ASSERT_EQ( mix.size(), 4u );
	mix.read( out );
	const int16_t expect[4] = { 32767, -32768, 50, 7 };
	EXPECT_EQ( memcmp( out, expect, sizeof(out) ), 0 );

	// Emptied by the read; offsets and volume apply to the next writes.
	EXPECT_EQ( mix.size(), 0u );
	mix.SetVolume( 0.5f );
	mix.SetWriteOffset( 2 );
	const int16_t c[1] = { -101 };
	mix.write( c, 1 );
	int16_t out2[3];
	ASSERT_EQ( mix.size(), 3u );
	mix.read( out2 );
	EXPECT_EQ( out2[0], 0 );
	EXPECT_EQ( out2[1], 0 );
	EXPECT_EQ( out2[2], -50 );
}
