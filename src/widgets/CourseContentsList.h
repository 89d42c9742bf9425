#ifndef COURSE_CONTENTS_LIST_H
#define COURSE_CONTENTS_LIST_H

// The songs of the selected course in a small scrolling list of up to
// seven rows; a longer course loops through them.

#include "core/global.h"
#include "actors/ActorScroller.h"
#include "actors/Quad.h"
#include "widgets/CourseEntryDisplay.h"

class CourseContentsList: public ActorScroller
{
public:
	enum { MAX_VISIBLE_CONTENTS = 7 };

	CourseContentsList();
	~CourseContentsList() override;

	void Load();
	void SetFromGameState();
	void ShowCurrentCourse() { SetFromGameState(); }
	// Added to each row's number (rows count from 1).
	void SetNumberOffset( int i ) { m_iNumberOffset = i; }

	const CourseEntryDisplay &GetRow( int i ) const { return m_CourseEntryDisplays[i]; }

private:
	Quad m_quad;
	CourseEntryDisplay m_CourseEntryDisplays[MAX_VISIBLE_CONTENTS];
	int m_iNumberOffset = 0;
};

#endif
