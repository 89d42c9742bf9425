// Slow: 30: kills a real 200 MB install at moments measured on the same machine.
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
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

	// Half the kills at a random moment of the whole run, half at one after
	// the copy has begun, which a slow start on a busy machine cannot miss.
	std::mt19937 rng( 74 );
	std::uniform_real_distribution<double> anytime( 0.02, fWhole * 1.1 ), incopy( 0, fWhole * 0.5 );
	int iTorn = 0, iWhole = 0;
	for( int i = 0; i < 10; ++i )
	{
		const pid_t iPid = fork();
		ASSERT_GE( iPid, 0 );
		if( iPid == 0 )
		{
			const int iNull = open( "/dev/null", O_WRONLY );
			dup2( iNull, 1 );
			dup2( iNull, 2 );
			const std::string sTool = std::string( TOOLS_DIR ) + "/nettool";
			execl( sTool.c_str(), "nettool", "pack", "install", dir.HostPath( "Big.zip" ).c_str(), "--root",
				dir.HostPath( "root" ).c_str(), (char *) nullptr );
			_exit( 127 );
		}
		int iStatus;
		bool bExited = false;
		double fKillAt;
		if( i % 2 == 0 )
			fKillAt = anytime( rng );
		else
		{
			for( int iWait = 0; iWait < 20000 && !dir.Exists( "root/UserPacks/Big.zip.part" ); ++iWait )
			{
				if( waitpid( iPid, &iStatus, WNOHANG ) == iPid )
				{
					bExited = true;
					break;
				}
				usleep( 1000 );
			}
			fKillAt = incopy( rng );
		}
		if( !bExited )
		{
			usleep( (useconds_t) ( fKillAt * 1e6 ) );
			kill( iPid, SIGKILL );
			waitpid( iPid, &iStatus, 0 );
		}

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
