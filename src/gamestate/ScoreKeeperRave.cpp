/*
 * Moves one player's super meter, which runs from 0 to 3, and turns a rise through a whole number
 * into an attack. The handlers look up a percent change for the judgment, and AddSuperMeterDelta
 * scales it by the mercy settings, the life share and the meter itself. On a new level it calls
 * LaunchAttack, which acts on the opponent's slot through GAMESTATE.
 */
#include "core/global.h"
#include "gamestate/ScoreKeeperRave.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ScoreKeeperServices.h"
#include "themes/ThemeManager.h"
#include <cmath>

namespace
{
const char *const g_szAttacks[] = { "1.5x", "2.0x", "0.5x", "reverse", "sudden", "boost", "brake", "wave" };

float AttackDurationSeconds()
{
	if( THEME && THEME->HasMetric( "ScoreKeeperRave", "AttackDurationSeconds" ) )
		return THEME->GetMetricF( "ScoreKeeperRave", "AttackDurationSeconds" );
	return 5.0f;
}
}

int ScoreKeeperRave::GetOpponentSlot( int iSlot )
{
	switch( iSlot )
	{
	case 0: return 1;
	case 1: return 0;
	case 2: return 3;
	case 3: return 2;
	default: return 0;
	}
}

void ScoreKeeperRave::HandleTapScore( TapNoteScore tns )
{
	AddSuperMeterDelta( tns == TNS_HIT_MINE ? PREFSMAN->m_fSuperMeterPercentChangeHitMine.Get() : 0.0f );
}

void ScoreKeeperRave::HandleTapRowScore( TapNoteScore scoreOfLastTap, int, int )
{
	float fChange = 0;
	switch( scoreOfLastTap )
	{
	case TNS_MARVELOUS: fChange = PREFSMAN->m_fSuperMeterPercentChangeMarvelous; break;
	case TNS_PERFECT: fChange = PREFSMAN->m_fSuperMeterPercentChangePerfect; break;
	case TNS_GREAT: fChange = PREFSMAN->m_fSuperMeterPercentChangeGreat; break;
	case TNS_GOOD: fChange = PREFSMAN->m_fSuperMeterPercentChangeGood; break;
	case TNS_BOO: fChange = PREFSMAN->m_fSuperMeterPercentChangeBoo; break;
	case TNS_MISS: fChange = PREFSMAN->m_fSuperMeterPercentChangeMiss; break;
	default: ASSERT( 0 );
	}
	AddSuperMeterDelta( fChange );
}

void ScoreKeeperRave::HandleHoldScore( HoldNoteScore, TapNoteScore tnsHead, int )
{
	// Hold results leave the meter; only a mine under the head counts.
	AddSuperMeterDelta( tnsHead == TNS_HIT_MINE ? PREFSMAN->m_fSuperMeterPercentChangeHitMine.Get() : 0.0f );
}

void ScoreKeeperRave::AddSuperMeterDelta( float fUnscaledPercentChange )
{
	PlayerState &ps = *m_pPlayerState;
	double d = fUnscaledPercentChange;

	if( PREFSMAN->m_bMercifulDrain && d < 0 )
	{
		const float fThird = ps.m_fSuperMeter / 3;
		// An empty meter halves a loss and a full one leaves it whole; at 1.5 the factor is 0.75.
		d *= 0.5 + 0.5 * (double) fThird;
	}

	// The share of the tug-of-war life this player holds.
	float fShare = GAMESTATE ? GAMESTATE->m_fTugLifePercentP1 : 0.5f;
	switch( ps.m_PlayerNumber )
	{
	case PLAYER_1: break;
	case PLAYER_2: fShare = 1 - fShare; break;
	default: ASSERT( 0 );
	}
	CLAMP( fShare, 0.0f, 1.0f );

	if( PREFSMAN->m_fMercifulSuperMeter != 0 )
	{
		// Runs from 1.7 with no share of the life to 0.3 with all of it, and is 1 at an even
		// split. Gains are multiplied and losses divided, so the player behind gains more and
		// loses less.
		const double fScale = 1.7 - 1.4 * (double) fShare;
		if( d > 0 )
			d *= fScale;
		else
			d /= fScale;
	}

	if( d < 0 )
		d *= 0.01 + 0.99 * (double) ps.m_fSuperMeter;

	const int iOldLevel = (int) ps.m_fSuperMeter;
	ps.m_fSuperMeter = (float) ( ps.m_fSuperMeter + ps.m_fSuperMeterGrowthScale * d );
	CLAMP( ps.m_fSuperMeter, 0.0f, 3.0f );
	const int iNewLevel = (int) ps.m_fSuperMeter;

	// One judgment launches at most one attack, at the old level: 0.95 + 0.1 launches level 0.
	// Reaching 3 drops the meter to 2, since a meter left at 3 could not rise to a new level
	// again.
	if( iNewLevel > iOldLevel )
	{
		LaunchAttack( iOldLevel );
		if( iNewLevel == 3 )
			ps.m_fSuperMeter -= 1;
	}

	if( d < 0 && fShare <= 0.5f && GAMESTATE )
		GAMESTATE->EndActiveAttacksForPlayer( ps.m_mp );
}

void ScoreKeeperRave::LaunchAttack( int level )
{
	// The unsigned cast keeps the index within the table even for a negative draw.
	const CStdString sAttack = g_szAttacks[(unsigned) ScoreKeeperServices::RandomInt() % ARRAYLEN(g_szAttacks)];
	const int iTarget = GetOpponentSlot( m_pPlayerState->m_mp );

	Attack a;
	a.level = level;
	a.fSecsRemaining = AttackDurationSeconds();
	a.sModifiers = sAttack;

	if( GAMESTATE )
	{
		// The new attack replaces those under way, so the removal comes first.
		GAMESTATE->RemoveActiveAttacksForPlayer( iTarget, NUM_ATTACK_LEVELS );
		GAMESTATE->LaunchAttack( iTarget, a );
	}
}
