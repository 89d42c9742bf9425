#ifndef HOLD_GHOST_ARROW_H
#define HOLD_GHOST_ARROW_H

// The explosion over a receptor while its column's hold is active: drawn
// only in a frame whose row reported the hold since the last update.

#include "core/global.h"
#include "actors/Sprite.h"

class HoldGhostArrow: public Sprite
{
public:
	bool EarlyAbortDraw() const override { return !m_bHoldIsActive; }
	void Update( float fDeltaTime ) override;
	// The note skin's element for the button, then the skin's
	// [HoldGhostArrow] OnCommand, once.
	virtual void Load( const CStdString &sButton, const CStdString &sElement );
	using Sprite::Load;

	bool m_bHoldIsActive = false;
};

#endif
