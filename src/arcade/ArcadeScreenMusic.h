#ifndef ARCADE_SCREEN_MUSIC_H
#define ARCADE_SCREEN_MUSIC_H

// The operator screens play their "music" element from Init, whatever the
// menu frame's "PlayMusic" says: they skip the frame's first-update music.

#include "core/global.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"

inline void PlayScreenMusic( const CStdString &sScreen )
{
	const CStdString sPath = THEME->GetPath( EC_SOUNDS, sScreen, "music", true );
	if( SOUND && !sPath.empty() )
		SOUND->PlayMusic( sPath );
}

#endif
