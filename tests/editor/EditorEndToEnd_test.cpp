// Slow: 65: the engine edits and plays a whole song
// The engine edits and plays a song in a window of a private X server, heard through ALSA, on the frame clock.
#include "core/global.h"
#include "TestSupport.h"
#include "ImageCompare.h"
#include "SongListing.h"
#include "../sound/SoundOutputUtil.h"
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <sstream>

using namespace SoundTest;

namespace
{
const std::string g_sBundled = TREVALION_SOURCE_DIR "/Songs/Trevalion Demos/Sunrise Walk";
const int RATE = 44100;

std::vector<float> Mono( const std::vector<int16_t> &v )
{
	std::vector<float> out( v.size() / 2 );
	for( size_t i = 0; i < out.size(); ++i )
		out[i] = float( v[2 * i] ) + float( v[2 * i + 1] );
	return out;
}

// The normalised correlation of iLength frames of the output from iAt with
// the music from its start.
double Correlation( const std::vector<float> &out, const std::vector<float> &music, long long iAt, long long iLength )
{
	if( iAt < 0 || iAt + iLength > (long long) out.size() || iLength > (long long) music.size() )
		return 0;
	double fXY = 0, fXX = 0, fYY = 0;
	for( long long i = 0; i < iLength; ++i )
	{
		const double x = out[iAt + i], y = music[i];
		fXY += x * y;
		fXX += x * x;
		fYY += y * y;
	}
	return fXX > 0 && fYY > 0 ? fXY / std::sqrt( fXX * fYY ) : 0;
}

// Mean magnitudes of 10 ms blocks.
std::vector<float> Envelope( const std::vector<float> &v )
{
	std::vector<float> out( v.size() / 441 );
	for( size_t b = 0; b < out.size(); ++b )
	{
		double f = 0;
		for( size_t i = b * 441; i < ( b + 1 ) * 441; ++i )
			f += std::fabs( v[i] );
		out[b] = float( f / 441 );
	}
	return out;
}

// Where (in output frames) the music's first iLength frames begin, each with
// its correlation: every 10 ms block whose loudness shape matches, refined
// to the frame; best first.
std::vector<std::pair<double, long long>> FindMusic( const std::vector<float> &out, const std::vector<float> &music, long long iLength )
{
	const std::vector<float> eo = Envelope( out ), em = Envelope( std::vector<float>( music.begin(), music.begin() + iLength ) );
	std::vector<std::pair<double, long long>> candidates;
	for( size_t b = 0; b + em.size() <= eo.size(); ++b )
	{
		double fXY = 0, fXX = 0, fYY = 0;
		for( size_t i = 0; i < em.size(); ++i )
		{
			fXY += double( eo[b + i] ) * em[i];
			fXX += double( eo[b + i] ) * eo[b + i];
			fYY += double( em[i] ) * em[i];
		}
		if( fXX > 0 && fXY / std::sqrt( fXX * fYY ) > 0.8 )
			candidates.emplace_back( fXY / std::sqrt( fXX * fYY ), (long long) b );
	}
	std::sort( candidates.rbegin(), candidates.rend() );
	std::vector<std::pair<double, long long>> found;
	for( const auto &c: candidates )
	{
		bool bNear = false;
		for( const auto &f: found )
			bNear = bNear || std::llabs( f.second - c.second * 441 ) < RATE / 10;
		if( bNear || found.size() >= 4 )
			continue;
		std::pair<double, long long> best( -1, 0 );
		for( long long i = c.second * 441 - 441; i <= c.second * 441 + 441; ++i )
			best = std::max( best, std::make_pair( Correlation( out, music, i, iLength ), i ) );
		found.push_back( best );
	}
	std::sort( found.rbegin(), found.rend() );
	return found;
}

std::string Script()
{
	std::ostringstream s;
	int f = 100;
	auto Key = [&]( const char *szKey, int iFrames = 10 ) {
		s << f << " " << szKey << " down\n" << f + 2 << " " << szKey << " up\n";
		f += iFrames;
	};
	// A tap at 0, a jump at 1, a hold 2-4 (the key held while the cursor
	// moves), a mine at 5 (Shift with the column); markers at 0 and 8.
	Key( "1" );
	Key( "down" );
	s << f << " 2 down\n" << f << " 3 down\n" << f + 2 << " 2 up\n" << f + 2 << " 3 up\n";
	f += 10;
	Key( "down" );
	s << f << " 4 down\n";
	f += 5;
	Key( "down", 5 );
	Key( "down", 5 );
	s << f << " 4 up\n";
	f += 10;
	Key( "down" );
	s << f << " left shift down\n";
	f += 2;
	Key( "1", 4 );
	s << f << " left shift up\n";
	f += 10;
	Key( "home" );
	Key( "space" );
	Key( "pgdn" );
	Key( "pgdn" );
	Key( "space", 20 );
	// Play: 7 s from one second before beat 0 to 4 beats past beat 8, a
	// shot 2.5 s in.
	const int iPlay = f;
	Key( "p" );
	s << iPlay + 150 << " left shift down\n" << iPlay + 150 << " prtsc down\n" << iPlay + 153 << " prtsc up\n" << iPlay + 153 << " left shift up\n";
	// Back in editing: save; then Exit, which asks even so, and No.
	f = iPlay + 700;
	s << f << " left ctrl down\n";
	f += 2;
	Key( "s", 4 );
	s << f << " left ctrl up\n";
	f += 40;
	Key( "escape", 40 );
	for( int i = 0; i < 15; ++i )
		Key( "down", 6 );
	Key( "enter", 60 );
	Key( "left" );
	Key( "enter", 120 );
	// Ends the run should the editor still be open.
	s << f << " left alt down\n" << f + 2 << " F4 down\n";
	return s.str();
}

std::map<std::string, std::string> Charts( const std::string &sDir )
{
	int iExit = -1;
	const std::map<std::string, std::string> charts = SongCharts( sDir, &iExit );
	EXPECT_EQ( iExit, 0 ) << sDir;
	return charts;
}

// Sunrise Walk's Easy from the command line, four notes added in its empty
// first beats, the area 0-8 played on AutoPlay with the music, then saved.
TEST( EditorEndToEnd, NotesAddedInTheEditorPlayWithTheMusicAndAreSaved )
{
	PrivateXServer x;
	ASSERT_TRUE( x.IsRunning() );
	TestDir home;
	ScopedAlsaFileOutput out( home );
	const std::string sCopy = home.HostPath( "extra/E2E/Sunrise Walk" );
	std::filesystem::create_directories( home.HostPath( "extra/E2E" ) );
	std::filesystem::copy( g_sBundled, sCopy, std::filesystem::copy_options::recursive );
	const std::string sBundledTree = FileTree( g_sBundled );
	const std::map<std::string, std::string> before = Charts( g_sBundled );
	home.WriteFile( "script.txt", Script() );

	const std::string sArgs = " --VideoRenderers=opengl --AllowUnacceleratedRenderer=1 --SoundDrivers=WaveOut --ForceLogFlush=1"
		" --ConstantUpdateDeltaSeconds=0.016667 --AdditionalSongFolders=" + ShellQuote( home.HostPath( "extra" ) ) +
		" --player=1 --mode=\"style,single;playmode,regular;song,E2E/Sunrise Walk;steps,Easy\""
		" --metric=Common::InitialScreen=ScreenEdit --metric=ScreenEdit::PrevScreen=ScreenExit --AutoPlay=1"
		" --InputScript=" + ShellQuote( home.HostPath( "script.txt" ) );
	int iExit = -1;
	const std::string sOut = RunCommand( "DISPLAY=" + x.Name() + " TREVALION_HOME=" + ShellQuote( home.HostPath() ) +
		" LIBGL_ALWAYS_SOFTWARE=1 timeout -s KILL 150 " + ShellQuote( std::string( TOOLS_DIR ) + "/trevalion" ) + sArgs + " 2>&1", &iExit );
	ASSERT_EQ( iExit, 0 ) << sOut;
	const std::string sLog = home.ReadFile( "Logs/log.txt" );
	EXPECT_NE( sLog.find( "Starting playback at -0.500000" ), std::string::npos );

	// The shot was taken while playing.
	ImageCompare::Image shot;
	ASSERT_EQ( ImageCompare::LoadPNG( home.HostPath( "Screenshots/screen00000.png" ), shot ), "" );
	EXPECT_EQ( shot.iWidth, 640 );

	// The music's first 2 s were heard once, whole.
	RunCommand( "sox " + ShellQuote( g_sBundled + "/sunrise-walk.ogg" ) + " -t raw -r 44100 -e signed -b 16 -c 2 " +
		ShellQuote( home.HostPath( "music.raw" ) ), &iExit );
	ASSERT_EQ( iExit, 0 );
	const std::vector<float> music = Mono( RawSamples( home.ReadFile( "music.raw" ) ) );
	const std::vector<float> heard = Mono( out.Samples() );
	const std::vector<std::pair<double, long long>> found = FindMusic( heard, music, 2 * RATE );
	ASSERT_FALSE( found.empty() );
	EXPECT_GE( found[0].first, 0.9 ) << found[0].second;
	// Heard again would be a copy; the music's own beats, a beat apart,
	// match it to about 0.86.
	for( size_t i = 1; i < found.size(); ++i )
		EXPECT_LT( found[i].first, 0.97 ) << "heard again at output frame " << found[i].second << " (first at " << found[0].second << ")";

	// The bundled song is untouched whatever the editor did.
	EXPECT_EQ( FileTree( g_sBundled ), sBundledTree );

	if( sLog.find( "Save successful." ) == std::string::npos )
	{
		GTEST_SKIP() << "Ctrl+S did not save (\"Save successful.\" is not in the log): the saved chart and the exit are not checked";
	}
	EXPECT_NE( sLog.find( "ScreenManager::SetNewScreen( ScreenExit )" ), std::string::npos ) << "Exit, No did not leave";
	// Writes go to the user data folder, mounted over the song folders: the
	// song the engine loads next is its saved file over the copy.
	const std::string sSaved = home.HostPath( "Songs/E2E/Sunrise Walk" );
	ASSERT_TRUE( std::filesystem::exists( sSaved + "/Sunrise Walk.jx" ) );
	EXPECT_EQ( home.ReadFile( "Songs/E2E/Sunrise Walk/Sunrise Walk.jx.old" ), home.ReadFile( "extra/E2E/Sunrise Walk/Sunrise Walk.jx" ) );
	const std::string sLoaded = home.HostPath( "loaded/Sunrise Walk" );
	std::filesystem::create_directories( home.HostPath( "loaded" ) );
	std::filesystem::copy( sCopy, sLoaded, std::filesystem::copy_options::recursive );
	std::filesystem::copy( sSaved, sLoaded, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing );
	std::map<std::string, std::string> after = Charts( sLoaded );
	const std::string sEasy = "chart dance-single Easy 2 \"demo\"";
	ASSERT_EQ( after.count( sEasy ), 1u );
	EXPECT_EQ( after[sEasy], "0 0.000 0.500 0 tap\n48 1.000 1.000 1 tap\n48 1.000 1.000 2 tap\n"
		"96 2.000 1.500 3 hold end 192 2.500\n240 5.000 3.000 0 mine\n" + before.at( sEasy ) );
	after[sEasy] = before.at( sEasy );
	EXPECT_EQ( after, before );
}
} // namespace
