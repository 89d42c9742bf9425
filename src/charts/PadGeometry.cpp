/*
 * Holds a table of panel positions per steps type and derives column mappings from it. A mapping
 * moves each column's position by a turn or flip, then looks for a column at the new place.
 * Whole-field moves go through centred field coordinates, while moves within a pad use the pad's
 * own. Where a symmetry is lacking, some mappings fall back to another move; otherwise a column
 * without an image stays put. Conversion between layouts compares scaled positions instead.
 */
#include "core/global.h"
#include "charts/PadGeometry.h"
#include "core/RageUtil.h"
#include <algorithm>
#include <climits>

namespace
{
typedef std::vector<ColumnPosition> Layout;
struct Panel { int iX, iY; };

// One pad's panels in track order.
const std::vector<Panel> DANCE4 = { { -1, 0 }, { 0, -1 }, { 0, 1 }, { 1, 0 } };
const std::vector<Panel> SOLO6 = { { -1, 0 }, { -1, 1 }, { 0, -1 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
const std::vector<Panel> PUMP5 = { { -1, -1 }, { -1, 1 }, { 0, 0 }, { 1, 1 }, { 1, -1 } };
const std::vector<Panel> TECHNO8 = { { -1, -1 }, { -1, 0 }, { -1, 1 }, { 0, -1 }, { 0, 1 }, { 1, 1 }, { 1, 0 }, { 1, -1 } };
const std::vector<Panel> THREE = { { -1, 0 }, { 0, -1 }, { 1, 0 } };
// The two halves of the half-double field: the inner six panels of two pump pads.
const std::vector<Panel> PUMP_HALF_LEFT = { { 0, 0 }, { 1, 1 }, { 1, -1 } };
const std::vector<Panel> PUMP_HALF_RIGHT = { { -1, -1 }, { -1, 1 }, { 0, 0 } };

std::vector<Panel> Keys( int iNum )
{
	// Steps of two around zero keep every position whole for odd and even counts alike: 5 keys
	// give -4, -2, 0, 2, 4 and 6 keys give -5, -3, -1, 1, 3, 5.
	std::vector<Panel> a;
	for( int i = 0; i < iNum; ++i )
		a.push_back( { 2 * i - (iNum - 1), 0 } );
	return a;
}

Layout Pads( const std::vector<std::vector<Panel>> &aPads )
{
	// Columns are appended pad by pad, so pad numbers never decrease along a layout; GetNumPads
	// relies on this when it reads the last column.
	Layout l;
	for( size_t p = 0; p < aPads.size(); ++p )
		for( const Panel &pn : aPads[p] )
			l.push_back( { (int) p, pn.iX, pn.iY } );
	return l;
}

const std::vector<Layout> &Layouts()
{
	// Indexed directly by steps type, so the entries must stand in the enum's order. The order
	// also decides which layout GetLayout picks when only the track count matches.
	static const std::vector<Layout> a = {
		Pads( { DANCE4 } ),                    // dance-single
		Pads( { DANCE4, DANCE4 } ),            // dance-double
		Pads( { DANCE4, DANCE4 } ),            // dance-couple
		Pads( { SOLO6 } ),                     // dance-solo
		Pads( { DANCE4, DANCE4 } ),            // dance-routine
		Pads( { PUMP5 } ),                     // pump-single
		Pads( { PUMP_HALF_LEFT, PUMP_HALF_RIGHT } ), // pump-halfdouble
		Pads( { PUMP5, PUMP5 } ),              // pump-double
		Pads( { PUMP5, PUMP5 } ),              // pump-couple
		Pads( { DANCE4 } ),                    // techno-single4
		Pads( { PUMP5 } ),                     // techno-single5
		Pads( { TECHNO8 } ),                   // techno-single8
		Pads( { DANCE4, DANCE4 } ),            // techno-double4
		Pads( { PUMP5, PUMP5 } ),              // techno-double5
		Pads( { Keys( 5 ) } ),                 // ez2-single
		Pads( { Keys( 5 ), Keys( 5 ) } ),      // ez2-double
		Pads( { Keys( 7 ) } ),                 // ez2-real
		Pads( { Keys( 6 ) } ),                 // bm-single5 (five keys and the scratch)
		Pads( { Keys( 6 ), Keys( 6 ) } ),      // bm-double5
		Pads( { Keys( 8 ) } ),                 // bm-single7
		Pads( { Keys( 8 ), Keys( 8 ) } ),      // bm-double7
		Pads( { Keys( 5 ) } ),                 // pnm-five
		Pads( { Keys( 9 ) } ),                 // pnm-nine
		Pads( { Keys( 5 ) } ),                 // para-single
		Pads( { THREE } ),                     // dance-threepanel
		Pads( { TECHNO8, TECHNO8 } ),          // techno-double8
		Pads( { PUMP5, PUMP5 } ),              // pump-routine
		Pads( { Keys( 8 ) } ),                 // lights-cabinet
	};
	static_assert( NUM_STEPS_TYPES == 28, "a layout per steps type" );
	return a;
}

// A point of the whole field, doubled so that the centre is a whole number.
struct FieldPoint { int iX, iY; };
// Far wider than any pad in the table, so panels of neighbouring pads never overlap or change
// order in the field.
const int PAD_SPACING = 100;

FieldPoint ToField( const Layout &l, const ColumnPosition &c )
{
	int iMinX = INT_MAX, iMaxX = INT_MIN, iMinY = INT_MAX, iMaxY = INT_MIN;
	for( const ColumnPosition &o : l )
	{
		iMinX = std::min( iMinX, o.iPad * PAD_SPACING + o.iX );
		iMaxX = std::max( iMaxX, o.iPad * PAD_SPACING + o.iX );
		iMinY = std::min( iMinY, o.iY );
		iMaxY = std::max( iMaxY, o.iY );
	}
	// Subtracting min + max puts the field's centre at 0 without halving. On two dance pads x runs
	// from -1 to 101, so the outer panels land at 2 * -1 - 100 = -102 and 2 * 101 - 100 = 102,
	// exact mirror images.
	return { 2 * (c.iPad * PAD_SPACING + c.iX) - (iMinX + iMaxX), 2 * c.iY - (iMinY + iMaxY) };
}

// Compares raw pad coordinates and the pad number, so a mapping built on it keeps control of which
// pad a note lands on.
int FindOnPad( const Layout &l, int iPad, int iX, int iY )
{
	for( size_t i = 0; i < l.size(); ++i )
		if( l[i].iPad == iPad && l[i].iX == iX && l[i].iY == iY )
			return (int) i;
	return -1;
}

int FindInField( const Layout &l, FieldPoint p )
{
	for( size_t i = 0; i < l.size(); ++i )
	{
		const FieldPoint q = ToField( l, l[i] );
		if( q.iX == p.iX && q.iY == p.iY )
			return (int) i;
	}
	return -1;
}

// Maps every column through fn (which gives the image column or -1); a column
// without an image stays. Returns whether every column had one.
template<typename Fn>
bool MapColumns( const Layout &l, Fn fn, std::vector<int> &aiOut )
{
	aiOut.assign( l.size(), 0 );
	bool bFull = true;
	for( size_t c = 0; c < l.size(); ++c )
	{
		const int iTo = fn( l[c] );
		bFull &= iTo != -1;
		aiOut[c] = iTo != -1 ? iTo : (int) c;
	}
	return bFull;
}

// On a dance pad this gives 3, 2, 1, 0. The six-panel solo pad fails: (-1, 1) would need a panel
// at (1, -1).
bool RotateHalf( const Layout &l, std::vector<int> &aiOut )
{
	return MapColumns( l, [&]( const ColumnPosition &c ) {
		const FieldPoint p = ToField( l, c );
		return FindInField( l, { -p.iX, -p.iY } ); }, aiOut );
}

void FlipLeftRight( const Layout &l, std::vector<int> &aiOut )
{
	MapColumns( l, [&]( const ColumnPosition &c ) {
		const FieldPoint p = ToField( l, c );
		return FindInField( l, { -p.iX, p.iY } ); }, aiOut );
}

// A quarter turn of each pad (iSign 1 anticlockwise, -1 clockwise); without
// that symmetry every column moves one place within its pad instead.
void TurnQuarter( const Layout &l, int iSign, std::vector<int> &aiOut )
{
	const bool bFull = MapColumns( l, [&]( const ColumnPosition &c ) {
		// With iSign 1, (x, y) goes to (-y, x): on a dance pad (-1, 0) moves to (0, -1), so column
		// 0 becomes 1, and the whole map is 1, 3, 0, 2.
		return FindOnPad( l, c.iPad, -iSign * c.iY, iSign * c.iX ); }, aiOut );
	if( bFull )
		return;
	// One missing image rejects the whole turn, so every entry of the partial map is overwritten
	// here.
	for( size_t c = 0; c < l.size(); ++c )
	{
		std::vector<int> aiPad;
		for( size_t o = 0; o < l.size(); ++o )
			if( l[o].iPad == l[c].iPad )
				aiPad.push_back( (int) o );
		const int iSize = (int) aiPad.size();
		const int iIndex = (int) (std::find( aiPad.begin(), aiPad.end(), (int) c ) - aiPad.begin());
		// The remainder of a negative number is negative in C++, hence the added iSize. On five
		// keys with iSign 1, index 0 gives -1, then 4, and wraps to the last key.
		aiOut[c] = aiPad[((iIndex - iSign) % iSize + iSize) % iSize];
	}
}
}

const PadLayout &PadGeometry::GetColumns( StepsType st )
{
	ASSERT_M( st >= 0 && st < NUM_STEPS_TYPES, ssprintf( "steps type %d", (int) st ) );
	return Layouts()[st];
}

int PadGeometry::GetNumTracks( StepsType st )
{
	return (int) GetColumns( st ).size();
}

PadLayout PadGeometry::GetLayout( StepsType st, int iNumTracks )
{
	// The range test must come first, since GetNumTracks asserts on a steps type outside the
	// table.
	if( st >= 0 && st < NUM_STEPS_TYPES && GetNumTracks( st ) == iNumTracks )
		return GetColumns( st );
	for( const Layout &l : Layouts() )
		if( (int) l.size() == iNumTracks )
			return l;
	return Pads( { Keys( iNumTracks ) } );
}

int PadGeometry::GetNumPads( const PadLayout &l )
{
	return l.empty() ? 0 : l.back().iPad + 1;
}

void PadGeometry::GetLeft( const PadLayout &l, std::vector<int> &aiOut )
{
	TurnQuarter( l, 1, aiOut );
}

void PadGeometry::GetRight( const PadLayout &l, std::vector<int> &aiOut )
{
	TurnQuarter( l, -1, aiOut );
}

void PadGeometry::GetMirror( const PadLayout &l, std::vector<int> &aiOut )
{
	// A failed RotateHalf has already filled aiOut in part; the flip assigns it afresh.
	if( !RotateHalf( l, aiOut ) )
		FlipLeftRight( l, aiOut );
}

void PadGeometry::GetSwapLeftRight( const PadLayout &l, std::vector<int> &aiOut )
{
	FlipLeftRight( l, aiOut );
}

void PadGeometry::GetSwapUpDown( const PadLayout &l, std::vector<int> &aiOut )
{
	MapColumns( l, [&]( const ColumnPosition &c ) {
		const FieldPoint p = ToField( l, c );
		// A single row of keys has y = 0 throughout, so there every column maps to itself.
		return FindInField( l, { p.iX, -p.iY } ); }, aiOut );
}

void PadGeometry::GetCouplesMirror( const PadLayout &l, std::vector<int> &aiOut )
{
	const bool bFull = MapColumns( l, [&]( const ColumnPosition &c ) {
		return FindOnPad( l, c.iPad, -c.iX, -c.iY ); }, aiOut );
	// Solo needs this second try: (-1, 1) has no opposite at (1, -1) but does have one at (1, 1).
	if( !bFull )
		MapColumns( l, [&]( const ColumnPosition &c ) { return FindOnPad( l, c.iPad, -c.iX, c.iY ); }, aiOut );
}

void PadGeometry::GetSwapSides( const PadLayout &l, std::vector<int> &aiOut )
{
	const int iPads = GetNumPads( l );
	if( iPads == 1 )
	{
		FlipLeftRight( l, aiOut );
		return;
	}
	MapColumns( l, [&]( const ColumnPosition &c ) { return FindOnPad( l, iPads - 1 - c.iPad, c.iX, c.iY ); }, aiOut );
}

// The largest distance of a column from the pad's middle, per axis, so that
// pads of different sizes compare as shapes.
static void GetExtent( const PadLayout &l, int &iX, int &iY )
{
	iX = iY = 0;
	for( const ColumnPosition &c : l )
	{
		iX = std::max( iX, abs( c.iX ) );
		iY = std::max( iY, abs( c.iY ) );
	}
}

int PadGeometry::GetNearestColumn( const PadLayout &from, int iTrack, const PadLayout &to, int iToPad )
{
	int iFromX, iFromY, iToX, iToY;
	GetExtent( from, iFromX, iFromY );
	GetExtent( to, iToX, iToY );
	// A row of keys has no height, so its zero extent yields 0 instead of a division by zero.
	auto Scaled = []( int i, int iExtent ) { return iExtent == 0 ? 0.0f : i / (float) iExtent; };
	const float fX = Scaled( from[iTrack].iX, iFromX ), fY = Scaled( from[iTrack].iY, iFromY );
	const int iPad = iToPad % GetNumPads( to );
	int iBest = -1;
	float fBestDist = 0;
	for( size_t o = 0; o < to.size(); ++o )
	{
		if( to[o].iPad != iPad )
			continue;
		const float fDX = Scaled( to[o].iX, iToX ) - fX, fDY = Scaled( to[o].iY, iToY ) - fY;
		const float fDist = fDX * fDX + fDY * fDY;
		// The margin keeps rounding noise from letting a later column beat an equal earlier one.
		// The middle of five keys is at distance 1 from all four dance panels, so column 0 is
		// chosen.
		if( iBest == -1 || fDist < fBestDist - 1e-6f )
		{
			iBest = (int) o;
			fBestDist = fDist;
		}
	}
	return iBest;
}
