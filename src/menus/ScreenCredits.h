#ifndef SCREEN_CREDITS_H
#define SCREEN_CREDITS_H

// An attract screen scrolling 20 song backgrounds in frames beside the
// credits list; it ends once both scrolls have passed.

#include "core/global.h"
#include "menus/ScreenAttract.h"
#include "actors/ActorScroller.h"
#include <memory>
#include <vector>

class ScreenCredits: public ScreenAttract
{
public:
	enum { NUM_BACKGROUNDS = 20 };
	explicit ScreenCredits( const CStdString &sName );
	~ScreenCredits() override;
	void Init() override;

	// How long both scrolls take, in seconds.
	float GetLength() const { return m_fLength; }
	const ActorScroller &GetBackgrounds() const { return m_ScrollerBackgrounds; }
	const ActorScroller &GetTexts() const { return m_ScrollerTexts; }

private:
	ActorScroller m_ScrollerBackgrounds, m_ScrollerFrames, m_ScrollerTexts;
	std::vector<std::unique_ptr<Actor>> m_Items;
	float m_fLength = 0;
};

#endif
