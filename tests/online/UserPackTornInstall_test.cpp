// Runs alone: kills a real 200 MB install at moments measured in real time.
#include "core/global.h"
#include "online/UserPackManager.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "core/RageUtil.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace
{
// `nettool pack install` killed (SIGKILL) over and over: the installed list
// shows no pack or the whole one, and the next start-up removes the rest.
TEST( UserPackTornInstall, KilledInstallsLeaveNoHalfPack )
{
	TestDir dir;
	fs::create_directories( dir.HostPath( "root" ) );
	int iCode = -1;
	const std::string sMake = RunCommand( "cd " + ShellQuote( dir.HostPath() ) + " && python3 -c " +
		ShellQuote( "import os, zipfile\n"
			"with zipfile.ZipFile('Big.zip', 'w') as z:\n"
			"    z.writestr('Group/Song/music.ogg', os.urandom(200 << 20))\n" ) + " 2>&1", &iCode );
	ASSERT_EQ( iCode, 0 ) << sMake;

	const std::string sInstall = std::string( TOOLS_DIR ) + "/nettool pack install " + ShellQuote( dir.HostPath( "Big.zip" ) ) +
		" --root " + ShellQuote( dir.HostPath( "root" ) ) + " >/dev/null 2>&1";
	const std::string sList = "pack list --root " + ShellQuote( dir.HostPath( "root" ) );

	// How long a whole install takes here, to kill within it.
	const auto start = std::chrono::steady_clock::now();
	RunCommand( sInstall, &iCode );
	ASSERT_EQ( iCode, 0 );
	const double fWhole = std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
	ASSERT_EQ( RunTool( "nettool", sList ), "Big.zip\n" );
	fs::remove( dir.HostPath( "root/UserPacks/Big.zip" ) );

	std::mt19937 rng( 74 );
	std::uniform_real_distribution<double> when( 0.02, fWhole * 1.1 );
	int iTorn = 0, iWhole = 0;
	for( int i = 0; i < 10; ++i )
	{
		const double fKillAt = when( rng );
		RunCommand( ssprintf( "timeout -s KILL %.3f ", fKillAt ) + sInstall, &iCode );
		const std::string sListed = RunTool( "nettool", sList );
		if( sListed == "Big.zip\n" )
		{
			++iWhole;
			EXPECT_EQ( dir.ReadFile( "root/UserPacks/Big.zip" ), dir.ReadFile( "Big.zip" ) ) << "killed at " << fKillAt;
			fs::remove( dir.HostPath( "root/UserPacks/Big.zip" ) );
		}
		else
			EXPECT_EQ( sListed, "" ) << "killed at " << fKillAt;

		if( !dir.Exists( "root/UserPacks/Big.zip.part" ) )
			continue;
		++iTorn;
		// The next start-up clears the remains, saying so.
		ScopedFileManager fm;
		LogCapture log;
		FILEMAN->Mount( "dir", dir.HostPath( "root" ), "/" );
		UserPackManager().MountAll();
		EXPECT_TRUE( log.Has( "Removing unfinished user pack copy: UserPacks/Big.zip.part" ) ) << log.Text();
		EXPECT_FALSE( dir.Exists( "root/UserPacks/Big.zip.part" ) );
	}
	EXPECT_GT( iTorn, 0 ) << "no kill landed inside a copy (whole install: " << fWhole << " s)";
	RecordProperty( "whole", iWhole );
}
}
