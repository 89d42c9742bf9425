/*
 * Turns a Profile into the XML tree of a Stats file and back. WriteStatsXml streams the sections
 * into an XmlSink, and SaveStatsXmlCreateNode feeds that same writer into a tree builder, so the
 * format is written down in one place. Loading starts at LoadStatsXmlFromNode, which checks the
 * root's name and hands each section it finds to its own loader. The loaders skip entries they
 * can't use and add to what the profile already holds, so loading twice into one profile without
 * clearing it would double its lists of screenshots and recent scores. Names are the contract
 * between the two halves: an element renamed in a writer must be renamed in its loader too.
 */
#include "core/global.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileValues.h"
#include "gamestate/PlayerOptions.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "config/XmlFile.h"
#include "config/XmlTreeBuilder.h"
#include "config/XmlWriter.h"
#include "core/RageLog.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "songs/Course.h"
#include "songs/SongManager.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include "themes/LuaTable.h"
#include <lua.hpp>

using namespace ProfileValues;

// A macro rather than a function, so that __FILE__ and __LINE__ name the check that failed and not
// a shared helper.
#define WARN_PARSER LOG->Warn( "Error parsing file at %s:%d", __FILE__, __LINE__ )
// Must stand directly in the body of the loop whose entry it skips. Bare braces are used because a
// do/while(0) wrapper would swallow the continue. The semicolon after a use is then an empty
// statement, so such an if can't be followed by an else.
#define WARN_AND_CONTINUE { WARN_PARSER; continue; }
// The text from the file is passed as an argument for %s, never as the format itself, so a percent
// sign in it does no harm. The temporary string lives until the end of the whole Warn call.
#define WARN_PARSER_M( m ) LOG->Warn( "Error parsing file at %s:%d: %s", __FILE__, __LINE__, CStdString( m ).c_str() )
#define WARN_AND_CONTINUE_M( m ) { WARN_PARSER_M( m ); continue; }

namespace
{
// Hooks that let the rest of the program supply themes' speeds, the game's name and coin counts.
// They are shared by all profiles and null until set, so the code here tests them before calling:
// without them the speed check is skipped and coin data are left out.
Profile::ThemeSpeedModsFn g_pThemeSpeedMods = nullptr;
Profile::CurrentGameNameFn g_pCurrentGameName = nullptr;
Profile::CoinCountsFn g_pCoinCounts = nullptr;

// Profile data are data: far more than any table literal needs is an error.
const int DATA_INSTRUCTION_LIMIT = 1000000;
// What building the table may add to the Lua state: the instruction limit
// does not see string building in C ("x"):rep(2^30).
const size_t DATA_MEMORY_BUDGET = 16 << 20;
// Called by Lua once the instruction count set in UnserializeData is used up. luaL_error doesn't
// return: it unwinds the running chunk, which is how an endless loop in the data is stopped.
void DataHook( lua_State *L, lua_Debug * ) { luaL_error( L, "instruction limit reached" ); }

// Writes one child for each count that isn't zero, named by pfnName. For example, counts {0, 3, 0}
// named by MeterName give a single element Meter1 with the value 3. The group element is written
// even when it ends up empty.
template<class T> void WriteCounts( XmlSink &sink, const char *szName, const int *pCounts, int iCount, CStdString (*pfnName)( T ) )
{
	sink.StartElement( szName );
	for( int i = 0; i < iCount; ++i )
		if( pCounts[i] != 0 )
			sink.Element( pfnName( (T) i ), pCounts[i] );
	sink.EndElement();
}

// The counterpart of WriteCounts: it must be given the same group name and the same pfnName, since
// the names are the only link between an element and its index. Only names for 0 to iCount - 1 are
// looked up, so a stray child can't write outside the array. A missing group leaves the array as
// it was.
template<class T> void ReadCounts( const XmlNode *pParent, const char *szName, int *pCounts, int iCount, CStdString (*pfnName)( T ) )
{
	const XmlNode *p = pParent->GetChild( szName );
	if( p == nullptr )
		return;
	for( int i = 0; i < iCount; ++i )
		GetChildInt( p, pfnName( (T) i ), pCounts[i] );
}

// The prefix is needed because an XML element name can't begin with a digit.
CStdString MeterName( int i ) { return ssprintf( "Meter%d", i ); }
CStdString GradeName( Grade g ) { return GradeToString( g ); }
}

void Profile::SetThemeSpeedModsFn( ThemeSpeedModsFn fn ) { g_pThemeSpeedMods = fn; }
void Profile::SetCurrentGameNameFn( CurrentGameNameFn fn ) { g_pCurrentGameName = fn; }
void Profile::SetCoinCountsFn( CoinCountsFn fn ) { g_pCoinCounts = fn; }

