#ifndef NET_COMMANDS_H
#define NET_COMMANDS_H

// nettool's subcommands, one file each, listed in CmdTable.cpp.

#include "CoreTool.h"

// Declares a subcommand's function and registers it, in one line.
#define NET_TOOL_COMMAND( var, name, usage, fn ) \
	int fn( const std::vector<std::string> &args ); \
	static CoreToolCommand var( name, usage, fn )

#endif
