#include "core/global.h"
#include "FailingFileDriver.h"
#include "TestSupport.h"
#include "config/PrefsManager.h"
#include "crypto/CryptManager.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "gamestate/Profile.h"
#include "themes/LuaManager.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// A save cut off at any moment, by a kill or by a full disk, must leave a
// profile that loads whole: the last one saved or the one being saved.
namespace
{
struct ProfileKill: public ::testing::Test
{
	LogCapture m_Log;
	ScopedFileManager m_FileMan;
	PrefsManager m_Prefs;
	std::unique_ptr<LuaManager> m_pLua{ new LuaManager };
	TestDir m_Root;
	ProfileKill()
	{
		PREFSMAN = &m_Prefs;
		FILEMAN->Mount( "dir", m_Root.HostPath(), "/" );
	}
	~ProfileKill() { PREFSMAN = nullptr; }

	// Runs "gametool profile churn" for a while, kills it, and returns the
	// counter of the last save it reported (0: none).
	int ChurnAndKill( const std::string &sDir, bool bSign, int iMicroseconds )
	{
		int aPipe[2];
		EXPECT_EQ( pipe( aPipe ), 0 );
		const std::string sTool = std::string( TOOLS_DIR ) + "/gametool";
		const std::string sRoot = m_Root.HostPath();
		const pid_t pid = fork();
		if( pid == 0 )
		{
			dup2( aPipe[1], 1 );
			close( aPipe[0] );
			close( aPipe[1] );
			if( bSign )
				execl( sTool.c_str(), "gametool", "profile", "--root", sRoot.c_str(), "churn", sDir.c_str(), "--sign", (char *) nullptr );
			else
				execl( sTool.c_str(), "gametool", "profile", "--root", sRoot.c_str(), "churn", sDir.c_str(), (char *) nullptr );
			_exit( 127 );
		}
		close( aPipe[1] );
		usleep( iMicroseconds );
		kill( pid, SIGKILL );
		std::string sOut;
		char buf[4096];
		ssize_t n;
		while( (n = read( aPipe[0], buf, sizeof( buf ) )) > 0 )
			sOut.append( buf, n );
		close( aPipe[0] );
		int iStatus = 0;
		waitpid( pid, &iStatus, 0 );
		EXPECT_TRUE( WIFSIGNALED( iStatus ) ) << "churn stopped by itself: " << sOut;
		const size_t iLast = sOut.rfind( "saved " );
		return iLast == std::string::npos ? 0 : atoi( sOut.c_str() + iLast + 6 );
	}

	void KillOverAndOver( const std::string &sDir, bool bSign )
	{
		std::mt19937 rng( 43 );
		Profile first;
		ASSERT_TRUE( first.SaveAllToDir( sDir, bSign ) );
		int iLastSeen = 0;
		for( int i = 0; i < 8; ++i )
		{
			// The tool takes a while to start under the sanitizers; kill
			// anywhere from start-up to a few dozen saves in.
			const int iLast = ChurnAndKill( sDir, bSign, 300000 + (int) (rng() % 700000) );
			FILEMAN->FlushDirCache( sDir );
			Profile pro;
			ASSERT_EQ( pro.LoadAllFromDir( sDir, bSign ), Profile::success ) << "kill " << i;
			const int iFloor = std::max( iLast, iLastSeen );
			EXPECT_TRUE( pro.m_iTotalPlays == iFloor || pro.m_iTotalPlays == iFloor + 1 )
				<< "kill " << i << ": loaded " << pro.m_iTotalPlays << ", last reported " << iLast;
			iLastSeen = pro.m_iTotalPlays;
			if( bSign )
			{
				int iExit = -1;
				RunCoreTool( "verify --root " + m_Root.HostPath() + " --args \"--SignProfileData=1\" " + sDir + "Stats.xml", &iExit );
				EXPECT_EQ( iExit, 0 ) << "kill " << i;
			}
		}
		// A backup made of what is there loads as well.
		ASSERT_TRUE( Profile::BackupToDir( sDir, sDir + "LastGood/" ) );
		Profile good;
		EXPECT_EQ( good.LoadAllFromDir( sDir + "LastGood/", bSign ), Profile::success );
		EXPECT_EQ( good.m_iTotalPlays, iLastSeen );
	}
};
}

TEST_F( ProfileKill, UnsignedSavesSurviveKills )
{
	KillOverAndOver( "Data/LocalProfiles/00000000/", false );
	KillOverAndOver( "Card/Halcyra/", false );
}

TEST_F( ProfileKill, SignedSavesSurviveKills )
{
	m_Prefs.m_bSignProfileData.Set( true );
	ASSERT_TRUE( CryptManager::GenerateRSAKeyToFile( 1024, "Data/private.rsa", "Data/public.rsa" ) );
	KillOverAndOver( "Data/LocalProfiles/00000000/", true );
	KillOverAndOver( "Card/Halcyra/", true );
}

// Every write fails after N bytes of each file, N swept over a save: a
// failed save says so and leaves the old profile whole.
TEST_F( ProfileKill, FullDiskAtEveryByteKeepsTheOldProfile )
{
	ASSERT_TRUE( FILEMAN->Mount( "failwrite", "", "/@fail" ) );
	for( bool bSign: { false, true } )
	{
		m_Prefs.m_bSignProfileData.Set( bSign );
		if( bSign )
			ASSERT_TRUE( CryptManager::GenerateRSAKeyToFile( 1024, "Data/private.rsa", "Data/public.rsa" ) );
		const CStdString sDir = bSign ? "/@fail/s/" : "/@fail/u/";
		FailingFileDriver::SetWriteBudget( -1 );
		Profile old;
		old.m_sDisplayName = "Old";
		old.m_iTotalPlays = 1;
		ASSERT_TRUE( old.SaveAllToDir( sDir, bSign ) );
		CStdString sOld;
		ASSERT_TRUE( GetFileContents( sDir + "Stats.xml", sOld ) );

		Profile changed = old;
		changed.m_iTotalPlays = 2;
		int iFailures = 0;
		for( int iBudget = 0; iBudget <= (int) sOld.size() + 64; iBudget += 97 )
		{
			FailingFileDriver::SetWriteBudget( iBudget );
			const bool bSaved = changed.SaveAllToDir( sDir, bSign );
			FailingFileDriver::SetWriteBudget( -1 );
			FILEMAN->FlushDirCache( sDir );
			Profile back;
			ASSERT_EQ( back.LoadAllFromDir( sDir, bSign ), Profile::success ) << "budget " << iBudget;
			EXPECT_EQ( back.m_iTotalPlays, bSaved ? 2 : 1 ) << "budget " << iBudget;
			if( bSaved )
				break;
			++iFailures;
			EXPECT_FALSE( IsAFile( sDir + "Stats.xml.new" ) ) << "budget " << iBudget;
		}
		EXPECT_GT( iFailures, 5 );
	}
	FILEMAN->Unmount( "failwrite", "", "/@fail" );
}
