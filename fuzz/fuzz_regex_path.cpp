// The regular-expression, path, split and Unicode helpers on arbitrary input:
// the bytes before the first newline are a pattern (and a delimiter), the rest
// the text.  Beyond not crashing, the helpers must keep their invariants.
#include "core/global.h"
#include "core/RageUtil.h"
#include "core/Regex.h"

#include <cstdint>

// Traps in every build, unlike assert, which NDEBUG removes. The do-while makes it one statement,
// so it can follow an unbraced if or for.
#define CHECK( cond ) do { if( !(cond) ) __builtin_trap(); } while(0)

static void CheckRegex( const CStdString &sPattern, const CStdString &sText )
{
	Regex re( sPattern );
	CHECK( re.IsValid() == re.GetError().empty() );
	std::vector<CStdString> asGroups;
	const bool bMatch = re.Compare( sText, asGroups );
	// Both overloads must agree, a broken pattern must match nothing, and a group, being a piece
	// of the text, cannot be longer than it.
	CHECK( bMatch == re.Compare( sText ) );
	CHECK( re.IsValid() || !bMatch );
	for( const CStdString &s : asGroups )
		CHECK( s.size() <= sText.size() );
}

static void CheckPath( const CStdString &sPath )
{
	for( bool bRemoveLeadingDot : { true, false } )
	{
		CStdString s = sPath;
		SimplifyPath( s, bRemoveLeadingDot );
		CStdString sAgain = s;
		// A simplified path must already be final: a second pass may change nothing.
		SimplifyPath( sAgain, bRemoveLeadingDot );
		CHECK( sAgain == s );
		CHECK( s.find( "//" ) == CStdString::npos );
	}

	CStdString sDir, sName, sExt;
	SplitPath( sPath, sDir, sName, sExt );
	CHECK( sDir + sName + sExt == sPath );
	const CStdString sExtension = GetExtension( sPath );
	// A path without an extension is left out, as setting an empty one need not give the path
	// back.
	if( !sExtension.empty() )
		CHECK( SetExtension( sPath, sExtension ) == sPath );
	CHECK( Basename( sPath ).size() <= sPath.size() );
	Dirname( sPath );
	GetFileNameWithoutExtension( sPath );
}

static void CheckText( const CStdString &sDelim, const CStdString &sText )
{
	std::vector<CStdString> asPieces;
	SplitString( sText, sDelim, asPieces, false );
	// Joining can only restore the text if empty pieces are kept: "a,,b" must split at "," into
	// "a", "" and "b".
	if( !sDelim.empty() )
		CHECK( JoinStrings( sDelim, asPieces ) == sText );

	const CStdStringW sWide = Utf8ToWString( sText );
	// Compared as wide text, because malformed bytes in the input need not survive the first
	// decoding.
	CHECK( Utf8ToWString( WStringToUtf8( sWide ) ) == sWide );

	CStdString sRefs = sText;
	ReplaceNumericCharRefs( sRefs );
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size )
{
	const CStdString sInput( (const char *) data, size );
	const size_t iNewline = sInput.find( '\n' );
	const CStdString sPattern = sInput.substr( 0, iNewline );
	const CStdString sText = iNewline == CStdString::npos ? CStdString() : sInput.substr( iNewline + 1 );

	CheckRegex( sPattern, sText );
	CheckPath( sText );
	// The delimiter is at most two bytes: the pattern "ab+c" splits at "ab".
	CheckText( sPattern.Left( 2 ), sText );
	return 0;
}
