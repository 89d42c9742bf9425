/*
 * Fills the scroller with rows for the master player's trail. Load prepares the fixed set of rows
 * once; SetFromGameState then attaches as many as the trail needs and restarts the scroll. Load
 * has to come first, because the item size is taken from the first row, which is measured there.
 */
#include "core/global.h"
#include "widgets/CourseContentsList.h"
#include "gamestate/GameState.h"
#include "songs/Trail.h"
#include <algorithm>

CourseContentsList::CourseContentsList() {}
CourseContentsList::~CourseContentsList() {}

void CourseContentsList::Load()
{
	for( CourseEntryDisplay &d: m_CourseEntryDisplays )
	{
		d.SetName( "CourseEntryDisplay" );
		d.Load();
		d.SetUseZBuffer( true );
	}
}

void CourseContentsList::SetFromGameState()
{
	RemoveAllChildren();

	const PlayerNumber master = GAMESTATE->m_MasterPlayerNumber;
	const Trail *pMasterTrail = master < NUM_PLAYERS ? GAMESTATE->m_pCurTrail[master].Get() : nullptr;
	if( pMasterTrail == nullptr )
		return;

	const int iNumEntries = int( pMasterTrail->m_vEntries.size() );
	// A trail of 10 entries gets rows for its first 7, and those loop.
	const int n = std::min( int( MAX_VISIBLE_CONTENTS ), iNumEntries );
	for( int i = 0; i < n; ++i )
	{
		CourseEntryDisplay &d = m_CourseEntryDisplays[i];
		AddChild( &d );
		const TrailEntry *apEntries[NUM_PLAYERS] = {};
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			if( !GAMESTATE->IsPlayerEnabled( PlayerNumber( p ) ) )
				continue;
			// Trails may differ in length; a player whose trail ends before this row keeps a null
			// entry.
			const Trail *pTrail = GAMESTATE->m_pCurTrail[p].Get();
			if( pTrail && int( pTrail->m_vEntries.size() ) > i )
				apEntries[p] = &pTrail->m_vEntries[i];
		}
		d.ShowEntries( i + 1 + m_iNumberOffset, apEntries );
	}

	const bool bLoop = iNumEntries > MAX_VISIBLE_CONTENTS;
	const CourseEntryDisplay &first = m_CourseEntryDisplays[0];
	LoadWithItemSize( 5, first.GetUnzoomedWidth(), first.GetUnzoomedHeight(), bLoop, 0.7f, 0.7f );
	SetCurrentAndDestinationItem( 2 );
	if( bLoop )
	{
		SetPauseCountdownSeconds( 1.5f );
		SetDestinationItem( MAX_VISIBLE_CONTENTS + 1 );
	}
}
