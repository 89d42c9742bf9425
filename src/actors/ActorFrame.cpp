#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/ActorUtil.h"
#include "actors/ActorLuaArgs.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include <algorithm>
#include <atomic>
#include <lua.hpp>

namespace
{
ActorFrame::LoadChildFn g_pfnLoadChild = nullptr;
std::atomic<unsigned> g_iTreeGeneration{ 0 };

struct WalkEntry
{
	const Actor *p;
	uint32_t iEnd; // the entry past this actor's descendants
	// The actor's HasChildList and HasDrawData, for the steps that must not
	// read it yet.
	bool bFrame, bDrawData;
};
// The walk running on this thread, if any: the root's flattened tree (each
// actor, then its descendants) and the entry of the actor being visited.
thread_local const WalkEntry *t_pWalk = nullptr;
thread_local size_t t_iWalkSize = 0;
thread_local size_t t_iCursor = 0;
thread_local unsigned t_iWalkGeneration = 0;
// How many frames' child visits are running on this thread: only the
// outermost may start a walk.
thread_local int t_iVisitDepth = 0;
struct VisitDepth
{
	VisitDepth() { ++t_iVisitDepth; }
	~VisitDepth() { --t_iVisitDepth; }
};
// How far ahead of the visit a walk loads an actor's first lines, and
// then (once they are in) what they point to: far enough to cover a load
// from memory while the actors between are visited.
const size_t WALK_AHEAD_LINES = 96;
const size_t WALK_AHEAD_FIELDS = 48;
// Smaller trees stay in the cache from one frame to the next.
const size_t MIN_WALK_ACTORS = 2048;
}

void Actor::NoteTreeChanged() { g_iTreeGeneration.fetch_add( 1, std::memory_order_relaxed ); }
bool ActorFrame::IsInWalk() { return t_pWalk != nullptr; }

struct ActorFrame::WalkList
{
	std::vector<WalkEntry> vEntries;
	unsigned iBuiltAt = ~0u;
	unsigned iSeenAt = ~0u;
};

namespace
{
void Flatten( const std::vector<Actor *> &vChildren, std::vector<WalkEntry> &v, size_t iDepth )
{
	for( Actor *p: vChildren )
	{
		const size_t k = v.size();
		v.push_back( { p, 0, p->HasChildList(), p->HasDrawData() } );
		if( p->HasChildList() && iDepth < 64 )
			Flatten( static_cast<const ActorFrame *>( p )->GetChildren(), v, iDepth + 1 );
		v[k].iEnd = (uint32_t) v.size();
	}
}

// A later step, once the actor's own lines are loaded: what an update or a
// draw reads through them (a tween queue, a text's glyphs). bDrawData is
// the actor's HasDrawData, passed in so that a draw of an actor without
// such data reads nothing of it here.
template<bool bForDraw>
inline void PrefetchStage2Fields( const Actor *p, bool bDrawData )
{
	if( !bForDraw )
		p->PrefetchTweens();
	else if( bDrawData )
		p->PrefetchDrawData();
}

// The first step for an actor far ahead: addresses only, the actor is not
// read.
template<bool bForDraw>
inline void PrefetchEntryLines( const WalkEntry &e )
{
	if( bForDraw )
	{
		e.p->PrefetchForDraw();
		if( e.bDrawData )
			e.p->PrefetchColors();
	}
	else
	{
		e.p->PrefetchForUpdate();
		if( e.bFrame )
			e.p->PrefetchDerivedFirstBytes();
	}
}

template<bool bForDraw>
inline void WalkAhead( size_t k )
{
	if( k + WALK_AHEAD_LINES < t_iWalkSize )
		PrefetchEntryLines<bForDraw>( t_pWalk[k + WALK_AHEAD_LINES] );
	if( k + WALK_AHEAD_FIELDS < t_iWalkSize )
	{
		// Reading the actor is safe only while no actor has gone since the
		// tree was flattened: else the walk ends here.
		if( g_iTreeGeneration.load( std::memory_order_relaxed ) != t_iWalkGeneration )
		{
			t_pWalk = nullptr;
			return;
		}
		const WalkEntry &e = t_pWalk[k + WALK_AHEAD_FIELDS];
		PrefetchStage2Fields<bForDraw>( e.p, e.bDrawData );
		if( e.bFrame )
			static_cast<const ActorFrame *>( e.p )->PrefetchChildPointers();
	}
}

// Visits a frame's children in the order the running walk flattened them,
// loading the actors well ahead of the visit. False, having visited
// nothing, when the walk does not hold this list where it stands (a list
// in another order, a frame outside the walk's tree).
template<bool bForDraw, class Visit>
bool VisitInWalk( const std::vector<Actor *> &v, Visit visit )
{
	if( v.empty() )
		return true;
	size_t k = t_iCursor + 1;
	if( k >= t_iWalkSize || t_pWalk[k].p != v[0] )
		return false;
	for( size_t i = 0; i < v.size(); ++i )
	{
		Actor *p = v[i];
		if( t_pWalk == nullptr || k >= t_iWalkSize || t_pWalk[k].p != p )
		{
			// The tree changed under the walk: the rest goes plainly.
			for( ; i < v.size(); ++i )
				visit( v[i] );
			return true;
		}
		// Read before anything below may end the walk.
		const size_t iNext = t_pWalk[k].iEnd;
		WalkAhead<bForDraw>( k );
		t_iCursor = k;
		visit( p );
		k = iNext;
	}
	return true;
}
}

