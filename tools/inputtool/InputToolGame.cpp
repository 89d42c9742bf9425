/*
 * Sets up the small part of the engine that input commands need and answers the input layer's
 * questions from two file-level variables. StartToolGame must succeed before the hooks report a
 * game. Joined sides can change later, since the hooks read the variables at each call.
 */
#include "InputToolGame.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "files/RageFileManager.h"
#include "input/InputHooks.h"
#include <cstdio>

namespace
{
const Game *g_pGame = nullptr;
bool g_bJoined[NUM_PLAYERS] = { false, false };
}

bool StartToolGame( const std::string &sGame )
{
	// Managers that already exist are kept, so a second call only changes the game.
	if( FILEMAN == nullptr )
	{
		FILEMAN = new RageFileManager( "inputtool" );
		FILEMAN->Mount( "dir", "/", "/" );
	}
	if( GAMEMAN == nullptr )
		GAMEMAN = new GameManager;
	g_pGame = GameManager::StringToGame( sGame );
	if( g_pGame == nullptr )
	{
		fprintf( stderr, "unknown game \"%s\"\n", sGame.c_str() );
		return false;
	}
	InputHooks &h = INPUTHOOKS();
	h.GetCurrentGame = [] { return g_pGame; };
	h.IsSideJoined = []( PlayerNumber pn ) { return pn >= 0 && pn < NUM_PLAYERS && g_bJoined[pn]; };
	return true;
}

const Game *ToolGame() { return g_pGame; }
void SetToolSideJoined( int iPlayer, bool bJoined ) { if( iPlayer >= 0 && iPlayer < NUM_PLAYERS ) g_bJoined[iPlayer] = bJoined; }
