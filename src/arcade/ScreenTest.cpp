/*
 * Runs one of three test screens inside itself and passes updates, drawing, input and messages on
 * to it. SetScreen replaces the inner screen, and Input keeps the switching keys and Escape for
 * this outer screen.
 */
#include "core/global.h"
#include "arcade/ScreenTest.h"
#include "engine/ScreenManager.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenTest );

static const char *const g_szTestScreens[] = { "ScreenSandbox", "ScreenTestSound", "ScreenTestFonts" };

ScreenTest::~ScreenTest() = default;

void ScreenTest::Init()
{
	Screen::Init();
	m_iKind = -1;
	if( SOUND )
		SOUND->StopMusic();
	SetScreen( 0 );
}

void ScreenTest::SetScreen( int iKind )
{
	// The old screen is destroyed before the next one is made, so the two never exist side by
	// side.
	m_pScreen.reset();
	// F9 to F11 give 0 to 2; F12 gives 3, which falls back to the sandbox at 0.
	if( iKind < 0 || iKind > 2 )
		iKind = 0;
	m_iKind = iKind;
	m_pScreen.reset( SCREENMAN->MakeNewScreen( g_szTestScreens[iKind] ) );
}

void ScreenTest::Update( float fDeltaTime )
{
	if( m_pScreen )
		m_pScreen->Update( fDeltaTime );
	Screen::Update( fDeltaTime );
}

void ScreenTest::DrawPrimitives()
{
	if( m_pScreen )
		m_pScreen->Draw();
}

void ScreenTest::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( DeviceI.device == DEVICE_KEYBOARD && ( ( DeviceI.button >= KB_F9 && DeviceI.button <= KB_F12 ) || DeviceI.button == KB_ESC ) )
	{
		// Repeats and releases of these keys are swallowed too, so the inner screen doesn't see
		// them.
		if( type != IET_FIRST_PRESS )
			return;
		if( DeviceI.button == KB_ESC )
			SCREENMAN->SetNewScreen( THEME->GetMetric( "Common", "InitialScreen" ) );
		else
			SetScreen( DeviceI.button - KB_F9 );
		return;
	}
	if( m_pScreen )
		m_pScreen->Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenTest::HandleScreenMessage( ScreenMessage sm )
{
	if( m_pScreen )
		m_pScreen->HandleScreenMessage( sm );
}
