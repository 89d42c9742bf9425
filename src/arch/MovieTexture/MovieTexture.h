#ifndef MOVIE_TEXTURE_H
#define MOVIE_TEXTURE_H

// The movie-texture factory: tries the drivers "MovieDrivers" names in turn
// ("FFMpeg,Null" when empty).  It also becomes TEXTUREMAN's movie
// factory when the program starts.

#include "display/RageTextureID.h"

class RageMovieTexture;

namespace MovieTexture
{
	// Never null: when no listed driver plays the movie, a blank texture.
	RageMovieTexture *Create( const RageTextureID &id );
}

#endif
