/*
 * Splits a command line into words, checks a path against a list and launches a program. The three
 * steps are independent: Start does not consult IsAllowed, so a caller that wants the list applied
 * must ask first.
 */
#include "core/global.h"
#include "archutils/SpawnProgram.h"
#include "core/RageUtil.h"
#include <cerrno>
#include <cstring>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

extern char **environ;

std::vector<CStdString> SpawnProgram::SplitArguments( const CStdString &sText )
{
	std::vector<CStdString> asOut;
	CStdString sWord;
	bool bInWord = false, bQuoted = false;
	for( size_t i = 0; i < sText.size(); ++i )
	{
		const char c = sText[i];
		if( bQuoted )
		{
			if( c == '\\' && i + 1 < sText.size() && sText[i + 1] == '"' )
				sWord += sText[++i];
			else if( c == '"' )
				bQuoted = false;
			else
				sWord += c;
			continue;
		}
		if( c == ' ' || c == '\t' || c == '\n' || c == '\r' )
		{
			if( bInWord )
				asOut.push_back( sWord );
			sWord = "";
			bInWord = false;
			continue;
		}
		// Set before the quote is looked at, so "" yields an empty argument. The text a "b c"d ""
		// gives three words: a, b cd and an empty one.
		bInWord = true;
		if( c == '"' )
			bQuoted = true;
		else
			sWord += c;
	}
	// The last word has no blank after it; one with an unclosed quote is kept too.
	if( bInWord )
		asOut.push_back( sWord );
	return asOut;
}

bool SpawnProgram::IsAllowed( const CStdString &sPath, const CStdString &sAllowed )
{
	if( sPath.empty() || sPath[0] != '/' )
		return false;
	std::vector<CStdString> asAllowed;
	split( sAllowed, ",", asAllowed, true );
	for( CStdString s: asAllowed )
	{
		TrimLeft( s );
		TrimRight( s );
		if( s == sPath )
			return true;
	}
	return false;
}

bool SpawnProgram::Start( const CStdString &sPath, const std::vector<CStdString> &asArgs, CStdString *psError )
{
	std::vector<char *> argv;
	// argv only borrows these strings, so sPath and asArgs must stay unchanged until posix_spawn
	// returns.
	argv.push_back( const_cast<char *>( sPath.c_str() ) );
	for( const CStdString &s: asArgs )
		argv.push_back( const_cast<char *>( s.c_str() ) );
	argv.push_back( nullptr );

	posix_spawnattr_t attr;
	posix_spawnattr_init( &attr );
	// A group of its own, and default signal handling: the program outlives
	// this one and does not inherit its handlers' blocked signals.
	sigset_t none;
	sigemptyset( &none );
	posix_spawnattr_setsigmask( &attr, &none );
	posix_spawnattr_setpgroup( &attr, 0 );
	posix_spawnattr_setflags( &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK );

	pid_t pid;
	// posix_spawn returns the error code itself, so the message comes from iErr and not from
	// errno.
	const int iErr = posix_spawn( &pid, sPath.c_str(), nullptr, &attr, argv.data(), environ );
	posix_spawnattr_destroy( &attr );
	if( iErr != 0 )
	{
		if( psError )
			*psError = strerror( iErr );
		return false;
	}
	return true;
}
