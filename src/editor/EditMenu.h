#ifndef EDIT_MENU_H
#define EDIT_MENU_H

// The chooser in front of the step editor: seven rows of left/right
// selectors (group, song, steps type, chart, source steps type, source
// chart, action) with banners and meters of the current choice. What is
// offered follows [Common] "EditMode": 0 opens existing charts, 1 edits
// only, 2 every chart.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "actors/BitmapText.h"
#include "actors/Sprite.h"
#include "charts/GameConstantsAndTypes.h"
#include "sound/RandomSample.h"
#include "widgets/DifficultyMeter.h"
#include "widgets/FadingBanner.h"
#include "widgets/TextBanner.h"
#include <vector>

class Song;
class Steps;

enum EditMenuRow
{
	ROW_GROUP,
	ROW_SONG,
	ROW_STEPS_TYPE,
	ROW_STEPS,
	ROW_SOURCE_STEPS_TYPE,
	ROW_SOURCE_STEPS,
	ROW_ACTION,
	NUM_EDIT_MENU_ROWS
};
DECLARE_ENUM_FUNCTIONS( EditMenuRow )

enum EditMenuAction
{
	EDIT_MENU_ACTION_EDIT,
	EDIT_MENU_ACTION_DELETE,
	EDIT_MENU_ACTION_CREATE,
	NUM_EDIT_MENU_ACTIONS
};
DECLARE_ENUM_FUNCTIONS( EditMenuAction )

class EditMenu: public ActorFrame
{
public:
	// A chart (none when it does not exist yet) with its difficulty;
	// DIFFICULTY_INVALID marks the "Blank" source.
	struct StepsAndDifficulty
	{
		Steps *pSteps;
		Difficulty dc;
	};

	EditMenu();
	~EditMenu() override;

	bool CanMoveUp() const { return m_SelectedRow != ROW_GROUP; }
	bool CanMoveDown() const { return m_SelectedRow != ROW_ACTION; }
	bool CanMoveLeft() const { return m_iSelection[m_SelectedRow] != 0; }
	bool CanMoveRight() const { return m_iSelection[m_SelectedRow] < RowCount( m_SelectedRow ) - 1; }
	void MoveUp();
	void MoveDown();
	void MoveLeft();
	void MoveRight();
	void MoveToRow( EditMenuRow row );
	void OnRowValueChanged( EditMenuRow row );
	void SelectFromGameState();

	CStdString GetSelectedGroup() const;
	Song *GetSelectedSong() const;
	StepsType GetSelectedStepsType() const;
	Steps *GetSelectedSteps() const;
	Difficulty GetSelectedDifficulty() const;
	StepsType GetSelectedSourceStepsType() const;
	Steps *GetSelectedSourceSteps() const;
	Difficulty GetSelectedSourceDifficulty() const;
	EditMenuAction GetSelectedAction() const;

	// Read-outs for tests and tools.
	EditMenuRow GetSelectedRow() const { return m_SelectedRow; }
	int GetSelection( EditMenuRow row ) const { return m_iSelection[row]; }
	int RowCount( EditMenuRow row ) const;
	const std::vector<CStdString> &GetGroups() const { return m_sGroups; }
	const std::vector<Song *> &GetSongs() const { return m_pSongs; }
	const std::vector<StepsAndDifficulty> &GetStepsEntries() const { return m_vpSteps; }
	const std::vector<StepsAndDifficulty> &GetSourceEntries() const { return m_vpSourceSteps; }
	const std::vector<EditMenuAction> &GetActions() const { return m_Actions; }
	const BitmapText &GetLabel( EditMenuRow row ) const { return m_textLabel[row]; }
	const BitmapText &GetValue( EditMenuRow row ) const { return m_textValue[row]; }
	const DifficultyMeter &GetMeter() const { return m_Meter; }
	const DifficultyMeter &GetSourceMeter() const { return m_SourceMeter; }
	const Sprite &GetArrow( int i ) const { return m_sprArrows[i]; }

	// The songs a group offers at the edit mode, by title.
	static void GetSongsToShowForGroup( const CStdString &sGroup, std::vector<Song *> &out );
	// The chart entries for a song and steps type at the edit mode.
	static void GetStepsToShow( const Song *pSong, StepsType st, std::vector<StepsAndDifficulty> &out );

private:
	void UpdateArrows();
	void ChangeSelection( int iDir );
	// Whether the chosen steps entry holds a chart (false for an empty list).
	bool HasChart() const { return !m_vpSteps.empty() && m_vpSteps[m_iSelection[ROW_STEPS]].pSteps != nullptr; }
	static int EditMode();

	EditMenuRow m_SelectedRow = ROW_GROUP;
	int m_iSelection[NUM_EDIT_MENU_ROWS] = {};
	std::vector<CStdString> m_sGroups;
	std::vector<Song *> m_pSongs;
	std::vector<StepsType> m_StepsTypes;
	std::vector<StepsAndDifficulty> m_vpSteps, m_vpSourceSteps;
	std::vector<EditMenuAction> m_Actions;

	Sprite m_sprArrows[2];
	BitmapText m_textLabel[NUM_EDIT_MENU_ROWS], m_textValue[NUM_EDIT_MENU_ROWS];
	FadingBanner m_GroupBanner, m_SongBanner;
	TextBanner m_SongTextBanner;
	DifficultyMeter m_Meter, m_SourceMeter;
	RandomSample m_soundChangeRow, m_soundChangeValue;
};

#endif
