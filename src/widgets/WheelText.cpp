/*
 * Makes the shared copy behind a wheel record's text; empty or null input allocates nothing and
 * reads as one static empty string.
 */
#include "core/global.h"
#include "widgets/WheelText.h"
#include <ostream>

WheelText::WheelText( const std::string &s )
{
	if( !s.empty() )
		m_p = new Rep( s );
}

WheelText::WheelText( const char *s )
{
	if( s != nullptr && *s != '\0' )
		m_p = new Rep( s );
}

const CStdString &WheelText::Empty()
{
	static const CStdString s_sEmpty;
	return s_sEmpty;
}

std::ostream &operator<<( std::ostream &os, const WheelText &s )
{
	return os << s.str();
}
