#ifndef ACTOR_FRAME_AUTO_DELETE_CHILDREN_H
#define ACTOR_FRAME_AUTO_DELETE_CHILDREN_H

// A frame that owns its children: what actor files make of "ActorFrame".

#include "actors/ActorFrame.h"

class ActorFrameAutoDeleteChildren: public ActorFrame
{
public:
	ActorFrameAutoDeleteChildren() { m_bDeleteChildren = true; }
};

#endif
