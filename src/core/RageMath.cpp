/*
 * Builds transforms for row vectors: a vector multiplies a matrix from the left, so translation
 * sits in row 3 and a combined matrix applies its B operand first. The matrix builders start from
 * identity or write the whole output, so nothing already in the output survives. Rotations come in
 * two grades that share AxisRotation and ComposeXYZ: the degree-based ones read the sine table,
 * while RageMatrixAngles calls the library functions. Quaternions are built with a negated angle
 * so that their matrices agree with these rotations. The only lasting state is the pair of
 * trigonometry tables, built once and read-only afterwards.
 */
#include "core/global.h"
#include "core/RageMath.h"

void RageVec3Normalize( RageVector3 *pOut, const RageVector3 *pV )
{
	const float fLen = sqrtf( pV->x * pV->x + pV->y * pV->y + pV->z * pV->z );
	// A zero vector has no direction, so it is passed through as it is; dividing would fill it
	// with NaN.
	if( fLen == 0 )
	{
		*pOut = *pV;
		return;
	}
	*pOut = *pV / fLen;
}

void NormalizeVector3( const RageVector3 &in, RageVector3 &out )
{
	RageVec3Normalize( &out, &in );
}

void RageVec3TransformCoord( RageVector3 *pOut, const RageVector3 *pV, const RageMatrix *pM )
{
	RageVector4 temp( pV->x, pV->y, pV->z, 1.0f );
	RageVec4TransformCoord( &temp, &temp, pM );
	*pOut = RageVector3( temp.x / temp.w, temp.y / temp.w, temp.z / temp.w );
}

void RageVec3TransformNormal( RageVector3 *pOut, const RageVector3 *pV, const RageMatrix *pM )
{
	// With w at 0, row 3 of the matrix contributes nothing, so translation is ignored. The result
	// is not renormalised: a scaling matrix changes its length.
	RageVector4 temp( pV->x, pV->y, pV->z, 0.0f );
	RageVec4TransformCoord( &temp, &temp, pM );
	*pOut = RageVector3( temp.x, temp.y, temp.z );
}

