#ifndef ACTOR_SCROLLER_AUTO_DELETE_CHILDREN_H
#define ACTOR_SCROLLER_AUTO_DELETE_CHILDREN_H

// A scroller that owns its children: what actor files and background
// animations make.

#include "actors/ActorScroller.h"

class ActorScrollerAutoDeleteChildren: public ActorScroller
{
public:
	ActorScrollerAutoDeleteChildren() { m_bDeleteChildren = true; }
};

#endif