namespace
{
// Unlike WriteCounts, this writes zero counts too, so a group has a fixed set of children. If the
// hook is unset or returns false, the whole element is left out rather than written with made-up
// zeros.
void WriteCoinCounts( XmlSink &sink, const char *szName, bool bServiceCredits )
{
	Profile::CoinCounts c;
	if( g_pCoinCounts == nullptr || !g_pCoinCounts( bServiceCredits, c ) )
		return;
	sink.StartElement( szName );
	// The order of the names is the order of the counts: index 0 of m_iLastDays is written as
	// Today and index 6 as Day6Ago.
	static const char *const szDays[7] = { "Today", "Yesterday", "Day2Ago", "Day3Ago", "Day4Ago", "Day5Ago", "Day6Ago" };
	static const char *const szWeekdays[7] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
	auto WriteNamed = [&sink]( const char *szGroup, const char *const *pNames, const int *pCounts, int iCount ) {
		sink.StartElement( szGroup );
		for( int i = 0; i < iCount; ++i )
			sink.Element( pNames[i], pCounts[i] );
		sink.EndElement();
	};
	WriteNamed( "LastDays", szDays, c.m_iLastDays, 7 );
	sink.StartElement( "LastWeeks" );
	// The first two weeks have names of their own and the rest are numbered by index: 0 is
	// ThisWeek, 1 is LastWeek, 2 is Week02Ago and 51 is Week51Ago. The explicit CStdString gives
	// the branches of the conditional one common type.
	for( int i = 0; i < 52; ++i )
		sink.Element( i == 0 ? CStdString( "ThisWeek" ) : i == 1 ? CStdString( "LastWeek" ) : ssprintf( "Week%02dAgo", i ), c.m_iLastWeeks[i] );
	sink.EndElement();
	WriteNamed( "DayOfWeek", szWeekdays, c.m_iDayOfWeek, 7 );
	sink.StartElement( "Hour" );
	for( int i = 0; i < 24; ++i )
		sink.Element( ssprintf( "Hour%02d", i ), c.m_iHour[i] );
	sink.EndElement();
	sink.EndElement();
}
}

// Gives the player's Lua table as text for the "Data" element. The text is empty when there is no
// Lua or when no global function named Serialize is defined at that moment, so scripts must have
// defined it before a profile is saved.
CStdString Profile::SerializeData() const
{
	if( !LUA )
		return CStdString();
	lua_State *L = LUA->Get();
	lua_getglobal( L, "Serialize" );
	const bool bHave = lua_isfunction( L, -1 );
	lua_pop( L, 1 );
	LUA->Release( L );
	if( !bHave )
		return CStdString();
	// A table never asked for is the empty one it stands for.
	return m_pData ? m_pData->Serialize() : LuaTable().Serialize();
}

// Runs the saved text as a Lua chunk and keeps the table it returns. Since the text comes from a
// file, it runs with an empty environment, an instruction limit and a memory limit.
void Profile::UnserializeData( const CStdString &sText )
{
	if( !LUA )
		return;
	// Replaced before anything can fail, so that empty or unreadable text leaves an empty table
	// and not the one from an earlier load.
	m_pData.reset( new LuaTable );
	if( sText.empty() )
		return;
	lua_State *L = LUA->Get();
	// The stack height and the hook belong to whoever used this Lua state before, so both are
	// noted here and put back below.
	const int iTop = lua_gettop( L );
	lua_Hook pOldHook = lua_gethook( L );
	const int iOldMask = lua_gethookmask( L ), iOldCount = lua_gethookcount( L );
	CStdString sError;
	bool bOK = LuaHelpers::LoadScript( L, sText, "serialization", sError );
	if( bOK )
	{
		// The new table becomes the chunk's environment, so global names such as os or io are nil
		// inside it. Methods on strings are still reachable, because they come through the string
		// metatable and not through the environment.
		lua_newtable( L );
		lua_setfenv( L, -2 );
		lua_sethook( L, DataHook, LUA_MASKCOUNT, DATA_INSTRUCTION_LIMIT );
		LuaManager::RestartInstructionCount( L );
		const size_t iOldLimit = LUA->GetMemoryLimit();
		// The limit is counted from what Lua uses now and grows with the text. A text of 100,000
		// bytes may add 16,777,216 + 1,600,000 = 18,377,216 bytes. If a limit is already set, the
		// smaller of the two holds, so this never loosens it; an old limit of 0 means there was
		// none to respect.
		size_t iLimit = LUA->GetMemoryUsed() + DATA_MEMORY_BUDGET + 16 * sText.size();
		if( iOldLimit != 0 )
			iLimit = std::min( iLimit, iOldLimit );
		LUA->SetMemoryLimit( iLimit );
		bOK = LuaHelpers::RunScriptOnStack( L, sError, 0, 1 );
		// The old limit and hook go back whether the run succeeded or not. Left in place, they
		// would apply to the scripts that use this state next.
		LUA->SetMemoryLimit( iOldLimit );
		lua_sethook( L, pOldHook, iOldMask, iOldCount );
	}
	// A chunk can run without error and still return something else, such as a number or nil, so
	// the type is checked as well.
	if( bOK && lua_istable( L, -1 ) )
		m_pData->SetFromStack( L );
	else
	{
		if( !bOK )
			LOG->Warn( "The profile's \"Data\" entry is unreadable, so it is left empty: %s", sError.c_str() );
		LOG->Warn( "Profile data did not evaluate to a table" );
	}
	// Drops whatever the steps above left on the stack, on success and on failure alike, before
	// the state is given back.
	lua_settop( L, iTop );
	LUA->Release( L );
}

