// The "vfs" developer command: mounts from the command line, then one
// operation.
#include "core/global.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace
{
std::string Vfs( const TestDir &dir, const std::string &sArgs, int *piExit = nullptr, bool bStderr = false )
{
	return RunCoreTool( "vfs --mount " + ShellQuote( "dir:" + dir.HostPath() + ":/" ) + " " + sArgs, piExit, bStderr );
}

TEST( CmdVfs, WriteThenListAndRead )
{
	TestDir dir;
	int iExit;
	Vfs( dir, "write /a/b/c.txt hello", &iExit );
	ASSERT_EQ( iExit, 0 );
	EXPECT_EQ( dir.ReadFile( "a/b/c.txt" ), "hello" );
	EXPECT_EQ( Vfs( dir, "ls '/a/b/*.TXT'" ), "c.txt\n" );
	EXPECT_EQ( Vfs( dir, "ls --with-path '/a/b/*'" ), "/a/b/c.txt\n" );
	EXPECT_EQ( Vfs( dir, "ls --dirs '/a/*'" ), "b\n" );
	EXPECT_EQ( Vfs( dir, "cat /A/B/C.TXT" ), "hello" );
	EXPECT_EQ( Vfs( dir, "type /a" ), "1\n" );
	EXPECT_EQ( Vfs( dir, "type /a/b/c.txt" ), "0\n" );
	EXPECT_EQ( Vfs( dir, "type /q" ), "2\n" );
}

TEST( CmdVfs, MountFailuresAndReadOnlyFolders )
{
	TestDir dir;
	dir.WriteFile( "r.txt", "ro" );
	int iExit;
	const std::string sOut = RunCoreTool( "vfs --mount nope:/r:/ ls /", &iExit, true );
	EXPECT_EQ( iExit, 1 );
	EXPECT_NE( sOut.find( "false" ), std::string::npos );
	EXPECT_NE( sOut.find( "Can't mount unknown VFS type \"nope\", root \"/r\"" ), std::string::npos );

	const std::string sRO = "vfs --mount " + ShellQuote( "dirro:" + dir.HostPath() + ":/" );
	EXPECT_EQ( RunCoreTool( sRO + " cat /r.txt" ), "ro" );
	EXPECT_EQ( RunCoreTool( sRO + " write /w.txt x", &iExit, true ), "Read-only file system\n" );
	EXPECT_EQ( iExit, 1 );
	EXPECT_FALSE( dir.Exists( "w.txt" ) );
}

TEST( CmdVfs, MkdirLeavesOnlyTheFolder )
{
	TestDir dir;
	int iExit;
	Vfs( dir, "mkdir /n/", &iExit );
	EXPECT_EQ( iExit, 0 );
	EXPECT_TRUE( dir.Exists( "n" ) );
	EXPECT_FALSE( dir.Exists( "n/temp" ) );
}
}
