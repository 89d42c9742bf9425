/*
 * Appends markup straight to m_sOut and records a span for each attribute and child, so that names
 * can be put in order afterwards by moving bytes. An element's attributes are sorted when its
 * start tag closes, its children when it ends; the used spans are then dropped, since the move
 * makes their offsets stale. The spans form one stack shared by the open elements, each owning a
 * range that begins at its iFirstSpan. Taking text early empties both the text and the spans, and
 * keeps the names still needed in m_sAside.
 */
#include "core/global.h"
#include "config/XmlWriter.h"
#include <algorithm>
#include <cstring>

namespace
{
const char *const ENTITY_CHARS = "&<>\"";

// s with & < > " escaped appended to sOut, without a copy of s in between:
// this runs for every text and attribute.
void AppendEscapedTo( CStdString &sOut, std::string_view s, bool bEscape )
{
	// For a<b the loop appends a and the escape and leaves iDone at 2, so the last append adds b.
	// Unescaped text skips the loop and goes out whole.
	size_t iPos = bEscape ? s.find_first_of( ENTITY_CHARS ) : std::string_view::npos;
	size_t iDone = 0;
	while( iPos != std::string_view::npos )
	{
		sOut.append( s.data() + iDone, iPos - iDone );
		switch( s[iPos] )
		{
		case '&': sOut += "&amp;"; break;
		case '<': sOut += "&lt;"; break;
		case '>': sOut += "&gt;"; break;
		default: sOut += "&quot;"; break;
		}
		iDone = iPos + 1;
		iPos = s.find_first_of( ENTITY_CHARS, iDone );
	}
	sOut.append( s.data() + iDone, s.size() - iDone );
}
}

XmlWriter::XmlWriter( const XmlWriteOptions &opts ): m_Opts( opts )
{
	m_sOut = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
	if( !m_Opts.m_sStylesheet.empty() )
	{
		if( m_Opts.m_bWriteLineBreaks )
			m_sOut += "\r\n";
		m_sOut += "<?xml-stylesheet type=\"text/xsl\" href=\"";
		// Always escaped: the name sits inside quotes.
		AppendEscapedTo( m_sOut, m_Opts.m_sStylesheet, true );
		m_sOut += "\"?>";
	}
}

void XmlWriter::AppendLineStart( size_t iDepth )
{
	if( m_Opts.m_bWriteLineBreaks )
		m_sOut += "\r\n";
	if( m_Opts.m_bWriteTabs )
		m_sOut.append( iDepth, '\t' );
}

void XmlWriter::AppendEscaped( std::string_view s )
{
	AppendEscapedTo( m_sOut, s, m_Opts.m_bWriteEntityRefs );
}

void XmlWriter::StartElement( std::string_view sName )
{
	if( !m_vOpen.empty() )
	{
		Open &parent = m_vOpen.back();
		if( parent.bInTag )
		{
			// The attribute spans must go before the child's span is added: CloseStartTag cuts
			// m_vSpans back to the parent's first.
			CloseStartTag( parent );
			m_sOut += '>';
		}
		parent.bHasChildren = true;
	}
	else
	{
		ASSERT_M( !m_bRootStarted, "an XML document has one root element" );
		m_bRootStarted = true;
	}
	CheckFloor( sName );
	Span s;
	// The span starts before the line break and tabs, so that they move with the element when it
	// is sorted.
	s.iBegin = m_sOut.size();
	AppendLineStart( m_vOpen.size() );
	m_sOut += '<';
	s.iNameBegin = m_sOut.size();
	s.iNameLen = sName.size();
	m_sOut.append( sName.data(), sName.size() );
	m_vSpans.push_back( s );
	// An element's own span belongs to its parent's range, so its own range starts just after: the
	// root's span is 0 and its first attribute's is 1.
	m_vOpen.push_back( Open{ s.iNameBegin, s.iNameLen, m_vSpans.size(), true, false, false, 0, 0 } );
}

void XmlWriter::Attr( std::string_view sName, std::string_view sValue )
{
	ASSERT_M( !m_vOpen.empty() && m_vOpen.back().bInTag, "an attribute after its element's content" );
	Span s;
	s.iBegin = m_sOut.size();
	m_sOut += ' ';
	s.iNameBegin = m_sOut.size();
	s.iNameLen = sName.size();
	m_sOut.append( sName.data(), sName.size() );
	m_sOut += "=\"";
	AppendEscaped( sValue );
	m_sOut += '"';
	m_vSpans.push_back( s );
}

void XmlWriter::Text( std::string_view sText )
{
	ASSERT_M( !m_vOpen.empty() && !m_vOpen.back().bHasChildren, "XML text after its element's children" );
	// No text is no content: the element may still close as "<Name/>".
	if( sText.empty() )
		return;
	Open &o = m_vOpen.back();
	if( o.bInTag )
	{
		CloseStartTag( o );
		m_sOut += '>';
	}
	AppendEscaped( sText );
}

// Runs before the closing > is written, because the last span reaches to the end of m_sOut and
// would carry that character along.
void XmlWriter::CloseStartTag( Open &o )
{
	SortSpans( o.iFirstSpan );
	m_vSpans.resize( o.iFirstSpan );
	o.bInTag = false;
}

