#ifndef NO_SONGS_TEXT_H
#define NO_SONGS_TEXT_H

// What a screen tells the player when the library holds no song: the
// theme's text of that screen (metric "NoSongsText", "::" a line break)
// with "%s" standing for the user folder's "Songs/", by its host path.

#include "core/global.h"

// sDefault (with the same "%s") when the theme gives the screen no such
// text.
CStdString GetNoSongsText( const CStdString &sScreen, const CStdString &sDefault = CStdString() );
// The host folder whose "Songs/" the engine reads for this user, with a
// trailing slash.
CStdString GetUserSongsFolder();

#endif
