/*
 * Polls a player's card state each update and switches the visible picture when it changes. Load
 * prepares one hidden sprite per state, and the state comes through a replaceable function shared
 * by all displays.
 */
#include "core/global.h"
#include "widgets/MemoryCardDisplay.h"
#include "core/RageUtil.h"
#include "engine/MenuElementSeams.h"
#include "input/MemoryCardManager.h"
#include "themes/ThemeManager.h"

namespace
{
MemoryCardState ManagerCardState( PlayerNumber pn )
{
	return MEMCARDMAN ? MEMCARDMAN->GetCardState( pn ) : MEMORY_CARD_STATE_NONE;
}
MemoryCardDisplay::CardStateFn g_pCardState = &ManagerCardState;
}

void MemoryCardDisplay::SetCardStateFn( CardStateFn pfn )
{
	g_pCardState = pfn ? pfn : &ManagerCardState;
}

MemoryCardDisplay::MemoryCardDisplay()
{
}

MemoryCardDisplay::~MemoryCardDisplay()
{
	// The sprites are members and die before the base class, so the frame must drop its pointers
	// to them first.
	for( Sprite &s: m_spr )
		RemoveChild( &s );
}

void MemoryCardDisplay::Load( PlayerNumber pn )
{
	m_PlayerNumber = pn;
	for( int i = 0; i < NUM_MEMORY_CARD_STATES; ++i )
	{
		const CStdString sState = MemoryCardStateToString( (MemoryCardState) i );
		m_spr[i].Load( THEME->GetPathG( ssprintf( "MemoryCardDisplay %s p%d", sState.c_str(), pn + 1 ) ) );
		m_spr[i].SetVisible( false );
		AddChild( &m_spr[i] );
	}
}

void MemoryCardDisplay::Update( float fDeltaTime )
{
	if( m_PlayerNumber != PLAYER_INVALID )
	{
		const MemoryCardState s = g_pCardState( m_PlayerNumber );
		// A state outside the range is ignored, which keeps the last picture up and the array
		// index valid.
		if( s != m_LastSeenState && s >= 0 && s < NUM_MEMORY_CARD_STATES )
		{
			// On the first valid state no picture is showing yet, so there is none to hide.
			if( m_LastSeenState != MEMORY_CARD_STATE_INVALID )
				m_spr[m_LastSeenState].SetVisible( false );
			m_LastSeenState = s;
			m_spr[m_LastSeenState].SetVisible( true );
		}
	}
	ActorFrame::Update( fDeltaTime );
}

namespace
{
const bool g_bRegistered = ( MENUELEMENTS().MakeMemoryCardDisplay = []( PlayerNumber pn ) {
	MemoryCardDisplay *p = new MemoryCardDisplay;
	p->Load( pn );
	return static_cast<Actor *>( p );
}, true );
}
