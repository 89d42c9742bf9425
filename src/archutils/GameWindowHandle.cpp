/*
 * Holds one atomic function pointer that supplies the window handle; a lookup clears the output
 * first and succeeds only with display and window both set.
 */
#include "core/global.h"
#include "archutils/GameWindowHandle.h"

#include <atomic>

namespace
{
std::atomic<GetGameWindowFn> g_pGetGameWindow { nullptr };
}

void SetGetGameWindowFn( GetGameWindowFn pFn )
{
	g_pGetGameWindow.store( pFn );
}

bool GetGameWindow( GameWindowHandle &out )
{
	GetGameWindowFn pFn = g_pGetGameWindow.load();
	out = GameWindowHandle();
	return pFn != nullptr && pFn( out ) && out.m_pDisplay != nullptr && out.m_iWindow != 0;
}
