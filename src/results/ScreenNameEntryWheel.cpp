/*
 * Turns menu buttons and the timer into calls on the shared NameEntryKeyboard and leaves once no
 * player is entering. Left, right and select move or erase; a start press that completes a name
 * goes through Finish, which passes the name to the subclass by StoreName and calls EndScreen
 * after the last one. Input is dropped during a transition, so the screen is left only once.
 */
#include "core/global.h"
#include "results/ScreenNameEntryWheel.h"
#include "core/RageLog.h"
#include "display/RageDisplay.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "sound/GameSoundManager.h"
#include "themes/AnnouncerManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"

ScreenNameEntryWheel::ScreenNameEntryWheel( const CStdString &sName, const CStdString &sClass ):
	ScreenWithMenuElements( sName ), m_sClass( sClass )
{
	m_fFOV = THEME->GetMetricF( sName, "FOV" );
	m_pKeyboard.reset( new NameEntryKeyboard( sName, sClass ) );
}

ScreenNameEntryWheel::~ScreenNameEntryWheel() = default;

void ScreenNameEntryWheel::Update( float fDeltaTime )
{
	if( m_bFirstUpdate )
	{
		m_bFirstUpdate = false;
		if( ANNOUNCER && SOUND )
			SOUND->PlayOnceFromDir( ANNOUNCER->GetPathTo( "name entry" ) );
	}
	ScreenWithMenuElements::Update( fDeltaTime );
}

void ScreenNameEntryWheel::DrawPrimitives()
{
	DISPLAY->CameraPushMatrix();
	const float fWidth = ScreenDimensions::GetScreenWidth(), fHeight = ScreenDimensions::GetScreenHeight();
	// The vanishing point is the middle of the screen. The push and pop around the drawing give
	// the previous camera back to whatever is drawn next.
	DISPLAY->LoadMenuPerspective( m_fFOV, fWidth, fHeight, fWidth / 2, fHeight / 2, 1000 );
	ScreenWithMenuElements::DrawPrimitives();
	DISPLAY->CameraPopMatrix();
}

void ScreenNameEntryWheel::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( IsTransitioning() )
		return;
	Screen::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenNameEntryWheel::HandleScreenMessage( ScreenMessage sm )
{
	LOG->Trace( "%s::HandleScreenMessage( %d )", m_sClass.c_str(), (int) sm );
	if( sm == SM_MenuTimerExpired )
	{
		// If the last Finish already started the transition, the MenuStart below returns at once.
		if( m_Out.IsTransitioning() )
			return;
		Finish( PLAYER_1 );
		Finish( PLAYER_2 );
		// Nobody is entering now: this ends the screen.
		MenuStart( PLAYER_INVALID, IET_FIRST_PRESS );
	}
	else if( sm == SM_ToNextScreen )
		SCREENMAN->SetNewScreen( THEME->GetMetric( m_sName, "NextScreen" ) );
}

void ScreenNameEntryWheel::MenuLeft( PlayerNumber pn, InputEventType type )
{
	if( !IsTransitioning() )
		m_pKeyboard->Move( pn, -1 );
}

void ScreenNameEntryWheel::MenuRight( PlayerNumber pn, InputEventType type )
{
	if( !IsTransitioning() )
		m_pKeyboard->Move( pn, +1 );
}

void ScreenNameEntryWheel::MenuSelect( PlayerNumber pn, InputEventType type )
{
	if( type == IET_FIRST_PRESS && !IsTransitioning() )
		m_pKeyboard->Backspace( pn );
}

void ScreenNameEntryWheel::MenuStart( PlayerNumber pn, InputEventType type )
{
	if( IsTransitioning() )
		return;
	// Tested before the player and the event type: the timer passes PLAYER_INVALID, which must not
	// reach the keyboard's per-player calls.
	if( !m_pKeyboard->AnyEntering() )
	{
		EndScreen();
		return;
	}
	if( type == IET_FIRST_PRESS && m_pKeyboard->IsEntering( pn ) && m_pKeyboard->Choose( pn ) )
		Finish( pn );
}

void ScreenNameEntryWheel::Finish( PlayerNumber pn )
{
	CStdString sName;
	LOG->Trace( "Finish (1)" );
	if( !m_pKeyboard->Finish( pn, sName ) )
		return;
	LOG->Trace( "Finish (2): \"%s\"", sName.c_str() );
	// Stored before the check for remaining players, so the last name is in place when EndScreen
	// runs.
	StoreName( pn, sName );
	LOG->Trace( "Finish (3)" );
	if( !m_pKeyboard->AnyEntering() )
		EndScreen();
	LOG->Trace( "Finish (4)" );
}

void ScreenNameEntryWheel::EndScreen()
{
	StartTransitioning( SM_ToNextScreen );
	FOREACH_HumanPlayer( pn )
		m_pKeyboard->TweenOff( pn );
}
