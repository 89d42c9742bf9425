// Mounting, the order drivers are asked in, listings, case-insensitive paths,
// confinement to the root and the file helpers.
#include "core/global.h"
#include "files/RageFile.h"
#include "files/RageFileDriverDirect.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <zlib.h>

namespace
{
class VfsTest: public ::testing::Test
{
protected:
	ScopedFileManager m_FileMan;
	// Gives "(missing)" for a failed read, which keeps an absent file apart from an empty one,
	// whose result is an empty string.
	CStdString Contents( const CStdString &sPath )
	{
		CStdString s;
		if( !GetFileContents( sPath, s ) )
			return "(missing)";
		return s;
	}
	// Starts from an empty vector on each call, since GetDirListing adds to what it is given.
	std::vector<CStdString> List( const CStdString &sMask, bool bOnlyDirs = false, bool bWithPath = false )
	{
		std::vector<CStdString> as;
		GetDirListing( sMask, as, bOnlyDirs, bWithPath );
		return as;
	}
};

TEST_F( VfsTest, LaterMountsWinUnlessAddedToEndAndUnmountRestores )
{
	TestDir a, b, c;
	a.WriteFile( "x.txt", "a" );
	b.WriteFile( "x.txt", "b" );
	c.WriteFile( "x.txt", "c" );
	ASSERT_TRUE( FILEMAN->Mount( "dir", a.HostPath(), "/" ) );
	ASSERT_TRUE( FILEMAN->Mount( "dir", b.HostPath(), "/" ) );
	// The last argument puts the driver at the end, so the order asked is b, a, c.
	ASSERT_TRUE( FILEMAN->Mount( "dir", c.HostPath(), "/", true ) );
	EXPECT_EQ( Contents( "/x.txt" ), "b" );
	FILEMAN->Unmount( "dir", b.HostPath(), "/" );
	// With b gone the next in line is a, not c, although c was mounted last.
	EXPECT_EQ( Contents( "/x.txt" ), "a" );
	// Empty strings match whatever is there, so a and c both go in one call.
	FILEMAN->Unmount( "", "", "" );
	EXPECT_EQ( Contents( "/x.txt" ), "(missing)" );
}

TEST_F( VfsTest, ReadsFallThroughWritesGoToTheFirstWritableDriver )
{
	TestDir user, bundled;
	bundled.WriteFile( "Themes/t.ini", "bundled" );
	// The read-only driver is in front and the writable one behind it, so a read meets the bundled
	// files first.
	ASSERT_TRUE( FILEMAN->Mount( "dirro", bundled.HostPath(), "/" ) );
	ASSERT_TRUE( FILEMAN->Mount( "dir", user.HostPath(), "/", true ) );
	EXPECT_EQ( Contents( "/Themes/t.ini" ), "bundled" );

	RageFile f;
	// The write passes over the read-only driver in front and lands in the user's folder, where
	// Save is made on the way.
	ASSERT_TRUE( f.Open( "/Save/p.ini", RageFile::WRITE ) ) << f.GetError();
	f.Write( "user" );
	f.Close();
	EXPECT_EQ( user.ReadFile( "Save/p.ini" ), "user" );
	EXPECT_FALSE( bundled.Exists( "Save" ) );

	// Only read-only drivers cover the path: the write fails with a text.
	FILEMAN->Unmount( "dir", "", "" );
	EXPECT_FALSE( f.Open( "/Save/q.ini", RageFile::WRITE ) );
	EXPECT_EQ( f.GetError(), "Read-only file system" );
	// Removal needs a writable driver too; the read-only one reports failure and keeps its file.
	EXPECT_FALSE( FILEMAN->Remove( "/Themes/t.ini" ) );
	EXPECT_TRUE( bundled.Exists( "Themes/t.ini" ) );
}

TEST_F( VfsTest, UnknownTypesAndMountTable )
{
	TestDir dir;
	RageLog log( dir.HostPath( "log" ) );
	// LOG points at a local object, so it is set back to null below, before log is destroyed.
	LOG = &log;
	EXPECT_FALSE( FILEMAN->Mount( "nope", "/r", "/" ) );
	// Given without slashes on purpose: the mount table further down shows it stored as "/Songs/".
	ASSERT_TRUE( FILEMAN->Mount( "dir", dir.HostPath(), "Songs" ) );
	ASSERT_TRUE( FILEMAN->Mount( "mem", "", "/@mem" ) );
	// Writes out what the log still holds, since the test reads the log file from the disk.
	log.Flush();
	LOG = nullptr;
	EXPECT_NE( dir.ReadFile( "log/log.txt" ).find( "Can't mount unknown VFS type \"nope\", root \"/r\"" ), std::string::npos );

	// In front of the test folder's own mount.
	std::vector<RageFileManager::DriverLocation> aMounts;
	FILEMAN->GetLoadedDrivers( aMounts );
	// The newest mount comes first: mem, then dir, then the one the test folder made.
	ASSERT_EQ( aMounts.size(), 3u );
	EXPECT_EQ( aMounts[0].m_sType, "mem" );
	EXPECT_EQ( aMounts[0].m_sMountPoint, "/@mem/" );
	EXPECT_EQ( aMounts[1].m_sRoot, dir.HostPath() );
	EXPECT_EQ( aMounts[1].m_sMountPoint, "/Songs/" );
}

TEST_F( VfsTest, ListingsMatchMasksIgnoringCase )
{
	TestDir dir;
	dir.WriteFile( "a/b/c.txt", "" );
	dir.WriteFile( "a/b/D.TXT", "" );
	dir.WriteFile( "a/b/e.png", "" );
	dir.WriteFile( "a/b/sub/f", "" );
	dir.WriteFile( "Packages/x.zip", "" );
	dir.WriteFile( "Packages/y.jxzip", "" );
	ASSERT_TRUE( FILEMAN->Mount( "dir", dir.HostPath(), "/" ) );

	struct Case { const char *szMask; bool bDirs, bPath; std::vector<CStdString> asWant; } cases[] = {
		{ "/a/b/*.TXT", false, false, { "c.txt", "D.TXT" } },
		{ "/a/b/*", false, true, { "/a/b/c.txt", "/a/b/D.TXT", "/a/b/e.png", "/a/b/sub" } },
		{ "/a/b/", false, false, { "c.txt", "D.TXT", "e.png", "sub" } },
		{ "/a/*", true, false, { "b" } },
		{ "/A/B/*", true, false, { "sub" } },
		{ "\\a\\\\b\\c*", false, true, { "/a/b/c.txt" } },
		{ "Packages/*.*zip", false, true, { "Packages/x.zip", "Packages/y.jxzip" } },
		{ "/a/b/d.txt", false, false, { "D.TXT" } },
		{ "/missing/*", false, false, {} },
		{ "/a/b/c.txt/*", false, false, {} },
	};
	for( const Case &c: cases )
		EXPECT_EQ( List( c.szMask, c.bDirs, c.bPath ), c.asWant ) << c.szMask;

	// Appends to what the list holds.
	std::vector<CStdString> as { "kept" };
	// A caller that uses one vector for several listings has to clear it in between.
	GetDirListing( "/a/*", as );
	EXPECT_EQ( as, (std::vector<CStdString> { "kept", "b" }) );
}

TEST_F( VfsTest, ListingsMergeDriversInMountOrderOnce )
{
	TestDir a, b;
	a.WriteFile( "s/zz", "" );
	a.WriteFile( "s/Same", "" );
	b.WriteFile( "s/aa", "" );
	b.WriteFile( "s/same", "" );
	ASSERT_TRUE( FILEMAN->Mount( "dir", a.HostPath(), "/" ) );
	ASSERT_TRUE( FILEMAN->Mount( "dir", b.HostPath(), "/" ) );
	// b was mounted later and is asked first. Its "same" is the spelling listed, and a's "Same" is
	// dropped as a repeat of it.
	EXPECT_EQ( List( "/s/*" ), (std::vector<CStdString> { "aa", "same", "zz" }) );
}

TEST_F( VfsTest, PathsIgnoreCaseAndAnExactMatchWins )
{
	TestDir dir;
	dir.WriteFile( "Songs/Group/Song/song.jx", "jx" );
	ASSERT_TRUE( FILEMAN->Mount( "dir", dir.HostPath(), "/" ) );
	EXPECT_EQ( Contents( "/songs/GROUP/song/SONG.JX" ), "jx" );
	EXPECT_TRUE( IsADirectory( "/SONGS/group" ) );
	EXPECT_EQ( FILEMAN->GetFileSizeInBytes( "/songs/group/song/song.jx" ), 2 );

	// On a disk that tells case apart, the exact spelling is the one used.
	dir.WriteFile( "Songs/Group/Song/Song.jx", "other" );
	// The look-ups above have cached this folder's listing, which may lack the second spelling
	// until it is flushed.
	FlushDirCache( "/Songs" );
	EXPECT_EQ( Contents( "/Songs/Group/Song/Song.jx" ), "other" );
	EXPECT_EQ( Contents( "/Songs/Group/Song/song.jx" ), "jx" );

	// A write through a differently spelt folder lands in the existing one.
	RageFile f;
	// The folder is matched to the existing Songs/Group; a literal use of the path would make a
	// second tree beside it on a disk that tells case apart.
	ASSERT_TRUE( f.Open( "/SONGS/group/new.txt", RageFile::WRITE ) );
	f.Close();
	EXPECT_TRUE( dir.Exists( "Songs/Group/new.txt" ) );
}

TEST_F( VfsTest, NothingOutsideTheRootIsReachable )
{
	TestDir outside, dir;
	outside.WriteFile( "secret", "s" );
	// A pipe nobody writes to: opening it to read would wait forever.
	ASSERT_EQ( mkfifo( outside.HostPath( "pipe" ).c_str(), 0600 ), 0 );
	// The mount root is the subfolder "root", so even the rest of the test folder counts as
	// outside.
	dir.WriteFile( "root/in", "i" );
	ASSERT_EQ( symlink( outside.HostPath().c_str(), dir.HostPath( "root/out" ).c_str() ), 0 );
	ASSERT_EQ( symlink( dir.HostPath( "root/in" ).c_str(), dir.HostPath( "root/inlink" ).c_str() ), 0 );
	// Relative links: one that stays inside, one that climbs out.
	ASSERT_EQ( symlink( "in", dir.HostPath( "root/rel" ).c_str() ), 0 );
	// The path from the root to the secret depends on where the test folders were made, so it is
	// worked out here and not written down.
	const std::string sUp = std::filesystem::relative( outside.HostPath( "secret" ), dir.HostPath( "root" ) ).string();
	ASSERT_EQ( symlink( sUp.c_str(), dir.HostPath( "root/relout" ).c_str() ), 0 );
	ASSERT_TRUE( FILEMAN->Mount( "dir", dir.HostPath( "root" ), "/m/" ) );

	EXPECT_EQ( Contents( "/m/inlink" ), "i" );
	EXPECT_EQ( Contents( "/m/rel" ), "i" );
	// Covers both ways out: ".." in the path itself, and links that lead out, absolute or
	// relative. The pipe is there to show that a refused path is not even opened.
	for( const char *szPath: { "/m/../secret", "/m/../../secret", "/m/out/secret", "/m/out/pipe", "/m/relout", "/../../etc/passwd" } )
	{
		EXPECT_EQ( Contents( szPath ), "(missing)" ) << szPath;
		RageFile f;
		// Opening for writing would create or empty a file, so a refusal has to come before the
		// open.
		EXPECT_FALSE( f.Open( szPath, RageFile::WRITE ) ) << szPath;
	}
	// "out" and "relout" lead outside and are left out of the listing, while the two links that
	// stay inside are shown.
	EXPECT_EQ( List( "/m/*" ), (std::vector<CStdString> { "in", "inlink", "rel" }) );
	EXPECT_FALSE( outside.Exists( "x" ) );
	// A link is removed as a link, never followed.
	EXPECT_TRUE( FILEMAN->Remove( "/m/inlink" ) );
	EXPECT_TRUE( dir.Exists( "root/in" ) );
}

// A folder whose links are followed (a user's) is deleted without emptying
// what its links lead to.
TEST_F( VfsTest, ARecursiveDeleteRemovesLinksAsLinks )
{
	TestDir outside, dir;
	outside.WriteFile( "library/song.jx", "keep" );
	dir.WriteFile( "trash/profile/stats.xml", "x" );
	// One link sits deep in the tree and the next directly in the deleted folder, so both levels
	// of the recursion meet one.
	ASSERT_EQ( symlink( outside.HostPath( "library" ).c_str(), dir.HostPath( "trash/profile/linked" ).c_str() ), 0 );
	ASSERT_EQ( symlink( outside.HostPath( "library" ).c_str(), dir.HostPath( "trash/top" ).c_str() ), 0 );
	// Mounted as an object to pass LINKS_FOLLOWED; a plain "dir" mount refuses links that lead out
	// of its root.
	FILEMAN->Mount( new RageFileDriverDirect( dir.HostPath(), false, false, RageFileDriverDirect::LINKS_FOLLOWED ), "dir", dir.HostPath(), "/f/" );
	// Makes sure that the link really is followed. Without that, the library surviving the delete
	// would prove nothing.
	ASSERT_EQ( Contents( "/f/trash/profile/linked/song.jx" ), "keep" );

	EXPECT_TRUE( DeleteRecursive( "/f/trash/" ) );
	EXPECT_FALSE( dir.Exists( "trash" ) );
	EXPECT_EQ( outside.ReadFile( "library/song.jx" ), "keep" );
}

TEST_F( VfsTest, RemoveMoveAndCreateDir )
{
	TestDir a, b;
	a.WriteFile( "f", "a" );
	b.WriteFile( "f", "b" );
	b.WriteFile( "n/temp", "keep me" );
	ASSERT_TRUE( FILEMAN->Mount( "dir", a.HostPath(), "/" ) );
	ASSERT_TRUE( FILEMAN->Mount( "dir", b.HostPath(), "/" ) );

	// Every covering driver removes its copy.
	EXPECT_TRUE( FILEMAN->Remove( "/f" ) );
	EXPECT_FALSE( a.Exists( "f" ) );
	EXPECT_FALSE( b.Exists( "f" ) );
	// No driver has a copy left, so the same call now reports failure.
	EXPECT_FALSE( FILEMAN->Remove( "/f" ) );

	// Makes both levels in one call and, as the check for emptiness shows, leaves nothing inside.
	EXPECT_TRUE( FILEMAN->CreateDir( "/made/deep/" ) );
	EXPECT_TRUE( IsADirectory( "/made/deep" ) );
	EXPECT_TRUE( DirectoryIsEmpty( "/made/deep" ) );
	// A file already called "temp" survives the folder's creation.
	EXPECT_TRUE( FILEMAN->CreateDir( "/n" ) );
	EXPECT_EQ( b.ReadFile( "n/temp" ), "keep me" );
	EXPECT_EQ( List( "/n/*" ), std::vector<CStdString> { "temp" } );

	// The target's parent "moved" does not exist yet; the move has to make it.
	EXPECT_TRUE( FILEMAN->Move( "/n", "/moved/n2" ) );
	EXPECT_EQ( b.ReadFile( "moved/n2/temp" ), "keep me" );
	EXPECT_FALSE( DirectoryIsEmpty( "/moved/n2" ) );
	// An empty path and a missing folder both count as empty, so a true result does not mean that
	// the folder exists.
	EXPECT_TRUE( DirectoryIsEmpty( "" ) );
	EXPECT_TRUE( DirectoryIsEmpty( "/nothing" ) );

	EXPECT_TRUE( DeleteRecursive( "/moved/" ) );
	EXPECT_FALSE( b.Exists( "moved" ) );
	// The path has to end in a slash, or an assertion stops the program. EXPECT_DEATH runs the
	// call in a child process, so the test itself goes on.
	EXPECT_DEATH( DeleteRecursive( "/made" ), "Assertion" );
}

TEST_F( VfsTest, HashesFollowSizeAndTime )
{
	TestDir dir;
	dir.WriteFile( "a/b/one", "12345" );
	dir.WriteFile( "a/b/sub/x", "" );
	ASSERT_TRUE( FILEMAN->Mount( "dir", dir.HostPath(), "/" ) );

	// Access time, then modification time, both in seconds; fixed so that the hash below can be
	// worked out.
	struct utimbuf t { 1000, 1000 };
	utime( dir.HostPath( "a/b/one" ).c_str(), &t );
	// A file's hash is its size plus its modification time: 5 + 1000 = 1005.
	EXPECT_EQ( GetFileHash( "/a/b/one" ), 5u + 1000u );
	// A missing file gives -1 as an unsigned number, the largest value there is, so callers have
	// to compare with the same cast.
	EXPECT_EQ( GetFileHash( "/a/b/none" ), (unsigned) -1 );

	const unsigned iCRC = (unsigned) crc32( 0, (const Bytef *) "/a/b/", 5 );
	// A folder's hash is the CRC of its path as given plus the hashes of its direct entries. "sub"
	// adds its own hash; the file x inside it adds nothing.
	EXPECT_EQ( GetHashForDirectory( "/a/b/" ), iCRC + GetFileHash( "/a/b/one" ) + GetFileHash( "/a/b/sub" ) );

	const unsigned iBefore = GetHashForDirectory( "/a/b/" );
	t.modtime = 2000;
	utime( dir.HostPath( "a/b/one" ).c_str(), &t );
	// No flush comes between touching the file and hashing again, so the new time has to be seen
	// although the listing is cached.
	const unsigned iTouched = GetHashForDirectory( "/a/b/" );
	EXPECT_NE( iTouched, iBefore );
	dir.WriteFile( "a/b/two", "" );
	// A new name, unlike a new time, needs the listing read again before it can count.
	FlushDirCache();
	EXPECT_NE( GetHashForDirectory( "/a/b/" ), iTouched );
}

// A folder's hash sums its entries' hashes however the folder or an entry is
// reached: through links inside the root, in another case, from a second
// source covering the same folder.
TEST_F( VfsTest, AFoldersHashSumsItsEntriesThroughLinksAndSources )
{
	TestDir dir, other, outside;
	dir.WriteFile( "a/b/one", "12345" );
	dir.WriteFile( "a/target", "123" );
	dir.WriteFile( "a/b/sub/x", "" );
	// Spelled two ways: listed, and hashed, once.
	dir.WriteFile( "a/b/Two", "1234567" );
	dir.WriteFile( "a/b/two", "12" );
	dir.WriteFile( "a/b/.hidden", "1" );
	other.WriteFile( "a/b/extra", "1" );
	// Differs from dir's "one" just in case. This source is mounted at the end, so dir's file is
	// the one that is listed and hashed.
	other.WriteFile( "a/b/ONE", "123456789" );
	outside.WriteFile( "far", "1234" );
	ASSERT_EQ( symlink( dir.HostPath( "a/target" ).c_str(), dir.HostPath( "a/b/link" ).c_str() ), 0 );
	// Leads out of the root: not listed, so not hashed.
	ASSERT_EQ( symlink( outside.HostPath( "far" ).c_str(), dir.HostPath( "a/b/out" ).c_str() ), 0 );
	// A link to the whole folder, inside the root, so the same entries can be reached by a second
	// path.
	ASSERT_EQ( symlink( dir.HostPath( "a/b" ).c_str(), dir.HostPath( "a/blink" ).c_str() ), 0 );
	ASSERT_TRUE( FILEMAN->Mount( "dir", dir.HostPath(), "/" ) );
	ASSERT_TRUE( FILEMAN->Mount( "dir", other.HostPath(), "/", true ) );
	for( const char *szDir: { "/a/b/", "/A/B/", "/a/blink/" } )
	{
		const std::vector<CStdString> asNames = List( CStdString( szDir ) + "*", false, true );
		ASSERT_GE( asNames.size(), 3u ) << szDir; // link, one, sub (and extra, but through the link)
		// The sum starts from the path as spelled, so "/a/b/" and "/A/B/" start from different
		// values even where their entries add the same.
		unsigned iSum = (unsigned) crc32( 0, (const Bytef *) szDir, strlen( szDir ) );
		for( const CStdString &sPath: asNames )
		{
			// An unresolved entry would add -1 to both sums and could go unnoticed, so each listed
			// path is checked on its own.
			EXPECT_NE( GetFileHash( sPath ), (unsigned) -1 ) << sPath;
			// Unsigned addition wraps around and does not depend on the order, so the listing's
			// order has no effect on the hash.
			iSum += GetFileHash( sPath );
		}
		EXPECT_EQ( GetHashForDirectory( szDir ), iSum ) << szDir;
	}
}

// Files made behind the engine's back are found without a flush; listings
// see them after one.
TEST_F( VfsTest, TheDirectoryCacheServesListingsUntilFlushed )
{
	TestDir dir;
	dir.WriteFile( "d/one", "" );
	ASSERT_TRUE( FILEMAN->Mount( "dir", dir.HostPath(), "/" ) );
	// This first listing is what fills the cache that the rest of the test relies on.
	EXPECT_EQ( List( "/d/*" ).size(), 1u );
	// Made through the C library, so the engine hears nothing of it.
	FILE *f = fopen( dir.HostPath( "d/two" ).c_str(), "w" );
	fclose( f );
	EXPECT_EQ( List( "/d/*" ).size(), 1u );
	// A name the cached listing lacks is looked for on the disk as well, so the file is found
	// while the listing still shows one entry.
	EXPECT_TRUE( IsAFile( "/d/two" ) );
	FlushDirCache( "/d" );
	EXPECT_EQ( List( "/d/*" ).size(), 2u );
}

TEST_F( VfsTest, FileCopyCopiesAndCanBeCancelled )
{
	TestDir dir;
	dir.WriteFile( "big", std::string( 100000, 'x' ) );
	ASSERT_TRUE( FILEMAN->Mount( "dir", dir.HostPath(), "/" ) );
	EXPECT_TRUE( FileCopy( "/big", "/copy" ) );
	EXPECT_EQ( dir.ReadFile( "copy" ), dir.ReadFile( "big" ) );

	RageLog log( dir.HostPath( "log" ) );
	LOG = &log;
	CStdString sError;
	std::vector<unsigned long> aiProgress;
	// The callback gets the bytes copied so far and the total. Copying goes in steps of 32768, so
	// it is called at 32768 and 65536; it cancels at the second, and the 34464 bytes left are not
	// copied.
	EXPECT_FALSE( FileCopy( "/big", "/cancelled", sError, [&]( unsigned long iDone, unsigned long iTotal ) {
		aiProgress.push_back( iDone );
		EXPECT_EQ( iTotal, 100000u );
		if( iDone >= 65536 )
			CancelFileCopy();
	} ) );
	log.Flush();
	LOG = nullptr;
	EXPECT_EQ( sError, "Cancelled by user" );
	EXPECT_EQ( aiProgress, (std::vector<unsigned long> { 32768, 65536 }) );
	EXPECT_NE( dir.ReadFile( "log/log.txt" ).find( "Copying interrupted (65536/100000)." ), std::string::npos );
	// A cancelled copy leaves no partial file under the target's name.
	EXPECT_FALSE( dir.Exists( "cancelled" ) );

	EXPECT_FALSE( FileCopy( "/none", "/x", sError ) );
	EXPECT_EQ( sError, "No such file or directory" );
}

TEST_F( VfsTest, RedirectsAreFollowed )
{
	TestDir dir;
	dir.WriteFile( "t/a.redir", "sub/b.redir\r\n" );
	dir.WriteFile( "t/sub/b.redir", "../final.png" );
	dir.WriteFile( "t/loop.redir", "loop.redir" );
	ASSERT_TRUE( FILEMAN->Mount( "dir", dir.HostPath(), "/" ) );
	// Each target is taken from the folder of the redirect naming it: /t/a.redir leads to
	// /t/sub/b.redir, and "../final.png" from there is /t/final.png. The line ending in the first
	// file is dropped. The last target need not exist, since just its path is returned.
	EXPECT_EQ( DerefRedir( "/t/a.redir" ), "/t/final.png" );
	EXPECT_EQ( DerefRedir( "/t/plain.png" ), "/t/plain.png" );
	// A redirect to itself ends the search and gives back the path, where following it blindly
	// would not end.
	EXPECT_EQ( DerefRedir( "/t/loop.redir" ), "/t/loop.redir" );

	CStdString sLine;
	// With the third argument true, just the first line is read, without its "\r\n".
	EXPECT_TRUE( GetFileContents( "/t/a.redir", sLine, true ) );
	EXPECT_EQ( sLine, "sub/b.redir" );
}
}

