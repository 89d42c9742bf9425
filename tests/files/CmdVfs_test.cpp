// The "vfs" developer command: mounts from the command line, then one
// operation.
#include "core/global.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace
{
// Each call runs a process of its own with its own mount, so what one call wrote reaches the next
// just through the files in the test folder. piExit may stay null when a test has no interest in
// the exit status.
std::string Vfs( const TestDir &dir, const std::string &sArgs, int *piExit = nullptr, bool bStderr = false )
{
	return RunCoreTool( "vfs --mount " + ShellQuote( "dir:" + dir.HostPath() + ":/" ) + " " + sArgs, piExit, bStderr );
}

TEST( CmdVfs, WriteThenListAndRead )
{
	TestDir dir;
	int iExit;
	// Neither /a nor /a/b exists yet, so the write has to make both folders.
	Vfs( dir, "write /a/b/c.txt hello", &iExit );
	ASSERT_EQ( iExit, 0 );
	EXPECT_EQ( dir.ReadFile( "a/b/c.txt" ), "hello" );
	EXPECT_EQ( Vfs( dir, "ls '/a/b/*.TXT'" ), "c.txt\n" );
	EXPECT_EQ( Vfs( dir, "ls --with-path '/a/b/*'" ), "/a/b/c.txt\n" );
	EXPECT_EQ( Vfs( dir, "ls --dirs '/a/*'" ), "b\n" );
	EXPECT_EQ( Vfs( dir, "cat /A/B/C.TXT" ), "hello" );
	// The type is printed as a number: 1 for a folder, 0 for a file, 2 where nothing is.
	EXPECT_EQ( Vfs( dir, "type /a" ), "1\n" );
	EXPECT_EQ( Vfs( dir, "type /a/b/c.txt" ), "0\n" );
	EXPECT_EQ( Vfs( dir, "type /q" ), "2\n" );
}

TEST( CmdVfs, MountFailuresAndReadOnlyFolders )
{
	TestDir dir;
	dir.WriteFile( "r.txt", "ro" );
	int iExit;
	// The output holds two texts, the command's own line and the log's reason for it, so both are
	// searched for instead of compared whole.
	const std::string sOut = RunCoreTool( "vfs --mount nope:/r:/ ls /", &iExit, true );
	EXPECT_EQ( iExit, 1 );
	EXPECT_NE( sOut.find( "cannot mount \"/r\" (nope) at \"/\"" ), std::string::npos ) << sOut;
	EXPECT_NE( sOut.find( "Can't mount unknown VFS type \"nope\", root \"/r\"" ), std::string::npos );

	const std::string sRO = "vfs --mount " + ShellQuote( "dirro:" + dir.HostPath() + ":/" );
	EXPECT_EQ( RunCoreTool( sRO + " cat /r.txt" ), "ro" );
	EXPECT_EQ( RunCoreTool( sRO + " write /w.txt x", &iExit, true ), "cannot write \"/w.txt\": Read-only file system\n" );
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

// Every operation that fails says on one line of standard error what and
// why, prints nothing else, and exits 1.
TEST( CmdVfs, FailuresSayWhatAndWhy )
{
	TestDir dir;
	// A plain file, so that making or writing anything beneath it must fail.
	dir.WriteFile( "f.txt", "x" );
	const struct { const char *szArgs, *szError; } cases[] = {
		{ "cat /missing", "cannot read \"/missing\": No such file or directory" },
		{ "size /missing", "cannot read \"/missing\": No such file or directory" },
		{ "hash /missing", "cannot read \"/missing\": No such file or directory" },
		{ "hash-dir /missing/", "cannot hash \"/missing/\": not a folder" },
		{ "rm /missing", "cannot remove \"/missing\": no such file or folder" },
		{ "mv /missing /b", "cannot move \"/missing\" to \"/b\": no such file or folder" },
		{ "cp /missing /b", "cannot copy \"/missing\" to \"/b\": " },
		{ "mkdir /f.txt/sub", "cannot create the folder \"/f.txt/sub\"" },
		{ "write /f.txt/sub x", "cannot write \"/f.txt/sub\": " },
	};
	for( const auto &c : cases )
	{
		// Starts at a value no case expects, so an exit status that was not filled in cannot pass
		// for 1.
		int iExit = -1;
		const std::string sOut = Vfs( dir, c.szArgs, &iExit, true );
		EXPECT_EQ( iExit, 1 ) << c.szArgs;
		// The text must start the output. Cases ending in a colon and a space leave the system's
		// reason open.
		EXPECT_EQ( sOut.find( c.szError ), 0u ) << c.szArgs << ": " << sOut;
		EXPECT_EQ( std::count( sOut.begin(), sOut.end(), '\n' ), 1 ) << c.szArgs << ": " << sOut;
	}
}
}
