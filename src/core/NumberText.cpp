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
