/*
 * Adds one sprite to the attract base, loading the graphic that matches the current game's name.
 */
#include "core/global.h"
#include "menus/ScreenLogo.h"
#include "actors/ActorUtil.h"
#include "charts/Game.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenLogo );

ScreenLogo::ScreenLogo( const CStdString &sName ): ScreenAttract( sName ) {}

void ScreenLogo::Init()
{
	ScreenAttract::Init();
	// The name comes first, since SetXYAndOnCommand looks up the sprite's theme metrics by it.
	m_sprLogo.SetName( "Logo" );
	m_sprLogo.Load( THEME->GetPath( EC_GRAPHICS, "ScreenLogo", GAMESTATE->GetCurrentGame()->m_szName ) );
	ActorUtil::SetXYAndOnCommand( &m_sprLogo, GetName() );
	AddChild( &m_sprLogo );
	SortByDrawOrder();
}
