#ifndef CURRENT_GAME_H
#define CURRENT_GAME_H

// The game being played, as the theme services see it. The game state sits
// above the themes and installs the look-up once it exists; until then no
// game is current.

#include "core/global.h"

class Game;

class CurrentGame
{
public:
	typedef const Game *(*GetFn)();
	static void SetFn( GetFn pfn ); // null uninstalls
	// Null while no game is current.
	static const Game *Get();
};

#endif
