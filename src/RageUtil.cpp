/*
 * Builds strings from printf-style arguments, and splits or joins them at a delimiter.
 */
#include "global.h"
#include "RageUtil.h"

CStdString FormatStringV( const char *fmt, va_list va )
{
	CStdString s;
	s.FormatV( fmt, va );
	return s;
}

CStdString FormatString( const char *fmt, ... )
{
	va_list va;
	va_start( va, fmt );
	CStdString s = FormatStringV( fmt, va );
	va_end( va );
	return s;
}

void SplitString( const CStdString &sSource, const CStdString &sDelimitor, std::vector<CStdString> &asAddIt, bool bIgnoreEmpty )
{
	if( sSource.empty() )
		return;
	// An empty delimiter would match at start without moving it on, so the loop below would never
	// end.
	if( sDelimitor.empty() )
	{
		asAddIt.push_back( sSource );
		return;
	}
	size_t start = 0;
	for(;;)
	{
		size_t pos = sSource.find( sDelimitor, start );
		if( pos == CStdString::npos )
			pos = sSource.size();
		// Splitting "/a//b/" at "/" gives "a", "b" when empties are ignored, otherwise "", "a",
		// "", "b", "".
		if( pos != start || !bIgnoreEmpty )
			asAddIt.push_back( sSource.substr( start, pos - start ) );
		if( pos == sSource.size() )
			break;
		start = pos + sDelimitor.size();
	}
}

CStdString JoinStrings( const CStdString &sDelimitor, const std::vector<CStdString> &asSource )
{
	CStdString sRet;
	for( size_t i = 0; i < asSource.size(); ++i )
	{
		if( i )
			sRet += sDelimitor;
		sRet += asSource[i];
	}
	return sRet;
}
