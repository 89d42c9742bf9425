#ifndef XML_TAPE_H
#define XML_TAPE_H

// An XML sink that records the calls it is given, to be played into another
// sink later, on any thread: a document gathered where its sources live and
// written elsewhere.

#include "core/global.h"
#include "config/XmlSink.h"
#include <string>

class XmlTape: public XmlSink
{
public:
	using XmlSink::Attr;
	using XmlSink::Text;
	void StartElement( std::string_view sName ) override { Put( START, sName ); }
	void Attr( std::string_view sName, std::string_view sValue ) override
	{
		Put( ATTR, sName );
		Put( ATTR, sValue );
	}
	void Text( std::string_view sText ) override { Put( TEXT, sText ); }
	void EndElement() override { Put( END, std::string_view() ); }

	// The calls recorded, in order, into the sink.
	void Replay( XmlSink &sink ) const;
	size_t GetSize() const { return m_sCalls.size(); }

private:
	enum Kind : char { START, ATTR, TEXT, END };
	// A kind and a counted string each.
	void Put( Kind kind, std::string_view s );

	std::string m_sCalls;
};

#endif
