/*
 * Checks fast trigonometry, matrices, quaternions and small numeric helpers against the C library,
 * hand-worked values or one another. Points are row vectors, so a matrix holds its translation in
 * m[3]. The fast trigonometric functions take radians, while the rotation builders take degrees.
 * Matrices are tested by sending a point through Transform or by comparing elements, both with the
 * ExpectNear overloads, whose tolerance absorbs float rounding.
 */
#include "core/global.h"
#include "core/RageMath.h"
#include <gtest/gtest.h>
#include <climits>
#include <cmath>

namespace
{
void ExpectNear( const RageVector3 &a, const RageVector3 &b, float fTol = 1e-4f )
{
	EXPECT_NEAR( a.x, b.x, fTol );
	EXPECT_NEAR( a.y, b.y, fTol );
	EXPECT_NEAR( a.z, b.z, fTol );
}

// Walks the 16 elements through the matrix's conversion to a float pointer. A tolerance of 0 asks
// for equal values.
void ExpectNear( const RageMatrix &a, const RageMatrix &b, float fTol = 1e-4f )
{
	for( int i = 0; i < 16; ++i )
		EXPECT_NEAR( ((const float *) a)[i], ((const float *) b)[i], fTol ) << "element " << i;
}

// v is a copy that serves as both source and destination, so the transform must work in place.
RageVector3 Transform( RageVector3 v, const RageMatrix &m )
{
	RageVec3TransformCoord( &v, &v, &m );
	return v;
}
}

TEST( RageFastTrig, SineMatchesLibraryAndIsExactAtZero )
{
	EXPECT_EQ( RageFastSin( 0 ), 0.0f );
	EXPECT_EQ( RageFastTan( 0 ), 0.0f );
	EXPECT_EQ( RageFastGlitchyTan( 0 ), 0.0f );

	double fMaxSin = 0, fMaxCos = 0;
	const int N = 100000;
	for( int i = 0; i <= N; ++i )
	{
		// -10 to 10 radians is a little over three full turns, which takes in negative angles and
		// wrapping.
		const float x = -10.0f + 20.0f * i / N;
		fMaxSin = std::max( fMaxSin, fabs( RageFastSin( x ) - sin( (double) x ) ) );
		fMaxCos = std::max( fMaxCos, fabs( RageFastCos( x ) - cos( (double) x ) ) );
	}
	EXPECT_LT( fMaxSin, 1e-5 );
	EXPECT_LT( fMaxCos, 1e-5 );
}

TEST( RageFastTrig, TangentIsClampedAndHasPeriodPi )
{
	float fMax = -1e9f, fMin = 1e9f;
	for( int i = -20000; i <= 20000; ++i )
	{
		// The steps pass close to the poles at odd multiples of PI/2, where the true tangent grows
		// without bound and the clamp has to hold.
		const float t = RageFastTan( i * 0.0005f );
		fMax = std::max( fMax, t );
		fMin = std::min( fMin, t );
	}
	EXPECT_LE( fMax, 32768.0f );
	EXPECT_GE( fMin, -32767.0f );
	EXPECT_NEAR( RageFastTan( 0.5f ), tanf( 0.5f ), 1e-4 );
	EXPECT_NEAR( RageFastTan( 0.5f + PI ), tanf( 0.5f ), 1e-3 );
	EXPECT_NEAR( RageFastTan( -0.5f ), tanf( -0.5f ), 1e-4 );
	// The glitchy form mirrors the second half-turn negated, as the sine does.
	EXPECT_NEAR( RageFastGlitchyTan( 0.5f + PI ), -tanf( 0.5f ), 1e-3 );
	EXPECT_NEAR( RageFastGlitchyTan( 0.5f ), tanf( 0.5f ), 1e-4 );
	// NaN must come back as NaN instead of being turned into a table position.
	EXPECT_TRUE( std::isnan( RageFastSin( NAN ) ) );
	// The largest finite angles still land in the table.
	for( float x: { 3e38f, -3e38f, 1e36f } )
		EXPECT_LE( fabsf( RageFastSin( x ) ), 1.0f ) << x;
}

