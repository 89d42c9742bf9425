// The start-up mounts over a temporary base folder: packages plain and
// encrypted, extra folders from the preference files, the patch data, links
// in the user's folders and the logged mount table.
#include "core/global.h"
#include "engine/InitialMounts.h"
#include "crypto/RageFileDriverCrypt.h"
#include "../crypto/CryptTest.h"
#include <filesystem>

namespace
{
// Each test writes its files below m_Dir first and mounts afterwards, so that the mounting calls
// find packages, preferences and patch data already in place.
class InitialMountsTest: public CryptTest
{
protected:
	// Left empty so that the mounts in a test come from the two calls under test; the exact count
	// of 9 below relies on that.
	void MountBase() override {}
	void Start()
	{
		MountInitialFilesystems( m_Dir.HostPath( "base" ) );
		MountStartupFilesystems();
	}
	// A whole zip is encrypted as one string. szType picks the passphrase: "crypt" for a file in
	// CryptPackages, "patch" for patch.zip.
	std::string Encrypted( const std::string &sPlain, const char *szType )
	{
		CStdString sPassphrase;
		// EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
		// function that returns a string.
		EXPECT_TRUE( RageFileDriverCrypt::GetPassphrase( szType, sPassphrase ) );
		return RageFileDriverCrypt::Encrypt( sPlain, sPassphrase );
	}
	// The lines of the logged mount table, without the time stamps.
	std::vector<std::string> MountTable() const
	{
		const std::string sLog = Log();
		const size_t iStart = sLog.find( "======= MOUNTPOINTS =========\n" );
		// The run of = looked for is longer than either run in the header, so the search cannot
		// stop at the header itself.
		const size_t iFooter = sLog.find( "=============================", iStart );
		std::vector<std::string> asLines;
		// Without a header or a footer the list is empty, so a caller has to check the size before
		// it indexes.
		if( iStart == std::string::npos || iFooter == std::string::npos )
			return asLines;
		// The footer line starts with a time stamp too. Cutting at the newline before it drops
		// that whole line and leaves no empty last entry.
		const size_t iEnd = sLog.rfind( '\n', iFooter );
		std::vector<CStdString> asRaw;
		SplitString( sLog.substr( iStart, iEnd - iStart ), "\n", asRaw );
		// Entry 0 is the header. With an empty table it is the only entry and the loop does
		// nothing. A line without a space would be kept whole, since npos + 1 is 0.
		for( size_t i = 1; i < asRaw.size(); ++i )
			asLines.push_back( asRaw[i].substr( asRaw[i].find( ' ' ) + 1 ) ); // past the time
		return asLines;
	}
};
}

TEST_F( InitialMountsTest, PackagesExtraFoldersAndMountTable )
{
	// The folders are given as host paths, and the two song folders are separated by a comma.
	// Nothing is written to songs1, yet it is one of the 3 folders counted at the end.
	m_Dir.WriteFile( "base/Data/Trevalion.ini", "[Options]\nAdditionalFolders=" + m_Dir.HostPath( "extra" ) +
		"\nAdditionalSongFolders=" + m_Dir.HostPath( "songs1" ) + "," + m_Dir.HostPath( "songs2" ) + "\n" );
	// The same name lies in the extra folder, the base and plain.zip, each with its own text, so
	// the text read tells which mount won.
	m_Dir.WriteFile( "extra/Themes/x.ini", "from extra" );
	m_Dir.WriteFile( "base/Themes/x.ini", "from base" );
	m_Dir.WriteFile( "songs2/Group/a.jx", "song" );
	m_Dir.WriteFile( "base/Packages/plain.zip", MakeStoredZip( { { "Songs/P/p.txt", "plain package" }, { "Themes/x.ini", "from package" } } ) );
	m_Dir.WriteFile( "base/Packages/more.jxzip", MakeStoredZip( { { "j.txt", "jx package" } } ) );
	m_Dir.WriteFile( "base/Packages/sub/deep.zip", MakeStoredZip( { { "deep.txt", "deep" } } ) );
	m_Dir.WriteFile( "base/CryptPackages/secret.zip", Encrypted( MakeStoredZip( { { "s.txt", "encrypted package" } } ), "crypt" ) );
	Start();

	EXPECT_EQ( Contents( "/Songs/P/p.txt" ), "plain package" );
	EXPECT_EQ( Contents( "/j.txt" ), "jx package" );
	EXPECT_EQ( Contents( "/s.txt" ), "encrypted package" );
	EXPECT_FALSE( IsAFile( "/deep.txt" ) ); // not searched below the folder
	// Extra folders and packages come behind the base.
	EXPECT_EQ( Contents( "/Themes/x.ini" ), "from base" );
	// The file is songs2/Group/a.jx on the disk: an additional song folder appears at /Songs,
	// while an additional folder appears at the root.
	EXPECT_EQ( Contents( "/Songs/Group/a.jx" ), "song" );
	EXPECT_TRUE( LogHas( "VFS: found Packages/plain.zip" ) );
	EXPECT_TRUE( LogHas( "VFS: found Packages/secret.zip" ) );
	EXPECT_TRUE( LogHas( "VFS: No patch data found" ) );
	RageFile mem;
	ASSERT_TRUE( mem.Open( "/@mem/x", RageFile::WRITE ) ); // memory is mounted

	std::vector<RageFileManager::DriverLocation> aMounts;
	FILEMAN->GetLoadedDrivers( aMounts );
	const std::vector<std::string> asTable = MountTable();
	// Has to hold before the loop, which indexes asTable with the positions of aMounts.
	ASSERT_EQ( asTable.size(), aMounts.size() );
	for( size_t i = 0; i < aMounts.size(); ++i )
		EXPECT_EQ( asTable[i], aMounts[i].m_sType + " ..... " + aMounts[i].m_sRoot + " ..... " + aMounts[i].m_sMountPoint );
	// The folders are extra, songs1 and songs2; the packages are plain.zip, more.jxzip and
	// secret.zip. deep.zip adds no mount.
	EXPECT_EQ( aMounts.size(), 9u ); // base, crypt, mem, 3 folders, 3 packages
}

