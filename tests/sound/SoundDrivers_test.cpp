// Runs alone: real output paced by the clock
#include "core/global.h"
#include "SoundOutputUtil.h"
#include "archutils/Alsa/AlsaSoundDevice.h"
#include "arch/Sound/RageSoundDriver_Null.h"
#include "config/PrefsManager.h"
#include "sound/RageSoundDriver.h"
#include <gtest/gtest.h>
#include <cmath>
#include <typeinfo>

using namespace SoundTest;

namespace
{
struct Drivers: public ::testing::Test
{
	ScopedFileManager fm;
	TestDir dir;
	LogCapture log;
	ScopedSoundManager<> sm;

	CStdString Level( const std::string &sName, float fSeconds, int16_t iLeft, int16_t iRight )
	{
		std::vector<int16_t> a;
		for( int i = 0; i < int( 44100 * fSeconds ); ++i )
		{
			a.push_back( iLeft );
			a.push_back( iRight );
		}
		dir.WriteFile( sName, MakeWav16( 44100, 2, a ) );
		return dir.VPath( sName );
	}
	CStdString Tone( int iRate, int iChannels, float fSeconds, float fHz = 440 )
	{
		dir.WriteFile( "tone.wav", MakeWav16( iRate, iChannels, Sine( int( iRate * fSeconds ), iChannels, fHz / iRate ) ) );
		return dir.VPath( "tone.wav" );
	}
	// Plays the file to its end through the driver list.
	void PlayThrough( const CStdString &sDrivers, const CStdString &sFile, float fVolume )
	{
		SOUNDMAN->Init( sDrivers );
		RageSound snd;
		snd.Load( sFile );
		RageSoundParams p;
		p.m_fVolume = fVolume;
		snd.Play( &p );
		for( int i = 0; i < 500 && snd.IsPlaying(); ++i )
		{
			SOUNDMAN->Update( 0.01f );
			LetDecode( 10 );
		}
		EXPECT_FALSE( snd.IsPlaying() );
		SOUNDMAN->Shutdown();
	}
};

// The strongest frequency near the tone (0.25 Hz steps) and the RMS level.
void Analyse( const std::vector<int16_t> &a, double &fPeakHz, double &fRMS )
{
	std::vector<double> left;
	for( size_t i = 0; i < a.size(); i += 2 )
		if( left.size() || a[i] != 0 )
			left.push_back( a[i] );
	// The steady middle second.
	const size_t iStart = 22050, iLen = 44100;
	ASSERT_GE( left.size(), iStart + iLen );
	double fBest = -1, fSumSq = 0;
	for( size_t i = 0; i < iLen; ++i )
		fSumSq += left[iStart + i] * left[iStart + i];
	fRMS = std::sqrt( fSumSq / iLen );
	for( double f = 430; f <= 450; f += 0.25 )
	{
		double re = 0, im = 0;
		for( size_t i = 0; i < iLen; ++i )
		{
			re += left[iStart + i] * std::cos( 2 * M_PI * f * i / 44100 );
			im += left[iStart + i] * std::sin( 2 * M_PI * f * i / 44100 );
		}
		if( re * re + im * im > fBest )
		{
			fBest = re * re + im * im;
			fPeakHz = f;
		}
	}
}

double DB( double fRatio ) { return 20 * std::log10( fRatio ); }
}

TEST_F( Drivers, ListsChooseTheFirstThatWorks )
{
	ScopedAlsaFileOutput out( dir );
	struct Case { const char *szList, *szName; };
	for( const Case c : { Case { "null", "Null" }, Case { ",,WaveOut", "WaveOut" }, Case { "", "DirectSound-sw" },
		Case { "DirectSound", "DirectSound" } } )
	{
		RageSoundDriver *p = RageSoundDriver::Create( c.szList );
		ASSERT_NE( p, nullptr ) << c.szList;
		EXPECT_TRUE( log.Has( std::string( "Sound driver: " ) + c.szName ) ) << log.Text();
		delete p;
	}
}

