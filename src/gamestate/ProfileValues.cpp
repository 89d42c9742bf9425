/*
 * Turns profile text into numbers and writes the output only after the checks have passed, so a
 * caller can preload a default. The child readers find the named node and hand its text to the
 * parsers.
 */
#include "core/global.h"
#include "gamestate/ProfileValues.h"
#include "config/XmlFile.h"
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

bool ProfileValues::ParseInt( const CStdString &s, int &iOut )
{
	const char *p = s.c_str();
	while( *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' )
		++p;
	if( *p == '\0' )
		return false;
	char *pEnd = nullptr;
	// strtoll reports overflow through errno, so errno is cleared first. "2147483648" fits a long
	// long but fails the INT_MAX test.
	errno = 0;
	const long long i = strtoll( p, &pEnd, 10 );
	if( pEnd == p || errno == ERANGE || i < INT_MIN || i > INT_MAX )
		return false;
	while( *pEnd == ' ' || *pEnd == '\t' || *pEnd == '\r' || *pEnd == '\n' )
		++pEnd;
	if( *pEnd != '\0' )
		return false;
	iOut = (int) i;
	return true;
}

bool ProfileValues::ParseFloat( const CStdString &s, float &fOut )
{
	const char *p = s.c_str();
	char *pEnd = nullptr;
	const double f = strtod( p, &pEnd );
	// The 3.0e38 bound lies below the largest float, so the cast below cannot overflow.
	if( pEnd == p || !std::isfinite( f ) || std::fabs( f ) > 3.0e38 )
		return false;
	while( *pEnd == ' ' || *pEnd == '\t' || *pEnd == '\r' || *pEnd == '\n' )
		++pEnd;
	if( *pEnd != '\0' )
		return false;
	fOut = (float) f;
	return true;
}

bool ProfileValues::GetChildInt( const XmlNode *pNode, const CStdString &sName, int &iOut )
{
	const XmlNode *pChild = pNode->GetChild( sName );
	return pChild != nullptr && ParseInt( pChild->m_sValue, iOut );
}

bool ProfileValues::GetChildFloat( const XmlNode *pNode, const CStdString &sName, float &fOut )
{
	const XmlNode *pChild = pNode->GetChild( sName );
	return pChild != nullptr && ParseFloat( pChild->m_sValue, fOut );
}
