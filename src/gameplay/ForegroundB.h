#ifndef FOREGROUND_B_H
#define FOREGROUND_B_H

// The song's second foreground list: once started, an animation stays and
// keeps running to the end of the song.

#include "gameplay/Foreground.h"

class ForegroundB: public Foreground
{
protected:
	const std::vector<BackgroundChange> &GetChanges( const Song *pSong ) const override;
	bool HidesFinishedAnimations() const override { return false; }
};

#endif
