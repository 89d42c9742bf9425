/*
 * Verifies signed patch files, compares them with the machine's state, unpacks them and swaps them
 * into Data/patch, including swaps cut short by failed writes or a kill. The fixture mounts a
 * temporary folder at "/", so the tested code works through FILEMAN while the tests read and write
 * the same files on the host through m_Root. Host writes go past FILEMAN's directory cache, which
 * is why a flush follows them. Patches are handed over as files in memory, and a Recorder keeps
 * the worker's texts for comparison. The signature is a step of its own, VerifyPatch, so the
 * InstallPatch tests can use unsigned zips.
 */
#include "core/global.h"
#include "ArcadePatchTestSupport.h"
#include "FailingFileDriver.h"
#include "arcade/ScreenArcadePatch.h"
#include "engine/InitialMounts.h"
#include "files/RageFile.h"
#include "files/RageFileDriverMem.h"
#include "files/RageFileDriverZip.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include <csignal>
#include <memory>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace PatchTest;

namespace
{
// Keeps just the latest text of each kind, so a test that wants the messages of one run gives that
// run a fresh Recorder.
struct Recorder: ScreenArcadePatch::Worker
{
	CStdString m_sStatus, m_sProgress;
	void SetStatus( const CStdString &s ) override { m_sStatus = s; }
	void SetProgress( const CStdString &s ) override { m_sProgress = s; }
};

// The machine's base folder at "/", over a driver whose writes can be made
// to fail.
struct ArcadePatchChecks: public ::testing::Test
{
	LogCapture m_Log;
	ScopedFileManager m_FileMan;
	TestDir m_Root;
	// Not mounted in FILEMAN: "/p.zyn" in here is separate from the machine's tree at "/".
	RageFileDriverMem m_Mem;
	ArcadePatchChecks() { FILEMAN->Mount( "failwritedir", m_Root.HostPath(), "/" ); }
	// The write budget is set by a static call and outlives the fixture, so the limit is lifted
	// here for whatever test runs next.
	~ArcadePatchChecks() override { FailingFileDriver::SetWriteBudget( -1 ); }

	// The bytes as a file in memory, as the screen holds the copy.
	std::unique_ptr<RageFileBasic> InMemory( const std::string &sBytes )
	{
		// Mode 2 writes and mode 1 reads. The writing handle is closed by reset() before the same
		// name is opened again for reading.
		int iError = 0;
		std::unique_ptr<RageFileBasic> pOut( m_Mem.Open( "/p.zyn", 2, iError ) );
		pOut->Write( sBytes.data(), sBytes.size() );
		pOut.reset();
		return std::unique_ptr<RageFileBasic>( m_Mem.Open( "/p.zyn", 1, iError ) );
	}
	// A null name writes nothing, but it does not delete a key that is already there; a caller
	// that loops over cases has to remove the old files first.
	void Keys( const char *szHalcyra, const char *szPatch )
	{
		if( szHalcyra )
			m_Root.WriteFile( "Data/Patch-Halcyra.rsa", Key( szHalcyra ).sPub );
		if( szPatch )
			m_Root.WriteFile( "Data/Patch.rsa", Key( szPatch ).sPub );
		FILEMAN->FlushDirCache( "Data/" );
	}
	// The order counts: VerifyPatch tries the game's own key before the general one.
	static std::vector<CStdString> KeyPaths() { return { "Data/Patch-Halcyra.rsa", "Data/Patch.rsa" }; }
	bool Install( const std::string &sPatch, Recorder &r )
	{
		std::unique_ptr<RageFileBasic> p = InMemory( sPatch );
		return ScreenArcadePatch::InstallPatch( *p, r );
	}
	// Reads on the host, past FILEMAN's cache. "(none)" tells a missing file from an empty one.
	// Zip entries keep their path below Data/patch, so "patch/old.txt" ends up as
	// Data/patch/patch/old.txt.
	std::string Installed( const std::string &sRel ) { return m_Root.Exists( "Data/patch/" + sRel ) ? m_Root.ReadFile( "Data/patch/" + sRel ) : "(none)"; }
};
}

