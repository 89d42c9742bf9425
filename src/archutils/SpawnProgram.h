#ifndef SPAWN_PROGRAM_H
#define SPAWN_PROGRAM_H

// Starts another program directly, without a shell and without waiting for
// it: nothing in the path or the arguments is expanded or interpreted.

#include "core/global.h"
#include <vector>

namespace SpawnProgram
{
	// Words separated by blanks; double quotes group words (and are
	// dropped), a backslash before a double quote inside them stands for
	// the quote itself. Nothing else is special.
	std::vector<CStdString> SplitArguments( const CStdString &sText );

	// True when sPath is absolute and one of the ","-separated entries of
	// sAllowed (blanks around an entry are ignored).
	bool IsAllowed( const CStdString &sPath, const CStdString &sAllowed );

	// Starts sPath with argv[0] = sPath followed by asArgs, in a process
	// group of its own. False, with the reason, when it could not start.
	bool Start( const CStdString &sPath, const std::vector<CStdString> &asArgs, CStdString *psError = nullptr );
}

#endif
