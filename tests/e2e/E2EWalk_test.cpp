// Slow: 100: each walk starts the engine several times in a window of an X server and a home of its own.
// The end-to-end walks: the real engine on OpenGL under a private X server,
// driven by scripted keys through the default theme. Each folder under
// tests/data/e2e holds one walk ("walk.txt") and its golden screenshots;
// scripts/update-e2e-goldens rewrites the goldens from a run.
#include "core/global.h"
#include "TestSupport.h"
#include "ImageCompare.h"
#include "E2EWalk.h"
#include "SongListing.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

// Pixels a shot may differ by from its golden: the gameplay shot's life
// meter has a few edge pixels that vary from run to run.
static const int SHOT_SLACK = 64;

namespace
{
std::string WalkFolder( const std::string &sWalk ) { return std::string( TREVALION_TEST_DATA ) + "/e2e/" + sWalk; }

std::vector<std::string> AllWalks()
{
	std::vector<std::string> v;
	for( const auto &e: std::filesystem::directory_iterator( std::string( TREVALION_TEST_DATA ) + "/e2e" ) )
		if( std::filesystem::exists( e.path() / "walk.txt" ) )
			v.push_back( e.path().filename().string() );
	std::sort( v.begin(), v.end() );
	return v;
}

struct EngineRun
{
	PrivateXServer x;
	TestDir home;
	std::vector<int> aiExits;
	std::string sOutput, sLog;
	// The bundled song folder before the runs.
	std::string sSongTree;

	// iShotsNeeded: runs that would start past that many shots are left out.
	EngineRun( const std::string &sFolder, const E2EWalk::Walk &walk, const std::string &sProbeKey = "", const std::string &sProbeShot = "",
		bool bSkipMarked = false, size_t iShotsNeeded = std::string::npos )
	{
		if( !x.IsRunning() )
			return;
		for( const std::string &sDir: walk.asFileDirs )
			std::filesystem::copy( sFolder + "/" + sDir, home.HostPath(), std::filesystem::copy_options::recursive );
		std::string sSongArgs;
		if( !walk.sSongDir.empty() )
		{
			sSongTree = FileTree( SongSource( walk ) );
			std::filesystem::create_directories( home.HostPath( "Added/" + walk.sSongGroup ) );
			std::filesystem::copy( SongSource( walk ), SongCopy( walk ), std::filesystem::copy_options::recursive );
			sSongArgs = " --AdditionalSongFolders=" + ShellQuote( home.HostPath( "Added" ) );
		}
		for( size_t iRun = 0; iRun < walk.asRunArgs.size() && walk.aiShotsBeforeRun[iRun] < iShotsNeeded; ++iRun )
		{
			home.WriteFile( "script.txt", E2EWalk::InputScript( walk, sProbeKey, sProbeShot, bSkipMarked, iRun ) );
			int iExit = -1;
			sOutput += RunCommand( E2EWalk::EngineCommand( std::string( TOOLS_DIR ) + "/trevalion", x.Name(), home.HostPath(),
				home.HostPath( "script.txt" ), sSongArgs + walk.sArgs + walk.asRunArgs[iRun] ), &iExit );
			aiExits.push_back( iExit );
			// Each run starts a new log.
			sLog += home.ReadFile( "Logs/log.txt" );
		}
	}
	std::string Shot( size_t i ) const
	{
		char sz[32];
		snprintf( sz, sizeof( sz ), "Screenshots/screen%05zu.png", i );
		return home.HostPath( sz );
	}
	static std::string SongSource( const E2EWalk::Walk &walk ) { return std::string( TREVALION_SOURCE_DIR ) + "/" + walk.sSongDir; }
	static std::string SongName( const E2EWalk::Walk &walk ) { return std::filesystem::path( walk.sSongDir ).filename().string(); }
	std::string SongCopy( const E2EWalk::Walk &walk ) const { return home.HostPath( "Added/" + walk.sSongGroup + "/" + SongName( walk ) ); }

