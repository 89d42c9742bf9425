#ifndef SCORE_DISPLAY_NORMAL_H
#define SCORE_DISPLAY_NORMAL_H

// The score as a rolling number over a frame; subtract and average modes
// show the points not yet lost and the final score at the current rate.

#include "core/global.h"
#include "gameplay/ScoreDisplay.h"
#include "actors/RollingNumbers.h"
#include "actors/Sprite.h"

class ScoreDisplayNormal: public ScoreDisplay
{
public:
	ScoreDisplayNormal();
	void Init( const PlayerState *pPlayerState ) override;
	void SetScore( int iNewScore ) override;
	void SetText( const CStdString &s );

	const RollingNumbers &GetNumber() const { return m_textNumber; }

private:
	Sprite m_sprFrame;
	RollingNumbers m_textNumber;
};

#endif
