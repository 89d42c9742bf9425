/*
 * Replays small XML documents, held as functions that write to an XmlSink, into two fresh digests
 * each, and gathers the results in one set so that each document is compared with all those before
 * it.
 */
#include "core/global.h"
#include "crypto/XmlDigest.h"

#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <string>

// Documents that would write different text digest apart, whatever their
// pieces' boundaries; the same calls digest alike.
TEST( XmlDigest, DifferentDocumentsDigestApart )
{
	const std::function<void( XmlSink & )> aDocs[] = {
		[]( XmlSink &s ) { s.Element( "a", "bc" ); },
		[]( XmlSink &s ) { s.Element( "ab", "c" ); },
		[]( XmlSink &s ) { s.StartElement( "a" ); s.Attr( "b", "c" ); s.EndElement(); },
		[]( XmlSink &s ) { s.StartElement( "a" ); s.Attr( "bc", "" ); s.EndElement(); },
		[]( XmlSink &s ) { s.StartElement( "a" ); s.Text( "b" ); s.Text( "c" ); s.EndElement(); },
		[]( XmlSink &s ) { s.StartElement( "a" ); s.Element( "b" ); s.EndElement(); },
		[]( XmlSink &s ) { s.Element( "a" ); s.Element( "b" ); },
		[]( XmlSink &s ) { s.Element( "a", 1 ); },
		[]( XmlSink &s ) { s.Element( "a", 1.5f ); },
	};
	std::set<CStdString> seen;
	for( const auto &fn: aDocs )
	{
		XmlDigest d1, d2;
		fn( d1 );
		fn( d2 );
		const CStdString s = d1.Final();
		EXPECT_EQ( s, d2.Final() );
		EXPECT_EQ( s.size(), 32u );
		// insert reports false when an earlier document gave the same digest, as the first two
		// would if name and text were simply joined: both spell "abc".
		EXPECT_TRUE( seen.insert( s ).second ) << s;
	}
}
