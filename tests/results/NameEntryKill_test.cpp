// Slow: 75: a save killed before each of its file steps, every kill in an engine of its own
#include "core/global.h"
#include "NameEntryTestSupport.h"
#include "config/PrefsManager.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "themes/LuaManager.h"
#include "results/ScreenNameEntryTraditional.h"
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace NameEntryTest;

// The engine in a child process spells "AB" on the letter wheel and ends
// the game, which saves both profiles; it is killed before each file step
// of that save in turn, and at random moments from the OK press on. After
// every kill both profiles load from their own folder and hold either the
// state from before the game or the record "AB".
namespace
{
int g_iReport = -1, g_iKillAtStep = -1, g_iStep = 0;

void OnFileStep( const char *szStep, const CStdString &sPath )
{
	++g_iStep;
	dprintf( g_iReport, "step %d %s %s\n", g_iStep, szStep, sPath.c_str() );
	if( g_iStep == g_iKillAtStep )
		raise( SIGKILL );
}

// Never returns. Its user data folder is left for the parent to look at.
void Child( int iReport, int iKillAtStep, bool bSign )
{
	g_iReport = iReport;
	g_iKillAtStep = iKillAtStep;
	MenuHarness *h = new MenuHarness( { "SN::Fallback=ScreenNameEntryTraditional", "SN::NextScreen=SNext", "SNext::Class=ScreenRecording" },
		{ bSign ? "SignProfileData=1" : "SignProfileData=0" } );
	dprintf( iReport, "home %s\n", h->Home().HostPath().c_str() );
	LoadLocalProfile();
	// A machine that has run before: its profile is on disk too.
	PROFILEMAN->SaveMachineProfile();
	Join( PLAYER_1 );
	GAMESTATE->BeginGame();
	AddStage( PLAYER_1, 1000 );
	h->Show( "SN", 40 );
	for( MenuButton mb: { MENU_BUTTON_START, MENU_BUTTON_RIGHT, MENU_BUTTON_START, MENU_BUTTON_LEFT, MENU_BUTTON_LEFT, MENU_BUTTON_START } )
	{
		h->Press( PLAYER_1, mb );
		h->Frames( 2 );
	}
	dprintf( iReport, "ok\n" );
	SetFileWriteStepFn( OnFileStep );
	h->Frames( 30 );
	GAMESTATE->EndGame();
	h->Frames( 30 );
	dprintf( iReport, "done\n" );
	_exit( 0 );
}

struct ChildRun
{
	std::string sReport, sHome;
	bool bKilled = false;
};

struct StartedChild
{
	pid_t pid;
	int iFd;
};

// iKillAtStep -1: to the end.
StartedChild StartChild( int iKillAtStep, bool bSign )
{
	int aPipe[2];
	EXPECT_EQ( pipe( aPipe ), 0 );
	const pid_t pid = fork();
	if( pid == 0 )
	{
		close( aPipe[0] );
		Child( aPipe[1], iKillAtStep, bSign );
	}
	close( aPipe[1] );
	return { pid, aPipe[0] };
}

// Reads the child's report to its end; with iKillAfterOkUS set it is killed
// that long after the OK press.
ChildRun FinishChild( StartedChild child, int iKillAfterOkUS = -1 )
{
	ChildRun run;
	char buf[4096];
	ssize_t n;
	bool bSentKill = false;
	while( ( n = read( child.iFd, buf, sizeof( buf ) ) ) > 0 )
	{
		run.sReport.append( buf, n );
		if( iKillAfterOkUS >= 0 && !bSentKill && run.sReport.find( "ok\n" ) != std::string::npos )
		{
			usleep( iKillAfterOkUS );
			kill( child.pid, SIGKILL );
			bSentKill = true;
		}
	}
	close( child.iFd );
	int iStatus = 0;
	waitpid( child.pid, &iStatus, 0 );
	run.bKilled = WIFSIGNALED( iStatus ) && WTERMSIG( iStatus ) == SIGKILL;
	const size_t iHome = run.sReport.find( "home " );
	if( iHome != std::string::npos )
		run.sHome = run.sReport.substr( iHome + 5, run.sReport.find( '\n', iHome ) - iHome - 5 );
	return run;
}

ChildRun RunChild( int iKillAtStep, bool bSign, int iKillAfterOkUS = -1 )
{
	return FinishChild( StartChild( iKillAtStep, bSign ), iKillAfterOkUS );
}

// The profile in the folder loads whole from the folder itself, and its
// name and record are either those from before the game or "AB"; what it
// holds is returned ("before", "AB", or "name only" when the save was cut
// between Editable.ini and Stats.xml).
std::string CheckProfile( const ChildRun &run, const char *szDir, bool bSign )
{
	SCOPED_TRACE( szDir );
	LogCapture log;
	ScopedFileManager fileman;
	PrefsManager prefs;
	PREFSMAN = &prefs;
	prefs.m_bSignProfileData.Set( bSign );
	std::unique_ptr<LuaManager> pLua( new LuaManager );
	FILEMAN->Mount( "dir", run.sHome, "/" );
	Profile pro;
	pro.SetTreatAsMachine( CStdString( szDir ).find( "MachineProfile" ) != CStdString::npos );
	const Profile::LoadResult res = pro.LoadAllFromDir( szDir, bSign );
	PREFSMAN = nullptr;
	EXPECT_EQ( res, Profile::success ) << run.sReport;
	const CStdString sName = pro.m_sLastUsedHighScoreName;
	EXPECT_TRUE( sName == "" || sName == "AB" ) << sName;
	int iRecordsAB = 0, iOthers = 0;
	for( const auto &song: pro.m_SongHighScores )
		for( const auto &steps: song.second.m_StepsHighScores )
			for( const HighScore &hs: steps.second.vHighScores )
				( hs.m_sName == "AB" && hs.m_iScore == 1000 ? iRecordsAB : iOthers )++;
	EXPECT_EQ( iOthers, 0 ) << run.sReport;
	EXPECT_LE( iRecordsAB, 1 );
	return iRecordsAB ? "AB" : sName == "AB" ? "name only" : "before";
}

int CountSteps( const std::string &sReport )
{
	int iSteps = 0;
	for( size_t i = sReport.find( "step " ); i != std::string::npos; i = sReport.find( "step ", i + 1 ) )
		++iSteps;
	return iSteps;
}

void KillAtEveryStep( bool bSign )
{
	const ChildRun whole = RunChild( -1, bSign );
	ASSERT_FALSE( whole.bKilled );
	ASSERT_NE( whole.sReport.find( "done" ), std::string::npos ) << whole.sReport;
	EXPECT_EQ( CheckProfile( whole, "Data/LocalProfiles/00000000/", bSign ), "AB" );
	EXPECT_EQ( CheckProfile( whole, "Data/MachineProfile/", false ), "AB" );
	std::filesystem::remove_all( whole.sHome );

	// Each of these steps is announced: a save that skipped one would not
	// be tested at that point.
	for( const char *szStep: { " open ", " write half ", " flush ", " move ", " mkdir " } )
		EXPECT_NE( whole.sReport.find( szStep ), std::string::npos ) << szStep;
	if( bSign )
		EXPECT_NE( whole.sReport.find( " sign " ), std::string::npos );

	const int iSteps = CountSteps( whole.sReport );
	ASSERT_GT( iSteps, 10 );
	std::set<std::string> setSeen;
	// A few children at a time: most of each run is start-up and syncs.
	const int BATCH = 4;
	for( int iFirst = 1; iFirst <= iSteps; iFirst += BATCH )
	{
		std::vector<StartedChild> vChildren;
		for( int iStep = iFirst; iStep < iFirst + BATCH && iStep <= iSteps; ++iStep )
			vChildren.push_back( StartChild( iStep, bSign ) );
		for( size_t i = 0; i < vChildren.size(); ++i )
		{
			SCOPED_TRACE( "killed before step " + std::to_string( iFirst + i ) );
			const ChildRun run = FinishChild( vChildren[i] );
			EXPECT_TRUE( run.bKilled ) << run.sReport;
			ASSERT_FALSE( run.sHome.empty() );
			setSeen.insert( CheckProfile( run, "Data/LocalProfiles/00000000/", bSign ) );
			setSeen.insert( CheckProfile( run, "Data/MachineProfile/", false ) );
			std::filesystem::remove_all( run.sHome );
		}
	}
	// The kills fell before, inside and after the save.
	EXPECT_TRUE( setSeen.count( "before" ) && setSeen.count( "AB" ) );
}
}