void RageVec4TransformCoord( RageVector4 *pOut, const RageVector4 *pV, const RageMatrix *pM )
{
	// The input is copied because the Vec3 callers pass the same vector as input and output;
	// otherwise writing x would spoil the sums for y, z and w.
	const RageVector4 v = *pV;
	const RageMatrix &m = *pM;
	for( int j = 0; j < 4; ++j )
		(*pOut)[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + v.w * m.m[3][j];
}

void RageMatrixIdentity( RageMatrix *pOut )
{
	*pOut = RageMatrix(
		1, 0, 0, 0,
		0, 1, 0, 0,
		0, 0, 1, 0,
		0, 0, 0, 1 );
}

void RageMatrixMultiply( RageMatrix *pOut, const RageMatrix *pA, const RageMatrix *pB )
{
	// Through a temporary: the output may be either input.
	RageMatrix out;
	// Element [i][j] is row i of B times column j of A.
	for( int i = 0; i < 4; ++i )
		for( int j = 0; j < 4; ++j )
			out.m[i][j] = pB->m[i][0] * pA->m[0][j] + pB->m[i][1] * pA->m[1][j]
				+ pB->m[i][2] * pA->m[2][j] + pB->m[i][3] * pA->m[3][j];
	*pOut = out;
}

void RageMatrixTranslation( RageMatrix *pOut, float x, float y, float z )
{
	RageMatrixIdentity( pOut );
	pOut->m[3][0] = x;
	pOut->m[3][1] = y;
	pOut->m[3][2] = z;
}

void RageMatrixScaling( RageMatrix *pOut, float x, float y, float z )
{
	RageMatrixIdentity( pOut );
	pOut->m[0][0] = x;
	pOut->m[1][1] = y;
	pOut->m[2][2] = z;
}

void RageMatrixSkewX( RageMatrix *pOut, float fAmount )
{
	RageMatrixIdentity( pOut );
	// Adds fAmount times y to x: with 0.5, the point (0, 10) moves to (5, 10).
	pOut->m[1][0] = fAmount;
}

void RageMatrixTranslateScale( RageMatrix *pOut, float tx, float ty, float tz, float sx, float sy, float sz )
{
	// This call resets the whole matrix, so it must precede the translation writes. The offset
	// itself is not scaled: x = 3 with sx = 2 and tx = 10 gives 16.
	RageMatrixScaling( pOut, sx, sy, sz );
	pOut->m[3][0] = tx;
	pOut->m[3][1] = ty;
	pOut->m[3][2] = tz;
}

namespace
{
// One axis rotation from a sine and cosine; iAxis 0, 1, 2 for x, y, z.
RageMatrix AxisRotation( int iAxis, float s, float c )
{
	RageMatrix m;
	RageMatrixIdentity( &m );
	// The two axes that turn, in cyclic order: for y (1) they are a = 2 and b = 0. A positive
	// angle turns axis a towards axis b.
	const int a = (iAxis + 1) % 3, b = (iAxis + 2) % 3;
	m.m[a][a] = c;
	m.m[a][b] = s;
	m.m[b][a] = -s;
	m.m[b][b] = c;
	return m;
}

RageMatrix FastRotation( int iAxis, float fDegrees )
{
	const float fRad = DegreeToRadian( fDegrees );
	return AxisRotation( iAxis, RageFastSin( fRad ), RageFastCos( fRad ) );
}

// Row vectors: x first, then y, then z.
RageMatrix ComposeXYZ( const RageMatrix &x, const RageMatrix &y, const RageMatrix &z )
{
	RageMatrix out;
	RageMatrixMultiply( &out, &y, &x );
	RageMatrixMultiply( &out, &z, &out );
	return out;
}
}

void RageMatrixRotationX( RageMatrix *pOut, float fDegrees ) { *pOut = FastRotation( 0, fDegrees ); }
void RageMatrixRotationY( RageMatrix *pOut, float fDegrees ) { *pOut = FastRotation( 1, fDegrees ); }
void RageMatrixRotationZ( RageMatrix *pOut, float fDegrees ) { *pOut = FastRotation( 2, fDegrees ); }

void RageMatrixRotateXYZ( RageMatrix *pOut, float rX, float rY, float rZ )
{
	*pOut = ComposeXYZ( FastRotation( 0, rX ), FastRotation( 1, rY ), FastRotation( 2, rZ ) );
}

void RageMatrixAngles( RageMatrix *pOut, const RageVector3 &angles )
{
	RageMatrix axes[3];
	for( int i = 0; i < 3; ++i )
	{
		const float fRad = DegreeToRadian( angles[i] );
		axes[i] = AxisRotation( i, sinf( fRad ), cosf( fRad ) );
	}
	*pOut = ComposeXYZ( axes[0], axes[1], axes[2] );
}

void RageMatrixFromQuaternion( RageMatrix *pOut, const RageVector4 &q )
{
	// The formula expects a unit quaternion; nothing here normalises it.
	const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
	const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
	const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
	*pOut = RageMatrix(
		1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy), 0,
		2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx), 0,
		2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy), 0,
		0, 0, 0, 1 );
}

void RageMatrixTranspose( RageMatrix *pOut, const RageMatrix *pIn )
{
	*pOut = pIn->GetTranspose();
}

