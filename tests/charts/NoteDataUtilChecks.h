#ifndef NOTE_DATA_UTIL_CHECKS_H
#define NOTE_DATA_UTIL_CHECKS_H

// Shared by the transform, turn and editing tests: charts from note text,
// random charts and the validity every operation must keep.

#include "charts/NoteData.h"
#include "charts/NoteDataUtil.h"
#include "core/RandomGenerator.h"
#include <gtest/gtest.h>
#include <map>

// Note text: measures of lines, one character per track.
inline NoteData Chart( const CStdString &sText, int iTracks = 4 )
{
	NoteData nd;
	NoteDataUtil::LoadFromNoteText( nd, sText, iTracks );
	return nd;
}

// The taps and hold heads of each row that has any.
inline std::map<int, int> NotesPerRow( const NoteData &nd )
{
	std::map<int, int> m;
	for( int t = 0; t < nd.GetNumTracks(); ++t )
		for( NoteData::const_iterator it = nd.begin( t ); it != nd.end( t ); ++it )
			if( it->second.type == TapNote::tap || it->second.type == TapNote::hold_head )
				++m[it->first];
	return m;
}

// No hold shorter than a row or covering another cell of its track, and no
// cell at or after iEndRow.
inline ::testing::AssertionResult IsValidChart( const NoteData &nd, int iEndRow = MAX_NOTE_ROW )
{
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		for( NoteData::const_iterator it = nd.begin( t ); it != nd.end( t ); ++it )
		{
			if( it->first >= iEndRow )
				return ::testing::AssertionFailure() << "track " << t << " has a cell at row " << it->first;
			if( it->second.type != TapNote::hold_head )
				continue;
			NoteData::const_iterator next = it;
			++next;
			if( it->second.iDuration < 1 )
				return ::testing::AssertionFailure() << "track " << t << " row " << it->first << ": hold of " << it->second.iDuration;
			if( next != nd.end( t ) && next->first <= it->first + it->second.iDuration )
				return ::testing::AssertionFailure() << "track " << t << ": hold at " << it->first << " covers row " << next->first;
		}
	}
	return ::testing::AssertionSuccess();
}

// A random chart of every kind of cell, on 16ths with a few 48ths.
inline NoteData RandomChart( int iSeed, int iTracks, int iRows )
{
	RandomGenerator rnd( iSeed );
	NoteData nd;
	nd.SetNumTracks( iTracks );
	for( int iStep = 0; iStep * 12 < iRows; ++iStep )
	{
		const int iRow = iStep * 12 + (rnd( 8 ) == 0 ? 4 : 0);
		for( int t = 0; t < iTracks; ++t )
		{
			const int iKind = rnd( 20 );
			if( iKind > 4 || nd.IsHoldNoteAtRow( t, iRow ) )
				continue;
			static const TapNote *apKinds[] = { &TAP_ORIGINAL_TAP, &TAP_ORIGINAL_TAP, &TAP_ORIGINAL_HOLD_HEAD, &TAP_ORIGINAL_ROLL_HEAD, &TAP_ORIGINAL_MINE };
			TapNote tn = *apKinds[iKind];
			if( tn.type == TapNote::hold_head )
				tn.iDuration = 12 + rnd( 100 );
			NoteDataUtil::PlaceNote( nd, t, iRow, tn );
		}
	}
	return nd;
}

#endif
