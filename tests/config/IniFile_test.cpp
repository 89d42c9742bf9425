/*
 * Checks how IniFile turns text into sections and keys, hands values out by type, and writes them
 * back. Test files are made in the temporary folder of ConfigTest and opened through their VPath,
 * and failures are looked up in the log it captures. One IniFile can take in several files, each
 * merging into what is already there. The last test repeats the merging and writing through the
 * command line tool, which works on the same folder by its host path.
 */
#include "core/global.h"
#include "config/IniFile.h"
#include "ConfigTest.h"

namespace
{
class IniFileTest: public ConfigTest {};
}

TEST_F( IniFileTest, LinesAreCommentsSectionsOrKeys )
{
	// Mixes both kinds of line ending, starts with a byte order mark and ends without a line
	// break; none of these may show up in a key or value.
	m_Dir.WriteFile( "a.ini",
		"\xEF\xBB\xBF" "orphan=before any section\r\n"
		"[Sec]\r\n"
		"# hash comment=1\r\n"
		"// slash comment=1\r\n"
		"a=b=c\r\n"
		"  padded  =  value kept  \n"
		"no equals sign\n"
		"empty=\n"
		"=nokey\n"
		"[Other Sec] trailing\n"
		"k=v" );
	IniFile ini;
	ASSERT_TRUE( ini.ReadFile( m_Dir.VPath( "a.ini" ) ) );
	CStdString s;
	// The line is split at its first equals sign. Blanks around the key are dropped, but those
	// around the value belong to it.
	EXPECT_TRUE( ini.GetValue( "Sec", "a", s ) ); EXPECT_EQ( s, "b=c" );
	EXPECT_TRUE( ini.GetValue( "Sec", "padded", s ) ); EXPECT_EQ( s, "  value kept  " );
	EXPECT_TRUE( ini.GetValue( "Sec", "empty", s ) ); EXPECT_EQ( s, "" );
	EXPECT_TRUE( ini.GetValue( "Other Sec", "k", s ) ); EXPECT_EQ( s, "v" );
	// Just a, padded and empty: comments, a line without an equals sign and a line with an empty
	// key add nothing. The key before the first header makes no section either.
	EXPECT_EQ( ini.GetChild( "Sec" )->GetAttrs().size(), 3u );
	EXPECT_EQ( ini.GetChildren().size(), 2u );
}

TEST_F( IniFileTest, ReadingMergesWithTheLaterFileWinning )
{
	m_Dir.WriteFile( "a.ini", "[S]\nkey=1\nonlyA=a\n" );
	m_Dir.WriteFile( "b.ini", "[S]\nkey=2\n[T]\nx=y\n" );
	IniFile ini;
	ASSERT_TRUE( ini.ReadFile( m_Dir.VPath( "a.ini" ) ) );
	ASSERT_TRUE( ini.ReadFile( m_Dir.VPath( "b.ini" ) ) );
	CStdString s;
	EXPECT_TRUE( ini.GetValue( "S", "key", s ) ); EXPECT_EQ( s, "2" );
	EXPECT_TRUE( ini.GetValue( "S", "onlyA", s ) ); EXPECT_EQ( s, "a" );
	// The later value replaces the earlier one in place; a key is not held twice.
	EXPECT_EQ( ini.GetChild( "S" )->GetAttrs().count( "key" ), 1u );

	// A missing file changes nothing and says why.
	EXPECT_FALSE( ini.ReadFile( m_Dir.VPath( "missing.ini" ) ) );
	EXPECT_EQ( ini.GetError(), "No such file or directory" );
	EXPECT_TRUE( ini.GetValue( "S", "key", s ) ); EXPECT_EQ( s, "2" );
	EXPECT_TRUE( LogHas( "Reading '" + m_Dir.VPath( "missing.ini" ) + "' failed: No such file or directory" ) ) << Log();
}

TEST_F( IniFileTest, TypedValuesAndMissingOrUnparsableOnes )
{
	IniFile ini;
	ini.SetValue( "S", "int", -12 );
	// Too large for a signed int, so it has to go in and come out as unsigned.
	ini.SetValue( "S", "uns", 4000000000u );
	ini.SetValue( "S", "float", 0.25f );
	ini.SetValue( "S", "bool", true );
	ini.SetValue( "S", "text", "abc" );
	ini.SetValue( "S", "float", 0.5f ); // replaces

	int i = 7; unsigned u = 7; float f = 7; bool b = false; CStdString s;
	EXPECT_TRUE( ini.GetValue( "S", "int", i ) ); EXPECT_EQ( i, -12 );
	EXPECT_TRUE( ini.GetValue( "S", "uns", u ) ); EXPECT_EQ( u, 4000000000u );
	// Floats are stored as text with six decimals.
	EXPECT_TRUE( ini.GetValue( "S", "float", s ) ); EXPECT_EQ( s, "0.500000" );
	EXPECT_TRUE( ini.GetValue( "S", "float", f ) ); EXPECT_EQ( f, 0.5f );
	EXPECT_TRUE( ini.GetValue( "S", "bool", b ) ); EXPECT_TRUE( b );

	// Reset to values that differ from what a wrong success would give, because a failed GetValue
	// must leave its output alone. For bool, text that is no number counts as a success with
	// false.
	i = 7; u = 7; f = 7; b = true;
	EXPECT_FALSE( ini.GetValue( "S", "text", i ) ); EXPECT_EQ( i, 7 );
	EXPECT_FALSE( ini.GetValue( "S", "text", f ) ); EXPECT_EQ( f, 7 );
	EXPECT_TRUE( ini.GetValue( "S", "text", b ) ); EXPECT_FALSE( b ); // not a number: zero
	EXPECT_FALSE( ini.GetValue( "S", "nokey", u ) ); EXPECT_EQ( u, 7u );
	EXPECT_FALSE( ini.GetValue( "NoSection", "int", i ) ); EXPECT_EQ( i, 7 );
}

