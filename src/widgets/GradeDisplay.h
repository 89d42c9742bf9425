#ifndef GRADE_DISPLAY_H
#define GRADE_DISPLAY_H

// A grade as one frame of a grade graphic (8 frames, one per grade slot, or
// 16, one per slot and player). On the result screens it can spin like a
// slot-machine reel and settle on the grade with a small overshoot.

#include "core/global.h"
#include "actors/Sprite.h"
#include "charts/Grade.h"
#include "core/PlayerNumber.h"
#include "core/RageTypes.h"

class GradeDisplay: public Sprite
{
public:
	GradeDisplay();

	// Requests the texture stretched, so its coordinates can scroll past
	// the edges; warns once per path about a frame count of neither 8 nor 16.
	bool Load( const RageTextureID &id ) override;
	void Update( float fDeltaTime ) override;

	// Shows the grade's frame at once; "NoData" makes the sprite transparent.
	void SetGrade( PlayerNumber pn, Grade g );
	void StartSpin();
	void FinishSpinAtOnce() { m_fTimeLeftInSpin = 0; }

	// The frame of a player's grade on this graphic.
	int FrameOf( PlayerNumber pn, Grade g ) const;
	PlayerNumber GetPlayer() const { return m_PlayerNumber; }
	Grade GetGrade() const { return m_Grade; }
	bool IsSpinning() const { return m_bSpinning; }
	const RectF &GetCurrentRect() const { return m_rectCur; }
	RectF FrameRect( int iFrame ) const;

private:
	bool IsBlank() const;

	PlayerNumber m_PlayerNumber = PLAYER_1;
	Grade m_Grade = GRADE_NO_DATA;
	bool m_bSpinning = false;
	RectF m_rectStart, m_rectEnd, m_rectCur;
	float m_fTimeLeftInSpin = 0;
};

#endif
