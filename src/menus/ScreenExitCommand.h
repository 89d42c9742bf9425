#ifndef SCREEN_EXIT_COMMAND_H
#define SCREEN_EXIT_COMMAND_H

// Hands the machine to another program and quits: "ExecPath" is started
// with "ExecParams" when the operator's "AllowedExitCommands" lists it.

#include "core/global.h"
#include "engine/Screen.h"

class ScreenExitCommand: public Screen
{
public:
	explicit ScreenExitCommand( const CStdString &sName );
};

#endif