void ActorFrame::SetLoadChildFn( LoadChildFn pfn ) { g_pfnLoadChild = pfn; }

ActorFrame::ActorFrame()
{
	m_iReadAhead |= READ_AHEAD_CHILD_LIST;
	float fWidth, fHeight;
	RageDisplay::GetLogicalScreenSize( fWidth, fHeight );
	m_fVanishX = fWidth / 2;
	m_fVanishY = fHeight / 2;
}

ActorFrame::~ActorFrame()
{
	if( m_bDeleteChildren )
		DeleteAllChildren();
}

void ActorFrame::AddChild( Actor *pActor )
{
	ASSERT_M( pActor != nullptr, "The provided Actor in ActorFrame::AddChild() is NULL!" );
	ASSERT_M( (uintptr_t) pActor != 0xC0000005, "The provided Actor in ActorFrame::AddChild() did an Access Violation!" );
	m_SubActors.push_back( pActor );
	NoteTreeChanged();
}

void ActorFrame::RemoveChild( Actor *pActor )
{
	auto it = std::find( m_SubActors.begin(), m_SubActors.end(), pActor );
	if( it != m_SubActors.end() )
		m_SubActors.erase( it );
	NoteTreeChanged();
}

void ActorFrame::MoveToHead( Actor *pActor )
{
	auto it = std::find( m_SubActors.begin(), m_SubActors.end(), pActor );
	if( it == m_SubActors.end() )
		FAIL_M( "ActorFrame::MoveToHead() has been called with an unknown Actor!" );
	m_SubActors.erase( it );
	m_SubActors.insert( m_SubActors.begin(), pActor );
	NoteTreeChanged();
}

void ActorFrame::MoveToTail( Actor *pActor )
{
	auto it = std::find( m_SubActors.begin(), m_SubActors.end(), pActor );
	if( it == m_SubActors.end() )
		FAIL_M( "ActorFrame::MoveToTail() has been called with an unknown Actor!" );
	m_SubActors.erase( it );
	m_SubActors.push_back( pActor );
	NoteTreeChanged();
}

void ActorFrame::SortByDrawOrder()
{
	std::stable_sort( m_SubActors.begin(), m_SubActors.end(),
		[]( const Actor *a, const Actor *b ) { return a->GetDrawOrder() < b->GetDrawOrder(); } );
	NoteTreeChanged();
}

void ActorFrame::DeleteAllChildren()
{
	// Take the list first: a child's destructor must not find itself here.
	std::vector<Actor *> v;
	v.swap( m_SubActors );
	NoteTreeChanged();
	for( Actor *p: v )
		delete p;
}

Actor *ActorFrame::GetChildAt( int i ) const
{
	if( i < 0 || i >= (int) m_SubActors.size() )
		return nullptr;
	return m_SubActors[i];
}

Actor *ActorFrame::GetChild( const CStdString &sName )
{
	for( Actor *p: m_SubActors )
		if( p->GetName() == sName )
			return p;
	return nullptr;
}