TEST( RageMatrix, MultiplyAppliesBFirstAndMayAlias )
{
	RageMatrix A, B, M;
	RageMatrixTranslation( &A, 10, 0, 0 );
	RageMatrixScaling( &B, 2, 2, 2 );
	RageMatrixMultiply( &M, &A, &B );
	// Scaling first gives 1 * 2 + 10 = 12; the other order would give (1 + 10) * 2 = 22.
	ExpectNear( Transform( RageVector3( 1, 0, 0 ), M ), RageVector3( 12, 0, 0 ) );

	RageMatrixMultiply( &A, &A, &B );
	ExpectNear( A, M, 0 );
	// The product above overwrote A, so it is built again before B takes its turn as factor and
	// destination.
	RageMatrixTranslation( &A, 10, 0, 0 );
	RageMatrixMultiply( &B, &A, &B );
	ExpectNear( B, M, 0 );
}

TEST( RageMatrix, Builders )
{
	RageMatrix m;
	RageMatrixTranslateScale( &m, 1, 2, 3, 2, 3, 4 );
	// The scale comes before the translation: 1*2+1, 1*3+2, 1*4+3.
	ExpectNear( Transform( RageVector3( 1, 1, 1 ), m ), RageVector3( 3, 5, 7 ) );

	RageMatrixSkewX( &m, 0.5f );
	EXPECT_EQ( m.m[1][0], 0.5f );
	// x gains half of y: 0 + 2 * 0.5 = 1.
	ExpectNear( Transform( RageVector3( 0, 2, 0 ), m ), RageVector3( 1, 2, 0 ) );

	// Rotations turn counter-clockwise looking down the axis; normals ignore
	// translation.
	RageMatrixRotationZ( &m, 90 );
	ExpectNear( Transform( RageVector3( 1, 0, 0 ), m ), RageVector3( 0, 1, 0 ) );
	// This moves points by 5 along x; a normal must come out as if it were not there.
	m.m[3][0] = 5;
	RageVector3 n;
	const RageVector3 x( 1, 0, 0 );
	RageVec3TransformNormal( &n, &x, &m );
	ExpectNear( n, RageVector3( 0, 1, 0 ) );

	RageMatrixRotateXYZ( &m, 90, 0, 0 );
	ExpectNear( Transform( RageVector3( 0, 1, 0 ), m ), RageVector3( 0, 0, 1 ) );
	// The transpose of a pure rotation is its inverse, so z goes back to y. Source and destination
	// are the same matrix here.
	RageMatrixTranspose( &m, &m );
	ExpectNear( Transform( RageVector3( 0, 0, 1 ), m ), RageVector3( 0, 1, 0 ) );

	// A row vector with w != 1 after the transform is divided through.
	RageMatrixIdentity( &m );
	m.m[3][3] = 2;
	// w comes out as 2, so (4, 6, 8) becomes (2, 3, 4).
	ExpectNear( Transform( RageVector3( 4, 6, 8 ), m ), RageVector3( 2, 3, 4 ) );
}

TEST( RageMatrix, LookAtPutsTargetOnNegativeZ )
{
	const RageMatrix m = RageLookAt( 0, 0, 10, 0, 0, 0, 0, 1, 0 );
	// The eye becomes the origin and looks down negative z, so a target 10 units ahead lands at
	// -10. A point level with the eye, as in the next check, gets z = 0.
	ExpectNear( Transform( RageVector3( 0, 0, 0 ), m ), RageVector3( 0, 0, -10 ) );
	ExpectNear( Transform( RageVector3( 1, 2, 10 ), m ), RageVector3( 1, 2, 0 ) );
	const RageMatrix side = RageLookAt( 5, 0, 0, 0, 0, 0, 0, 1, 0 );
	ExpectNear( Transform( RageVector3( 0, 0, 0 ), side ), RageVector3( 0, 0, -5 ) );
	ExpectNear( Transform( RageVector3( 5, 1, 0 ), side ), RageVector3( 0, 1, 0 ) );
}

TEST( RageQuaternion, AgreesWithMatrixRotations )
{
	// Single axes come first; the mixed sets also catch rotations applied in the wrong order,
	// which one axis cannot show.
	const RageVector3 angles[] = { { 30, 0, 0 }, { 0, 45, 0 }, { 0, 0, 60 }, { 30, 45, 60 }, { -120, 10, 200 } };
	for( const RageVector3 &a: angles )
	{
		RageMatrix fromAngles, fromQuat, fast;
		RageMatrixAngles( &fromAngles, a );
		RageMatrixFromQuaternion( &fromQuat, RageQuatFromAngles( a ) );
		RageMatrixRotateXYZ( &fast, a.x, a.y, a.z );
		ExpectNear( fromQuat, fromAngles );
		ExpectNear( fast, fromAngles, 1e-4f );
	}

	RageVector4 q;
	RageQuaternionFromRoll( &q, 90 );
	// A quaternion stores the sine and cosine of half the angle, hence 45 for a roll of 90.
	EXPECT_NEAR( q.z, -sinf( DegreeToRadian( 45 ) ), 1e-6 );
	EXPECT_NEAR( q.w, cosf( DegreeToRadian( 45 ) ), 1e-6 );
}

