/*
 * Pins the numbers the note-field functions give for scroll offset, position, rotation, zoom,
 * visibility and colour under each player option. Every test writes option levels straight into
 * the player's options, calls the functions with p() and compares against worked values. A beat is
 * 64 units at speed 1, and that offset is what the position and visibility checks take as input.
 * Levels stay set until a line puts them back, so a test clears one effect before it tries the
 * next, unless it means to combine them.
 */
#include "core/global.h"
#include "PlayfieldTestSupport.h"
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
typedef PlayerOptions PO;
const float R = 256, TOL = 0.01f;
}

// The accessors return references into the live options, so an assignment such as E( i ) = 1 takes
// effect on the next call. gtest builds a new fixture for each test.
struct ArrowEffectsTest: PlayfieldFixture, testing::Test
{
	float &E( int i ) { return po().m_fEffects[i]; }
	float &A( int i ) { return po().m_fAccels[i]; }
	float &Ap( int i ) { return po().m_fAppearances[i]; }
	float &S( int i ) { return po().m_fScrolls[i]; }
	float Offset( int c, float fBeat, bool bAbsolute = false ) { return NoteScrollOffset( p(), c, fBeat, bAbsolute ); }
};

TEST_F( ArrowEffectsTest, DefaultsAndPassedNotes )
{
	EXPECT_NEAR( Offset( 0, 1 ), 64, TOL );
	EXPECT_NEAR( NotePositionX( p(), 0, 64 ), 0, TOL );
	EXPECT_NEAR( NotePositionZ( p(), 0, 64 ), 0, TOL );
	EXPECT_NEAR( NotePositionY( p(), 0, 64, R, false ), 64, TOL );
	// The last argument turns on a shift by half of R, not a mirror: 64 - 256 / 2 = -64.
	EXPECT_NEAR( NotePositionY( p(), 0, 64, R, true ), -64, TOL );

	// A passed note is only scaled by the speed, whatever bends the others.
	po().m_fScrollSpeed = 2;
	for( int i: { PO::Boost, PO::Brake, PO::Wave, PO::Boomerang, PO::Expand } )
	{
		A( i ) = 1;
		EXPECT_NEAR( Offset( 0, -1 ), -128, TOL ) << PO::AccelName( i );
		A( i ) = 0;
	}
	po().m_fRandomSpeed = 1;
	EXPECT_NEAR( Offset( 0, -1 ), -128, TOL );
}

TEST_F( ArrowEffectsTest, Accelerations )
{
	float fPeak;
	bool bPastPeak;
	A( PO::Boost ) = 1;
	EXPECT_NEAR( Offset( 0, 1 ), 99.31f, TOL );
	// The boost may move a note by at most 400: 2000 - 400 = 1600. Brake moves it the other way
	// below, 2000 + 400 = 2400.
	EXPECT_NEAR( Offset( 0, 2000 / 64.f ), 1600, TOL ); // clamped at 400
	A( PO::Boost ) = 0;
	A( PO::Brake ) = 1;
	EXPECT_NEAR( Offset( 0, 1 ), 8.53f, TOL );
	EXPECT_NEAR( Offset( 0, 2000 / 64.f ), 2400, TOL );
	A( PO::Brake ) = 0;

	A( PO::Boomerang ) = 1;
	// The results fit 1.5 * y - y * y / 480: 96 - 8.53 = 87.47 at 64, 600 - 333.33 = 266.67 at
	// 400, and the top of 270 at y = 360. bPastPeak is true on the receptor side of that top, so
	// for 64 and not for 400.
	EXPECT_NEAR( NoteScrollOffset( p(), 0, 1, fPeak, bPastPeak ), 87.47f, TOL );
	EXPECT_TRUE( bPastPeak );
	EXPECT_NEAR( fPeak, 270, TOL );
	EXPECT_NEAR( NoteScrollOffset( p(), 0, 400 / 64.f, fPeak, bPastPeak ), 266.67f, TOL );
	EXPECT_FALSE( bPastPeak );
	A( PO::Boomerang ) = 0;
	// Without Boomerang the peak must still be written, or the 270 from before would stay in
	// fPeak.
	NoteScrollOffset( p(), 0, 1, fPeak, bPastPeak );
	EXPECT_EQ( fPeak, FLT_MAX );

	po().m_fRandomSpeed = 1;
	EXPECT_NEAR( Offset( 1, 1 ), 91.62f, TOL ); // seed 48 * 256 + 1000 + 100
	EXPECT_NEAR( Offset( 1, 1, true ), 64, TOL );
	// A stage seed whose sum wraps, and one whose sum is 0: reproducible.
	for( int iSeed: { 2147483647, -12388 } )
	{
		// The row and column add 12288 + 100 = 12388 to the stage seed, so -12388 brings the sum
		// to 0 and 2147483647 takes it past the int range.
		m_pGS->m_iStageSeed = iSeed;
		const float f = Offset( 1, 1 );
		Clock() = 5;
		// Moving the clock must not change a note's random speed, or notes would jitter as they
		// scroll.
		EXPECT_EQ( Offset( 1, 1 ), f ) << iSeed;
		EXPECT_GE( f, 64 );
	}
	po().m_fRandomSpeed = 0;
}

