/*
 * Keeps the process arguments in one list and answers option look-ups from it.
 * SetCommandlineArguments has to run first: until then the list is empty and a look-up finds
 * nothing. SplitCommandLine stands apart, turning a text into a list of its own without touching
 * the stored one.
 */
#include "core/global.h"
#include "core/CommandLine.h"

// Written once at start-up, before any other thread runs; read-only after.
static std::vector<CStdString> g_asArgv;

void SetCommandlineArguments( int argc, const char *const *argv )
{
	g_asArgv.assign( argv, argv + argc );
}

const std::vector<CStdString> &GetCommandlineArguments()
{
	return g_asArgv;
}

bool GetCommandArgument( const CStdString &sName, CStdString *psValue, int iIndex )
{
	const CStdString sOption = "--" + sName;
	for( size_t i = 1; i < g_asArgv.size(); ++i )
	{
		const CStdString &sArg = g_asArgv[i];
		const size_t iEquals = sArg.find( '=' );
		if( !sArg.substr( 0, iEquals ).EqualsNoCase( sOption ) )
			continue;
		// Counts matches down: with iIndex 1 the first match is skipped and the second is taken.
		if( iIndex-- > 0 )
			continue;
		if( psValue )
			*psValue = iEquals == CStdString::npos ? CStdString() : sArg.substr( iEquals + 1 );
		return true;
	}
	return false;
}

std::vector<CStdString> SplitCommandLine( const CStdString &sLine )
{
	std::vector<CStdString> asArgs;
	size_t i = 0;
	while( i < sLine.size() )
	{
		CStdString sArg;
		while( i < sLine.size() && sLine[i] != ' ' )
		{
			// A quote may open inside a word: a"b c"d becomes the single argument ab cd.
			if( sLine[i] == '"' )
			{
				const size_t iClose = sLine.find( '"', i + 1 );
				const size_t iEnd = iClose == CStdString::npos ? sLine.size() : iClose;
				sArg.append( sLine, i + 1, iEnd - i - 1 );
				i = iClose == CStdString::npos ? sLine.size() : iClose + 1;
				continue;
			}
			sArg += sLine[i++];
		}
		asArgs.push_back( sArg );
		if( i < sLine.size() )
			++i; // the separating space
	}
	return asArgs;
}
