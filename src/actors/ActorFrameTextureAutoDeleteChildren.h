#ifndef ACTOR_FRAME_TEXTURE_AUTO_DELETE_CHILDREN_H
#define ACTOR_FRAME_TEXTURE_AUTO_DELETE_CHILDREN_H

// A frame texture that owns its children: what actor files make of
// "ActorFrameTexture".

#include "actors/ActorFrameTexture.h"

class ActorFrameTextureAutoDeleteChildren: public ActorFrameTexture
{
public:
	ActorFrameTextureAutoDeleteChildren() { m_bDeleteChildren = true; }
};

#endif
