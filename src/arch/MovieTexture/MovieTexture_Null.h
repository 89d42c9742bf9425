#ifndef MOVIE_TEXTURE_NULL_H
#define MOVIE_TEXTURE_NULL_H

// A blank 64x64 texture in place of a movie that cannot be played.

#include "display/RageMovieTexture.h"

class MovieTexture_Null: public RageMovieTexture
{
public:
	explicit MovieTexture_Null( const RageTextureID &id );
	~MovieTexture_Null() override;

	void Invalidate() override { m_uTexHandle = 0; }
	unsigned GetTextureHandle() const override { return m_uTexHandle; }
	void SetLooping( bool bLooping = true ) override { m_bLoop = bLooping; }

private:
	unsigned m_uTexHandle = 0;
	bool m_bLoop = true;
};

#endif