void ActorFrame::InitState()
{
	Actor::InitState();
	for( Actor *p: m_SubActors )
		p->InitState();
}

void ActorFrame::PrefetchChildPointers() const
{
	PrefetchArrayFront( m_SubActors );
}

namespace
{
// How many of a frame's first children get their child lists loaded
// early (see PrefetchChildren).
const size_t EARLY_CHILDREN = 2;
}

void ActorFrame::PrefetchChildren( bool bForDraw ) const
{
	const size_t iCount = std::min<size_t>( m_SubActors.size(), 32 );
	for( size_t i = 0; i < iCount; ++i )
	{
		const Actor *p = m_SubActors[i];
		if( bForDraw )
			p->PrefetchForDraw();
		else
		{
			p->PrefetchForUpdate();
			// A frame's child list is its first field.
			if( i < EARLY_CHILDREN )
				p->PrefetchDerivedFirstBytes();
		}
	}
}

void ActorFrame::PrefetchChildrenTweens() const
{
	const size_t iCount = std::min<size_t>( m_SubActors.size(), 32 );
	for( size_t i = 0; i < iCount; ++i )
	{
		const Actor *p = m_SubActors[i];
		p->PrefetchTweens();
		if( i < EARLY_CHILDREN && p->HasChildList() )
			static_cast<const ActorFrame *>( p )->PrefetchChildPointers();
	}
}

namespace
{
// Prefetch stages for a loop over a list of actors (see
// Actor::PrefetchForUpdate), the first for the actor furthest ahead; each
// reads only what the one before it loaded.
template<bool bForDraw>
inline void PrefetchStage1( const Actor *p )
{
	if( bForDraw )
		p->PrefetchForDraw();
	else
		p->PrefetchForUpdate();
}
template<bool bForDraw>
inline void PrefetchStage2( const Actor *p )
{
	PrefetchStage2Fields<bForDraw>( p, p->HasDrawData() );
	if( p->HasChildList() )
		static_cast<const ActorFrame *>( p )->PrefetchChildList( bForDraw );
}
inline void PrefetchStage3( const Actor *p )
{
	if( p->HasChildList() )
		static_cast<const ActorFrame *>( p )->PrefetchChildPointers();
}
template<bool bForDraw>
inline void PrefetchStage4( const Actor *p )
{
	if( p->HasChildList() )
		static_cast<const ActorFrame *>( p )->PrefetchChildren( bForDraw );
}
// For an update: the children's tweens, a child after their first lines,
// so a frame's first children do not wait on them.
template<bool bForDraw>
inline void PrefetchStage5( const Actor *p )
{
	if( !bForDraw && p->HasChildList() )
		static_cast<const ActorFrame *>( p )->PrefetchChildrenTweens();
}

// Runs each stage a child apart, the last just before the child is
// visited; the stages for the first children run before the loop. The
// list's size is read again for each child: a visit may change it.
template<bool bForDraw, class Visit>
inline void VisitPrefetching( const std::vector<Actor *> &v, Visit visit )
{
	for( size_t i = 0; i < 5 && i < v.size(); ++i )
		PrefetchStage1<bForDraw>( v[i] );
	for( size_t i = 0; i < 4 && i < v.size(); ++i )
		PrefetchStage2<bForDraw>( v[i] );
	for( size_t i = 0; i < 3 && i < v.size(); ++i )
		PrefetchStage3( v[i] );
	for( size_t i = 0; i < 2 && i < v.size(); ++i )
		PrefetchStage4<bForDraw>( v[i] );
	if( !v.empty() )
		PrefetchStage5<bForDraw>( v[0] );
	for( size_t i = 0; i < v.size(); ++i )
	{
		const size_t n = v.size();
		if( i + 5 < n )
			PrefetchStage1<bForDraw>( v[i + 5] );
		if( i + 4 < n )
			PrefetchStage2<bForDraw>( v[i + 4] );
		if( i + 3 < n )
			PrefetchStage3( v[i + 3] );
		if( i + 2 < n )
			PrefetchStage4<bForDraw>( v[i + 2] );
		if( i + 1 < n )
			PrefetchStage5<bForDraw>( v[i + 1] );
		visit( v[i] );
	}
}
}

