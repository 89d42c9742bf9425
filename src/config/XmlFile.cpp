/*
 * Keeps XML as a tree of named nodes with attributes, text and children, and turns text into such
 * a tree and back. Loading reads the file into one string and hands it to a single-pass parser
 * that fills the node the load was called on; a failed load leaves that node empty and nameless.
 * Saving runs the other way: the tree is walked into a sink, the resulting string is written out,
 * and failures of a save by path are logged. Each node owns its children through raw pointers, so
 * adding, releasing and clearing them also decides who deletes them.
 */
#include "core/global.h"
#include "config/XmlFile.h"
#include "config/XmlWriter.h"
#include "files/RageFileHelpers.h"
#include "core/DateTime.h"
#include "files/RageFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/NumberText.h"
#include "arch/Dialog/Dialog.h"

#include <cmath>

// Deeper documents are refused: no engine file nests anywhere near this, and
// a hostile file must not be able to exhaust memory one level at a time.
static const size_t MAX_XML_DEPTH = 1000;

XmlNode::XmlNode( const XmlNode &cpy ):
	m_sName( cpy.m_sName ), m_sValue( cpy.m_sValue ), m_attrs( cpy.m_attrs )
{
	// Children are copied recursively, so the two trees share no nodes. The source is walked in
	// its own order, which makes the end the right hint for each insert.
	for( const auto &c : cpy.m_childs )
		m_childs.insert( m_childs.end(), XNodes::value_type( c.first, new XmlNode( *c.second ) ) );
}

XmlNode &XmlNode::operator=( const XmlNode &cpy )
{
	if( this != &cpy )
	{
		// The copy is taken before Clear because cpy may be a descendant of this node, and Clear
		// would delete it. After the swaps tmp holds only emptied containers, so its destructor
		// frees nothing that is still in use.
		XmlNode tmp( cpy );
		Clear();
		m_sName = tmp.m_sName;
		m_sValue = tmp.m_sValue;
		m_attrs.swap( tmp.m_attrs );
		m_childs.swap( tmp.m_childs );
	}
	return *this;
}

XmlNode::~XmlNode()
{
	Clear();
}

// Deletes the whole subtree through the children's destructors, so pointers obtained from GetChild
// or AppendChild dangle afterwards. The name is kept; the loaders clear it themselves.
void XmlNode::Clear()
{
	for( auto &c : m_childs )
		delete c.second;
	m_childs.clear();
	m_attrs.clear();
	m_sValue.clear();
}

XmlNode *XmlNode::GetChild( const CStdString &sName )
{
	auto it = m_childs.find( sName );
	return it == m_childs.end() ? nullptr : it->second;
}

const XmlNode *XmlNode::GetChild( const CStdString &sName ) const
{
	auto it = m_childs.find( sName );
	return it == m_childs.end() ? nullptr : it->second;
}

// Takes ownership of pNode, which must not belong to another parent, or it would be deleted twice.
// The child is filed under the name it has now: set the name first, and don't change it
// afterwards, or GetChild and ReleaseChild will look in the wrong place.
XmlNode *XmlNode::AppendChild( XmlNode *pNode )
{
	ASSERT( pNode != nullptr && pNode != this );
	m_childs.insert( XNodes::value_type( pNode->m_sName, pNode ) );
	return pNode;
}

XmlNode *XmlNode::AppendChild( const CStdString &sName )
{
	return AppendChild( new XmlNode( sName ) );
}

XmlNode *XmlNode::AppendChild( const CStdString &sName, const CStdString &sValue )
{
	XmlNode *p = AppendChild( sName );
	p->m_sValue = sValue;
	return p;
}

XmlNode *XmlNode::AppendChild( const CStdString &sName, int iValue )
{
	XmlNode *p = AppendChild( sName );
	p->SetValue( iValue );
	return p;
}

