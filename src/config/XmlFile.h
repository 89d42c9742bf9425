#ifndef XML_FILE_H
#define XML_FILE_H

// An XML element tree with its reader and writer. Attributes and children are
// kept in ascending byte order of their names, equal names in the order they
// were added; look-ups return the first added, and iteration and writing
// follow the stored order.

#include "core/global.h"
#include "files/RageFileHelpers.h"
#include <map>

class RageFileBasic;
class XmlSink;
struct DateTime;

typedef std::multimap<CStdString, CStdString> XAttrs;
// One attribute: its name (first) and its text (second).
typedef XAttrs::value_type XmlAttr;

struct XmlWriteOptions
{
	bool m_bWriteLineBreaks = true; // CR LF before each element
	bool m_bWriteTabs = true;       // indent elements by depth
	bool m_bWriteEntityRefs = true; // escape & < > " in text and attributes
	CStdString m_sStylesheet;       // written as an xml-stylesheet instruction when set
};

class XmlNode
{
public:
	CStdString m_sName; // first member: code walking raw nodes relies on it
	CStdString m_sValue;

	typedef std::multimap<CStdString, XmlNode *> XNodes;

	XmlNode() {}
	explicit XmlNode( const CStdString &sName ): m_sName( sName ) {}
	XmlNode( const XmlNode &cpy );
	XmlNode &operator=( const XmlNode &cpy );
	virtual ~XmlNode();

	// Drops the text, every attribute and every child; the name stays.
	void Clear();

	const XNodes &GetChildren() const { return m_childs; }
	const XAttrs &GetAttrs() const { return m_attrs; }

	// The first child of that name, or null.
	XmlNode *GetChild( const CStdString &sName );
	const XmlNode *GetChild( const CStdString &sName ) const;
	// Adopts the node (the caller gives up ownership) and returns it.
	XmlNode *AppendChild( XmlNode *pNode );
	XmlNode *AppendChild( const CStdString &sName );
	XmlNode *AppendChild( const CStdString &sName, const CStdString &sValue );
	XmlNode *AppendChild( const CStdString &sName, int iValue );
	XmlNode *AppendChild( const CStdString &sName, float fValue );
	XmlNode *AppendChild( const CStdString &sName, const DateTime &value );
	// Removes and deletes the child; false when it is not a child of this node.
	bool RemoveChild( XmlNode *pNode );
	// Removes the child without deleting it: the caller owns it (null when
	// it is not a child of this node).
	XmlNode *ReleaseChild( XmlNode *pNode );

	// The text of the first child of that name; false, output untouched, when absent.
	bool GetChildValue( const CStdString &sName, CStdString &sOut ) const;
	bool GetChildValue( const CStdString &sName, int &iOut ) const;
	bool GetChildValue( const CStdString &sName, float &fOut ) const;
	// False, output untouched, also when the text is not a date.
	bool GetChildValue( const CStdString &sName, DateTime &out ) const;

	void GetValue( CStdString &sOut ) const { sOut = m_sValue; }
	void GetValue( int &iOut ) const { iOut = atoi( m_sValue.c_str() ); }
	void GetValue( float &fOut ) const { fOut = (float) strtod( m_sValue.c_str(), nullptr ); }
	void SetValue( const CStdString &sValue ) { m_sValue = sValue; }
	void SetValue( int iValue );
	void SetValue( float fValue );

	// False, output untouched, when the attribute is absent. Numbers convert
	// as strtod and atoi do; bool is the atoi value being non-zero.
	const CStdString *GetAttr( const CStdString &sName ) const;
	bool GetAttrValue( const CStdString &sName, CStdString &sOut ) const;
	bool GetAttrValue( const CStdString &sName, float &fOut ) const;
	bool GetAttrValue( const CStdString &sName, int &iOut ) const;
	bool GetAttrValue( const CStdString &sName, bool &bOut ) const;
	// Adds an entry even when one of that name exists.
	void AppendAttr( const CStdString &sName, const CStdString &sValue );
	void AppendAttr( const CStdString &sName, int iValue );
	// Replaces the first attribute of that name, or adds it.
	void SetAttr( const CStdString &sName, const CStdString &sValue );
	bool RemoveAttr( const CStdString &sName );

	// Parses a document into this node (the root element). On failure the
	// node is left empty, name included, and the reason kept in sErrorOut.
	// With iMaxElements above 0, a document fails at its first element past
	// that many, unread: a caller whose nodes each grow into far more than
	// their text bounds what a small file may cost.
	bool LoadFromString( const CStdString &sXml, CStdString *sErrorOut = nullptr, int iMaxElements = 0 );
	// Logs its failures; a malformed file also shows the "XML_PARSE_ERROR" dialog.
	bool LoadFromFile( const CStdString &sPath, int iMaxElements = 0 );
	// Called before that dialog, so that the input drivers let go of the
	// keyboard (the input manager fills it).
	typedef void (*BeforeErrorReportFn)();
	static void SetBeforeErrorReportFn( BeforeErrorReportFn pfn );

	// Gives the tree to a sink, as XmlWriter writes it or another builder copies it.
	void WriteTo( XmlSink &sink ) const;
	CStdString GetXML( const XmlWriteOptions &opts = XmlWriteOptions() ) const;
	// True when everything was written and flushed.
	bool SaveToFile( RageFileBasic &f, const XmlWriteOptions &opts = XmlWriteOptions() ) const;
	bool SaveToFile( const CStdString &sPath, const XmlWriteOptions &opts = XmlWriteOptions() ) const;

private:
	XNodes m_childs;
	XAttrs m_attrs;
};

// A finished document (XmlWriter's or GetXML's) written safely to the path;
// a failure is logged.
bool SaveXmlToFile( const CStdString &sPath, const CStdString &sXml );
// A document too large to hold whole, given in pieces by fnWrite (it writes
// them to the file it is handed, false when a write failed), saved the same way.
bool SaveXmlToFile( const CStdString &sPath, const FileContentsWriter &fnWrite );

#endif