// A hand-edited file (a theme's BGAnimation.ini, a course's extras) can
// hold numbers no float should carry on with.
TEST_F( IniFileTest, NonFiniteFloatsReadAsMissing )
{
	// "1e39" is an ordinary number as text but exceeds the largest float, about 3.4e38, so it is
	// refused like the infinities.
	for( const char *sValue: { "nan", "-nan", "inf", "-Infinity", "1e39" } )
	{
		IniFile ini;
		ini.SetValue( "S", "f", CStdString( sValue ) );
		float f = 7;
		EXPECT_FALSE( ini.GetValue( "S", "f", f ) ) << sValue;
		EXPECT_EQ( f, 7 ) << sValue;
	}
}

TEST_F( IniFileTest, WritesSectionsAndKeysInByteOrder )
{
	IniFile ini;
	ini.SetValue( "Z", "b", "1" );
	ini.SetValue( "Z", "a", "2" );
	ini.SetValue( "A", "b", "3" );
	ini.SetValue( "A", "a", "4" );
	ini.SetValue( "a", "B", "5" ); // lower case sorts after upper case
	ASSERT_TRUE( ini.WriteFile( m_Dir.VPath( "out.ini" ) ) );
	// Lines end in CR LF whatever the platform, and a blank line closes each section, the last one
	// too.
	EXPECT_EQ( m_Dir.ReadFile( "out.ini" ),
		"[A]\r\na=4\r\nb=3\r\n\r\n"
		"[Z]\r\na=2\r\nb=1\r\n\r\n"
		"[a]\r\nB=5\r\n\r\n" );

	IniFile back;
	ASSERT_TRUE( back.ReadFile( m_Dir.VPath( "out.ini" ) ) );
	CStdString s;
	EXPECT_TRUE( back.GetValue( "Z", "b", s ) ); EXPECT_EQ( s, "1" );

	// A folder that cannot be made: a file is in the way.
	EXPECT_FALSE( ini.WriteFile( m_Dir.VPath( "out.ini/out.ini" ) ) );
	// Matches up to the colon, leaving the reason open.
	EXPECT_TRUE( LogHas( "Writing '" + m_Dir.VPath( "out.ini/out.ini" ) + "' failed: " ) ) << Log();
}

TEST_F( IniFileTest, SectionsCanBeRenamedAndKeysAndSectionsRemoved )
{
	IniFile ini;
	ini.SetValue( "Old", "k", "v" );
	ini.SetValue( "Taken", "k", "w" );

	// Renaming onto a section that exists is refused, so neither one is lost.
	EXPECT_FALSE( ini.RenameSection( "Old", "Taken" ) );
	EXPECT_FALSE( ini.RenameSection( "Missing", "New" ) );
	EXPECT_TRUE( ini.RenameSection( "Old", "New" ) );
	CStdString s;
	EXPECT_FALSE( ini.GetValue( "Old", "k", s ) );
	EXPECT_TRUE( ini.GetValue( "New", "k", s ) ); EXPECT_EQ( s, "v" );
	// The section's own name has to follow the rename, not just the key it is found by.
	EXPECT_EQ( ini.GetChild( "New" )->m_sName, "New" );

	EXPECT_TRUE( ini.DeleteKey( "New", "k" ) );
	EXPECT_FALSE( ini.DeleteKey( "New", "k" ) );
	EXPECT_TRUE( ini.DeleteSection( "Taken" ) );
	EXPECT_FALSE( ini.DeleteSection( "Taken" ) );
	ini.Clear();
	EXPECT_TRUE( ini.GetChildren().empty() );
}

TEST_F( IniFileTest, CoreToolReadsFilesInOrderAndWrites )
{
	m_Dir.WriteFile( "A.ini", "[Sec]\nkey=1\n" );
	m_Dir.WriteFile( "B.ini", "[Sec]\nkey=2\n" );
	const std::string sFiles = ShellQuote( m_Dir.HostPath( "A.ini" ) ) + " " + ShellQuote( m_Dir.HostPath( "B.ini" ) );
	int iExit;
	EXPECT_EQ( RunCoreTool( "ini get " + sFiles + " Sec key", &iExit ), "2\n" );
	EXPECT_EQ( iExit, 0 );
	EXPECT_EQ( RunCoreTool( "ini get " + sFiles + " Sec nokey", &iExit, true ), "no key \"nokey\" in section \"Sec\"\n" );
	EXPECT_EQ( iExit, 1 );

	const std::string sOut = ShellQuote( m_Dir.HostPath( "W.ini" ) );
	// Each round is a separate run of the tool, so a key survives only if the next run reads the
	// file before writing it.
	for( const char *szArgs : { " Z b 1", " Z a 2", " A b 3", " A a 4" } )
	{
		RunCoreTool( "ini set " + sOut + szArgs, &iExit );
		EXPECT_EQ( iExit, 0 );
	}
	EXPECT_EQ( m_Dir.ReadFile( "W.ini" ), "[A]\r\na=4\r\nb=3\r\n\r\n[Z]\r\na=2\r\nb=1\r\n\r\n" );
}
