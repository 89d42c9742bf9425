/*
 * Moves a fractional item position towards a destination over time and, at each draw, has a Lua
 * function place the children that fall in a window around that position. The load methods set the
 * pace, the window and the transform; before that, update and draw do just what the base frame
 * does. Updating changes the position and the pause countdown, while placing is left to the draw.
 * Children outside the window of an unlooped list are neither placed nor drawn.
 */
#include "core/global.h"
#include "actors/ActorScroller.h"
#include "actors/ActorScrollerAutoDeleteChildren.h"
#include "actors/ActorLuaArgs.h"
#include "actors/ActorUtil.h"
#include "arch/Dialog/Dialog.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include <cmath>
#include <lua.hpp>

ActorScroller::ActorScroller()
{
	// Stays invisible until LoadVerticalList gives it a size and shows it.
	m_quadMask.SetBlendMode( BLEND_NO_EFFECT );
	m_quadMask.SetUseZBuffer( true );
	m_quadMask.SetVisible( false );
}

ActorScroller::~ActorScroller() = default;

void ActorScroller::Load( float fSecondsPerItem, float fNumItemsToDraw, bool bFastCatchup, const CStdString &sTransformFunction, bool bUseMask )
{
	m_fSecondsPerItem = fSecondsPerItem;
	m_fNumItemsToDraw = fNumItemsToDraw;
	m_bFastCatchup = bFastCatchup;
	m_exprTransformFunction.SetFromExpression( sTransformFunction );
	m_bUseMask = bUseMask;
	m_bLoaded = true;
}

void ActorScroller::LoadVerticalList( float fNumItemsToDraw, float fItemWidth, float fItemHeight, bool bLoop, float fSecondsPerItem, float fSecondsPauseBetweenItems )
{
	// NaN fails every comparison; clamp it to the low end.
	auto Clamped = []( float f, float fLow, float fHigh ) { return !( f >= fLow ) ? fLow : std::min( f, fHigh ); };
	const float n = Clamped( fNumItemsToDraw, 1, 10000 );
	const float w = Clamped( fItemWidth, 1, 10000 );
	const float h = Clamped( fItemHeight, 1, 10000 );
	m_fNumItemsToDraw = n;
	m_fMaskWidth = w;
	m_fMaskHeight = h;
	// The height is written into the function's source: with a height of 32, an offset of 1.5 puts
	// an item at y 48.
	m_exprTransformFunction.SetFromExpression( ssprintf( "function(self,offset,itemIndex,numItems) return self:y(%f*offset) end", h ) );
	m_fSecondsPerItem = Clamped( fSecondsPerItem, 0.01f, 10000 );
	m_fSecondsPauseBetweenItems = Clamped( fSecondsPauseBetweenItems, 0, 10000 );
	m_bLoop = bLoop;

	// With a window of 4 the unlooped list starts at -3. The masked window reaches 2.5 to each
	// side, so it covers -5.5 to -0.5 and holds no item yet.
	m_fCurrentItem = bLoop ? n / 2 : -( n / 2 ) - 1;
	m_fPauseCountdownSeconds = 0;
	// Counts the children now, so they must be added before this call. Ten children and a window
	// of 4 give 13, whose window begins at 10.5, past item 9.
	m_fDestinationItem = GetNumChildren() + n / 2 + 1;

	m_quadMask.StretchTo( RectF( -w / 2, -h / 2, w / 2, h / 2 ) );
	m_quadMask.SetZ( 1 );
	m_quadMask.SetVisible( true );
	m_bUseMask = true;
	m_bLoaded = true;
}

void ActorScroller::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	ActorFrame::LoadFromNode( sDir, pNode );

	bool bUseScroller = false;
	if( !pNode->GetAttrValue( "UseScroller", bUseScroller ) || !bUseScroller )
		return;

	auto Missing = [&]( const char *szKey ) {
		const CStdString sError = ssprintf( "Animation in '%s' is missing the value Scroller::%s", sDir.c_str(), szKey );
		if( LOG )
			LOG->Warn( "%s", sError.c_str() );
		LuaHelpers::BeforeErrorReport();
		Dialog::OK( sError, "" );
	};
	// A missing value is reported, but the load goes on with the default given here.
	float fSecondsPerItem = 1, fNumItemsToDraw = 0, fItemPaddingStart = 0, fItemPaddingEnd = 0;
	CStdString sTransformFunction;
	if( !pNode->GetAttrValue( "SecondsPerItem", fSecondsPerItem ) ) Missing( "SecondsPerItem" );
	if( !pNode->GetAttrValue( "NumItemsToDraw", fNumItemsToDraw ) ) Missing( "NumItemsToDraw" );
	if( !pNode->GetAttrValue( "ItemPaddingStart", fItemPaddingStart ) ) Missing( "ItemPaddingStart" );
	if( !pNode->GetAttrValue( "ItemPaddingEnd", fItemPaddingEnd ) ) Missing( "ItemPaddingEnd" );
	if( !pNode->GetAttrValue( "TransformFunction", sTransformFunction ) ) Missing( "TransformFunction" );
	// Drawing walks the whole window.
	fNumItemsToDraw = !( fNumItemsToDraw >= 0 ) ? 0 : std::min( fNumItemsToDraw, MAX_ITEMS_TO_DRAW );

	Load( fSecondsPerItem, fNumItemsToDraw, false, sTransformFunction, false );
	m_fCurrentItem = m_fDestinationItem = -fItemPaddingStart;
	// Needs the children in place. Five children with paddings of 2 and 3 scroll from -2 to 7.
	m_fDestinationItem = ( GetNumChildren() - 1 ) + fItemPaddingEnd;

	pNode->GetAttrValue( "UseMask", m_bUseMask );
	pNode->GetAttrValue( "QuantizePixels", m_bQuantizePixels );
}

