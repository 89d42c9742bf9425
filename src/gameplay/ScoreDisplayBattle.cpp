/*
 * Mirrors a battle player's inventory slots as icons over a frame. The constructor places one
 * sprite per slot from the theme's metrics and caches the icon textures; Update then compares each
 * slot's modifier string with the one last seen and animates only the slots that changed. Before
 * Init has supplied a player state, Update does nothing beyond its base.
 */
#include "core/global.h"
#include "gameplay/ScoreDisplayBattle.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include "themes/ThemeManager.h"

namespace
{
// Diffuse and zoom come first because an emptied slot leaves its icon at zoom 0. Three off and on
// rounds of 0.1 seconds each way then take 0.6 seconds and end with the icon visible.
const char *const BLINK_IN = "diffuse,1,1,1,1;zoom,1;"
	"sleep,0.1;linear,0;diffusealpha,0;sleep,0.1;linear,0;diffusealpha,1;"
	"sleep,0.1;linear,0;diffusealpha,0;sleep,0.1;linear,0;diffusealpha,1;"
	"sleep,0.1;linear,0;diffusealpha,0;sleep,0.1;linear,0;diffusealpha,1;";
}

ScoreDisplayBattle::ScoreDisplayBattle()
{
	LOG->Trace( "ScoreDisplayBattle::ScoreDisplayBattle()" );
	m_sprFrame.Load( THEME->GetPathG( "ScoreDisplayBattle frame" ) );
	AddChild( &m_sprFrame );
	for( int i = 0; i < PlayerState::NUM_INVENTORY_SLOTS; ++i )
	{
		const float fX = THEME->GetMetricF( "ScoreDisplayBattle", ssprintf( "Item%dX", i + 1 ) );
		const float fY = THEME->GetMetricF( "ScoreDisplayBattle", ssprintf( "Item%dY", i + 1 ) );
		m_ItemIcon[i].SetXY( fX, fY );
		m_ItemIcon[i].EnableAnimation( false );
		AddChild( &m_ItemIcon[i] );
	}
	// An item's icon must show without a loading pause mid-song.
	std::vector<CStdString> asIcons;
	const CStdString sDir = ThemeManager::GetThemeDirFromName( THEME->GetCurThemeName() ) + "Graphics/";
	FILEMAN->GetDirListing( sDir + "ScoreDisplayBattle icon*.*", asIcons, false, true );
	for( const CStdString &s: asIcons )
		TEXTUREMAN->CacheTexture( RageTextureID( s ) );
}

void ScoreDisplayBattle::Update( float fDeltaTime )
{
	ScoreDisplay::Update( fDeltaTime );
	if( m_pPlayerState == nullptr )
		return;
	for( int i = 0; i < PlayerState::NUM_INVENTORY_SLOTS; ++i )
	{
		const CStdString &sModifiers = m_pPlayerState->m_Inventory[i].sModifiers;
		if( sModifiers == m_sLastModifiers[i] )
			continue;
		m_sLastModifiers[i] = sModifiers;
		Sprite &icon = m_ItemIcon[i];
		if( sModifiers.empty() )
		{
			// The texture stays loaded while the icon shrinks, since the old item must remain
			// visible until it is gone.
			icon.RunCommands( "linear,0.25;zoom,0" );
			continue;
		}
		icon.Load( THEME->GetPathG( "ScoreDisplayBattle icon " + sModifiers ) );
		// Drops a shrink that is still running, so the new item blinks in at once.
		icon.StopTweening();
		icon.RunCommands( BLINK_IN );
	}
}
