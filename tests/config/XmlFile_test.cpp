/*
 * Exercises XmlNode from both ends: text is parsed into a tree and read back through its
 * accessors, and trees built by hand are written out and parsed again. Most cases stay in memory
 * with LoadFromString and GetXML; the last two go through files in m_Dir and also look at the log
 * and the recorded dialogs. Two rules recur. Children and attributes come out sorted by name, with
 * equal names in the order they were added. A failed read returns false, and the tests that start
 * from a filled node expect its old content to be gone.
 */
#include "core/global.h"
#include "config/XmlFile.h"
#include "core/DateTime.h"
#include "ConfigTest.h"

namespace
{
class XmlFileTest: public ConfigTest {};

// Lists one name per child in the container's own order, so a repeated name shows up repeatedly
// and the result reveals both sorting and duplicates.
std::vector<CStdString> ChildNames( const XmlNode &n )
{
	std::vector<CStdString> as;
	for( const auto &c : n.GetChildren() )
		as.push_back( c.first );
	return as;
}
}

TEST_F( XmlFileTest, DuplicateNamesKeepInsertionOrderAndWriteSorted )
{
	XmlNode xml;
	// The input mixes both quote styles, repeats an attribute and puts a between two b elements.
	// Lookup by name must then give the first of the equals: "1" for x and "t" for b.
	ASSERT_TRUE( xml.LoadFromString( "<r x=\"1\" x='2'><b>t</b><a/><b>u</b></r>" ) );
	EXPECT_EQ( xml.m_sName, "r" );
	CStdString s;
	ASSERT_TRUE( xml.GetAttrValue( "x", s ) );
	EXPECT_EQ( s, "1" );
	EXPECT_EQ( xml.GetAttrs().size(), 2u );
	ASSERT_NE( xml.GetChild( "b" ), nullptr );
	EXPECT_EQ( xml.GetChild( "b" )->m_sValue, "t" );
	EXPECT_EQ( ChildNames( xml ), (std::vector<CStdString>{ "a", "b", "b" }) );

	const CStdString sOut = xml.GetXML();
	EXPECT_EQ( sOut,
		"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
		"<r x=\"1\" x=\"2\">\r\n"
		"\t<a/>\r\n"
		"\t<b>t</b>\r\n"
		"\t<b>u</b>\r\n"
		"</r>\r\n" );

	// Turning tabs off leaves the line breaks on, so a follows the root's start tag on a new line
	// but without indentation.
	XmlWriteOptions opts;
	opts.m_sStylesheet = "Catalog.xsl";
	opts.m_bWriteTabs = false;
	const CStdString sPrefix =
		"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
		"<?xml-stylesheet type=\"text/xsl\" href=\"Catalog.xsl\"?>\r\n"
		"<r x=\"1\" x=\"2\">\r\n<a/>";
	// Only the start is compared, cut to the prefix's length; what follows a is not checked here.
	EXPECT_EQ( xml.GetXML( opts ).Left( sPrefix.GetLength() ), sPrefix );
}

