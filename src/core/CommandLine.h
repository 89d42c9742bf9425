#ifndef COMMAND_LINE_H
#define COMMAND_LINE_H

// The program's arguments, kept for the whole run: "--name" or "--name=value".

#include "core/global.h"

// Keeps a copy of the arguments; argv[0] is the program path.
void SetCommandlineArguments( int argc, const char *const *argv );
// Every argument kept, the program path first.
const std::vector<CStdString> &GetCommandlineArguments();
// Finds the iIndex-th (0 = first) argument after the program path whose part
// before the first "=" is "--" + sName, ignoring ASCII case.  On success the
// text after that "=" ("" when there is none) goes to psValue, which may be
// null.
bool GetCommandArgument( const CStdString &sName, CStdString *psValue = nullptr, int iIndex = 0 );

// Splits one command-line text into arguments: spaces separate (two in a row
// give an empty argument), double quotes group words and are removed, and an
// unmatched quote runs to the end of the text.
std::vector<CStdString> SplitCommandLine( const CStdString &sLine );

#endif
