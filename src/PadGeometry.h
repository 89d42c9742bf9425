#ifndef PAD_GEOMETRY_H
#define PAD_GEOMETRY_H

// Where each column of a chart kind sits on the player's pads, so that turns
// and track-count conversions can move notes by position rather than by
// column number. Positions are integers on a grid of half panels: a dance
// pad's Left is (-1, 0), Up (0, 1); a row of keys lies on y = 0.

#include "global.h"
#include "GameConstantsAndTypes.h"
#include <vector>

struct ColumnPosition
{
	int iPad; // 0 for the left pad of a two-pad kind
	int iX, iY; // on that pad, centred on the pad's middle
};

namespace PadGeometry
{
	// The columns of the steps type, in track order.
	const std::vector<ColumnPosition> &GetColumns( StepsType st );
	int GetNumTracks( StepsType st );
	int GetNumPads( StepsType st );

	// Column mappings: aiOut[from] = to; each is a permutation of the tracks.
	// Left/Right turn each pad a quarter round anticlockwise/clockwise (or,
	// on a pad without that symmetry, move every column one place left or
	// right with wrap-around); the two are each other's inverse.
	void GetLeft( StepsType st, std::vector<int> &aiOut );
	void GetRight( StepsType st, std::vector<int> &aiOut );
	// Half a turn of the whole field; where the field lacks that symmetry, a
	// left-right flip instead. Self-inverse, as are the four below.
	void GetMirror( StepsType st, std::vector<int> &aiOut );
	// Flips of the whole field; a column whose image is no column stays.
	void GetSwapLeftRight( StepsType st, std::vector<int> &aiOut );
	void GetSwapUpDown( StepsType st, std::vector<int> &aiOut );
	// Each pad mirrored in place, so couples keep their own side.
	void GetCouplesMirror( StepsType st, std::vector<int> &aiOut );
	// The pads trade places; on one pad its left and right halves do.
	void GetSwapSides( StepsType st, std::vector<int> &aiOut );

	// The column of stTo nearest to column iTrack of stFrom, both taken as
	// positions on one pad; iToPad picks the pad of stTo (modulo its pads).
	int GetNearestColumn( StepsType stFrom, int iTrack, StepsType stTo, int iToPad );
}

#endif