TEST( NameEntryKill, KilledBeforeEachFileStepOfTheSave )
{
	KillAtEveryStep( false );
}

TEST( NameEntryKill, KilledBeforeEachFileStepOfASignedSave )
{
	KillAtEveryStep( true );
}

// Kills at random moments from the OK press to the exit, spread over the
// time a whole run takes there.
TEST( NameEntryKill, KilledAtRandomMoments )
{
	const auto tStart = std::chrono::steady_clock::now();
	const ChildRun whole = RunChild( -1, false );
	const int iRunUS = (int) std::chrono::duration_cast<std::chrono::microseconds>( std::chrono::steady_clock::now() - tStart ).count();
	std::filesystem::remove_all( whole.sHome );
	const unsigned iSeed = (unsigned) time( nullptr );
	SCOPED_TRACE( "seed " + std::to_string( iSeed ) );
	std::mt19937 rng( iSeed );
	for( int i = 0; i < 6; ++i )
	{
		// The start-up before the OK press takes most of a run.
		const int iAfterOkUS = std::uniform_int_distribution<int>( 0, std::max( 1, iRunUS / 3 ) )( rng );
		SCOPED_TRACE( "killed " + std::to_string( iAfterOkUS ) + " us after OK" );
		const ChildRun run = RunChild( -1, false, iAfterOkUS );
		ASSERT_FALSE( run.sHome.empty() );
		CheckProfile( run, "Data/LocalProfiles/00000000/", false );
		CheckProfile( run, "Data/MachineProfile/", false );
		std::filesystem::remove_all( run.sHome );
	}
}
