#ifndef RAGE_MOVIE_TEXTURE_H
#define RAGE_MOVIE_TEXTURE_H

// A texture whose picture changes over time.  The drivers live under
// arch/MovieTexture; TEXTUREMAN reaches them through its movie factory.

#include "display/RageTexture.h"

class RageMovieTexture: public RageTexture
{
public:
	explicit RageMovieTexture( const RageTextureID &id ): RageTexture( id ) {}
	bool IsMovie() const override { return true; }
	// Prepares the movie; "" on success, else why it cannot play.
	virtual CStdString Init() { return CStdString(); }
	virtual void SetLooping( bool bLooping = true ) {}
};

#endif