TEST_F( ArrowEffectsTest, ExpandClockFollowsTimeAndFreeze )
{
	A( PO::Expand ) = 1;
	// The factors fit 1.25 + 0.5 * cos( 3 * t ): 1.75 * 64 = 112 at t = 0 and 1.2854 * 64 = 82.26
	// at half a second. The frozen half second adds nothing to t.
	EXPECT_NEAR( Offset( 0, 1 ), 112, TOL );
	Clock() += 0.5f;
	EXPECT_NEAR( Offset( 0, 1 ), 82.26f, TOL );
	m_pGS->m_bFreeze = true;
	Clock() += 0.5f;
	EXPECT_NEAR( Offset( 0, 1 ), 82.26f, TOL );
}

TEST_F( ArrowEffectsTest, ReverseMiniCenteredAndInverse )
{
	S( PO::Reverse ) = 1;
	EXPECT_NEAR( NotePositionY( p(), 0, 64, R ), 64, TOL );
	EXPECT_NEAR( NotePositionY( p(), 0, 0, R ), 128, TOL );
	S( PO::Reverse ) = 0.5f;
	// Halfway, y - 128 and 128 - y average to 0, so a position no longer tells its offset. The
	// inverse is expected to hand back the 10 it was given.
	EXPECT_NEAR( NotePositionY( p(), 0, 64, R ), 0, TOL );
	float y = 10;
	EXPECT_NEAR( NoteScrollOffsetFromPositionY( p(), 0, y, R ), 10, TOL );
	S( PO::Reverse ) = 0;

	E( PO::Mini ) = 1;
	// Mini at 1 halves the size and the shift is divided by that: -128 / 0.5 = -256.
	EXPECT_NEAR( NotePositionY( p(), 0, 0, R ), -256, TOL );
	E( PO::Mini ) = 0;
	S( PO::Centered ) = 1;
	EXPECT_NEAR( NotePositionY( p(), 0, 0, R ), 0.5f, TOL );
	S( PO::Centered ) = 0;

	// Tipsy: the inverse uses 2 per column where the forward uses 1.8.
	E( PO::Tipsy ) = 1;
	EXPECT_NEAR( NotePositionY( p(), 0, 64, R ), -38.4f, TOL );
	// The inverse takes y by reference and changes it, so y is set again before each call.
	y = -38.4f;
	EXPECT_NEAR( NoteScrollOffsetFromPositionY( p(), 0, y, R ), 64, TOL );
	EXPECT_NEAR( y, 64, TOL );
	EXPECT_NEAR( NotePositionY( p(), 1, 64, R ), -69.82f, TOL );
	y = -69.82f;
	// Forward, column 1 gives 64 - 128 + 25.6 * cos( 1.8 ) = -69.82. Back, -69.82 + 128 - 25.6 *
	// cos( 2 ) = 68.84, so the round trip misses 64; only column 0 comes back exact.
	EXPECT_NEAR( NoteScrollOffsetFromPositionY( p(), 1, y, R ), 68.84f, TOL );
}

