#include "core/global.h"
#include "engine/ScreenHooks.h"
#include "actors/Actor.h"
#include "input/InputHooks.h"

ScreenHooks &SCREENHOOKS()
{
	static ScreenHooks g_Hooks;
	return g_Hooks;
}

bool ScreenHooks::HumanPlayer( PlayerNumber pn ) const
{
	// Without a game state of its own, a joined side is played by a human.
	return IsHumanPlayer ? IsHumanPlayer( pn ) : INPUTHOOKS().SideJoined( pn );
}

Actor *ScreenHooks::NewActor( const CStdString &sPath ) const
{
	return MakeActor ? MakeActor( sPath ) : new Actor;
}

Actor *ScreenHooks::NewText( const CStdString &sFontPath ) const
{
	return MakeText ? MakeText( sFontPath ) : new Actor;
}

void ApplyCurrentGame()
{
	if( SCREENHOOKS().ApplyCurrentGame )
		SCREENHOOKS().ApplyCurrentGame();
}