// Writes the scalar values first and then the groups of counts. DisplayName, IsMachine and
// IsWeightSet are written here, but LoadGeneralDataFromNode doesn't read them back.
void Profile::WriteGeneralData( XmlSink &sink ) const
{
	sink.StartElement( "GeneralData" );
	sink.Element( "DisplayName", m_sDisplayName );
	sink.Element( "IsMachine", IsMachine() ? 1 : 0 );
	sink.Element( "IsWeightSet", m_iWeightPounds != 0 ? 1 : 0 );
	sink.Element( "Guid", m_sGuid );
	sink.Element( "SortOrder", SortOrderToString( m_SortOrder ) );
	sink.Element( "LastDifficulty", DifficultyToString( m_LastDifficulty ) );
	sink.Element( "LastCourseDifficulty", CourseDifficultyToString( m_LastCourseDifficulty ) );
	m_lastSong.WriteXml( sink );
	m_lastCourse.WriteXml( sink );
	sink.Element( "TotalPlays", m_iTotalPlays );
	sink.Element( "TotalPlaySeconds", m_iTotalPlaySeconds );
	sink.Element( "TotalGameplaySeconds", m_iTotalGameplaySeconds );
	sink.Element( "CurrentCombo", m_iCurrentCombo );
	sink.Element( "TotalCaloriesBurned", m_fTotalCaloriesBurned );
	// Stored as a number and not as a name, so renumbering GoalType would change the meaning of
	// files already saved.
	sink.Element( "GoalType", (int) m_GoalType );
	sink.Element( "GoalCalories", m_iGoalCalories );
	sink.Element( "GoalSeconds", m_iGoalSeconds );
	sink.Element( "LastPlayedMachineGuid", m_sLastPlayedMachineGuid );
	sink.Element( "LastPlayedDate", m_LastPlayedDate );
	sink.Element( "TotalDancePoints", m_iTotalDancePoints );
	sink.Element( "NumExtraStagesPassed", m_iNumExtraStagesPassed );
	sink.Element( "NumExtraStagesFailed", m_iNumExtraStagesFailed );
	sink.Element( "NumToasties", m_iNumToasties );
	sink.Element( "TotalTapsAndHolds", m_iTotalTapsAndHolds );
	sink.Element( "TotalJumps", m_iTotalJumps );
	sink.Element( "TotalHolds", m_iTotalHolds );
	sink.Element( "TotalRolls", m_iTotalRolls );
	sink.Element( "TotalMines", m_iTotalMines );
	sink.Element( "TotalHands", m_iTotalHands );
	sink.Element( "Data", SerializeData() );
	sink.StartElement( "DefaultModifiers" );
	for( const auto &e: m_sDefaultModifiers )
		sink.Element( e.first, e.second );
	sink.EndElement();
	// The number is part of the element's name and the element has no value: entry 7 is written as
	// Unlock7, and the loader takes the name apart again.
	sink.StartElement( "UnlockedSongs" );
	for( int i: m_UnlockedSongs )
		sink.Element( ssprintf( "Unlock%i", i ) );
	sink.EndElement();
	WriteCounts<PlayMode>( sink, "NumSongsPlayedByPlayMode", m_iNumSongsPlayedByPlayMode, NUM_PLAY_MODES, PlayModeToString );
	// A style is a key with several parts and not an index, so WriteCounts doesn't fit. StartXml
	// opens the element for the key, and the count becomes its text.
	sink.StartElement( "NumSongsPlayedByStyle" );
	for( const auto &e: m_iNumSongsPlayedByStyle )
	{
		e.first.StartXml( sink );
		sink.Text( e.second );
		sink.EndElement();
	}
	sink.EndElement();
	WriteCounts<Difficulty>( sink, "NumSongsPlayedByDifficulty", m_iNumSongsPlayedByDifficulty, NUM_DIFFICULTIES, DifficultyToString );
	// The size is MAX_METER + 1 because meters run from 0 to MAX_METER inclusive. The loader has
	// to use the same size.
	WriteCounts<int>( sink, "NumSongsPlayedByMeter", m_iNumSongsPlayedByMeter, MAX_METER + 1, MeterName );
	sink.Element( "NumTotalSongsPlayed", m_iNumTotalSongsPlayed );
	WriteCounts<PlayMode>( sink, "NumStagesPassedByPlayMode", m_iNumStagesPassedByPlayMode, NUM_PLAY_MODES, PlayModeToString );
	WriteCounts<Grade>( sink, "NumStagesPassedByGrade", m_iNumStagesPassedByGrade, NUM_GRADES, GradeName );
	sink.EndElement();
}