TEST( RageQuaternion, SlerpTakesShorterArc )
{
	RageVector4 a, b, half, out;
	RageQuaternionFromHeading( &a, 0 );
	RageQuaternionFromHeading( &b, 90 );
	RageQuaternionFromHeading( &half, 45 );
	RageQuaternionSlerp( &out, a, b, 0.5f );
	for( int i = 0; i < 4; ++i )
		EXPECT_NEAR( out[i], half[i], 1e-5 );

	// The negated quaternion is the same rotation: the result must not swing
	// the long way round.
	RageQuaternionSlerp( &out, a, b * -1.0f, 0.5f );
	for( int i = 0; i < 4; ++i )
		EXPECT_NEAR( out[i], half[i], 1e-5 );

	// Nearly equal inputs use plain weights.
	RageQuaternionSlerp( &out, a, a, 0.3f );
	for( int i = 0; i < 4; ++i )
		EXPECT_FLOAT_EQ( out[i], a[i] );
}

TEST( RageMathHelpers, Rounding )
{
	// Ties go away from zero. Rounding half to even would turn 2.5 into 2, and floor( x + 0.5 )
	// would turn -2.5 into -2.
	const struct { float in, out; } cases[] = { { 2.5f, 3 }, { -2.5f, -3 }, { 0.49f, 0 }, { -0.5f, -1 }, { 1.5f, 2 } };
	for( const auto &c: cases )
	{
		EXPECT_EQ( froundf( c.in ), c.out ) << c.in;
		EXPECT_EQ( RoundHalfAway( c.in ), c.out ) << c.in;
	}
}

TEST( RageMathHelpers, ApproachValueWrapAndPowersOfTwo )
{
	// A step that would overshoot stops at the target, as from 9 by 3 to 10, and a negative step
	// lands on the target at once.
	const struct { float v, target, step, out; } approach[] = {
		{ 0, 10, 3, 3 }, { 0, 10, -1, 10 }, { 9, 10, 3, 10 }, { 10, 0, 4, 6 }, { 1, 0, 4, 0 } };
	for( const auto &c: approach )
	{
		float v = c.v;
		ApproachValue( v, c.target, c.step );
		EXPECT_EQ( v, c.out ) << c.v << " -> " << c.target << " by " << c.step;
	}

	// The result lies in 0 to n-1 even for negative input: -11 + 15 = 4, where the % operator
	// alone gives -1.
	const struct { int in, n, out; } wraps[] = { { -1, 5, 4 }, { 7, 5, 2 }, { -5, 5, 0 }, { -11, 5, 4 }, { 0, 3, 0 },
		{ INT_MIN, 7, 5 }, { 9, 0, 9 } }; // no overflow; an empty range leaves the value
	for( const auto &c: wraps )
	{
		int v = c.in;
		wrap( v, c.n );
		EXPECT_EQ( v, c.out ) << c.in << " mod " << c.n;
	}
	float f = -0.5f;
	wrap( f, 2.0f );
	EXPECT_FLOAT_EQ( f, 1.5f );

	// Zero and negative input give 1, and a power of two is returned unchanged.
	const struct { int in, out; } pots[] = { { 0, 1 }, { -3, 1 }, { 1, 1 }, { 5, 8 }, { 8, 8 }, { 1025, 2048 } };
	for( const auto &c: pots )
		EXPECT_EQ( NextPowerOfTwo( c.in ), c.out ) << c.in;

	EXPECT_EQ( clamp( 5, 0, 3 ), 3 );
	EXPECT_EQ( clamp( -1, 0, 3 ), 0 );
	// 5 is halfway from 0 to 10, so the result is halfway from 100 to 200.
	EXPECT_FLOAT_EQ( SCALE( 5.0f, 0.0f, 10.0f, 100.0f, 200.0f ), 150.0f );
	EXPECT_FLOAT_EQ( lerp( 0.25f, 4.0f, 8.0f ), 5.0f );
}
