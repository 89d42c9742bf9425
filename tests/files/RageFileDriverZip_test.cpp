// Zip archives made by Python's zipfile: stored and deflated entries,
// trailing data, damaged and unsafe archives.
#include "core/global.h"
#include "files/RageFile.h"
#include "files/RageFileDriverZip.h"
#include "files/RageFileManager.h"
#include "core/RageUtil.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <optional>

namespace
{
// Runs a Python script with the test folder as its working folder.
void RunPython( const TestDir &dir, const std::string &sScript )
{
	// The script stays in the folder afterwards; one test mounts make.py as a file that is no
	// archive.
	dir.WriteFile( "make.py", sScript );
	const std::string sCmd = "cd " + ShellQuote( dir.HostPath() ) + " && python3 make.py";
	// ASSERT_EQ compiles only in a function returning void, so this helper cannot hand back a
	// result.
	ASSERT_EQ( system( sCmd.c_str() ), 0 ) << sScript;
}

// The fixed seed gives the same b.bin in each run: 50000 random bytes, which hardly shrink, then
// 50000 times x. The random half keeps the deflated entry well over 20000 bytes long, so the byte
// flipped for crc.zip lies inside it. For big.zip, rindex finds the name's last use, in the
// central directory at the archive's end; the record starts 46 bytes before the name and holds the
// inflated size at offset 24.
const char *const MAKE_ZIP = R"(
import zipfile, random
random.seed(1)
data = bytes(random.getrandbits(8) for _ in range(50000)) + b'x' * 50000
open('b.bin', 'wb').write(data)
with zipfile.ZipFile('t.zip', 'w') as z:
    z.writestr(zipfile.ZipInfo('a.txt'), 'stored a')
    z.writestr('d/b.bin', data, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr(zipfile.ZipInfo('e/'), '')
    z.writestr('../evil.txt', 'x')
    z.writestr('/abs.txt', 'x')
    z.writestr('d/../ok.txt', 'ok', compress_type=zipfile.ZIP_DEFLATED)
raw = open('t.zip', 'rb').read()
open('signed.zip', 'wb').write(raw + bytes(range(128)))
open('far.zip', 'wb').write(raw + b'\0' * 40960)
open('truncated.zip', 'wb').write(raw[:len(raw) // 2])
open('empty.zip', 'wb').write(b'')
# One byte of the deflated data flipped: it still inflates, wrongly.
i = raw.index(b'd/b.bin') + len('d/b.bin') + 20000
open('crc.zip', 'wb').write(raw[:i] + bytes([raw[i] ^ 1]) + raw[i + 1:])
# Central records claiming 2 GiB, and the Zip64 marker.
with zipfile.ZipFile('big.zip', 'w') as z:
    z.writestr('small.txt', 'ok')
    z.writestr('huge.bin', 'x' * 10, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('z64.bin', 'y' * 10, compress_type=zipfile.ZIP_DEFLATED)
big = bytearray(open('big.zip', 'rb').read())
for name, size in ((b'huge.bin', 0x80000000), (b'z64.bin', 0xFFFFFFFF)):
    c = big.rindex(name) - 46
    assert big[c:c + 4] == b'PK\x01\x02'
    big[c + 24:c + 28] = size.to_bytes(4, 'little')
open('big.zip', 'wb').write(bytes(big))
)";

class ZipTest: public ::testing::Test
{
protected:
	void SetUp()
	{
		// The archives are written before the folder is mounted, so the first listing the engine
		// reads already holds them.
		RunPython( m_Dir, MAKE_ZIP );
		m_FileMan.emplace();
		FILEMAN->Mount( "dir", m_Dir.HostPath(), "/" );
		m_Log.emplace( m_Dir.HostPath( "log" ) );
	}
	void TearDown()
	{
		// Taken down in the reverse of SetUp's order, the log before the manager.
		m_Log.reset();
		m_FileMan.reset();
	}
	std::string Log() { return m_Log->Text(); }
	// Turns a failed open or read into a text, so a test compares one string either way: a bad
	// checksum gives "(error: CRC error)". Read runs only after Open succeeded, and -1 asks for
	// everything up to the end.
	CStdString Contents( const CStdString &sPath )
	{
		RageFile f;
		CStdString s;
		if( !f.Open( sPath ) || f.Read( s, -1 ) == -1 )
			return "(error: " + f.GetError() + ")";
		return s;
	}

	// Declared first and so destroyed last: the folder outlives the manager that has it mounted.
	TestDir m_Dir;
	std::optional<ScopedFileManager> m_FileMan;
	std::optional<LogCapture> m_Log;
};

TEST_F( ZipTest, ArchiveWithTrailingSignatureMounts )
{
	// The archive's path is itself looked up in the mounted tree, where SetUp put the test folder
	// at the root.
	ASSERT_TRUE( FILEMAN->Mount( "zip", "/signed.zip", "/z/" ) );
	EXPECT_EQ( Contents( "/z/a.txt" ), "stored a" );
	EXPECT_EQ( Contents( "/z/D/B.BIN" ), m_Dir.ReadFile( "b.bin" ) );
	// Stored as "d/../ok.txt", which stays inside the archive once resolved and so is kept, while
	// "../evil.txt" climbs out and is skipped.
	EXPECT_EQ( Contents( "/z/ok.txt" ), "ok" );

	std::vector<CStdString> as;
	FILEMAN->GetDirListing( "/z/*", as, true, false );
	// "e" comes from an entry that is just a folder name; "d" has no entry of its own and follows
	// from "d/b.bin".
	EXPECT_EQ( as, (std::vector<CStdString> { "d", "e" }) );
	as.clear();
	FILEMAN->GetDirListing( "/z/*", as, false, false );
	EXPECT_EQ( as, (std::vector<CStdString> { "a.txt", "d", "e", "ok.txt" }) );

	EXPECT_EQ( FILEMAN->GetFileType( "/z/d" ), TYPE_DIR );
	EXPECT_EQ( FILEMAN->GetFileType( "/z/d/b.bin" ), TYPE_FILE );
	EXPECT_EQ( FILEMAN->GetFileType( "/z/q" ), TYPE_NONE );
	EXPECT_EQ( FILEMAN->GetFileSizeInBytes( "/z/d/b.bin" ), 100000 );

	const std::string sLog = Log();
	EXPECT_NE( sLog.find( "skipped \"../evil.txt\"" ), std::string::npos );
	EXPECT_NE( sLog.find( "skipped \"/abs.txt\"" ), std::string::npos );

	// Writes pass the archive by, to the folder behind it.
	RageFile f;
	ASSERT_TRUE( f.Open( "/z/new.txt", RageFile::WRITE ) );
	f.Close();
	EXPECT_TRUE( m_Dir.Exists( "z/new.txt" ) );
}

TEST_F( ZipTest, DeflatedEntriesSeekBothWays )
{
	ASSERT_TRUE( FILEMAN->Mount( "zip", "/signed.zip", "/z/" ) );
	const std::string sData = m_Dir.ReadFile( "b.bin" );
	RageFile f;
	ASSERT_TRUE( f.Open( "/z/d/b.bin" ) );
	char buf[16];
	// Forward, back, to the last ten bytes (99990 + 10 = 100000) and back to the start. Deflated
	// data can be inflated only from the front, so a step back takes more than moving a file
	// position.
	for( int iPos: { 70000, 10, 99990, 0 } )
	{
		ASSERT_EQ( f.Seek( iPos ), iPos );
		ASSERT_EQ( f.Read( buf, 10 ), 10 );
		EXPECT_EQ( std::string( buf, 10 ), sData.substr( iPos, 10 ) ) << iPos;
	}
}

TEST_F( ZipTest, DamagedArchivesFailWithAText )
{
	// The 40960 bytes added behind the end record put it out of the reach of the search; the 128
	// behind signed.zip do not.
	EXPECT_FALSE( FILEMAN->Mount( "zip", "/far.zip", "/z/" ) );
	EXPECT_NE( Log().find( "Couldn't open /far.zip: couldn't find end of central directory record" ), std::string::npos );
	for( const char *szZip: { "/truncated.zip", "/empty.zip", "/make.py", "/missing.zip" } )
		EXPECT_FALSE( FILEMAN->Mount( "zip", szZip, "/z/" ) ) << szZip;

	// The driver on its own keeps the text.
	RageFileDriverZip zip;
	EXPECT_FALSE( zip.Load( "/empty.zip" ) );
	EXPECT_EQ( zip.GetError(), "Couldn't open /empty.zip: couldn't find end of central directory record" );
}

TEST_F( ZipTest, EntriesOverTheThirtyTwoBitLimitAreSkippedSayingSo )
{
	ASSERT_TRUE( FILEMAN->Mount( "zip", "/big.zip", "/z/" ) );
	EXPECT_EQ( Contents( "/z/small.txt" ), "ok" );
	// Its claimed size, 0x80000000, is one more than a signed 32-bit integer holds. The entry is
	// left out and the rest of the archive still mounts.
	EXPECT_EQ( FILEMAN->GetFileType( "/z/huge.bin" ), TYPE_NONE );
	for( const char *szName : { "huge.bin", "z64.bin" } )
		EXPECT_NE( Log().find( ssprintf( "skipped \"%s\": entries of 2 GiB or more (and Zip64 entries) are not read", szName ) ),
			std::string::npos ) << Log();
}

TEST_F( ZipTest, CorruptDataFailsItsCRC )
{
	ASSERT_TRUE( FILEMAN->Mount( "zip", "/crc.zip", "/z/" ) );
	// The flipped byte shows when the entry is read, not when the archive is mounted, and the
	// other entries stay readable.
	EXPECT_EQ( Contents( "/z/d/b.bin" ), "(error: CRC error)" );
	EXPECT_EQ( Contents( "/z/a.txt" ), "stored a" );
}

// Over a file object the caller keeps, as the patch check reads its copy.
TEST_F( ZipTest, LoadsFromAnOpenFile )
{
	RageFile f;
	ASSERT_TRUE( f.Open( "/signed.zip" ) );
	// No Load call is needed with this constructor. The driver isn't mounted, so paths given to
	// Open start at the archive's own root. f is declared first and so outlives the driver using
	// it.
	RageFileDriverZip zip( &f );
	int iErr = 0;
	RageFileBasic *p = zip.Open( "/a.txt", RageFile::READ, iErr );
	ASSERT_TRUE( p != nullptr );
	CStdString s;
	p->Read( s, -1 );
	// The caller owns what Open returned and deletes it while the driver still exists.
	delete p;
	EXPECT_EQ( s, "stored a" );
	EXPECT_EQ( zip.Open( "/nope", RageFile::READ, iErr ), nullptr );
	EXPECT_EQ( iErr, ENOENT );
	EXPECT_TRUE( f.IsOpen() );
}
}
