/*
 * Checks what stays on a card that is pulled out during a profile save, and that a card driver
 * keeps to its own folder. A wrapping driver and the files it opens share one byte budget; writes
 * use it up, and once it is spent their reads, writes and flushes fail. The main test makes two
 * complete saves with different contents, then repeats the second over copies of the first with a
 * growing budget. Each file found afterwards must match one of the two complete versions.
 */
#include "core/global.h"
#include "files/RageFileDriverDirect.h"
#include "files/RageFileDriverTimeout.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "files/RageFileObj.h"
#include "config/IniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// A card pulled after N bytes: from then on every call fails, and nothing
// more reaches the card (the files below are dropped, never flushed).
struct Pull
{
	// Bytes the card will still take. The driver and its files hold this by reference, so a write
	// to one file also shortens what is left for the others.
	long m_iBudget;
	bool Gone() const { return m_iBudget <= 0; }
};

class PulledFile: public RageFileObj
{
public:
	// Takes ownership of the wrapped file but only refers to the budget, which must outlive it.
	PulledFile( RageFileBasic *p, Pull &pull ): m_pFile( p ), m_Pull( pull ) {}
	~PulledFile() { delete m_pFile; }
	int GetFileSize() const { return m_pFile->GetFileSize(); }

protected:
	int ReadInternal( void *pBuf, size_t iBytes )
	{
		if( m_Pull.Gone() ) { SetError( "pulled" ); return -1; }
		return m_pFile->Read( pBuf, iBytes );
	}
	int WriteInternal( const void *pBuf, size_t iBytes )
	{
		// With 61 bytes left, a block of 100 puts 61 through and then fails, as a card pulled in
		// the middle of a write would. The clamp to zero keeps a negative budget from becoming a
		// huge unsigned size.
		const size_t iPut = std::min<size_t>( iBytes, std::max<long>( m_Pull.m_iBudget, 0 ) );
		if( iPut > 0 && m_pFile->Write( pBuf, iPut ) != (int) iPut ) { SetError( "write" ); return -1; }
		m_Pull.m_iBudget -= iPut;
		if( iPut < iBytes ) { SetError( "pulled" ); return -1; }
		// A block that uses up the budget exactly still succeeds here, but the flush after it
		// fails.
		return (int) iBytes;
	}
	int FlushInternal()
	{
		if( m_Pull.Gone() ) { SetError( "pulled" ); return -1; }
		return m_pFile->Flush();
	}
	RageFileObj *CopyInternal() const { return nullptr; }

private:
	RageFileBasic *m_pFile;
	Pull &m_Pull;
};

class PulledDriver: public RageFileDriver
{
public:
	PulledDriver( RageFileDriver *p, Pull &pull ): RageFileDriver( nullptr ), m_pCard( p ), m_Pull( pull ) {}
	~PulledDriver() { delete m_pCard; }
	RageFileBasic *Open( const CStdString &sPath, int iMode, int &iError )
	{
		if( m_Pull.Gone() ) { iError = EIO; return nullptr; }
		RageFileBasic *p = m_pCard->Open( sPath, iMode, iError );
		// When the card cannot open the file, the null goes on to the caller with iError as the
		// card's driver left it.
		return p ? new PulledFile( p, m_Pull ) : nullptr;
	}
	void GetDirListing( const CStdString &sDir, const CStdString &sPattern, std::vector<CStdString> &asOut, bool bOnlyDirs, const CStdString &sPrefix )
	{
		if( !m_Pull.Gone() ) m_pCard->GetDirListing( sDir, sPattern, asOut, bOnlyDirs, sPrefix );
	}
	FileType GetFileType( const CStdString &sPath ) { return m_Pull.Gone() ? TYPE_NONE : m_pCard->GetFileType( sPath ); }
	int GetFileSizeInBytes( const CStdString &sPath ) { return m_Pull.Gone() ? -1 : m_pCard->GetFileSizeInBytes( sPath ); }
	int GetFileHash( const CStdString &sPath ) { return m_Pull.Gone() ? -1 : m_pCard->GetFileHash( sPath ); }
	// Passed on even after the pull, unlike the calls that read or change the card.
	void FlushDirCache( const CStdString &sPath ) { m_pCard->FlushDirCache( sPath ); }
	bool Move( const CStdString &a, const CStdString &b ) { return !m_Pull.Gone() && m_pCard->Move( a, b ); }
	bool Remove( const CStdString &sPath ) { return !m_Pull.Gone() && m_pCard->Remove( sPath ); }

private:
	RageFileDriver *m_pCard;
	Pull &m_Pull;
};

