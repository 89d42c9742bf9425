#ifndef NOTE_FIELD_POSITIONING_H
#define NOTE_FIELD_POSITIONING_H

// Brackets the drawing of one column of a player's field: the camera and
// world matrices are pushed and the world moved to the column's x offset in
// the current style. Every push is matched by a pop of the same track.

#include "core/global.h"
#include "core/PlayerNumber.h"

namespace NoteFieldPositioning
{
	void PushTrackTransform( PlayerNumber pn, int iTrack );
	void PopTrackTransform( int iTrack );
}

#endif
