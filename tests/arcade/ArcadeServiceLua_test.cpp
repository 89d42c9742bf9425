/*
 * Checks the facts about the machine that a theme can read through Lua, from build and uptime to
 * scores and network address. The tests with a running engine put files into the harness's home
 * folder on the host, flush FILEMAN's cache so they are seen, and compare the text that LuaEval
 * returns. The formatting functions are called directly with fixed values. The network test runs
 * themetool as a separate process, which lets it be started in a network namespace of its own.
 */
#include "core/global.h"
#include "../menus/MenuScreenHarness.h"
#include "../themes/LuaTestSupport.h"
#include "arcade/ArcadeService.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "core/BuildInfo.h"
#include "core/RageUtil.h"
#include "io/UsbBoardError.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <sys/statvfs.h>

TEST( ArcadeServiceLua, BuildIdentityFormats )
{
	using namespace ArcadeService;
	// The same build number is decimal here and hexadecimal in the serial, padded to three digits
	// in both: 14 gives 014 and 00E. Three is only the minimum width, as 4096 gives 1000.
	EXPECT_EQ( FormatBuildText( "20180827", 14 ), "build 20180827-014" );
	EXPECT_EQ( FormatBuildSerial( "20180827", 14 ), "HLCY-W-20180827-00E-P" );
	EXPECT_EQ( FormatBuildSerial( "20180827", 4096 ), "HLCY-W-20180827-1000-P" );
	EXPECT_EQ( GetBuildText(), FormatBuildText( GetVersionDate(), BuildInfo::GetBuildNumber() ) );
	EXPECT_EQ( MakeBuildSerial(), FormatBuildSerial( GetVersionDate(), BuildInfo::GetBuildNumber() ) );
	// Hours are not folded into days: 360000 / 3600 = 100.
	EXPECT_EQ( FormatUptime( 360000 ), "100:00:00" );
	EXPECT_EQ( FormatUptime( 3661 ), "01:01:01" );
	EXPECT_EQ( FormatUptime( 0 ), "00:00:00" );
}

// The functions and globals as a theme sees them, in a running engine.
TEST( ArcadeServiceLua, MachineFacts )
{
	MenuHarness h( {} );
	EXPECT_EQ( LuaEval( "return GetProductName()" ), "Halcyra PC VESK DEV" );
	EXPECT_EQ( LuaEval( "return GetProductVer()" ), "VESK" );
	EXPECT_EQ( LuaEval( "return GetSerialNumber()" ), ArcadeService::MakeBuildSerial() );
	// Lua raises an error when a boolean is concatenated, hence tostring() around the two flags;
	// the version number needs none.
	EXPECT_EQ( LuaEval( "return tostring(HALCYRA)..' '..HALCYRA_VERSION..' '..tostring(VESK_EXE)" ), "true 104 true" );
	EXPECT_EQ( LuaEval( "return GetInputType()" ), "" );
	EXPECT_EQ( LuaEval( "return HubIsConnected()" ), "false" );

	// The harness clock counts microseconds. The cast comes before the multiplication because the
	// product does not fit in 32 bits.
	MenuHarness::Clock() = int64_t( 360000 ) * 1000000;
	EXPECT_EQ( LuaEval( "return GetUptime()" ), "100:00:00" );
	// The part of a second is cut off, not rounded: 3661.999999 seconds still show as 01:01:01.
	MenuHarness::Clock() = int64_t( 3661 ) * 1000000 + 999999;
	EXPECT_EQ( LuaEval( "return GetUptime()" ), "01:01:01" );

	// Crash logs: only the numbered text files count.
	for( const char *sz: { "Data/crashinfo-1.txt", "Data/crashinfo-2.txt", "Data/crashinfo.log" } )
		h.Home().WriteFile( sz, "x" );
	FILEMAN->FlushDirCache();
	EXPECT_EQ( LuaEval( "return GetNumCrashLogs()" ), "2" );

	// Disk: the drive of the base folder's UserPacks/, made when missing.
	struct statvfs st;
	ASSERT_EQ( statvfs( h.Home().HostPath().c_str(), &st ), 0 );
	// statvfs counts f_blocks in units of f_frsize, so the total is their product, widened to 64
	// bits first.
	EXPECT_EQ( LuaEval( "return GetDiskSpaceTotal()" ), FormatByteCount( uint64_t( st.f_blocks ) * st.f_frsize ) );
	// Free space can change between two calls, so only the unit letter is looked for.
	EXPECT_NE( LuaEval( "return GetDiskSpaceFree()" ).find( "B" ), std::string::npos );
	EXPECT_TRUE( h.Home().Exists( "UserPacks" ) );

	// The patch revision: 1 without a patch, else the patch file's.
	LogCapture log;
	EXPECT_EQ( LuaEval( "return GetRevision()" ), "1" );
	EXPECT_TRUE( log.Has( "GetRevision(): There is no patch file (patch.xml)" ) );
	// Revision alone is enough here, while an offered patch needs Message too. The answer changes
	// from 1 to 7 within one run, so the file is read again after the flush.
	h.Home().WriteFile( "Data/patch/patch.xml", "<Patch><Revision>7</Revision></Patch>" );
	FILEMAN->FlushDirCache();
	EXPECT_EQ( LuaEval( "return GetRevision()" ), "7" );

	// The error count is shared by the whole process: it is cleared first to count from 0, and
	// again at the end for later tests.
	UsbBoardError::Reset();
	UsbBoardError::AddAttempt();
	UsbBoardError::AddAttempt();
	EXPECT_EQ( LuaEval( "return GetNumIOErrors()" ), "2" );
	UsbBoardError::Reset();
}

