#ifndef HOLD_JUDGMENT_H
#define HOLD_JUDGMENT_H

// OK or NG for one column's last hold or roll: frame 0 or 1 of the theme's
// "label 1x2" and its commands, alternating Odd and Even.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/Sprite.h"
#include "charts/GameConstantsAndTypes.h"

class HoldJudgment: public ActorFrame
{
public:
	HoldJudgment();
	~HoldJudgment() override;
	void SetHoldJudgment( HoldNoteScore score );
	void InitState() override;
	void Update( float fDeltaTime ) override;
	void DrawPrimitives() override;

	const Sprite &GetSprite() const { return m_sprJudgment; }

private:
	Sprite m_sprJudgment;
	int m_iCount = 0;
};

#endif