RageMatrix RageLookAt( float eyex, float eyey, float eyez, float centerx, float centery, float centerz, float upx, float upy, float upz )
{
	// z points from the centre back to the eye, so the view looks along negative z. The eye must
	// differ from the centre and up must not be parallel to z, or there is no direction to build
	// the axes from.
	RageVector3 z( eyex - centerx, eyey - centery, eyez - centerz );
	RageVec3Normalize( &z, &z );
	const RageVector3 up( upx, upy, upz );

	// x = up cross z, y = z cross x.
	RageVector3 x( up.y * z.z - up.z * z.y, up.z * z.x - up.x * z.z, up.x * z.y - up.y * z.x );
	RageVec3Normalize( &x, &x );
	// Needs no normalising: z and x are already perpendicular unit vectors.
	const RageVector3 y( z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x );

	const RageMatrix basis(
		x.x, y.x, z.x, 0,
		x.y, y.y, z.y, 0,
		x.z, y.z, z.z, 0,
		0, 0, 0, 1 );
	RageMatrix translate;
	RageMatrixTranslation( &translate, -eyex, -eyey, -eyez );

	RageMatrix out;
	// The translation is applied first, bringing the eye to the origin; the basis, with the axes
	// in its columns, then takes the dot product with each axis.
	RageMatrixMultiply( &out, &basis, &translate );
	return out;
}

namespace
{
RageVector4 QuaternionAboutAxis( int iAxis, float fDegrees )
{
	// The negation matches RageMatrixFromQuaternion to the row-vector matrices. For 90 degrees
	// about z, z is -0.7071 and w is 0.7071, so element [0][1] becomes 1, as in AxisRotation.
	const float fHalf = -fDegrees * 0.017453292f / 2;
	RageVector4 q( 0, 0, 0, cosf( fHalf ) );
	q[iAxis] = sinf( fHalf );
	return q;
}
}

void RageQuaternionFromHeading( RageVector4 *pOut, float fDegrees ) { *pOut = QuaternionAboutAxis( 1, fDegrees ); }
void RageQuaternionFromPitch( RageVector4 *pOut, float fDegrees ) { *pOut = QuaternionAboutAxis( 0, fDegrees ); }
void RageQuaternionFromRoll( RageVector4 *pOut, float fDegrees ) { *pOut = QuaternionAboutAxis( 2, fDegrees ); }

RageVector4 RageQuatFromAngles( const RageVector3 &angles )
{
	// The matrix of a product is the product of the matrices, so x, y, z in
	// this order turns a row vector about x first, as RageMatrixAngles does.
	RageVector4 q = QuaternionAboutAxis( 0, angles.x );
	RageQuaternionMultiply( &q, q, QuaternionAboutAxis( 1, angles.y ) );
	RageQuaternionMultiply( &q, q, QuaternionAboutAxis( 2, angles.z ) );
	return q;
}

// The full result is built before it is stored, so pOut may point at a or b, as RageQuatFromAngles
// relies on.
void RageQuaternionMultiply( RageVector4 *pOut, const RageVector4 &a, const RageVector4 &b )
{
	*pOut = RageVector4(
		a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
		a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
		a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
		a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z );
}

void RageQuaternionSlerp( RageVector4 *pOut, const RageVector4 &from, const RageVector4 &to, float t )
{
	float fCosom = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
	RageVector4 to1 = to;
	if( fCosom < 0 )
	{
		// The shorter arc.
		fCosom = -fCosom;
		to1 = to * -1.0f;
	}

	// Plain linear weights serve nearly equal rotations, where fSinom would approach zero and
	// rounding could push fCosom past 1, outside acosf's domain. Otherwise the weights follow the
	// arc: at fCosom = 0 and t = 0.5 both are 0.7071.
	float fScale0 = 1 - t, fScale1 = t;
	if( fCosom < 0.9999f )
	{
		const float fOmega = acosf( fCosom );
		const float fSinom = sinf( fOmega );
		fScale0 = sinf( (1 - t) * fOmega ) / fSinom;
		fScale1 = sinf( t * fOmega ) / fSinom;
	}
	*pOut = from * fScale0 + to1 * fScale1;
}