void ActorFrame::DrawPrimitives()
{
	const bool bOwnCamera = m_fFOV != -1;
	if( bOwnCamera )
	{
		float fWidth, fHeight;
		RageDisplay::GetLogicalScreenSize( fWidth, fHeight );
		DISPLAY->CameraPushMatrix();
		DISPLAY->LoadMenuPerspective( m_fFOV, fWidth, fHeight, m_fVanishX, m_fVanishY, m_fFarDist );
	}
	if( m_bOverrideLighting )
	{
		DISPLAY->SetLighting( m_bLighting );
		if( m_bLighting )
			DISPLAY->SetLightDirectional( 0, RageColor( 1, 1, 1, 1 ), RageColor( 1, 1, 1, 1 ),
				RageColor( 1, 1, 1, 1 ), RageVector3( 0, 0, 1 ) );
	}

	const std::vector<Actor *> *pList = &m_SubActors;
	if( m_bDrawByZPosition )
	{
		m_DrawOrderScratch = m_SubActors;
		ActorUtil::SortByZPosition( m_DrawOrderScratch );
		pList = &m_DrawOrderScratch;
	}
	VisitChildren<true>( *pList, [this]( Actor *p ) {
		if( m_bPropagateShaders && m_pShader )
			p->SetShaderProgram( m_pShader );
		p->Draw();
	} );

	if( m_bOverrideLighting )
	{
		DISPLAY->SetLightOff( 0 );
		DISPLAY->SetLighting( false );
	}
	if( bOwnCamera )
		DISPLAY->CameraPopMatrix();
}

void ActorFrame::UpdateInternal( float fDeltaTime )
{
	fDeltaTime *= m_fUpdateRate;
	Actor::UpdateInternal( fDeltaTime );
	VisitChildren<false>( m_SubActors, [fDeltaTime]( Actor *p ) { p->Update( fDeltaTime ); } );

	if( !m_UpdateFunction.IsSet() )
		return;
	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	m_UpdateFunction.PushSelf( L );
	ASSERT_M( !lua_isnil( L, -1 ), "The UpdateFunction of the ActorFrame is nil!" );
	PushSelf( L );
	lua_pushnumber( L, fDeltaTime );
	CStdString sError;
	// A failing function stays set; it is reported once, not every frame.
	if( !LuaHelpers::RunScriptOnStack( L, sError, 2, 0 ) && !m_bUpdateFunctionFailed )
	{
		m_bUpdateFunctionFailed = true;
		if( LOG )
			LOG->Warn( "Error running m_UpdateFunction: %s", sError.c_str() );
	}
	lua_settop( L, iTop );
	LUA->Release( L );
}

template<bool bForDraw, class Visit>
void ActorFrame::VisitChildren( const std::vector<Actor *> &v, Visit visit )
{
	const bool bOutermost = t_iVisitDepth == 0;
	VisitDepth depth;
	if( t_pWalk != nullptr )
	{
		if( VisitInWalk<bForDraw>( v, visit ) )
			return;
	}
	else if( bOutermost && StartWalk() )
	{
		for( size_t k = 0; k < WALK_AHEAD_LINES && k < t_iWalkSize; ++k )
			PrefetchEntryLines<bForDraw>( t_pWalk[k] );
		const bool bVisited = VisitInWalk<bForDraw>( v, visit );
		t_pWalk = nullptr;
		if( bVisited )
			return;
	}
	VisitPrefetching<bForDraw>( v, visit );
}

bool ActorFrame::StartWalk()
{
	const unsigned iGeneration = g_iTreeGeneration.load( std::memory_order_relaxed );
	if( !m_pWalkList )
		m_pWalkList.reset( new WalkList );
	WalkList &w = *m_pWalkList;
	if( w.iBuiltAt != iGeneration )
	{
		// Flatten only a tree that stayed as it was since the last visit.
		const bool bSteady = w.iSeenAt == iGeneration;
		w.iSeenAt = iGeneration;
		if( !bSteady )
			return false;
		w.vEntries.clear();
		Flatten( m_SubActors, w.vEntries, 0 );
		w.iBuiltAt = iGeneration;
		if( w.vEntries.size() < MIN_WALK_ACTORS )
			std::vector<WalkEntry>().swap( w.vEntries );
	}
	if( w.vEntries.empty() )
		return false;
	t_pWalk = w.vEntries.data();
	t_iWalkSize = w.vEntries.size();
	t_iWalkGeneration = iGeneration;
	t_iCursor = size_t( -1 ); // the root: its first child is entry 0
	return true;
}

