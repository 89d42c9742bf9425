/*
 * Joins the themed names of a player's attacks that are on and meant for the list, and rebuilds
 * that text on the first update or when an attack begins or ends.
 */
#include "core/global.h"
#include "gameplay/ActiveAttackList.h"
#include "core/RageUtil.h"
#include "gamestate/PlayerOptions.h"
#include "gamestate/PlayerState.h"

CStdString ActiveAttackList::ListText( const PlayerState &ps )
{
	std::vector<CStdString> vsThemedMods;
	for( const Attack &a: ps.m_ActiveAttacks )
	{
		if( !a.bOn || !a.bShowInAttackList )
			continue;
		PlayerOptions po;
		po.FromString( a.sModifiers );
		po.GetThemedMods( vsThemedMods );
	}
	return JoinStrings( "\n", vsThemedMods );
}

void ActiveAttackList::Refresh()
{
	if( m_pPlayerState )
		SetText( ListText( *m_pPlayerState ) );
}

void ActiveAttackList::Update( float fDeltaTime )
{
	// Until Init has supplied a player state, the text is left alone.
	if( m_pPlayerState && ( IsFirstUpdate() || m_pPlayerState->m_bAttackBeganThisUpdate || m_pPlayerState->m_bAttackEndedThisUpdate ) )
		Refresh();
	BitmapText::Update( fDeltaTime );
}