// A ".new" left by a save that was killed is replaced by the next save, even
// when it is read-only or a link to another file, and never read as the file.
TEST_F( VfsTest, SafeSavesReplaceAStaleTemporaryFile )
{
	TestDir dir, outside;
	outside.WriteFile( "victim", "untouched" );
	const struct { const char *szStale; } cases[] = { { "read-only" }, { "link" }, { "plain" } };
	for( const auto &c : cases )
	{
		const std::string sStale = dir.HostPath( "p.ini.new" );
		// Clears the name first, because symlink fails when something is already there.
		unlink( sStale.c_str() );
		dir.WriteFile( "p.ini", "old" );
		if( std::string( c.szStale ) == "link" )
			ASSERT_EQ( symlink( outside.HostPath( "victim" ).c_str(), sStale.c_str() ), 0 );
		else
			dir.WriteFile( "p.ini.new", "a much longer half-written save" );
		if( std::string( c.szStale ) == "read-only" )
			chmod( sStale.c_str(), 0444 );
		// The files were put in place outside the engine, so listings from the round before are
		// dropped.
		FILEMAN->FlushDirCache();

		EXPECT_EQ( Contents( dir.VPath( "p.ini" ) ), "old" ) << c.szStale;
		CStdString sError;
		EXPECT_TRUE( WriteFileSafely( dir.VPath( "p.ini" ), "new", sError ) ) << c.szStale << ": " << sError;
		// The stale text is longer than "new", so an exact match also shows that no tail of it was
		// left behind.
		EXPECT_EQ( dir.ReadFile( "p.ini" ), "new" ) << c.szStale;
		EXPECT_FALSE( dir.Exists( "p.ini.new" ) ) << c.szStale;
		// In the link round, writing through the stale name would have changed this file.
		EXPECT_EQ( outside.ReadFile( "victim" ), "untouched" ) << c.szStale;
	}
}

