#ifndef EDIT_COURSES_SONG_MENU_H
#define EDIT_COURSES_SONG_MENU_H

// The course editor's second selector: the song, type, difficulty, meter
// range and rank of one course entry, drawn in place of the course menu.
// Which rows can be reached follows the entry type.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "editor/EditSelectorRows.h"
#include "songs/Course.h"
#include "sound/RandomSample.h"
#include <vector>

class Song;

class EditCoursesSongMenu: public ActorFrame
{
public:
	enum Row
	{
		ROW_GROUP,
		ROW_SONG,
		ROW_TYPE,
		ROW_DIFFICULTY,
		ROW_LOW_METER,
		ROW_HIGH_METER,
		ROW_BEST_WORST_VALUE,
		NUM_ROWS
	};
	// Whether a row applies to an entry type.
	static bool IsRowEnabled( CourseEntryType type, Row row );
	static const char *RowName( Row row );

	EditCoursesSongMenu();
	~EditCoursesSongMenu() override;

	void LoadFromCourseEntry( const CourseEntry &entry );
	void SaveToCourseEntry( CourseEntry &entry ) const;
	// To the nearest row enabled for the type in that direction; false
	// (and no move) when there is none.
	bool ChangeToRow( int iDir );
	void Up() { ChangeToRow( -1 ); }
	void Down() { ChangeToRow( +1 ); }
	void Left();
	void Right();
	void OnRowValueChanged( Row row );

	Row GetSelectedRow() const { return m_SelectedRow; }
	int GetSelection( Row row ) const { return m_iSelection[row]; }
	const BitmapText &GetValue( Row row ) const { return m_Rows.Value( row ); }
	const EditSelectorRows &GetRows() const { return m_Rows; }
	const std::vector<CStdString> &GetGroups() const { return m_aGroups; }

private:
	int RowCount( Row row ) const;
	CourseEntryType SelectedType() const { return (CourseEntryType) m_iSelection[ROW_TYPE]; }
	void MoveArrowsToRow();
	void UpdateArrows();
	void UpdateSongList();
	void ChangeSelection( int iDir );

	Row m_SelectedRow = ROW_GROUP;
	int m_iSelection[NUM_ROWS] = {};
	std::vector<CStdString> m_aGroups;
	std::vector<Song *> m_aSongs;
	EditSelectorRows m_Rows;
	RandomSample m_soundChangeRow, m_soundChangeValue;
};

#endif