// A missing key, or one of the right length that does not match, passes the turn to the next key.
// A key of another length ends the check: key "a" has 1024 bits and signs with 128 bytes, "short"
// has 512 bits and expects 64, and Data/Patch.rsa is not tried after it.
TEST_F( ArcadePatchChecks, SignatureIsCheckedAgainstEachKeyInTurn )
{
	const std::string sGood = SignedPatch( DefaultEntries() );
	std::string sFlipped = sGood;
	// Changes one bit and leaves the length alone, so the length check still passes and the
	// mismatch itself is reported.
	sFlipped[sFlipped.size() / 3] ^= 0x20;
	const struct
	{
		const char *szCase;
		std::string sPatch;
		const char *szHalcyra, *szPatch; // key names, null: no file
		bool bOK;
		// szStatus need only be part of the last status text; a null szLogged or szNotLogged skips
		// that log check.
		const char *szStatus, *szLogged, *szNotLogged;
	} aCases[] = {
		{ "first key another", sGood, "b", "a", true, "Patch signature verified.", "Attempting to verify with Data/Patch.rsa.", nullptr },
		{ "first key missing", sGood, nullptr, "a", true, "Patch signature verified.", "RSA key \"Data/Patch-Halcyra.rsa\" missing.", nullptr },
		{ "short key first", sGood, "short", "a", false, "Invalid signature length: got 128, expected 64", nullptr, "Attempting to verify with Data/Patch.rsa." },
		{ "flipped byte", sFlipped, nullptr, "a", false, "Patch signature verification failed:\nSignature mismatch\n\nThe patch file may be corrupt.", nullptr, nullptr },
		{ "60 bytes", sGood.substr( 0, 60 ), nullptr, "a", false, "Patch signature verification failed:\nunexpected end of file.", nullptr, nullptr },
		{ "no keys", sGood, nullptr, nullptr, false, "Patch signature verification failed:\nno signature keys available\n\nThe patch file may be corrupt.", nullptr, nullptr },
	};
	for( const auto &c: aCases )
	{
		SCOPED_TRACE( c.szCase );
		// Keys() leaves a file in place for a null name, so the keys of the case before must go
		// first.
		FILEMAN->Remove( "Data/Patch-Halcyra.rsa" );
		FILEMAN->Remove( "Data/Patch.rsa" );
		Keys( c.szHalcyra, c.szPatch );
		// m_Log gathers text over the whole test. Without this offset, the "short key first" case
		// would find the Data/Patch.rsa line logged by the first case.
		const int iLogBefore = (int) m_Log.Text().size();
		Recorder r;
		std::unique_ptr<RageFileBasic> p = InMemory( c.sPatch );
		EXPECT_EQ( ScreenArcadePatch::VerifyPatch( *p, KeyPaths(), r ), c.bOK );
		EXPECT_NE( r.m_sStatus.find( c.szStatus ), std::string::npos ) << r.m_sStatus;
		const std::string sLog = m_Log.Text().substr( iLogBefore );
		if( c.szLogged )
			EXPECT_NE( sLog.find( c.szLogged ), std::string::npos ) << sLog;
		if( c.szNotLogged )
			EXPECT_EQ( sLog.find( c.szNotLogged ), std::string::npos ) << sLog;
	}
	// Under 100 bytes the copy shows a whole percentage, not a division by 0.
	EXPECT_EQ( ScreenArcadePatch::CopyProgressText( 60, 60 ), "Copying patch (100%)\n\nPlease do not remove the USB Card." );
	EXPECT_EQ( ScreenArcadePatch::CopyProgressText( 0, 0 ), "Copying patch (100%)\n\nPlease do not remove the USB Card." );
	// Both sizes are beyond a signed 32-bit integer, so this holds only if the percentage is
	// worked out in wider numbers.
	EXPECT_EQ( ScreenArcadePatch::CopyProgressText( 3000000000ull, 6000000000ull ), "Copying patch (50%)\n\nPlease do not remove the USB Card." );
}

