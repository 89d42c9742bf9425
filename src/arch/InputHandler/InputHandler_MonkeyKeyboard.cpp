/*
 * Update presses and releases a key on a timer while a preference is on, and remembers that key so
 * it can let go of it later.
 */
#include "core/global.h"
#include "arch/InputHandler/InputHandler_MonkeyKeyboard.h"
#include "config/PrefsManager.h"

REGISTER_INPUT_HANDLER_CLASS( MonkeyKeyboard );

InputHandler_MonkeyKeyboard::InputHandler_MonkeyKeyboard():
	m_diLast( DEVICE_KEYBOARD, KB_SPACE, 0 )
{
	m_timer.Touch();
}

void InputHandler_MonkeyKeyboard::GetDevicesAndDescriptions( std::vector<InputDevice> &vDevices, std::vector<CStdString> &vDescriptions )
{
	vDevices.push_back( DEVICE_KEYBOARD );
	vDescriptions.push_back( "MonkeyKeyboard" );
}

void InputHandler_MonkeyKeyboard::Update( float fDeltaSeconds )
{
	const bool bMonkey = PREFSMAN != nullptr && PREFSMAN->m_bMonkeyInput.Get();
	if( !bMonkey )
	{
		// Repeated on each update while the preference is off, so a key left down when it was
		// switched off is released.
		ButtonPressed( m_diLast, false );
	}
	else if( m_timer.Ago() > 0.5f )
	{
		// The first time round this releases the space key set by the constructor, which was not
		// pressed before.
		ButtonPressed( m_diLast, false );
		m_diLast = DeviceInput( DEVICE_KEYBOARD, KB_ENTER, 0 );
		ButtonPressed( m_diLast, true );
		m_timer.Touch();
	}
	UpdateTimer();
}
