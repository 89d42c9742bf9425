/*
 * Plain float aggregates with componentwise arithmetic, passed and returned by value. Except for
 * the rectangle, each converts implicitly to a pointer to its first float, so it can be indexed or
 * handed to code that takes a float array. That makes the declaration order of the members part of
 * the interface. Nothing here clamps, normalises or checks a value.
 */
#ifndef RAGE_TYPES_H
#define RAGE_TYPES_H

// The engine's small value types: vectors, colours and the 4x4 matrix.

#include "core/global.h"

// Two floats, both zero by default. The operators that return a value leave their operands alone;
// the compound ones change this object and return it, so they can be chained.
struct RageVector2
{
	RageVector2() = default;
	RageVector2( float x_, float y_ ): x( x_ ), y( y_ ) {}
	// Indexing goes through this pointer: [0] is x and [1] is y, which holds only while the
	// members stay adjacent and in this order.
	operator float *() { return &x; }
	operator const float *() const { return &x; }

	RageVector2 operator+( const RageVector2 &o ) const { return RageVector2( x + o.x, y + o.y ); }
	RageVector2 operator-( const RageVector2 &o ) const { return RageVector2( x - o.x, y - o.y ); }
	RageVector2 operator*( float f ) const { return RageVector2( x * f, y * f ); }
	// f is not checked: zero gives infinities or NaN.
	RageVector2 operator/( float f ) const { return RageVector2( x / f, y / f ); }
	RageVector2 &operator+=( const RageVector2 &o ) { x += o.x; y += o.y; return *this; }
	RageVector2 &operator-=( const RageVector2 &o ) { x -= o.x; y -= o.y; return *this; }
	RageVector2 &operator*=( float f ) { x *= f; y *= f; return *this; }
	// Exact comparison, with no tolerance, so a NaN component makes a vector unequal even to
	// itself. Without this operator, comparing two const vectors would still compile, through the
	// pointer conversion, and compare their addresses.
	bool operator==( const RageVector2 &o ) const { return x == o.x && y == o.y; }
	bool operator!=( const RageVector2 &o ) const { return !operator==( o ); }

	float x = 0, y = 0;
};

// The three-component counterpart of RageVector2, with the same rules for indexing, division and
// exact equality.
struct RageVector3
{
	RageVector3() = default;
	RageVector3( float x_, float y_, float z_ ): x( x_ ), y( y_ ), z( z_ ) {}
	operator float *() { return &x; }
	operator const float *() const { return &x; }

	RageVector3 operator+( const RageVector3 &o ) const { return RageVector3( x + o.x, y + o.y, z + o.z ); }
	RageVector3 operator-( const RageVector3 &o ) const { return RageVector3( x - o.x, y - o.y, z - o.z ); }
	RageVector3 operator*( float f ) const { return RageVector3( x * f, y * f, z * f ); }
	RageVector3 operator/( float f ) const { return RageVector3( x / f, y / f, z / f ); }
	RageVector3 &operator+=( const RageVector3 &o ) { x += o.x; y += o.y; z += o.z; return *this; }
	RageVector3 &operator-=( const RageVector3 &o ) { x -= o.x; y -= o.y; z -= o.z; return *this; }
	RageVector3 &operator*=( float f ) { x *= f; y *= f; z *= f; return *this; }
	bool operator==( const RageVector3 &o ) const { return x == o.x && y == o.y && z == o.z; }
	bool operator!=( const RageVector3 &o ) const { return !operator==( o ); }

	// Kept in index order for the float pointer conversions: 0 is x, 1 is y, 2 is z.
	float x = 0, y = 0, z = 0;
};

// Also a quaternion (x, y, z, w).
struct RageVector4
{
	RageVector4() = default;
	RageVector4( float x_, float y_, float z_, float w_ ): x( x_ ), y( y_ ), z( z_ ), w( w_ ) {}
	operator float *() { return &x; }
	operator const float *() const { return &x; }

