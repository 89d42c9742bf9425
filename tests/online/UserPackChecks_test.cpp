/*
 * Writes small zip files into a temporary tree and checks which of them UserPackManager accepts,
 * where it mounts them, and how it copies and removes them. The fixture mounts base as the root,
 * so "UserPacks/x.zip" names the file at base/UserPacks/x.zip on disk. Pack writes an archive
 * there and Check turns the verdict into one string, which the table test also holds against
 * nettool's output. Free disk space comes from FakeDiskHooks, so the copy test can set it.
 */
#include "core/global.h"
#include "online/UserPackManager.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "TestSupport.h"
#include "UserPackTestSupport.h"
#include <gtest/gtest.h>
#include <sstream>
#include <filesystem>
#include <unistd.h>

namespace
{
struct UserPackChecks: ::testing::Test
{
	TestDir m_Dir;
	ScopedFileManager m_FileMan;
	LogCapture m_Log;
	FakeDiskHooks m_Hooks;
	UserPackManager m_Packs;

	UserPackChecks()
	{
		std::filesystem::create_directories( m_Dir.HostPath( "base/UserPacks" ) );
		FILEMAN->Mount( "dir", m_Dir.HostPath( "base" ), "/" );
	}
	// Writes UserPacks/<name> and returns its path inside the engine.
	CStdString Pack( const std::string &sName, const std::vector<PackEntry> &a, PackPatch patch = PATCH_NONE, int iExtra = 0 )
	{
		WritePackZip( m_Dir.HostPath( "base/UserPacks/" + sName ), a, patch, iExtra );
		// The archive was written past FILEMAN, whose cached listing might not show it.
		FlushDirCache();
		return "UserPacks/" + sName;
	}
	// Gives either the error text or "passes, " and the mount point, so one comparison covers both
	// outcomes.
	std::string Check( const CStdString &sPath )
	{
		CStdString sError;
		if( !m_Packs.IsPackAddable( sPath, sError ) )
			return sError;
		return "passes, " + m_Packs.GetPackMountPoint( sPath );
	}
};

const char *const NOT_GROUP = "Package is not a group folder package.\nPlease add songs to a single group folder.\n"
	"(i.e. {Group Name}/{Song Folder}/Song.jx)";

TEST_F( UserPackChecks, TableOfPacks )
{
	struct Case
	{
		std::vector<PackEntry> m_aEntries;
		PackPatch m_Patch;
		int m_iExtra;
		std::string m_sExpect;
		bool m_bTool = false; // nettool checks it too
	};
	// The path inside the archive decides. A song file two folders down passes and mounts at
	// /Songs, one folder down it is not a group; noteskins/ and Themes/Mine/ mount at /. Folder
	// names match in any case: data/keys/ is reported as Data. For ".." the depth counts: G/S/../S
	// goes 1, 2, 1, 2 and stays inside, while a/../../x goes 1, 0, -1 and is refused.
	const std::vector<Case> aCases = {
		{ { { "Group/Song/song.jx", "#TITLE:x;" } }, PATCH_NONE, 0, "passes, /Songs", true },
		{ { { "Themes/home/metrics.ini", "[x]" } }, PATCH_NONE, 0, "blacklisted folder: Themes/home" },
		{ { { "data/keys/x.rsa", "key" } }, PATCH_NONE, 0, "blacklisted folder: Data", true },
		{ { { "Program/x.exe", "x" } }, PATCH_NONE, 0, "blacklisted folder: Program" },
		{ { { "Song/song.jx", "#TITLE:x;" } }, PATCH_NONE, 0, NOT_GROUP, true },
		{ { { "Song/song.dwi", "#TITLE:x;" } }, PATCH_NONE, 0, NOT_GROUP },
		{ { { "noteskins/dance/x.png", "png" } }, PATCH_NONE, 0, "passes, /", true },
		{ { { "Themes/Mine/metrics.ini", "[x]" } }, PATCH_NONE, 0, "passes, /" },
		{ { { "../../Data/x", "x" } }, PATCH_NONE, 0, "unsafe entry name: ../../Data/x" },
		{ { { "/etc/x", "x" } }, PATCH_NONE, 0, "unsafe entry name: /etc/x" },
		{ { { "C:/x", "x" } }, PATCH_NONE, 0, "unsafe entry name: C:/x" },
		{ { { "a/../../x", "x" } }, PATCH_NONE, 0, "unsafe entry name: a/../../x", true },
		{ { { "G\\..\\..\\x", "x" } }, PATCH_NONE, 0, "unsafe entry name: G\\..\\..\\x" },
		// Climbing back down inside the archive is harmless.
		{ { { "G/S/../S/song.jx", "x" } }, PATCH_NONE, 0, "passes, /Songs" },
		{ { { "G/S/song.jx", "x" } }, PATCH_NONE, 60000, "too many entries" },
		{ { { "G/S/big.ogg", std::string( 1000, 'a' ) } }, PATCH_SIZE_2GIB, 0, "entry too large: G/S/big.ogg" },
		{ { { "G/S/a.ogg", std::string( 500, 'a' ) }, { "G/S/b.ogg", std::string( 500, 'b' ) } }, PATCH_OVERLAP, 0,
			"overlapping entries: G/S/b.ogg", true },
	};
	for( size_t i = 0; i < aCases.size(); ++i )
	{
		const Case &c = aCases[i];
		// The index gives each case its own file, from case0.zip up.
		const std::string sName = ssprintf( "case%zu.zip", i );
		const CStdString sPath = Pack( sName, c.m_aEntries, c.m_Patch, c.m_iExtra );
		EXPECT_EQ( Check( sPath ), c.m_sExpect ) << c.m_aEntries[0].m_sName;

		// The tool says the same.
		if( !c.m_bTool )
			continue;
		int iCode = -1;
		// The engine's warnings share the error stream; the verdict is the rest.
		std::string sOut;
		{
			std::istringstream in( RunTool( "nettool", "pack check " + ShellQuote( m_Dir.HostPath( "base/" + sPath ) ), &iCode, true ) );
			// rfind with position 0 matches only at the start, so a line that merely contains
			// "WARNING: " is kept.
			for( std::string sLine; std::getline( in, sLine ); )
				if( sLine.rfind( "WARNING: ", 0 ) != 0 )
					sOut += sLine + "\n";
		}
		const bool bPasses = c.m_sExpect.rfind( "passes, ", 0 ) == 0;
		// The tool prints only the mount point for a good pack: cutting the 8 characters of
		// "passes, " from "passes, /Songs" leaves "/Songs". A refused pack prints its error and
		// exits with 1.
		EXPECT_EQ( sOut, (bPasses ? c.m_sExpect.substr( 8 ) : c.m_sExpect) + "\n" ) << c.m_aEntries[0].m_sName;
		EXPECT_EQ( iCode, bPasses ? 0 : 1 );
	}

	m_Dir.WriteFile( "base/UserPacks/x.zip", "just some text, not an archive\n" );
	FlushDirCache();
	EXPECT_EQ( Check( "UserPacks/x.zip" ), "not a valid zip file" );
	// A file that is not there gives the same text as one that is no archive.
	EXPECT_EQ( Check( "UserPacks/missing.zip" ), "not a valid zip file" );
}

TEST_F( UserPackChecks, PackFilesOfTwoGigabytesAreRefused )
{
	// Sparse: a valid zip at the front, then holes up to past 4 GiB, where
	// a wrapped 32-bit size would look small.
	const CStdString sPath = Pack( "huge.zip", { { "G/S/song.jx", "x" } } );
	// That is 4294971392 bytes, which cut to 32 bits would read as 4096. The cast to off_t comes
	// before the shift, as a 32-bit 1 cannot be shifted by 32.
	ASSERT_EQ( truncate( m_Dir.HostPath( "base/UserPacks/huge.zip" ).c_str(), (off_t( 1 ) << 32) + 4096 ), 0 );
	// Pack flushed before the file grew, so the size has to be looked up afresh.
	FlushDirCache();
	EXPECT_EQ( Check( sPath ), "pack file too large" );
}

TEST_F( UserPackChecks, MountAllMountsGoodPacksBehindTheBase )
{
	Pack( "a.zip", { { "Group/Song/song.jx", "from pack" }, { "Group/Song/both.txt", "pack copy" } } );
	m_Dir.WriteFile( "base/UserPacks/b.zip", "not a zip" );
	// The pack holds this path as well, so its content tells which mount is asked first.
	m_Dir.WriteFile( "base/Songs/Group/Song/both.txt", "base copy" );
	m_Dir.WriteFile( "base/UserPacks/c.zip.part", "half a copy" );
	FlushDirCache();

	m_Packs.MountAll();
	EXPECT_TRUE( m_Log.Has( "Removing unfinished user pack copy: UserPacks/c.zip.part" ) ) << m_Log.Text();
	EXPECT_FALSE( m_Dir.Exists( "base/UserPacks/c.zip.part" ) );
	EXPECT_TRUE( m_Log.Has( "Loading user pack: UserPacks/a.zip" ) );
	// A pack is announced before it is checked, so b.zip has this line as well as its error.
	EXPECT_TRUE( m_Log.Has( "Loading user pack: UserPacks/b.zip" ) );
	EXPECT_TRUE( m_Log.Has( "Error adding user pack UserPacks/b.zip: not a valid zip file" ) );

	CStdString s;
	ASSERT_TRUE( GetFileContents( "/Songs/Group/Song/song.jx", s ) );
	EXPECT_EQ( s, "from pack" );
	ASSERT_TRUE( GetFileContents( "/Songs/Group/Song/both.txt", s ) );
	EXPECT_EQ( s, "base copy" );

	// Removal unmounts the pack as well.
	EXPECT_TRUE( m_Packs.Remove( "UserPacks/a.zip" ) );
	EXPECT_FALSE( DoesFileExist( "/Songs/Group/Song/song.jx" ) );
	EXPECT_FALSE( m_Dir.Exists( "base/UserPacks/a.zip" ) );
	std::vector<CStdString> asPacks;
	m_Packs.GetUserPacks( asPacks );
	// The list goes by the files in the folder, so b.zip is in it although it was never mounted.
	EXPECT_EQ( asPacks, std::vector<CStdString>{ "b.zip" } );
}

TEST_F( UserPackChecks, TransferCopiesThroughAPartFile )
{
	WritePackZip( m_Dir.HostPath( "card/Pack.zip" ), { { "G/S/song.jx", std::string( 100000, 'x' ) } } );
	WritePackZip( m_Dir.HostPath( "card/Bad.zip" ), { { "Data/x", "x" } } );
	FILEMAN->Mount( "dir", m_Dir.HostPath( "card" ), "/card" );

	// Checks before the copy.
	CStdString sError;
	EXPECT_TRUE( m_Packs.IsPackTransferable( "Pack.zip", "/card/Pack.zip", sError ) ) << sError;
	// Free space is asked for by the path on disk, not by the engine's path.
	EXPECT_EQ( m_Hooks.m_sAskedFor, m_Dir.HostPath( "base" ) + "/UserPacks/" );
	// Refused are separators of both kinds, another extension, nothing before ".zip" and a name
	// with bytes outside ASCII.
	for( const char *szName: { "..\\Data\\x.zip", "../x.zip", "a/b.zip", "x.txt", ".zip", "p\xc3\xa9.zip" } )
	{
		EXPECT_FALSE( m_Packs.IsPackTransferable( szName, "/card/Pack.zip", sError ) ) << szName;
		EXPECT_EQ( sError, "invalid pack name" );
		// The copy checks the name itself and does not count on the caller having asked first.
		EXPECT_FALSE( m_Packs.TransferPack( "/card/Pack.zip", szName, nullptr, sError ) ) << szName;
	}
	m_Hooks.m_iFree = 1000;
	EXPECT_FALSE( m_Packs.IsPackTransferable( "Pack.zip", "/card/Pack.zip", sError ) );
	EXPECT_EQ( sError, "Insufficient disk space" );

	// A copy that fails its checks or is cancelled leaves nothing.
	EXPECT_FALSE( m_Packs.TransferPack( "/card/Bad.zip", "Bad.zip", nullptr, sError ) );
	EXPECT_EQ( sError, "blacklisted folder: Data" );
	int iCalls = 0;
	EXPECT_FALSE( m_Packs.TransferPack( "/card/Pack.zip", "Pack.zip", [&]( unsigned long, unsigned long ) {
		// Cancelling from the progress call stops the copy at once: no second call follows.
		++iCalls;
		CancelFileCopy();
	}, sError ) );
	EXPECT_EQ( sError, "Cancelled by user" );
	EXPECT_EQ( iCalls, 1 );
	// Read from the disk with hidden files included, so a leftover part file would show as well.
	EXPECT_EQ( RunCommand( "ls -A " + ShellQuote( m_Dir.HostPath( "base/UserPacks" ) ) ), "" );

	// The whole copy takes the pack's name.
	unsigned long iLast = 0, iTotal = 0;
	// m_iFree is still 1000 and the copy goes through: free space is looked at in
	// IsPackTransferable, which a caller asks beforehand.
	ASSERT_TRUE( m_Packs.TransferPack( "/card/Pack.zip", "Pack.zip", [&]( unsigned long iCopied, unsigned long iOf ) {
		iLast = iCopied;
		iTotal = iOf;
	}, sError ) ) << sError;
	// The last progress call reports the whole size, so a progress display ends full.
	EXPECT_EQ( iLast, iTotal );
	EXPECT_EQ( m_Dir.ReadFile( "base/UserPacks/Pack.zip" ), m_Dir.ReadFile( "card/Pack.zip" ) );
	EXPECT_FALSE( m_Dir.Exists( "base/UserPacks/Pack.zip.part" ) );
	// With 1 TiB free, lack of space cannot be the reason for the refusal below.
	m_Hooks.m_iFree = uint64_t( 1 ) << 40;
	// The names differ only in case and still count as the same pack.
	EXPECT_FALSE( m_Packs.IsPackTransferable( "PACK.ZIP", "/card/Pack.zip", sError ) );
	EXPECT_EQ( sError, "PACK.ZIP is already on the machine" );
}
}
