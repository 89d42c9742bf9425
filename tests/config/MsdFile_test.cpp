#include "core/global.h"
#include "config/MsdFile.h"
#include "ConfigTest.h"

namespace
{
class MsdFileTest: public ConfigTest {};

const char *const SAMPLE = "#TITLE:Foo;\n// c\n#BPMS:0=120,4=60;\n#NOTES:a:b:c;\n";

const MsdFile::Escapes NONE = MsdFile::ESCAPES_NONE, REMOVED = MsdFile::ESCAPES_REMOVED, KEPT = MsdFile::ESCAPES_KEPT;

std::vector<MsdFile::Value> Values( const CStdString &s, MsdFile::Escapes escapes = REMOVED )
{
	MsdFile msd;
	msd.ReadFromString( s, escapes );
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
	struct Case { const char *szIn; MsdFile::Escapes escapes; std::vector<MsdFile::Value> expected; } aCases[] = {
		// Backslash takes the next character literally, unless asked not to;
		// kept, it stays with the character for the caller to split on.
		{ "#T:a\\:b\\;c\\//d\\,e;", REMOVED, { { "T", "a:b;c//d,e" } } },
		{ "#T:a\\:b\\;c\\//d\\,e;", KEPT, { { "T", "a\\:b\\;c\\//d\\,e" } } },
		{ "#T:a\\:b;", NONE, { { "T", "a\\", "b" } } },
		// A last backslash with nothing after it is literal in both modes.
		{ "#T:a\\", REMOVED, { { "T", "a\\" } } },
		{ "#T:a\\", KEPT, { { "T", "a\\\\" } } },
		// Recovery at a '#' trims an escaped blank together with its backslash.
		{ "#A:x\\ \n#B:1;", KEPT, { { "A", "x" }, { "B", "1" } } },
		{ "#A:x\\\\\\ \n#B:1;", KEPT, { { "A", "x\\\\" }, { "B", "1" } } },
		// A comment inside a value ends at the line break, which stays.
		{ "#NOTES:0000 // measure 1\n1000;", REMOVED, { { "NOTES", "0000 \n1000" } } },
		// A forgotten ';' ends at the next '#' that starts a line ...
		{ "#A:1\n\n  #B:2;", REMOVED, { { "A", "1" }, { "B", "2" } } },
		// ... but not at one inside a line.
		{ "#A:x#y;", REMOVED, { { "A", "x#y" } } },
		// Text between values is ignored; an unterminated last value is kept.
		{ "junk ; #A:1; junk\n#B:", REMOVED, { { "A", "1" }, { "B", "" } } },
		{ "#:;#;", REMOVED, { { "", "" }, { "" } } },
		{ "", REMOVED, {} },
	};
	for( const Case &c : aCases )
		EXPECT_EQ( Values( c.szIn, c.escapes ), c.expected ) << c.szIn;

	// A NUL inside a run of text is text: the run goes on after it.
	EXPECT_EQ( Values( CStdString( "#A:x\0y\0;#B:1;", 13 ) ),
		(std::vector<MsdFile::Value>{ { "A", CStdString( "x\0y\0", 4 ) }, { "B", "1" } }) );
}

TEST_F( MsdFileTest, EscapedTextReadsBackInEveryEscapingMode )
{
	const CStdString sNasty = CStdString( "a:b;c#d//e///f\\g,h=i\\" ) + '\0' + "j";
	const CStdString sEscaped = MsdFile::Escape( sNasty, ",=" );
	EXPECT_EQ( sEscaped, CStdString( "a\\:b\\;c\\#d/\\/e/\\/\\/f\\\\g\\,h\\=i\\\\" ) + '\0' + "j" );
	EXPECT_EQ( MsdFile::Unescape( sEscaped ), sNasty );
	EXPECT_EQ( MsdFile::Unescape( "x\\" ), "x\\" );

	for( MsdFile::Escapes escapes : { REMOVED, KEPT } )
	{
		MsdFile msd;
		msd.ReadFromString( "#T:" + sEscaped + ":b\\\\;", escapes );
		ASSERT_EQ( msd.GetNumValues(), 1u ) << escapes;
		ASSERT_EQ( msd.GetNumParams( 0 ), 3u ) << escapes;
		MsdFile::Value vTemp;
		const MsdFile::Value &v = msd.GetEscapedValue( 0, vTemp );
		EXPECT_EQ( MsdFile::Unescape( v[1] ), sNasty ) << escapes;
		EXPECT_EQ( MsdFile::Unescape( v[2] ), "b\\" ) << escapes;
		// Read with escapes kept, the value is handed out as it is.
		EXPECT_EQ( &v == &msd.GetValue( 0 ), escapes == KEPT );
		if( escapes == KEPT )
			EXPECT_EQ( v[1], sEscaped );
	}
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
