// Every nettool subcommand: one line each.
#include "NetCommands.h"

// Registers the server, fetch and pack subcommands, pairing each name and help text with its
// handler. The macro also declares the handler, so its definition elsewhere must match that
// signature and not be static.
NET_TOOL_COMMAND( g_Server, "server", "server [--port P] [--name N] [--wait S] [--quiet]   runs the LAN server headless at 60 updates/s, printing every frame received and sent, decoded", NetServerCommand );
NET_TOOL_COMMAND( g_Fetch, "fetch", "fetch URL [--dir DIR]   fetches a page (printing its links) or saves a zip into DIR/Packages/, printing each status", NetFetchCommand );
NET_TOOL_COMMAND( g_Pack, "pack", "pack check ZIP | pack install ZIP [--root DIR] | pack list [--root DIR]   checks a user pack as the machine would (the error, or where it would mount), installs it, or lists the installed packs", PackCommand );
