/*
 * Reads the judgements stored in a chart's cells and sums them up by row or for the whole chart,
 * leaving the chart unchanged. The row queries scan all tracks at one row. The radar calculation
 * walks the notes track by track while tallying them per row, then settles taps, jumps and hands
 * from those tallies.
 */
#include "core/global.h"
#include "charts/NoteDataWithScoring.h"
#include "charts/NoteData.h"
#include "charts/NoteDataUtil.h"
#include "charts/RadarValues.h"
#include <map>

static bool IsCounted( const TapNote &tn )
{
	return tn.type != TapNote::empty && tn.type != TapNote::mine;
}

TapNoteScore NoteDataWithScoring::MinTapNoteScore( const NoteData &nd, int iRow )
{
	TapNoteScore score = TNS_MARVELOUS;
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		const TapNote &tn = nd.GetTapNote( t, iRow );
		if( IsCounted( tn ) && tn.result.tns < score )
			score = tn.result.tns;
	}
	return score;
}

bool NoteDataWithScoring::IsRowCompletelyJudged( const NoteData &nd, int iRow )
{
	// A row without counted cells passes as judged, because the minimum then stays at the top
	// score.
	return MinTapNoteScore( nd, iRow ) >= TNS_MISS;
}

int NoteDataWithScoring::LastTapNoteScoreTrack( const NoteData &nd, int iRow )
{
	int iBestTrack = -1;
	float fBestOffset = 0;
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		const TapNote &tn = nd.GetTapNote( t, iRow );
		if( !IsCounted( tn ) )
			continue;
		if( tn.result.tns == TNS_NONE || tn.result.tns == TNS_MISS )
			return t;
		// The -1 test admits the first hit even when its offset is negative, below the starting 0.
		// Offsets of -0.02 on track 0 and 0.01 on track 3 return 3.
		if( iBestTrack == -1 || tn.result.fTapNoteOffset >= fBestOffset )
		{
			iBestTrack = t;
			fBestOffset = tn.result.fTapNoteOffset;
		}
	}
	return iBestTrack;
}

const TapNoteResult &NoteDataWithScoring::LastTapNoteResult( const NoteData &nd, int iRow )
{
	static const TapNoteResult none;
	const int iTrack = LastTapNoteScoreTrack( nd, iRow );
	return iTrack == -1 ? none : nd.GetTapNote( iTrack, iRow ).result;
}

void NoteDataWithScoring::CalculateAchievedRadarValues( const NoteData &nd, PlayerNumber pn, float fMusicSeconds, RadarValues &out )
{
	RadarValues possible;
	NoteDataUtil::CalculateRadarValues( nd, fMusicSeconds, possible );
	out.Zero();

	// Per row: how many taps and heads, and how many of them were hit well.
	std::map<int, std::pair<int, int>> mapRows;
	int iNotes = 0, iNotesHit = 0;
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		for( NoteData::const_iterator it = nd.begin( t ); it != nd.end( t ); ++it )
		{
			const TapNote &tn = it->second;
			const bool bHit = tn.result.tns >= TNS_GOOD;
			switch( tn.type )
			{
			case TapNote::mine:
				out[RADAR_MINES] += tn.result.tns == TNS_AVOID_MINE;
				continue;
			case TapNote::hold_head:
				// The hold's own result decides this count; its head is still tallied below by its
				// tap score.
				if( tn.HoldResult.hns == HNS_OK )
					out[tn.subType == TapNote::hold_head_roll ? RADAR_ROLLS : RADAR_HOLDS] += 1;
				break;
			case TapNote::tap:
				break;
			default:
				continue;
			}
			++iNotes;
			iNotesHit += bHit;
			++mapRows[it->first].first;
			mapRows[it->first].second += bHit;
		}
	}
	for( const auto &row : mapRows )
	{
		const bool bAllHit = row.second.first == row.second.second;
		// A step is a row, as in the possible values.
		out[RADAR_TAPS] += bAllHit;
		if( row.second.first >= 2 )
			out[RADAR_JUMPS] += bAllHit;
		if( bAllHit && row.second.first >= 1 )
		{
			int iPresses = 0;
			for( int t = 0; t < nd.GetNumTracks(); ++t )
			{
				const TapNote &tn = nd.GetTapNote( t, row.first );
				// A running hold occupies a panel too: one tap hit while two other tracks are held
				// makes three presses, so a hand.
				iPresses += tn.type == TapNote::tap || tn.type == TapNote::hold_head || nd.IsHoldNoteAtRow( t, row.first );
			}
			out[RADAR_HANDS] += iPresses >= 3;
		}
	}

	// 3 hits among 4 notes give 0.75; no notes give 0 rather than a division by zero.
	const float fShare = iNotes ? iNotesHit / (float) iNotes : 0;
	for( int rc = RADAR_STREAM; rc <= RADAR_CHAOS; ++rc )
		out[(RadarCategory) rc] = possible[(RadarCategory) rc] * fShare;
}
