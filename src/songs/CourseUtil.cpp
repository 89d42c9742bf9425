/*
 * Orders lists of course pointers in place. The plain sorts hand a comparator to std::sort, and
 * most comparators settle ties by passing them on, in the end to the display title. The meter and
 * ranking sorts first have each course refresh the key that its comparator reads. The value sorts
 * instead fill a shared table with text keys, sort by it and empty it again. Stable sorts are used
 * where an earlier order has to survive.
 */
#include "core/global.h"
#include "songs/CourseUtil.h"
#include "core/DateTime.h"
#include "core/RageUtil.h"
#include "songs/Course.h"
#include "songs/SongServices.h"
#include <algorithm>
#include <map>

namespace
{
// The value sorts' keys; filled and emptied by each of them.
std::map<const Course *, CStdString> g_SortValues;

// Compares as text, so keys must be written so that text order is the wanted order. Each course
// needs its key in the table beforehand: the lookup would add an empty one, which sorts first.
bool CompareBySortValue( const Course *pA, const Course *pB )
{
	return g_SortValues[pA] < g_SortValues[pB];
}

// Two courses that both have such an entry are ordered by name, which overrides the meter order
// among them. Two without one count as equal, so a stable sort keeps their order.
bool CompareBestOrWorstLast( const Course *pA, const Course *pB )
{
	const bool bA = pA->HasBestOrWorstEntry(), bB = pB->HasBestOrWorstEntry();
	if( bA && bB )
		return CourseUtil::CompareCoursePointersByName( pA, pB );
	return !bA && bB;
}

bool CompareRandomLast( const Course *pA, const Course *pB )
{
	return pA->EveryEntryIsFixed() && !pB->EveryEntryIsFixed();
}

// Must run before a sort by total meter or ranking: those comparators read the keys stored in the
// courses and do not compute them.
void UpdateSortKeys( std::vector<Course *> &v )
{
	const StepsType st = SongServices::GetCurrentStepsType();
	for( Course *p: v )
		p->UpdateSortKeys( st );
}
}

bool CourseUtil::CompareCoursePointersByName( const Course *pA, const Course *pB )
{
	return CompareNoCaseASCII( pA->GetDisplayFullTitle().c_str(), pB->GetDisplayFullTitle().c_str() ) < 0;
}

bool CourseUtil::CompareCoursePointersByAutogen( const Course *pA, const Course *pB )
{
	// Ties in entry count, total meter and ranking end up here too, so file courses come first
	// within each tie.
	if( pA->m_bAutogen != pB->m_bAutogen )
		return !pA->m_bAutogen;
	return CompareCoursePointersByName( pA, pB );
}

bool CourseUtil::CompareCoursePointersByEntryCount( const Course *pA, const Course *pB )
{
	if( pA->m_vEntries.size() != pB->m_vEntries.size() )
		return pA->m_vEntries.size() < pB->m_vEntries.size();
	return CompareCoursePointersByAutogen( pA, pB );
}

bool CourseUtil::CompareCoursePointersByTotalMeter( const Course *pA, const Course *pB )
{
	if( pA->m_iTotalMeterSortKey != pB->m_iTotalMeterSortKey )
		return pA->m_iTotalMeterSortKey < pB->m_iTotalMeterSortKey;
	return CompareCoursePointersByAutogen( pA, pB );
}

bool CourseUtil::CompareCoursePointersByRanking( const Course *pA, const Course *pB )
{
	if( pA->m_iRankingSortKey != pB->m_iRankingSortKey )
		return pA->m_iRankingSortKey < pB->m_iRankingSortKey;
	return CompareCoursePointersByAutogen( pA, pB );
}

bool CourseUtil::CompareCoursePointersByGroup( const Course *pA, const Course *pB )
{
	return CompareNoCaseASCII( pA->m_sGroup.c_str(), pB->m_sGroup.c_str() ) < 0;
}

void CourseUtil::SortCoursePointerArrayByName( std::vector<Course *> &v )
{
	std::sort( v.begin(), v.end(), CompareCoursePointersByName );
}

void CourseUtil::SortCoursePointerArrayByEntryCount( std::vector<Course *> &v )
{
	std::sort( v.begin(), v.end(), CompareCoursePointersByEntryCount );
}

void CourseUtil::SortCoursePointerArrayByGroup( std::vector<Course *> &v )
{
	std::sort( v.begin(), v.end(), CompareCoursePointersByGroup );
}

void CourseUtil::SortCoursePointerArrayByTotalMeter( std::vector<Course *> &v )
{
	UpdateSortKeys( v );
	std::sort( v.begin(), v.end(), CompareCoursePointersByTotalMeter );
}

void CourseUtil::SortCoursePointerArrayByRanking( std::vector<Course *> &v )
{
	UpdateSortKeys( v );
	std::sort( v.begin(), v.end(), CompareCoursePointersByRanking );
}

void CourseUtil::SortCoursePointerArrayByPlayMode( std::vector<Course *> &v )
{
	// Goes by the numeric order of the play modes. Being stable, it keeps an earlier sort within
	// each mode, so a caller can sort by name first and by mode second.
	std::stable_sort( v.begin(), v.end(), []( const Course *pA, const Course *pB ) { return pA->GetPlayMode() < pB->GetPlayMode(); } );
}

void CourseUtil::MoveRandomToEnd( std::vector<Course *> &v )
{
	std::stable_sort( v.begin(), v.end(), CompareRandomLast );
}

void CourseUtil::SortCoursePointerArrayByAverageMeter( std::vector<Course *> &v )
{
	const StepsType st = SongServices::GetCurrentStepsType();
	g_SortValues.clear();
	for( Course *p: v )
	{
		const Trail *pTrail = p->GetTrail( st, COURSE_DIFFICULTY_REGULAR );
		// Zero padding to nine characters makes text order match number order: 9 becomes
		// "00009.000" and 12 becomes "00012.000", whereas bare "9" would sort after "12". A course
		// without a Regular trail counts as 0 and comes before higher meters.
		g_SortValues[p] = ssprintf( "%09.3f", pTrail ? (float) pTrail->GetMeter() : 0.0f );
	}
	// The least important order is applied first: names, then meters, then best or worst entries
	// last. The later two sorts must be stable, or they would undo the ones before them.
	std::sort( v.begin(), v.end(), CompareCoursePointersByName );
	std::stable_sort( v.begin(), v.end(), CompareBySortValue );
	std::stable_sort( v.begin(), v.end(), CompareBestOrWorstLast );
	g_SortValues.clear();
}

void CourseUtil::SortCoursePointerArrayByLastPlayedOnMachine( std::vector<Course *> &v )
{
	g_SortValues.clear();
	for( Course *p: v )
	{
		DateTime dt;
		// The date is read only if the machine has scores for the course; failing either test
		// gives the key for never played.
		if( SongServices::CourseHasMachineScores( p ) && SongServices::GetCourseLastPlayed( p, dt ) )
			g_SortValues[p] = dt.GetString();
		else
			g_SortValues[p] = "9999999999999";
	}
	std::stable_sort( v.begin(), v.end(), CompareBySortValue );
	g_SortValues.clear();
}
