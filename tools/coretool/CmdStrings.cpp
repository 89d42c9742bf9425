// String, path, Unicode, regular-expression and CRC-32 helpers from the shell.
#include "CoreTool.h"
#include "core/global.h"
#include "core/RageUtil.h"
#include "core/Regex.h"

#include <cerrno>
#include <climits>

// ["a","","b"], with quotes and backslashes escaped.
static void PrintList( const std::vector<CStdString> &as )
{
	CStdString sOut = "[";
	for( size_t i = 0; i < as.size(); ++i )
	{
		CStdString s = as[i];
		// Backslashes must be doubled before quotes are escaped. For a"b this order gives a\"b;
		// the other way round the backslash added for the quote would be doubled too, giving
		// a\\"b.
		s.Replace( "\\", "\\\\" );
		s.Replace( "\"", "\\\"" );
		// The comma goes before each item but the first, so an empty list prints [] and a single
		// empty string prints [""].
		sOut += (i ? ",\"" : "\"") + s + "\"";
	}
	printf( "%s]\n", sOut.c_str() );
}

static const char *const USAGE_SPLIT = "split TEXT DELIMITER [--drop-empty]";
static int Split( const std::vector<std::string> &args )
{
	if( args.size() < 2 || args.size() > 3 || (args.size() == 3 && args[2] != "--drop-empty") )
		return CoreToolUsage( USAGE_SPLIT );
	std::vector<CStdString> as;
	// The check above lets through no third argument but --drop-empty, so the count alone serves
	// as the flag.
	SplitString( args[0], args[1], as, args.size() == 3 );
	PrintList( as );
	return 0;
}
static CoreToolCommand g_Split( "split", USAGE_SPLIT, Split );

static const char *const USAGE_PATH = "path simplify|fix|ext|basename|dirname|noext|split PATH | path simplify --keep-dot PATH | path setext PATH EXT";
static int Path( const std::vector<std::string> &args )
{
	if( args.size() < 2 )
		return CoreToolUsage( USAGE_PATH );
	// The three-argument forms are tested first. After them any count but 2 is refused, so the
	// remaining branches can rely on a single PATH: "ext a.ogg b" has 3 arguments, matches neither
	// form and gets the usage text.
	const std::string &sOp = args[0];
	// A copy, because SimplifyPath and FixSlashes change their argument in place. PATH comes last
	// in each form except setext, which reads args[1] instead.
	CStdString sPath = args.back();
	if( args.size() == 3 && sOp == "setext" )
		printf( "%s\n", SetExtension( args[1], args[2] ).c_str() );
	else if( args.size() == 3 && sOp == "simplify" && args[1] == "--keep-dot" )
	{
		SimplifyPath( sPath, false );
		printf( "%s\n", sPath.c_str() );
	}
	else if( args.size() != 2 )
		return CoreToolUsage( USAGE_PATH );
	else if( sOp == "simplify" )
	{
		SimplifyPath( sPath );
		printf( "%s\n", sPath.c_str() );
	}
	else if( sOp == "fix" )
	{
		FixSlashes( sPath );
		printf( "%s\n", sPath.c_str() );
	}
	else if( sOp == "ext" )
		printf( "%s\n", GetExtension( sPath ).c_str() );
	else if( sOp == "basename" )
		printf( "%s\n", Basename( sPath ).c_str() );
	else if( sOp == "dirname" )
		printf( "%s\n", Dirname( sPath ).c_str() );
	else if( sOp == "noext" )
		printf( "%s\n", GetFileNameWithoutExtension( sPath ).c_str() );
	else if( sOp == "split" )
	{
		CStdString sDir, sName, sExt;
		SplitPath( sPath, sDir, sName, sExt );
		// Printed as a list so that an empty folder, name or extension still shows.
		PrintList( { sDir, sName, sExt } );
	}
	else
		return CoreToolUsage( USAGE_PATH );
	return 0;
}
static CoreToolCommand g_Path( "path", USAGE_PATH, Path );

static int CharRefs( const std::vector<std::string> &args )
{
	if( args.size() != 1 )
		return CoreToolUsage( "charrefs TEXT" );
	CStdString s = args[0];
	ReplaceNumericCharRefs( s );
	// Written by length, so a NUL byte in the text would not cut the output short as it would with
	// %s.
	fwrite( s.data(), 1, s.size(), stdout );
	printf( "\n" );
	return 0;
}
static CoreToolCommand g_CharRefs( "charrefs", "charrefs TEXT", CharRefs );

