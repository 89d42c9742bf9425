#ifndef ACTOR_PROXY_H
#define ACTOR_PROXY_H
// An actor without geometry of its own that draws another actor, its
// target, inside its own transform: a second copy of an actor elsewhere, or
// an otherwise hidden actor shown.  The proxy never updates, owns or moves
// its target; a destroyed target leaves every proxy of it without one.
#include "actors/Actor.h"

class ActorProxy: public Actor
{
public:
	ActorProxy() = default;
	ActorProxy( const ActorProxy &cpy );
	~ActorProxy() override;

	Actor *Copy() const override { return new ActorProxy( *this ); }
	void DrawPrimitives() override;
	void PushSelf( lua_State *L ) override;

	void SetTarget( Actor *pTarget );
	Actor *GetTarget() const { return m_pActorTarget; }

private:
	Actor *m_pActorTarget = nullptr;
	// Set while drawing the target, so that a proxy reached again (itself
	// or a ring of proxies) draws nothing.
	bool m_bDrawing = false;
};

#endif