float ActorScroller::GetFullScrollSeconds() const
{
	// A window of 4 and 10 children at half a second each, with pauses of half a second, give 14
	// seconds. Fast catch-up is not counted.
	return ( m_fNumItemsToDraw + GetNumChildren() ) * ( m_fSecondsPerItem + m_fSecondsPauseBetweenItems );
}

void ActorScroller::UpdateInternal( float fDeltaTime )
{
	ActorFrame::UpdateInternal( fDeltaTime );
	if( !m_bLoaded || m_SubActors.empty() )
		return;

	if( !( fDeltaTime > m_fPauseCountdownSeconds ) )
	{
		m_fPauseCountdownSeconds -= fDeltaTime;
		return;
	}
	// The pause uses up time first and the rest moves the list: 0.1 seconds of pause in an update
	// of 0.25 leave 0.15.
	fDeltaTime -= m_fPauseCountdownSeconds;
	m_fPauseCountdownSeconds = 0;
	if( m_fCurrentItem == m_fDestinationItem )
		return;

	const float fOldItem = m_fCurrentItem;
	if( m_fSecondsPerItem > 0 )
	{
		float fStep = fDeltaTime / m_fSecondsPerItem;
		const float fDistance = std::fabs( m_fCurrentItem - m_fDestinationItem );
		// Four items away the list moves 16 times as fast; within one item it keeps the plain
		// pace.
		if( m_bFastCatchup && fDistance > 1 )
			fStep *= fDistance * fDistance;
		ApproachValue( m_fCurrentItem, m_fDestinationItem, fStep );
	}
	// A pause starts when the whole part changes. Going from -0.5 to 0.5 starts none, as both
	// truncate to 0.
	if( std::trunc( fOldItem ) != std::trunc( m_fCurrentItem ) )
		m_fPauseCountdownSeconds = m_fSecondsPauseBetweenItems;

	// Wraps by the window plus one, not by the number of children: with a window of 4, 5.2 becomes
	// 0.2. A destination beyond 5 is thus not reached and the loop keeps running.
	if( m_bLoop && m_fNumItemsToDraw + 1 > 0 )
		m_fCurrentItem = std::fmod( m_fCurrentItem, m_fNumItemsToDraw + 1 );
}

// Both ways out restore the Lua stack to its height on entry and release Lua before warning.
// DrawPrimitives draws the item even when the transform fails.
void ActorScroller::PositionItem( Actor *pItem, float fOffset, int iItemIndex, int iNumItems )
{
	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	m_exprTransformFunction.PushSelf( L );
	if( !lua_isfunction( L, -1 ) )
	{
		lua_settop( L, iTop );
		LUA->Release( L );
		WarnOnce( ssprintf( "The scroller's TransformFunction is not a function (\"%s\"); its items stay where they stand",
			m_exprTransformFunction.GetSource().c_str() ), "LUA_ERROR" );
		return;
	}
	pItem->PushSelf( L );
	lua_pushnumber( L, fOffset );
	lua_pushinteger( L, iItemIndex );
	lua_pushinteger( L, iNumItems );
	CStdString sError;
	const bool bOK = LuaHelpers::RunScriptOnStack( L, sError, 4, 0 );
	lua_settop( L, iTop );
	LUA->Release( L );
	if( !bOK )
		WarnOnce( "Error running the scroller's TransformFunction: " + sError, "LUA_ERROR" );
}

