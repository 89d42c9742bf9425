/*
 * Takes a stage's results from the current record to the sums and the profiles. Once the current
 * record has been appended to the played stages, CalcAccumStageStats rebuilds the sum from that
 * list. Two counters, the current stage's index and the number of stages summed, let
 * GetPlayedSoFar count the current stage exactly once. Final grades come from a separate sum over
 * passed stages. CommitStatsToProfiles keeps no mark of having run, so a second call for the same
 * stage adds its results again.
 */
#include "core/global.h"
#include "gamestate/StatsManager.h"
#include "charts/Steps.h"
#include "charts/StyleKey.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "themes/LuaArgs.h"
#include "themes/LuaBinding.h"
#include "themes/LuaManager.h"
#include <algorithm>

StatsManager *STATSMAN = nullptr;

void StatsManager::Reset()
{
	// The list is emptied first because ResetCurStageStats and CalcAccumStageStats take their
	// counters from its size.
	m_vPlayedStageStats.clear();
	ResetCurStageStats();
	m_AccumPlayedStageStats = StageStats();
	CalcAccumStageStats();
}

void StatsManager::ResetCurStageStats()
{
	m_CurStageStats = StageStats();
	m_iCurStageIndex = (int) m_vPlayedStageStats.size();
}

void StatsManager::CalcAccumStageStats()
{
	m_AccumPlayedStageStats = AccumulateStageStats( m_vPlayedStageStats );
	m_iAccumStages = (int) m_vPlayedStageStats.size();
}

// With two stages played, the current one has index 2. A sum made before it is appended covers 2
// stages, and 2 > 2 is false, so its record must still be added; a sum made after the append
// covers 3 and already holds it.
bool StatsManager::AccumHoldsCurStage() const
{
	return m_iAccumStages > m_iCurStageIndex;
}

float StatsManager::GetPlayedSoFar( PlayerNumber pn, float PlayerStageStats::*pStat ) const
{
	const float fAccum = m_AccumPlayedStageStats.m_player[pn].*pStat;
	return AccumHoldsCurStage() ? fAccum : fAccum + m_CurStageStats.m_player[pn].*pStat;
}

float StatsManager::GetPlayedSoFar( float StageStats::*pStat ) const
{
	const float fAccum = m_AccumPlayedStageStats.*pStat;
	return AccumHoldsCurStage() ? fAccum : fAccum + m_CurStageStats.*pStat;
}

// The list may be empty, which gives a default record, but AddStats asserts that each stage in it
// played a song.
StageStats StatsManager::AccumulateStageStats( const std::vector<StageStats> &vss )
{
	StageStats out;
	if( !vss.empty() )
	{
		// AddStats does not carry these two over, so they come from the first stage in the list.
		// GetFinalEvalStageStats lists the newest first, so there it is the newest kept stage that
		// decides.
		out.playMode = vss.front().playMode;
		out.pStyle = vss.front().pStyle;
	}
	for( const StageStats &ss: vss )
		out.AddStats( ss );

	// Stream to chaos are per-song ratings: the sum means nothing, the average does.
	const unsigned uSongs = (unsigned) out.vpPlayedSongs.size();
	if( uSongs == 0 )
		return out;
	// The divisor counts songs, not stages: a course of four songs and a single song make 5.
	// Players who are not enabled keep their plain sums.
	FOREACH_EnabledPlayer( pn )
	{
		for( int rc = RADAR_STREAM; rc <= RADAR_CHAOS; ++rc )
		{
			out.m_player[pn].radarPossible[(RadarCategory) rc] /= uSongs;
			out.m_player[pn].radarActual[(RadarCategory) rc] /= uSongs;
		}
	}
	return out;
}

void StatsManager::GetFinalEvalStageStats( StageStats &out ) const
{
	out.Reset();
	std::vector<StageStats> vKept;
	int iNormalKept = 0;
	// Walks back from the newest stage. A stage nobody passed is skipped without using up a place,
	// and the walk ends at the fourth passed normal stage, so an extra stage older than that is
	// left out too. With normal stages 1 to 5 and then an extra stage, all passed, the extra stage
	// and stages 5, 4 and 3 are kept.
	for( int i = (int) m_vPlayedStageStats.size() - 1; i >= 0; --i )
	{
		const StageStats &ss = m_vPlayedStageStats[i];
		if( !ss.OnePassed() )
			continue;
		if( ss.StageType == 1 )
		{
			if( iNormalKept == 3 )
				break;
			++iNormalKept;
		}
		vKept.push_back( ss );
	}
	out = AccumulateStageStats( vKept );
}

