// charttool enum/grade/notetype/finer48: the enumeration name tables.
#include "CoreTool.h"
#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/Grade.h"
#include "charts/NoteTypes.h"
#include "core/PlayerNumber.h"
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// One enumeration in a form that does not depend on its type: both conversions go through int, so
// PrintEnum can serve every entry of the table.
struct EnumEntry
{
	const char *szName;
	CStdString (*ToString)( int );
	int (*FromString)( const CStdString & );
};

// ENUM_ENTRY( Grade ) gives the name "Grade" and calls GradeToString and StringToGrade, so a type
// listed below needs both functions. The lambdas capture nothing, which lets them convert to the
// plain function pointers of EnumEntry.
#define ENUM_ENTRY( X ) { #X, []( int i ) { return X##ToString( (X) i ); }, []( const CStdString &s ) { return (int) StringTo##X( s ); } }
const EnumEntry g_Enums[] = {
	ENUM_ENTRY( Difficulty ),
	ENUM_ENTRY( CourseDifficulty ),
	ENUM_ENTRY( PlayMode ),
	ENUM_ENTRY( TapNoteScore ),
	ENUM_ENTRY( HoldNoteScore ),
	ENUM_ENTRY( RadarCategory ),
	ENUM_ENTRY( SortOrder ),
	ENUM_ENTRY( RankingCategory ),
	ENUM_ENTRY( GoalType ),
	ENUM_ENTRY( Stage ),
	ENUM_ENTRY( StyleType ),
	ENUM_ENTRY( MemoryCardState ),
	ENUM_ENTRY( EditMode ),
	ENUM_ENTRY( NoteType ),
	ENUM_ENTRY( PlayerNumber ),
	ENUM_ENTRY( Grade ),
};
#undef ENUM_ENTRY

const char *const ENUM_USAGE = "enum [--parse] ENUM VALUE...   (names of values, or values of names with --parse)";

// Prints one line per value: its name, or with bParse the value of a name.
int PrintEnum( const EnumEntry &e, bool bParse, const std::vector<std::string> &args, size_t iFirst )
{
	for( size_t i = iFirst; i < args.size(); ++i )
	{
		if( bParse )
			printf( "%d\n", e.FromString( args[i] ) );
		else
			printf( "%s\n", e.ToString( atoi( args[i].c_str() ) ).c_str() );
	}
	return 0;
}

int Enum( const std::vector<std::string> &args )
{
	const bool bParse = !args.empty() && args[0] == "--parse";
	const size_t iEnum = bParse ? 1 : 0;
	// At least one value must follow the name: "Grade 3" has two arguments and passes, "--parse
	// Grade" has two as well but is refused, since iEnum is then 1.
	if( args.size() <= iEnum + 1 )
		return CoreToolUsage( ENUM_USAGE );
	// Names are compared without regard to case, so "grade" finds Grade.
	for( const EnumEntry &e : g_Enums )
		if( CStdString( args[iEnum] ).EqualsNoCase( e.szName ) )
			return PrintEnum( e, bParse, args, iEnum + 1 );
	fprintf( stderr, "unknown enumeration \"%s\"\n", args[iEnum].c_str() );
	return 2;
}

int GradeCmd( const std::vector<std::string> &args )
{
	std::vector<std::string> a = args;
	// Puts the enumeration's name where Enum expects it: "--parse X" becomes "--parse Grade X",
	// and "3" becomes "Grade 3". With no arguments, "Grade" stands alone and Enum answers with its
	// usage text.
	a.insert( a.begin() + (!a.empty() && a[0] == "--parse" ? 1 : 0), "Grade" );
	return Enum( a );
}

int NoteTypeCmd( const std::vector<std::string> &args )
{
	if( args.empty() )
		return CoreToolUsage( "notetype ROW..." );
	// Each argument is a row number, not a beat; text that is not a number counts as row 0.
	for( const std::string &s : args )
		printf( "%s\n", NoteTypeToString( GetNoteType( atoi( s.c_str() ) ) ).c_str() );
	return 0;
}

int Finer48( const std::vector<std::string> &args )
{
	if( args.empty() )
		return CoreToolUsage( "finer48 ROW..." );
	for( const std::string &s : args )
		printf( "%d\n", IsNoteFinerThan48th( atoi( s.c_str() ) ) ? 1 : 0 );
	return 0;
}
}

static CoreToolCommand g_Enum( "enum", ENUM_USAGE, Enum );
static CoreToolCommand g_Grade( "grade", "grade [--parse] VALUE...", GradeCmd );
static CoreToolCommand g_NoteType( "notetype", "notetype ROW...   (the note type of each row)", NoteTypeCmd );
static CoreToolCommand g_Finer48( "finer48", "finer48 ROW...   (1 when the row is finer than 48ths)", Finer48 );
