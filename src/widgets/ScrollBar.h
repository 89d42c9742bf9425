#ifndef SCROLL_BAR_H
#define SCROLL_BAR_H

// The vertical scroll bar of the item wheels: a top cap, a stretched middle
// and a bottom cap, with a thumb over the visible part of a circular list.
// A range that runs past an end of the list wraps, and the thumb is then
// drawn in two pieces, one at each end of the bar.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/Sprite.h"

class ScrollBar: public ActorFrame
{
public:
	// Loads the theme's pieces (group "ScrollBar") with a bar 100 high.
	ScrollBar();
	~ScrollBar() override;

	void SetBarHeight( int iHeight );
	int GetBarHeight() const { return m_iBarHeight; }
	// Marks start..end, fractions of the list; either may lie outside 0..1.
	void SetPercentage( float fStart, float fEnd );
	// The height the thumb moves in: the bar less half of each cap.
	int GetContentHeight() const;

	const Sprite &GetThumbPart( int i ) const { return i == 0 ? m_sprScrollThumbPart1 : m_sprScrollThumbPart2; }
	const Sprite &GetTop() const { return m_sprTop; }
	const Sprite &GetMiddle() const { return m_sprMiddle; }
	const Sprite &GetBottom() const { return m_sprBottom; }

private:
	int m_iBarHeight = 100;
	bool m_bWarnedNoContent = false;
	Sprite m_sprTop, m_sprBottom, m_sprMiddle, m_sprScrollThumbPart1, m_sprScrollThumbPart2;
};

#endif
