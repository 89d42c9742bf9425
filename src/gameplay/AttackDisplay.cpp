/*
 * Shows a picture named after an attack's modifiers when that attack turns on. Update compares the
 * attacks now on with those on at the last update and hands the first newcomer to SetAttack, which
 * loads the picture and runs its command. Init must come before SetAttack, which reads the
 * player's number.
 */
#include "core/global.h"
#include "gameplay/AttackDisplay.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "themes/ThemeManager.h"
#include <algorithm>

bool AttackDisplay::IsBattleOrRave()
{
	return GAMESTATE && ( GAMESTATE->m_PlayMode == PLAY_MODE_BATTLE || GAMESTATE->m_PlayMode == PLAY_MODE_RAVE );
}

AttackDisplay::AttackDisplay()
{
	// The mode is read at construction: outside battle and rave the sprite never becomes a child.
	if( IsBattleOrRave() )
	{
		m_sprAttack.SetDiffuseAlpha( 0 );
		AddChild( &m_sprAttack );
	}
}

void AttackDisplay::Init( const PlayerState *pPlayerState )
{
	m_pPlayerState = pPlayerState;
	m_sprAttack.SetName( ssprintf( "TextP%d", pPlayerState->m_PlayerNumber + 1 ) );
	m_vOnBefore.clear();
}

void AttackDisplay::SetAttack( const CStdString &sModifiers )
{
	CStdString sElement = "attack " + sModifiers;
	// Modifiers "1.5x" look for "attack 1_5x", while the metric name further down keeps the dot.
	sElement.Replace( ".", "_" );
	const CStdString sPath = THEME->GetPathG( "AttackDisplay " + sElement, true );
	if( sPath.empty() )
		return;
	m_sprAttack.SetDiffuseAlpha( 1 );
	m_sprAttack.Load( sPath );
	const CStdString sName = ssprintf( "%sP%i", sModifiers.c_str(), m_pPlayerState->m_PlayerNumber + 1 );
	m_sprAttack.RunCommands( THEME->GetMetricA( "AttackDisplay", sName + "OnCommand" ) );
}

void AttackDisplay::Update( float fDeltaTime )
{
	ActorFrame::Update( fDeltaTime );
	if( m_pPlayerState == nullptr || !IsBattleOrRave() )
		return;

	std::vector<std::pair<CStdString, float>> vOnNow;
	const Attack *pBegun = nullptr;
	for( const Attack &a: m_pPlayerState->m_ActiveAttacks )
	{
		if( !a.bOn )
			continue;
		// The start second is part of the key, so the same modifiers launched again count as new.
		const std::pair<CStdString, float> key( a.sModifiers, a.fStartSecond );
		vOnNow.push_back( key );
		const bool bWasOn = std::find( m_vOnBefore.begin(), m_vOnBefore.end(), key ) != m_vOnBefore.end();
		if( !bWasOn && pBegun == nullptr && !a.sModifiers.empty() && a.fSecsRemaining > 0 )
			pBegun = &a;
	}
	if( m_pPlayerState->m_bAttackBeganThisUpdate && pBegun )
		SetAttack( pBegun->sModifiers );
	m_vOnBefore.swap( vOnNow );
}
