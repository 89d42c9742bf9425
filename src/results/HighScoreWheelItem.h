#ifndef HIGH_SCORE_WHEEL_ITEM_H
#define HIGH_SCORE_WHEEL_ITEM_H

// One line of a high-score drum: rank, name, score and date, each a text
// whose font, place and commands come from the group "HighScoreWheelItem".

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"

class HighScore;

class HighScoreWheelItem: public ActorFrame
{
public:
	// i is the place in the list, from 0; the rank shown is i + 1.
	void Load( int i, const HighScore &hs );
	void LoadEmpty( int i );
	void ShowFocus();

	const BitmapText &GetRank() const { return m_textRank; }
	const BitmapText &GetName() const { return m_textName; }
	const BitmapText &GetScore() const { return m_textScore; }
	const BitmapText &GetDate() const { return m_textDate; }

private:
	BitmapText m_textRank, m_textName, m_textScore, m_textDate;
};

#endif