// The new file reaches the disk before the rename, and the rename does
// before the save returns: the file and then its folder are synced.
TEST( SafeSave, SyncsTheFileBeforeTheRenameAndTheFolderAfter )
{
	// The order of system calls can be seen just from outside the process, hence strace; without
	// it the test is skipped, not failed.
	if( system( "strace -V >/dev/null 2>&1" ) != 0 )
		GTEST_SKIP() << "strace is not installed";
	TestDir dir;
	const std::string sIni = dir.HostPath( "s.ini" );
	int iExit = -1;
	// Leak checking is switched off because LeakSanitizer does not work under a tracer. strace
	// reports on standard error, so that is joined to the output; -f also follows threads and
	// child processes.
	const std::string sTrace = RunCommand( "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=openat,fsync,rename,renameat,renameat2 " +
		std::string( TOOLS_DIR ) + "/coretool ini set " + ShellQuote( sIni ) + " S K V 2>&1", &iExit );
	// Some systems, containers among them, forbid tracing, which says nothing about the save.
	if( sTrace.find( "PTRACE" ) != std::string::npos || sTrace.find( "Operation not permitted" ) != std::string::npos )
		GTEST_SKIP() << "no tracing here: " << sTrace;
	ASSERT_EQ( iExit, 0 ) << sTrace;
	// Finds the first of rename, renameat and renameat2, whichever the C library used; the checks
	// below are made relative to it.
	const size_t iRename = sTrace.find( "rename" );
	ASSERT_NE( iRename, std::string::npos ) << sTrace;
	EXPECT_NE( sTrace.find( "s.ini.new\"" ), std::string::npos ) << sTrace;
	// rfind searches backwards from the rename, so it matches a sync that came before it.
	EXPECT_NE( sTrace.rfind( "fsync(", iRename ), std::string::npos ) << "no sync before the rename:\n" << sTrace;
	// From the rename onwards the folder must be opened and then synced. A sync of the file alone
	// does not make the renamed entry last through a power cut.
	const size_t iDirOpen = sTrace.find( "O_DIRECTORY", iRename );
	ASSERT_NE( iDirOpen, std::string::npos ) << "the folder is not opened after the rename:\n" << sTrace;
	EXPECT_NE( sTrace.find( "fsync(", iDirOpen ), std::string::npos ) << "no sync of the folder:\n" << sTrace;
}

