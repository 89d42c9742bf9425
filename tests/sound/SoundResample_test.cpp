#include "core/global.h"
#include "sound/RageSoundReader_Resample.h"
#include "sound/RageSoundReader_WAV.h"
#include "sound/RageSoundResampler.h"
#include "SoundTestUtil.h"
#include <gtest/gtest.h>
#include <memory>

using namespace SoundTest;

namespace
{
SoundReader *OpenWav( const TestDir &dir, const std::string &sName, int iRate, int iChannels, const std::vector<int16_t> &a )
{
	dir.WriteFile( sName, MakeWav16( iRate, iChannels, a ) );
	RageSoundReader_WAV *p = new RageSoundReader_WAV;
	EXPECT_EQ( p->Open( dir.VPath( sName ) ), SoundReader_FileReader::OPEN_OK ) << p->GetError();
	return p;
}

std::unique_ptr<RageSoundReader_Resample> Resample( RageSoundReader_Resample::ResampleQuality q, SoundReader *pSource, int iRate )
{
	std::unique_ptr<RageSoundReader_Resample> p( RageSoundReader_Resample::MakeResampler( q ) );
	p->Open( pSource );
	p->SetSampleRate( iRate );
	return p;
}
}

TEST( SoundResample, FastPassesEqualRatesThrough )
{
	TestDir dir;
	const std::vector<int16_t> a = Sine( 3000, 2, 0.01 );
	auto p = Resample( RageSoundReader_Resample::QUALITY_FAST, OpenWav( dir, "a.wav", 44100, 2, a ), 44100 );
	EXPECT_EQ( ReadAll( p.get(), 1000 ), a );
}

TEST( SoundResample, FastDoublesAndFadesItsTail )
{
	TestDir dir;
	const int N = 2205;
	std::vector<int16_t> a = Sine( N, 2, 0.01 );
	a[a.size() - 2] = a[a.size() - 1] = 1000;
	auto p = Resample( RageSoundReader_Resample::QUALITY_FAST, OpenWav( dir, "a.wav", 22050, 2, a ), 44100 );
	EXPECT_EQ( p->GetSampleRate(), 44100 );
	const std::vector<int16_t> out = ReadAll( p.get(), 512 );
	// Two frames per input frame, then 16 input frames of fade: 32 more.
	ASSERT_EQ( out.size(), size_t( 2 * N + 32 ) * 2 );
	// Each pair starts at the previous input frame (silence before the first).
	EXPECT_EQ( out[0], 0 );
	EXPECT_EQ( out[4], a[0] );
	EXPECT_EQ( out[5], a[1] );
	EXPECT_EQ( out[6], (int16_t) ((a[0] + a[2]) / 2) );
	EXPECT_EQ( out[2 * 2 * N], 1000 );
	EXPECT_EQ( out.back(), 0 );

	// A seek starts the interpolation afresh.
	EXPECT_EQ( p->SetPosition_Accurate( 0 ), 0 );
	EXPECT_EQ( ReadAll( p.get(), 4096 ), out );

	std::unique_ptr<SoundReader> pCopy( p->Copy() );
	EXPECT_EQ( pCopy->GetSampleRate(), 44100 );
	EXPECT_EQ( ReadAll( pCopy.get() ), out );
}

TEST( SoundResample, SilentTailNeedsNoFade )
{
	RageSoundResampler r;
	r.SetInputSampleRate( 8000 );
	r.SetOutputSampleRate( 16000 );
	r.SetChannels( 1 );
	const int16_t in[4] = { 100, 200, 300, 0 };
	r.write( in, sizeof(in) );
	r.eof();
	int16_t out[16];
	EXPECT_EQ( r.read( out, sizeof(out) ), 8 * 2 );
	EXPECT_EQ( r.read( out, sizeof(out) ), -1 );
}

TEST( SoundResample, GoodConvertsAndDeliversItsTail )
{
	TestDir dir;
	const int N = 44100;
	// 441 Hz at 44100 Hz.
	const std::vector<int16_t> a = Sine( N, 2, 0.01 );
	for( auto q: { RageSoundReader_Resample::QUALITY_NORMAL, RageSoundReader_Resample::QUALITY_HIGH } )
	{
		auto p = Resample( q, OpenWav( dir, "a.wav", 44100, 2, a ), 48000 );
		EXPECT_EQ( p->GetSampleRate(), 48000 );
		EXPECT_EQ( p->GetLength(), 1000 );
		const std::vector<int16_t> out = ReadAll( p.get(), 10240 );
		// All of the source comes out, then 0.
		EXPECT_NEAR( (double) out.size(), 48000.0 * 2, 2 * 2 ) << q;
		char buf[64];
		EXPECT_EQ( p->Read( buf, sizeof(buf) ), 0 );

		// Still 441 Hz: compare with the ideal sine at 48000 Hz, away from the edges.
		double fErr = 0;
		for( int i = 2000; i < 46000; ++i )
			fErr = std::max( fErr, std::fabs( out[i*2] - 10000 * std::sin( 2 * M_PI * 441.0 / 48000 * i ) ) );
		EXPECT_LT( fErr, 100 ) << q;

		// A copy starts at the beginning.
		std::unique_ptr<SoundReader> pCopy( p->Copy() );
		EXPECT_EQ( ReadAll( pCopy.get(), 10240 ), out );
	}
}

namespace
{
// Samples at any rate: a file reader would refuse most of these rates, but
// an Ogg stream may name any.
class RateReader: public SoundReader
{
public:
	RateReader( int iRate, const std::vector<int16_t> &a ): m_iRate( iRate ), m_Samples( a ) {}
	int GetLength() const { return int( int64_t( m_Samples.size() / 2 ) * 1000 / m_iRate ); }
	int SetPosition_Accurate( int iMS ) { m_iPos = 0; return iMS; }
	int Read( char *pBuf, unsigned iLen )
	{
		const size_t n = std::min<size_t>( iLen / 2, m_Samples.size() - m_iPos );
		memcpy( pBuf, &m_Samples[m_iPos], n * 2 );
		m_iPos += n;
		return int( n * 2 );
	}
	SoundReader *Copy() const { return new RateReader( m_iRate, m_Samples ); }
	int GetSampleRate() const { return m_iRate; }
	bool IsStreamingFromDisk() const { return false; }
	int m_iRate;
	std::vector<int16_t> m_Samples;
	size_t m_iPos = 0;
};
}

TEST( SoundResample, GoodTakesSourcesFarAboveTheTargetRate )
{
	// Half a second at 500 kHz comes out as half a second at 44100 Hz.
	for( auto q: { RageSoundReader_Resample::QUALITY_NORMAL, RageSoundReader_Resample::QUALITY_HIGH } )
	{
		auto p = Resample( q, new RateReader( 500000, std::vector<int16_t>( 500000, 1000 ) ), 44100 );
		const std::vector<int16_t> out = ReadAll( p.get(), 10240 );
		EXPECT_NEAR( (double) out.size(), 22050.0 * 2, 2 * 2 ) << q << " " << p->GetError();
		EXPECT_NEAR( out[out.size() / 2], 1000, 20 ) << q;
		std::unique_ptr<SoundReader> pCopy( p->Copy() );
		EXPECT_EQ( ReadAll( pCopy.get(), 10240 ), out ) << q;
	}
}
