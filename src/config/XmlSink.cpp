/*
 * Converts integers, floats and dates to text and hands it to the string forms of Attr and Text
 * that each sink implements.
 */
#include "core/global.h"
#include "config/XmlSink.h"
#include "core/DateTime.h"
#include "core/NumberText.h"

void XmlSink::Attr( std::string_view sName, int iValue )
{
	Attr( sName, IntToString( iValue ) );
}

void XmlSink::Text( int iValue )
{
	Text( IntToString( iValue ) );
}

void XmlSink::Text( float fValue )
{
	Text( FloatToFixedString( fValue ) );
}

void XmlSink::Text( const DateTime &value )
{
	Text( value.GetString() );
}
