/*
 * Mixes small generated WAV files through a sound chain and compares the samples that come out.
 * Each test adds sounds at offsets in seconds, calls Finish and then reads or seeks; the chain's
 * format, length and content are checked only after Finish. Most inputs are constants or ramps, so
 * a single output sample shows which sounds are playing and how far into each the chain is.
 */
#include "core/global.h"
#include "sound/RageSoundReader_Chain.h"
#include "sound/RageSoundReader_FileReader.h"
#include "SoundTestUtil.h"
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <memory>

using namespace SoundTest;

namespace
{
// Eight frames to the millisecond, so the offsets used here fall on whole frames.
const int RATE = 8000;

// Each sample holds its own frame number plus iStart, which reveals the position when read back.
// The sum has to fit in 16 bits.
std::vector<int16_t> Ramp( int iFrames, int iStart = 0 )
{
	std::vector<int16_t> a( iFrames );
	for( int i = 0; i < iFrames; ++i )
		a[i] = (int16_t) (iStart + i);
	return a;
}
std::vector<int16_t> Constant( int iFrames, int16_t iValue ) { return std::vector<int16_t>( iFrames, iValue ); }

class SoundChain: public ::testing::Test
{
protected:
	std::string File( const std::string &sName, const std::vector<int16_t> &a, int iRate = RATE, int iChannels = 1 )
	{
		m_Dir.WriteFile( sName, MakeWav16( iRate, iChannels, a ) );
		return m_Dir.VPath( sName );
	}
	void Add( const std::string &sPath, float fOffset, float fPan = 0 ) { EXPECT_TRUE( m_Chain.AddSound( sPath, fOffset, fPan ) ) << sPath; }

	TestDir m_Dir;
	RageSoundReader_Chain m_Chain;
};
}

TEST_F( SoundChain, MusicAloneReadsLikeTheFile )
{
	const std::vector<int16_t> aMusic = Sine( 30000, 2, 0.003 );
	const std::string sMusic = File( "music.wav", aMusic, 44100, 2 );
	Add( sMusic, 0 );
	m_Chain.Finish();
	EXPECT_EQ( m_Chain.GetSampleRate(), 44100 );
	EXPECT_EQ( m_Chain.GetNumChannels(), 2u );

	CStdString sError;
	std::unique_ptr<SoundReader> pFile( SoundReader_FileReader::OpenFile( sMusic, sError ) );
	EXPECT_EQ( m_Chain.GetLength(), pFile->GetLength() );
	EXPECT_EQ( ReadAll( &m_Chain, 1000 ), aMusic );
}

TEST_F( SoundChain, KeysoundsAtOneOffsetStartOnTheSameFrame )
{
	Add( File( "music.wav", Constant( RATE, 0 ) ), 0 );
	Add( File( "k1.wav", Constant( 10, 100 ) ), 0.5f );
	Add( File( "k2.wav", Constant( 10, 1000 ) ), 0.5f );
	m_Chain.Finish();
	EXPECT_EQ( m_Chain.GetNumChannels(), 1u );
	const std::vector<int16_t> a = ReadAll( &m_Chain, 600 );
	ASSERT_EQ( a.size(), (size_t) RATE );
	// 0.5 s at 8000 Hz is frame 4000. Both sounds cover frames 4000 to 4009 and add up to 100 +
	// 1000. Reads of 600 do not divide 4000, so the start falls inside a block.
	EXPECT_EQ( a[3999], 0 );
	EXPECT_EQ( a[4000], 1100 );
	EXPECT_EQ( a[4009], 1100 );
	EXPECT_EQ( a[4010], 0 );
}

TEST_F( SoundChain, PanMakesAMonoChainStereo )
{
	Add( File( "k.wav", Constant( 100, 500 ) ), 0, -1 );
	m_Chain.Finish();
	ASSERT_EQ( m_Chain.GetNumChannels(), 2u );
	const std::vector<int16_t> a = ReadAll( &m_Chain );
	// 100 mono frames become 200 interleaved samples; a pan of -1 puts everything in the left one
	// of each pair.
	ASSERT_EQ( a.size(), 200u );
	for( size_t i = 0; i < a.size(); i += 2 )
	{
		EXPECT_EQ( a[i], 500 );
		EXPECT_EQ( a[i+1], 0 );
	}
}

TEST_F( SoundChain, DifferentRatesAreResampledToThePreferredRate )
{
	Add( File( "a.wav", Sine( 44100, 1, 0.01 ), 44100 ), 0 );
	Add( File( "b.wav", Sine( 48000 / 2, 1, 0.01 ), 48000 ), 0.1f );
	m_Chain.SetPreferredSampleRate( 32000 );
	m_Chain.Finish();
	EXPECT_EQ( m_Chain.GetSampleRate(), 32000 );
	// The first sound ends at 1.0 s and the second at 0.1 + 0.5 = 0.6 s, so one second at 32000 Hz
	// is expected. The tolerance is for resampling.
	EXPECT_NEAR( (double) ReadAll( &m_Chain, 4096 ).size(), 32000, 4 );
	EXPECT_NEAR( m_Chain.GetLength(), 1000, 1 );
}

