#include "core/global.h"
#include "SoundOutputUtil.h"
#include "archutils/Alsa/AlsaSoundDevice.h"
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
	for( const char *sz : { "Couldn't load driver DirectSound-sw: DirectSoundCreate (No such file or directory)",
		"Unknown sound driver: WDMKS", "waveOutOpen failed(No such file or directory)", "Sound driver: Null" } )
		EXPECT_TRUE( log.Has( sz ) ) << sz << "\n" << log.Text();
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
