#include "core/global.h"
#include "core/NumberText.h"
#include "core/RageUtil.h"

#include <charconv>
#include <cmath>

CStdString IntToString( int i )
{
	char buf[16];
	const std::to_chars_result r = std::to_chars( buf, buf + sizeof(buf), i );
	return CStdString( buf, r.ptr - buf );
}

void AppendZeroPadded( CStdString &s, int i, int iWidth )
{
	char buf[16];
	const std::to_chars_result r = std::to_chars( buf, buf + sizeof(buf), i );
	// printf's zero padding goes after the sign.
	const char *pDigits = buf[0] == '-' ? buf + 1 : buf;
	if( pDigits != buf )
		s += '-';
	for( int n = (int) (r.ptr - buf); n < iWidth; ++n )
		s += '0';
	s.append( pDigits, r.ptr - pDigits );
}

CStdString FloatToFixedString( float f, int iDecimals )
{
	// Both round the exact binary value to nearest, ties to even; printf
	// keeps the spellings of infinities and NaNs.
	char buf[128]; // the widest float has 39 digits before the point
	if( std::isfinite( f ) && iDecimals >= 0 && iDecimals <= 60 )
	{
		const std::to_chars_result r = std::to_chars( buf, buf + sizeof(buf), (double) f, std::chars_format::fixed, iDecimals );
		if( r.ec == std::errc() )
			return CStdString( buf, r.ptr - buf );
	}
	return ssprintf( "%.*f", iDecimals, f );
}