TEST_F( Drivers, WithoutADeviceTheNullDriverIsLeft )
{
	ScopedAlsaFileOutput::NoDevice( dir );
	delete RageSoundDriver::Create( "" );
	for( const char *sz : { "Couldn't load driver DirectSound-sw: ALSA \"default\" device: No such file or directory",
		"Couldn't load driver WaveOut: ALSA \"default\" device: No such file or directory", "Sound driver: Null" } )
		EXPECT_TRUE( log.Has( sz ) ) << sz << "\n" << log.Text();
	// The built-in list names only drivers this platform has.
	EXPECT_FALSE( log.Has( "Unknown sound driver" ) ) << log.Text();
}

TEST_F( Drivers, NoWorkingDriverIsFatal )
{
	EXPECT_DEATH( SOUNDMAN->Init( ",,nosuch" ), "Couldn't find a sound driver that works" );
	EXPECT_TRUE( log.Has( "Unknown sound driver: nosuch" ) );
}

TEST_F( Drivers, HardwareDriverNeedsEightBuffers )
{
	ScopedAlsaFileOutput out( dir );
	AlsaSoundDevice::SetMaxBuffers( 5 );
	RageSoundDriver *p = RageSoundDriver::Create( "DirectSound" );
	EXPECT_EQ( p, nullptr );
	EXPECT_TRUE( log.Has( "Couldn't load driver DirectSound: not enough hardware buffers available" ) ) << log.Text();
	AlsaSoundDevice::SetMaxBuffers( 12 );
	p = RageSoundDriver::Create( "DirectSound" );
	EXPECT_NE( p, nullptr );
	EXPECT_TRUE( log.Has( "Got 12 hardware buffers" ) );
	delete p;
	AlsaSoundDevice::SetMaxBuffers( 32 );
}

// A tone through each driver into the file: its pitch and level survive,
// and volume 0.5 is -6 dB mixed in software, -10 dB on a buffer's volume.
TEST_F( Drivers, ToneReachesTheOutputAtPitchAndLevel )
{
	struct Case { const char *szDriver; int iRate, iChannels; float fVolume; double fExpectedDB; };
	for( const Case c : { Case { "DirectSound-sw", 44100, 2, 1, 0 }, Case { "WaveOut", 44100, 2, 1, 0 },
		Case { "DirectSound", 22050, 1, 1, 0 }, Case { "DirectSound-sw", 44100, 2, 0.5f, -6.02 },
		Case { "WaveOut", 44100, 2, 0.5f, -6.02 },
		Case { "DirectSound", 44100, 2, 0.5f, -10 } } )
	{
		ScopedAlsaFileOutput out( dir );
		PlayThrough( c.szDriver, Tone( c.iRate, c.iChannels, 2 ), c.fVolume );
		double fHz = 0, fRMS = 0;
		Analyse( out.Samples(), fHz, fRMS );
		EXPECT_NEAR( fHz, 440, 1 ) << c.szDriver;
		EXPECT_NEAR( DB( fRMS / (10000 / std::sqrt( 2.0 )) ), c.fExpectedDB, 1 ) << c.szDriver << " at " << c.fVolume;
	}
}

// The layer's clock jumps a quarter second: the software buffer's device ran
// past what was written, the write-ahead grows by what was missed, and the
// extra is given back as it plays.
TEST_F( Drivers, ClockJumpWidensTheWriteAheadThenGivesItBack )
{
	ScopedAlsaFileOutput out( dir );
	ScopedLayerClock clock;
	clock.Run();
	SOUNDMAN->Init( "DirectSound-sw" );
	LetDecode( 150 );
	clock.Advance( 250000 );
	LetDecode( 400 );
	SOUNDMAN->Shutdown();
	const std::string sLog = log.Text();
	const size_t iUnderrun = sLog.find( "underrun: " );
	ASSERT_NE( iUnderrun, std::string::npos ) << sLog;
	EXPECT_NE( sLog.find( "; last: ", iUnderrun ), std::string::npos ) << "with the cursor history";
	// Whether the underrun must widen the write-ahead (when what it needs is
	// more than the write-ahead) depends on where the mixer thread was when
	// the clock jumped; a widening is given back as it is used.
	const size_t iExtended = sLog.find( "; extended writeahead by ", iUnderrun );
	if( iExtended != std::string::npos )
	{
		const size_t iUsed = sLog.find( "used ", iExtended );
		ASSERT_NE( iUsed, std::string::npos ) << sLog;
		EXPECT_NE( sLog.find( "; last: ", iUsed ), std::string::npos ) << "with the cursor history";
	}
}