void ActorScroller::DrawPrimitives()
{
	if( !m_bLoaded )
	{
		ActorFrame::DrawPrimitives();
		return;
	}
	if( m_SubActors.empty() )
		return;

	const float n = m_fNumItemsToDraw;
	const int c = (int) m_SubActors.size();
	// The wrap divides by c - 1: too few children draw as a plain list.
	const bool bLoop = m_bLoop && c >= 2;
	float fStart, fEnd;
	if( m_bUseMask )
	{
		// With a window of 4 this is 2.5. The two masks are centred there, just outside the 4
		// visible rows, and rows partly under them are still drawn.
		const float fHalf = ( n - 1 ) / 2 + 1;
		fStart = m_fCurrentItem - fHalf;
		fEnd = m_fCurrentItem + fHalf;
		// The masks go before the items, since depth hides only what is drawn later. Their
		// indices, -1 and c, lie outside the list, so a transform can tell them from items.
		PositionItem( &m_quadMask, -fHalf, -1, c );
		m_quadMask.Draw();
		PositionItem( &m_quadMask, fHalf, c, c );
		m_quadMask.Draw();
	}
	else
	{
		fStart = m_fCurrentItem - n / 2;
		fEnd = m_fCurrentItem + n / 2;
	}

	// A loop can show one child at several offsets in the same draw. A child holds a single
	// position, so it must be drawn as soon as it is placed and can't wait for sorting.
	const bool bCollect = m_bDrawByZPosition && !bLoop;
	m_ZScratch.clear();
	// Counted in doubles: far from 0 a float step of 1 could stand still.
	const double fFirst = std::ceil( (double) fStart );
	const double fCount = std::floor( (double) fEnd ) - fFirst + 1;
	if( !( fCount > 0 ) )
		return;
	// Bounds the work even when the window was set without a limit. A masked window of 10000 is
	// 10001 wide and can touch 10002 whole items, hence the 2.
	const int iCount = (int) std::min( fCount, (double) MAX_ITEMS_TO_DRAW + 2 );
	for( int k = 0; k < iCount; ++k )
	{
		const double fIndex = fFirst + k;
		const float fOffset = (float) ( fIndex - m_fCurrentItem );
		int iIndex;
		if( bLoop )
		{
			// The remainder keeps the sign of the index, so negatives are lifted: with 5 children,
			// index -1 becomes 3 and index 4 becomes 0.
			double f = std::fmod( fIndex, (double) ( c - 1 ) );
			if( f < 0 )
				f += c - 1;
			iIndex = (int) f;
		}
		else
		{
			if( fIndex < 0 || fIndex >= c )
				continue;
			iIndex = (int) fIndex;
		}
		Actor *pItem = m_SubActors[iIndex];
		PositionItem( pItem, fOffset, iIndex, c );
		if( bCollect )
			m_ZScratch.push_back( pItem );
		else
			pItem->Draw();
	}
	if( bCollect )
	{
		ActorUtil::SortByZPosition( m_ZScratch );
		for( Actor *p: m_ZScratch )
			p->Draw();
	}
}

void ActorScroller::PushSelf( lua_State *L )
{
	LuaBinding<ActorScroller>::PushSelf( L, this );
}

namespace
{
using namespace ActorLuaArgs;

Actor *CreateActorScroller( const CStdString &sDir, const XmlNode *pNode )
{
	ActorScroller *p = new ActorScrollerAutoDeleteChildren;
	// The children come first because LoadFromNode works out the destination from their number.
	p->LoadChildrenFromNode( sDir, pNode );
	p->LoadFromNode( sDir, pNode );
	return p;
}

#define SCROLLER_METHOD( name, ... ) { name, []( ActorScroller *p, lua_State *L ) -> int { __VA_ARGS__; return 0; } }
#define SCROLLER_GETTER( name, expr ) { name, []( ActorScroller *p, lua_State *L ) -> int { lua_pushnumber( L, expr ); return 1; } }

const LuaMethod<ActorScroller> g_ActorScrollerMethods[] = {
	SCROLLER_METHOD( "SetCurrentAndDestinationItem", p->SetCurrentAndDestinationItem( F( L, 1 ) ) ),
	SCROLLER_METHOD( "SetDestinationItem", p->SetDestinationItem( F( L, 1 ) ) ),
	SCROLLER_METHOD( "SetSecondsPerItem", p->SetSecondsPerItem( F( L, 1 ) ) ),
	SCROLLER_GETTER( "GetCurrentItem", p->GetCurrentItem() ),
	SCROLLER_GETTER( "GetDestinationItem", p->GetDestinationItem() ),
	SCROLLER_GETTER( "GetFullScrollSeconds", p->GetFullScrollSeconds() ),
	{ nullptr, nullptr }
};
}

REGISTER_ACTOR_CLASS_WITH_NAME( "ActorScroller", &CreateActorScroller )
REGISTER_LUA_DERIVED_CLASS( ActorScroller, ActorFrame, g_ActorScrollerMethods )