TEST_F( InitialMountsTest, PatchFolderWinsOverPatchZip )
{
	// Data/patch holds both a folder named patch and patch.zip, with the same file in each.
	m_Dir.WriteFile( "base/Data/patch/patch/Themes/t.ini", "patch folder" );
	m_Dir.WriteFile( "base/Data/patch/patch.zip", Encrypted( MakeStoredZip( { { "Themes/t.ini", "patch zip" } } ), "patch" ) );
	Start();
	EXPECT_EQ( Contents( "/Themes/t.ini" ), "patch folder" );
	EXPECT_TRUE( LogHas( "VFS: mounting Data/patch/patch/." ) );
	// The zip is not mounted at all, which the contents alone could not tell from a zip lying
	// behind the folder.
	EXPECT_FALSE( LogHas( "VFS: mounting patch.zip." ) );
	EXPECT_NE( MountTable().size(), 0u );
}

TEST_F( InitialMountsTest, EncryptedPatchZipAppearsAtRoot )
{
	// The base has this file too: the patch is looked at before the base, whereas packages come
	// behind it.
	m_Dir.WriteFile( "base/Themes/t.ini", "base" );
	m_Dir.WriteFile( "base/Data/patch/patch.zip", Encrypted( MakeStoredZip( { { "Themes/t.ini", "patch zip" }, { "new.txt", "new" } } ), "patch" ) );
	Start();
	EXPECT_TRUE( LogHas( "VFS: mounting patch.zip." ) );
	EXPECT_EQ( Contents( "/Themes/t.ini" ), "patch zip" );
	EXPECT_EQ( Contents( "/new.txt" ), "new" );
	const std::vector<std::string> asTable = MountTable();
	// Two mounts build on each other: Data/patch appears at /Patch/, and the zip is then opened
	// through that virtual path and mounted at the root.
	EXPECT_NE( std::find( asTable.begin(), asTable.end(), "zip ..... /Patch/patch.zip ..... /" ), asTable.end() );
	EXPECT_NE( std::find( asTable.begin(), asTable.end(), "patch ..... " + m_Dir.HostPath( "base" ) + "/Data/patch ..... /Patch/" ), asTable.end() );
}

