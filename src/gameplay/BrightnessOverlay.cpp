/*
 * Turns brightness values into the tint of three quads laid over the background. The constructor
 * places them by the theme's edge metrics and colours them at once. SetBrightness gives all three
 * one colour, while SetActualBrightness works out one for each side; once play is under way,
 * Update calls the latter each frame, so a colour set by hand lasts no longer than that.
 */
#include "core/global.h"
#include "gameplay/BrightnessOverlay.h"
#include "config/PrefsManager.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include "themes/ThemeManager.h"

static float Metric( const char *szName ) { return THEME->GetMetricF( "Background", szName ); }

// Folds two layers into one: black of alpha 1 - fBrightness, with 50% grey of alpha c on top.
// Brightness 0.8 and clamp 0.1 give k = 0.18, alpha 0.28 and grey 0.05 / 0.28, about 0.18.
RageColor BrightnessOverlay::GetDarkeningColor( float fBrightness, float fClampOutputPercent )
{
	const float c = fClampOutputPercent;
	const float k = ( 1 - fBrightness ) * ( 1 - c );
	const float fAlpha = k + c;
	// k + c = 0 is fully transparent: any grey will do, and 0 avoids dividing by it.
	const float fGrey = fAlpha == 0 ? 0 : ( 0 * k + 0.5f * c ) / fAlpha;
	return RageColor( fGrey, fGrey, fGrey, fAlpha );
}

BrightnessOverlay::BrightnessOverlay()
{
	const float fLeft = Metric( "LeftEdge" ), fTop = Metric( "TopEdge" );
	const float fRight = Metric( "RightEdge" ), fBottom = Metric( "BottomEdge" );
	// Half the width less half the band: edges 0 and 640 give w = 300, so the fade quad spans 300
	// to 340.
	const float w = ( fRight - fLeft ) * 0.5f - 40 * 0.5f;
	m_quadBGBrightness[0].StretchTo( RectF( fLeft, fTop, fLeft + w, fBottom ) );
	m_quadBGBrightnessFade.StretchTo( RectF( fLeft + w, fTop, fRight - w, fBottom ) );
	m_quadBGBrightness[1].StretchTo( RectF( fRight - w, fTop, fRight, fBottom ) );
	m_apQuads[0] = &m_quadBGBrightness[0];
	m_apQuads[1] = &m_quadBGBrightness[1];
	m_apQuads[2] = &m_quadBGBrightnessFade;
	for( Quad *p: m_apQuads )
		AddChild( p );
	SetActualBrightness();
}

void BrightnessOverlay::Update( float fDeltaTime )
{
	ActorFrame::Update( fDeltaTime );
	// Cover changes during play show at once.
	if( GAMESTATE && GAMESTATE->m_bPastHereWeGo )
		SetActualBrightness();
}

void BrightnessOverlay::SetBrightness( float fBrightness )
{
	const RageColor c = GetDarkeningColor( fBrightness, Metric( "ClampOutputPercent" ) );
	for( Quad *p: m_apQuads )
		p->SetDiffuse( c );
}

void BrightnessOverlay::SetActualBrightness()
{
	float fLeft = 1, fRight = 1;
	if( GAMESTATE )
	{
		fLeft = 1 - GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions.m_fCover;
		fRight = 1 - GAMESTATE->m_pPlayerState[PLAYER_2]->m_PlayerOptions.m_fCover;
	}
	float fBase = PREFSMAN ? PREFSMAN->m_fBGBrightness.Get() : 0.8f;
	const Song *pSong = GAMESTATE ? GAMESTATE->m_pCurSong.Get() : nullptr;
	if( pSong && pSong->HasOnlyBeginnerSteps() )
		fBase = 1.0f;
	// Cover scales the base instead of replacing it: cover 0.25 on a base of 0.8 gives 0.6.
	fLeft *= fBase;
	fRight *= fBase;
	// A side without a human player copies the other, so a lone player's cover darkens the full
	// width.
	if( GAMESTATE && !GAMESTATE->IsHumanPlayer( PLAYER_1 ) )
		fLeft = fRight;
	if( GAMESTATE && !GAMESTATE->IsHumanPlayer( PLAYER_2 ) )
		fRight = fLeft;

	const float fClamp = Metric( "ClampOutputPercent" );
	const RageColor cLeft = GetDarkeningColor( fLeft, fClamp ), cRight = GetDarkeningColor( fRight, fClamp );
	m_quadBGBrightness[0].SetDiffuse( cLeft );
	m_quadBGBrightness[1].SetDiffuse( cRight );
	m_quadBGBrightnessFade.SetDiffuseEdge( Actor::EDGE_LEFT, cLeft );
	m_quadBGBrightnessFade.SetDiffuseEdge( Actor::EDGE_RIGHT, cRight );
}

void BrightnessOverlay::FadeToActualBrightness()
{
	// Run before the colours are set, so that a tween queued here has the new colours as its
	// destination; the other way round they would show at once.
	const apActorCommands cmds = THEME->GetMetricA( "Background", "BrightnessFadeCommand" );
	for( Quad *p: m_apQuads )
		p->RunCommands( cmds );
	SetActualBrightness();
}
