// ThreadSanitizer: Mixing
// Runs alone: sounds started at wall-clock times
#include "core/global.h"
#include "SoundOutputUtil.h"
#include "core/RageLog.h"
#include <gtest/gtest.h>

using namespace SoundTest;

namespace
{
// Members are destroyed in reverse order, so the sound manager and its driver go before the log,
// the folder and the file manager. pDriver has to follow sm because it is initialised from it.
struct Mixing: public ::testing::Test
{
	ScopedFileManager fm;
	TestDir dir;
	LogCapture log;
	ScopedSoundManager<TestMixingDriver> sm;
	TestMixingDriver *pDriver = sm.m_pDriver;

	CStdString Wav( const std::string &sName, const std::vector<int16_t> &a, int iRate = 44100 )
	{
		dir.WriteFile( sName, MakeWav16( iRate, 2, a ) );
		return dir.VPath( sName );
	}
	// Mixes iFrames in blocks, letting the decoder keep up; the left channel.
	std::vector<int16_t> Pull( int iFrames, int64_t &iFrame, int iBlock = 1024 )
	{
		// Whole blocks are mixed, so the count is rounded up: 44100 frames in blocks of 1024
		// become 44 blocks, 45056 frames. iFrame moves on by the same amount and lets a caller
		// continue where it stopped.
		std::vector<int16_t> out;
		std::vector<int16_t> buf( iBlock * 2 );
		for( int i = 0; i < iFrames; i += iBlock )
		{
			// Decoding runs on its own thread in real time; without the wait the mixer would
			// overtake it.
			LetDecode( 15 );
			pDriver->Mix( buf.data(), iBlock, iFrame, iFrame );
			iFrame += iBlock;
			for( int f = 0; f < iBlock; ++f )
				out.push_back( buf[f * 2] );
		}
		return out;
	}
};

int FirstNonZero( const std::vector<int16_t> &a )
{
	for( size_t i = 0; i < a.size(); ++i )
		if( a[i] != 0 )
			return (int) i;
	return -1;
}
}

// The sound object alone: length, padding, fade and leading silence.
TEST_F( Mixing, LengthFadeAndLeadingSilenceShapeTheData )
{
	// A 6 second file stretched to 10, a 12 second file cut to 10 with a 2 second fade, and a 3
	// second file started 2 seconds early, where a length of -1 means up to the file's end.
	struct Case { float fFileSeconds, fStart, fLength, fFade; };
	for( const Case c : { Case { 6, 0, 10, 0 }, Case { 12, 0, 10, 2 }, Case { 3, -2, -1, 0 } } )
	{
		RageSound snd;
		snd.Load( Wav( "level.wav", Level( 44100, c.fFileSeconds ) ) );
		RageSoundParams p;
		p.m_fStartSecond = c.fStart;
		p.m_fLengthSeconds = c.fLength;
		p.m_fFadeSeconds = c.fFade;
		p.m_fVolume = 1;
		p.m_StopMode = StopMode::Stop;
		snd.SetParams( p );
		snd.SetPositionSeconds( c.fStart );
		SOUNDMAN->SetDriver( nullptr ); // no driver: the test takes the data itself
		snd.StartPlaying();
		if( c.fStart < 0 )
			EXPECT_FLOAT_EQ( snd.GetPositionSeconds(), c.fStart );

		std::vector<int16_t> left;
		int16_t buf[512];
		int iSource, iGot;
		while( snd.GetPCM( buf, 256, iSource, iGot ) )
			for( int i = 0; i < iGot; ++i )
				left.push_back( buf[i * 2] );
		// The silent lead counts towards the length: 3 - (-2) gives 5 seconds, 220500 frames. The
		// tolerance is one read of 256 frames.
		const float fEnd = c.fLength == -1 ? c.fFileSeconds - c.fStart : c.fLength;
		ASSERT_NEAR( left.size(), fEnd * 44100, 256 );
		if( c.fStart < 0 )
		{
			EXPECT_EQ( FirstNonZero( left ), 88200 );
			continue;
		}
		EXPECT_EQ( left[int( 5.9 * 44100 )], 1000 );
		if( c.fFade == 0 )
		{
			EXPECT_EQ( left[int( 6.1 * 44100 )], 0 ) << "padded with silence past the file";
			continue;
		}
		EXPECT_EQ( left[int( 7.9 * 44100 )], 1000 );
		// The fade takes the last two seconds, from 8 to 10, so at 9 seconds half of the level of
		// 1000 is left.
		EXPECT_NEAR( left[9 * 44100], 500, 10 );
		EXPECT_LE( left.back(), 2 );
	}
}

TEST( SoundParams, PlaybackRateKeepsToItsLimits )
{
	struct Case { float fRate; int iIn, iOut; };
	// Rates are kept in tenths and held between 0.1 and 4: 1.04 rounds to 10/10, 5 is cut to 40/10
	// and 0.01 raised to 1/10. Values that aren't finite fall back to 1/1.
	for( const Case c : { Case { 1, 1, 1 }, Case { 1.5f, 15, 10 }, Case { 1.04f, 10, 10 }, Case { 5, 40, 10 },
		Case { 0.01f, 1, 10 }, Case { NAN, 1, 1 }, Case { INFINITY, 1, 1 } } )
	{
		RageSoundParams p;
		p.SetPlaybackRate( c.fRate );
		EXPECT_EQ( p.m_iRateIn, c.iIn ) << c.fRate;
		EXPECT_EQ( p.m_iRateOut, c.iOut ) << c.fRate;
	}
}

