#ifndef QUAD_H
#define QUAD_H

// A sprite that draws its rectangle even without a texture: solid and
// gradient rectangles, masks, backgrounds, and the placeholder of files
// that cannot be loaded. In Lua it is a "Sprite".

#include "actors/Sprite.h"

class Quad: public Sprite
{
public:
	Quad() { m_bDrawIfTextureNull = true; }
	Actor *Copy() const override { return new Quad( *this ); }
};

#endif