TEST_F( Drivers, WriteAheadPreferenceSetsTheSoftwareLatency )
{
	ScopedAlsaFileOutput out( dir );
	PrefsManager prefs;
	PrefsManager *pOld = PREFSMAN;
	PREFSMAN = &prefs;
	for( int iWriteAhead : { 0, 8192 } )
	{
		prefs.m_iSoundWriteAhead.Set( iWriteAhead );
		SOUNDMAN->Init( "DirectSound-sw" );
		EXPECT_FLOAT_EQ( SOUNDMAN->GetPlayLatency(), (iWriteAhead ? 2 : 1) * 4096 / 44100.0f ) << iWriteAhead;
		SOUNDMAN->Shutdown();
	}
	PREFSMAN = pOld;
}

// Under "Null" a one-second sound ends a second after it started, less
// what was mixed ahead of the clock.
TEST_F( Drivers, NullDriverEndsASoundWhenItsTimeIsUp )
{
	SOUNDMAN->SetDriver( new RageSoundDriver_Null );
	RageSound snd;
	snd.Load( Level( "one.wav", 1, 1000, 1000 ) );
	const RageTimer start;
	snd.Play();
	while( snd.IsPlaying() && start.Ago() < 3 )
	{
		SOUNDMAN->Update( 0.01f );
		LetDecode( 5 );
	}
	EXPECT_FALSE( snd.IsPlaying() );
	// A loaded machine can stall the clock-paced mixer, which then mixes a
	// larger stretch at once: allow that much earlier.
	EXPECT_GT( start.Ago(), 1 - 2 * 2048 / 44100.0f - 0.1f );
	EXPECT_LT( start.Ago(), 1 + 0.02f );
}

// The position follows the layer's clock from a sound started right after
// the driver (no stretch lost at the start): the test moves the clock 20 ms
// at a time and lets the threads catch up, so ten seconds pass in a few.
TEST_F( Drivers, PositionKeepsToTheLayerClock )
{
	ScopedAlsaFileOutput out( dir );
	const CStdString sFile = Level( "long.wav", 12, 1000, 1000 );
	for( const char *szDriver : { "DirectSound-sw", "WaveOut" } )
	{
		ScopedLayerClock clock;
		SOUNDMAN->Init( szDriver );
		RageSound snd;
		snd.Load( sFile );
		snd.Play();
		double fOffset = -1;
		float fLast = -1, fWorst = 0;
		for( int iStep = 0; iStep < 530 && snd.IsPlaying(); ++iStep )
		{
			clock.Advance( 20000 );
			LetDecode( 8 );
			SOUNDMAN->Update( 0.02f );
			bool bApproximate = true;
			const float fPos = snd.GetPositionSeconds( &bApproximate );
			if( bApproximate )
			{
				EXPECT_LT( fOffset, 0 ) << szDriver << ": approximate again at step " << iStep;
				continue;
			}
			if( fOffset < 0 )
				fOffset = ScopedLayerClock::Seconds() - fPos;
			EXPECT_GE( fPos, fLast ) << szDriver << " went back at step " << iStep;
			fLast = fPos;
			fWorst = std::max<float>( fWorst, std::fabs( fPos - (ScopedLayerClock::Seconds() - fOffset) ) );
		}
		EXPECT_GE( fLast, 10 ) << szDriver;
		EXPECT_LT( fWorst, 0.010f ) << szDriver;
		snd.StopPlaying();
		clock.Run(); // a standing clock would keep the device's thread waiting
		SOUNDMAN->Shutdown();
	}
}
