#include "core/global.h"
#include "SoundOutputUtil.h"
#include <gtest/gtest.h>
#include <sstream>

using namespace SoundTest;

// The tool plays the files with the options as play parameters and prints
// the driver, then the position every tenth of a second.
TEST( SoundTool, PlayPrintsTheDriverAndThePosition )
{
	TestDir dir;
	ScopedAlsaFileOutput out( dir );
	dir.WriteFile( "tone.wav", MakeWav16( 44100, 2, Sine( 44100, 2, 440.0 / 44100 ) ) );
	int iExit = -1;
	const std::string sOut = RunTool( "soundtool", "play --SoundDrivers=WaveOut --start=0.25 --length=0.5 --volume=0.5 " +
		ShellQuote( dir.HostPath( "tone.wav" ) ), &iExit );
	EXPECT_EQ( iExit, 0 ) << sOut;
	std::istringstream lines( sOut );
	std::string sLine;
	std::getline( lines, sLine );
	EXPECT_EQ( sLine, "driver: WaveOut" );
	std::getline( lines, sLine );
	EXPECT_EQ( sLine.find( "playing: " ), 0u ) << sLine;
	EXPECT_NE( sLine.find( "(1.000 s)" ), std::string::npos ) << sLine;
	// Until its first frame is heard the position is approximate.
	std::vector<float> aPositions;
	while( std::getline( lines, sLine ) )
	{
		const bool bApproximate = sLine.find( " (approximate)" ) != std::string::npos;
		if( !aPositions.empty() || !bApproximate )
			EXPECT_FALSE( bApproximate ) << sOut;
		if( !bApproximate )
			aPositions.push_back( std::stof( sLine ) );
	}
	// Half a second shown every 0.1 s, from the start second on.
	EXPECT_GE( aPositions.size(), 2u ) << sOut;
	EXPECT_LE( aPositions.size(), 7u ) << sOut;
	for( size_t i = 0; i < aPositions.size(); ++i )
	{
		EXPECT_GE( aPositions[i], 0.25f ) << sOut;
		EXPECT_LE( aPositions[i], 0.76f ) << sOut;
		if( i )
			EXPECT_GT( aPositions[i], aPositions[i - 1] ) << sOut;
	}
	// The tone was heard at half volume.
	int iPeak = 0;
	for( int16_t s : out.Samples() )
		iPeak = std::max( iPeak, std::abs( (int) s ) );
	EXPECT_NEAR( iPeak, 5000, 100 );

	RunTool( "soundtool", "play --nosuch " + ShellQuote( dir.HostPath( "tone.wav" ) ), &iExit );
	EXPECT_NE( iExit, 0 );
}

// The sound says it finished once the driver has taken its last frames; the
// tool waits until the driver has played them before it shuts down, so the
// whole sound reaches the device.
TEST( SoundTool, PlayWaitsUntilTheDriverHasPlayedItAll )
{
	for( const char *szDriver : { "WaveOut", "DirectSound-sw" } )
	{
		TestDir dir;
		ScopedAlsaFileOutput out( dir );
		dir.WriteFile( "tone.wav", MakeWav16( 44100, 2, Sine( 44100 * 3 / 2, 2, 440.0 / 44100 ) ) );
		int iExit = -1;
		const std::string sOut = RunTool( "soundtool", std::string( "play --SoundDrivers=" ) + szDriver + " " +
			ShellQuote( dir.HostPath( "tone.wav" ) ), &iExit );
		ASSERT_EQ( iExit, 0 ) << sOut;
		ASSERT_NE( sOut.find( std::string( "driver: " ) + szDriver ), std::string::npos ) << sOut;
		// From the tone's first sample to its last: all of its 1.5 s.
		const std::vector<int16_t> a = out.Samples();
		size_t iFirst = a.size(), iLast = 0;
		for( size_t i = 0; i < a.size(); ++i )
			if( a[i] != 0 )
			{
				iFirst = std::min( iFirst, i );
				iLast = i;
			}
		ASSERT_LT( iFirst, a.size() ) << szDriver;
		EXPECT_GE( ( iLast - iFirst ) / 2 / 44100.0, 1.49 ) << szDriver;
	}
}