Grade StatsManager::GetBestFinalGrade() const
{
	StageStats final;
	GetFinalEvalStageStats( final );
	Grade best = GRADE_FAILED;
	FOREACH_HumanPlayer( pn )
	{
		bool bFailedOne = false;
		for( const StageStats &ss: m_vPlayedStageStats )
			bFailedOne |= ss.m_player[pn].bFailed;
		// One failed stage rules the player out, even when the final sum does not include that
		// stage. For the rest a lower grade number is better, hence the minimum, starting from
		// GRADE_FAILED.
		if( bFailedOne )
			continue;
		best = std::min( best, final.m_player[pn].GetGrade() );
	}
	return best;
}

void StatsManager::CommitStatsToProfiles()
{
	if( !PROFILEMAN || !GAMESTATE )
		return;
	const StageStats &ss = m_CurStageStats;
	Profile *pMachine = PROFILEMAN->GetMachineProfile();

	FOREACH_HumanPlayer( pn )
	{
		const PlayerStageStats &pss = ss.m_player[pn];
		const RadarValues &r = pss.radarActual;
		auto AddTotals = [&]( Profile *p ) {
			p->AddStepTotals( (int) r[RADAR_TAPS], (int) r[RADAR_JUMPS], (int) r[RADAR_HOLDS], (int) r[RADAR_ROLLS],
				(int) r[RADAR_MINES], (int) r[RADAR_HANDS], pss.fCaloriesBurned );
		};
		// The player's own profile gets the step totals only when it is persistent; the machine
		// profile gets them once for each human player.
		if( PROFILEMAN->IsPersistentProfile( pn ) )
			AddTotals( PROFILEMAN->GetProfile( pn ) );
		AddTotals( pMachine );
	}

	// Time and songs count once per stage on the machine, however many people play. Two players in
	// a 90 second stage of one song add 90 seconds and 1 song to it, while the per-player
	// statistics further down are added to it twice.
	const int iGameplaySeconds = (int) ss.fGameplaySeconds;
	const int iSongs = (int) ss.vpPlayedSongs.size();
	pMachine->m_iCurrentCombo = 0;
	pMachine->m_iTotalGameplaySeconds += iGameplaySeconds;
	pMachine->m_iNumTotalSongsPlayed += iSongs;

	FOREACH_HumanPlayer( pn )
	{
		Profile *p = PROFILEMAN->GetProfile( (ProfileSlot) pn );
		if( p == nullptr )
			continue;
		p->m_iTotalGameplaySeconds += iGameplaySeconds;
		p->m_iCurrentCombo = PREFSMAN->m_bComboContinuesBetweenSongs ? ss.m_player[pn].iCurCombo : 0;
		p->m_iNumTotalSongsPlayed += iSongs;
	}

	// A stage that played no song has no per-song statistics to add.
	if( ss.vpPlayedSongs.empty() )
		return;
	FOREACH_HumanPlayer( pn )
	{
		AddPlayerStatsToProfile( pMachine, ss, pn );
		if( Profile *p = PROFILEMAN->GetProfile( (ProfileSlot) pn ) )
			AddPlayerStatsToProfile( p, ss, pn );
	}
}

// Plays are counted per song, but passes and grades once per stage: a passed course of four songs
// adds 4 to the plays and 1 to the stages passed. AssertValid is fatal for a stage without songs,
// which is why the commit returns before coming here with one.
void StatsManager::AddPlayerStatsToProfile( Profile *pProfile, const StageStats &ss, PlayerNumber pn )
{
	ss.AssertValid( pn );
	StyleKey sk;
	sk.FromStyle( ss.pStyle );
	const PlayerStageStats &pss = ss.m_player[pn];
	ASSERT( ss.vpPlayedSongs.size() == pss.vpPlayedSteps.size() );

	for( const Steps *pSteps: pss.vpPlayedSteps )
	{
		++pProfile->m_iNumSongsPlayedByPlayMode[ss.playMode];
		++pProfile->m_iNumSongsPlayedByStyle[sk];
		++pProfile->m_iNumSongsPlayedByDifficulty[pSteps->GetDifficulty()];
		// Keeps the index within 0 to MAX_METER: a meter of -1 is counted under 0, and one above
		// the maximum under MAX_METER.
		const int iMeter = std::clamp( pSteps->GetMeter(), 0, (int) Profile::MAX_METER );
		++pProfile->m_iNumSongsPlayedByMeter[iMeter];
	}
	pProfile->m_iTotalDancePoints += pss.iActualDancePoints;
	if( ss.StageType == 2 || ss.StageType == 3 )
	{
		if( pss.bFailed )
			++pProfile->m_iNumExtraStagesFailed;
		else
			++pProfile->m_iNumExtraStagesPassed;
	}
	if( !pss.bFailed )
	{
		++pProfile->m_iNumStagesPassedByPlayMode[ss.playMode];
		++pProfile->m_iNumStagesPassedByGrade[pss.GetGrade()];
	}
}

// The pointer may lead into the vector, so do not keep it across an append or a Reset.
StageStats *StatsManager::GetStageStatsAt( int i )
{
	if( i >= 0 && i < (int) m_vPlayedStageStats.size() )
		return &m_vPlayedStageStats[i];
	if( i == (int) m_vPlayedStageStats.size() )
		return &m_CurStageStats;
	return nullptr;
}