TEST_F( ArrowEffectsTest, SidewaysAndDepth )
{
	struct Case { int iEffect; float fLevel; int iCol; float fY; float fX; };
	// Half a turn for Tornado, which carries column 0 to the far edge of four columns: 3 * 64 =
	// 192.
	const float PI80 = 80 * 3.14159265f;
	// fX is the shift from the column's own place, not a screen position. Flip at 2 runs on past
	// the mirrored column, and Asymptote at y = 0 must give a finite number.
	const Case aCases[] = {
		{ PO::Flip, 1, 0, 0, 192 }, { PO::Flip, 2, 0, 0, 384 },
		{ PO::Invert, 1, 0, 0, 64 }, { PO::Invert, 1, 1, 0, -64 }, { PO::Invert, 1, 2, 0, 64 }, { PO::Invert, 1, 3, 0, -64 },
		{ PO::Tornado, 1, 0, PI80, 192 }, { PO::Tornado, 1, 0, 0, 0 },
		{ PO::Drunk, 1, 0, 0, 32 }, { PO::Drunk, 1, 1, 0, 31.36f },
		{ PO::Zigzag, 1, 0, 16, 16 }, { PO::Zigzag, 1, 0, 32, 32 },
		{ PO::Sawtooth, 1, 0, 64, 32 }, { PO::Sawtooth, 1, 0, 128, 0 },
		{ PO::Square, 1, 0, 0, -32 }, { PO::Square, 1, 0, 30, 32 },
		{ PO::Asymptote, 1, 0, 64, -1.5f }, { PO::Asymptote, 1, 0, 0, -49152 },
		{ PO::Attenuate, 1, 0, 128, -6 },
	};
	for( const Case &c: aCases )
	{
		E( c.iEffect ) = c.fLevel;
		EXPECT_NEAR( NotePositionX( p(), c.iCol, c.fY ), c.fX, TOL ) << PO::EffectName( c.iEffect ) << " c" << c.iCol << " y " << c.fY;
		E( c.iEffect ) = 0;
	}

	// The tornado window's maximum starts at the smallest positive float.
	SetStyle( "double" );
	E( PO::Tornado ) = 1;
	// Columns 0 to 3 of eight lie left of the centre, at -224 to -32, so a maximum that starts
	// just above 0 is never replaced. Column 0 swings from -224 to 0, which is 224 and not 192.
	EXPECT_NEAR( NotePositionX( p(), 0, PI80 ), 224, TOL );
	E( PO::Tornado ) = 0;
	SetStyle( "single" );

	// The tangent's factor only without clip or glitch.
	E( PO::TanDrunk ) = 1;
	// The angle is 0.05 here: tan( 0.05 ) * 32 = 1.601, and 0.0500 once the factor is gone.
	EXPECT_NEAR( NotePositionX( p(), 0, 2.4f ), 1.601f, TOL );
	E( PO::TanClip ) = 0.0001f;
	EXPECT_NEAR( NotePositionX( p(), 0, 2.4f ), 0.0500f, 0.001f );
	E( PO::TanDrunk ) = E( PO::TanClip ) = 0;

	E( PO::Beat ) = 1;
	// The push is full on the beat, 0 at 0.2 before it, and changes sign on odd beats. At 1.1 it
	// has decayed to 20 * ( 1 - 1 / 9 ) = 17.78.
	const std::pair<float, float> aBeat[] = { { 0, 20 }, { 0.8f, 0 }, { 1.1f, -17.78f } };
	for( auto b: aBeat )
	{
		m_pGS->m_fSongBeatVisible = b.first;
		EXPECT_NEAR( NotePositionX( p(), 0, 0 ), b.second, TOL ) << b.first;
	}
	E( PO::Beat ) = 0;

	E( PO::Bumpy ) = 1;
	EXPECT_NEAR( NotePositionZ( p(), 0, 8 * 3.14159265f ), 40, TOL );
}