TEST_F( Mixing, StartTimeDelaysTheFirstFrame )
{
	RageSound snd;
	snd.Load( Wav( "level.wav", Level( 44100, 1 ) ) );
	for( bool bKnownFrame : { true, false } )
	{
		RageSoundParams p;
		p.m_fVolume = 1;
		p.m_StartTime = RageTimer() + 0.5f;
		snd.Play( &p );
		std::vector<int16_t> buf( 44100 * 2 );
		// Measured right before mixing, so the time spent in Play and in allocating the buffer
		// isn't counted as delay.
		const int iExpected = int( 44100 * -p.m_StartTime.Ago() );
		// The last argument is the output frame playing now. With -1 the driver can't place the
		// start time, and the sound begins at once.
		pDriver->Mix( buf.data(), 44100, 1000, bKnownFrame ? 1000 : -1 );
		std::vector<int16_t> left;
		for( int i = 0; i < 44100; ++i )
			left.push_back( buf[i * 2] );
		if( bKnownFrame )
		{
			EXPECT_NEAR( FirstNonZero( left ), iExpected, 44 ) << "within a millisecond of the time it was measured";
			// The start lies ahead, by no more than asked (how much of the
			// 0.5 s is left depends on how busy the machine is).
			EXPECT_GT( iExpected, 0 );
			EXPECT_LE( iExpected, 22050 );
		}
		else
			EXPECT_EQ( FirstNonZero( left ), 0 );
		// The same object is played again in the next pass; if it were still playing, Play would
		// start a copy instead.
		snd.StopPlaying();
		SOUNDMAN->Update( 0 );
	}
}

TEST_F( Mixing, PlayingAPlayingSoundPlaysACopyThatIsDeletedAfterItsEnd )
{
	RageSound snd;
	snd.Load( Wav( "short.wav", Level( 44100, 0.1f ) ) );
	RageSound *pFirst = snd.Play();
	RageSound *pCopy = snd.Play();
	EXPECT_EQ( pFirst, &snd );
	ASSERT_NE( pCopy, &snd );
	// The ID is taken while the copy exists, because the pointer can't be used once the manager
	// has deleted it.
	const int iCopyID = pCopy->GetID();
	int64_t iFrame = 0;
	// The sound lasts 4410 frames, so 8192 take both instances well past their end.
	Pull( 8192, iFrame );
	SOUNDMAN->Update( 0 ); // both are told they finished
	EXPECT_FALSE( snd.IsPlaying() );
	SOUNDMAN->Update( 0 );
	EXPECT_EQ( SOUNDMAN->GetSoundByID( iCopyID ), nullptr ) << "the copy was deleted";
}

TEST_F( Mixing, ASoundBeyondTheSlotsFinishesAtTheNextUpdate )
{
	RageSound snd;
	snd.Load( Wav( "level.wav", Level( 44100, 2 ) ) );
	std::vector<RageSound *> a;
	// These copies take every slot, so the sound played next gets none. It still reports that it
	// is playing until Update tells it otherwise, and the copies must not be disturbed.
	for( int i = 0; i < RageSoundDriver_Generic_Software::MAX_SOUNDS; ++i )
		a.push_back( SOUNDMAN->PlayCopyOfSound( snd, nullptr ) );
	snd.Play();
	EXPECT_TRUE( snd.IsPlaying() );
	SOUNDMAN->Update( 0 );
	EXPECT_FALSE( snd.IsPlaying() );
	for( RageSound *p : a )
		EXPECT_TRUE( p->IsPlaying() );
}

TEST_F( Mixing, RatesChangeTheFramesProduced )
{
	struct Case { float fRate; int iFramesPer10; };
	for( const Case c : { Case { 1.04f, 10 }, Case { 5, 40 }, Case { 0.01f, 1 } } )
	{
		RageSound snd;
		// Twenty seconds are enough for the fastest rate, which uses up about four seconds of
		// source for each second of output.
		snd.Load( Wav( "level.wav", Level( 44100, 20 ) ) );
		RageSoundParams p;
		p.m_fVolume = 1;
		p.SetPlaybackRate( c.fRate );
		snd.Play( &p );
		int64_t iFrame = 0;
		Pull( 44100, iFrame );
		SOUNDMAN->Update( 0 );
		// iFrame is one past the last mixed frame, so the clock is set one back to fall inside
		// what was mixed. At rate 4 the 45056 frames end near 4.09 source seconds, within the 0.1
		// tolerance.
		pDriver->m_iPosition = iFrame - 1;
		const float fSeconds = snd.GetPositionSeconds();
		// One output second holds rate source seconds.
		EXPECT_NEAR( fSeconds, c.iFramesPer10 / 10.0f, 0.1f ) << c.fRate;
		snd.StopPlaying();
	}
}

TEST_F( Mixing, UnderrunsAreCountedForPlayingSoundsOnly )
{
	RageSound shortSnd;
	shortSnd.Load( Wav( "short.wav", Level( 44100, 0.02f ) ) );
	shortSnd.Play(); // ends while prebuffering: draining
	std::vector<int16_t> buf( 44100 * 2 );
	// A whole second is asked for at once while the sound has only 882 frames. Running dry after
	// the last of its data is a normal end, not an underrun.
	pDriver->Mix( buf.data(), 44100, 0, 0 );
	SOUNDMAN->Update( 0 );
	EXPECT_FALSE( log.Has( "Mixing underruns:" ) );

	RageSound longSnd;
	longSnd.Load( Wav( "long.wav", Level( 44100, 5 ) ) );
	longSnd.Play();
	// The same request against five seconds of sound outruns what has been decoded so far, and
	// this time more data was due, so it counts once.
	pDriver->Mix( buf.data(), 44100, 44100, 44100 );
	SOUNDMAN->Update( 0 );
	EXPECT_TRUE( log.Has( "Mixing underruns: 1" ) ) << log.Text();
}