// Players keep song libraries and themes on other disks and link them in:
// links in the user's folders and the bundled data are followed, reads and
// writes alike; a link that loops or leads nowhere is left out, and said so.
// The patch data, which the machine installs, keeps links to inside it.
TEST_F( InitialMountsTest, LinksInTheUsersOwnFoldersAreFollowedWithoutLooping )
{
	namespace fs = std::filesystem;
	m_Dir.WriteFile( "library/Song/a.jx", "linked song" );
	m_Dir.WriteFile( "extrasongs/Song/b.jx", "extra song" );
	m_Dir.WriteFile( "disk/Themes/mine/metrics.ini", "linked theme" );
	m_Dir.WriteFile( "disk/Data/d.ini", "linked data" );
	m_Dir.WriteFile( "disk/secret", "s" );
	m_Dir.WriteFile( "base/Data/Trevalion.ini", "[Options]\nAdditionalSongFolders=" + m_Dir.HostPath( "extra" ) + "\n" );
	m_Dir.WriteFile( "base/Data/patch/patch/p.txt", "patch" );
	// Making a link does not make its parent folder, so these have to exist before links are put
	// in them.
	fs::create_directories( m_Dir.HostPath( "base/Songs" ) );
	fs::create_directories( m_Dir.HostPath( "extra" ) );
	fs::create_directories( m_Dir.HostPath( "program" ) );
	fs::create_directory_symlink( m_Dir.HostPath( "library" ), m_Dir.HostPath( "base/Songs/Linked" ) );
	fs::create_directory_symlink( m_Dir.HostPath( "extrasongs" ), m_Dir.HostPath( "extra/Group" ) );
	// The base and the program folder link to the same themes. Two links to one folder are no
	// loop, and the theme has to stay readable.
	fs::create_directory_symlink( m_Dir.HostPath( "disk/Themes" ), m_Dir.HostPath( "base/Themes" ) );
	fs::create_directory_symlink( m_Dir.HostPath( "disk/Themes" ), m_Dir.HostPath( "program/Themes" ) );
	fs::create_directory_symlink( m_Dir.HostPath( "disk/Data" ), m_Dir.HostPath( "program/Data" ) );
	// Songs/Linked leads to library, and library/Loop leads back to Songs, so following both would
	// give Linked/Loop/Linked/Loop without end.
	fs::create_directory_symlink( m_Dir.HostPath( "base/Songs" ), m_Dir.HostPath( "library/Loop" ) );
	fs::create_directory_symlink( m_Dir.HostPath( "disk" ), m_Dir.HostPath( "disk/Themes/mine/Up" ) );
	fs::create_symlink( m_Dir.HostPath( "nowhere" ), m_Dir.HostPath( "base/Songs/Gone" ) );
	// The target exists, so this link can only be left out for leading outside the patch folder,
	// not for dangling.
	fs::create_symlink( m_Dir.HostPath( "disk/secret" ), m_Dir.HostPath( "base/Data/patch/patch/out" ) );
	MountInitialFilesystems( m_Dir.HostPath( "base" ), m_Dir.HostPath( "program" ) );
	MountStartupFilesystems();

	EXPECT_EQ( Contents( "/Songs/Linked/Song/a.jx" ), "linked song" );
	EXPECT_EQ( Contents( "/Songs/Group/Song/b.jx" ), "extra song" );
	EXPECT_EQ( Contents( "/Themes/mine/metrics.ini" ), "linked theme" );
	// base/Data is a real folder without d.ini, so this is read through the program folder's link.
	EXPECT_EQ( Contents( "/Data/d.ini" ), "linked data" );
	std::vector<CStdString> asGroups;
	GetDirListing( "/Songs/*", asGroups, true );
	// Sorted because the order of the listing is not part of the check. Group comes from the extra
	// folder and Linked from the base; the dangling Gone is missing.
	std::sort( asGroups.begin(), asGroups.end() );
	EXPECT_EQ( asGroups, (std::vector<CStdString>{ "Group", "Linked" }) );
	RageFile f;
	ASSERT_TRUE( f.Open( "/Songs/Linked/Song/edit.jx", RageFile::WRITE ) );
	f.Write( "saved" );
	f.Close();
	EXPECT_EQ( m_Dir.ReadFile( "library/Song/edit.jx" ), "saved" );

	// Each loop and the dangling link are left out, with the reason.
	for( const char *szPath: { "/Songs/Linked/Loop", "/Themes/mine/Up", "/Songs/Gone", "/out" } )
		EXPECT_FALSE( DoesFileExist( szPath ) ) << szPath;
	// The messages name the path by which the link was reached, below base, and not its real place
	// in library or disk.
	EXPECT_TRUE( LogHas( "Skipping \"" + m_Dir.HostPath( "base/Songs/Linked/Loop" ) + "\": the link leads back to a folder that holds it." ) ) << Log();
	EXPECT_TRUE( LogHas( "Skipping \"" + m_Dir.HostPath( "base/Themes/mine/Up" ) + "\": the link leads back to a folder that holds it." ) );
	EXPECT_TRUE( LogHas( "Skipping \"" + m_Dir.HostPath( "base/Songs/Gone" ) + "\": the link leads nowhere (No such file or directory)." ) );
	EXPECT_TRUE( LogHas( "Skipping \"" + m_Dir.HostPath( "base/Data/patch/patch" ) + "/out\": the link leads out of \"" +
		m_Dir.HostPath( "base/Data/patch/patch" ) + "\", whose links are not followed." ) );
}
