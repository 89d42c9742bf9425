// Slow: 70: a song of 41 s played by two engines, each drawn in software
// Two engines linked through the host's built-in LAN server, each walked by
// its own input script (tests/data/e2e/online/host.txt and guest.txt, in
// the walk format of E2EWalk.h) with its own X server and home; each waits
// on what the other logs ("await peer"). The host has one song more than
// the guest (a copy of a demo song under another title, in a folder of
// --AdditionalSongFolders).
#include "core/global.h"
#include "TestSupport.h"
#include "ImageCompare.h"
#include "E2EWalk.h"
#include "online/NetSocket.h"
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

namespace
{
// Pixels a shot may differ by from its golden, as in the single walks.
const int SHOT_SLACK = 64;
const std::string FOLDER = std::string( TREVALION_TEST_DATA ) + "/e2e/online";

struct Engine
{
	E2EWalk::Walk walk;
	PrivateXServer x;
	TestDir home;
	int iExit = -1;
	std::string sOutput;
	std::thread thread;

	explicit Engine( const std::string &sWalkFile )
	{
		const std::string sError = E2EWalk::Parse( E2EWalk::ReadHostFile( FOLDER + "/" + sWalkFile ), walk );
		EXPECT_EQ( sError, "" ) << sWalkFile;
		for( const std::string &sFile: walk.asScriptFiles )
			walk.sTimedScript += E2EWalk::ReadHostFile( FOLDER + "/" + sFile );
		for( const std::string &sDir: walk.asFileDirs )
			std::filesystem::copy( FOLDER + "/" + sDir, home.HostPath(), std::filesystem::copy_options::recursive );
		walk.sLogPath = home.HostPath( "Logs/log.txt" );
	}
	void Start()
	{
		home.WriteFile( "script.txt", E2EWalk::InputScript( walk ) );
		thread = std::thread( [this] {
			sOutput = RunCommand( E2EWalk::EngineCommand( std::string( TOOLS_DIR ) + "/trevalion", x.Name(), home.HostPath(),
				home.HostPath( "script.txt" ), walk.sArgs ), &iExit );
		} );
	}
	std::string Log() const { return home.ReadFile( "Logs/log.txt" ); }
};

// A port no one listens on now: the host's server opens it, so that another
// run on the machine (or a player's engine on the default port) is not met.
int FreePort()
{
	NetSocket s;
	const bool bBound = s.OpenTcp() && s.BindAnyAddress( 0 );
	const int iPort = bBound ? s.GetBoundPort() : 0;
	s.CloseConnection();
	return iPort;
}

// Waits (up to a minute) until the file holds the text.
bool AwaitInFile( const TestDir &dir, const std::string &sFile, const std::string &sText )
{
	for( int i = 0; i < 600; ++i )
	{
		if( dir.ReadFile( sFile ).find( sText ) != std::string::npos )
			return true;
		std::this_thread::sleep_for( std::chrono::milliseconds( 100 ) );
	}
	return false;
}

// The screens, exit code, log texts and shots of one engine's walk.
void ExpectWalked( const Engine &e, const std::string &sWho )
{
	SCOPED_TRACE( sWho );
	EXPECT_EQ( e.iExit, e.walk.aiExitCodes[0] ) << e.sOutput;
	const std::string sLog = e.Log();
	EXPECT_EQ( E2EWalk::ScreensInLog( sLog ), e.walk.asScreens ) << sLog;
	for( const std::string &sText: e.walk.asLogTexts )
		EXPECT_NE( sLog.find( sText ), std::string::npos ) << sText;
	const bool bUpdate = getenv( "TREVALION_UPDATE_E2E_GOLDENS" ) != nullptr;
	for( size_t i = 0; i < e.walk.asShots.size(); ++i )
	{
		char szShot[40];
		snprintf( szShot, sizeof( szShot ), "Screenshots/screen%05zu.png", i );
		const std::string sGolden = FOLDER + "/" + e.walk.asShots[i] + ".png";
		ImageCompare::Image shot;
		ASSERT_EQ( ImageCompare::LoadPNG( e.home.HostPath( szShot ), shot ), "" ) << e.walk.asShots[i];
		if( bUpdate )
			ASSERT_EQ( ImageCompare::SavePNG( sGolden, shot ), "" );
		else
			EXPECT_TRUE( ImageCompare::MatchesPNG( shot, sGolden, "online-" + e.walk.asShots[i], 16, SHOT_SLACK ) );
	}
}
}

// The host (server and first client) and the guest reach the online music
// selection; the host's chat line shows in the guest's box; the host picks
// the song the guest lacks ("lacks song" in its chat), then one both have,
// twice: both play it; the host's evaluation, stepped to the guest, shows
// the guest's own score.
TEST( E2ETwoEngines, HostAndGuestPlayOneSong )
{
	Engine host( "host.txt" ), guest( "guest.txt" );
	ASSERT_TRUE( host.x.IsRunning() && guest.x.IsRunning() );
	host.walk.sPeerLogPath = guest.walk.sLogPath;
	guest.walk.sPeerLogPath = host.walk.sLogPath;

	// The song only the host has: Sunrise Walk under another title.
	const std::filesystem::path extra = std::filesystem::path( host.home.HostPath() ) / "ExtraSongs" / "Extra Demos" / "Dawn Walk";
	std::filesystem::create_directories( extra );
	const std::filesystem::path demo = std::filesystem::path( TREVALION_SOURCE_DIR ) / "Songs" / "Trevalion Demos" / "Sunrise Walk";
	std::filesystem::copy( demo, extra, std::filesystem::copy_options::recursive );
	std::filesystem::remove( extra / "Sunrise Walk.jx" );
	host.home.WriteFile( "ExtraSongs/Extra Demos/Dawn Walk/Dawn Walk.jx",
		std::regex_replace( E2EWalk::ReadHostFile( ( demo / "Sunrise Walk.jx" ).string() ), std::regex( "#TITLE:Sunrise Walk;" ), "#TITLE:Dawn Walk;" ) );
	host.walk.sArgs += " --AdditionalSongFolders=" + ShellQuote( host.home.HostPath( "ExtraSongs" ) );

	// Both reach the server by its host name alone, on the port it opens.
	const int iPort = FreePort();
	ASSERT_GT( iPort, 0 );
	host.walk.sArgs += " --ServerPort=" + std::to_string( iPort );
	guest.walk.sArgs += " --ServerPort=" + std::to_string( iPort );

	// The guest connects at its start: once the host's client has its
	// server's answer, the server listens.
	host.Start();
	const bool bListening = AwaitInFile( host.home, "Logs/log.txt", "Server Version: " );
	EXPECT_TRUE( bListening ) << host.Log();
	guest.Start();
	host.thread.join();
	guest.thread.join();
	ASSERT_TRUE( bListening );

	ExpectWalked( host, "host" );
	ExpectWalked( guest, "guest" );
	for( const Engine *p: { &host, &guest } )
		EXPECT_NE( p->Log().find( "Port: " + std::to_string( iPort ) ), std::string::npos ) << p->Log();
}
