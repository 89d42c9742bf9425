/*
 * Moves drawing into one column's space and back, so callers can place things relative to the
 * column.
 */
#include "core/global.h"
#include "playfield/NoteFieldPositioning.h"
#include "charts/Style.h"
#include "display/RageDisplay.h"
#include "gamestate/GameState.h"

void NoteFieldPositioning::PushTrackTransform( PlayerNumber pn, int iTrack )
{
	ASSERT( iTrack != -1 );
	DISPLAY->CameraPushMatrix();
	DISPLAY->PushMatrix();
	const Style *pStyle = GAMESTATE ? GAMESTATE->GetCurrentStyle() : nullptr;
	// With no style, or a player or track out of range, the offset stays 0, yet both matrices are
	// pushed, so the pop still balances.
	float fX = 0;
	if( pStyle && pn >= 0 && pn < NUM_PLAYERS && iTrack >= 0 && iTrack < Style::MAX_COLS_PER_PLAYER )
		fX = pStyle->m_ColumnInfo[pn][iTrack].fXOffset;
	DISPLAY->Translate( fX, 0, 0 );
}

void NoteFieldPositioning::PopTrackTransform( int iTrack )
{
	ASSERT( iTrack != -1 );
	DISPLAY->PopMatrix();
	DISPLAY->CameraPopMatrix();
}
