#ifndef DUAL_SCROLL_BAR_H
#define DUAL_SCROLL_BAR_H

// Where each player's cursor stands in a long list of option rows: two
// thumbs on one track. Each thumb is drawn as two halves, and the outer half
// of each player's thumb lies on top, so two thumbs on one row show player
// 1's left half beside player 2's right half.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/Sprite.h"
#include "core/PlayerNumber.h"

class DualScrollBar: public ActorFrame
{
public:
	DualScrollBar();
	~DualScrollBar() override;

	// Loads "thumb p1" and "thumb p2" of the group.
	void Load( const CStdString &sMetricsGroup );
	void SetBarHeight( float f ) { m_fBarHeight = f; }
	void SetBarTime( float f ) { m_fBarTime = f; }
	void ShowPlayerThumb( PlayerNumber pn, bool bShow );
	// f: 0 the top of the track, 1 the bottom.
	void MoveThumb( PlayerNumber pn, float f );

	const Sprite &GetThumbUnder( PlayerNumber pn ) const { return m_sprScrollThumbUnderHalf[pn]; }
	const Sprite &GetThumbOver( PlayerNumber pn ) const { return m_sprScrollThumbOverHalf[pn]; }

private:
	float m_fBarHeight = 100;
	float m_fBarTime = 1;
	Sprite m_sprScrollThumbOverHalf[NUM_PLAYERS];
	Sprite m_sprScrollThumbUnderHalf[NUM_PLAYERS];
};

#endif