// The game name must match with its case, and more than one game name is accepted. Of the
// revisions only the installed one is refused: with 5 installed, both 4 and 6 pass.
TEST_F( ArcadePatchChecks, PatchXmlNamesTheGameAndANewRevision )
{
	// Runs the two steps in the machine's order. ReadPatchXml reports a failure through the
	// worker's status and CheckPatchInfo through its string; both come back in sWhy.
	const auto Check = [&]( const Entries &e, CStdString &sWhy ) {
		RageFileDriverZip zip;
		std::unique_ptr<RageFileBasic> p = InMemory( MakeStoredZip( e ) );
		EXPECT_TRUE( zip.Load( p.get() ) );
		Recorder r;
		ScreenArcadePatch::PatchInfo info;
		if( !ScreenArcadePatch::ReadPatchXml( zip, info, r ) )
		{
			sWhy = r.m_sStatus;
			return false;
		}
		return ScreenArcadePatch::CheckPatchInfo( info, sWhy );
	};
	CStdString sWhy;
	EXPECT_FALSE( Check( DefaultEntries( "halcyra" ), sWhy ) );
	EXPECT_EQ( sWhy, "revision is for another game\n(\"halcyra\")" );
	// Game and Revision are there but Message is not, and that is enough for "corrupt".
	EXPECT_FALSE( Check( { { "patch.xml", "<Patch><Game>Halcyra</Game><Revision>2</Revision></Patch>" } }, sWhy ) );
	EXPECT_EQ( sWhy, "Patch information check failed: patch.xml is corrupt." );
	EXPECT_FALSE( Check( { { "other.xml", "<Patch/>" } }, sWhy ) );
	EXPECT_EQ( sWhy, "Patch information check failed: could not open patch.xml." );
	EXPECT_TRUE( Check( DefaultEntries( "Orbital Sway 2", 1 ), sWhy ) ) << sWhy; // no patch installed: any revision

	// From here on revision 5 counts as installed, because GetRevision reads this file.
	m_Root.WriteFile( "Data/patch/patch.xml", PatchXml( "Halcyra", 5, "five" ) );
	FILEMAN->FlushDirCache( "Data/" );
	EXPECT_EQ( ScreenArcadePatch::GetRevision(), 5 );
	EXPECT_FALSE( Check( DefaultEntries( "Halcyra", 5 ), sWhy ) );
	EXPECT_EQ( sWhy, "patch revision (5) matches the machine revision." );
	EXPECT_TRUE( Check( DefaultEntries( "Halcyra", 4 ), sWhy ) ) << sWhy;
	EXPECT_TRUE( Check( DefaultEntries( "Halcyra", 6 ), sWhy ) ) << sWhy;
}

// The tool's check is the machine's: a signed patch the machine would
// refuse (another game, the installed revision) fails it.
TEST( ArcadePatchTool, CheckRunsTheMachinesWholeCheck )
{
	TestDir root;
	root.WriteFile( "Data/Patch.rsa", Key( "a" ).sPub );
	root.WriteFile( "Data/patch/patch.xml", PatchXml( "Halcyra", 5, "five" ) );
	// The output is compared whole, so a refusal must print its reason alone, without the line
	// about the verified signature.
	const struct { const char *szGame; int iRevision; int iExit; const char *szOut; } aCases[] = {
		{ "Halcyra", 6, 0, "Patch signature verified.\nGame: Halcyra\nRevision: 6\nMessage: Patch installed.\n" },
		{ "halcyra", 6, 1, "Cannot proceed: revision is for another game\n(\"halcyra\")\n" },
		{ "Halcyra", 5, 1, "Cannot proceed: patch revision (5) matches the machine revision.\n" },
	};
	for( const auto &c: aCases )
	{
		SCOPED_TRACE( c.szGame + std::to_string( c.iRevision ) );
		TestDir dir;
		dir.WriteFile( "p.zyn", SignedPatch( DefaultEntries( c.szGame, c.iRevision ) ) );
		// -1 is none of the expected exit codes, so a run that sets no code cannot pass.
		int iExit = -1;
		const std::string sOut = RunTool( "arcadetool", "patch check --root " + ShellQuote( root.HostPath() ) + " " +
			ShellQuote( dir.HostPath( "p.zyn" ) ), &iExit );
		EXPECT_EQ( iExit, c.iExit ) << sOut;
		EXPECT_EQ( sOut, c.szOut );
	}
}