XmlNode *XmlNode::AppendChild( const CStdString &sName, float fValue )
{
	XmlNode *p = AppendChild( sName );
	p->SetValue( fValue );
	return p;
}

// Hands ownership back to the caller without deleting. Children may share a name, so the range for
// that name is searched for this exact pointer; null comes back when pNode is null or not a child
// of this node.
XmlNode *XmlNode::ReleaseChild( XmlNode *pNode )
{
	if( pNode == nullptr )
		return nullptr;
	auto range = m_childs.equal_range( pNode->m_sName );
	for( auto it = range.first; it != range.second; ++it )
	{
		if( it->second == pNode )
		{
			m_childs.erase( it );
			return pNode;
		}
	}
	return nullptr;
}

XmlNode *XmlNode::AppendChild( const CStdString &sName, const DateTime &value )
{
	return AppendChild( sName, value.GetString() );
}

bool XmlNode::RemoveChild( XmlNode *pNode )
{
	XmlNode *p = ReleaseChild( pNode );
	// Deleting null does nothing, so a node that is not a child here is left alone and only the
	// result tells the caller.
	delete p;
	return p != nullptr;
}

// A missing child leaves the output as it was, so callers can preset a default. True means only
// that the child exists; the outcome of the conversion is not checked.
template<class T>
static bool ChildValue( const XmlNode &node, const CStdString &sName, T &out )
{
	const XmlNode *p = node.GetChild( sName );
	if( p == nullptr )
		return false;
	p->GetValue( out );
	return true;
}

bool XmlNode::GetChildValue( const CStdString &sName, CStdString &sOut ) const { return ChildValue( *this, sName, sOut ); }
bool XmlNode::GetChildValue( const CStdString &sName, int &iOut ) const { return ChildValue( *this, sName, iOut ); }
bool XmlNode::GetChildValue( const CStdString &sName, float &fOut ) const
{
	// Read into a local first, so a NaN or infinite value never overwrites the caller's default.
	float f = 0;
	if( !ChildValue( *this, sName, f ) || !std::isfinite( f ) )
		return false;
	fOut = f;
	return true;
}

bool XmlNode::GetChildValue( const CStdString &sName, DateTime &out ) const
{
	const XmlNode *p = GetChild( sName );
	return p != nullptr && out.FromString( p->m_sValue );
}

void XmlNode::SetValue( int iValue ) { m_sValue = IntToString( iValue ); }
void XmlNode::SetValue( float fValue ) { m_sValue = FloatToFixedString( fValue ); }

const CStdString *XmlNode::GetAttr( const CStdString &sName ) const
{
	auto it = m_attrs.find( sName );
	return it == m_attrs.end() ? nullptr : &it->second;
}

// Looks up the attribute and runs the given conversion on its text. When it is missing, the output
// is not touched.
template<class T, class Convert>
static bool AttrValue( const XmlNode &node, const CStdString &sName, T &out, Convert convert )
{
	const CStdString *p = node.GetAttr( sName );
	if( p == nullptr )
		return false;
	out = convert( *p );
	return true;
}

bool XmlNode::GetAttrValue( const CStdString &sName, CStdString &sOut ) const
{
	return AttrValue( *this, sName, sOut, []( const CStdString &s ) { return s; } );
}

// Theme, actor and profile files are hand-edited: a NaN or infinite number
// would stick in every position, tween or sum it reaches, so it is refused
// and the caller keeps its default, as for a missing attribute.
bool XmlNode::GetAttrValue( const CStdString &sName, float &fOut ) const
{
	const CStdString *p = GetAttr( sName );
	if( p == nullptr )
		return false;
	// Text that is no number at all, such as "abc", converts to 0 and is accepted. "nan", "inf"
	// and an overflowing "1e999" are what the next test refuses.
	const float f = (float) strtod( p->c_str(), nullptr );
	if( !std::isfinite( f ) )
	{
		if( LOG )
			LOG->Warn( "The attribute \"%s\" of <%s> is not a finite number: \"%s\"; ignored.", sName.c_str(), m_sName.c_str(), p->c_str() );
		return false;
	}
	fOut = f;
	return true;
}