TEST_F( ArrowEffectsTest, RotationAndZoom )
{
	// The two beats differ on purpose, to show which one is read. Confusion follows m_fSongBeat
	// (one radian, 57.30 degrees), while Dizzy follows the visible beat: 1.9 - 0.9 = 1.
	m_pGS->m_fSongBeat = 1;
	m_pGS->m_fSongBeatVisible = 0.9f;
	E( PO::Confusion ) = 1;
	EXPECT_NEAR( NoteConfusionRotationZ( p(), 0 ), -57.30f, TOL );
	E( PO::Confusion ) = 0;
	po().m_fColumns[PO::ColumnConfusionOffset][0] = 1;
	EXPECT_NEAR( NoteConfusionRotationZ( p(), 0 ), 57.30f, TOL );
	po().m_fColumns[PO::ColumnConfusionOffset][0] = 0;
	E( PO::Dizzy ) = 1;
	EXPECT_NEAR( NoteRotationZ( p(), 0, 1.9f ), 57.30f, TOL );
	E( PO::Dizzy ) = 0;

	E( PO::Tiny ) = 1;
	EXPECT_NEAR( NoteZoom( p(), 0, 0 ), 0.5f, TOL );
	po().m_fColumns[PO::ColumnTiny][0] = 1;
	EXPECT_NEAR( NoteZoom( p(), 0, 0 ), 0.25f, TOL );
	E( PO::Tiny ) = po().m_fColumns[PO::ColumnTiny][0] = 0;
	E( PO::PulseInner ) = 1;
	EXPECT_NEAR( NoteZoom( p(), 0, 0 ), 1.5f, TOL );
	E( PO::PulseInner ) = 0;
	SetStyle( "solo" );
	m_pGS->m_bSideIsJoined[PLAYER_1] = m_pGS->m_bSideIsJoined[PLAYER_2] = true;
	ASSERT_TRUE( m_pGS->GetCurrentStyle()->m_bNeedsZoomOutWith2Players );
	EXPECT_NEAR( NoteZoom( p(), 0, 0 ), 0.6f, TOL );
}

TEST_F( ArrowEffectsTest, Splines )
{
	float v[40] = {}, pos[40] = {};
	for( float fType: { 0.f, 2.f } )
		EXPECT_EQ( EvaluateModSpline( v, pos, 64, 1, fType ), 0 );
	pos[0] = 1;
	v[0] = 2;
	for( float fType: { 0.f, 2.f } )
		for( float f: { -100.f, 64.f, 1000.f } )
			EXPECT_NEAR( EvaluateModSpline( v, pos, f, 1, fType ), 2, TOL ) << fType << " " << f;
	// A single point at position 0: the linear walk runs on past it to 0.
	pos[0] = 0;
	EXPECT_NEAR( EvaluateModSpline( v, pos, 64, 1, 0 ), 0, TOL );

	float v3[40] = { 0, 1, 0 }, p3[40] = { 0, 1, 2 };
	EXPECT_NEAR( EvaluateModSpline( v3, p3, 32, 1, 0 ), 0.5f, TOL );
	EXPECT_NEAR( EvaluateModSpline( v3, p3, 96, 1, 0 ), 0.5f, TOL );
	EXPECT_NEAR( EvaluateModSpline( v3, p3, 200, 1, 0 ), 0, TOL );
	// A quarter of the way to the second point, eased by squaring: 0.25 * 0.25 = 0.0625.
	EXPECT_NEAR( EvaluateModSpline( v3, p3, 16, 1, 0.5f ), 0.0625f, TOL );
	float v4[40] = { 0, 1, 0, 1 }, p4[40] = { 0, 1, 2, 3 };
	// The missing point before the first repeats it: ( 9 * 0 + 9 * 1 - 0 - 0 ) / 16 = 0.5625.
	EXPECT_NEAR( EvaluateModSpline( v4, p4, 32, 1, 2 ), 0.5625f, TOL );
	EXPECT_NEAR( EvaluateModSpline( v4, p4, 64, 1, 2 ), 1, TOL );
	EXPECT_NEAR( EvaluateModSpline( v4, p4, 96, 1, 2 ), 0.5f, TOL );
	// Points all the way to the last: Catmull-Rom never reads past it.
	float vf[40], pf[40];
	for( int i = 0; i < 40; ++i )
		vf[i] = float( i % 2 ), pf[i] = float( i );
	// 38.5 lies between the last two points, where the curve's fourth point would be index 40, one
	// past the arrays.
	EXPECT_TRUE( std::isfinite( EvaluateModSpline( vf, pf, 64 * 38.5f, 1, 2 ) ) );
}