	// "" when the song copy as the engine saved it lists as the walk's
	// "notes" say; else the charts that differ.
	std::string NotesMismatch( const E2EWalk::Walk &walk ) const
	{
		// The engine writes to the user data folder mounted over the song
		// folders: the song it reads next is its saved files over the copy.
		const std::string sLoaded = home.HostPath( "Loaded/" + SongName( walk ) ), sSaved = home.HostPath( "Songs/" + walk.sSongGroup + "/" + SongName( walk ) );
		std::filesystem::remove_all( sLoaded );
		std::filesystem::create_directories( sLoaded );
		std::filesystem::copy( SongCopy( walk ), sLoaded, std::filesystem::copy_options::recursive );
		if( std::filesystem::exists( sSaved ) )
			std::filesystem::copy( sSaved, sLoaded, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing );
		int iExit = -1;
		const std::map<std::string, std::string> listed = SongCharts( sLoaded, &iExit );
		if( iExit != 0 )
			return "songtool load failed on " + sLoaded;
		std::map<std::string, std::string> expected = SongCharts( SongSource( walk ) );
		std::string sChart;
		for( const std::string &s: walk.asNotes )
		{
			if( s.compare( 0, 6, "chart " ) == 0 )
				expected[sChart = s].clear();
			else
				expected[sChart] += s + "\n";
		}
		std::string sDiff;
		for( const auto &chart: expected )
			if( !listed.count( chart.first ) || listed.at( chart.first ) != chart.second )
				sDiff += chart.first + ", expected:\n" + chart.second + "listed:\n" + ( listed.count( chart.first ) ? listed.at( chart.first ) : "(none)\n" );
		for( const auto &chart: listed )
			if( !expected.count( chart.first ) )
				sDiff += chart.first + ", not expected:\n" + chart.second;
		return sDiff;
	}
};

class E2E: public testing::TestWithParam<std::string>
{
protected:
	void SetUp() override
	{
		ASSERT_EQ( E2EWalk::Parse( E2EWalk::ReadHostFile( WalkFolder( GetParam() ) + "/walk.txt" ), m_Walk ), "" );
		for( const std::string &sFile: m_Walk.asScriptFiles )
			m_Walk.sTimedScript += E2EWalk::ReadHostFile( WalkFolder( GetParam() ) + "/" + sFile );
	}
	E2EWalk::Walk m_Walk;
};
}

// The screens come in order, the engine ends with its code, and every shot
// matches its golden within 16 per channel.
TEST_P( E2E, WalkMatchesItsGoldens )
{
	EngineRun run( WalkFolder( GetParam() ), m_Walk );
	ASSERT_TRUE( run.x.IsRunning() );
	EXPECT_EQ( run.aiExits, m_Walk.aiExitCodes ) << run.sOutput;
	const std::string &sLog = run.sLog;
	EXPECT_EQ( E2EWalk::ScreensInLog( sLog ), m_Walk.asScreens ) << sLog;
	for( const std::string &sText: m_Walk.asLogTexts )
		EXPECT_NE( sLog.find( sText ), std::string::npos ) << sText;
	for( const auto &file: m_Walk.aFileTexts )
		EXPECT_NE( run.home.ReadFile( file.first ).find( file.second ), std::string::npos ) << file.first << ": " << file.second;
	if( !m_Walk.sSongDir.empty() )
	{
		EXPECT_EQ( FileTree( EngineRun::SongSource( m_Walk ) ), run.sSongTree ) << "the bundled song changed";
	}
	if( !m_Walk.asNotes.empty() )
	{
		EXPECT_EQ( run.NotesMismatch( m_Walk ), "" );
	}

	const bool bUpdate = getenv( "TREVALION_UPDATE_E2E_GOLDENS" ) != nullptr;
	for( size_t i = 0; i < m_Walk.asShots.size(); ++i )
	{
		const std::string sGolden = WalkFolder( GetParam() ) + "/" + m_Walk.asShots[i] + ".png";
		ImageCompare::Image shot;
		ASSERT_EQ( ImageCompare::LoadPNG( run.Shot( i ), shot ), "" ) << m_Walk.asShots[i];
		if( bUpdate )
			ASSERT_EQ( ImageCompare::SavePNG( sGolden, shot ), "" );
		else
			EXPECT_TRUE( ImageCompare::MatchesPNG( shot, sGolden, GetParam() + "-" + m_Walk.asShots[i], 16, SHOT_SLACK ) );
	}
}