void ActorFrame::SetBaseAlpha( float f )
{
	Actor::SetBaseAlpha( f );
	for( Actor *p: m_SubActors )
		p->SetBaseAlpha( f );
}

void ActorFrame::SetDiffuse( const RageColor &c )
{
	Actor::SetDiffuse( c );
	for( Actor *p: m_SubActors )
		p->SetDiffuse( c );
}

void ActorFrame::SetDiffuseAlpha( float f )
{
	Actor::SetDiffuseAlpha( f );
	for( Actor *p: m_SubActors )
		p->SetDiffuseAlpha( f );
}

void ActorFrame::FinishTweening()
{
	Actor::FinishTweening();
	for( Actor *p: m_SubActors )
		p->FinishTweening();
}

void ActorFrame::HurryTweening( float fFactor )
{
	Actor::HurryTweening( fFactor );
	for( Actor *p: m_SubActors )
		p->HurryTweening( fFactor );
}

float ActorFrame::GetTweenTimeLeft() const
{
	float f = Actor::GetTweenTimeLeft();
	for( const Actor *p: m_SubActors )
		f = std::max( f, p->GetTweenTimeLeft() + GetHibernate() );
	return f;
}

void ActorFrame::SetZTestMode( ZTestMode mode )
{
	Actor::SetZTestMode( mode );
	for( Actor *p: m_SubActors )
		p->SetZTestMode( mode );
}

void ActorFrame::SetZWrite( bool b )
{
	Actor::SetZWrite( b );
	for( Actor *p: m_SubActors )
		p->SetZWrite( b );
}

void ActorFrame::PlayCommand( const CStdString &sCommandName, Actor *pParent )
{
	Actor::PlayCommand( sCommandName, pParent );
	// Every actor plays its own "Init" while it is loaded.
	if( sCommandName == "Init" )
		return;
	for( Actor *p: m_SubActors )
		p->PlayCommand( sCommandName, this );
}

void ActorFrame::RunCommands( const LuaReference &cmds, Actor *pParent )
{
	if( m_bPropagateCommands )
		RunCommandsOnChildren( cmds );
	else
		Actor::RunCommands( cmds, pParent );
}

void ActorFrame::RunCommands( const CStdString &sCommands )
{
	const ActorCommands cmds( sCommands );
	RunCommands( cmds, nullptr );
}

void ActorFrame::RunCommandsOnLeaves( const LuaReference &cmds, Actor *pParent )
{
	for( Actor *p: m_SubActors )
		p->RunCommandsOnLeaves( cmds, this );
}

void ActorFrame::RunCommandsOnChildren( const LuaReference &cmds )
{
	for( Actor *p: m_SubActors )
		p->RunCommands( cmds, this );
}

void ActorFrame::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	Actor::LoadFromNode( sDir, pNode );

	pNode->GetAttrValue( "UpdateRate", m_fUpdateRate );
	pNode->GetAttrValue( "FOV", m_fFOV );
	CStdString s;
	if( pNode->GetAttrValue( "VanishX", s ) )
	{
		LuaHelpers::PrepareExpression( s );
		m_fVanishX = LuaHelpers::RunExpressionF( s );
	}
	if( pNode->GetAttrValue( "VanishY", s ) )
	{
		LuaHelpers::PrepareExpression( s );
		m_fVanishY = LuaHelpers::RunExpressionF( s );
	}
	if( pNode->GetAttrValue( "FarDist", s ) )
	{
		LuaHelpers::PrepareExpression( s );
		m_fFarDist = LuaHelpers::RunExpressionF( s );
	}
	m_bOverrideLighting = pNode->GetAttrValue( "Lighting", m_bLighting );
}

void ActorFrame::LoadChildrenFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	if( !m_bDeleteChildren )
	{
		if( LOG )
			LOG->Warn( "ActorFrame::LoadChildrenFromNode() shouldn't be called unless children are going to be deleted!" );
		return;
	}
	const XmlNode *pChildren = pNode->GetChild( "children" );
	if( pChildren == nullptr || g_pfnLoadChild == nullptr )
		return;
	for( const auto &child: pChildren->GetChildren() )
	{
		Actor *p = g_pfnLoadChild( sDir, child.second );
		if( p )
			AddChild( p );
	}
	SortByDrawOrder();
}

