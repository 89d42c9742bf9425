/*
 * Passes requests from the game state on to cards, lamps, note skins, clock and screens through
 * pointers that those layers install. Each setter replaces the earlier pointer, and the forwarding
 * functions test theirs before calling, so the order of start-up doesn't matter to their callers.
 * The getters for cards and lamps return the bare pointer, which is null until one is set, so
 * callers must test it. Nothing here owns or deletes the installed objects.
 */
#include "core/global.h"
#include "gamestate/GameStateServices.h"
#include "core/RageLog.h"

static MemoryCardAccess *g_pCards = nullptr;
static LightsAccess *g_pLights = nullptr;
static GameStateServices::ReloadNoteSkinsFn g_pReloadNoteSkins = nullptr;
static GameStateServices::MusicClockFn g_pMusicClock = nullptr;
static GameStateServices::RestartPadsIfAskedFn g_pRestartPads = nullptr;

void GameStateServices::SetMemoryCards( MemoryCardAccess *p ) { g_pCards = p; }
MemoryCardAccess *GameStateServices::GetMemoryCards() { return g_pCards; }
void GameStateServices::SetLights( LightsAccess *p ) { g_pLights = p; }
LightsAccess *GameStateServices::GetLights() { return g_pLights; }
void GameStateServices::SetReloadNoteSkinsFn( ReloadNoteSkinsFn fn ) { g_pReloadNoteSkins = fn; }
void GameStateServices::ReloadNoteSkins( const Game *pGame )
{
	if( g_pReloadNoteSkins )
		g_pReloadNoteSkins( pGame );
}
void GameStateServices::SetMusicClockFn( MusicClockFn fn ) { g_pMusicClock = fn; }
void GameStateServices::SetMusicClock( float fSeconds, float fBeat )
{
	if( g_pMusicClock )
		g_pMusicClock( fSeconds, fBeat );
}

void GameStateServices::SetRestartPadsIfAskedFn( RestartPadsIfAskedFn fn ) { g_pRestartPads = fn; }
void GameStateServices::RestartPadsIfAsked()
{
	if( g_pRestartPads )
		g_pRestartPads();
}

GameStateServices::FlowHooks &GameStateServices::Flow()
{
	// Built on the first call, so hooks can be installed even from another file's static
	// initialization.
	static FlowHooks hooks;
	return hooks;
}

void GameStateServices::SystemMessage( const CStdString &sMessage )
{
	LOG->Trace( "%s", sMessage.c_str() );
	if( Flow().SystemMessage )
		Flow().SystemMessage( sMessage );
}

GameStateServices::TopScreenType GameStateServices::GetTopScreenType()
{
	return Flow().GetTopScreenType ? Flow().GetTopScreenType() : TOP_SCREEN_NONE;
}
