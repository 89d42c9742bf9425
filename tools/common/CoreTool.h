#ifndef CORE_TOOL_H
#define CORE_TOOL_H

// Front end of the developer tools (coretool, charttool, ...): each source
// file of a tool registers its subcommands with a static CoreToolCommand;
// `<tool> help` lists them.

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
