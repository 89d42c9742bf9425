// The subcommands of nettool, one line each; every command's code lives in
// its own Cmd*.cpp.
#include "CoreTool.h"
#include "NetTool.h"

static CoreToolCommand g_Pack( "pack", PACK_USAGE, PackCommand );