// A profile save as the profile folder keeps it: the INI files, Stats.xml
// and its signatures, then the "LastGood/" copies.
void SaveProfile( const CStdString &sDir, const std::string &sGen )
{
	// sGen goes into every file, so a file from one save can be told from the same file of the
	// other.
	IniFile ini;
	ini.SetValue( "Editable", "DisplayName", "Player " + sGen );
	ini.WriteFile( sDir + "Editable.ini" );
	std::string sStats = "<?xml version=\"1.0\"?>\n<Stats gen=\"" + sGen + "\">\n";
	// The 120 entries make this file more than 7000 bytes long, so many of the 61-byte steps end
	// inside it.
	for( int i = 0; i < 120; ++i )
		sStats += "<Song Dir=\"Songs/Pack/Song " + std::to_string( i ) + "/\"><HighScore>" + sGen + std::to_string( i * 7 ) + "</HighScore></Song>\n";
	sStats += "</Stats>\n";
	for( const char *szFile: { "Stats.xml", "Stats.xml.sig", "DontShare.sig" } )
	{
		RageFile f;
		if( !f.Open( sDir + szFile, RageFile::WRITE ) )
			return;
		f.Write( szFile == std::string( "Stats.xml" ) ? sStats : std::string( szFile ) + " signature " + sGen + std::string( 100, 's' ) );
		// Returning here keeps a save that has failed from going on to replace the "LastGood/"
		// copies.
		if( f.Flush() == -1 )
			return;
	}
	for( const char *szFile: { "Editable.ini", "Stats.xml", "Stats.xml.sig", "DontShare.sig" } )
		FileCopy( sDir + szFile, sDir + "LastGood/" + szFile );
}

const char *const PROFILE_FILES[] = { "Editable.ini", "Stats.xml", "Stats.xml.sig", "DontShare.sig",
	"LastGood/Editable.ini", "LastGood/Stats.xml", "LastGood/Stats.xml.sig", "LastGood/DontShare.sig" };

std::map<std::string, std::string> Snapshot( const TestDir &dir, const std::string &sCard )
{
	// Reads the host folder directly instead of the mounted path, so it works after the card was
	// pulled and unmounted. The keys are paths relative to the card, such as "LastGood/Stats.xml".
	std::map<std::string, std::string> m;
	for( const auto &e: fs::recursive_directory_iterator( dir.HostPath( sCard ) ) )
		if( e.is_regular_file() )
			m[fs::relative( e.path(), dir.HostPath( sCard ) ).string()] = dir.ReadFile( sCard + "/" + fs::relative( e.path(), dir.HostPath( sCard ) ).string() );
	return m;
}

struct CardWritesTest: testing::Test
{
	LogCapture m_Log;
	ScopedFileManager m_FileMan;
	TestDir m_Dir;
	// 2^40 bytes, far more than the two complete saves need, so neither of them meets the limit.
	Pull m_Pull{ 1L << 40 };

	void MountCard( const std::string &sHostRoot )
	{
		// The card itself is mounted at "/@mc1int/", and the timeout driver then serves "/@mc1/"
		// from there. Saves use the second path and so pass through both drivers.
		FILEMAN->Mount( new PulledDriver( new RageFileDriverDirect( sHostRoot, false, true ), m_Pull ), "dir", sHostRoot, "/@mc1int/" );
		FILEMAN->Mount( "timeout", "/@mc1int/", "/@mc1/" );
		RageFileDriverTimeout::SetTimeout( 5 );
	}
	// The timeout is set by a static call and not on one driver, so it would otherwise stay in
	// force for later tests.
	void TearDown() override { RageFileDriverTimeout::SetTimeout( -1 ); }
};

