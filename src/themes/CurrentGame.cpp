/*
 * Forwards the question to one installed function pointer, answering null without one.
 */
#include "core/global.h"
#include "themes/CurrentGame.h"

static CurrentGame::GetFn g_pfnCurrentGame = nullptr;

void CurrentGame::SetFn( GetFn pfn )
{
	g_pfnCurrentGame = pfn;
}

const Game *CurrentGame::Get()
{
	return g_pfnCurrentGame ? g_pfnCurrentGame() : nullptr;
}