static const char *const USAGE_CHARDISPLAY = "chardisplay CODE... (decimal, or hexadecimal after 0x)";
static int CharDisplay( const std::vector<std::string> &args )
{
	if( args.empty() )
		return CoreToolUsage( USAGE_CHARDISPLAY );
	for( const std::string &sCode : args )
	{
		// compare copes with strings shorter than two characters, which simply do not match. Only
		// a lower-case "0x" counts as the prefix.
		const bool bHex = sCode.compare( 0, 2, "0x" ) == 0;
		char *pEnd;
		// strtoul sets errno on overflow but does not clear it on success, so an old value would
		// look like a failure.
		errno = 0;
		const unsigned long iCode = strtoul( sCode.c_str() + (bHex ? 2 : 0), &pEnd, bHex ? 16 : 10 );
		// The whole text must be a number: "0x41" gives 65, while "41x" stops at the x and is
		// refused. Codes are handled in turn, so those before a bad one have already been printed.
		if( sCode.empty() || *pEnd != '\0' || errno != 0 || iCode > 0xFFFF )
			return CoreToolUsage( USAGE_CHARDISPLAY );
		printf( "%s\n", CharDisplayText( (wchar) iCode ).c_str() );
	}
	return 0;
}
static CoreToolCommand g_CharDisplay( "chardisplay", USAGE_CHARDISPLAY, CharDisplay );

static int Utf8( const std::vector<std::string> &args )
{
	if( args.size() != 1 )
		return CoreToolUsage( "utf8 TEXT" );
	for( wchar c : Utf8ToWString( args[0] ) )
		printf( "%s\n", CharDisplayText( c ).c_str() );
	return 0;
}
static CoreToolCommand g_Utf8( "utf8", "utf8 TEXT (the characters it decodes to)", Utf8 );

static int RegexCmd( const std::vector<std::string> &args )
{
	if( args.size() != 2 )
		return CoreToolUsage( "regex PATTERN TEXT" );
	Regex re( args[0] );
	// A bad pattern exits with 2 and a mere mismatch with 1, so a caller can tell them apart.
	if( !re.IsValid() )
	{
		fprintf( stderr, "invalid pattern: %s\n", re.GetError().c_str() );
		return 2;
	}
	std::vector<CStdString> asGroups;
	if( !re.Compare( args[1], asGroups ) )
	{
		printf( "no match\n" );
		return 1;
	}
	printf( "match " );
	PrintList( asGroups );
	return 0;
}
static CoreToolCommand g_Regex( "regex", "regex PATTERN TEXT (exit 1 when it does not match)", RegexCmd );

static int Crc32( const std::vector<std::string> &args )
{
	if( args.size() != 1 )
		return CoreToolUsage( "crc32 TEXT" );
	printf( "%u\n", GetStringCRC32( args[0] ) );
	return 0;
}
static CoreToolCommand g_Crc32( "crc32", "crc32 TEXT", Crc32 );

// True only when all of s is one number in range. An empty string also ends at '\0', hence its own
// test, and "1e999" fails through errno. strtod accepts "inf" and "nan" too.
static bool ParseNumber( const std::string &s, double &fOut )
{
	char *pEnd;
	errno = 0;
	fOut = strtod( s.c_str(), &pEnd );
	return !s.empty() && *pEnd == '\0' && errno == 0;
}

static const char *const USAGE_FMT = "fmt ordinal N... | fmt mmss|mss SECONDS | fmt bytes COUNT";
static int Fmt( const std::vector<std::string> &args )
{
	if( args.size() < 2 )
		return CoreToolUsage( USAGE_FMT );
	const std::string &sOp = args[0];
	// Results are collected and printed after the loop, so one bad argument means no partial
	// output.
	std::vector<CStdString> asOut;
	for( size_t i = 1; i < args.size(); ++i )
	{
		double f;
		if( !ParseNumber( args[i], f ) )
			return CoreToolUsage( USAGE_FMT );
		// The range tests come before the cast, because converting an out-of-range double to an
		// integer is undefined. Comparing with the cast value rejects fractions: 21 passes, 2.5
		// falls through to the usage text. "bytes" works the same way, with a limit just under
		// 2^64 (about 1.845e19). "inf" and "nan" fail both range tests.
		if( sOp == "ordinal" && f >= INT_MIN && f <= INT_MAX && f == (int) f )
			asOut.push_back( OrdinalString( (int) f ) );
		else if( sOp == "mmss" )
			asOut.push_back( SecondsToMMSSMsMs( (float) f ) );
		else if( sOp == "mss" )
			asOut.push_back( SecondsToMSSMsMs( (float) f ) );
		else if( sOp == "bytes" && f >= 0 && f < 1.8e19 && f == (uint64_t) f )
			asOut.push_back( FormatByteCount( (uint64_t) f ) );
		else
			return CoreToolUsage( USAGE_FMT );
	}
	printf( "%s\n", JoinStrings( " ", asOut ).c_str() );
	return 0;
}
static CoreToolCommand g_Fmt( "fmt", USAGE_FMT, Fmt );
