#include "core/global.h"
#include "actors/ActorProxy.h"
#include "actors/ActorFrame.h"
#include "actors/ActorUtil.h"
#include "actors/Polygon.h"
#include "themes/LuaBinding.h"
#include <map>

namespace
{
// Target to the proxies pointing at it, so a destroyed target can clear them
// rather than leave them drawing freed memory.  Never destroyed, so that
// actors destroyed at exit still find it.
std::multimap<Actor *, ActorProxy *> &Targets()
{
	static auto *p = new std::multimap<Actor *, ActorProxy *>;
	return *p;
}

void Forget( Actor *pTarget, ActorProxy *pProxy )
{
	auto range = Targets().equal_range( pTarget );
	for( auto it = range.first; it != range.second; ++it )
		if( it->second == pProxy )
		{
			Targets().erase( it );
			return;
		}
}

void OnActorDestroyed( Actor *pActor )
{
	auto range = Targets().equal_range( pActor );
	if( range.first == range.second )
		return;
	std::vector<ActorProxy *> vProxies;
	for( auto it = range.first; it != range.second; ++it )
		vProxies.push_back( it->second );
	for( ActorProxy *p : vProxies )
		p->SetTarget( nullptr );
}

const bool g_bHook = ( Actor::SetDestroyedFn( &OnActorDestroyed ), true );
}

ActorProxy::ActorProxy( const ActorProxy &cpy ): Actor( cpy )
{
	SetTarget( cpy.m_pActorTarget );
}

ActorProxy::~ActorProxy()
{
	SetTarget( nullptr );
}

void ActorProxy::SetTarget( Actor *pTarget )
{
	if( m_pActorTarget != nullptr )
		Forget( m_pActorTarget, this );
	m_pActorTarget = pTarget;
	if( pTarget != nullptr )
		Targets().insert( std::make_pair( pTarget, this ) );
}

void ActorProxy::DrawPrimitives()
{
	if( m_pActorTarget == nullptr || m_bDrawing )
		return;
	m_bDrawing = true;
	const bool bVisible = m_pActorTarget->GetVisible();
	m_pActorTarget->SetVisible( true );
	m_pActorTarget->Draw();
	// The target may have been destroyed while it drew (by a command).
	if( m_pActorTarget != nullptr )
		m_pActorTarget->SetVisible( bVisible );
	m_bDrawing = false;
}

void ActorProxy::PushSelf( lua_State *L )
{
	LuaBinding<ActorProxy>::PushSelf( L, this );
}

namespace
{
// Only these classes, by exact class name; anything else is ignored.
Actor *TargetArg( lua_State *L )
{
	using LuaBindingDetail::IsObjectOf;
	if( IsObjectOf( L, 1, "Actor" ) )
		return *(Actor **) lua_touserdata( L, 1 );
	if( IsObjectOf( L, 1, "ActorFrame" ) )
		return *(ActorFrame **) lua_touserdata( L, 1 );
	if( IsObjectOf( L, 1, "ActorProxy" ) )
		return *(ActorProxy **) lua_touserdata( L, 1 );
	// A player's note field, mirrored or reflected: the player class lives
	// above this layer, but it is an actor frame alone, so the object is
	// held as the frame it starts with.
	if( IsObjectOf( L, 1, "Player" ) )
		return *(ActorFrame **) lua_touserdata( L, 1 );
	if( IsObjectOf( L, 1, "Polygon" ) )
		return *(Polygon **) lua_touserdata( L, 1 );
	return nullptr;
}

const LuaMethod<ActorProxy> g_ActorProxyMethods[] = {
	{ "SetTarget", []( ActorProxy *p, lua_State *L ) -> int {
		Actor *pTarget = TargetArg( L );
		if( pTarget != nullptr )
		{
			p->SetTarget( pTarget );
			p->DrawPrimitives();
		}
		return 0;
	} },
	{ "GetTarget", []( ActorProxy *p, lua_State *L ) -> int {
		if( p->GetTarget() )
			p->GetTarget()->PushSelf( L );
		else
			lua_pushnil( L );
		return 1;
	} },
	{ nullptr, nullptr }
};

Actor *CreateActorProxy( const CStdString &sDir, const XmlNode *pNode )
{
	ActorProxy *p = new ActorProxy;
	p->Actor::LoadFromNode( sDir, pNode );
	return p;
}
}

REGISTER_LUA_DERIVED_CLASS( ActorProxy, Actor, g_ActorProxyMethods )
REGISTER_ACTOR_CLASS_WITH_NAME( "ActorProxy", &CreateActorProxy )