namespace
{
// A song or a course with its charts or trails, each holding its list.
template<class Key, class Scores, class ChartKey, class ChartScores>
void WriteScores( XmlSink &sink, const char *szName, const std::map<Key, Scores> &m, std::map<ChartKey, ChartScores> Scores::*pCharts )
{
	sink.StartElement( szName );
	for( const auto &entry: m )
	{
		// The play count decides what is written. A song or course that reports no plays is left
		// out with its charts, and below a chart with no plays is left out even if its song is
		// written, so a score added without counting a play would not be saved.
		if( entry.second.GetNumTimesPlayed() == 0 )
			continue;
		entry.first.StartXml( sink );
		for( const auto &chart: entry.second.*pCharts )
		{
			if( chart.second.iNumTimesPlayed == 0 )
				continue;
			// StartXml leaves the element open so that the score list lands inside it; the
			// EndElement after it is its other half. Dropping either one would nest the following
			// entries wrongly.
			chart.first.StartXml( sink );
			chart.second.WriteXml( sink );
			sink.EndElement();
		}
		sink.EndElement();
	}
	sink.EndElement();
}

// Each recent score with the keys of what was played.
template<class Recent, class Key, class ChartKey>
void WriteRecentScores( XmlSink &sink, const char *szList, const char *szEntry, const std::deque<Recent> &v, Key Recent::*pKey, ChartKey Recent::*pChartKey )
{
	sink.StartElement( szList );
	for( const Recent &r: v )
	{
		sink.StartElement( szEntry );
		(r.*pKey).WriteXml( sink );
		(r.*pChartKey).WriteXml( sink );
		r.hs.WriteXml( sink );
		sink.EndElement();
	}
	sink.EndElement();
}
}

// Empty steps types and empty categories are skipped at both levels, so a profile without ranked
// plays gives just an empty CategoryScores element.
void Profile::WriteCategoryScores( XmlSink &sink ) const
{
	sink.StartElement( "CategoryScores" );
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
	{
		if( GetCategoryNumTimesPlayed( (StepsType) st ) == 0 )
			continue;
		sink.StartElement( "StepsType" );
		sink.Attr( "Type", GameManager::StepsTypeToString( (StepsType) st ) );
		for( int rc = 0; rc < NUM_RANKING_CATEGORIES; ++rc )
		{
			if( m_CategoryHighScores[st][rc].iNumTimesPlayed == 0 )
				continue;
			sink.StartElement( "RankingCategory" );
			sink.Attr( "Type", RankingCategoryToString( (RankingCategory) rc ) );
			m_CategoryHighScores[st][rc].WriteXml( sink );
			sink.EndElement();
		}
		sink.EndElement();
	}
	sink.EndElement();
}

// Builds the tree through the same WriteStatsXml that a streaming sink would get, so both forms
// hold the same content.
XmlNode *Profile::SaveStatsXmlCreateNode() const
{
	XmlTreeBuilder builder;
	WriteStatsXml( builder );
	return builder.Release();
}

// The order of sections matches the table in LoadStatsXmlFromNode. That loader finds them by name,
// though, so a new section needs an entry there as well or it will be written and not read.
void Profile::WriteStatsXml( XmlSink &sink ) const
{
	sink.StartElement( "Stats" );
	WriteGeneralData( sink );
	WriteScores( sink, "SongScores", m_SongHighScores, &HighScoresForASong::m_StepsHighScores );
	WriteScores( sink, "CourseScores", m_CourseHighScores, &HighScoresForACourse::m_TrailHighScores );
	WriteCategoryScores( sink );
	sink.StartElement( "ScreenshotData" );
	for( const Screenshot &ss: m_vScreenshots )
		ss.WriteXml( sink );
	sink.EndElement();
	sink.StartElement( "CalorieData" );
	for( const auto &e: m_mapDayToCaloriesBurned )
	{
		sink.StartElement( "CaloriesBurned" );
		// The date is the key of the entry. LoadCalorieDataFromNode parses it with
		// DateTime::FromString, so the two text forms have to agree.
		sink.Attr( "Date", e.first.GetString() );
		sink.Text( e.second );
		sink.EndElement();
	}
	sink.EndElement();
	WriteRecentScores( sink, "RecentSongScores", "HighScoreForASongAndSteps", m_RecentSongScores,
		&HighScoreForASongAndSteps::songKey, &HighScoreForASongAndSteps::stepsKey );
	WriteRecentScores( sink, "RecentCourseScores", "HighScoreForACourseAndTrail", m_RecentCourseScores,
		&HighScoreForACourseAndTrail::courseKey, &HighScoreForACourseAndTrail::trailKey );
	// Coin counts are written for the machine's profile alone, once without and once with service
	// credits. LoadStatsXmlFromNode has no entry for these two elements: their values come from
	// the hook at each save.
	if( IsMachine() )
	{
		WriteCoinCounts( sink, "CoinData", false );
		WriteCoinCounts( sink, "CoinDataService", true );
	}
	sink.EndElement();
}

