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

	// The text written so far and not yet taken.
	size_t GetPendingSize() const { return m_sOut.size(); }
	// Takes out the text written so far, for a producer that streams a
	// large document to its file. The producer vouches that each open
	// element's children so far came in name order and that its later ones
	// sort at or after them (asserted), so nothing taken would have moved;
	// Finish gives the rest. Nothing is taken while a start tag is open.
	CStdString TakeSettled();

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
		// Once text was taken: the name is in m_sAside, and so is the name
		// every later child must sort at or after.
		bool bTaken;
		size_t iFloorBegin, iFloorLen;
	};

	void CloseStartTag( Open &o );
	std::string_view OpenName( const Open &o ) const;
	void CheckFloor( std::string_view sName ) const;
	void SortSpans( size_t iFirstSpan );
	void AppendLineStart( size_t iDepth );
	void AppendEscaped( std::string_view s );

	XmlWriteOptions m_Opts;
	CStdString m_sOut;
	std::vector<Open> m_vOpen;
	std::vector<Span> m_vSpans;
	// The open elements' names and floors once text was taken.
	CStdString m_sAside;
	bool m_bRootStarted = false;
	// Reused between sorts.
	std::vector<size_t> m_vOrder;
	CStdString m_sScratch;
};

#endif
