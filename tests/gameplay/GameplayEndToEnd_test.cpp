// Runs alone: the engine plays a whole song in real time in a window of a private X server, heard through ALSA.
// Slow: 60: the song lasts about a minute, and a loaded machine stretches the engine's start and end.
#include "core/global.h"
#include "TestSupport.h"
#include "ImageCompare.h"
#include "../sound/SoundOutputUtil.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

using namespace SoundTest;

namespace
{
const std::string g_sSongDir = TREVALION_SOURCE_DIR "/Songs/Trevalion Demos/Shifting Gears";

struct TraceLine
{
	double fSeconds;
	long long iHeard;
	std::string sEvent;
};

std::vector<TraceLine> ReadTrace( const std::string &sText )
{
	std::vector<TraceLine> v;
	std::istringstream in( sText );
	for( std::string s; std::getline( in, s ); )
	{
		TraceLine l;
		int iUsed = 0;
		if( sscanf( s.c_str(), "%lf %lld %n", &l.fSeconds, &l.iHeard, &iUsed ) >= 2 )
		{
			l.sEvent = s.substr( iUsed );
			v.push_back( l );
		}
	}
	return v;
}

// Left and right summed, as floats.
std::vector<float> Mono( const std::vector<int16_t> &v )
{
	std::vector<float> out( v.size() / 2 );
	for( size_t i = 0; i < out.size(); ++i )
		out[i] = float( v[2 * i] ) + float( v[2 * i + 1] );
	return out;
}

// The lag (output frame minus music frame) within iGuess +- iRange that best
// lines up iLength frames of the output from iStart with the music: a coarse
// pass on every fourth frame, then every frame around its best.
long long BestLag( const std::vector<float> &out, const std::vector<float> &music, long long iStart, long long iLength,
	long long iGuess, long long iRange )
{
	auto Score = [&]( long long iLag, int iStep ) {
		double f = 0;
		for( long long i = iStart; i < iStart + iLength; i += iStep )
		{
			const long long j = i - iLag;
			if( i >= 0 && i < (long long) out.size() && j >= 0 && j < (long long) music.size() )
				f += double( out[i] ) * music[j];
		}
		return f;
	};
	long long iBest = iGuess;
	double fBest = -1e300;
	for( long long l = iGuess - iRange; l <= iGuess + iRange; l += 4 )
		if( const double f = Score( l, 4 ); f > fBest )
		{
			fBest = f;
			iBest = l;
		}
	const long long iCoarse = iBest;
	fBest = -1e300;
	for( long long l = iCoarse - 8; l <= iCoarse + 8; ++l )
		if( const double f = Score( l, 1 ); f > fBest )
		{
			fBest = f;
			iBest = l;
		}
	return iBest;
}

// "Shifting Gears", Medium, by the command-line route on autoplay, heard
// through ALSA's file output, with a screenshot scripted in the stop at beat
// 30 and the stage traced.
TEST( GameplayEndToEnd, TheDemoSongPlaysInTimeWithItsMusicAndGivesTheToolsStatistics )
{
	PrivateXServer x;
	ASSERT_TRUE( x.IsRunning() );
	TestDir home;
	ScopedAlsaFileOutput out( home );
	// Released well after the press: a slow frame taking in press and release
	// at once would see Shift let go by the time Print is handled.
	home.WriteFile( "script.txt", "@15.26 left shift down\n@15.26 prtsc down\n@15.5 prtsc up\n@15.5 left shift up\n" );
	const std::string sArgs = " --VideoRenderers=opengl --AllowUnacceleratedRenderer=1 --SoundDrivers=WaveOut --ForceLogFlush=1"
		" --player=1 --mode=\"style,single;playmode,regular;song,Trevalion Demos/Shifting Gears;steps,Medium\""
		" --metric=Common::InitialScreen=ScreenGameplay --AutoPlay=1 --metric=ScreenGameplay::NextScreen=ScreenExit"
		" --GameplayTrace=" + ShellQuote( home.HostPath( "trace.txt" ) ) + " --InputScript=" + ShellQuote( home.HostPath( "script.txt" ) );
	int iExit = -1;
	const std::string sOut = RunCommand( "DISPLAY=" + x.Name() + " TREVALION_HOME=" + ShellQuote( home.HostPath() ) +
		" LIBGL_ALWAYS_SOFTWARE=1 " + ShellQuote( std::string( TOOLS_DIR ) + "/trevalion" ) + sArgs + " 2>&1", &iExit );
	ASSERT_EQ( iExit, 0 ) << sOut;

	// The stage ended by clearing the song and went on to the next screen.
	const std::vector<TraceLine> trace = ReadTrace( home.ReadFile( "trace.txt" ) );
	std::vector<std::string> asEvents;
	for( const TraceLine &l: trace )
		asEvents.push_back( l.sEvent );
	const auto itCleared = std::find( asEvents.begin(), asEvents.end(), "transition cleared" );
	ASSERT_NE( itCleared, asEvents.end() ) << home.ReadFile( "trace.txt" );
	EXPECT_NE( std::find( itCleared, asEvents.end(), "message 8" ), asEvents.end() );

	// What was heard against sox's decoding of the music.
	const std::string sRaw = home.HostPath( "music.raw" );
	RunCommand( "sox " + ShellQuote( g_sSongDir + "/shifting-gears.ogg" ) + " -t raw -r 44100 -e signed -b 16 -c 2 " + ShellQuote( sRaw ), &iExit );
	ASSERT_EQ( iExit, 0 );
	const std::vector<float> music = Mono( RawSamples( home.ReadFile( "music.raw" ) ) );
	const std::vector<float> heard = Mono( out.Samples() );
	ASSERT_GT( heard.size(), 44100u * 40 );

	// The trace's playing lines say where to look: the output frame of music
	// second s is about heard + 44100 s.
	long long iGuess = 0;
	for( const TraceLine &l: trace )
		if( l.iHeard >= 0 && l.sEvent == "state playing" )
			iGuess = l.iHeard - std::llround( l.fSeconds * 44100 );
	ASSERT_NE( iGuess, 0 );
	const long long iMusicStart = std::max( 0LL, iGuess );
	const long long iMusicEnd = std::min( (long long) heard.size(), iGuess + (long long) music.size() );
	std::vector<long long> aLags;
	for( const double fAt: { 0.1, 0.5, 0.9 } )
	{
		const long long iStart = iMusicStart + (long long) ( ( iMusicEnd - iMusicStart - 88200 ) * fAt );
		aLags.push_back( BestLag( heard, music, iStart, 88200, iGuess, 4410 ) );
	}
	for( long long iLag: aLags )
		EXPECT_LE( std::llabs( iLag - aLags[0] ), 220 ) << aLags[0] << " " << aLags[1] << " " << aLags[2];

	// Each line's heard frame holds its music second, within 5 ms and one
	// 256-frame mixing block: the device's position is read a block apart
	// from the sound's now and then under load.
	const double fTolerance = 0.005 + 256 / 44100.0;
	int iChecked = 0;
	for( const TraceLine &l: trace )
	{
		if( l.iHeard < 0 || l.fSeconds < 0 || l.sEvent.compare( 0, 7, "message" ) == 0 )
			continue;
		EXPECT_NEAR( ( l.iHeard - aLags[0] ) / 44100.0, l.fSeconds, fTolerance ) << l.sEvent;
		++iChecked;
	}
	EXPECT_GE( iChecked, 3 );

	// The final statistics are those "gametool play" gives.
	std::string sStats;
	for( const TraceLine &l: trace )
		if( l.sEvent.compare( 0, 9, "stats P1 " ) == 0 )
			sStats += l.sEvent.substr( 9 ) + "\n";
	const std::string sTool = RunTool( "gametool", "play " + ShellQuote( g_sSongDir ) + " --steps Medium --autoplay", &iExit );
	ASSERT_EQ( iExit, 0 ) << sTool;
	EXPECT_EQ( sStats, sTool );

	// The shot, taken in the stop at beat 30 while the notes stand still.
	ImageCompare::Image shot;
	ASSERT_EQ( ImageCompare::LoadPNG( home.HostPath( "Screenshots/screen00000.png" ), shot ), "" );
	EXPECT_EQ( shot.iWidth, 640 );
	EXPECT_EQ( shot.iHeight, 480 );
	// Within 16 a channel on 99.5 % of the pixels; written again only with
	// TREVALION_UPDATE_E2E_GOLDENS set (look at the picture before keeping it).
	const std::string sGolden = TREVALION_SOURCE_DIR "/tests/data/gameplay/shifting-gears-stop.png";
	if( getenv( "TREVALION_UPDATE_E2E_GOLDENS" ) )
		ASSERT_EQ( ImageCompare::SavePNG( sGolden, shot ), "" );
	else
		EXPECT_TRUE( ImageCompare::MatchesPNG( shot, sGolden, "shifting-gears-stop", 16, shot.iWidth * shot.iHeight / 200 ) );
}
}
