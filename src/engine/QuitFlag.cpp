/*
 * Holds one atomic flag that stays set until it is cleared.
 */
#include "core/global.h"
#include "engine/QuitFlag.h"
#include <atomic>

static std::atomic<bool> g_bQuit( false );

void RequestQuit()
{
	g_bQuit = true;
}

bool IsQuitRequested()
{
	return g_bQuit;
}

void ClearQuitRequest()
{
	g_bQuit = false;
}
