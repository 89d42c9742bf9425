// gametool: profile folders from a shell. "load" and "verify" report what a
// load finds, "roundtrip" whether a save of it reads back to the same bytes,
// and "churn" saves over and over so that a test can kill it mid-save.

#include "CoreTool.h"
#include "core/global.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "crypto/CryptManager.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "ToolHost.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/GameManager.h"
#include "gamestate/Profile.h"
#include "themes/LuaManager.h"
#include <cstdio>
#include <memory>

namespace
{
const char *const PROFILE_USAGE = "profile [--root DIR] [--args \"--Name=value ...\"] load|roundtrip|verify PROFILEDIR [--machine] [--scores]   "
	"result, flags, name and counts of a load (verify: signatures required); roundtrip: also saves to memory and compares; "
	"--scores: the last-used name and every list's entries with name, score and date | "
	"profile [--root DIR] churn PROFILEDIR [--sign] [--count N]   loads, changes and saves in a loop, printing \"saved N\" after each save";

// The base folder at "/" (its "Data/" holds the keys and preferences), the
// preferences, signatures and a Lua state for the themes' table.
class ProfileEnvironment
{
public:
	// The order matters. The command line is set first, then the file manager is published and
	// mounted, because ReadPrefsFromDisk goes through the engine's file system. CryptManager and
	// LuaManager are made last, when FILEMAN and PREFSMAN already point at live objects.
	explicit ProfileEnvironment( const EngineOptions &opt ): m_FileMan( "gametool" )
	{
		opt.SetCommandLine();
		FILEMAN = &m_FileMan;
		FILEMAN->Mount( "dir", opt.m_sRoot, "/" );
		// The roundtrip verb saves below this mount, so its trial saves never land in the profile
		// folder it was given.
		FILEMAN->Mount( "mem", "", "/@mem" );
		PREFSMAN = &m_Prefs;
		m_Prefs.ReadPrefsFromDisk();
		m_pCrypt.reset( new CryptManager );
		CRYPTMAN = m_pCrypt.get();
		m_pLua.reset( new LuaManager );
	}
	// Lua and crypt go while the preferences and the files are still published. The two globals
	// are then cleared before the members behind them are destroyed, which happens after this
	// body, in reverse order of declaration.
	~ProfileEnvironment()
	{
		m_pLua.reset();
		CRYPTMAN = nullptr;
		m_pCrypt.reset();
		PREFSMAN = nullptr;
		FILEMAN = nullptr;
	}

private:
	// Members are built in this order, before the constructor's body runs, so m_FileMan outlives
	// the other three.
	RageFileManager m_FileMan;
	PrefsManager m_Prefs;
	// These two are pointers so that they can be made inside the constructor's body, after the
	// globals are set.
	std::unique_ptr<CryptManager> m_pCrypt;
	std::unique_ptr<LuaManager> m_pLua;
};

const char *ResultName( Profile::LoadResult r )
{
	switch( r )
	{
	case Profile::success: return "success";
	case Profile::failed_no_profile: return "failed_no_profile";
	case Profile::failed_tampered: return "failed_tampered";
	}
	return "?";
}

// The engine's profile calls here are given folders that end in a slash. "a" becomes "a/", "a/"
// stays as it is, and an empty string becomes "/", the root.
CStdString WithSlash( CStdString s )
{
	if( s.empty() || s.Right( 1 ) != "/" )
		s += "/";
	return s;
}

// This also runs after a failed load and then shows whatever the load left in the profile. Charts
// are summed over the songs: two songs with one and three chart lists print "songs 2 charts 4".
// For courses it counts trail lists, not the scores in them.
void PrintProfile( const Profile &pro, Profile::LoadResult r )
{
	size_t iSongLists = 0, iSongScores = 0, iCourseLists = 0;
	for( const auto &song: pro.m_SongHighScores )
		for( const auto &steps: song.second.m_StepsHighScores )
		{
			++iSongLists;
			iSongScores += steps.second.vHighScores.size();
		}
	for( const auto &course: pro.m_CourseHighScores )
		iCourseLists += course.second.m_TrailHighScores.size();
	printf( "result %s\n", ResultName( r ) );
	printf( "name \"%s\"\n", pro.m_sDisplayName.c_str() );
	printf( "guid %s\n", pro.m_sGuid.c_str() );
	printf( "plays %d\n", pro.m_iTotalPlays );
	printf( "songs %zu charts %zu scores %zu courses %zu trails %zu\n", pro.m_SongHighScores.size(), iSongLists, iSongScores,
		pro.m_CourseHighScores.size(), iCourseLists );
	printf( "screenshots %zu recent %zu %zu calorie-days %zu\n", pro.m_vScreenshots.size(), pro.m_RecentSongScores.size(),
		pro.m_RecentCourseScores.size(), pro.m_mapDayToCaloriesBurned.size() );
}

// One line per entry: "score SONG CHART #RANK "NAME" SCORE DATE".
void PrintScores( const Profile &pro )
{
	printf( "last name \"%s\"\n", pro.m_sLastUsedHighScoreName.c_str() );
	// Ranks are list positions counted from 1. A list without entries prints nothing, although
	// PrintProfile still counts it as a chart or trail.
	auto Print = []( const CStdString &sWhat, const HighScoreList &hsl ) {
		for( size_t i = 0; i < hsl.vHighScores.size(); ++i )
		{
			const HighScore &hs = hsl.vHighScores[i];
			printf( "score %s #%zu \"%s\" %d %s\n", sWhat.c_str(), i + 1, hs.m_sName.c_str(), hs.m_iScore, hs.m_DateTime.GetString().c_str() );
		}
	};
	for( const auto &song: pro.m_SongHighScores )
		for( const auto &steps: song.second.m_StepsHighScores )
			Print( ssprintf( "%s %s-%s", song.first.ToString().c_str(), GameManager::StepsTypeToString( steps.first.m_StepsType ).c_str(),
				DifficultyToString( steps.first.m_Difficulty ).c_str() ), steps.second );
	for( const auto &course: pro.m_CourseHighScores )
		for( const auto &trail: course.second.m_TrailHighScores )
			Print( course.first.ToString() + " " + trail.first.ToString(), trail.second );
}

// Each round loads into a fresh Profile, so the play count continues from what is on disk and not
// from memory. Only failed_tampered stops the loop; failed_no_profile goes on, so an empty folder
// gets its first profile from the save. A negative iCount never ends by itself, and 0 returns at
// once with success.
int Churn( const CStdString &sDir, bool bSign, int iCount )
{
	for( int i = 1; iCount < 0 || i <= iCount; ++i )
	{
		Profile pro;
		const Profile::LoadResult r = pro.LoadAllFromDir( sDir, bSign );
		if( r == Profile::failed_tampered )
		{
			fprintf( stderr, "load %d: %s\n", i, ResultName( r ) );
			return 1;
		}
		// Enough change per round that every file is rewritten.
		++pro.m_iTotalPlays;
		// Both values follow from the play count just raised: at 1234 plays the name is "Churn234"
		// and the toasties are 3702. A reader of the folder can therefore check the fields against
		// each other.
		pro.m_sDisplayName = ssprintf( "Churn%d", pro.m_iTotalPlays % 1000 );
		pro.m_iNumToasties = pro.m_iTotalPlays * 3;
		if( !pro.SaveAllToDir( sDir, bSign ) )
		{
			fprintf( stderr, "save %d failed\n", i );
			return 1;
		}
		printf( "saved %d\n", pro.m_iTotalPlays );
		// Output to a pipe is buffered. Without the flush, a kill would lose the "saved" lines of
		// saves that had already finished.
		fflush( stdout );
	}
	return 0;
}

int ProfileCmd( const std::vector<std::string> &argsIn )
{
	// Parse works on a copy and takes the engine's own options out of it, so that the verb is then
	// args[0] and the folder args[1].
	std::vector<std::string> args = argsIn;
	EngineOptions opt;
	opt.Parse( args );
	if( args.size() < 2 )
		return CoreToolUsage( PROFILE_USAGE );
	const std::string sVerb = args[0];
	bool bMachine = false, bSign = false, bScores = false;
	// Stays negative without --count, which Churn takes as no limit.
	int iCount = -1;
	for( size_t i = 2; i < args.size(); ++i )
	{
		if( args[i] == "--machine" )
			bMachine = true;
		else if( args[i] == "--scores" )
			bScores = true;
		else if( args[i] == "--sign" )
			bSign = true;
		else if( args[i] == "--count" && i + 1 < args.size() )
			iCount = atoi( args[++i].c_str() );
		else
			return CoreToolUsage( PROFILE_USAGE );
	}
	CStdString sError;
	if( !opt.CheckRoot( sError ) )
	{
		fprintf( stderr, "%s\n", sError.c_str() );
		return 1;
	}
	// Declared before any Profile in this function, so it is destroyed after them and the engine
	// globals are there for the profile's whole life.
	ProfileEnvironment env( opt );
	const CStdString sDir = WithSlash( args[1] );
	if( sVerb == "churn" )
	{
		if( bSign )
			PREFSMAN->m_bSignProfileData.Set( true );
		return Churn( sDir, bSign, iCount );
	}
	if( sVerb != "load" && sVerb != "roundtrip" && sVerb != "verify" )
		return CoreToolUsage( PROFILE_USAGE );

	const bool bVerify = sVerb == "verify";
	// Set after the environment has read the preferences from disk, so this value replaces the
	// stored one. The load below is also told to require signatures.
	if( bVerify )
		PREFSMAN->m_bSignProfileData.Set( true );
	Profile pro;
	pro.SetTreatAsMachine( bMachine );
	const Profile::LoadResult r = pro.LoadAllFromDir( sDir, bVerify );
	PrintProfile( pro, r );
	if( bScores )
		PrintScores( pro );
	// load and verify end here. A roundtrip goes on only from a successful load, since otherwise
	// there is nothing meaningful to compare.
	if( sVerb != "roundtrip" || r != Profile::success )
		return r == Profile::success ? 0 : 1;

	// Two saves through a reload must agree byte for byte.
	CStdString asXml[2];
	// Round 0 saves the profile from the given folder to "/@mem/0/" and replaces it with what
	// reads back; round 1 saves that copy to "/@mem/1/". So asXml[0] comes from the original and
	// asXml[1] from its reload, and anything lost or reordered on the way shows up as a
	// difference. Only Stats.xml is compared; the editable data just has to save.
	for( int i = 0; i < 2; ++i )
	{
		const CStdString sTo = ssprintf( "/@mem/%d/", i );
		if( !pro.SaveEditableDataToDir( sTo ) || !pro.SaveStatsXmlToDir( sTo, false ) || !GetFileContents( sTo + "Stats.xml", asXml[i] ) )
		{
			fprintf( stderr, "save to memory failed\n" );
			return 1;
		}
		pro = Profile();
		// Assigning a new Profile drops the machine setting, so it is set again before the reload.
		pro.SetTreatAsMachine( bMachine );
		if( pro.LoadAllFromDir( sTo, false ) != Profile::success )
		{
			printf( "roundtrip reload failed\n" );
			return 1;
		}
	}
	printf( "roundtrip %s\n", asXml[0] == asXml[1] ? "same" : "differs" );
	return asXml[0] == asXml[1] ? 0 : 1;
}

const CoreToolCommand g_Profile( "profile", PROFILE_USAGE, ProfileCmd );
}
