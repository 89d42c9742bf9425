#ifndef RAGE_MATH_H
#define RAGE_MATH_H

// Matrices, quaternions, the table trigonometry and the small numeric
// helpers used all through the engine.  Angles of matrix and quaternion
// builders are in degrees; the fast trigonometry takes radians.

#include "core/RageTypes.h"
#include <cmath>

constexpr float PI = 3.14159265358979f;
inline float DegreeToRadian( float fDeg ) { return fDeg * (PI / 180.0f); }
inline float RadianToDegree( float fRad ) { return fRad * (180.0f / PI); }

void RageVec3Normalize( RageVector3 *pOut, const RageVector3 *pV );
void NormalizeVector3( const RageVector3 &in, RageVector3 &out );
// (x, y, z, 1) times M, divided by the resulting w.
void RageVec3TransformCoord( RageVector3 *pOut, const RageVector3 *pV, const RageMatrix *pM );
// (x, y, z, 0) times M.
void RageVec3TransformNormal( RageVector3 *pOut, const RageVector3 *pV, const RageMatrix *pM );
void RageVec4TransformCoord( RageVector4 *pOut, const RageVector4 *pV, const RageMatrix *pM );

void RageMatrixIdentity( RageMatrix *pOut );
// Transforms a row vector by B first, then by A; pOut may be A or B.
void RageMatrixMultiply( RageMatrix *pOut, const RageMatrix *pA, const RageMatrix *pB );
void RageMatrixTranslation( RageMatrix *pOut, float x, float y, float z );
void RageMatrixScaling( RageMatrix *pOut, float x, float y, float z );
void RageMatrixSkewX( RageMatrix *pOut, float fAmount );
// Scales, then translates.
void RageMatrixTranslateScale( RageMatrix *pOut, float tx, float ty, float tz, float sx, float sy, float sz );
void RageMatrixRotationX( RageMatrix *pOut, float fDegrees );
void RageMatrixRotationY( RageMatrix *pOut, float fDegrees );
void RageMatrixRotationZ( RageMatrix *pOut, float fDegrees );
// About x first, then y, then z; table sine, for per-frame actor transforms.
void RageMatrixRotateXYZ( RageMatrix *pOut, float rX, float rY, float rZ );
// The same rotation in full precision, translation zero.
void RageMatrixAngles( RageMatrix *pOut, const RageVector3 &angles );
void RageMatrixFromQuaternion( RageMatrix *pOut, const RageVector4 &q );
void RageMatrixTranspose( RageMatrix *pOut, const RageMatrix *pIn );
RageMatrix RageLookAt( float eyex, float eyey, float eyez, float centerx, float centery, float centerz, float upx, float upy, float upz );

// Half-angle -degrees/2 about the axis, so that the matrix of the quaternion
// turns the same way as the matrix rotations.
void RageQuaternionFromHeading( RageVector4 *pOut, float fDegrees ); // about y
void RageQuaternionFromPitch( RageVector4 *pOut, float fDegrees );   // about x
void RageQuaternionFromRoll( RageVector4 *pOut, float fDegrees );    // about z
// The rotation of RageMatrixAngles.
RageVector4 RageQuatFromAngles( const RageVector3 &angles );
void RageQuaternionMultiply( RageVector4 *pOut, const RageVector4 &a, const RageVector4 &b );
void RageQuaternionSlerp( RageVector4 *pOut, const RageVector4 &from, const RageVector4 &to, float t );

// Table trigonometry: 1024 samples over half a turn, linearly interpolated;
// exact 0 at 0.  Cheap enough to call per arrow per frame.
float RageFastSin( float x );
float RageFastCos( float x );
// Period pi; the table is clamped to -32767..32768 around the poles.
float RageFastTan( float x );
// The tangent table read with the sine's symmetry for the second half-turn.
float RageFastGlitchyTan( float x );

// Halves away from zero.
inline float froundf( float f ) { return std::round( f ); }
inline float RoundHalfAway( float f ) { return std::round( f ); }

// Moves fVal towards fTarget by at most fStep; a negative step snaps to it.
void ApproachValue( float &fVal, float fTarget, float fStep );
// The smallest power of two not below i; 1 for i <= 1.
int NextPowerOfTwo( int i );
// Into 0..n-1, for negative values too.
void wrap( int &x, int n );
void wrap( float &x, float n );

template<class T>
inline T clamp( T val, T lo, T hi ) { return val < lo ? lo : (hi < val ? hi : val); }
template<class T>
inline void CLAMP( T &val, T lo, T hi ) { val = clamp( val, lo, hi ); }
inline float lerp( float t, float a, float b ) { return a + t * (b - a); }
// Maps x linearly from [l1, h1] to [l2, h2], unclamped.
#define SCALE( x, l1, h1, l2, h2 ) (((x) - (l1)) * ((h2) - (l2)) / ((h1) - (l1)) + (l2))

#endif
