// The Lua classes "Profile" and "ProfileManager" (global PROFILEMAN): what
// themes read of the profiles and the few fields they may set.
#include "core/global.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "core/RageLog.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "themes/LuaArgs.h"
#include "themes/LuaBinding.h"
#include "themes/LuaTable.h"
#include <climits>

namespace
{
using namespace LuaArgs;

// The bounds span the whole of int, so only a number that no int can hold is out of range.
int AnyInt( lua_State *L, int i ) { return Int( L, i, INT_MIN, INT_MAX ); }
// The bounds are inclusive, hence the - 1: the count itself is not a steps type. A number outside
// them is a Lua error, so the cast below it never sees one. The three helpers that follow work the
// same way.
StepsType StepsTypeArg( lua_State *L, int i ) { return (StepsType) Int( L, i, 0, NUM_STEPS_TYPES - 1 ); }
Difficulty DifficultyArg( lua_State *L, int i ) { return (Difficulty) Int( L, i, 0, NUM_DIFFICULTIES - 1 ); }
CourseDifficulty CourseDifficultyArg( lua_State *L, int i ) { return (CourseDifficulty) Int( L, i, 0, NUM_COURSE_DIFFICULTIES - 1 ); }
Grade GradeArg( lua_State *L, int i ) { return (Grade) Int( L, i, 0, NUM_GRADES - 1 ); }

// A null song counts as 0 plays, and the profile is then not asked.
int GetSongNumTimesPlayed( Profile *p, lua_State *L )
{
	const Song *pSong = LuaBinding<Song>::CheckArg( L, 1 );
	lua_pushnumber( L, pSong ? p->GetSongNumTimesPlayed( pSong ) : 0 );
	return 1;
}
int GetWeightPounds( Profile *p, lua_State *L ) { lua_pushnumber( L, p->m_iWeightPounds ); return 1; }
// The setters write the profile's field directly and push nothing, hence the return of 0.
int SetWeightPounds( Profile *p, lua_State *L ) { p->m_iWeightPounds = AnyInt( L, 1 ); return 0; }
int GetGoalType( Profile *p, lua_State *L ) { lua_pushnumber( L, p->m_GoalType ); return 1; }
// The field is an enum, so this setter admits only 0 to NUM_GOAL_TYPES - 1, where its neighbours
// take the whole int range. GetGoalType gives the same plain number back.
int SetGoalType( Profile *p, lua_State *L ) { p->m_GoalType = (GoalType) Int( L, 1, 0, NUM_GOAL_TYPES - 1 ); return 0; }
int GetGoalCalories( Profile *p, lua_State *L ) { lua_pushnumber( L, p->m_iGoalCalories ); return 1; }
int SetGoalCalories( Profile *p, lua_State *L ) { p->m_iGoalCalories = AnyInt( L, 1 ); return 0; }
int GetGoalSeconds( Profile *p, lua_State *L ) { lua_pushnumber( L, p->m_iGoalSeconds ); return 1; }
int SetGoalSeconds( Profile *p, lua_State *L ) { p->m_iGoalSeconds = AnyInt( L, 1 ); return 0; }
int GetCaloriesBurnedToday( Profile *p, lua_State *L ) { lua_pushnumber( L, p->GetCaloriesBurnedToday() ); return 1; }
int GetTotalNumSongsPlayed( Profile *p, lua_State *L ) { lua_pushnumber( L, p->m_iNumTotalSongsPlayed ); return 1; }
int IsCodeUnlocked( Profile *p, lua_State *L ) { lua_pushboolean( L, p->IsCodeUnlocked( AnyInt( L, 1 ) ) ); return 1; }

// The same table on every call: what a theme puts in it is saved.
int GetSaved( Profile *p, lua_State *L )
{
	// The table is made on the first call and belongs to the profile from then on. Replacing it on
	// a later call would cut off what scripts have already stored in it.
	if( !p->m_pData )
		p->m_pData.reset( new LuaTable );
	p->m_pData->PushSelf( L );
	return 1;
}

// Both arguments are checked inside the call expression, before the profile is asked. C++ does not
// fix the order of the two checks, so with two bad arguments either may be the one reported.
int GetSongsActual( Profile *p, lua_State *L ) { lua_pushnumber( L, p->GetSongsActual( StepsTypeArg( L, 1 ), DifficultyArg( L, 2 ) ) ); return 1; }
int GetSongsPossible( Profile *p, lua_State *L ) { lua_pushnumber( L, p->GetSongsPossible( StepsTypeArg( L, 1 ), DifficultyArg( L, 2 ) ) ); return 1; }
int GetSongsPercentComplete( Profile *p, lua_State *L ) { lua_pushnumber( L, p->GetSongsPercentComplete( StepsTypeArg( L, 1 ), DifficultyArg( L, 2 ) ) ); return 1; }
// Courses have difficulties of their own, so the second argument is held to
// NUM_COURSE_DIFFICULTIES here and not to the range used for songs.
int GetCoursesActual( Profile *p, lua_State *L ) { lua_pushnumber( L, p->GetCoursesActual( StepsTypeArg( L, 1 ), CourseDifficultyArg( L, 2 ) ) ); return 1; }
int GetCoursesPossible( Profile *p, lua_State *L ) { lua_pushnumber( L, p->GetCoursesPossible( StepsTypeArg( L, 1 ), CourseDifficultyArg( L, 2 ) ) ); return 1; }
int GetCoursesPercentComplete( Profile *p, lua_State *L ) { lua_pushnumber( L, p->GetCoursesPercentComplete( StepsTypeArg( L, 1 ), CourseDifficultyArg( L, 2 ) ) ); return 1; }
int GetTotalStepsWithTopGrade( Profile *p, lua_State *L )
{
	// The grade is a number as well, from 0 to NUM_GRADES - 1, in the order of the Grade enum.
	lua_pushnumber( L, p->GetTotalStepsWithTopGrade( StepsTypeArg( L, 1 ), DifficultyArg( L, 2 ), GradeArg( L, 3 ) ) );
	return 1;
}
int GetTotalTrailsWithTopGrade( Profile *p, lua_State *L )
{
	lua_pushnumber( L, p->GetTotalTrailsWithTopGrade( StepsTypeArg( L, 1 ), CourseDifficultyArg( L, 2 ), GradeArg( L, 3 ) ) );
	return 1;
}

// Finds the top score of a song's chart; the list is made when absent, as
// the C++ side does (an unplayed list is never written).
const HighScore *FindTopScore( Profile *p, const CStdString &sSong, Difficulty dc, const char *szStepsType )
{
	// Without a song manager the search ends as it does for an unknown song.
	Song *pSong = SONGMAN ? SONGMAN->FindSong( sSong ) : nullptr;
	if( pSong == nullptr )
	{
		// An unknown song is only traced, not raised as a Lua error, so a theme can ask about a
		// song that is not installed and get nil.
		LOG->Trace( "GetStepsHighScoreList for %s failed:: song no existo", sSong.c_str() );
		return nullptr;
	}
	// A call that names no steps type means dance single.
	StepsType st = STEPS_TYPE_DANCE_SINGLE;
	if( szStepsType != nullptr )
		st = GameManager::StringToStepsTypeOrInvalid( szStepsType );
	// An invalid type skips the search and ends in the same trace and null result as a chart the
	// song does not have.
	const Steps *pSteps = st == STEPS_TYPE_INVALID ? nullptr : pSong->GetOneSteps( st, dc, -1, -1, CStdString(), 0, false );
	if( pSteps == nullptr )
	{
		LOG->Trace( "GetStepsHighScoreList for %s failed:: steps %i no existo", sSong.c_str(), (int) dc );
		return nullptr;
	}
	const HighScoreList &hsl = p->GetStepsHighScoreList( pSong, pSteps );
	// Entry 0 is taken as the top score, so this relies on the list being kept best first. The
	// pointer reaches into the profile's own list and holds only until that list changes; the
	// caller must use it at once.
	return hsl.vHighScores.empty() ? nullptr : &hsl.vHighScores[0];
}

int GetHighScoreForSongAndSteps( Profile *p, lua_State *L )
{
	// Reading the arguments into locals one by one fixes the order of the checks, so the first bad
	// argument is the one reported.
	const char *szSong = String( L, 1 );
	const Difficulty dc = DifficultyArg( L, 2 );
	// The third argument may be left out; null then lets FindTopScore choose its default type.
	const char *szStepsType = IsGiven( L, 3 ) ? String( L, 3 ) : nullptr;
	// A misspelt type name is treated as a mistake in the script and raised. Without this check
	// FindTopScore would turn it into a null result, and the script would see the same nil as for
	// a chart with no scores.
	if( szStepsType != nullptr && GameManager::StringToStepsTypeOrInvalid( szStepsType ) == STEPS_TYPE_INVALID )
		return Raise( L, 3, "a steps type name" );
	const HighScore *pTop = FindTopScore( p, szSong, dc, szStepsType );
	// An unknown song, a missing chart and an empty list all come out as nil. A score that is
	// found is pushed as a copy, so what the script holds does not depend on the profile's list
	// staying unchanged.
	if( pTop == nullptr )
		lua_pushnil( L );
	else
		LuaBinding<HighScore>::PushCopy( L, *pTop );
	return 1;
}

// A function above can be called from Lua only through its entry here, under the name in the
// string. The null pair must stay last.
const LuaMethod<Profile> g_ProfileMethods[] =
{
	{ "GetSongNumTimesPlayed", GetSongNumTimesPlayed },
	{ "GetWeightPounds", GetWeightPounds }, { "SetWeightPounds", SetWeightPounds },
	{ "GetGoalType", GetGoalType }, { "SetGoalType", SetGoalType },
	{ "GetGoalCalories", GetGoalCalories }, { "SetGoalCalories", SetGoalCalories },
	{ "GetGoalSeconds", GetGoalSeconds }, { "SetGoalSeconds", SetGoalSeconds },
	{ "GetCaloriesBurnedToday", GetCaloriesBurnedToday },
	{ "GetSaved", GetSaved },
	{ "GetTotalNumSongsPlayed", GetTotalNumSongsPlayed },
	{ "IsCodeUnlocked", IsCodeUnlocked },
	{ "GetSongsActual", GetSongsActual }, { "GetSongsPossible", GetSongsPossible },
	{ "GetSongsPercentComplete", GetSongsPercentComplete },
	{ "GetCoursesActual", GetCoursesActual }, { "GetCoursesPossible", GetCoursesPossible },
	{ "GetCoursesPercentComplete", GetCoursesPercentComplete },
	{ "GetTotalStepsWithTopGrade", GetTotalStepsWithTopGrade },
	{ "GetTotalTrailsWithTopGrade", GetTotalTrailsWithTopGrade },
	{ "GetHighScoreForSongAndSteps", GetHighScoreForSongAndSteps },
	{ nullptr, nullptr }
};

// Only the two players have profiles: another side is a Lua error naming
// the range, not the manager's fatal check, so a theme cannot stop the
// program.
PlayerNumber PlayerArg( lua_State *L, int i ) { return (PlayerNumber) Int( L, i, 0, NUM_PLAYERS - 1 ); }

int IsPersistentProfile( ProfileManager *p, lua_State *L )
{
	lua_pushboolean( L, p->IsPersistentProfile( PlayerArg( L, 1 ) ) );
	return 1;
}
int GetProfile( ProfileManager *p, lua_State *L )
{
	// The profile itself is handed over, not a copy, so the setters above act on the profile the
	// manager holds.
	LuaBinding<Profile>::PushSelf( L, p->GetProfile( PlayerArg( L, 1 ) ) );
	return 1;
}
int GetMachineProfile( ProfileManager *p, lua_State *L ) { LuaBinding<Profile>::PushSelf( L, p->GetMachineProfile() ); return 1; }
int SaveMachineProfile( ProfileManager *p, lua_State * ) { p->SaveMachineProfile(); return 0; }

const LuaMethod<ProfileManager> g_ProfileManagerMethods[] =
{
	{ "IsPersistentProfile", IsPersistentProfile },
	{ "GetProfile", GetProfile },
	{ "GetMachineProfile", GetMachineProfile },
	{ "SaveMachineProfile", SaveMachineProfile },
	{ nullptr, nullptr }
};
}
// Profile is registered as a class only, since its objects reach Lua through the manager's
// getters. The manager is registered together with its global name and the pointer behind it.
REGISTER_LUA_CLASS( Profile, g_ProfileMethods )
REGISTER_LUA_SINGLETON_CLASS( ProfileManager, g_ProfileManagerMethods, "PROFILEMAN", PROFILEMAN )