TEST_F( CardWritesTest, PulledMidSaveKeepsOldOrNewFiles )
{
	// The whole save's size, then a pull after every step of 61 bytes of it.
	m_Dir.WriteFile( "new/x", "" );
	MountCard( m_Dir.HostPath( "new" ) );
	SaveProfile( "/@mc1/", "2" );
	const std::map<std::string, std::string> mNew = Snapshot( m_Dir, "new" );
	// The eight profile files and the "x" written beforehand; fewer would mean that the complete
	// save itself had failed.
	ASSERT_EQ( mNew.size(), 9u );
	long iTotal = 0;
	for( const auto &e: mNew )
		iTotal += e.second.size();
	// Taken down in reverse order, because "/@mc1/" is served through "/@mc1int/".
	FILEMAN->Unmount( "", "", "/@mc1/" );
	FILEMAN->Unmount( "", "", "/@mc1int/" );

	m_Dir.WriteFile( "old/x", "" );
	MountCard( m_Dir.HostPath( "old" ) );
	SaveProfile( "/@mc1/", "1" );
	const std::map<std::string, std::string> mOld = Snapshot( m_Dir, "old" );
	FILEMAN->Unmount( "", "", "/@mc1/" );
	FILEMAN->Unmount( "", "", "/@mc1int/" );

	int iRuns = 0;
	// Starts with a card that is gone from the beginning. The upper bound reaches one step past
	// the total, so at least one run has more budget than the files hold.
	for( long iBudget = 0; iBudget <= iTotal + 61; iBudget += 61, ++iRuns )
	{
		SCOPED_TRACE( "pulled after " + std::to_string( iBudget ) + " bytes" );
		// Each run starts from the complete old save, so what one pull left behind cannot affect
		// the next.
		fs::remove_all( m_Dir.HostPath( "card" ) );
		fs::copy( m_Dir.HostPath( "old" ), m_Dir.HostPath( "card" ), fs::copy_options::recursive );
		m_Pull.m_iBudget = iBudget;
		MountCard( m_Dir.HostPath( "card" ) );
		SaveProfile( "/@mc1/", "2" );
		FILEMAN->Unmount( "", "", "/@mc1/" );
		FILEMAN->Unmount( "", "", "/@mc1int/" );

		const std::map<std::string, std::string> mCard = Snapshot( m_Dir, "card" );
		for( const char *szFile: PROFILE_FILES )
		{
			const auto it = mCard.find( szFile );
			ASSERT_NE( it, mCard.end() ) << szFile;
			// Each file is judged alone: a card with some old and some new files passes, but a
			// file that mixes or cuts short the two does not.
			EXPECT_TRUE( it->second == mOld.at( szFile ) || it->second == mNew.at( szFile ) ) << szFile << " is a partial file";
		}
		// No leftovers of the cut-short writes.
		EXPECT_EQ( mCard.size(), mOld.size() );
	}
	// Guards against a save too small to test much: 50 steps cover only 3050 bytes, less than
	// Stats.xml alone.
	EXPECT_GT( iRuns, 50 );
}

TEST_F( CardWritesTest, CardDriverServesOnlyItsCard )
{
	// The pointer is kept after mounting so that the same driver can be moved to other folders
	// with Remount.
	RageFileDriverDirect *pCard = new RageFileDriverDirect( "", false, true );
	FILEMAN->Mount( pCard, "dir", "", "/@mc1int/" );
	CStdString s;
	EXPECT_FALSE( GetFileContents( "/@mc1int/etc/passwd", s ) ); // no card: nothing, not the host's "/"
	RageFile f;
	EXPECT_FALSE( f.Open( "/@mc1int/tmp/x", RageFile::WRITE ) );

	m_Dir.WriteFile( "card/Stats.xml", "old" );
	// A link on the card that leads out to a host folder; reading a file through it must fail
	// although the link itself is there.
	fs::create_directory_symlink( "/etc", m_Dir.HostPath( "card/etc" ) );
	pCard->Remount( m_Dir.HostPath( "card" ) );
	EXPECT_TRUE( GetFileContents( "/@mc1int/Stats.xml", s ) );
	EXPECT_FALSE( GetFileContents( "/@mc1int/etc/passwd", s ) );

	// Abandoned (deleted without the closing flush): the old file stays.
	int iError = 0;
	// Opened through the file manager to get the bare file object, which can be deleted without
	// being closed.
	RageFileBasic *p = FILEMAN->Open( "/@mc1int/Stats.xml", RageFile::WRITE, iError );
	ASSERT_NE( p, nullptr );
	p->Write( "new" );
	delete p;
	EXPECT_EQ( m_Dir.ReadFile( "card/Stats.xml" ), "old" );
	// Closed cleanly: replaced.
	ASSERT_TRUE( f.Open( "/@mc1int/Stats.xml", RageFile::WRITE ) );
	f.Write( "new" );
	f.Close();
	EXPECT_EQ( m_Dir.ReadFile( "card/Stats.xml" ), "new" );
	// Stats.xml and the link are the only two entries, so neither the abandoned write nor the
	// finished one left a temporary file.
	EXPECT_EQ( std::distance( fs::directory_iterator( m_Dir.HostPath( "card" ) ), fs::directory_iterator() ), 2 );

	pCard->Remount( "" );
	// The same path was readable before the driver was moved, so this shows that nothing of the
	// earlier card is still served.
	EXPECT_FALSE( GetFileContents( "/@mc1int/Stats.xml", s ) );
}
}
