#ifndef SCORE_DISPLAY_PERCENTAGE_H
#define SCORE_DISPLAY_PERCENTAGE_H

// The dance-point percentage in the normal display's frame; the percentage
// refreshes itself every frame.

#include "core/global.h"
#include "gameplay/ScoreDisplay.h"
#include "widgets/PercentageDisplay.h"
#include <memory>

class ScoreDisplayPercentage: public ScoreDisplay
{
public:
	ScoreDisplayPercentage();
	~ScoreDisplayPercentage() override;
	void Init( const PlayerState *pPlayerState ) override;

	const PercentageDisplay &GetPercent() const { return m_Percent; }

private:
	std::unique_ptr<Actor> m_pFrame;
	PercentageDisplay m_Percent;
};

#endif
