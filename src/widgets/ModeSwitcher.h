#ifndef MODE_SWITCHER_H
#define MODE_SWITCHER_H

// Changes the play mode from the older music selection: each step raises
// the player's difficulty and, past the hardest, moves to the neighbouring
// style; it shows the current, the next and the previous mode. Switching
// works only in the game "pump"; elsewhere a change only refreshes the texts.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"

class ModeSwitcher: public ActorFrame
{
public:
	ModeSwitcher();
	~ModeSwitcher() override;

	// iDir: -1 left, +1 right.
	void ChangeMode( PlayerNumber pn, int iDir );

	const BitmapText &GetCurrentModeText() const { return m_Stylenames[0]; }
	const BitmapText &GetNextModeText() const { return m_Stylenames[1]; }
	const BitmapText &GetPrevModeText() const { return m_Stylenames[2]; }

	// The label of a difficulty in the current game; empty for a player
	// not taking part.
	static CStdString GetDifficultyLabel( PlayerNumber pn, Difficulty dc );

private:
	void SetTexts();

	BitmapText m_Stylenames[3]; // current, next, previous
	Sprite m_NextIcon;
	Sprite m_PrevIcon;
};

#endif