TEST_F( ArrowEffectsTest, Visibility )
{
	struct Case { float fY, fVisible, fAlpha, fGlow; };
	Ap( PO::Hidden ) = 1;
	// Visibility falls evenly from 1 at 160 to 0 at 120. Alpha is a step, 1 only above one half,
	// and glow is 1.3 * ( 1 - 2 * |visible - 0.5| ), so 0.75 gives 0.65.
	const Case aHidden[] = { { 160, 1, 1, 0 }, { 150, 0.75f, 1, 0.65f }, { 140, 0.5f, 0, 1.3f }, { 120, 0, 0, 0 } };
	for( const Case &c: aHidden )
	{
		EXPECT_NEAR( NotePercentVisible( p(), 0, c.fY, R ), c.fVisible, TOL ) << c.fY;
		EXPECT_EQ( NoteAlpha( p(), 0, c.fY, -1, R ), c.fAlpha ) << c.fY;
		EXPECT_NEAR( NoteGlow( p(), 0, c.fY, -1, R ), c.fGlow, TOL ) << c.fY;
	}
	E( PO::Mini ) = 1;
	EXPECT_NEAR( NotePercentVisible( p(), 0, 300, R ), 0.5f, TOL );
	E( PO::Mini ) = 0;
	Ap( PO::Sudden ) = 1;
	// Together the two fades move 10 apart each: Hidden's midpoint goes from 140 to 130 and
	// Sudden's from 180 to 190.
	EXPECT_NEAR( NotePercentVisible( p(), 0, 130, R ), 0.5f, TOL );
	EXPECT_NEAR( NotePercentVisible( p(), 0, 190, R ), 0.5f, TOL );
	Ap( PO::Hidden ) = 0;
	const std::pair<float, float> aSudden[] = { { 160, 1 }, { 180, 0.5f }, { 200, 0 } };
	for( auto s: aSudden )
		EXPECT_NEAR( NotePercentVisible( p(), 0, s.first, R ), s.second, TOL ) << s.first;
	Ap( PO::Sudden ) = 0;

	Ap( PO::Stealth ) = 0.5f;
	EXPECT_NEAR( NotePercentVisible( p(), 0, 100, R ), 0.5f, TOL );
	EXPECT_EQ( NoteAlpha( p(), 0, 100, -1, R ), 0 );
	EXPECT_NEAR( NoteGlow( p(), 0, 100, -1, R ), 1.3f, TOL );
	Ap( PO::Stealth ) = 1;
	// Stealth spares notes past the receptors (negative y) until StealthPastReceptors is set too.
	EXPECT_EQ( NotePercentVisible( p(), 0, -10, R ), 1 );
	Ap( PO::StealthPastReceptors ) = 1;
	EXPECT_EQ( NotePercentVisible( p(), 0, -10, R ), 0 );
	Ap( PO::Stealth ) = Ap( PO::StealthPastReceptors ) = 0;

	// Blink steps with sin(10 T).
	Ap( PO::Blink ) = 1;
	// The sine is rounded to steps of 0.3333, so 0.51 becomes 0.6666, and negative values end at
	// 0.
	const std::pair<float, float> aBlink[] = { { 1, 0.9999f }, { 0.51f, 0.6666f }, { 0, 0 }, { -1, 0 } };
	for( auto b: aBlink )
	{
		Clock() = asinf( b.first ) / 10;
		EXPECT_NEAR( NotePercentVisible( p(), 0, 100, R ), b.second, 0.001f ) << b.first;
	}
	Ap( PO::Blink ) = 0;

	Ap( PO::Vanish ) = 1;
	const std::pair<float, float> aVanish[] = { { 64, 0 }, { 184, 0.5f }, { 224, 1 } };
	for( auto v: aVanish )
		EXPECT_NEAR( NotePercentVisible( p(), 0, v.first, R ), v.second, TOL ) << v.first;
	Ap( PO::Vanish ) = 0;

	Ap( PO::StealthRed ) = 1.5f;
	EXPECT_NEAR( NoteColorChannelRed( p(), 0, 100, R ), -0.5f, TOL );
	EXPECT_EQ( NoteColorRed( p(), 0, 100, R ), 0 );
	EXPECT_EQ( NoteColorGreen( p(), 0, 100, R ), 1 );
	Ap( PO::StealthRed ) = 0;
	// The fourth argument is a fade, with -1 for none. A fade of 0.3 leaves 0.7 visible, 0.2 from
	// the middle, which keeps alpha at 1.
	EXPECT_NEAR( NoteGlow( p(), 0, 100, 0.3f, R ), 1.3f - 0.2f * 1.3f * 2, TOL );
	EXPECT_EQ( NoteAlpha( p(), 0, 100, 0.3f, R ), 1 );
}

