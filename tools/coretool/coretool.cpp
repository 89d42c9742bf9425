/*
 * Dispatches a shell command line to a subcommand that some source file of the tool registered
 * before main starts. The first argument picks the table entry, the rest go to its function, and
 * that function's result becomes the exit code.
 */
#include "CoreTool.h"
#include <cstdio>
#include <map>
#include <string>

namespace
{
struct Entry { std::string sUsage; CoreToolFn fn; };
std::map<std::string, Entry> &Commands()
{
	// Built on first use, because the registering constructors run during static initialization,
	// whose order across source files the language leaves open.
	static std::map<std::string, Entry> m;
	return m;
}
}

CoreToolCommand::CoreToolCommand( const char *szName, const char *szUsage, CoreToolFn fn )
{
	Commands()[szName] = Entry{ szUsage, fn };
}

int CoreToolUsage( const char *szUsage )
{
	fprintf( stderr, "usage: coretool %s\n", szUsage );
	return 2;
}

int main( int argc, char *argv[] )
{
	if( argc < 2 || std::string(argv[1]) == "help" || std::string(argv[1]) == "--help" )
	{
		printf( "usage: coretool COMMAND [ARGS...]\n" );
		for( auto &c : Commands() )
			printf( "  %s\n", c.second.sUsage.c_str() );
		return argc < 2 ? 2 : 0;
	}
	auto it = Commands().find( argv[1] );
	if( it == Commands().end() )
	{
		fprintf( stderr, "coretool: unknown command \"%s\" (try \"coretool help\")\n", argv[1] );
		return 2;
	}
	std::vector<std::string> args( argv + 2, argv + argc );
	return it->second.fn( args );
}
