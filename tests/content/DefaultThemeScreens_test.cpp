// Cores: 4: the engine runs on four screens at once.
// Slow: 40: a headless engine start for each of the theme's seventy screens.
// The shipped default theme loads without a warning: every screen its
// metrics name is the first screen of a headless engine of its own (the
// real screen manager and theme, the null renderer), with a song, a style
// and player 1 as the command line sets them; after two seconds Start
// leaves it, which loads the next. Any warning or dialog in the log fails,
// but for the few below that a screen gives by design; the screens that
// play music are heard.
#include "core/global.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <future>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace
{
// Warnings a run may show, with the reason. The screen may be "*".
struct Allowed
{
	const char *szScreen, *szText, *szWhy;
};
const Allowed ALLOWED[] = {
	{ "*", "GetVideoDriverInfo error: no cards found!", "a virtual machine lists no video card for the card defaults" },
	{ "*", "GetPrimaryVideoName failed; renderer selection may be wrong", "the same" },
	{ "ScreenArcadeStart", "I/O board not found. Continuing anyway...", "the test machine has no arcade I/O board" },
	{ "ScreenEvaluationCourse", "no current course; no record", "the command line chose a song, not a course" },
	{ "ScreenAppearanceOptions", "Option row \"Theme\" has no choices", "the default theme is the only one installed and is "
		"never offered as a choice: the row stays until the theme's row lists are revised" },
	{ "ScreenReloadSongs", "Request made with timeout disabled (ThreadedFileWorker, iRequest = 10)", "reloading flushes the listing "
		"cache of every mount, the memory cards' too, whose time-outs are off outside card access" },
	{ "ScreenPackages", "Request made with timeout disabled (ThreadedFileWorker, iRequest = 10)", "that report flushes every mount's "
		"listing cache, as above" },
};
// Screens that are never a first screen: each is pushed over another and
// leaves by popping back to it.
const char *const PUSHED_ONLY[] = {
	"ScreenEndlessBreak", // over gameplay between endless songs
	"ScreenSaveSync",     // over the step editor
};

// A section's keys, in the theme's order of sections.
typedef std::map<std::string, std::map<std::string, std::string>> Sections;

Sections ReadMetrics( const std::string &sPath )
{
	Sections out;
	std::ifstream f( sPath );
	std::string sLine, sSection;
	while( std::getline( f, sLine ) )
	{
		if( !sLine.empty() && sLine.back() == '\r' )
			sLine.pop_back();
		if( sLine.size() > 2 && sLine[0] == '[' && sLine.back() == ']' )
		{
			sSection = sLine.substr( 1, sLine.size() - 2 );
			out[sSection];
			continue;
		}
		const size_t iEq = sLine.find( '=' );
		if( sLine.empty() || sLine[0] == '#' || iEq == std::string::npos )
			continue;
		out[sSection][sLine.substr( 0, iEq )] = sLine.substr( iEq + 1 );
	}
	return out;
}

std::vector<std::string> Split( const std::string &s, char c )
{
	std::vector<std::string> v;
	std::stringstream ss( s );
	std::string sPart;
	while( std::getline( ss, sPart, c ) )
		if( !sPart.empty() )
			v.push_back( sPart );
	return v;
}

// The screens of the theme: the sections named "Screen..." (one word) that
// have a screen class, their own or through their fallbacks; the overlay
// screens load in every run, the exit screen only quits, and the pushed
// screens above need the screen they are pushed over.
std::vector<std::string> ThemeScreens( const Sections &metrics )
{
	std::set<std::string> asSkip( std::begin( PUSHED_ONLY ), std::end( PUSHED_ONLY ) );
	asSkip.insert( "ScreenExit" );
	for( const std::string &s: Split( metrics.at( "Common" ).at( "OverlayScreens" ), ',' ) )
		asSkip.insert( s );
	std::vector<std::string> v;
	for( const auto &sec: metrics )
	{
		const std::string &sName = sec.first;
		if( sName.compare( 0, 6, "Screen" ) != 0 || sName.find( ' ' ) != std::string::npos || asSkip.count( sName ) )
			continue;
		std::string s = sName;
		for( int i = 0; i < 20 && !s.empty() && metrics.count( s ); ++i )
		{
			const auto &keys = metrics.at( s );
			if( keys.count( "Class" ) )
			{
				v.push_back( sName );
				break;
			}
			s = keys.count( "Fallback" ) ? keys.at( "Fallback" ) : "";
		}
	}
	return v;
}

struct ScreenRun
{
	std::string sScreen, sOutput, sLog;
	int iExit = -1;
};

// The home is made on the test's thread: a folder registers itself with
// the file manager, which is no thread's to share.
ScreenRun RunScreen( const std::string &sScreen, const TestDir &home )
{
	ScreenRun r;
	r.sScreen = sScreen;
	home.WriteFile( "script.txt", "120 enter down\n121 enter up\n240 left alt down\n241 F4 down\n" );
	const std::string sArgs = "--VideoRenderers=null --SoundDrivers=null --ConstantUpdateDeltaSeconds=0.016667"
		" --player=1 --mode=" + ShellQuote( "style,single;playmode,regular;song,Trevalion Demos/Sunrise Walk;steps,Beginner" ) +
		" --metric=" + ShellQuote( "Common::InitialScreen=" + sScreen ) + " --InputScript=" + ShellQuote( home.HostPath( "script.txt" ) );
	r.sOutput = RunCommand( "TREVALION_HOME=" + ShellQuote( home.HostPath() ) + " timeout 200 " + std::string( TOOLS_DIR ) + "/trevalion " +
		sArgs + " 2>&1", &r.iExit );
	r.sLog = home.ReadFile( "Logs/log.txt" );
	return r;
}

bool IsAllowed( const std::string &sScreen, const std::string &sLine )
{
	for( const Allowed &a: ALLOWED )
		if( ( std::string( a.szScreen ) == "*" || sScreen == a.szScreen ) && sLine.find( a.szText ) != std::string::npos )
			return true;
	return false;
}
}

