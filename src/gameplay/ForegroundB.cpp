/*
 * Supplies the base class with the song's better background changes.
 */
#include "core/global.h"
#include "gameplay/ForegroundB.h"
#include "songs/Song.h"

const std::vector<BackgroundChange> &ForegroundB::GetChanges( const Song *pSong ) const
{
	return pSong->GetBetterBackgroundChanges();
}
