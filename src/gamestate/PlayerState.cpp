/*
 * Sets a playfield slot back to its starting state, eases its current options toward the effective
 * ones over time, and restarts its note-skin schedule.
 */
#include "core/global.h"
#include "gamestate/PlayerState.h"

static PlayerState::ReleaseShaderFn g_pReleaseShader = nullptr;
void PlayerState::SetReleaseShaderFn( ReleaseShaderFn fn ) { g_pReleaseShader = fn; }

PlayerState::PlayerState()
{
	Reset();
}

void PlayerState::Reset()
{
	m_CurrentPlayerOptions.Init();
	m_PlayerOptions.Init();
	m_StoredPlayerOptions.Init();

	m_BeatToNoteSkin.clear();
	m_fLastDrawnBeat = -100;
	m_HealthState = HEALTH_ALIVE;
	m_PlayerController = PC_HUMAN;
	m_bAwake = false;
	m_iCpuSkill = 5;
	m_iLastPositiveSumOfAttackLevels = 0;
	m_fSecondsUntilAttacksPhasedOut = 0;
	m_bAttackBeganThisUpdate = false;
	m_bAttackEndedThisUpdate = false;

	m_ActiveAttacks.clear();
	m_PendingAttacks.clear();
	m_fSuperMeter = 0;
	m_fSuperMeterGrowthScale = 1;
	for( Attack &a: m_Inventory )
		a.MakeBlank();

	// Reset leaves m_mp and m_PlayerNumber alone, so the slot keeps its identity and takes input
	// from its own player again.
	m_InputPlayer = m_mp;

	for( void **pp: { &m_pArrowShader, &m_pHoldShader, &m_pReceptorShader, &m_pArrowPathShader } )
	{
		// The reference must go back before the pointer is cleared, or it could no longer be
		// released.
		if( g_pReleaseShader )
			g_pReleaseShader( *pp );
		*pp = nullptr;
	}
	m_ArrowPathBlendMode = 0;
}

void PlayerState::Update( float fDeltaSeconds )
{
	m_CurrentPlayerOptions.Approach( m_PlayerOptions, fDeltaSeconds );
}

void PlayerState::ResetNoteSkins()
{
	m_BeatToNoteSkin.clear();
	m_BeatToNoteSkin[-1000] = m_PlayerOptions.m_sNoteSkin;
}
