/*
 * Advances the sprite and only then drops the active flag, so a hold has to be reported again
 * after each update to show.
 */
#include "core/global.h"
#include "playfield/HoldGhostArrow.h"
#include "display/RageTextureID.h"
#include "themes/NoteSkinManager.h"

void HoldGhostArrow::Update( float fDeltaTime )
{
	Sprite::Update( fDeltaTime );
	m_bHoldIsActive = false;
}

void HoldGhostArrow::Load( const CStdString &sButton, const CStdString &sElement )
{
	Sprite::Load( RageTextureID( NOTESKIN->GetPath( sButton, sElement ) ) );
	RunCommands( NOTESKIN->GetMetricA( "HoldGhostArrow", "OnCommand" ) );
}
