// Every file reader against sox's own decode of the same 30-second tune, and
// exact seeks against a straight decode.

#include "core/global.h"
#include "sound/RageSoundReader_FileReader.h"
#include "SoundTestUtil.h"
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace SoundTest;

namespace
{
const int RATE = 44100;

// The tune is synthesised and encoded once for the whole suite, since all three formats are
// compared with it. Each test opens its own readers on the shared folder, so no decoding position
// carries over from one test to another.
class SoundCrossCheck: public ::testing::TestWithParam<const char *>
{
protected:
	static void SetUpTestSuite()
	{
		s_pDir = new TestDir;
		ASSERT_TRUE( MakeTune( *s_pDir, "tune.wav", 30 ) );
		ASSERT_TRUE( EncodeMP3( *s_pDir, "tune.wav", "tune.mp3", "-b 192" ) );
		ASSERT_TRUE( EncodeOgg( *s_pDir, "tune.wav", "tune.ogg", "-q 5" ) );
	}
	static void TearDownTestSuite() { delete s_pDir; }

	static std::unique_ptr<SoundReader> Open( const std::string &sName )
	{
		CStdString sError;
		std::unique_ptr<SoundReader> p( SoundReader_FileReader::OpenFile( s_pDir->VPath( sName ), sError ) );
		// A fatal ASSERT can't be used in a function that returns a value, so a failed open is
		// only recorded here and the caller must check the pointer before using it.
		EXPECT_TRUE( p ) << sName << ": " << sError;
		return p;
	}

	static TestDir *s_pDir;
};
TestDir *SoundCrossCheck::s_pDir;

// Normalised to -1..1, so a difference in volume alone doesn't lower the result. The mean isn't
// subtracted, and a silent stretch gives 0 instead of dividing by zero. The caller must keep both
// ranges inside their vectors.
double Correlation( const std::vector<int16_t> &a, size_t iA, const std::vector<int16_t> &b, size_t iB, size_t iCount )
{
	double ab = 0, aa = 0, bb = 0;
	for( size_t i = 0; i < iCount; ++i )
	{
		const double x = a[iA + i], y = b[iB + i];
		ab += x * y;
		aa += x * x;
		bb += y * y;
	}
	return aa > 0 && bb > 0 ? ab / std::sqrt( aa * bb ) : 0;
}

// The best correlation of the two stereo streams over a shift of up to
// iMaxLag frames (encoder and decoder delays and an audible or skipped tag
// frame differ between decoders), and the shift: b's frame = a's frame + lag.
double BestCorrelation( const std::vector<int16_t> &a, const std::vector<int16_t> &b, int iMaxLag, int *piLag )
{
	// The search looks at 8192 frames from two seconds in. That start is frame 88200, so even a
	// lag of -2400 frames stays inside b.
	const size_t iWindowStart = RATE * 2 * 2, iWindow = 8192 * 2;
	double fBest = -1;
	for( int iLag = -iMaxLag; iLag <= iMaxLag; ++iLag )
	{
		const double f = Correlation( a, iWindowStart, b, iWindowStart + iLag * 2, iWindow );
		if( f > fBest )
		{
			fBest = f;
			*piLag = iLag;
		}
	}
	// Only the overlap is compared: a lag of 3 drops the first 6 samples of b, a lag of -3 the
	// first 6 of a. The result therefore covers the whole tune, not just the window that found the
	// lag.
	const size_t iStartA = *piLag < 0 ? -*piLag * 2 : 0, iStartB = *piLag > 0 ? *piLag * 2 : 0;
	const size_t iCount = std::min( a.size() - iStartA, b.size() - iStartB );
	return Correlation( a, iStartA, b, iStartB, iCount );
}
}

TEST_P( SoundCrossCheck, DecodeMatchesSox )
{
	const std::string sFile = GetParam();
	auto p = Open( sFile );
	ASSERT_TRUE( p );
	EXPECT_EQ( p->GetSampleRate(), RATE );
	EXPECT_EQ( p->GetNumChannels(), 2u );
	EXPECT_NEAR( p->GetLength(), 30000, 100 );

	const std::vector<int16_t> aOurs = ReadAll( p.get(), 10240 );
	const std::vector<int16_t> aSox = SoxDecode( *s_pDir, sFile );
	ASSERT_FALSE( aSox.empty() );

	int iLag = 0;
	const double fCorr = BestCorrelation( aOurs, aSox, 2400, &iLag );
	EXPECT_GE( fCorr, 0.999 ) << sFile << " lag " << iLag;
	if( sFile != "tune.mp3" )
	{
		// Same library or no codec at all: the same samples.
		EXPECT_EQ( iLag, 0 );
		EXPECT_EQ( aOurs, aSox );
	}
	else
		EXPECT_NEAR( (double) aOurs.size(), (double) aSox.size(), 2 * 2 * 1152 );
}

TEST_P( SoundCrossCheck, ExactSeeksMatchAStraightDecode )
{
	const std::string sFile = GetParam();
	auto pStraight = Open( sFile );
	ASSERT_TRUE( pStraight );
	const std::vector<int16_t> aAll = ReadAll( pStraight.get(), 10240 );

	auto p = Open( sFile );
	ASSERT_TRUE( p );
	std::mt19937 rng( 12345 );
	// Every position is a multiple of 10 ms, which is exactly 441 frames at this rate, so the
	// expected frame needs no rounding. The latest is 28990 ms, which leaves room for a full block
	// before the end.
	std::vector<int> aiMS { 10000 };
	for( int i = 0; i < 100; ++i )
		aiMS.push_back( 10 * (int) (rng() % 2900) );

	const size_t iBlock = 2048 * 2;
	std::vector<int16_t> buf( iBlock );
	for( int iMS : aiMS )
	{
		// One reader makes all the seeks, backwards and forwards, so anything left over from the
		// previous position would show up as wrong samples here.
		ASSERT_EQ( p->SetPosition_Accurate( iMS ), iMS ) << sFile << " " << iMS;
		ASSERT_EQ( p->Read( (char *) buf.data(), iBlock * 2 ), (int) iBlock * 2 ) << iMS;
		const size_t iFrame = size_t( iMS ) * RATE / 1000;
		ASSERT_LE( (iFrame + 2048) * 2, aAll.size() );
		EXPECT_TRUE( std::equal( buf.begin(), buf.end(), aAll.begin() + iFrame * 2 ) ) << sFile << " at " << iMS << " ms";
	}
}

INSTANTIATE_TEST_SUITE_P( Readers, SoundCrossCheck, ::testing::Values( "tune.wav", "tune.mp3", "tune.ogg" ),
	[]( const ::testing::TestParamInfo<const char *> &info ) { return std::string( info.param ).substr( 5 ); } );
