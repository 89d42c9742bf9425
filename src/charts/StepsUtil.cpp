#include "core/global.h"
#include "charts/StepsUtil.h"
#include "charts/NoteDataUtil.h"
#include "charts/NoteData.h"
#include "charts/PadGeometry.h"
#include "charts/Steps.h"
#include <algorithm>

void StepsUtil::SortStepsByDifficulty( std::vector<Steps *> &vpStepsInOut )
{
	std::stable_sort( vpStepsInOut.begin(), vpStepsInOut.end(), []( const Steps *a, const Steps *b ) {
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

void StepsUtil::ConvertTracks( const NoteData &in, StepsType stFrom, StepsType stTo, NoteData &out )
{
	// One conversion for the whole engine: narrowing folds onto the nearest
	// panel; widening spreads the chart over the new pads instead of doubling
	// every note into a jump.
	NoteData converted;
	NoteDataUtil::LoadConverted( in, stFrom, converted, stTo );
	out = converted;
}
