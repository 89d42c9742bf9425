#ifndef SCORE_DISPLAY_RAVE_H
#define SCORE_DISPLAY_RAVE_H

// The rave super meter as three stacked levels, each filling from left to
// right, with the current level's number.

#include "core/global.h"
#include "gameplay/ScoreDisplay.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"

class ScoreDisplayRave: public ScoreDisplay
{
public:
	enum { NUM_LEVELS = 3 };
	ScoreDisplayRave();
	void Init( const PlayerState *pPlayerState ) override;
	void Update( float fDeltaTime ) override;

	const Sprite &GetMeter( int i ) const { return m_sprMeter[i]; }
	const BitmapText &GetLevel() const { return m_textLevel; }

private:
	Sprite m_sprFrameBase;
	Sprite m_sprMeter[NUM_LEVELS];
	Sprite m_sprFrameOverlay;
	BitmapText m_textLevel;
	int m_iLastLevel = 0;
};

#endif
