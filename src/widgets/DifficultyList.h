#ifndef DIFFICULTY_LIST_H
#define DIFFICULTY_LIST_H

// The charts of the selected song for the current style, one difficulty
// meter per chart, with a cursor per human player on the chart chosen.
// When there are more charts than slots, a window of rows around the
// cursor is shown: one window for one player, two half-size windows for
// two. The rows outside the windows wait, hidden, just above, between and
// below them.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"
#include "themes/ThemeMetric.h"
#include "widgets/DifficultyMeter.h"
#include <memory>
#include <vector>

class Song;
class Steps;

class DifficultyList: public ActorFrame
{
public:
	// The lines the list owns; rows past these are not shown.
	enum { MAX_METERS = 21 };

	DifficultyList();
	~DifficultyList() override;

	// Names the list and loads its metrics from the group of that name.
	void SetName( const CStdString &sName ) override;
	void Load();
	void ShowCurrentSong();
	void ShowList();
	void HideList();
	void PlayTweenOn();

	struct Row
	{
		const Steps *m_Steps = nullptr;
		Difficulty m_dc = DIFFICULTY_INVALID;
		float m_fY = 0;
		bool m_bHidden = false;
	};
	const std::vector<Row> &GetRows() const { return m_Rows; }
	const DifficultyMeter &GetLine( int i ) const { return m_Lines[i]; }
	Actor *GetCursor( PlayerNumber pn ) const { return m_pCursors[pn].get(); }
	const ActorFrame &GetCursorFrame( PlayerNumber pn ) const { return m_CursorFrames[pn]; }
	float GetItemsSpacingY() const { return ITEMS_SPACING_Y; }
	int GetCurrentRowIndex( PlayerNumber pn ) const;

	// The slots of n rows with these player rows (-1: not human) and total
	// slots shown; a hidden row's slot lies outside 0..total-1.
	static void PositionRows( int n, int iTotal, int iRowP1, int iRowP2, std::vector<float> &vSlotOut, std::vector<bool> &vHiddenOut );

private:
	void PositionItems();
	void RefreshLines();
	// Lines with rows fade in from transparent; the cursors play sCursorCommand.
	void FadeInLines( const CStdString &sCursorCommand );
	void PlayOnCursors( const CStdString &sCommand );

	ThemeMetric<float> ITEMS_SPACING_Y;
	ThemeMetric<int> NUM_SHOWN_ITEMS;
	ThemeMetric<bool> CAPITALIZE_DIFFICULTY_NAMES;
	ThemeMetric<apActorCommands> MOVE_COMMAND;

	std::unique_ptr<Actor> m_pCursors[NUM_PLAYERS];
	ActorFrame m_CursorFrames[NUM_PLAYERS];
	DifficultyMeter m_Lines[MAX_METERS];
	const Song *m_CurSong = nullptr;
	// False until the first rows are built, so that no song at first still
	// lists the theme's difficulties.
	bool m_bRowsBuilt = false;
	bool m_bShown = true;
	std::vector<Row> m_Rows;
};

#endif