// Each of the walk's probes (a key added before one shot, or the marked
// keys left out) changes that picture past the tolerance and leaves the
// shots before it alone: the goldens do catch a wrong screen.
TEST_P( E2E, ProbeFailsOnItsShot )
{
	if( m_Walk.aProbes.empty() || getenv( "TREVALION_UPDATE_E2E_GOLDENS" ) )
		GTEST_SKIP() << "no probe";
	for( const E2EWalk::Probe &probe: m_Walk.aProbes )
	{
		SCOPED_TRACE( ( probe.bSkips ? std::string( "skip" ) : probe.sKey ) + " before " + probe.sShot );
		const auto it = std::find( m_Walk.asShots.begin(), m_Walk.asShots.end(), probe.sShot );
		ASSERT_NE( it, m_Walk.asShots.end() );
		const size_t iProbe = it - m_Walk.asShots.begin();
		EngineRun run( WalkFolder( GetParam() ), m_Walk, probe.sKey, probe.sShot, probe.bSkips, iProbe + 1 );
		ASSERT_TRUE( run.x.IsRunning() );
		for( size_t i = 0; i <= iProbe; ++i )
		{
			ImageCompare::Image shot, golden;
			ASSERT_EQ( ImageCompare::LoadPNG( run.Shot( i ), shot ), "" ) << run.sOutput;
			ASSERT_EQ( ImageCompare::LoadPNG( WalkFolder( GetParam() ) + "/" + m_Walk.asShots[i] + ".png", golden ), "" );
			const ImageCompare::Difference d = ImageCompare::Compare( shot, golden, 16 );
			if( i < iProbe )
				EXPECT_LE( d.iDiffering, SHOT_SLACK ) << m_Walk.asShots[i];
			else
				EXPECT_GT( d.iDiffering, SHOT_SLACK ) << m_Walk.asShots[i];
		}
		// Such a run went on to save its notes (see E2EWalk::InputScript).
		if( probe.bSkips && !m_Walk.asNotes.empty() )
		{
			EXPECT_NE( run.NotesMismatch( m_Walk ), "" ) << "the notes saved without the \"key!\" keys are the walk's";
		}
	}
}

INSTANTIATE_TEST_SUITE_P( Walks, E2E, testing::ValuesIn( AllWalks() ), []( const testing::TestParamInfo<std::string> &info ) {
	std::string s = info.param;
	std::replace_if( s.begin(), s.end(), []( char c ) { return !isalnum( (unsigned char) c ); }, '_' );
	return s;
} );

// The results walk's stage shows (by its log, which the walk checks) the
// score "gametool play" gives for the same presses.
TEST( E2EResults, StageScoreIsGametoolPlays )
{
	E2EWalk::Walk walk;
	ASSERT_EQ( E2EWalk::Parse( E2EWalk::ReadHostFile( WalkFolder( "results" ) + "/walk.txt" ), walk ), "" );
	const std::string sMark = "ScreenEvaluation: P1's score ";
	std::string sShown;
	for( const std::string &s: walk.asLogTexts )
		if( s.rfind( sMark, 0 ) == 0 )
			sShown = s.substr( sMark.size() );
	ASSERT_FALSE( sShown.empty() );
	ASSERT_EQ( walk.asScriptFiles.size(), 1u );
	int iExit = -1;
	const std::string sOut = RunTool( "gametool", "play " + ShellQuote( TREVALION_SOURCE_DIR "/Songs/Trevalion Demos/Sunrise Walk" ) +
		" --steps Beginner --script " + ShellQuote( WalkFolder( "results" ) + "/" + walk.asScriptFiles[0] ), &iExit );
	ASSERT_EQ( iExit, 0 ) << sOut;
	EXPECT_NE( sOut.find( "\nScore " + sShown + "\n" ), std::string::npos ) << sOut;
}
