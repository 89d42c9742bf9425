#ifndef MUSIC_SORT_DISPLAY_H
#define MUSIC_SORT_DISPLAY_H

// The graphic of the current sort order: "MusicSortDisplay <sort name>".

#include "core/global.h"
#include "actors/Sprite.h"
#include "charts/GameConstantsAndTypes.h"

class MusicSortDisplay: public Sprite
{
public:
	void Set( SortOrder so );
};

#endif
