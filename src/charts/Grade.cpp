/*
 * Converts grades to and from text and hands the enum's names to Lua. GradeToString writes the
 * standard names, which StringToGrade reads back along with the letter grades, and
 * GradeToThemedString looks the same names up in the theme. The tables at the end are indexed by
 * enum value, so they must change together with the enum.
 */
#include "core/global.h"
#include "charts/Grade.h"
#include "core/EnumHelper.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

CStdString GradeToString( Grade g )
{
	switch( g )
	{
	case GRADE_FAILED: return "Failed";
	case GRADE_NO_DATA: return "NoData";
	default:
		// NUM_GRADES itself ends up here and fails the assertion; GRADE_NO_DATA lies one past it
		// and has its own case.
		ASSERT_M( g >= 0 && g < NUM_GRADE_TIERS, ssprintf( "Grade value %d is out of range", (int) g ) );
		return ssprintf( "Tier%02d", (int) g + 1 );
	}
}

Grade StringToGrade( const CStdString &sGrade )
{
	static const struct { const char *szName; Grade g; } aNames[] = {
		{ "AAAA", GRADE_TIER01 }, { "AAA", GRADE_TIER02 }, { "AA", GRADE_TIER03 }, { "A", GRADE_TIER04 },
		{ "B", GRADE_TIER05 }, { "C", GRADE_TIER06 }, { "D", GRADE_TIER07 }, { "E", GRADE_FAILED },
		{ "N", GRADE_NO_DATA }, { "FAILED", GRADE_FAILED }, { "NODATA", GRADE_NO_DATA },
	};
	const CStdString s = sGrade.ToUpper();
	for( const auto &n : aNames )
		if( s == n.szName )
			return n.g;

	int iTier;
	char cExtra;
	// cExtra detects trailing text: "Tier07" converts one field and gives value 6, while "Tier07x"
	// converts two and is rejected.
	if( sscanf( s.c_str(), "TIER%d%c", &iTier, &cExtra ) == 1 && iTier >= 1 && iTier <= NUM_GRADE_TIERS )
		return (Grade) (iTier - 1);

	// Without a log the bad name still gives GRADE_NO_DATA, just silently.
	if( LOG )
		LOG->Warn( "Invalid grade: %s", sGrade.c_str() );
	return GRADE_NO_DATA;
}

CStdString GradeToThemedString( Grade g )
{
	return GetThemedString( "Grade", GradeToString( g ), "???" );
}

static const char *const GradeNames[] = {
	"Tier01", "Tier02", "Tier03", "Tier04", "Tier05", "Tier06", "Tier07", "Tier08", "Tier09", "Tier10",
	"Tier11", "Tier12", "Tier13", "Tier14", "Tier15", "Tier16", "Tier17", "Tier18", "Tier19", "Tier20",
	"Failed" };
static const char *const GradeEnumerators[] = {
	"GRADE_TIER01", "GRADE_TIER02", "GRADE_TIER03", "GRADE_TIER04", "GRADE_TIER05",
	"GRADE_TIER06", "GRADE_TIER07", "GRADE_TIER08", "GRADE_TIER09", "GRADE_TIER10",
	"GRADE_TIER11", "GRADE_TIER12", "GRADE_TIER13", "GRADE_TIER14", "GRADE_TIER15",
	"GRADE_TIER16", "GRADE_TIER17", "GRADE_TIER18", "GRADE_TIER19", "GRADE_TIER20",
	"GRADE_FAILED" };
static const EnumLuaTable g_LuaGrade( "Grade", "GRADE_", "NUM_GRADES", "GRADE_NO_DATA", NUM_GRADES, GradeNames, GradeEnumerators );
