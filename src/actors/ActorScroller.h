#ifndef ACTOR_SCROLLER_H
#define ACTOR_SCROLLER_H

// A frame whose children are the items of a list that scrolls: a fractional
// current item moves towards a destination item at a set pace, and each
// draw places the items near the current one with a Lua transform
// (self, offset, itemIndex, numItems), so a theme decides the list's shape.
// Until it is loaded it draws and updates as a plain frame.

#include "actors/ActorFrame.h"
#include "actors/Quad.h"
#include "themes/LuaExpression.h"

class ActorScroller: public ActorFrame
{
public:
	ActorScroller();
	~ActorScroller() override;

	void DrawPrimitives() override;
	void UpdateInternal( float fDeltaTime ) override;
	void PushSelf( lua_State *L ) override;
	void LoadFromNode( const CStdString &sDir, const XmlNode *pNode ) override;

	void Load( float fSecondsPerItem, float fNumItemsToDraw, bool bFastCatchup, const CStdString &sTransformFunction, bool bUseMask );
	// A vertical list that starts with every item below the window and
	// scrolls until all are above it.
	void LoadVerticalList( float fNumItemsToDraw, float fItemWidth, float fItemHeight, bool bLoop, float fSecondsPerItem, float fSecondsPauseBetweenItems );
	void LoadRows( float fNumItemsToDraw, float fItemWidth, float fItemHeight, bool bLoop, float fSecondsPerItem, float fSecondsPauseBetweenItems )
		{ LoadVerticalList( fNumItemsToDraw, fItemWidth, fItemHeight, bLoop, fSecondsPerItem, fSecondsPauseBetweenItems ); }
	void LoadWithItemSize( float fNumItemsToDraw, float fItemWidth, float fItemHeight, bool bLoop, float fSecondsPerItem, float fSecondsPauseBetweenItems )
		{ LoadVerticalList( fNumItemsToDraw, fItemWidth, fItemHeight, bLoop, fSecondsPerItem, fSecondsPauseBetweenItems ); }

	// Runs the transform on one item; without a usable transform the item
	// stays where it stands (reported once).
	void PositionItem( Actor *pItem, float fOffset, int iItemIndex, int iNumItems );

	float GetFullScrollSeconds() const;
	void SetCurrentAndDestinationItem( float f ) { m_fCurrentItem = m_fDestinationItem = f; }
	void SetCurrentItem( float f ) { m_fCurrentItem = f; }
	void SetDestinationItem( float f ) { m_fDestinationItem = f; }
	float GetCurrentItem() const { return m_fCurrentItem; }
	float GetDestinationItem() const { return m_fDestinationItem; }
	void SetSecondsPerItem( float f ) { m_fSecondsPerItem = f; }
	float GetSecondsPerItem() const { return m_fSecondsPerItem; }
	void SetSecondsPauseBetweenItems( float f ) { m_fSecondsPauseBetweenItems = f; }
	void SetNumItemsToDraw( float f ) { m_fNumItemsToDraw = f; }
	float GetNumItemsToDraw() const { return m_fNumItemsToDraw; }
	void SetLoop( bool b ) { m_bLoop = b; }
	bool GetLoop() const { return m_bLoop; }
	void SetFastCatchup( bool b ) { m_bFastCatchup = b; }
	void SetPauseCountdownSeconds( float f ) { m_fPauseCountdownSeconds = f; }
	float GetPauseCountdownSeconds() const { return m_fPauseCountdownSeconds; }
	bool IsLoaded() const { return m_bLoaded; }
	bool GetUseMask() const { return m_bUseMask; }
	bool GetQuantizePixels() const { return m_bQuantizePixels; }
	const Quad &GetMask() const { return m_quadMask; }

	// Drawing walks the whole window, so what files ask for is held to this.
	static constexpr float MAX_ITEMS_TO_DRAW = 10000;

	// Owners steer the list through these directly.
	float m_fCurrentItem = 0;
	float m_fDestinationItem = 0;
	float m_fPauseCountdownSeconds = 0;

private:
	bool m_bLoaded = false;
	float m_fSecondsPerItem = 1;
	float m_fSecondsPauseBetweenItems = 0;
	float m_fNumItemsToDraw = 7;
	bool m_bLoop = false;
	bool m_bFastCatchup = false;
	bool m_bUseMask = false;
	// Read from files and kept; it changes nothing yet.
	bool m_bQuantizePixels = false;
	float m_fMaskWidth = 1, m_fMaskHeight = 1;
	Quad m_quadMask;
	LuaExpression m_exprTransformFunction;
	std::vector<Actor *> m_ZScratch;
};

#endif