TEST( DefaultThemeScreens, EveryScreenLoadsWithoutAWarningOrDialog )
{
	const Sections metrics = ReadMetrics( std::string( TREVALION_SOURCE_DIR ) + "/Themes/default/metrics.ini" );
	const std::vector<std::string> asScreens = ThemeScreens( metrics );
	// The list is the theme's: far more than a handful.
	ASSERT_GT( asScreens.size(), 60u );

	std::vector<ScreenRun> aRuns;
	const size_t iAtOnce = 4;
	for( size_t i = 0; i < asScreens.size(); i += iAtOnce )
	{
		std::vector<std::unique_ptr<TestDir>> apHomes;
		std::vector<std::future<ScreenRun>> aFutures;
		for( size_t j = i; j < std::min( asScreens.size(), i + iAtOnce ); ++j )
		{
			apHomes.emplace_back( new TestDir );
			aFutures.push_back( std::async( std::launch::async, RunScreen, asScreens[j], std::cref( *apHomes.back() ) ) );
		}
		for( auto &f: aFutures )
			aRuns.push_back( f.get() );
	}

	// The title, the results and the ending play music loops of their own.
	const std::map<std::string, std::string> mapMusic = { { "ScreenTitleMenu", "ScreenTitleMenu music (loop)" },
		{ "ScreenEvaluationStage", "ScreenEvaluation music (loop)" }, { "ScreenEnding", "ScreenEnding music (loop)" } };
	for( const ScreenRun &r: aRuns )
	{
		SCOPED_TRACE( r.sScreen );
		if( mapMusic.count( r.sScreen ) )
			EXPECT_NE( r.sLog.find( "RageSound::LoadSound( 'Themes/default/Sounds/" + mapMusic.at( r.sScreen ) ), std::string::npos );
		EXPECT_EQ( r.iExit, 0 ) << r.sOutput;
		EXPECT_NE( r.sLog.find( "SetNewScreen( " + r.sScreen + " )" ), std::string::npos ) << r.sLog;
		std::stringstream ss( r.sLog );
		std::string sLine;
		while( std::getline( ss, sLine ) )
		{
			if( sLine.find( "WARNING: " ) == std::string::npos && sLine.find( "Dialog: " ) == std::string::npos )
				continue;
			EXPECT_TRUE( IsAllowed( r.sScreen, sLine ) ) << sLine;
		}
	}
}
