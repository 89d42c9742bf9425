#ifndef COURSE_UTIL_H
#define COURSE_UTIL_H

// The orders course lists are shown in: the music wheel's course sorts
// (chosen by "CourseSortOrder"), the ranking order and the machine's
// recently played list. Main thread only: the value sorts share one table.

#include "core/global.h"
#include <vector>

class Course;

namespace CourseUtil
{
	bool CompareCoursePointersByName( const Course *pA, const Course *pB );
	// Courses from files before the program's own; ties by name.
	bool CompareCoursePointersByAutogen( const Course *pA, const Course *pB );
	bool CompareCoursePointersByEntryCount( const Course *pA, const Course *pB );
	bool CompareCoursePointersByTotalMeter( const Course *pA, const Course *pB );
	bool CompareCoursePointersByRanking( const Course *pA, const Course *pB );
	bool CompareCoursePointersByGroup( const Course *pA, const Course *pB );

	void SortCoursePointerArrayByName( std::vector<Course *> &v );
	void SortCoursePointerArrayByEntryCount( std::vector<Course *> &v );
	void SortCoursePointerArrayByGroup( std::vector<Course *> &v );
	// These two update the sort keys for the current style's steps type first.
	void SortCoursePointerArrayByTotalMeter( std::vector<Course *> &v );
	void SortCoursePointerArrayByRanking( std::vector<Course *> &v );
	void SortCoursePointerArrayByPlayMode( std::vector<Course *> &v );
	// Courses with any entry but a fixed song go last, in their order.
	void MoveRandomToEnd( std::vector<Course *> &v );
	// By the Regular trail's meter; equal meters by name; courses with a
	// best or worst entry after the rest.
	void SortCoursePointerArrayByAverageMeter( std::vector<Course *> &v );
	// Earliest last play on this machine first; never played last.
	void SortCoursePointerArrayByLastPlayedOnMachine( std::vector<Course *> &v );
}

#endif