TEST_F( XmlFileTest, ReaderHandlesMarkupTextAndReferences )
{
	XmlNode xml;
	// The DOCTYPE has a '>' inside its brackets, so a reader that ended it at the first one would
	// take " ]>" for stray text. The byte order mark ahead of the declaration must be passed over
	// too.
	ASSERT_TRUE( xml.LoadFromString(
		"\xEF\xBB\xBF<?xml version='1.0'?>\n"
		"<!DOCTYPE r [ <!ELEMENT r ANY> ]>\n"
		"<!-- a comment -->\n"
		"<r>\n"
		"  <t a='&quot;&apos;&lt;&gt;&amp;' b=\"&#65;&#x263a;\">x &amp; y &unknown; & z</t>\n"
		"  <c><![CDATA[<not> &amp; parsed]]></c>\n"
		"  <?pi skipped?><!-- <fake/> -->\n"
		"  <n>  padded  </n>\n"
		"</r>\n<!-- trailing -->\n" ) );
	const XmlNode *t = xml.GetChild( "t" );
	ASSERT_NE( t, nullptr );
	CStdString s;
	t->GetAttrValue( "a", s );
	EXPECT_EQ( s, "\"'<>&" );
	t->GetAttrValue( "b", s );
	// Decimal 65 is "A"; hexadecimal 263a is U+263A, which takes the three bytes E2 98 BA in
	// UTF-8.
	EXPECT_EQ( s, "A\xE2\x98\xBA" );
	EXPECT_EQ( t->m_sValue, "x & y &unknown; & z" ); // unknown and bare '&' kept as written
	// References inside CDATA stay undecoded, so "&amp;" keeps its five characters.
	EXPECT_EQ( xml.GetChild( "c" )->m_sValue, "<not> &amp; parsed" );
	EXPECT_EQ( xml.GetChild( "n" )->m_sValue, "  padded  " );
	EXPECT_EQ( xml.m_sValue, "" ); // layout whitespace is not text
	// The element inside the comment must not turn up as a child, nor may the processing
	// instruction.
	EXPECT_EQ( ChildNames( xml ), (std::vector<CStdString>{ "c", "n", "t" }) );
}