void ActorFrame::PushSelf( lua_State *L )
{
	LuaBinding<ActorFrame>::PushSelf( L, this );
}

namespace
{
using namespace ActorLuaArgs;

#define FRAME_METHOD( name, ... ) { name, []( ActorFrame *p, lua_State *L ) -> int { __VA_ARGS__; return 0; } }

int PushActorOrNil( lua_State *L, Actor *p )
{
	if( p )
		p->PushSelf( L );
	else
		lua_pushnil( L );
	return 1;
}

// A function argument kept as a reference (nil clears it when allowed).
LuaReference FunctionArg( lua_State *L, int i )
{
	LuaReference ref;
	lua_pushvalue( L, i );
	ref.SetFromStack( L );
	return ref;
}

const LuaMethod<ActorFrame> g_ActorFrameMethods[] = {
	FRAME_METHOD( "propagate", p->SetPropagateCommands( Flag( L, 1 ) ) ),
	FRAME_METHOD( "propagateshaders", p->SetPropagateShaders( Flag( L, 1 ) ) ),
	FRAME_METHOD( "fov", p->SetFOV( F( L, 1 ) ) ),
	FRAME_METHOD( "SetUpdateRate", p->SetUpdateRate( F( L, 1 ) ) ),
	FRAME_METHOD( "SetFOV", p->SetFOV( F( L, 1 ) ) ),
	{ "GetChild", []( ActorFrame *p, lua_State *L ) -> int {
		const char *s = luaL_checkstring( L, 1 );
		return PushActorOrNil( L, p->GetChild( CStdString( s ) ) );
	} },
	{ "GetChildAt", []( ActorFrame *p, lua_State *L ) -> int { return PushActorOrNil( L, p->GetChildAt( I( L, 1 ) ) ); } },
	{ "GetNumChildren", []( ActorFrame *p, lua_State *L ) -> int { lua_pushnumber( L, p->GetNumChildren() ); return 1; } },
	FRAME_METHOD( "SetDrawByZPosition", p->SetDrawByZPosition( LuaCheckBoolean( L, 1 ) ) ),
	FRAME_METHOD( "SetUpdateFunction", luaL_checktype( L, 1, LUA_TFUNCTION ); p->SetUpdateFunction( FunctionArg( L, 1 ) ) ),
	{ "SetDrawFunction", []( ActorFrame *p, lua_State *L ) -> int {
		if( !lua_isnil( L, 1 ) )
			luaL_checktype( L, 1, LUA_TFUNCTION );
		if( lua_isnil( L, 1 ) )
			p->SetDrawFunction( LuaReference() );
		else
			p->SetDrawFunction( FunctionArg( L, 1 ) );
		return 0;
	} },
	FRAME_METHOD( "SetUpdateCommand", const char *s = luaL_checkstring( L, 1 ); const CStdString sName( s );
		if( p->HasCommand( sName ) ) p->SetUpdateFunction( *p->GetCommand( sName ) ) ),
	FRAME_METHOD( "SetVanishPoint", const float x = F( L, 1 ), y = F( L, 2 ); p->SetVanishPoint( x, y ) ),
	FRAME_METHOD( "SetVanishX", p->SetVanishX( F( L, 1 ) ) ),
	FRAME_METHOD( "SetVanishY", p->SetVanishY( F( L, 1 ) ) ),
	FRAME_METHOD( "SetFarDist", p->SetFarDist( F( L, 1 ) ) ),
	// The frame's own: its children draw with the program too.
	FRAME_METHOD( "SetShader", p->SetShaderProgram( CheckShader( L, 1 ) ); p->SetPropagateShaders( true ) ),
	FRAME_METHOD( "cmd", const char *s = luaL_checkstring( L, 1 ); p->RunCommands( CStdString( s ) ) ),
	{ nullptr, nullptr }
};
}

REGISTER_LUA_DERIVED_CLASS( ActorFrame, Actor, g_ActorFrameMethods )
