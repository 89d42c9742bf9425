/*
 * Keeps a countdown in seconds that an update first prints and then lowers by the frame time; once
 * it is zero or below, the screen pops itself and sends SM_BreakCompleted. Start pops nothing
 * itself: it only zeroes the countdown, so the next update takes the same exit as a break that ran
 * its full length.
 */
#include "core/global.h"
#include "menus/ScreenEndlessBreak.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenEndlessBreak );

const ScreenMessage SM_BreakCompleted = ScreenMessageHelpers::ToScreenMessage( "SM_BreakCompleted" );

ScreenEndlessBreak::ScreenEndlessBreak( const CStdString &sName ): Screen( sName )
{
	LOG->Trace( "ScreenEndlessBreak()" );
	const float fCenterX = ScreenDimensions::GetScreenWidth() / 2, fCenterY = ScreenDimensions::GetScreenHeight() / 2;

	m_sprBreakPicture.Load( THEME->GetPath( EC_GRAPHICS, "Common", "fallback takingabreak" ) );
	m_sprBreakPicture.SetXY( fCenterX, fCenterY );
	AddChild( &m_sprBreakPicture );

	// The preference counts minutes, so a length of 5 gives 300 seconds.
	m_fCountdownSecs = PREFSMAN->m_iEndlessBreakLength * 60.0f;
	m_textTimeRemaining.LoadFromFont( THEME->GetPath( EC_FONTS, "Common", "normal" ) );
	m_textTimeRemaining.SetText( SecondsToMMSSMsMs( m_fCountdownSecs ) );
	m_textTimeRemaining.SetXY( fCenterX, fCenterY );

	m_In.Load( THEME->GetPath( EC_BGANIMATIONS, "ScreenEndlessBreak", "In" ) );
	AddChild( &m_In );
	m_In.StartTransitioning();
	m_Out.Load( THEME->GetPath( EC_BGANIMATIONS, "ScreenEndlessBreak", "Out" ) );
	AddChild( &m_Out );
	m_bExiting = false;
}

void ScreenEndlessBreak::Update( float fDeltaTime )
{
	m_textTimeRemaining.SetText( SecondsToMMSSMsMs( m_fCountdownSecs ) );
	// Once popped the screen only waits to be disposed of.
	if( m_bExiting )
		return;
	if( m_fCountdownSecs <= 0 )
	{
		// Set with the pop, so that a later update returns early and cannot pop a second screen.
		m_bExiting = true;
		SCREENMAN->PopTopScreen( SM_BreakCompleted );
		m_Out.StartTransitioning();
	}
	else
		m_fCountdownSecs -= fDeltaTime;
	Screen::Update( fDeltaTime );
}

void ScreenEndlessBreak::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( MenuI.IsValid() && MenuI.button == MENU_BUTTON_START )
		m_fCountdownSecs = 0;
}

void ScreenEndlessBreak::DrawPrimitives()
{
	Screen::DrawPrimitives();
	m_sprBreakPicture.Draw();
	// The text was not added as a child, so it has to be drawn here, after the picture that it
	// lies on.
	m_textTimeRemaining.Draw();
}
