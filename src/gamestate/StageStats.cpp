/*
 * Checks and sums the record of a stage and hands it to Lua. AddStats appends one record to
 * another, so a default record can serve as the start of a sum. The list of songs and a player's
 * list of steps must have equal lengths, which AssertValid enforces before GetAverageMeter
 * divides. The pass and fail questions go by the players GAMESTATE reports at the time of the
 * call, not by anything stored in the record. In the Lua methods players count from 0 and songs
 * from 1.
 */
#include "core/global.h"
#include "gamestate/StageStats.h"
#include "charts/Steps.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include "themes/LuaBinding.h"

void StageStats::AssertValid( PlayerNumber pn ) const
{
	ASSERT_M( !vpPlayedSongs.empty(), "going into the result screen with 0 songs played is generally not a good idea" );
	ASSERT( vpPossibleSongs.size() != 0 );
	// A null first song is accepted and merely skips the checkpoint. The first steps may not be
	// null, since the difficulty check below reads them.
	if( vpPlayedSongs[0] )
		CHECKPOINT_M( vpPlayedSongs[0]->GetTranslitFullTitle().c_str() );
	ASSERT( m_player[pn].vpPlayedSteps.size() != 0 );
	ASSERT( m_player[pn].vpPlayedSteps[0] );
	ASSERT_M( playMode < NUM_PLAY_MODES, ssprintf( "playmode %i", playMode ) );
	ASSERT( pStyle != NULL );
	ASSERT_M( m_player[pn].vpPlayedSteps[0]->GetDifficulty() < NUM_DIFFICULTIES,
		ssprintf( "difficulty %i", m_player[pn].vpPlayedSteps[0]->GetDifficulty() ) );
	ASSERT( vpPlayedSongs.size() == m_player[pn].vpPlayedSteps.size() );
	ASSERT( vpPossibleSongs.size() == m_player[pn].vpPossibleSteps.size() );
}

// The other record must have played a song. playMode and pStyle are left alone, so the caller sets
// them; StageType becomes 0 because a sum is no longer one kind of stage.
void StageStats::AddStats( const StageStats &other )
{
	ASSERT( !other.vpPlayedSongs.empty() );
	vpPlayedSongs.insert( vpPlayedSongs.end(), other.vpPlayedSongs.begin(), other.vpPlayedSongs.end() );
	vpPossibleSongs.insert( vpPossibleSongs.end(), other.vpPossibleSongs.begin(), other.vpPossibleSongs.end() );
	StageType = 0;
	fGameplaySeconds += other.fGameplaySeconds;
	fStepsSeconds += other.fStepsSeconds;
	for( int p = 0; p < NUM_PLAYERS; ++p )
		m_player[p].AddStats( other.m_player[p] );
}

bool StageStats::OnePassed() const
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( GAMESTATE && GAMESTATE->IsHumanPlayer( (PlayerNumber) p ) && !m_player[p].bFailed )
			return true;
	return false;
}

// Asks about enabled players where OnePassed asks about human ones. Without GAMESTATE, or with no
// player enabled, the answer is true.
bool StageStats::AllFailed() const
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( GAMESTATE && GAMESTATE->IsPlayerEnabled( (PlayerNumber) p ) && !m_player[p].bFailed )
			return false;
	return true;
}

bool StageStats::AllFailedEarlier() const
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( GAMESTATE && GAMESTATE->IsPlayerEnabled( (PlayerNumber) p ) && !m_player[p].bFailedEarlier )
			return false;
	return true;
}

int StageStats::GetAverageMeter( PlayerNumber pn ) const
{
	// The checks make the song list non-empty and as long as the steps list, so the divisor is
	// above zero. Integer division drops the rest: meters 7 and 10 give 17 / 2 = 8.
	AssertValid( pn );
	int iTotal = 0;
	for( const Steps *pSteps: m_player[pn].vpPlayedSteps )
		iTotal += pSteps->GetMeter();
	return iTotal / (int) vpPlayedSongs.size();
}

int StageStats::AverageMeterOfPlayer( PlayerNumber pn ) const
{
	const std::vector<Steps *> &v = m_player[pn].vpPlayedSteps;
	if( v.empty() )
		return 0;
	int iTotal = 0;
	for( const Steps *pSteps: v )
		iTotal += pSteps->GetMeter();
	return iTotal / (int) v.size();
}

float StageStats::GetTotalPossibleStepsSeconds() const
{
	float fSecs = 0;
	for( const Song *pSong: vpPossibleSongs )
		if( pSong )
			fSecs += pSong->m_fStepsLengthSeconds;
	return fSecs;
}

// Lua
namespace
{
void PushSongs( lua_State *L, const std::vector<Song *> &v )
{
	lua_newtable( L );
	for( size_t i = 0; i < v.size(); ++i )
	{
		// A null song becomes false rather than nil, so that the list has no hole and its
		// positions still match the vector.
		if( v[i] )
			LuaBinding<Song>::PushSelf( L, v[i] );
		else
			lua_pushboolean( L, 0 );
		lua_rawseti( L, -2, (int) i + 1 );
	}
}

int GetPlayerStageStats( StageStats *p, lua_State *L )
{
	const int pn = (int) luaL_checkinteger( L, 1 );
	if( pn < 0 || pn >= NUM_PLAYERS )
		return luaL_error( L, "player %d out of range", pn );
	LuaBinding<PlayerStageStats>::PushSelf( L, &p->m_player[pn] );
	return 1;
}
int GetGameplaySeconds( StageStats *p, lua_State *L ) { lua_pushnumber( L, p->fGameplaySeconds ); return 1; }
int GetTotalPossibleStepsSeconds( StageStats *p, lua_State *L ) { lua_pushnumber( L, p->GetTotalPossibleStepsSeconds() ); return 1; }
int GetPossibleSongs( StageStats *p, lua_State *L ) { PushSongs( L, p->vpPossibleSongs ); return 1; }
int GetPlayedSongs( StageStats *p, lua_State *L ) { PushSongs( L, p->vpPlayedSongs ); return 1; }

const LuaMethod<StageStats> g_StageStatsMethods[] = {
	{ "GetPlayerStageStats", GetPlayerStageStats },
	{ "GetGameplaySeconds", GetGameplaySeconds },
	{ "GetTotalPossibleStepsSeconds", GetTotalPossibleStepsSeconds },
	{ "GetPossibleSongs", GetPossibleSongs },
	{ "GetPlayedSongs", GetPlayedSongs },
	{ nullptr, nullptr }
};
}

REGISTER_LUA_CLASS( StageStats, g_StageStatsMethods )