// Names are found alike in small folders and in large ones (which look them
// up by hash): an exact spelling first, else the first that folds alike,
// through writes and removals that change which that is.
TEST_F( VfsTest, LargeAndSmallFoldersFindNamesAlike )
{
	// With Name and name added, the folders hold 5 and 202 files, one on each side of the change
	// to look-up by hash.
	for( int iFiles: { 3, 200 } )
	{
		TestDir dir;
		for( int i = 0; i < iFiles; ++i )
			dir.WriteFile( ssprintf( "d/f%03d", i ), "" );
		dir.WriteFile( "d/Name", "upper" );
		dir.WriteFile( "d/name", "lower" );
		ASSERT_TRUE( FILEMAN->Mount( "dir", dir.HostPath(), "/" ) );
		// NAME has no exact match, so it gets the first name that folds alike, Name. F001 is an
		// empty file: its empty result means found, unlike "(missing)".
		const struct { const char *szPath, *szWant; } cases[] = {
			{ "/d/Name", "upper" }, { "/d/name", "lower" }, { "/d/NAME", "upper" }, { "/d/F001", "" }, { "/d/nope", "(missing)" },
		};
		for( const auto &c: cases )
			EXPECT_EQ( Contents( c.szPath ), c.szWant ) << c.szPath << " in " << iFiles;
		EXPECT_TRUE( FILEMAN->Remove( "/d/Name" ) );
		// The same look-up now falls to the spelling that is left, so the removal must have
		// reached the look-up data too.
		EXPECT_EQ( Contents( "/d/NAME" ), "lower" ) << iFiles;
		RageFile f;
		// Adds a name that sorts ahead of the others, after look-ups have been made, and it has to
		// be found at once in both sizes.
		ASSERT_TRUE( f.Open( "/d/AName", RageFile::WRITE ) );
		f.Close();
		EXPECT_TRUE( IsAFile( "/d/aname" ) ) << iFiles;
		EXPECT_EQ( List( "/d/*name" ), (std::vector<CStdString> { "AName", "name" }) ) << iFiles;
		// The test folder ends with this round, so its mount must not stay for the next.
		FILEMAN->Unmount( "dir", dir.HostPath(), "/" );
	}
}
