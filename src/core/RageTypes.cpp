/*
 * Fills and transposes the matrix, and parses colour text by trying the comma form first and the
 * hex form second.
 */
#include "core/global.h"
#include "core/RageTypes.h"
#include <cstdio>

RageMatrix::RageMatrix( float v00, float v01, float v02, float v03,
	float v10, float v11, float v12, float v13,
	float v20, float v21, float v22, float v23,
	float v30, float v31, float v32, float v33 )
{
	const float v[16] = { v00, v01, v02, v03, v10, v11, v12, v13, v20, v21, v22, v23, v30, v31, v32, v33 };
	memcpy( m, v, sizeof(m) );
}

RageMatrix RageMatrix::GetTranspose() const
{
	RageMatrix out;
	for( int i = 0; i < 4; ++i )
		for( int j = 0; j < 4; ++j )
			out.m[j][i] = m[i][j];
	return out;
}

bool RageColor::FromString( const CStdString &s )
{
	float f[4];
	// The count of fields read picks the case: 3 means no alpha was given, so it becomes 1. Text
	// starting with "#" reads none and falls through to hex.
	int iRet = sscanf( s.c_str(), "%f,%f,%f,%f", &f[0], &f[1], &f[2], &f[3] );
	if( iRet == 3 || iRet == 4 )
	{
		*this = RageColor( f[0], f[1], f[2], iRet == 4 ? f[3] : 1 );
		return true;
	}
	unsigned int c[4];
	// "#ff8000" reads 255, 128, 0 and gives 1, about 0.5, 0 with alpha 1.
	iRet = sscanf( s.c_str(), "#%2x%2x%2x%2x", &c[0], &c[1], &c[2], &c[3] );
	if( iRet >= 3 )
	{
		*this = RageColor( c[0] / 255.f, c[1] / 255.f, c[2] / 255.f, iRet == 4 ? c[3] / 255.f : 1 );
		return true;
	}
	*this = RageColor( 1, 1, 1, 1 );
	return false;
}