void XmlWriter::EndElement()
{
	ASSERT_M( !m_vOpen.empty(), "an XML element ended twice" );
	Open &o = m_vOpen.back();
	if( o.bInTag )
	{
		CloseStartTag( o );
		m_sOut += "/>";
	}
	else
	{
		// Only after children does the end tag start a new line; after text, the line break would
		// become part of the text.
		if( o.bHasChildren )
		{
			SortSpans( o.iFirstSpan );
			m_vSpans.resize( o.iFirstSpan );
			AppendLineStart( m_vOpen.size() - 1 );
		}
		// The name is copied from the text itself: no reallocation may come
		// between finding it and appending it.
		m_sOut.reserve( m_sOut.size() + o.iNameLen + 3 );
		m_sOut += "</";
		const std::string_view sName = OpenName( o );
		m_sOut.append( sName.data(), sName.size() );
		m_sOut += '>';
	}
	m_vOpen.pop_back();
}

std::string_view XmlWriter::OpenName( const Open &o ) const
{
	return std::string_view( (o.bTaken ? m_sAside : m_sOut).data() + o.iNameBegin, o.iNameLen );
}

// A child of the innermost open element after text was taken must not sort
// before what was taken.
void XmlWriter::CheckFloor( std::string_view sName ) const
{
	if( m_vOpen.empty() || !m_vOpen.back().bTaken )
		return;
	const Open &o = m_vOpen.back();
	ASSERT_M( std::string_view( m_sAside.data() + o.iFloorBegin, o.iFloorLen ) <= sName, "an XML child out of name order after text was taken" );
}

CStdString XmlWriter::TakeSettled()
{
	if( m_vOpen.empty() || m_vOpen.back().bInTag )
		return CStdString();
	auto SpanName = [this]( const Span &s ) { return std::string_view( m_sOut.data() + s.iNameBegin, s.iNameLen ); };
	// Built apart from m_sAside, which may still hold the names and floors being read after an
	// earlier take.
	CStdString sAside;
	for( size_t i = 0; i < m_vOpen.size(); ++i )
	{
		Open &o = m_vOpen[i];
		const size_t iEnd = i + 1 < m_vOpen.size() ? m_vOpen[i + 1].iFirstSpan : m_vSpans.size();
		for( size_t j = o.iFirstSpan + 1; j < iEnd; ++j )
			ASSERT_M( SpanName( m_vSpans[j - 1] ) <= SpanName( m_vSpans[j] ), "XML children out of name order before text was taken" );
		// The last child so far sets the floor, even one still open; with no new child the earlier
		// floor stands, and with none ever it is empty and lets any name through.
		const std::string_view sFloor =
			iEnd > o.iFirstSpan ? SpanName( m_vSpans[iEnd - 1] ) : o.bTaken ? std::string_view( m_sAside.data() + o.iFloorBegin, o.iFloorLen ) : std::string_view();
		const std::string_view sName = OpenName( o );
		const size_t iNameBegin = sAside.size();
		sAside.append( sName.data(), sName.size() );
		o.iFloorBegin = sAside.size();
		o.iFloorLen = sFloor.size();
		sAside.append( sFloor.data(), sFloor.size() );
		o.iNameBegin = iNameBegin;
		o.bTaken = true;
		o.iFirstSpan = 0;
	}
	m_sAside = std::move( sAside );
	m_vSpans.clear();
	CStdString sTaken;
	sTaken.swap( m_sOut );
	m_sOut.reserve( sTaken.capacity() );
	return sTaken;
}

// Puts the spans from iFirstSpan to the end of the text in stable order of
// their names. Spans already in order cost one comparison each.
void XmlWriter::SortSpans( size_t iFirstSpan )
{
	const size_t iCount = m_vSpans.size() - iFirstSpan;
	if( iCount < 2 )
		return;
	const Span *pSpans = &m_vSpans[iFirstSpan];
	auto Name = [this]( const Span &s ) { return std::string_view( m_sOut.data() + s.iNameBegin, s.iNameLen ); };
	size_t iFirstOut = 1;
	while( iFirstOut < iCount && Name( pSpans[iFirstOut - 1] ) <= Name( pSpans[iFirstOut] ) )
		++iFirstOut;
	if( iFirstOut == iCount )
		return;

	// Indices are sorted rather than spans, because a span's end is the start of the next one in
	// the written order.
	m_vOrder.resize( iCount );
	for( size_t i = 0; i < iCount; ++i )
		m_vOrder[i] = i;
	std::stable_sort( m_vOrder.begin(), m_vOrder.end(), [&]( size_t a, size_t b ) { return Name( pSpans[a] ) < Name( pSpans[b] ); } );
	// Spans before the first one out of place stay where they are.
	size_t iKeep = 0;
	while( m_vOrder[iKeep] == iKeep )
		++iKeep;

	// With four-byte children a, c, b, d starting at 10, the order is 0, 2, 1, 3 and iKeep is 1:
	// the bytes from 14 up to 26 are copied to scratch, then b lands at 14, c at 18 and d at 22.
	const size_t iRegion = pSpans[iKeep].iBegin, iEnd = m_sOut.size();
	m_sScratch.assign( m_sOut, iRegion, iEnd - iRegion );
	char *pDest = &m_sOut[iRegion];
	for( size_t i = iKeep; i < iCount; ++i )
	{
		const size_t j = m_vOrder[i];
		const size_t iBegin = pSpans[j].iBegin;
		const size_t iStop = j + 1 < iCount ? pSpans[j + 1].iBegin : iEnd;
		memcpy( pDest, m_sScratch.data() + (iBegin - iRegion), iStop - iBegin );
		pDest += iStop - iBegin;
	}
}

CStdString XmlWriter::Finish()
{
	ASSERT_M( m_vOpen.empty(), "an XML element was not ended" );
	if( m_Opts.m_bWriteLineBreaks )
		m_sOut += "\r\n";
	return std::move( m_sOut );
}
