#ifndef GRADE_H
#define GRADE_H

// Grades: twenty tiers (best first), failed, and no data in place of the
// invalid value.

#include "core/global.h"

enum Grade
{
	GRADE_TIER01, GRADE_TIER02, GRADE_TIER03, GRADE_TIER04, GRADE_TIER05,
	GRADE_TIER06, GRADE_TIER07, GRADE_TIER08, GRADE_TIER09, GRADE_TIER10,
	GRADE_TIER11, GRADE_TIER12, GRADE_TIER13, GRADE_TIER14, GRADE_TIER15,
	GRADE_TIER16, GRADE_TIER17, GRADE_TIER18, GRADE_TIER19, GRADE_TIER20,
	GRADE_FAILED,
	NUM_GRADES,
	GRADE_NO_DATA = NUM_GRADES + 1
};
#define NUM_GRADE_TIERS 20

// "Tier%02d" of grade + 1, "Failed", "NoData".
CStdString GradeToString( Grade g );
// Letter grades, "Failed", "NoData" and "Tier%02d"; anything else logs
// "Invalid grade: %s" and gives GRADE_NO_DATA.
Grade StringToGrade( const CStdString &s );
// From the metric group "Grade"; "???" when the theme lacks it.
CStdString GradeToThemedString( Grade g );

#endif
