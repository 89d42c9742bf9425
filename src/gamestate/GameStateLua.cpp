// The Lua singleton "GAMESTATE": the script hooks that act on the top
// screen (song position, the steps of the playfields, the end of the song)
// and the screen identifier and input mode that gameplay keeps for scripts.

#include "core/global.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include "themes/LuaBinding.h"
#include "themes/LuaManager.h"
#include <cmath>

namespace
{
GameState::ScriptHooks &Hooks()
{
	static GameState::ScriptHooks h;
	return h;
}

// A number argument, or false (nothing done) for what is none.
bool Number( lua_State *L, int i, double &fOut )
{
	if( !lua_isnumber( L, i ) )
		return false;
	fOut = lua_tonumber( L, i );
	return std::isfinite( fOut );
}

void SeekTo( GameState *p, float fSeconds )
{
	const Song *pSong = p->m_pCurSong;
	// The position is set just before the second, so the notes on it are
	// still ahead when the music comes back.
	if( pSong )
		p->UpdateSongPosition( fSeconds - 0.005f, pSong->m_Timing );
	if( Hooks().pfnSetSongPosition )
		Hooks().pfnSetSongPosition( fSeconds );
}

int SetSongPosition( GameState *p, lua_State *L )
{
	double f;
	if( Number( L, 1, f ) )
		SeekTo( p, (float) f );
	return 0;
}
int SetSongBeat( GameState *p, lua_State *L )
{
	double f;
	const Song *pSong = p->m_pCurSong;
	if( pSong && Number( L, 1, f ) )
		SeekTo( p, pSong->GetElapsedTimeFromBeat( (float) f ) );
	return 0;
}
int ReloadSteps( GameState *, lua_State * )
{
	if( Hooks().pfnReloadSteps )
		Hooks().pfnReloadSteps();
	return 0;
}
int UnloadSteps( GameState *, lua_State *L )
{
	double f;
	if( Number( L, 1, f ) && Hooks().pfnUnloadSteps )
		Hooks().pfnUnloadSteps( (int) f );
	return 0;
}
int FinishSong( GameState *, lua_State * )
{
	if( Hooks().pfnFinishSong )
		Hooks().pfnFinishSong();
	return 0;
}
int GetScreenID( GameState *p, lua_State *L ) { lua_pushnumber( L, p->m_iScreenID ); return 1; }
int SetScreenID( GameState *p, lua_State *L ) { double f; if( Number( L, 1, f ) ) p->m_iScreenID = (int) f; return 0; }
int GetInputMode( GameState *p, lua_State *L ) { lua_pushnumber( L, p->m_iInputMode ); return 1; }
int SetInputMode( GameState *p, lua_State *L ) { double f; if( Number( L, 1, f ) ) p->m_iInputMode = (int) f; return 0; }

const LuaMethod<GameState> g_GameStateMethods[] = {
	{ "SetSongPosition", SetSongPosition }, { "SetSongBeat", SetSongBeat }, { "ReloadSteps", ReloadSteps },
	{ "UnloadSteps", UnloadSteps }, { "FinishSong", FinishSong },
	{ "GetScreenID", GetScreenID }, { "SetScreenID", SetScreenID },
	{ "GetInputMode", GetInputMode }, { "SetInputMode", SetInputMode },
	{ nullptr, nullptr }
};

bool IsCurrent( const GameState *p ) { return p != nullptr && p == GAMESTATE; }
const bool g_bLiveCheck = ( LuaBinding<GameState>::SetLiveCheck( &IsCurrent ), true );
}

void GameState::SetScriptHooks( const ScriptHooks &hooks ) { Hooks() = hooks; }

void GameState::PublishLua()
{
	if( !LUA )
		return;
	lua_State *L = LUA->Get();
	LuaBinding<GameState>::PublishSingleton( L );
	LUA->Release( L );
}

REGISTER_LUA_SINGLETON_CLASS( GameState, g_GameStateMethods, "GAMESTATE", GAMESTATE )