TEST_F( ArrowEffectsTest, Gradients )
{
	EXPECT_EQ( ArrowGradientColor( p(), 0, 64, R ), RageColor( 1, 1, 1, 1 ) );
	po().m_ArrowGradient.resize( PO::MAX_COLUMNS );
	po().m_ArrowGradient[0].vPositions = { 0, 2 };
	po().m_ArrowGradient[0].vColors = { RageColor( 1, 0, 0, 1 ), RageColor( 0, 0, 1, 1 ) };
	const RageColor c1 = ArrowGradientColor( p(), 0, 64, R ), c2 = ArrowGradientColor( p(), 0, 192, R );
	EXPECT_NEAR( c1.r, 0.5f, TOL );
	EXPECT_NEAR( c1.b, 0.5f, TOL );
	// Past the last position the colour runs on unclamped: 192 / 64 = 3 is 1.5 times the span of
	// 2, so red is 1 - 1.5 = -0.5.
	EXPECT_NEAR( c2.r, -0.5f, TOL );
	EXPECT_NEAR( c2.b, 1.5f, TOL );
	EXPECT_EQ( c2.a, 1 );
}

TEST_F( ArrowEffectsTest, HugeLevelsAndTemposStaySound )
{
	// No result is compared here: the calls only have to return for levels, tempos and beats far
	// outside the int range, and for a NaN beat.
	for( int i = 0; i < PO::NUM_EFFECTS; ++i )
		E( i ) = ( i % 4 == 1 ) ? -1 : 1e30f; // periods and the like at -1
	for( int i = 0; i < PO::NUM_ACCELS; ++i )
		A( i ) = 1e30f;
	for( int i = 0; i < PO::NUM_APPEARANCES; ++i )
		Ap( i ) = 1e30f;
	po().m_fRandomSpeed = 1e30f;
	m_pGS->m_fCurBPS = 1e30f / 60;
	m_pGS->m_fSongBeatVisible = 1e30f;
	for( float fBeat: { 1.f, 1e30f, NAN } )
	{
		const float y = Offset( 0, fBeat );
		// A copy, because the inverse writes to its argument and the later calls need y unchanged.
		float fY = y;
		(void) NotePositionX( p(), 0, y );
		(void) NotePositionY( p(), 0, y, R );
		(void) NotePositionZ( p(), 0, y );
		(void) NoteScrollOffsetFromPositionY( p(), 0, fY, R );
		(void) NoteRotationZ( p(), 0, fBeat );
		(void) NoteZoom( p(), y, 0 );
		(void) NotePercentVisible( p(), 0, y, R );
		(void) NoteColorRed( p(), 0, y, R );
		(void) NoteFieldFirstBeatToDraw( p(), -100 );
		(void) NoteFieldLastBeatToDraw( p(), 100 );
	}
}
