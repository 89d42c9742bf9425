#include "global.h"
#include "MsdFile.h"
#include "ConfigTest.h"

namespace
{
class MsdFileTest: public ConfigTest {};

const char *const SAMPLE = "#TITLE:Foo;\n// c\n#BPMS:0=120,4=60;\n#NOTES:a:b:c;\n";

std::vector<MsdFile::Value> Values( const CStdString &s, bool bUnescape = true )
{
	MsdFile msd;
	msd.ReadFromString( s, bUnescape );
	std::vector<MsdFile::Value> a;
	for( unsigned i = 0; i < msd.GetNumValues(); ++i )
		a.push_back( msd.GetValue( i ) );
	return a;
}
}

TEST_F( MsdFileTest, ValuesAreTagsWithParameters )
{
	m_Dir.WriteFile( "a.msd", SAMPLE );
	MsdFile msd;
	ASSERT_TRUE( msd.ReadFile( m_Dir.VPath( "a.msd" ) ) );
	ASSERT_EQ( msd.GetNumValues(), 3u );
	EXPECT_EQ( msd.GetValue( 1 ), (MsdFile::Value{ "BPMS", "0=120,4=60" }) );
	EXPECT_EQ( msd.GetNumParams( 2 ), 4u );
	EXPECT_EQ( msd.GetParam( 2, 3 ), "c" );
	EXPECT_EQ( msd.GetParam( 2, 5 ), "" );
	EXPECT_DEATH( msd.GetParam( 3, 0 ), "val < GetNumValues\\(\\)" );

	EXPECT_FALSE( msd.ReadFile( m_Dir.VPath( "missing.msd" ) ) );
	EXPECT_EQ( msd.GetError(), "No such file or directory" );
}

TEST_F( MsdFileTest, EscapesCommentsAndRecovery )
{
	struct Case { const char *szIn; bool bUnescape; std::vector<MsdFile::Value> expected; } aCases[] = {
		// Backslash takes the next character literally, unless asked not to.
		{ "#T:a\\:b\\;c\\//d;", true, { { "T", "a:b;c//d" } } },
		{ "#T:a\\:b;", false, { { "T", "a\\", "b" } } },
		// A comment inside a value ends at the line break, which stays.
		{ "#NOTES:0000 // measure 1\n1000;", true, { { "NOTES", "0000 \n1000" } } },
		// A forgotten ';' ends at the next '#' that starts a line ...
		{ "#A:1\n\n  #B:2;", true, { { "A", "1" }, { "B", "2" } } },
		// ... but not at one inside a line.
		{ "#A:x#y;", true, { { "A", "x#y" } } },
		// Text between values is ignored; an unterminated last value is kept.
		{ "junk ; #A:1; junk\n#B:", true, { { "A", "1" }, { "B", "" } } },
		{ "#:;#;", true, { { "", "" }, { "" } } },
		{ "", true, {} },
	};
	for( const Case &c : aCases )
		EXPECT_EQ( Values( c.szIn, c.bUnescape ), c.expected ) << c.szIn;
}

TEST_F( MsdFileTest, CoreToolDumpsValues )
{
	m_Dir.WriteFile( "a.msd", SAMPLE );
	int iExit;
	EXPECT_EQ( RunCoreTool( "msd dump " + ShellQuote( m_Dir.HostPath( "a.msd" ) ), &iExit ),
		"3 values\n0: [TITLE] [Foo]\n1: [BPMS] [0=120,4=60]\n2: [NOTES] [a] [b] [c]\n" );
	EXPECT_EQ( iExit, 0 );
	EXPECT_EQ( RunCoreTool( "msd param " + ShellQuote( m_Dir.HostPath( "a.msd" ) ) + " 2 5", &iExit ), "\n" );
	const std::string sOut = RunCoreTool( "msd param " + ShellQuote( m_Dir.HostPath( "a.msd" ) ) + " 3 0", &iExit, true );
	EXPECT_NE( iExit, 0 );
	EXPECT_NE( sOut.find( "val < GetNumValues()" ), std::string::npos ) << sOut;
}