// Only the root's name can make the load fail. A missing section is logged and its part of the
// profile stays as it was, and bad entries inside a section are skipped, yet the result is still
// success.
Profile::LoadResult Profile::LoadStatsXmlFromNode( const XmlNode *pNode )
{
	LOG->Trace( "Starting timer for LoadStatsXmlFromNode" );
	RageTimer timer;
	// A page of HTML in place of the statistics counts as no profile at all, while any other
	// foreign root counts as tampered. ProfileManager refuses to save a side whose load ended
	// tampered, so the two results must not be merged.
	if( pNode->m_sName == "html" )
		return failed_no_profile;
	if( pNode->m_sName != "Stats" )
	{
		WARN_PARSER_M( pNode->m_sName );
		return failed_tampered;
	}
	// Pairs each section's name with its loader. A loader asserts that it was given the element of
	// its own name, so a wrong pairing here shows up at once.
	struct { const char *szName; void (Profile::*pfn)( const XmlNode * ); } const aSections[] =
	{
		{ "GeneralData", &Profile::LoadGeneralDataFromNode },
		{ "SongScores", &Profile::LoadSongScoresFromNode },
		{ "CourseScores", &Profile::LoadCourseScoresFromNode },
		{ "CategoryScores", &Profile::LoadCategoryScoresFromNode },
		{ "ScreenshotData", &Profile::LoadScreenshotDataFromNode },
		{ "CalorieData", &Profile::LoadCalorieDataFromNode },
		{ "RecentSongScores", &Profile::LoadRecentSongScoresFromNode },
		{ "RecentCourseScores", &Profile::LoadRecentCourseScoresFromNode },
	};
	for( const auto &s: aSections )
	{
		const XmlNode *pChild = pNode->GetChild( s.szName );
		if( pChild == nullptr )
			LOG->Warn( "Failed to read section %s", s.szName );
		else
			(this->*s.pfn)( pChild );
	}
	LOG->Trace( "Time for LoadStatsXmlFromNode: %.04f", timer.GetDeltaTime() );
	return success;
}

