#ifndef EDIT_COURSES_MENU_H
#define EDIT_COURSES_MENU_H

// The course editor's selector: the course, its options, an action (save,
// duplicate or delete an entry) and the current entry with its type, song
// and modifiers. The entry's song is chosen in EditCoursesSongMenu, drawn
// in this menu's place while open.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "editor/EditCoursesSongMenu.h"
#include "editor/EditSelectorRows.h"
#include "engine/ScreenMessage.h"
#include "sound/RageSound.h"
#include "sound/RandomSample.h"
#include "widgets/FadingBanner.h"
#include <vector>

class Course;
struct CourseEntry;

class EditCoursesMenu: public ActorFrame
{
public:
	enum Row
	{
		ROW_COURSE,
		ROW_COURSE_OPTIONS,
		ROW_ACTION,
		ROW_ENTRY,
		ROW_ENTRY_TYPE,
		ROW_ENTRY_OPTIONS,
		ROW_ENTRY_PLAYER_OPTIONS,
		ROW_ENTRY_SONG_OPTIONS,
		NUM_ROWS
	};
	enum Action
	{
		ACTION_SAVE,
		ACTION_DUPLICATE,
		ACTION_DELETE,
		NUM_ACTIONS
	};
	static const char *RowName( Row row );
	static const char *ActionName( Action a );

	EditCoursesMenu();
	~EditCoursesMenu() override;
	void DrawPrimitives() override;
	void Update( float fDeltaTime ) override;

	void Up();
	void Down();
	void Left();
	void Right();
	void Start();
	void HandleScreenMessage( ScreenMessage sm );
	void OnRowValueChanged( Row row );

	// Read-outs for tests and tools.
	Row GetSelectedRow() const { return m_SelectedRow; }
	int GetSelection( Row row ) const { return m_iSelection[row]; }
	bool IsSongMenuOpen() const { return m_bInSongMenu; }
	const EditCoursesSongMenu &GetSongMenu() const { return m_SongMenu; }
	const BitmapText &GetValue( Row row ) const { return m_Rows.Value( row ); }
	const std::vector<Course *> &GetCourses() const { return m_pCourses; }
	Course *GetSelectedCourse() const;
	CourseEntry *GetSelectedEntry() const;
	// The text of the "Entry Options" row for an entry, without "(START) ".
	static CStdString GetEntrySummary( const CourseEntry &ce );

private:
	int RowCount( Row row ) const;
	bool CanGoLeft() const { return m_iSelection[m_SelectedRow] != 0; }
	bool CanGoRight() const { return m_iSelection[m_SelectedRow] + 1 != RowCount( m_SelectedRow ); }
	void ChangeToRow( Row row );
	void ChangeSelection( int iDir );
	void UpdateArrows();
	void OpenCourseOptions();
	void DoAction();

	Row m_SelectedRow = ROW_COURSE;
	int m_iSelection[NUM_ROWS] = {};
	std::vector<Course *> m_pCourses;
	bool m_bInSongMenu = false;
	// The lives the course-options menu offers beyond its own, -1 if none.
	int m_iExtraLives = -1;
	EditCoursesSongMenu m_SongMenu;
	EditSelectorRows m_Rows;
	FadingBanner m_CourseBanner;
	RandomSample m_soundChangeRow, m_soundChangeValue;
	RageSound m_soundSave;
};

#endif