namespace
{
const int TRIG_TABLE_SIZE = 1024;

struct TrigTables
{
	float m_fSine[TRIG_TABLE_SIZE];
	float m_fTangent[TRIG_TABLE_SIZE];
	TrigTables()
	{
		for( int i = 0; i < TRIG_TABLE_SIZE; ++i )
		{
			const double fAngle = i * M_PI / TRIG_TABLE_SIZE;
			m_fSine[i] = (float) sin( fAngle );
			// Only entry 512, the quarter turn, meets the clamp: its tangent is huge and positive,
			// so 32768 is stored. Its neighbours are about 326 and -326.
			m_fTangent[i] = (float) std::clamp( tan( fAngle ), -32767.0, 32768.0 );
		}
	}
};

// Built on first use; thread-safe through the static's initialisation.
const TrigTables &Tables()
{
	static const TrigTables tables;
	return tables;
}

enum SecondHalf { MIRROR_NEGATED, REPEAT };

// Reads a table of one half-turn at x radians, interpolating between the two
// neighbouring entries of the full turn.
float ReadTable( const float *pTable, float x, SecondHalf half )
{
	if( x == 0 )
		return 0;
	if( !std::isfinite( x ) )
		return x - x; // NaN, as the library functions give
	// In double, so the largest float angles neither overflow to infinity
	// nor reach the int conversion unreduced.
	const double fPos = x * (double) (TRIG_TABLE_SIZE / PI);
	// Floor rather than truncation keeps the fraction non-negative for negative angles. Position
	// -0.5 gives floor -1 and fraction 0.5, so the index wraps to 2047 and the read lies halfway
	// between entries 2047 and 0.
	const double fFloor = floor( fPos );
	const float fFrac = (float) (fPos - fFloor);
	int iIndex = (int) fmod( fFloor, 2 * TRIG_TABLE_SIZE );
	if( iIndex < 0 )
		iIndex += 2 * TRIG_TABLE_SIZE;

	auto Entry = [&]( int i ) -> float {
		// The second neighbour can be index 2048, which wraps to entry 0.
		i %= 2 * TRIG_TABLE_SIZE;
		if( i < TRIG_TABLE_SIZE )
			return pTable[i];
		return half == MIRROR_NEGATED ? -pTable[i - TRIG_TABLE_SIZE] : pTable[i - TRIG_TABLE_SIZE];
	};
	const float v1 = Entry( iIndex ), v2 = Entry( iIndex + 1 );
	return v1 + (v2 - v1) * fFrac;
}
}

float RageFastSin( float x ) { return ReadTable( Tables().m_fSine, x, MIRROR_NEGATED ); }
float RageFastCos( float x ) { return RageFastSin( x + 1.5707963705062866f ); }
float RageFastTan( float x ) { return ReadTable( Tables().m_fTangent, x, REPEAT ); }
// Differs from RageFastTan in the second half-turn, where the sign flips: at 225 degrees it gives
// about -1 instead of 1.
float RageFastGlitchyTan( float x ) { return ReadTable( Tables().m_fTangent, x, MIRROR_NEGATED ); }

void ApproachValue( float &fVal, float fTarget, float fStep )
{
	// Landing on the target when it is within one step prevents overshoot: 0.9 towards 1 by 0.25
	// gives exactly 1.
	if( fStep < 0 || fabsf( fTarget - fVal ) <= fStep )
		fVal = fTarget;
	else if( fVal < fTarget )
		fVal += fStep;
	else
		fVal -= fStep;
}

int NextPowerOfTwo( int i )
{
	int iValue = 1;
	// Doubling stops at 1 << 30, since one more shift would not fit an int; larger inputs
	// therefore also return 1 << 30. An input of 5 goes through 1, 2, 4 and returns 8.
	while( iValue < i && iValue < (1 << 30) )
		iValue <<= 1;
	return iValue;
}

void wrap( int &x, int n )
{
	// No range to wrap into: leave the value rather than divide by zero.
	if( n <= 0 )
		return;
	long long v = (long long) x % n;
	// The remainder takes the sign of x: -1 with n = 5 leaves -1, which becomes 4.
	if( v < 0 )
		v += n;
	x = (int) v;
}

void wrap( float &x, float n )
{
	// Adds enough whole periods to make x non-negative. For n = 5, -1 becomes 4, but -5 becomes 5,
	// which the fmodf below brings to 0.
	if( x < 0 )
		x += truncf( -x / n + 1 ) * n;
	x = fmodf( x, n );
}
