#ifndef XML_WRITER_H
#define XML_WRITER_H

// Writes XML text as elements come, without building a tree, and gives the
// same bytes XmlNode::GetXML gives for the tree those calls would build:
// attributes and children come out in ascending byte order of their names
// (equal names in the order given), so producers may give them in any
// order. It is XmlNode's own writer too: one writer for the format.

#include "config/XmlSink.h"
#include "config/XmlFile.h"
#include <vector>

class XmlWriter: public XmlSink
{
public:
	// Starts the document: the declaration and the stylesheet instruction.
	explicit XmlWriter( const XmlWriteOptions &opts = XmlWriteOptions() );

	void StartElement( std::string_view sName ) override;
	void Attr( std::string_view sName, std::string_view sValue ) override;
	void Text( std::string_view sText ) override;
	void EndElement() override;
	using XmlSink::Attr;
	using XmlSink::Text;

	// Room for a document of about this size, to spare the text's regrowth.
	void Reserve( size_t iBytes ) { m_sOut.reserve( iBytes ); }

	// The finished document; every element must have ended. The writer is
	// spent afterwards.
	CStdString Finish();

private:
	// A written attribute or child: where it starts and where its name is.
	struct Span
	{
		size_t iBegin, iNameBegin, iNameLen;
	};
	struct Open
	{
		size_t iNameBegin, iNameLen;
		size_t iFirstSpan; // its attributes, then its children, in m_vSpans
		bool bInTag;       // the start tag is not closed yet
		bool bHasChildren;
	};

	void CloseStartTag( Open &o );
	void SortSpans( size_t iFirstSpan );
	void AppendLineStart( size_t iDepth );
	void AppendEscaped( std::string_view s );

	XmlWriteOptions m_Opts;
	CStdString m_sOut;
	std::vector<Open> m_vOpen;
	std::vector<Span> m_vSpans;
	// Reused between sorts.
	std::vector<size_t> m_vOrder;
	CStdString m_sScratch;
};

#endif