// Machine scores: each way of having none logs its own line.
TEST( ArcadeServiceLua, MachineScoresAndEdits )
{
	MenuHarness h( {} );
	const char *const STATS = "Data/MachineProfile/Stats.xml";
	// A null szStats means the file is removed, a null szLog that no line is looked for. The last
	// case counts its three Song nodes.
	const struct { const char *szStats; const char *szLog; const char *szCount; } cases[] = {
		{ nullptr, "There is no Stats.xml file!", "0" },
		{ "<Stats><Song", "Stats.xml unloadable!", "0" },
		{ "<Stats><General/></Stats>", "Error loading scores: <SongScores> node missing", "0" },
		{ "<Stats><SongScores><Song/><Song/><Song/></SongScores></Stats>", nullptr, "3" },
	};
	for( const auto &c: cases )
	{
		if( c.szStats )
			h.Home().WriteFile( STATS, c.szStats );
		else
			std::filesystem::remove( h.Home().HostPath( STATS ) );
		FILEMAN->FlushDirCache();
		// A new capture for each case, so a line logged by an earlier one cannot satisfy this
		// check.
		LogCapture log;
		EXPECT_EQ( LuaEval( "return GetNumMachineScores()" ), c.szCount ) << ( c.szStats ? c.szStats : "none" );
		if( c.szLog )
			EXPECT_TRUE( log.Has( c.szLog ) ) << c.szLog;
	}

	// Counted before and after, so edits that are already there do not matter. The one in a
	// subfolder counts too, which makes the difference 2.
	const int iBefore = atoi( LuaEval( "return GetNumMachineEdits()" ).c_str() );
	h.Home().WriteFile( "Data/MachineProfile/Edits/a.edit", "x" );
	h.Home().WriteFile( "Data/MachineProfile/Edits/folder/b.edit", "x" );
	FILEMAN->FlushDirCache();
	EXPECT_EQ( LuaEval( "return GetNumMachineEdits()" ), std::to_string( iBefore + 2 ) );
}

// The address as the platform reports it; in a network namespace with no
// interface up, the reason.
TEST( ArcadeServiceLua, NetworkInfo )
{
	int iExit = -1;
	const std::string sOut = RunTool( "themetool", "lua -e 'return GetIP()'", &iExit );
	ASSERT_EQ( iExit, 0 );
	const std::string sFirst = RunCommand( "ip -4 -o addr show up scope global 2>/dev/null | awk '{print $4; exit}'" );
	// ip prints the address with a prefix length after a slash, GetIP with a comma after it; both
	// are cut down to the bare address.
	if( !sFirst.empty() )
		EXPECT_EQ( sOut.substr( 0, sOut.find( ',' ) ), sFirst.substr( 0, sFirst.find( '/' ) ) ) << sOut;
	// With a netmask in the text the expression is 0, which is not npos and passes; without one,
	// the reason must be found instead.
	EXPECT_NE( sOut.find( ", Netmask: " ) == std::string::npos ? sOut.find( "No network interface is up" ) : 0, std::string::npos ) << sOut;

	// Tries first whether this system lets the user create namespaces, since the last check cannot
	// run without them.
	if( RunCommand( "unshare -rn true 2>/dev/null && echo ok" ) != "ok\n" )
		GTEST_SKIP() << "no user namespaces";
	// A new network namespace has only a loopback interface, and that one is down.
	const std::string sNone = RunCommand( "unshare -rn " TOOLS_DIR "/themetool lua -e 'return GetIP()' 2>/dev/null" );
	EXPECT_EQ( sNone, "No network interface is up\n" );
}
