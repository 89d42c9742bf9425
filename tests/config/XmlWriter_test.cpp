#include "core/global.h"
#include "config/XmlFile.h"
#include "config/XmlTreeBuilder.h"
#include "config/XmlWriter.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Content given out of name order on purpose: equal names, attributes and
// children both, text with every escaped character, empty elements and
// empty text, nesting three deep.
void Produce( XmlSink &sink )
{
	sink.StartElement( "r" );
	sink.Attr( "z", "last" );
	sink.Attr( "a", "1 & \"2\"" );
	sink.Attr( "m", 7 );
	sink.Attr( "a", "second a" );
	sink.Element( "n", 3 );
	sink.StartElement( "b" );
	sink.Attr( "k", "<k>" );
	sink.Text( "" );
	sink.Element( "y", 1.25f );
	sink.Element( "x" );
	sink.Element( "y", "second y" );
	sink.EndElement();
	sink.Element( "a", "x < y > z & \"q\"" );
	sink.StartElement( "c" );
	sink.Text( "text before " );
	sink.Text( "children" );
	sink.StartElement( "d" );
	sink.Element( "f", "" );
	sink.Element( "e", -4 );
	sink.EndElement();
	sink.EndElement();
	sink.Element( "a", "second a" );
	sink.StartElement( "empty" );
	sink.Attr( "only", "attrs" );
	sink.EndElement();
	sink.EndElement();
}

XmlWriteOptions Options( bool bBreaks, bool bTabs, bool bRefs, const char *szSheet )
{
	XmlWriteOptions opts;
	opts.m_bWriteLineBreaks = bBreaks;
	opts.m_bWriteTabs = bTabs;
	opts.m_bWriteEntityRefs = bRefs;
	opts.m_sStylesheet = szSheet;
	return opts;
}
}

TEST( XmlWriter, WritesInNameOrderWhateverTheOrderGiven )
{
	XmlWriter writer;
	Produce( writer );
	EXPECT_EQ( writer.Finish(),
		"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
		"<r a=\"1 &amp; &quot;2&quot;\" a=\"second a\" m=\"7\" z=\"last\">\r\n"
		"\t<a>x &lt; y &gt; z &amp; &quot;q&quot;</a>\r\n"
		"\t<a>second a</a>\r\n"
		"\t<b k=\"&lt;k&gt;\">\r\n"
		"\t\t<x/>\r\n"
		"\t\t<y>1.250000</y>\r\n"
		"\t\t<y>second y</y>\r\n"
		"\t</b>\r\n"
		"\t<c>text before children\r\n"
		"\t\t<d>\r\n"
		"\t\t\t<e>-4</e>\r\n"
		"\t\t\t<f/>\r\n"
		"\t\t</d>\r\n"
		"\t</c>\r\n"
		"\t<empty only=\"attrs\"/>\r\n"
		"\t<n>3</n>\r\n"
		"</r>\r\n" );
}

// The tree the same calls build writes the same bytes, under every option.
TEST( XmlWriter, MatchesTheTreeOfTheSameContent )
{
	XmlTreeBuilder builder;
	Produce( builder );
	std::unique_ptr<XmlNode> pTree( builder.Release() );
	ASSERT_NE( pTree, nullptr );
	EXPECT_EQ( pTree->GetChildren().size(), 6u );

	for( const XmlWriteOptions &opts: { Options( true, true, true, "" ), Options( true, false, true, "Stats.xsl" ),
		Options( false, false, true, "a&\"b" ), Options( true, true, false, "" ) } )
	{
		XmlWriter writer( opts );
		Produce( writer );
		EXPECT_EQ( writer.Finish(), pTree->GetXML( opts ) );
	}

	// A tree given back through WriteTo copies itself.
	XmlTreeBuilder copy;
	pTree->WriteTo( copy );
	std::unique_ptr<XmlNode> pCopy( copy.Release() );
	EXPECT_EQ( pCopy->GetXML(), pTree->GetXML() );
}

// Text taken out as it is written, between children given in name order at
// every depth, adds up to the document written whole; nothing is taken
// inside a start tag, and a child taken whole keeps its own order.
TEST( XmlWriter, TakenInPiecesAddsUpToTheWholeDocument )
{
	for( const XmlWriteOptions &opts: { Options( true, true, true, "s.xsl" ), Options( false, false, false, "" ) } )
	{
		std::string asOut[2];
		for( int iTake = 0; iTake < 2; ++iTake )
		{
			XmlWriter w( opts );
			std::string &sOut = asOut[iTake];
			auto Take = [&] {
				if( iTake )
					sOut += w.TakeSettled();
			};
			w.StartElement( "root" );
			w.Attr( "z", "1" );
			Take();
			w.Attr( "a", "2 & 3" );
			w.Element( "a", "x" );
			Take();
			w.StartElement( "b" );
			w.Element( "y" );
			w.Element( "x", "<" );
			w.EndElement();
			Take();
			w.StartElement( "b" );
			Take();
			w.StartElement( "c" );
			Take();
			w.Text( "t" );
			w.EndElement();
			Take();
			w.Element( "c" );
			w.EndElement();
			Take();
			w.Element( "d" );
			w.EndElement();
			Take();
			sOut += w.Finish();
		}
		EXPECT_EQ( asOut[0], asOut[1] );
		EXPECT_NE( asOut[0].find( "<root a=\"2" ), std::string::npos ) << asOut[0];
		EXPECT_LT( asOut[0].find( "<x>" ), asOut[0].find( "<y/>" ) ) << asOut[0];
	}
}