namespace
{
using namespace LuaArgs;

int PushStats( lua_State *L, StageStats &ss )
{
	LuaBinding<StageStats>::PushSelf( L, &ss );
	return 1;
}

int GetPlayedStageStats( StatsManager *p, lua_State *L )
{
	// Compared as a number first: a huge one would overflow the cast.
	const double n = Finite( L, 1 );
	const size_t iPlayed = p->m_vPlayedStageStats.size();
	// Counts back from the newest stage, 1 being the last one played: with three stages, 1 gives
	// index 2 and 3 gives index 0. A fraction is cut off, so 3.9 still means 3. Outside the range
	// nothing is returned.
	if( n < 1 || n >= iPlayed + 1.0 )
		return 0;
	return PushStats( L, p->m_vPlayedStageStats[iPlayed - (size_t) n] );
}

int GetFinalGrade( StatsManager *p, lua_State *L )
{
	const int pn = Int( L, 1, 0, NUM_PLAYERS - 1 );
	if( !GAMESTATE || !GAMESTATE->IsHumanPlayer( (PlayerNumber) pn ) )
	{
		lua_pushnumber( L, GRADE_NO_DATA );
		return 1;
	}
	StageStats ss;
	p->GetFinalEvalStageStats( ss );
	lua_pushnumber( L, ss.m_player[pn].GetGrade() );
	return 1;
}

// Best is the lowest grade number: fold with the comparison given.
template<class Better>
int PushCurrentGrade( StatsManager *p, lua_State *L, int iNone, Better better )
{
	// iNone is the start of the fold and also the answer when no player is enabled. The best grade
	// starts from NUM_GRADES so that lower numbers replace it, the worst from 0 so that higher
	// ones do.
	int g = iNone;
	FOREACH_EnabledPlayer( pn )
	{
		const int gp = p->m_CurStageStats.m_player[pn].GetGrade();
		if( better( gp, g ) )
			g = gp;
	}
	lua_pushnumber( L, g );
	return 1;
}

const LuaMethod<StatsManager> g_StatsManagerMethods[] = {
	{ "GetCurStageStats", []( StatsManager *p, lua_State *L ) { return PushStats( L, p->m_CurStageStats ); } },
	{ "GetPlayedStageStats", GetPlayedStageStats },
	{ "GetAccumStageStats", []( StatsManager *p, lua_State *L ) { return PushStats( L, p->m_AccumPlayedStageStats ); } },
	{ "Reset", []( StatsManager *p, lua_State * ) { p->Reset(); return 0; } },
	{ "GetFinalGrade", GetFinalGrade },
	{ "GetStagesPlayed", []( StatsManager *p, lua_State *L ) { lua_pushnumber( L, p->GetStagesPlayed() ); return 1; } },
	{ "GetBestGrade", []( StatsManager *p, lua_State *L ) {
		return PushCurrentGrade( p, L, NUM_GRADES, []( int a, int b ) { return a < b; } ); } },
	{ "GetWorstGrade", []( StatsManager *p, lua_State *L ) {
		return PushCurrentGrade( p, L, 0, []( int a, int b ) { return a > b; } ); } },
	{ nullptr, nullptr }
};

// Compares addresses without looking into the object, so a pointer to a manager that is gone can
// be tested too.
bool IsCurrent( const StatsManager *p ) { return p != nullptr && p == STATSMAN; }
// The variable exists for its initializer: the comma expression installs the check during static
// initialization.
const bool g_bLiveCheck = ( LuaBinding<StatsManager>::SetLiveCheck( &IsCurrent ), true );

// Without a manager nobody has passed and everybody has failed, in line with what StageStats
// answers when GAMESTATE is null.
int OnePassed( lua_State *L ) { lua_pushboolean( L, STATSMAN && STATSMAN->m_CurStageStats.OnePassed() ); return 1; }
int AllFailed( lua_State *L ) { lua_pushboolean( L, !STATSMAN || STATSMAN->m_CurStageStats.AllFailed() ); return 1; }
int GradeFromText( lua_State *L ) { lua_pushnumber( L, StringToGrade( luaL_checkstring( L, 1 ) ) ); return 1; }
int BestFinalGrade( lua_State *L ) { lua_pushnumber( L, STATSMAN ? STATSMAN->GetBestFinalGrade() : GRADE_FAILED ); return 1; }
const LuaFunction g_OnePassed( "OnePassed", OnePassed );
const LuaFunction g_AllFailed( "AllFailed", AllFailed );
const LuaFunction g_Grade( "Grade", GradeFromText );
const LuaFunction g_GetBestFinalGrade( "GetBestFinalGrade", BestFinalGrade );
}

REGISTER_LUA_SINGLETON_CLASS( StatsManager, g_StatsManagerMethods, "STATSMAN", STATSMAN )
