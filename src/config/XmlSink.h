#ifndef XML_SINK_H
#define XML_SINK_H

// Where XML content goes as it is produced: a tree (XmlTreeBuilder) or text
// written straight out (XmlWriter). Content code says once what a record
// holds and serves both. Elements nest: StartElement, its attributes, then
// its text, then its children, then EndElement.

#include "core/global.h"
#include <string_view>

struct DateTime;

class XmlSink
{
public:
	virtual ~XmlSink() {}

	virtual void StartElement( std::string_view sName ) = 0;
	// Only before the element's text and children.
	virtual void Attr( std::string_view sName, std::string_view sValue ) = 0;
	// Appended to the element's text; only before its children.
	virtual void Text( std::string_view sText ) = 0;
	virtual void EndElement() = 0;

	void Attr( std::string_view sName, int iValue );

	// The same number formats as XmlNode's setters.
	void Text( int iValue );
	void Text( float fValue );
	void Text( const DateTime &value );

	// An element holding only text (or nothing, "<Name/>").
	void Element( std::string_view sName ) { StartElement( sName ); EndElement(); }
	void Element( std::string_view sName, std::string_view sValue ) { StartElement( sName ); Text( sValue ); EndElement(); }
	void Element( std::string_view sName, const char *szValue ) { Element( sName, std::string_view( szValue ) ); }
	void Element( std::string_view sName, int iValue ) { StartElement( sName ); Text( iValue ); EndElement(); }
	void Element( std::string_view sName, float fValue ) { StartElement( sName ); Text( fValue ); EndElement(); }
	void Element( std::string_view sName, const DateTime &value ) { StartElement( sName ); Text( value ); EndElement(); }
};

#endif