TEST_F( XmlFileTest, WriterEscapesAndRoundTrips )
{
	XmlNode xml( "root" );
	// The apostrophe is expected back unescaped: values are written between double quotes, where
	// it ends nothing.
	xml.AppendAttr( "q", "a\"b<c>&d'" );
	xml.AppendChild( "text", "1 < 2 & \"3\" > 0" );
	xml.AppendChild( "int", 42 );
	xml.AppendChild( "float", 1.5f );
	xml.AppendChild( "empty" );
	// AppendChild returns the new node, so the chained call puts er inside deep rather than beside
	// it.
	XmlNode *pDeep = xml.AppendChild( "deep" )->AppendChild( "er" );
	pDeep->SetValue( -7 );

	const CStdString sOut = xml.GetXML();
	EXPECT_NE( sOut.find( "q=\"a&quot;b&lt;c&gt;&amp;d'\"" ), CStdString::npos ) << sOut;
	EXPECT_NE( sOut.find( "<float>1.500000</float>" ), CStdString::npos ) << sOut;
	EXPECT_NE( sOut.find( "\r\n\t\t<er>-7</er>\r\n\t</deep>" ), CStdString::npos ) << sOut;

	XmlNode back;
	ASSERT_TRUE( back.LoadFromString( sOut ) );
	// Comparing the second writing with the first covers names, values and order in one step,
	// without walking the tree.
	EXPECT_EQ( back.GetXML(), sOut );

	XmlWriteOptions flat;
	flat.m_bWriteLineBreaks = false;
	flat.m_bWriteTabs = false;
	EXPECT_EQ( XmlNode( "a" ).GetXML( flat ), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><a/>" );
}

TEST_F( XmlFileTest, TypedAccessorsLeaveOutputUntouchedWhenAbsent )
{
	XmlNode xml( "n" );
	xml.AppendAttr( "f", "2.5e1" );
	xml.AppendAttr( "i", 12 );
	xml.AppendAttr( "b", "0" );
	xml.AppendChild( "v", 9 );
	DateTime when;
	// By the struct tm convention years count from 1900 and months from 0, so this is 29 February
	// 2024, 13:05:07: a leap day has to survive the round trip.
	when.tm_year = 124; when.tm_mon = 1; when.tm_mday = 29; when.tm_hour = 13; when.tm_min = 5; when.tm_sec = 7;
	xml.AppendChild( "when", when );
	xml.AppendChild( "notadate", "soon" );

	// Each variable starts with a value unlike the one expected, so an accessor that returned true
	// without storing anything would be noticed.
	float f = -1; int i = -1; bool b = true; CStdString s = "x";
	EXPECT_TRUE( xml.GetAttrValue( "f", f ) ); EXPECT_EQ( f, 25.f );
	EXPECT_TRUE( xml.GetAttrValue( "i", i ) ); EXPECT_EQ( i, 12 );
	EXPECT_TRUE( xml.GetAttrValue( "b", b ) ); EXPECT_FALSE( b );
	EXPECT_TRUE( xml.GetChildValue( "v", i ) ); EXPECT_EQ( i, 9 );

	// Reset to known values, because a failed lookup must leave the caller's default in place.
	f = -1; i = -1; b = true;
	EXPECT_FALSE( xml.GetAttrValue( "missing", f ) ); EXPECT_EQ( f, -1 );
	EXPECT_FALSE( xml.GetAttrValue( "missing", i ) ); EXPECT_EQ( i, -1 );
	EXPECT_FALSE( xml.GetAttrValue( "missing", b ) ); EXPECT_TRUE( b );
	EXPECT_FALSE( xml.GetAttrValue( "missing", s ) ); EXPECT_EQ( s, "x" );
	EXPECT_FALSE( xml.GetChildValue( "missing", s ) ); EXPECT_EQ( s, "x" );

	DateTime back;
	EXPECT_TRUE( xml.GetChildValue( "when", back ) );
	EXPECT_TRUE( back == when );
	EXPECT_FALSE( xml.GetChildValue( "notadate", back ) );

	// Copies are deep: changing one leaves the other as it was.
	XmlNode copy( xml );
	copy.GetChild( "v" )->SetValue( 1 );
	xml.GetChildValue( "v", i );
	EXPECT_EQ( i, 9 );
	EXPECT_TRUE( copy.RemoveChild( copy.GetChild( "v" ) ) );
	EXPECT_EQ( copy.GetChild( "v" ), nullptr );
	EXPECT_NE( xml.GetChild( "v" ), nullptr );
}

// Actor files and BGAnimation.ini layers come through these readers: a
// NaN position or velocity would stay in every frame drawn after it.
TEST_F( XmlFileTest, NonFiniteFloatsAreRefusedLikeMissingOnes )
{
	// 1e39 is an ordinary number in text but lies beyond the largest float, about 3.4e38, so it
	// would turn into infinity on conversion.
	for( const char *sValue: { "nan", "inf", "-inf", "1e39" } )
	{
		XmlNode xml( "Layer" );
		xml.AppendAttr( "TexCoordVelocityX", sValue );
		xml.AppendChild( "v", sValue );
		float f = 3;
		EXPECT_FALSE( xml.GetAttrValue( "TexCoordVelocityX", f ) ) << sValue;
		EXPECT_FALSE( xml.GetChildValue( "v", f ) ) << sValue;
		EXPECT_EQ( f, 3 ) << sValue;
	}
}

TEST_F( XmlFileTest, MalformedDocumentsAreRefused )
{
	const char *aBad[] = {
		"",
		"just text",
		"<r>",
		"<r></s>",
		"<r x=1/>",
		"<r x/>",
		"<r x=\"1></r>",
		"<r><!-- never closed </r>",
		"<r><![CDATA[ never closed </r>",
		"<r/>trailing text",
		"<r/><r/>",
		"<r><a></r></a>",
		"<r / >",
		"<>",
	};
	for( const char *sz : aBad )
	{
		// The node starts with a name and a child, so the checks below show that a refused
		// document clears both instead of leaving the old tree.
		XmlNode xml( "before" );
		xml.AppendChild( "stale" );
		CStdString sError;
		EXPECT_FALSE( xml.LoadFromString( sz, &sError ) ) << sz;
		EXPECT_EQ( xml.m_sName, "" ) << sz;
		EXPECT_TRUE( xml.GetChildren().empty() ) << sz;
		EXPECT_FALSE( sError.empty() ) << sz;
	}
}

TEST_F( XmlFileTest, NestingIsLimitedToAThousandLevels )
{
	// Builds a chain of single children: a depth of 2 gives "<a><a></a></a>".
	auto Nested = []( int iDepth ) {
		std::string s;
		for( int i = 0; i < iDepth; ++i ) s += "<a>";
		for( int i = 0; i < iDepth; ++i ) s += "</a>";
		return CStdString( s );
	};
	XmlNode xml;
	// The limit is inclusive: 1000 levels load and 1001 do not.
	EXPECT_TRUE( xml.LoadFromString( Nested( 1000 ) ) );
	EXPECT_FALSE( xml.LoadFromString( Nested( 1001 ) ) );
	// Far deeper than any stack would take, had the reader recursed.
	EXPECT_FALSE( xml.LoadFromString( Nested( 200000 ) ) );
}

// A limit counts every element, the root and nested ones alike; 0 is none.
TEST_F( XmlFileTest, AnElementLimitRefusesTheDocumentPastIt )
{
	const CStdString sXml = "<a><b/><c><d/></c></a>"; // 4 elements
	// A limit equal to the count still loads, so 4 passes and 3 is the first to fail.
	struct { int iLimit; bool bLoads; } aCases[] = { { 0, true }, { 4, true }, { 3, false }, { 1, false } };
	for( const auto &c: aCases )
	{
		XmlNode xml;
		CStdString sError;
		EXPECT_EQ( c.bLoads, xml.LoadFromString( sXml, &sError, c.iLimit ) ) << c.iLimit;
		EXPECT_EQ( c.bLoads ? "" : "more elements than the file may hold (line 1)", sError ) << c.iLimit;
	}
}

TEST_F( XmlFileTest, LoadFromFileReportsParseErrorsWithADialogAndMissingFilesWithout )
{
	// The end tag r arrives while a is still open, which makes this a parse error and not a file
	// error.
	m_Dir.WriteFile( "bad.xml", "<r><a></r>" );
	XmlNode xml( "kept?" );
	EXPECT_FALSE( xml.LoadFromFile( m_Dir.VPath( "bad.xml" ) ) );
	EXPECT_EQ( xml.m_sName, "" );
	EXPECT_TRUE( LogHas( "XML: LoadFromFile failed for file: " + m_Dir.VPath( "bad.xml" ) ) ) << Log();
	EXPECT_EQ( CountingDialogDriver::s_asOKIDs, std::vector<CStdString>{ "XML_PARSE_ERROR" } );

	// Emptied so that the final check sees only dialogs raised by the missing file.
	CountingDialogDriver::s_asOKIDs.clear();
	// Named again because the first failure cleared it; otherwise the next check would pass
	// without the load doing anything.
	xml.m_sName = "kept?";
	EXPECT_FALSE( xml.LoadFromFile( m_Dir.VPath( "missing.xml" ) ) );
	EXPECT_EQ( xml.m_sName, "" );
	EXPECT_TRUE( LogHas( "Couldn't open " + m_Dir.VPath( "missing.xml" ) + " for reading: " ) ) << Log();
	EXPECT_TRUE( CountingDialogDriver::s_asOKIDs.empty() );
}

TEST_F( XmlFileTest, SaveToFileWritesTheDocumentOrReportsTheFailure )
{
	XmlNode xml( "Catalog" );
	xml.AppendChild( "Song", "x" );
	XmlWriteOptions opts;
	opts.m_sStylesheet = "Catalog.xsl";
	ASSERT_TRUE( xml.SaveToFile( m_Dir.VPath( "out.xml" ), opts ) );
	// Compared with GetXML under the same options, so the file must hold exactly what the
	// in-memory writer gives, line ends included.
	EXPECT_EQ( m_Dir.ReadFile( "out.xml" ), xml.GetXML( opts ) );

	XmlNode back;
	ASSERT_TRUE( back.LoadFromFile( m_Dir.VPath( "out.xml" ) ) );
	EXPECT_EQ( back.GetChild( "Song" )->m_sValue, "x" );

	// A folder that cannot be made: a file is in the way.
	EXPECT_FALSE( xml.SaveToFile( m_Dir.VPath( "out.xml/out.xml" ) ) );
	EXPECT_TRUE( LogHas( "Couldn't open " + m_Dir.VPath( "out.xml/out.xml" ) + " for writing: " ) ) << Log();
}
