#ifndef CORE_TOOL_H
#define CORE_TOOL_H

// Developer tool exposing the core library's operations from a shell.
// Each source file of the tool registers its subcommands with a static
// CoreToolCommand; `coretool help` lists them.

#include <string>
#include <vector>

typedef int (*CoreToolFn)( const std::vector<std::string> &args );

struct CoreToolCommand
{
	CoreToolCommand( const char *szName, const char *szUsage, CoreToolFn fn );
};

// Prints a usage error for the running subcommand and returns the exit code 2.
int CoreToolUsage( const char *szUsage );

#endif