void Profile::LoadGeneralDataFromNode( const XmlNode *pNode )
{
	ASSERT( pNode->m_sName == "GeneralData" );
	LOG->Trace( "Starting timer for LoadGeneralDataFromNode" );
	RageTimer timer;
	// One string is reused for several children. That works only because it is used solely where
	// GetChildValue returned true; otherwise it may still hold the value of an earlier child.
	CStdString s;
	pNode->GetChildValue( "Guid", m_sGuid );
	if( pNode->GetChildValue( "SortOrder", s ) ) m_SortOrder = StringToSortOrder( s );
	if( pNode->GetChildValue( "LastDifficulty", s ) ) m_LastDifficulty = StringToDifficulty( s );
	if( pNode->GetChildValue( "LastCourseDifficulty", s ) ) m_LastCourseDifficulty = StringToCourseDifficulty( s );
	if( const XmlNode *p = pNode->GetChild( "Song" ) ) m_lastSong.LoadFromNode( p );
	if( const XmlNode *p = pNode->GetChild( "Course" ) ) m_lastCourse.LoadFromNode( p );
	GetChildInt( pNode, "TotalPlays", m_iTotalPlays );
	GetChildInt( pNode, "TotalPlaySeconds", m_iTotalPlaySeconds );
	GetChildInt( pNode, "TotalGameplaySeconds", m_iTotalGameplaySeconds );
	GetChildInt( pNode, "CurrentCombo", m_iCurrentCombo );
	GetChildFloat( pNode, "TotalCaloriesBurned", m_fTotalCaloriesBurned );
	int iGoal = 0;
	// Checked before the cast so that a number from the file outside 0 to NUM_GOAL_TYPES - 1 never
	// becomes a GoalType; the present goal is kept instead.
	if( GetChildInt( pNode, "GoalType", iGoal ) && iGoal >= 0 && iGoal < NUM_GOAL_TYPES )
		m_GoalType = (GoalType) iGoal;
	GetChildInt( pNode, "GoalCalories", m_iGoalCalories );
	GetChildInt( pNode, "GoalSeconds", m_iGoalSeconds );
	pNode->GetChildValue( "LastPlayedMachineGuid", m_sLastPlayedMachineGuid );
	pNode->GetChildValue( "LastPlayedDate", m_LastPlayedDate );
	GetChildInt( pNode, "TotalDancePoints", m_iTotalDancePoints );
	GetChildInt( pNode, "NumExtraStagesPassed", m_iNumExtraStagesPassed );
	GetChildInt( pNode, "NumExtraStagesFailed", m_iNumExtraStagesFailed );
	GetChildInt( pNode, "NumToasties", m_iNumToasties );
	GetChildInt( pNode, "TotalTapsAndHolds", m_iTotalTapsAndHolds );
	GetChildInt( pNode, "TotalJumps", m_iTotalJumps );
	GetChildInt( pNode, "TotalHolds", m_iTotalHolds );
	GetChildInt( pNode, "TotalRolls", m_iTotalRolls );
	GetChildInt( pNode, "TotalMines", m_iTotalMines );
	GetChildInt( pNode, "TotalHands", m_iTotalHands );

	// Players' tables are read back too: "GetSaved" promises they are kept.
	if( pNode->GetChildValue( "Data", s ) )
		UnserializeData( s );

	if( const XmlNode *pMods = pNode->GetChild( "DefaultModifiers" ) )
	{
		// The child's name is the game and its value that game's modifiers. The speed check below
		// reads this map, so it has to come after the loop.
		for( const auto &e: pMods->GetChildren() )
			m_sDefaultModifiers[e.second->m_sName] = e.second->m_sValue;
		if( !IsMachine() )
			CheckDefaultSpeedMod();
	}
	if( const XmlNode *pUnlocks = pNode->GetChild( "UnlockedSongs" ) )
		for( const auto &e: pUnlocks->GetChildren() )
		{
			int i;
			// Takes Unlock7 apart into "Unlock" and 7. Names with another prefix or without a
			// number after it are passed over silently, and i is read only once ParseInt has set
			// it.
			if( e.first.Left( 6 ) == "Unlock" && ParseInt( e.first.Mid( 6 ), i ) )
				m_UnlockedSongs.insert( i );
		}
	ReadCounts<PlayMode>( pNode, "NumSongsPlayedByPlayMode", m_iNumSongsPlayedByPlayMode, NUM_PLAY_MODES, PlayModeToString );
	ReadCounts<Difficulty>( pNode, "NumSongsPlayedByDifficulty", m_iNumSongsPlayedByDifficulty, NUM_DIFFICULTIES, DifficultyToString );
	ReadCounts<int>( pNode, "NumSongsPlayedByMeter", m_iNumSongsPlayedByMeter, MAX_METER + 1, MeterName );
	GetChildInt( pNode, "NumTotalSongsPlayed", m_iNumTotalSongsPlayed );
	ReadCounts<PlayMode>( pNode, "NumStagesPassedByPlayMode", m_iNumStagesPassedByPlayMode, NUM_PLAY_MODES, PlayModeToString );
	ReadCounts<Grade>( pNode, "NumStagesPassedByGrade", m_iNumStagesPassedByGrade, NUM_GRADES, GradeName );
	if( const XmlNode *pStyles = pNode->GetChild( "NumSongsPlayedByStyle" ) )
	{
		auto range = pStyles->GetChildren().equal_range( "Style" );
		for( auto it = range.first; it != range.second; ++it )
		{
			StyleKey sk;
			sk.LoadFromNode( it->second );
			if( !sk.IsValid() )
				WARN_AND_CONTINUE;
			// The text of the element is the count. If it isn't a number, the style gets no entry
			// at all rather than a zero.
			int i = 0;
			if( ParseInt( it->second->m_sValue, i ) )
				m_iNumSongsPlayedByStyle[sk] = i;
		}
	}
	LOG->Trace( "Time for LoadGeneralDataFromNode: %.04f", timer.GetDeltaTime() );
}

// Replaces the current game's saved modifiers with the default ones if they begin with a speed
// that neither the theme nor the profile's own additional speeds offer. Only the first modifier is
// examined.
void Profile::CheckDefaultSpeedMod()
{
	// Until the game commands say which speeds the theme offers, and for a
	// game without default modifiers, there is nothing to check against.
	if( !g_pThemeSpeedMods || !g_pCurrentGameName )
		return;
	const CStdString sGame = g_pCurrentGameName();
	if( sGame.empty() )
		return;
	std::vector<CStdString> vsPossible;
	g_pThemeSpeedMods( vsPossible );
	for( const CStdString &s: m_sAdditionalSpeedMods )
		vsPossible.push_back( s );
	for( size_t i = 0; i < vsPossible.size(); ++i )
		LOG->Trace( "sPossibleSpeedMods[%d]: %s", (int) i, vsPossible[i].c_str() );
	CStdString sMods;
	GetDefaultModifiers( sGame, sMods );
	std::vector<CStdString> vsPieces;
	// "2x, Reverse" becomes "2x" and "Reverse". Empty pieces are dropped, so an empty text gives
	// no pieces and the function ends before vsPieces[0] is touched.
	split( sMods, ", ", vsPieces, true );
	if( vsPieces.empty() )
		return;
	for( const CStdString &s: vsPossible )
		if( s == vsPieces[0] )
			return;
	// At 1x the stored text names no speed and starts with another
	// modifier: there is no speed to check, and replacing the text would
	// throw the player's saved modifiers away at every load.
	PlayerOptions po;
	// An untouched set of options to compare with. If parsing the first piece left all four speed
	// fields at their defaults, as "Reverse" would, that piece is not a speed.
	const PlayerOptions def;
	po.FromString( vsPieces[0] );
	if( po.m_fScrollSpeed == def.m_fScrollSpeed && po.m_fConstantScroll == def.m_fConstantScroll &&
		po.m_fConstantScrollTempo == def.m_fConstantScrollTempo && po.m_fMaxScrollTempo == def.m_fMaxScrollTempo )
		return;
	LOG->Warn( "Speed mod %s does not exist in the list of possible speed mods, using default...", vsPieces[0].c_str() );
	// The whole text is replaced, not only the speed. With "7x, Reverse" saved and 7x not offered,
	// Reverse goes too unless the default modifiers include it. Without PREFSMAN the text becomes
	// empty.
	SetDefaultModifiers( sGame, PREFSMAN ? PREFSMAN->m_sDefaultModifiers.Get() : CStdString() );
}

