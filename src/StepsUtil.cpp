#include "global.h"
#include "StepsUtil.h"
#include "NoteData.h"
#include "PadGeometry.h"
#include "Song.h"
#include "Steps.h"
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

void StepsUtil::RemoveLockedSteps( const Song *pSong, std::vector<Steps *> &vpStepsInOut )
{
	vpStepsInOut.erase( std::remove_if( vpStepsInOut.begin(), vpStepsInOut.end(), [pSong]( const Steps *pSteps ) {
		return Song::IsStepsLocked( pSong, pSteps );
	} ), vpStepsInOut.end() );
}

void StepsUtil::ConvertTracks( const NoteData &in, StepsType stFrom, StepsType stTo, NoteData &out )
{
	const PadLayout from = PadGeometry::GetLayout( stFrom, in.GetNumTracks() );
	const PadLayout to = PadGeometry::GetLayout( stTo, PadGeometry::GetNumTracks( stTo ) );
	NoteData converted;
	converted.SetNumTracks( (int) to.size() );

	auto Copy = [&]( int iFrom, int iTo ) {
		for( NoteData::const_iterator it = in.begin( iFrom ); it != in.end( iFrom ); ++it )
		{
			if( it->second.type == TapNote::hold_head )
				converted.AddHoldNote( iTo, it->first, it->first + it->second.iDuration, it->second );
			else if( !converted.IsHoldNoteAtRow( iTo, it->first ) )
				converted.SetTapNote( iTo, it->first, it->second );
		}
	};
	if( !from.empty() && to.size() >= from.size() )
	{
		for( int t = 0; t < (int) to.size(); ++t )
			Copy( PadGeometry::GetNearestColumn( to, t, from, to[t].iPad ), t );
	}
	else
	{
		for( int t = 0; t < (int) from.size(); ++t )
			Copy( t, PadGeometry::GetNearestColumn( from, t, to, from[t].iPad ) );
	}
	out = converted;
}
