/*
 * Checks the super meter rules of the Rave score keeper: how a judgment moves the meter, when that
 * launches an attack at the opponent, and when the player's own attacks end. The fixture fixes the
 * random picks, and each table row sets meter, growth and tug before a single judgment goes in. A
 * second test covers holds, the random pick and the pairing of slots.
 */
#include "core/global.h"
#include "ScoringTestSupport.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/ScoreKeeperRave.h"
#include "gamestate/ScoreKeeperServices.h"
#include <gtest/gtest.h>

namespace
{
// MeterAndAttacks needs 0 here, which picks "1.5x"; the later test sets 11 to pick "reverse".
int g_iNextRandom = 0;
int FixedRandom() { return g_iNextRandom; }

struct Rave: ScoringFixture, ::testing::Test
{
	PlayerStageStats m_Stats1;
	Rave()
	{
		ScoreKeeperServices::SetRandomIntFn( FixedRandom );
		m_Prefs.m_bMercifulDrain.Set( true );
		m_Prefs.m_fMercifulSuperMeter.Set( 1 );
	}
	~Rave() { ScoreKeeperServices::SetRandomIntFn( nullptr ); }
};

struct RaveCase
{
	float fMeter;
	TapNoteScore tns;
	float fTug;
	PlayerNumber pn;
	float fGrowth;
	float fMeterAfter;
	int iAttackLevel; // -1: none launched
	bool bOwnAttacksEnd;
};
}

TEST_F( Rave, MeterAndAttacks )
{
	// At growth 1 a Marvelous gives P1 0.085 at tug 0, 0.05 at 0.5 and 0.015 at 1, so the trailing
	// side gains faster. At growth 24 the gain is 24 * 0.05 = 1.2 and 0.9 becomes 2.1: two whole
	// levels are passed, yet a single attack of level 0 goes out.
	const RaveCase aCases[] = {
		{ 0, TNS_MARVELOUS, 0.5f, PLAYER_1, 1, 0.05f, -1, false },
		{ 0, TNS_MARVELOUS, 0, PLAYER_1, 1, 0.085f, -1, false },
		{ 0, TNS_MARVELOUS, 1, PLAYER_1, 1, 0.015f, -1, false },
		{ 0, TNS_MISS, 0.5f, PLAYER_1, 1, 0, -1, true },
		{ 0.98f, TNS_PERFECT, 0.5f, PLAYER_1, 1, 1.02f, 0, false },
		{ 2.98f, TNS_MARVELOUS, 0, PLAYER_1, 1, 2.0f, 2, false },
		{ 0.9f, TNS_MARVELOUS, 0.5f, PLAYER_1, 24, 2.1f, 0, false },
		{ 2.0f, TNS_MISS, 0.25f, PLAYER_1, 1, 1.754321f, -1, true },
		{ 1.5f, TNS_HIT_MINE, 0.75f, PLAYER_1, 1, 0.81f, -1, false },
		{ 1.5f, TNS_HIT_MINE, 0.75f, PLAYER_2, 1, 1.167778f, -1, true },
	};
	for( const RaveCase &c: aCases )
	{
		SCOPED_TRACE( ssprintf( "%g %d %g P%d", c.fMeter, c.tns, c.fTug, c.pn + 1 ) );
		m_pGS->RemoveAllActiveAttacks();
		PlayerState &me = ps( c.pn ), &them = ps( 1 - c.pn );
		me.m_fSuperMeter = c.fMeter;
		me.m_fSuperMeterGrowthScale = c.fGrowth;
		m_pGS->m_fTugLifePercentP1 = c.fTug;
		// Both sides start with an attack running, so that a row can tell an ended or replaced one
		// from one left alone.
		m_pGS->LaunchAttack( c.pn, Attack( ATTACK_LEVEL_1, -1, 30, "dizzy", false, false ) );
		m_pGS->LaunchAttack( 1 - c.pn, Attack( ATTACK_LEVEL_1, -1, 30, "drunk", false, false ) );

		ScoreKeeperRave sk( &me, &m_Stats1 );
		if( c.tns == TNS_HIT_MINE )
			sk.HandleTapScore( c.tns );
		else
			sk.HandleTapRowScore( c.tns, 1, 0 );

		EXPECT_NEAR( me.m_fSuperMeter, c.fMeterAfter, 1e-6 );
		ASSERT_FALSE( me.m_ActiveAttacks.empty() );
		// An ended attack stays in the list with no time left.
		EXPECT_EQ( me.m_ActiveAttacks[0].fSecsRemaining == 0, c.bOwnAttacksEnd );
		if( c.iAttackLevel < 0 )
		{
			ASSERT_EQ( them.m_ActiveAttacks.size(), 1u );
			EXPECT_EQ( them.m_ActiveAttacks[0].sModifiers, "drunk" );
		}
		else
		{
			// The opponent's running attack made way for the new one.
			ASSERT_EQ( them.m_ActiveAttacks.size(), 1u );
			EXPECT_EQ( them.m_ActiveAttacks[0].level, c.iAttackLevel );
			EXPECT_EQ( them.m_ActiveAttacks[0].sModifiers, "1.5x" );
			EXPECT_FLOAT_EQ( them.m_ActiveAttacks[0].fSecsRemaining, 8 );
		}
	}
}

TEST_F( Rave, HoldsPickAndSlots )
{
	ScoreKeeperRave sk( &ps( 0 ), &m_Stats1 );
	ps( 0 ).m_fSuperMeter = 1.5f;
	sk.HandleHoldScore( HNS_OK, TNS_MARVELOUS, 0 );
	sk.HandleHoldScore( HNS_NG, TNS_MISS, 0 );
	EXPECT_EQ( ps( 0 ).m_fSuperMeter, 1.5f );

	g_iNextRandom = 11;
	// Even the table's smallest Marvelous gain, 0.015, would carry this past 1.
	ps( 0 ).m_fSuperMeter = 0.99f;
	sk.HandleTapRowScore( TNS_MARVELOUS, 1, 0 );
	ASSERT_EQ( ps( 1 ).m_ActiveAttacks.size(), 1u );
	EXPECT_EQ( ps( 1 ).m_ActiveAttacks[0].sModifiers, "reverse" );

	EXPECT_EQ( ScoreKeeperRave::GetOpponentSlot( 2 ), 3 );
	EXPECT_EQ( ScoreKeeperRave::GetOpponentSlot( 3 ), 2 );
	EXPECT_EQ( ScoreKeeperRave::GetOpponentSlot( 5 ), 0 );
}