bool XmlNode::GetAttrValue( const CStdString &sName, int &iOut ) const
{
	// Only the leading number counts: "12px" gives 12, and text without one gives 0.
	return AttrValue( *this, sName, iOut, []( const CStdString &s ) { return atoi( s.c_str() ); } );
}

bool XmlNode::GetAttrValue( const CStdString &sName, bool &bOut ) const
{
	// The text is read as a number, so "1" is true while the word "true" converts to 0 and gives
	// false.
	return AttrValue( *this, sName, bOut, []( const CStdString &s ) { return atoi( s.c_str() ) != 0; } );
}

void XmlNode::AppendAttr( const CStdString &sName, const CStdString &sValue )
{
	m_attrs.insert( XmlAttr( sName, sValue ) );
}

void XmlNode::AppendAttr( const CStdString &sName, int iValue )
{
	AppendAttr( sName, IntToString( iValue ) );
}

void XmlNode::SetAttr( const CStdString &sName, const CStdString &sValue )
{
	auto it = m_attrs.find( sName );
	if( it == m_attrs.end() )
		AppendAttr( sName, sValue );
	else
		it->second = sValue;
}

bool XmlNode::RemoveAttr( const CStdString &sName )
{
	auto it = m_attrs.find( sName );
	if( it == m_attrs.end() )
		return false;
	m_attrs.erase( it );
	return true;
}

/* Reader */