// Reads songs and, inside each, their charts. Children with other names are not visited, and a bad
// chart is skipped without losing the rest of its song.
void Profile::LoadSongScoresFromNode( const XmlNode *pNode )
{
	ASSERT( pNode->m_sName == "SongScores" );
	LOG->Trace( "Starting timer for LoadSongScoresFromNode" );
	RageTimer timer;
	auto songs = pNode->GetChildren().equal_range( "Song" );
	for( auto s = songs.first; s != songs.second; ++s )
	{
		SongKey songKey;
		songKey.LoadFromNode( s->second );
		if( !songKey.IsValid() )
			WARN_AND_CONTINUE;
		auto steps = s->second->GetChildren().equal_range( "Steps" );
		for( auto t = steps.first; t != steps.second; ++t )
		{
			StepsKey stepsKey;
			stepsKey.LoadFromNode( t->second );
			const XmlNode *pList = t->second->GetChild( "HighScoreList" );
			// Both checks come before the map is indexed, because operator[] creates missing
			// entries: a chart without a valid key or list would otherwise leave an empty song or
			// chart behind.
			if( !stepsKey.IsValid() || pList == nullptr )
				WARN_AND_CONTINUE;
			m_SongHighScores[songKey].m_StepsHighScores[stepsKey].LoadFromNode( pList );
		}
	}
	LOG->Trace( "Time for LoadSongScoresFromNode: %.04f", timer.GetDeltaTime() );
}

void Profile::LoadCourseScoresFromNode( const XmlNode *pNode )
{
	ASSERT( pNode->m_sName == "CourseScores" );
	// Fetched once before the loop, since each course that has moved searches the whole list.
	// Without SONGMAN, keys are kept just as they were read.
	std::vector<Course *> vpAllCourses;
	if( SONGMAN )
		SONGMAN->GetAllCourses( vpAllCourses, true );
	auto courses = pNode->GetChildren().equal_range( "Course" );
	for( auto c = courses.first; c != courses.second; ++c )
	{
		CourseKey courseKey;
		courseKey.LoadFromNode( c->second );
		if( !courseKey.IsValid() )
			WARN_AND_CONTINUE;
		// A course moved to another folder keeps its scores by its file name.
		if( SONGMAN && !courseKey.m_sPath.empty() && courseKey.ToCourse() == nullptr )
		{
			CStdString sDir, sFName, sExt;
			// For a saved path "Courses/Old/mix.crs" that no longer leads to a course, the part
			// searched for is "mix.crs".
			SplitPath( courseKey.m_sPath, sDir, sFName, sExt );
			const CStdString sFile = sFName + sExt;
			for( const Course *pCourse: vpAllCourses )
			{
				const CStdString &sPath = pCourse->m_sFilePath;
				// The length is compared first so that Right is asked only for as many characters
				// as the path has. Case is ignored, so "Courses/New/Mix.crs" matches "mix.crs".
				if( sPath.size() >= sFile.size() && sPath.Right( sFile.size() ).CompareNoCase( sFile ) == 0 )
				{
					// The key is rebuilt from the first course that matches, so the trails below
					// are filed under its present path. If none matches, the old key stays and the
					// scores are kept under it.
					courseKey.FromCourse( pCourse );
					break;
				}
			}
		}
		auto trails = c->second->GetChildren().equal_range( "Trail" );
		for( auto t = trails.first; t != trails.second; ++t )
		{
			TrailKey trailKey;
			trailKey.LoadFromNode( t->second );
			const XmlNode *pList = t->second->GetChild( "HighScoreList" );
			if( !trailKey.IsValid() || pList == nullptr )
				WARN_AND_CONTINUE;
			m_CourseHighScores[courseKey].m_TrailHighScores[trailKey].LoadFromNode( pList );
		}
	}
}

