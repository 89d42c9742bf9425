/*
 * Shows the input devices, listed once in Init, and the buttons held down, gathered anew in each
 * Update. Update asks INPUTFILTER about every button of every device and looks up the game button
 * through INPUTMAPPER. The same pass writes the text lines and broadcasts messages that theme
 * actors can react to. Input only feeds the menu handlers, which leave the screen.
 */
#include "core/global.h"
#include "arcade/ScreenTestInput.h"
#include "actors/ActorUtil.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include "input/LightsManager.h"
#include "input/RageInput.h"
#include "themes/MessageManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenTestInput );

ScreenTestInput::ScreenTestInput( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	LOG->Trace( "ScreenTestInput::ScreenTestInput()" );
	if( LIGHTSMAN )
		LIGHTSMAN->SetLightsMode( LIGHTSMODE_MENU );
}

ScreenTestInput::~ScreenTestInput()
{
	LOG->Trace( "ScreenTestInput::~ScreenTestInput()" );
}

void ScreenTestInput::Init()
{
	ScreenWithMenuElements::Init();

	// The numbers are fallback positions for themes that give none.
	const struct { BitmapText *p; const char *szName; float fX, fY; } aTexts[] = {
		{ &m_textDevices, "Devices", 20, 80 },
		{ &m_textInputs, "Inputs", ScreenDimensions::GetScreenWidth() / 2 - 250, ScreenDimensions::GetScreenHeight() / 2 },
	};
	for( const auto &t: aTexts )
	{
		BitmapText &text = *t.p;
		text.LoadFromFont( THEME->GetPathF( "Common normal" ) );
		text.SetName( t.szName );
		ActorUtil::SetXYFromMetrics( &text, m_sName );
		// A 0 in either coordinate counts as not set and replaces both. A theme position of 0, 200
		// for "Devices" therefore becomes 20, 80.
		if( text.DestTweenState().pos.x == 0 || text.DestTweenState().pos.y == 0 )
			text.SetXY( t.fX, t.fY );
		ActorUtil::LoadAllCommands( text, m_sName );
		// Without an "On" command from the theme, the text gets a plain white, left-aligned look
		// at 0.7 zoom.
		if( !text.HasCommand( "On" ) )
			text.RunCommands( "diffuse,1,1,1,1;zoom,0.7;horizalign,left" );
		else
			text.PlayCommand( "On" );
		AddChild( &text );
	}

	std::vector<InputDevice> aDevices;
	std::vector<CStdString> asDescriptions;
	if( INPUTMAN )
		INPUTMAN->GetDevicesAndDescriptions( aDevices, asDescriptions );
	std::vector<CStdString> asShown;
	// This device is left out of the list on screen; its buttons are still checked in Update.
	for( const CStdString &s: asDescriptions )
		if( s != "MonkeyKeyboard" )
			asShown.push_back( s );
	m_textDevices.SetText( JoinStrings( "\n", asShown ) );
	SortByDrawOrder();
}

void ScreenTestInput::Update( float fDeltaTime )
{
	Screen::Update( fDeltaTime );
	// Sent on every update before the held buttons are announced. A released button gets no
	// message of its own, so this is what lets a theme actor go dark again.
	if( MESSAGEMAN )
		MESSAGEMAN->Broadcast( "ResetButtons" );

	const Game *pGame = GAMESTATE->GetCurrentGame();
	std::vector<CStdString> asLines;
	// Without an input filter the loop ends at once and the list stays empty.
	for( int d = 0; d < NUM_INPUT_DEVICES && INPUTFILTER; ++d )
		for( int b = 0; b < GetNumDeviceButtons( (InputDevice) d ); ++b )
		{
			const DeviceInput di( (InputDevice) d, b );
			if( !INPUTFILTER->IsBeingPressed( di ) )
				continue;
			CStdString sLine = di.ToString();
			GameInput gi;
			// Without a mapper, a mapping or a current game, the line says "not mapped" and no
			// message is sent.
			if( INPUTMAPPER && INPUTMAPPER->DeviceToGame( di, gi ) && pGame )
			{
				const CStdString sButton = pGame->GetButtonName( gi.button );
				sLine += ssprintf( " - Controller %d %s", gi.controller + 1, sButton.c_str() );
				// Controllers count from 0 but are shown from 1, so button "Left" on controller 0
				// sends "P1Left".
				if( MESSAGEMAN )
					MESSAGEMAN->Broadcast( ssprintf( "P%d%s", gi.controller + 1, sButton.c_str() ) );
				// When only dedicated menu buttons are in use, game buttons have no second role in
				// menus, so none is listed.
				if( !PREFSMAN->m_bOnlyDedicatedMenuButtons.Get() )
				{
					const CStdString sSecondary = GameManager::GetMenuButtonSecondaryFunction( pGame, gi.button );
					if( !sSecondary.empty() )
						sLine += ssprintf( " - (%s secondary)", sSecondary.c_str() );
				}
			}
			else
				sLine += " - not mapped";
			const CStdString sComment = INPUTFILTER->GetButtonComment( di );
			if( !sComment.empty() )
				sLine += " - " + sComment;
			asLines.push_back( sLine );
		}
	m_textInputs.SetText( JoinStrings( "\n", asLines ) );
}

// Filters menu actions only. The held-button list doesn't depend on it, because Update reads the
// filter directly.
void ScreenTestInput::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( type != IET_FIRST_PRESS && type != IET_SLOW_REPEAT )
		return;
	ScreenWithMenuElements::Input( DeviceI, type, GameI, MenuI, StyleI );
}

// Both ways out lead to the options menu; other messages are ignored here.
void ScreenTestInput::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_ToNextScreen || sm == SM_ToPrevScreen )
		SCREENMAN->SetNewScreen( "ScreenOptionsMenu" );
}

void ScreenTestInput::MenuStart( PlayerNumber pn )
{
	// A second press while the screen is already leaving must not restart the transition or its
	// sound.
	if( IsTransitioning() )
		return;
	SCREENMAN->PlayStartSound();
	StartTransitioning( SM_ToPrevScreen );
}

void ScreenTestInput::MenuBack( PlayerNumber pn )
{
	MenuStart( pn );
}