namespace
{
bool IsXmlSpace( char c ) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Appends one code point as one to four bytes; DecodeReference has already ruled out surrogates
// and values above 0x10FFFF. For example 0x20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8( CStdString &sOut, unsigned c )
{
	if( c < 0x80 )
		sOut += char( c );
	else if( c < 0x800 )
	{
		sOut += char( 0xC0 | (c >> 6) );
		sOut += char( 0x80 | (c & 0x3F) );
	}
	else if( c < 0x10000 )
	{
		sOut += char( 0xE0 | (c >> 12) );
		sOut += char( 0x80 | ((c >> 6) & 0x3F) );
		sOut += char( 0x80 | (c & 0x3F) );
	}
	else
	{
		sOut += char( 0xF0 | (c >> 18) );
		sOut += char( 0x80 | ((c >> 12) & 0x3F) );
		sOut += char( 0x80 | ((c >> 6) & 0x3F) );
		sOut += char( 0x80 | (c & 0x3F) );
	}
}

// Decodes one reference starting after '&' and ending before ';'. False
// leaves the text as written: hand-made files often carry a bare '&'.
bool DecodeReference( const char *b, const char *e, CStdString &sOut )
{
	static const struct { const char *szName; char c; } aNamed[] = {
		{ "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' },
	};
	const size_t iLen = e - b;
	for( const auto &n : aNamed )
	{
		// The length is compared first because the name is not null-terminated at e, and so that a
		// mere prefix such as "am" does not match.
		if( iLen == strlen( n.szName ) && !memcmp( b, n.szName, iLen ) )
		{
			sOut += n.c;
			return true;
		}
	}
	if( iLen < 2 || *b != '#' )
		return false;
	++b;
	int iBase = 10;
	if( *b == 'x' || *b == 'X' )
	{
		iBase = 16;
		++b;
	}
	// "&#x;" gets this far with no digits left.
	if( b == e )
		return false;
	unsigned long c = 0;
	for( ; b != e; ++b )
	{
		int d;
		if( *b >= '0' && *b <= '9' ) d = *b - '0';
		else if( iBase == 16 && *b >= 'a' && *b <= 'f' ) d = *b - 'a' + 10;
		else if( iBase == 16 && *b >= 'A' && *b <= 'F' ) d = *b - 'A' + 10;
		else return false;
		c = c * iBase + d;
		// Checked after each digit, so c stays small enough never to wrap however many digits
		// follow. "#x41" runs 4, then 4 * 16 + 1 = 65, which is 'A'.
		if( c > 0x10FFFF )
			return false;
	}
	// Zero and the surrogate range are not characters in XML, so such a reference stays as literal
	// text.
	if( c == 0 || (c >= 0xD800 && c <= 0xDFFF) )
		return false;
	AppendUtf8( sOut, (unsigned) c );
	return true;
}

// Appends to sOut without clearing it; ParseContent relies on this to join the pieces of an
// element's text.
void DecodeText( const char *b, const char *e, CStdString &sOut )
{
	while( b != e )
	{
		const char *amp = (const char *) memchr( b, '&', e - b );
		if( amp == nullptr )
		{
			sOut.append( b, e );
			return;
		}
		sOut.append( b, amp );
		// The longest reference is "&#x10FFFF;".
		const char *semi = (const char *) memchr( amp, ';', std::min<ptrdiff_t>( e - amp, 10 ) );
		if( semi != nullptr && DecodeReference( amp + 1, semi, sOut ) )
			b = semi + 1;
		else
		{
			// Only the '&' is consumed, and scanning resumes right behind it, so a real reference
			// further on is still found: "a & b &lt; c" becomes "a & b < c".
			sOut += '&';
			b = amp + 1;
		}
	}
}

// A cursor, m_p, moves once through the caller's string, which must outlive the parser because
// nothing is copied. Each failure ends the parse at once, with the reason in m_sError.
class XmlParser
{
public:
	XmlParser( const CStdString &s, int iMaxElements ):
		m_p( s.data() ), m_pBegin( s.data() ), m_pEnd( s.data() + s.size() ), m_iElementsLeft( iMaxElements > 0 ? iMaxElements : -1 ) {}

	bool Parse( XmlNode &root )
	{
		// A UTF-8 byte order mark is not XML whitespace and would otherwise be taken for a missing
		// root element.
		if( m_pEnd - m_p >= 3 && !memcmp( m_p, "\xEF\xBB\xBF", 3 ) )
			m_p += 3;
		if( !SkipMisc() )
			return false;
		if( m_p == m_pEnd || *m_p != '<' )
			return Fail( "no root element" );
		++m_p;
		bool bClosed;
		if( !ParseStartTag( root, bClosed ) )
			return false;
		if( !bClosed && !ParseContent( root ) )
			return false;
		if( !SkipMisc() )
			return false;
		if( m_p != m_pEnd )
			return Fail( "text after the root element" );
		return true;
	}

	CStdString m_sError;

private:
	bool Fail( const char *szWhy )
	{
		// Lines are counted only here, from the start up to the cursor, so successful parsing pays
		// nothing for them. Always returns false, so callers can return the call itself.
		int iLine = 1;
		for( const char *p = m_pBegin; p < m_p && p < m_pEnd; ++p )
			if( *p == '\n' )
				++iLine;
		m_sError = ssprintf( "%s (line %d)", szWhy, iLine );
		return false;
	}

	bool StartsWith( const char *sz ) const
	{
		size_t n = strlen( sz );
		return size_t( m_pEnd - m_p ) >= n && !memcmp( m_p, sz, n );
	}

	// Moves past the terminator; false when it never comes.
	bool SkipPast( const char *szEnd )
	{
		// The cursor stays put on failure, so an unterminated comment is reported at the line
		// where it begins.
		const size_t n = strlen( szEnd );
		for( const char *p = m_p; size_t( m_pEnd - p ) >= n; ++p )
		{
			if( !memcmp( p, szEnd, n ) )
			{
				m_p = p + n;
				return true;
			}
		}
		return false;
	}

	void SkipSpace()
	{
		while( m_p != m_pEnd && IsXmlSpace( *m_p ) )
			++m_p;
	}

	// "<!...>" declarations, with a bracketed internal subset and quoted text.
	// They are skipped whole: entities are never expanded and nothing external
	// is loaded, so a hostile file can neither grow without bound nor read
	// other files.
	bool SkipDeclaration()
	{
		// A '>' ends the declaration only outside quotes and brackets. In <!DOCTYPE a [<!ENTITY b
		// "x>y">]> the first is quoted, the second is still inside the bracket, and the last one
		// ends it.
		int iBrackets = 0;
		char cQuote = 0;
		for( m_p += 2; m_p != m_pEnd; ++m_p )
		{
			const char c = *m_p;
			if( cQuote )
			{
				if( c == cQuote ) cQuote = 0;
			}
			else if( c == '"' || c == '\'' ) cQuote = c;
			else if( c == '[' ) ++iBrackets;
			else if( c == ']' ) --iBrackets;
			else if( c == '>' && iBrackets <= 0 )
			{
				++m_p;
				return true;
			}
		}
		return Fail( "unterminated declaration" );
	}

	// Comments, processing instructions and declarations; false on a malformed one.
	bool SkipMarkup( bool &bSkipped )
	{
		bSkipped = true;
		if( StartsWith( "<!--" ) )
			return SkipPast( "-->" ) || Fail( "unterminated comment" );
		if( StartsWith( "<?" ) )
			return SkipPast( "?>" ) || Fail( "unterminated processing instruction" );
		// CDATA also begins with "<!" but holds text, so it is left for ParseContent.
		if( StartsWith( "<!" ) && !StartsWith( "<![CDATA[" ) )
			return SkipDeclaration();
		bSkipped = false;
		return true;
	}

	bool SkipMisc()
	{
		for(;;)
		{
			SkipSpace();
			bool bSkipped;
			if( !SkipMarkup( bSkipped ) )
				return false;
			if( !bSkipped )
				return true;
		}
	}

	// Everything outside this set counts as part of a name; names are not checked further.
	static bool IsNameEnd( char c ) { return IsXmlSpace( c ) || c == '/' || c == '>' || c == '=' || c == '<'; }

	CStdString ReadName()
	{
		const char *b = m_p;
		while( m_p != m_pEnd && !IsNameEnd( *m_p ) )
			++m_p;
		return CStdString( b, m_p );
	}

	// After '<': the name and attributes up to '>' or "/>".
	bool ParseStartTag( XmlNode &node, bool &bClosed )
	{
		node.m_sName = ReadName();
		if( node.m_sName.empty() )
			return Fail( "element without a name" );
		for(;;)
		{
			SkipSpace();
			if( m_p == m_pEnd )
				return Fail( "unterminated start tag" );
			if( *m_p == '>' )
			{
				++m_p;
				bClosed = false;
				return true;
			}
			if( *m_p == '/' )
			{
				// The length test comes first so that m_p[1] is never read past the end.
				if( m_pEnd - m_p < 2 || m_p[1] != '>' )
					return Fail( "'/' inside a start tag" );
				m_p += 2;
				bClosed = true;
				return true;
			}
			CStdString sAttr = ReadName();
			if( sAttr.empty() )
				return Fail( "attribute without a name" );
			SkipSpace();
			if( m_p == m_pEnd || *m_p != '=' )
				return Fail( "attribute without a value" );
			++m_p;
			SkipSpace();
			if( m_p == m_pEnd || (*m_p != '"' && *m_p != '\'') )
				return Fail( "unquoted attribute value" );
			const char cQuote = *m_p++;
			const char *b = m_p;
			// Only the matching quote ends the value, so '<', '>' and the other kind of quote may
			// appear in it unescaped.
			const char *e = (const char *) memchr( b, cQuote, m_pEnd - b );
			if( e == nullptr )
				return Fail( "unterminated attribute value" );
			CStdString sValue;
			DecodeText( b, e, sValue );
			node.AppendAttr( sAttr, sValue );
			m_p = e + 1;
		}
	}

	// Everything after the start tag of pRoot up to its end tag. Iterative, so
	// the depth is limited by MAX_XML_DEPTH and not by the stack.
	bool ParseContent( XmlNode &root )
	{
		// The path from the root to the innermost open element. The pointers are not owned here:
		// each node already belongs to its parent, and the loop ends when the root's end tag pops
		// the last one.
		std::vector<XmlNode *> apOpen( 1, &root );
		while( !apOpen.empty() )
		{
			XmlNode *pTop = apOpen.back();
			if( m_p == m_pEnd )
				return Fail( "unterminated element" );
			if( *m_p != '<' )
			{
				const char *b = m_p;
				const char *e = (const char *) memchr( b, '<', m_pEnd - b );
				// With no '<' left the cursor goes to the end, and the next pass reports the
				// unterminated element.
				m_p = e ? e : m_pEnd;
				// Whitespace between elements is layout, not text.
				const char *q = b;
				while( q != m_p && IsXmlSpace( *q ) )
					++q;
				// A run with any other character is kept whole, its outer whitespace included.
				// Runs around child elements are joined, so <a>x<b/>y</a> gives a the text "xy".
				if( q != m_p )
					DecodeText( b, m_p, pTop->m_sValue );
				continue;
			}
			bool bSkipped;
			if( !SkipMarkup( bSkipped ) )
				return false;
			if( bSkipped )
				continue;
			if( StartsWith( "<![CDATA[" ) )
			{
				m_p += 9;
				const char *b = m_p;
				if( !SkipPast( "]]>" ) )
					return Fail( "unterminated CDATA section" );
				// SkipPast left the cursor behind the three characters of "]]>". The text is
				// appended raw, so "&lt;" inside CDATA stays as written.
				pTop->m_sValue.append( b, m_p - 3 );
				continue;
			}
			if( StartsWith( "</" ) )
			{
				m_p += 2;
				CStdString sName = ReadName();
				SkipSpace();
				if( m_p == m_pEnd || *m_p != '>' )
					return Fail( "unterminated end tag" );
				++m_p;
				if( sName != pTop->m_sName )
					return Fail( "end tag does not match its start tag" );
				apOpen.pop_back();
				continue;
			}
			// The root counts as one level, and the test comes before the child is read, so even a
			// self-closed element is refused at the limit.
			if( apOpen.size() >= MAX_XML_DEPTH )
				return Fail( "elements nested too deeply" );
			// The root was never subtracted, so reaching 0 means one element too many. With a
			// limit of 3 the first two children leave 2 and 1, and the third fails. A count of -1
			// skips the test.
			if( m_iElementsLeft > 0 && --m_iElementsLeft == 0 )
				return Fail( "more elements than the file may hold" );
			++m_p;
			XmlNode *pChild = new XmlNode;
			bool bClosed;
			// The start tag is parsed before the child is appended because AppendChild files it
			// under its name. Until then the tree does not own it, so a failure must delete it
			// here.
			if( !ParseStartTag( *pChild, bClosed ) )
			{
				delete pChild;
				return false;
			}
			pTop->AppendChild( pChild );
			if( !bClosed )
				apOpen.push_back( pChild );
		}
		return true;
	}

	const char *m_p, *m_pBegin, *m_pEnd;
	int m_iElementsLeft; // the root's included; -1 for no limit
};
}

// Replaces everything in this node, the name included. sXml must not be a string held in this node
// or below it, since it would be cleared before parsing. On failure the half-built tree is
// dropped; sErrorOut is written only then.
bool XmlNode::LoadFromString( const CStdString &sXml, CStdString *sErrorOut, int iMaxElements )
{
	Clear();
	m_sName.clear();
	XmlParser parser( sXml, iMaxElements );
	if( parser.Parse( *this ) )
		return true;
	Clear();
	m_sName.clear();
	if( sErrorOut )
		*sErrorOut = parser.m_sError;
	return false;
}

namespace
{
// Called just before a parse error's dialog is shown; null means nothing is called.
XmlNode::BeforeErrorReportFn g_pBeforeErrorReport = nullptr;
}

void XmlNode::SetBeforeErrorReportFn( BeforeErrorReportFn pfn )
{
	g_pBeforeErrorReport = pfn;
}

bool XmlNode::LoadFromFile( const CStdString &sPath, int iMaxElements )
{
	RageFile f;
	CStdString sXml;
	if( !f.Open( sPath, RageFile::READ ) || f.Read( sXml, -1 ) < 0 )
	{
		// A file that can't be read is only traced, without a dialog, while one that fails to
		// parse gets a warning and a dialog. Callers see false and an empty node either way.
		if( LOG )
			LOG->Trace( "Couldn't open %s for reading: %s", sPath.c_str(), f.GetError().c_str() );
		Clear();
		m_sName.clear();
		return false;
	}
	CStdString sError;
	if( LoadFromString( sXml, &sError, iMaxElements ) )
		return true;
	const CStdString sMessage = ssprintf( "XML: LoadFromFile failed for file: %s", sPath.c_str() );
	if( LOG )
		LOG->Warn( "%s (%s)", sMessage.c_str(), sError.c_str() );
	if( g_pBeforeErrorReport )
		g_pBeforeErrorReport();
	Dialog::OK( sMessage + "\n\n" + sError, "XML_PARSE_ERROR" );
	return false;
}

/* Writer */

void XmlNode::WriteTo( XmlSink &sink ) const
{
	// Attributes go to the sink before the text, and the text before the children. Where text
	// stood between children is not remembered: the tree of <a>x<b/>y</a> is written with "xy"
	// ahead of b. The recursion goes as deep as the tree.
	sink.StartElement( m_sName );
	for( const auto &a : m_attrs )
		sink.Attr( a.first, a.second );
	sink.Text( m_sValue );
	for( const auto &c : m_childs )
		c.second->WriteTo( sink );
	sink.EndElement();
}

CStdString XmlNode::GetXML( const XmlWriteOptions &opts ) const
{
	XmlWriter writer( opts );
	WriteTo( writer );
	return writer.Finish();
}
bool XmlNode::SaveToFile( RageFileBasic &f, const XmlWriteOptions &opts ) const
{
	const CStdString sXml = GetXML( opts );
	// Success needs both the full byte count and a good flush, since buffered data may fail only
	// when it is flushed.
	return f.Write( sXml ) == (int) sXml.size() && f.Flush() != -1;
}

bool XmlNode::SaveToFile( const CStdString &sPath, const XmlWriteOptions &opts ) const
{
	return SaveXmlToFile( sPath, GetXML( opts ) );
}

namespace
{
// Shared by both SaveXmlToFile overloads, so a finished string and a writer callback get the same
// error reporting.
template<class Contents>
bool SaveXmlSafely( const CStdString &sPath, const Contents &contents )
{
	CStdString sError;
	bool bOpenFailed;
	if( WriteFileSafely( sPath, contents, sError, &bOpenFailed ) )
		return true;
	if( LOG )
	{
		// Read only after a failure, to tell a file that could not be opened from one that broke
		// off during writing.
		if( bOpenFailed )
			LOG->Warn( "Couldn't open %s for writing: %s", sPath.c_str(), sError.c_str() );
		else
			LOG->Warn( "Writing %s failed: %s", sPath.c_str(), sError.c_str() );
	}
	return false;
}
}

bool SaveXmlToFile( const CStdString &sPath, const CStdString &sXml ) { return SaveXmlSafely( sPath, sXml ); }

bool SaveXmlToFile( const CStdString &sPath, const FileContentsWriter &fnWrite ) { return SaveXmlSafely( sPath, fnWrite ); }