TEST_F( SoundChain, SeekStartsSoundsPartWay )
{
	Add( File( "ramp.wav", Ramp( RATE ) ), 1.0f );        // 1.0 .. 2.0 s
	Add( File( "short.wav", Constant( 800, 7 ) ), 0.2f ); // over by 0.3 s
	Add( File( "late.wav", Constant( 100, 1000 ) ), 1.5f );
	m_Chain.Finish();

	EXPECT_EQ( m_Chain.SetPosition_Accurate( 1500 ), 1500 );
	const std::vector<int16_t> a = ReadAll( &m_Chain );
	// From 1.5 s to the ramp's end at 2.0 s there are 4000 frames.
	ASSERT_EQ( a.size(), 4000u );
	// The ramp from its middle, the late sound from its start on the first frame.
	EXPECT_EQ( a[0], 4000 + 1000 );
	EXPECT_EQ( a[99], 4099 + 1000 );
	EXPECT_EQ( a[100], 4100 );
	EXPECT_EQ( a[3999], 7999 );

	// After the end.
	char buf[4];
	EXPECT_EQ( m_Chain.Read( buf, sizeof(buf) ), 0 );
	// A seek past the end returns 0, not the position asked for.
	EXPECT_EQ( m_Chain.SetPosition_Accurate( 2500 ), 0 );
}

TEST_F( SoundChain, KeysoundBeforeTheStartPlaysItsRemainder )
{
	Add( File( "ramp.wav", Ramp( 4000 ) ), -0.25f );
	m_Chain.Finish();
	const std::vector<int16_t> a = ReadAll( &m_Chain );
	// 0.25 s before the start is 2000 frames, which are skipped; the other 2000 play from time
	// zero.
	ASSERT_EQ( a.size(), 2000u );
	EXPECT_EQ( a[0], 2000 );
	EXPECT_EQ( a.back(), 3999 );
}

TEST_F( SoundChain, LengthIsTheLatestEnd )
{
	Add( File( "music.wav", Constant( RATE, 1 ) ), 0 );
	Add( File( "k.wav", Constant( RATE * 3 / 10, 2 ) ), 1.2f );
	Add( File( "k.wav", Constant( RATE * 3 / 10, 2 ) ), 0.1f );
	m_Chain.Finish();
	// The ends are 1.0 s, 1.2 + 0.3 = 1.5 s and 0.1 + 0.3 = 0.4 s. The sound added last ends
	// first, so the order of adding must not decide the length.
	EXPECT_EQ( m_Chain.GetLength(), 1500 );
	EXPECT_EQ( m_Chain.GetLength_Fast(), 1500 );
}

TEST_F( SoundChain, MissingFilesAreLeftOut )
{
	LogCapture log;
	EXPECT_FALSE( m_Chain.AddSound( m_Dir.VPath( "none.wav" ), 0, 0 ) );
	EXPECT_NE( log.Text().find( "RageSoundReader_Chain: error opening sound \"" ), std::string::npos );
	Add( File( "k.wav", Constant( 10, 3 ) ), 0 );
	m_Chain.Finish();
	EXPECT_EQ( ReadAll( &m_Chain ), Constant( 10, 3 ) );
}

// An offset the millisecond timeline cannot hold is refused, not wrapped
// onto another frame; the longest that fits keeps its place and a length
// past the end of the range stops there.
TEST_F( SoundChain, OffsetsBeyondTheTimelineAreLeftOut )
{
	const std::string sKey = File( "k.wav", Constant( RATE, 3 ) );
	// 2.2e6 s is 2.2e9 ms, just above the INT_MAX of 2147483647.
	for( float f: { 1e9f, -1e9f, 2.2e6f, NAN, INFINITY, -INFINITY } )
	{
		LogCapture log;
		EXPECT_FALSE( m_Chain.AddSound( sKey, f, 0 ) ) << f;
		EXPECT_TRUE( log.Has( "RageSoundReader_Chain: sound \"" ) && log.Has( "is out of range; left out" ) ) << f << log.Text();
	}
	// This is 2147483000 ms, 647 below INT_MAX, and a float holds it exactly. The one-second sound
	// would end at 2147484000, so the length stops at INT_MAX.
	Add( sKey, 2147483.0f );
	m_Chain.Finish();
	EXPECT_EQ( m_Chain.GetLength(), INT_MAX );
	ASSERT_EQ( m_Chain.SetPosition_Accurate( 2147483000 ), 2147483000 );
	int16_t a[4] = {};
	EXPECT_EQ( m_Chain.Read( (char *) a, sizeof( a ) ), (int) sizeof( a ) );
	EXPECT_EQ( a[0], 3 );
}

TEST_F( SoundChain, CopyStartsOverOnlyWhenFinished )
{
	Add( File( "ramp.wav", Ramp( 3000 ) ), 0.1f );
	Add( File( "k.wav", Constant( 10, 3 ) ), 0 );

	// Before Finish, Copy returns null and sets the error text.
	EXPECT_EQ( m_Chain.Copy(), nullptr );
	EXPECT_FALSE( m_Chain.GetError().empty() );

	m_Chain.Finish();
	const std::vector<int16_t> a = ReadAll( &m_Chain );
	// The original has been read to its end, yet the copy must begin at the first frame. The
	// caller owns the copy.
	std::unique_ptr<SoundReader> pCopy( m_Chain.Copy() );
	ASSERT_TRUE( pCopy ) << m_Chain.GetError();
	EXPECT_EQ( ReadAll( pCopy.get() ), a );
}
