#ifndef SCORE_DISPLAY_ONI_H
#define SCORE_DISPLAY_ONI_H

// How long the player has survived this stage, as minutes, seconds and
// hundredths.

#include "core/global.h"
#include "gameplay/ScoreDisplay.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"

class ScoreDisplayOni: public ScoreDisplay
{
public:
	ScoreDisplayOni();
	void Init( const PlayerState *pPlayerState ) override;
	void Update( float fDeltaTime ) override;

	const BitmapText &GetNumber() const { return m_textNumber; }

private:
	Sprite m_sprFrame;
	BitmapText m_textNumber;
};

#endif
