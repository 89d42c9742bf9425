// The Lua class "ScreenGameplay": pausing and the life of a player's meter,
// besides every method of "ActorFrame" and "Actor".

#include "core/global.h"
#include "gameplay/ScreenGameplay.h"
#include "themes/LuaBinding.h"
#include <cmath>

void ScreenGameplay::PushSelf( lua_State *L )
{
	LuaBinding<ScreenGameplay>::PushSelf( L, this );
}

namespace
{
// The player of argument i, or PLAYER_INVALID for what names none (not a
// number, NaN, out of range): a script's bad player does nothing rather than
// index past the players.
PlayerNumber ArgPlayer( lua_State *L, int i )
{
	if( !lua_isnumber( L, i ) )
		return PLAYER_INVALID;
	const double f = lua_tonumber( L, i );
	if( !std::isfinite( f ) )
		return PLAYER_INVALID;
	const double t = std::trunc( f );
	if( t < 0 || t >= NUM_PLAYERS )
		return PLAYER_INVALID;
	return (PlayerNumber) (int) t;
}

int PauseGame( ScreenGameplay *p, lua_State *L )
{
	p->PauseGame( lua_toboolean( L, 1 ) != 0, 3 );
	return 0;
}
int GetLife( ScreenGameplay *p, lua_State *L )
{
	const PlayerNumber pn = ArgPlayer( L, 1 );
	if( pn == PLAYER_INVALID )
		return 0;
	bool bHasMeter = false;
	const float fLife = p->GetLife( pn, bHasMeter );
	if( !bHasMeter )
		return 0;
	lua_pushnumber( L, fLife );
	return 1;
}
int SetLife( ScreenGameplay *p, lua_State *L )
{
	const PlayerNumber pn = ArgPlayer( L, 1 );
	if( pn == PLAYER_INVALID || !lua_isnumber( L, 2 ) )
		return 0;
	const float fLife = (float) lua_tonumber( L, 2 );
	if( std::isfinite( fLife ) )
		p->SetLife( pn, fLife );
	return 0;
}

const LuaMethod<ScreenGameplay> g_ScreenGameplayMethods[] = {
	{ "PauseGame", PauseGame }, { "GetLife", GetLife }, { "SetLife", SetLife },
	{ nullptr, nullptr }
};
}

REGISTER_LUA_DERIVED_CLASS( ScreenGameplay, ActorFrame, g_ScreenGameplayMethods )
