/*
 * Orders, filters and converts charts for callers that hold them as lists of pointers. Sorting and
 * filtering change only the caller's vector; the Steps objects are neither copied nor deleted.
 */
#include "global.h"
#include "StepsUtil.h"
#include "NoteDataUtil.h"
#include "NoteData.h"
#include "PadGeometry.h"
#include "Song.h"
#include "Steps.h"
#include <algorithm>

void StepsUtil::SortStepsByDifficulty( std::vector<Steps *> &vpStepsInOut )
{
	std::stable_sort( vpStepsInOut.begin(), vpStepsInOut.end(), []( const Steps *a, const Steps *b ) {
		// Each key decides only when the ones before it are equal: difficulty, meter, the taps of
		// the original chart, then the description without case. Charts equal in all four keep
		// their order, as the sort is stable.
		if( a->GetDifficulty() != b->GetDifficulty() )
			return a->GetDifficulty() < b->GetDifficulty();
		if( a->GetMeter() != b->GetMeter() )
			return a->GetMeter() < b->GetMeter();
		const float fTapsA = a->GetOriginal()->GetRadarValues()[RADAR_TAPS], fTapsB = b->GetOriginal()->GetRadarValues()[RADAR_TAPS];
		if( fTapsA != fTapsB )
			return fTapsA < fTapsB;
		return a->GetDescription().CompareNoCase( b->GetDescription() ) < 0;
	} );
}

void StepsUtil::SortStepsByDescription( std::vector<Steps *> &vpStepsInOut )
{
	std::stable_sort( vpStepsInOut.begin(), vpStepsInOut.end(), []( const Steps *a, const Steps *b ) {
		return a->GetDescription().CompareNoCase( b->GetDescription() ) < 0;
	} );
}

void StepsUtil::RemoveLockedSteps( const Song *pSong, std::vector<Steps *> &vpStepsInOut )
{
	// remove_if moves the kept pointers forward in their old order, and erase then cuts off the
	// leftover tail.
	vpStepsInOut.erase( std::remove_if( vpStepsInOut.begin(), vpStepsInOut.end(), [pSong]( const Steps *pSteps ) {
		return Song::IsStepsLocked( pSong, pSteps );
	} ), vpStepsInOut.end() );
}

void StepsUtil::ConvertTracks( const NoteData &in, StepsType stFrom, StepsType stTo, NoteData &out )
{
	// One conversion for the whole engine: narrowing folds onto the nearest
	// panel; widening spreads the chart over the new pads instead of doubling
	// every note into a jump.
	NoteData converted;
	// Converting into a local first lets a caller pass the same object as in and out.
	NoteDataUtil::LoadConverted( in, stFrom, converted, stTo );
	out = converted;
}