void Profile::LoadCategoryScoresFromNode( const XmlNode *pNode )
{
	ASSERT( pNode->m_sName == "CategoryScores" );
	LOG->Trace( "Starting timer for LoadCategoryScoresFromNode" );
	RageTimer timer;
	auto types = pNode->GetChildren().equal_range( "StepsType" );
	for( auto t = types.first; t != types.second; ++t )
	{
		CStdString sType;
		if( !t->second->GetAttrValue( "Type", sType ) )
			WARN_AND_CONTINUE;
		const StepsType st = GameManager::StringToStepsTypeOrInvalid( sType );
		// st and rc index the array m_CategoryHighScores directly, so both ranges must be checked
		// before the list is loaded. An unknown type drops its whole element, an unknown category
		// just itself.
		if( st < 0 || st >= NUM_STEPS_TYPES )
			WARN_AND_CONTINUE_M( sType );
		auto cats = t->second->GetChildren().equal_range( "RankingCategory" );
		for( auto c = cats.first; c != cats.second; ++c )
		{
			CStdString sCat;
			if( !c->second->GetAttrValue( "Type", sCat ) )
				WARN_AND_CONTINUE;
			const RankingCategory rc = StringToRankingCategory( sCat );
			if( rc < 0 || rc >= NUM_RANKING_CATEGORIES )
				WARN_AND_CONTINUE_M( sCat );
			const XmlNode *pList = c->second->GetChild( "HighScoreList" );
			if( pList == nullptr )
				WARN_AND_CONTINUE;
			m_CategoryHighScores[st][rc].LoadFromNode( pList );
		}
	}
	LOG->Trace( "Time for LoadCategoryScoresFromNode: %.04f", timer.GetDeltaTime() );
}

void Profile::LoadScreenshotDataFromNode( const XmlNode *pNode )
{
	ASSERT( pNode->m_sName == "ScreenshotData" );
	LOG->Trace( "Starting timer for LoadScreenshotDataFromNode" );
	RageTimer timer;
	for( const auto &e: pNode->GetChildren() )
	{
		if( e.first != "Screenshot" )
			WARN_AND_CONTINUE_M( e.first );
		Screenshot ss;
		ss.LoadFromNode( e.second );
		m_vScreenshots.push_back( ss );
	}
	LOG->Trace( "Time for LoadScreenshotDataFromNode: %.04f", timer.GetDeltaTime() );
}

// Fills the calories by day. If a date occurs twice, the later entry replaces the earlier one; an
// entry whose text is not a number is passed over without a warning.
void Profile::LoadCalorieDataFromNode( const XmlNode *pNode )
{
	ASSERT( pNode->m_sName == "CalorieData" );
	for( const auto &e: pNode->GetChildren() )
	{
		if( e.first != "CaloriesBurned" )
			WARN_AND_CONTINUE_M( e.first );
		CStdString sDate;
		if( !e.second->GetAttrValue( "Date", sDate ) )
			WARN_AND_CONTINUE;
		DateTime date;
		if( !date.FromString( sDate ) )
			WARN_AND_CONTINUE_M( sDate );
		float f = 0;
		if( ParseFloat( e.second->m_sValue, f ) )
			m_mapDayToCaloriesBurned[date] = f;
	}
}

void Profile::LoadRecentSongScoresFromNode( const XmlNode *pNode )
{
	ASSERT( pNode->m_sName == "RecentSongScores" );
	LOG->Trace( "Starting timer for LoadRecentSongScoresFromNode" );
	RageTimer timer;
	for( const auto &e: pNode->GetChildren() )
	{
		if( e.first != "HighScoreForASongAndSteps" )
			WARN_AND_CONTINUE_M( e.first );
		// An entry with a missing child is still kept, with that part left as constructed. Unlike
		// in LoadSongScoresFromNode, the keys are not checked with IsValid here, so code that uses
		// the list can meet keys that name no song or steps.
		HighScoreForASongAndSteps r;
		if( const XmlNode *p = e.second->GetChild( "Song" ) ) r.songKey.LoadFromNode( p );
		if( const XmlNode *p = e.second->GetChild( "Steps" ) ) r.stepsKey.LoadFromNode( p );
		if( const XmlNode *p = e.second->GetChild( "HighScore" ) ) r.hs.LoadFromNode( p );
		m_RecentSongScores.push_back( r );
	}
	LOG->Trace( "Time for LoadRecentSongScoresFromNode: %.04f", timer.GetDeltaTime() );
}

// Works like LoadRecentSongScoresFromNode, with the course and trail keys in place of the song and
// steps ones; incomplete entries are kept here too.
void Profile::LoadRecentCourseScoresFromNode( const XmlNode *pNode )
{
	ASSERT( pNode->m_sName == "RecentCourseScores" );
	for( const auto &e: pNode->GetChildren() )
	{
		if( e.first != "HighScoreForACourseAndTrail" )
			WARN_AND_CONTINUE_M( e.first );
		HighScoreForACourseAndTrail r;
		if( const XmlNode *p = e.second->GetChild( "Course" ) ) r.courseKey.LoadFromNode( p );
		if( const XmlNode *p = e.second->GetChild( "Trail" ) ) r.trailKey.LoadFromNode( p );
		if( const XmlNode *p = e.second->GetChild( "HighScore" ) ) r.hs.LoadFromNode( p );
		m_RecentCourseScores.push_back( r );
	}
}
