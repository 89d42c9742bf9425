#ifndef NET_TOOL_H
#define NET_TOOL_H

// The commands nettool's table registers.

#include <string>
#include <vector>

// User packs (CmdPack.cpp).
extern const char *const PACK_USAGE;
int PackCommand( const std::vector<std::string> &args );

#endif
