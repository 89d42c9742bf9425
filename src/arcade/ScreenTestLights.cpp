/*
 * Shows which cabinet lamp and which button lamp LIGHTSMAN has lit in its test modes, and lets the
 * players step them. The constructor starts automatic cycling; Step switches to manual mode and
 * restarts an idle timer, and Update goes back to cycling when that timer runs out. Update also
 * compares the lit lamps with those of the last update and broadcasts only the changes.
 * HandleScreenMessage puts the lamps back in menu mode on the way out.
 */
#include "core/global.h"
#include "arcade/ScreenTestLights.h"
#include "actors/ActorUtil.h"
#include "charts/Game.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "input/LightsManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenTestLights );

static const float IDLE_SECONDS = 20;

ScreenTestLights::ScreenTestLights( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	LOG->Trace( "ScreenTestLights::ScreenTestLights()" );
	// Starts the idle count now, so the timer is valid before the first Update reads it.
	m_timerBackToAutoCycle.Touch();
	if( LIGHTSMAN )
		LIGHTSMAN->SetLightsMode( LIGHTSMODE_TEST_AUTO_CYCLE );
}

ScreenTestLights::~ScreenTestLights()
{
	LOG->Trace( "ScreenTestLights::~ScreenTestLights()" );
}

void ScreenTestLights::Init()
{
	ScreenWithMenuElements::Init();
	m_text.LoadFromFont( THEME->GetPathF( "Common normal" ) );
	m_text.SetName( "Text" );
	m_text.SetText( "" );
	ActorUtil::SetXYAndOnCommand( &m_text, m_sName, this );
	AddChild( &m_text );
	SortByDrawOrder();
}

void ScreenTestLights::Update( float fDeltaTime )
{
	Screen::Update( fDeltaTime );
	if( LIGHTSMAN == nullptr )
		return;

	if( m_timerBackToAutoCycle.Ago() > IDLE_SECONDS )
	{
		// Restarting the timer here makes the mode be set once per 20 idle seconds instead of on
		// every update after the limit.
		m_timerBackToAutoCycle.Touch();
		LIGHTSMAN->SetLightsMode( LIGHTSMODE_TEST_AUTO_CYCLE );
	}

	const int iCabinet = LIGHTSMAN->FindLightedCabinetLight();
	GameController gc;
	GameButton gb;
	LIGHTSMAN->FindLightedGameButton( gc, gb );
	// An index outside these ranges means that no lamp is lit; the checks also guard the name
	// lookups below.
	const bool bCabinet = iCabinet >= 0 && iCabinet < NUM_CABINET_LIGHTS;
	const bool bButton = gc >= 0 && gc < MAX_GAME_CONTROLLERS && gb >= 0 && gb < MAX_GAME_BUTTONS;
	const Game *pGame = GAMESTATE->GetCurrentGame();
	const CStdString sButton = bButton && pGame ? pGame->GetButtonName( gb ) : CStdString();

	// The reset goes out first so that the old lamp's actor can go dark before the new one lights.
	// If no lamp is lit now, only the reset is sent.
	if( iCabinet != m_iLastCabinetLight && MESSAGEMAN )
	{
		MESSAGEMAN->Broadcast( "CabinetReset" );
		if( bCabinet )
			MESSAGEMAN->Broadcast( CabinetLightName( iCabinet ) );
	}
	if( ( gc != m_iLastController || gb != m_iLastButton ) && MESSAGEMAN )
	{
		MESSAGEMAN->Broadcast( "GameButtonReset" );
		// The button name comes first and the player number counts from 1: "Left" on controller 0
		// sends "LeftP1", the reverse of the input test's "P1Left".
		if( bButton )
			MESSAGEMAN->Broadcast( ssprintf( "%sP%i", sButton.c_str(), gc + 1 ) );
	}
	// Remembered for the next update, so that a lamp that stays lit isn't announced again.
	m_iLastCabinetLight = iCabinet;
	m_iLastController = gc;
	m_iLastButton = gb;

	CStdString s;
	switch( LIGHTSMAN->GetCurrentMode() )
	{
	case LIGHTSMODE_TEST_AUTO_CYCLE: s += "Auto Cycle\n"; break;
	case LIGHTSMODE_TEST_MANUAL_CYCLE: s += "Manual Cycle\n"; break;
	// In any other mode the text has no heading and starts with the cabinet line.
	default: break;
	}
	if( bCabinet )
		s += ssprintf( "cabinet light: %d %s\n", iCabinet, CabinetLightName( iCabinet ).c_str() );
	else
		s += "cabinet light: -----\n";
	if( bButton )
		s += ssprintf( "controller light: P%d %d %s\n", gc + 1, gb, sButton.c_str() );
	else
		s += "controller light: -----\n";
	m_text.SetText( s );
}

void ScreenTestLights::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( type != IET_FIRST_PRESS && type != IET_SLOW_REPEAT )
		return;
	ScreenWithMenuElements::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenTestLights::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_ToNextScreen || sm == SM_ToPrevScreen )
	{
		SCREENMAN->SetNewScreen( "ScreenOptionsMenu" );
		// The test mode belongs to this screen, so it must end here or the lamps would stay in it
		// on the options menu.
		if( LIGHTSMAN )
			LIGHTSMAN->SetLightsMode( LIGHTSMODE_MENU );
	}
}

// Player 1 steps the cabinet lamps and the other player the button lamps. Manual mode is set
// first, and each step restarts the 20-second wait.
void ScreenTestLights::Step( PlayerNumber pn, int iDelta )
{
	if( LIGHTSMAN == nullptr )
		return;
	LIGHTSMAN->SetLightsMode( LIGHTSMODE_TEST_MANUAL_CYCLE );
	if( pn == PLAYER_1 )
		LIGHTSMAN->CycleTestCabinetLight( iDelta );
	else
		LIGHTSMAN->CycleTestGameButtonLight( iDelta );
	m_timerBackToAutoCycle.Touch();
}

void ScreenTestLights::MenuLeft( PlayerNumber pn ) { Step( pn, -1 ); }
void ScreenTestLights::MenuRight( PlayerNumber pn ) { Step( pn, +1 ); }

// Start and Back share this exit. The theme's "Off" command for the text runs together with the
// transition.
void ScreenTestLights::MenuStart( PlayerNumber pn )
{
	if( IsTransitioning() )
		return;
	SCREENMAN->PlayStartSound();
	ActorUtil::OffCommand( m_text, m_sName );
	StartTransitioning( SM_ToPrevScreen );
}

void ScreenTestLights::MenuBack( PlayerNumber pn )
{
	MenuStart( pn );
}