TEST_F( ArcadePatchChecks, UnpackingStaysInsideThePatchFolder )
{
	// Puts a real key where the entry "../Patch.rsa" would land if its path were followed out of
	// the unpacking folder.
	Keys( nullptr, "a" );
	const std::string sKeyBefore = m_Root.ReadFile( "Data/Patch.rsa" );
	Entries e = DefaultEntries();
	e.push_back( { "../Patch.rsa", "evil" } );
	e.push_back( { "/x", "evil" } );
	// From Data/new-patch-unchecked/ the first ".." cancels "patch", the second leads to Data and
	// the third to the root, hence the check for escaped.txt there as well as in Data.
	e.push_back( { "patch/../../../escaped.txt", "evil" } );
	Recorder r;
	// The result is left open; what counts is where files land and that the unpacking folder is
	// gone afterwards.
	Install( MakeStoredZip( e ), r );
	EXPECT_EQ( m_Root.ReadFile( "Data/Patch.rsa" ), sKeyBefore );
	EXPECT_FALSE( m_Root.Exists( "x" ) );
	EXPECT_FALSE( m_Root.Exists( "Data/x" ) );
	EXPECT_FALSE( m_Root.Exists( "escaped.txt" ) );
	EXPECT_FALSE( m_Root.Exists( "Data/escaped.txt" ) );
	EXPECT_FALSE( m_Root.Exists( "Data/new-patch-unchecked" ) );
}

// Raises the write budget by 7 each round until an install succeeds, so writing breaks off at many
// different points. Each failed round must leave revision 3 in place, which is also the starting
// point of the next round.
TEST_F( ArcadePatchChecks, FailedWritesLeaveTheOldPatchWhole )
{
	Recorder r;
	ASSERT_TRUE( Install( MakeStoredZip( { { "patch.xml", PatchXml( "Halcyra", 3, "old" ) }, { "patch/old.txt", "old" } } ), r ) ) << r.m_sProgress;
	EXPECT_EQ( Installed( "patch/old.txt" ), "old" );
	const std::string sNew = MakeStoredZip( DefaultEntries() );
	bool bInstalled = false;
	for( int iBudget = 0; iBudget < 200 && !bInstalled; iBudget += 7 )
	{
		SCOPED_TRACE( iBudget );
		FailingFileDriver::SetWriteBudget( iBudget );
		Recorder rNew;
		bInstalled = Install( sNew, rNew );
		// Lifted right after the install, so the limit covers nothing else.
		FailingFileDriver::SetWriteBudget( -1 );
		if( bInstalled )
		{
			EXPECT_EQ( Installed( "patch/Data/x.txt" ), "x" );
			// The new patch replaces the folder instead of being merged into it, so a file found
			// only in the old patch must be gone.
			EXPECT_EQ( Installed( "patch/old.txt" ), "(none)" );
		}
		else
		{
			EXPECT_NE( rNew.m_sProgress.find( "Could not copy \"" ), std::string::npos ) << rNew.m_sProgress;
			EXPECT_EQ( Installed( "patch/old.txt" ), "old" );
			EXPECT_NE( Installed( "patch.xml" ).find( "<Revision>3</Revision>" ), std::string::npos );
		}
		EXPECT_FALSE( m_Root.Exists( "Data/new-patch-unchecked" ) );
		EXPECT_FALSE( m_Root.Exists( "Data/patch-previous" ) );
	}
	// If no budget below 200 is enough, the loop ends without an install and the success branch
	// has gone untested.
	EXPECT_TRUE( bInstalled );
}

