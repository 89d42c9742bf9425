#ifndef PAD_GEOMETRY_H
#define PAD_GEOMETRY_H

// Where each column of a chart kind sits on the player's pads, so that turns
// and track-count conversions can move notes by position rather than by
// column number. Positions are integers on a grid of half panels: a dance
// pad's Left is (-1, 0), Up (0, 1); a row of keys lies on y = 0.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include <vector>

struct ColumnPosition
{
	int iPad; // 0 for the left pad of a two-pad kind
	int iX, iY; // on that pad, centred on the pad's middle
};

typedef std::vector<ColumnPosition> PadLayout;

namespace PadGeometry
{
	// The columns of the steps type, in track order.
	const PadLayout &GetColumns( StepsType st );
	int GetNumTracks( StepsType st );
	// The layout for a chart of iNumTracks tracks played as st: st's own when
	// the counts agree, else that of the first steps type with that many
	// tracks, else a row of keys (battle play turns any chart as
	// dance-single, and the editor's clipboard may have any width).
	PadLayout GetLayout( StepsType st, int iNumTracks );
	int GetNumPads( const PadLayout &l );

	// Column mappings: aiOut[from] = to; each is a permutation of the tracks.
	// Left/Right turn each pad a quarter round anticlockwise/clockwise (or,
	// on a pad without that symmetry, move every column one place left or
	// right with wrap-around); the two are each other's inverse.
	void GetLeft( const PadLayout &l, std::vector<int> &aiOut );
	void GetRight( const PadLayout &l, std::vector<int> &aiOut );
	// Half a turn of the whole field; where the field lacks that symmetry, a
	// left-right flip instead. Self-inverse, as are the four below.
	void GetMirror( const PadLayout &l, std::vector<int> &aiOut );
	// Flips of the whole field; a column whose image is no column stays.
	void GetSwapLeftRight( const PadLayout &l, std::vector<int> &aiOut );
	void GetSwapUpDown( const PadLayout &l, std::vector<int> &aiOut );
	// Each pad mirrored in place, so couples keep their own side.
	void GetCouplesMirror( const PadLayout &l, std::vector<int> &aiOut );
	// The pads trade places; on one pad its left and right halves do.
	void GetSwapSides( const PadLayout &l, std::vector<int> &aiOut );

	// The column of to nearest to column iTrack of from, both taken as
	// positions on one pad scaled to the pad's size; iToPad picks the pad
	// of to (modulo its pads); the lower column wins a tie.
	int GetNearestColumn( const PadLayout &from, int iTrack, const PadLayout &to, int iToPad );
}

#endif
