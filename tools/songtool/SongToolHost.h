#ifndef SONG_TOOL_HOST_H
#define SONG_TOOL_HOST_H

// songtool sees the host's files at "/", and keeps its cache ("Cache/") in
// the user data folder, as the engine does.

#include "core/global.h"
#include <string>

// Mounts once; then gives the path as the engine names it.
CStdString SongToolPath( const std::string &sHostPath );
// The preferences, the song cache index and the banner cache, made once.
void SongToolStartCaches();

#endif