	// These work on each component by itself, w included, also when the value is a quaternion;
	// there is no quaternion product here.
	RageVector4 operator+( const RageVector4 &o ) const { return RageVector4( x + o.x, y + o.y, z + o.z, w + o.w ); }
	RageVector4 operator-( const RageVector4 &o ) const { return RageVector4( x - o.x, y - o.y, z - o.z, w - o.w ); }
	RageVector4 operator*( float f ) const { return RageVector4( x * f, y * f, z * f, w * f ); }
	RageVector4 operator/( float f ) const { return RageVector4( x / f, y / f, z / f, w / f ); }
	bool operator==( const RageVector4 &o ) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
	bool operator!=( const RageVector4 &o ) const { return !operator==( o ); }

	// All zero by default, which as a quaternion is not the identity (0, 0, 0, 1).
	float x = 0, y = 0, z = 0, w = 0;
};

// Four floats, nominally 0..1.  The text forms are parsed by the theme code.
struct RageColor
{
	RageColor() = default;
	RageColor( float r_, float g_, float b_, float a_ ): r( r_ ), g( g_ ), b( b_ ), a( a_ ) {}
	operator float *() { return &r; }
	operator const float *() const { return &r; }

	// Sums may leave the nominal range: 0.8 + 0.5 stays 1.3.
	RageColor operator+( const RageColor &o ) const { return RageColor( r + o.r, g + o.g, b + o.b, a + o.a ); }
	RageColor operator-( const RageColor &o ) const { return RageColor( r - o.r, g - o.g, b - o.b, a - o.a ); }
	// Tints one colour by another, alpha included: (1, 0.5, 0, 1) times (0.5, 0.5, 1, 0.5) is
	// (0.5, 0.25, 0, 0.5).
	RageColor operator*( const RageColor &o ) const { return RageColor( r * o.r, g * o.g, b * o.b, a * o.a ); }
	// Scales alpha together with the colour, so a factor of 0.5 also halves the opacity.
	RageColor operator*( float f ) const { return RageColor( r * f, g * f, b * f, a * f ); }
	RageColor operator/( float f ) const { return RageColor( r / f, g / f, b / f, a / f ); }
	RageColor &operator+=( const RageColor &o ) { r += o.r; g += o.g; b += o.b; a += o.a; return *this; }
	RageColor &operator*=( const RageColor &o ) { r *= o.r; g *= o.g; b *= o.b; a *= o.a; return *this; }
	bool operator==( const RageColor &o ) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
	bool operator!=( const RageColor &o ) const { return !operator==( o ); }

	// "r,g,b[,a]" as floats or "#rrggbb[aa]" in hex; anything else leaves
	// white and gives false. Components are not clamped.
	bool FromString( const CStdString &s );

	// The default is transparent black, unlike the opaque white that a failed FromString leaves.
	float r = 0, g = 0, b = 0, a = 0;
};

// Left, top, right, bottom: texture-coordinate and screen rectangles.
struct RectF
{
	RectF() = default;
	RectF( float l, float t, float r, float b ): left( l ), top( t ), right( r ), bottom( b ) {}
	// Nothing orders the edges, so right may be less than left; a width taken as right - left is
	// then negative.
	float left = 0, top = 0, right = 0, bottom = 0;
};

// Row-major; applied to row vectors, so the translation is the fourth row
// (elements 12-14).
struct RageMatrix
{
	RageMatrix() = default;
	// The digits of each parameter are its row and column, so the last four arguments are the
	// translation row.
	RageMatrix( float v00, float v01, float v02, float v03,
		float v10, float v11, float v12, float v13,
		float v20, float v21, float v22, float v23,
		float v30, float v31, float v32, float v33 );
	// Indices run from 0 to 3 and are not checked.
	float &operator()( int iRow, int iCol ) { return m[iRow][iCol]; }
	float operator()( int iRow, int iCol ) const { return m[iRow][iCol]; }
	// Points at 16 consecutive floats, where element i is row i / 4, column i % 4: element 13 is
	// row 3, column 1.
	operator float *() { return m[0]; }
	operator const float *() const { return m[0]; }
	RageMatrix GetTranspose() const;

	// The default is all zeros, not the identity, so a matrix must be filled before it is used as
	// a transform.
	float m[4][4] = {};
};

#endif