// An old patch standing alone is put back; when both are there the new one stays and the old one
// is deleted.
TEST_F( ArcadePatchChecks, StartRepairsASwapCutShort )
{
	// After the first rename only the old patch, aside; after the second both.
	const struct { bool bPatch, bPrevious; const char *szMounted; } aCases[] = {
		{ false, true, "old" },
		{ true, true, "new" },
		{ true, false, "new" },
	};
	for( const auto &c: aCases )
	{
		SCOPED_TRACE( c.szMounted );
		if( c.bPrevious )
			m_Root.WriteFile( "Data/patch-previous/patch/which.txt", "old" );
		if( c.bPatch )
			m_Root.WriteFile( "Data/patch/patch/which.txt", "new" );
		// A half unpacked patch lies there in every case and must not be the one that gets
		// mounted.
		m_Root.WriteFile( "Data/new-patch-unchecked/patch/which.txt", "half" );
		FILEMAN->FlushDirCache( "Data/" );
		MountPatchData();
		EXPECT_EQ( Installed( "patch/which.txt" ), c.szMounted );
		EXPECT_FALSE( m_Root.Exists( "Data/patch-previous" ) );
		EXPECT_TRUE( m_Log.Has( "VFS: mounting Data/patch/patch/." ) );
		// Clears what this case left, so that a folder from it cannot decide the next one.
		DeleteRecursive( "Data/patch/" );
		DeleteRecursive( "Data/new-patch-unchecked/" );
		FILEMAN->FlushDirCache( "Data/" );
	}
}

// Every file differs between the two patches, so a mixture of them would show. The 300000-byte
// file makes each copy longer and gives the kill more chance to land inside it.
TEST_F( ArcadePatchChecks, KilledInstallsLeaveOneWholePatch )
{
	// Two patches whose files say which they are, installed in turn by a
	// child until it is killed; after the start's repair one of them is
	// there, whole.
	const std::string asPatch[2] = {
		MakeStoredZip( { { "patch.xml", PatchXml( "Halcyra", 2, "two" ) }, { "patch/which.txt", "two" }, { "patch/Data/big.bin", std::string( 300000, '2' ) } } ),
		MakeStoredZip( { { "patch.xml", PatchXml( "Halcyra", 3, "three" ) }, { "patch/which.txt", "three" }, { "patch/Data/big.bin", std::string( 300000, '3' ) } } ),
	};
	Recorder r;
	ASSERT_TRUE( Install( asPatch[0], r ) );
	// The fixed seed repeats the same delays on every run, though where in an install a kill lands
	// still depends on the machine.
	std::mt19937 rng( 75 );
	for( int iKill = 0; iKill < 8; ++iKill )
	{
		SCOPED_TRACE( iKill );
		const pid_t pid = fork();
		if( pid == 0 )
		{
			// The child stays in this loop until it is killed, so it does not return into the test
			// runner. Starting at 1 makes its first install differ from the patch already there.
			for( int i = 1;; ++i )
			{
				Recorder rChild;
				Install( asPatch[i % 2], rChild );
			}
		}
		ASSERT_GT( pid, 0 );
		// Waits from 20 ms to just under 220 ms.
		usleep( 20000 + rng() % 200000 );
		// SIGKILL cannot be caught, so no destructor or cleanup runs in the child, much as in a
		// power cut.
		kill( pid, SIGKILL );
		int iStatus = 0;
		// Waits until the child is really gone, so nothing changes the folders during the checks.
		waitpid( pid, &iStatus, 0 );
		// The child changed the disk from its own process, and this process's cache knows nothing
		// of that.
		FILEMAN->FlushDirCache( "/" );
		MountPatchData();
		const std::string sWhich = Installed( "patch/which.txt" );
		ASSERT_TRUE( sWhich == "two" || sWhich == "three" ) << sWhich;
		EXPECT_NE( Installed( "patch.xml" ).find( sWhich == "two" ? "<Revision>2</Revision>" : "<Revision>3</Revision>" ), std::string::npos );
		EXPECT_EQ( Installed( "patch/Data/big.bin" ), std::string( 300000, sWhich == "two" ? '2' : '3' ) );
		EXPECT_FALSE( m_Root.Exists( "Data/patch-previous" ) );
	}
}
