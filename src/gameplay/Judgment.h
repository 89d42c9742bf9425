#ifndef JUDGMENT_H
#define JUDGMENT_H

// The word for a player's latest tap judgment: one frame of a theme sheet
// (6 frames, or 12 in two columns early and late) and the theme's commands
// for that judgment, alternating Odd and Even.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/Sprite.h"
#include "charts/GameConstantsAndTypes.h"

class Judgment: public ActorFrame
{
public:
	Judgment();
	~Judgment() override;
	void Load( bool bBeginner );
	void Reload( bool bBeginner );
	void SetJudgment( TapNoteScore score, bool bEarly );
	void InitState() override;

	const Sprite &GetSprite() const { return m_sprJudgment; }
	int GetCount() const { return m_iCount; }

private:
	void LoadSheet( bool bBeginner );
	Sprite m_sprJudgment;
	int m_iCount = 0;
};

#endif
