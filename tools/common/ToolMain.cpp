#include "CoreTool.h"
#include "ConsoleLog.h"
#include <cstdio>
#include <map>
#include <string>
#include <cstring>

namespace
{
struct Entry { std::string sUsage; CoreToolFn fn; };
std::map<std::string, Entry> &Commands()
{
	static std::map<std::string, Entry> m;
	return m;
}
}

CoreToolCommand::CoreToolCommand( const char *szName, const char *szUsage, CoreToolFn fn )
{
	Commands()[szName] = Entry{ szUsage, fn };
}

static const char *g_szProgram = "coretool";

// Every tool has the log the engine's code writes its warnings to (a tool
// loads the same files, and a warning with no log would crash it): standard
// error, unless a command sets up a log of its own.
static ConsoleLog g_ConsoleLog;

int CoreToolUsage( const char *szUsage )
{
	fprintf( stderr, "usage: %s %s\n", g_szProgram, szUsage );
	return 2;
}

int main( int argc, char *argv[] )
{
	const char *szSlash = strrchr( argv[0], '/' );
	g_szProgram = szSlash ? szSlash + 1 : argv[0];
	if( argc < 2 || std::string(argv[1]) == "help" || std::string(argv[1]) == "--help" )
	{
		printf( "usage: %s COMMAND [ARGS...]\n", g_szProgram );
		for( auto &c : Commands() )
			printf( "  %s\n", c.second.sUsage.c_str() );
		return argc < 2 ? 2 : 0;
	}
	auto it = Commands().find( argv[1] );
	if( it == Commands().end() )
	{
		fprintf( stderr, "%s: unknown command \"%s\" (try \"%s help\")\n", g_szProgram, argv[1], g_szProgram );
		return 2;
	}
	std::vector<std::string> args( argv + 2, argv + argc );
	return it->second.fn( args );
}
