#ifndef INPUT_TOOL_GAME_H
#define INPUT_TOOL_GAME_H

// What the key-map, code and lights commands need of the engine: the host's
// files at "/", the game manager, and a current game (and joined sides) in
// the input layer's game-state hooks, as the game state would fill them.

#include "core/global.h"
#include <string>

class Game;

// False, with a message, for an unknown game name.
bool StartToolGame( const std::string &sGame );
const Game *ToolGame();
void SetToolSideJoined( int iPlayer, bool bJoined );

#endif
