#include "core/global.h"
#include "themes/Font.h"
#include "core/RageException.h"
#include "core/RageUtil.h"
#include "core/Regex.h"
#include <algorithm>

CStdString Font::FontNameFromPath( const CStdString &sPath )
{
	CStdString s = Basename( sPath );

	static const Regex reExtension( "\\....$" );
	if( reExtension.Compare( s ) )
		s = s.Left( (int) s.size() - 4 );

	// Resolution tag, frame grid, texture hints, page name: each trailing.
	static const Regex aTrailing[] = {
		Regex( "( \\(res [0-9]+x[0-9]+\\))$" ),
		Regex( "( [0-9]+x[0-9]+)$" ),
		Regex( "( \\([^\\)]+\\))$" ),
		Regex( "( \\[.+\\])$" ),
	};
	for( const Regex &re: aTrailing )
	{
		std::vector<CStdString> asMatches;
		if( re.Compare( s, asMatches ) && !asMatches.empty() )
			s = s.Left( (int) (s.size() - asMatches[0].size()) );
	}

	TrimRight( s, "\r\n\t " );
	if( s.empty() )
		RageFatalError( "Can't parse font filename \"%s\"", sPath.c_str() );
	s.MakeLower();
	return s;
}

static CStdString FontNameOfCandidate( const CStdString &sPath )
{
	// A redirect stands for the font it names under its own name, but the
	// extension rule only strips three letters.
	if( GetExtension( sPath ).EqualsNoCase( "redir" ) )
		return Font::FontNameFromPath( sPath.Left( (int) sPath.size() - 6 ) );
	return Font::FontNameFromPath( sPath );
}

void Font::KeepSameFont( std::vector<CStdString> &asPaths, const CStdString &sPath )
{
	const CStdString sName = FontNameOfCandidate( sPath );
	asPaths.erase( std::remove_if( asPaths.begin(), asPaths.end(),
		[&sName]( const CStdString &s ) { return !FontNameOfCandidate( s ).EqualsNoCase( sName ); } ), asPaths.end() );
}
