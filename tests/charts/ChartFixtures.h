#ifndef CHART_FIXTURES_H
#define CHART_FIXTURES_H

#include "charts/NoteData.h"

// Fixture F: a jump at row 0, three taps at 48, a hold 96..192 with two taps
// at 144 beside it, a mine at 240.
inline NoteData MakeFixtureF()
{
	NoteData nd;
	nd.SetNumTracks( 4 );
	nd.SetTapNote( 0, 0, TAP_ORIGINAL_TAP );
	nd.SetTapNote( 1, 0, TAP_ORIGINAL_TAP );
	for( int t = 0; t < 3; ++t )
		nd.SetTapNote( t, 48, TAP_ORIGINAL_TAP );
	nd.AddHoldNote( 0, 96, 192, TAP_ORIGINAL_HOLD_HEAD );
	nd.SetTapNote( 1, 144, TAP_ORIGINAL_TAP );
	nd.SetTapNote( 2, 144, TAP_ORIGINAL_TAP );
	nd.SetTapNote( 3, 240, TAP_ORIGINAL_MINE );
	return nd;
}

#endif
