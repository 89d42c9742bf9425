#ifndef COMMAND_H
#define COMMAND_H

// Command text as themes write it: commands separated by ";" (empty pieces
// dropped), arguments by "," (empty ones kept); the first argument names the
// command. "diffuse,1,0,0,1;linear,0.5;x,100" is three commands.

#include "core/global.h"
#include <vector>

class Command
{
public:
	// One argument, read as text, number or truth value on demand. Numbers
	// are Lua expressions ("SCREEN_WIDTH/2"), evaluated at every read.
	struct Arg
	{
		CStdString s;
		operator CStdString() const; // "@expr" gives the expression's value
		operator float() const;
		operator int() const;  // truncated towards zero
		operator bool() const; // not 0
	};

	void Load( const CStdString &sCommand );
	// The first argument in lower case; "" when there is none.
	CStdString GetName() const;
	// An empty text past the end.
	Arg GetArg( unsigned iIndex ) const;
	CStdString ToString() const;

	std::vector<CStdString> m_vsArgs;
};

struct Commands
{
	std::vector<Command> v;
};

void ParseCommands( const CStdString &sCommands, Commands &vOut );
Commands ParseCommands( const CStdString &sCommands );

// For users of Command that find too few arguments: warns (once per command
// text) that iMaxIndexAccessed + 1 were expected.
void WarnIncorrectArgCount( const Command &command, int iMaxIndexAccessed );

#endif
