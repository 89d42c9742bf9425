#ifndef COURSE_ENTRY_DISPLAY_H
#define COURSE_ENTRY_DISPLAY_H

// One row of the course contents list: the entry's number, the song's
// banner text (question marks for a secret entry), the entry's modifiers
// and, per player, a foot and the meter (or meter range) in the colour of
// the difficulty.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "core/PlayerNumber.h"
#include "core/RageTypes.h"
#include "widgets/TextBanner.h"

struct TrailEntry;

class CourseEntryDisplay: public ActorFrame
{
public:
	CourseEntryDisplay();
	~CourseEntryDisplay() override;

	// Builds the row from the metrics group named by the row's name.
	void Load();
	// Entries per player; null for a player without one.
	void ShowEntries( int iNum, const TrailEntry *const pEntries[NUM_PLAYERS] );
	void ShowPlayerDifficulty( PlayerNumber pn, const CStdString &sText, const RageColor &c );

	const BitmapText &GetNumber() const { return m_textNumber; }
	const TextBanner &GetTextBanner() const { return m_TextBanner; }
	const BitmapText &GetFoot( PlayerNumber pn ) const { return m_textFoot[pn]; }
	const BitmapText &GetDifficulty( PlayerNumber pn ) const { return m_textDifficultyNumber[pn]; }
	const BitmapText &GetModifiers() const { return m_textModifiers; }
	// Whether the player's foot and difficulty texts were built.
	bool HasPlayerTexts( PlayerNumber pn ) const { return m_bPlayerTexts[pn]; }

private:
	bool ShowsPlayer( PlayerNumber pn ) const;

	Sprite m_sprFrame;
	BitmapText m_textNumber;
	TextBanner m_TextBanner;
	BitmapText m_textFoot[NUM_PLAYERS];
	BitmapText m_textDifficultyNumber[NUM_PLAYERS];
	BitmapText m_textModifiers;
	bool m_bPlayerTexts[NUM_PLAYERS] = {};
	bool m_bSeparateCourseMeters = false;
};

#endif
