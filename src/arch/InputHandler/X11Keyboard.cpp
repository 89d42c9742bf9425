/*
 * Turns the X key events of one window into engine key reports. Open makes the connection, fills a
 * table from X keycode to engine key out of the server's key names, and asks for key and focus
 * events. Read then drains the connection and passes each key change to the handler through that
 * table. m_bHeld records which keycodes are down, so that a loss of focus can release them.
 */
#include "core/global.h"
#include "arch/InputHandler/X11Keyboard.h"
#include "archutils/X11Setup.h"
#include "core/RageLog.h"
#include "input/InputHandler.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XKBstr.h>

namespace
{
// XKB key names (positions on a PC keyboard) and the engine keys of the same
// positions.
struct KeyName { const char *szXkb; int iKey; };
// Several names may share an engine key: BKSL, AC12 and LSGT all give a backslash. The characters
// are those of a US layout, so the key at AD01 is 'q' even where it types something else.
const KeyName g_KeyNames[] =
{
	{ "ESC", KB_ESC },
	{ "AE01", '1' }, { "AE02", '2' }, { "AE03", '3' }, { "AE04", '4' }, { "AE05", '5' },
	{ "AE06", '6' }, { "AE07", '7' }, { "AE08", '8' }, { "AE09", '9' }, { "AE10", '0' },
	{ "AE11", '-' }, { "AE12", '=' }, { "BKSP", KB_BACK }, { "TAB", KB_TAB },
	{ "AD01", 'q' }, { "AD02", 'w' }, { "AD03", 'e' }, { "AD04", 'r' }, { "AD05", 't' },
	{ "AD06", 'y' }, { "AD07", 'u' }, { "AD08", 'i' }, { "AD09", 'o' }, { "AD10", 'p' },
	{ "AD11", '[' }, { "AD12", ']' }, { "RTRN", KB_ENTER }, { "LCTL", KB_LCTRL },
	{ "AC01", 'a' }, { "AC02", 's' }, { "AC03", 'd' }, { "AC04", 'f' }, { "AC05", 'g' },
	{ "AC06", 'h' }, { "AC07", 'j' }, { "AC08", 'k' }, { "AC09", 'l' }, { "AC10", ';' },
	{ "AC11", '\'' }, { "TLDE", '`' }, { "LFSH", KB_LSHIFT }, { "BKSL", '\\' }, { "AC12", '\\' },
	{ "AB01", 'z' }, { "AB02", 'x' }, { "AB03", 'c' }, { "AB04", 'v' }, { "AB05", 'b' },
	{ "AB06", 'n' }, { "AB07", 'm' }, { "AB08", ',' }, { "AB09", '.' }, { "AB10", '/' },
	{ "RTSH", KB_RSHIFT }, { "KPMU", KB_KP_ASTERISK }, { "LALT", KB_LALT }, { "SPCE", KB_SPACE },
	{ "CAPS", KB_CAPSLOCK },
	{ "FK01", KB_F1 }, { "FK02", KB_F2 }, { "FK03", KB_F3 }, { "FK04", KB_F4 }, { "FK05", KB_F5 },
	{ "FK06", KB_F6 }, { "FK07", KB_F7 }, { "FK08", KB_F8 }, { "FK09", KB_F9 }, { "FK10", KB_F10 },
	{ "NMLK", KB_NUMLOCK }, { "SCLK", KB_SCRLLOCK },
	{ "KP7", KB_KP_C7 }, { "KP8", KB_KP_C8 }, { "KP9", KB_KP_C9 }, { "KPSU", KB_KP_HYPHEN },
	{ "KP4", KB_KP_C4 }, { "KP5", KB_KP_C5 }, { "KP6", KB_KP_C6 }, { "KPAD", KB_KP_PLUS },
	{ "KP1", KB_KP_C1 }, { "KP2", KB_KP_C2 }, { "KP3", KB_KP_C3 }, { "KP0", KB_KP_C0 },
	{ "KPDL", KB_KP_PERIOD }, { "LSGT", '\\' }, { "FK11", KB_F11 }, { "FK12", KB_F12 },
	{ "FK13", KB_F13 }, { "FK14", KB_F14 }, { "FK15", KB_F15 },
	{ "KPEQ", KB_KP_EQUAL }, { "KPEN", KB_KP_ENTER }, { "RCTL", KB_RCTRL }, { "KPDV", KB_KP_SLASH },
	{ "PRSC", KB_PRTSC }, { "RALT", KB_RALT }, { "PAUS", KB_PAUSE },
	{ "HOME", KB_HOME }, { "UP", KB_UP }, { "PGUP", KB_PGUP }, { "LEFT", KB_LEFT }, { "RGHT", KB_RIGHT },
	{ "END", KB_END }, { "DOWN", KB_DOWN }, { "PGDN", KB_PGDN }, { "INS", KB_INSERT }, { "DELE", KB_DEL },
	{ "LWIN", KB_LMETA }, { "RWIN", KB_RMETA }, { "COMP", KB_MENU },
};

// What unlisted keys read as.
const int UNKNOWN_KEY = '?';
}

DeviceButton X11Keyboard::KeyNameToKeyCode( const char *szName )
{
	// A linear search is enough here: Open runs it once per keycode, and key events use the
	// finished table.
	for( const KeyName &k: g_KeyNames )
		if( strcmp( k.szXkb, szName ) == 0 )
			return k.iKey;
	return UNKNOWN_KEY;
}

X11Keyboard::X11Keyboard()
{
	std::fill( m_KeyCodes, m_KeyCodes + 256, UNKNOWN_KEY );
	std::fill( m_bHeld, m_bHeld + 256, false );
}

X11Keyboard::~X11Keyboard()
{
	Close();
}

bool X11Keyboard::Open( const GameWindowHandle &window )
{
	Close();

	// A connection of the driver's own, so its thread never shares one with
	// the window code.
	m_pDisplay = X11Setup::OpenDisplay( DisplayString( window.m_pDisplay ) );
	if( m_pDisplay == nullptr )
	{
		if( LOG )
			LOG->Info( "X11Keyboard: couldn't connect to display \"%s\"", DisplayString( window.m_pDisplay ) );
		return false;
	}
	m_iWindow = window.m_iWindow;

	// Held keys give no releases: the engine repeats by itself.
	Bool bSupported = False;
	// Without this the server sends a release and a press for each repeat of a held key. With it
	// only the presses repeat, and the one release comes when the key goes up.
	XkbSetDetectableAutoRepeat( m_pDisplay, True, &bSupported );
	if( !bSupported && LOG )
		LOG->Info( "X11Keyboard: the server can't stop key auto-repeat; held keys will chatter" );

	// Clears out the codes of an earlier display. If the names can't be fetched below, keys are
	// still reported, but all as UNKNOWN_KEY.
	std::fill( m_KeyCodes, m_KeyCodes + 256, UNKNOWN_KEY );
	// No map parts are asked for; the description supplies the keycode range and holds the names
	// fetched next.
	if( XkbDescPtr pDesc = XkbGetMap( m_pDisplay, 0, XkbUseCoreKbd ) )
	{
		if( XkbGetNames( m_pDisplay, XkbKeyNamesMask, pDesc ) == Success && pDesc->names && pDesc->names->keys )
		{
			for( int i = pDesc->min_key_code; i <= pDesc->max_key_code && i < 256; ++i )
			{
				// XKB names have no terminator when they use all four bytes, as "AE01" does, so
				// the extra zero byte ends the string for strcmp. "UP" is already padded with
				// zeros.
				char szName[XkbKeyNameLength + 1] = {};
				memcpy( szName, pDesc->names->keys[i].name, XkbKeyNameLength );
				m_KeyCodes[i] = KeyNameToKeyCode( szName );
			}
		}
		XkbFreeKeyboard( pDesc, 0, True );
	}

	XSelectInput( m_pDisplay, m_iWindow, KeyPressMask | KeyReleaseMask | FocusChangeMask );
	// The window may have gained the focus before events were selected, and then no FocusIn would
	// follow, so the state is asked for once. Selecting first means a change after this query
	// still arrives as an event.
	Window focus = 0;
	int iRevert;
	XGetInputFocus( m_pDisplay, &focus, &iRevert );
	// With the focus following the pointer, keys reach the window under it.
	m_bFocused = focus == m_iWindow || focus == PointerRoot;
	// Waits until the server has handled the requests; False keeps the events that have already
	// arrived.
	XSync( m_pDisplay, False );
	std::fill( m_bHeld, m_bHeld + 256, false );
	return true;
}

void X11Keyboard::Close()
{
	// A second call ends here, so Open and the destructor can both call this without a check.
	if( m_pDisplay == nullptr )
		return;
	X11Setup::CloseDisplay( m_pDisplay );
	m_pDisplay = nullptr;
	m_iWindow = 0;
}

int X11Keyboard::GetFD() const
{
	return m_pDisplay != nullptr ? ConnectionNumber( m_pDisplay ) : -1;
}

void X11Keyboard::ReleaseHeldKeys( InputHandler &handler, const RageTimer &ts )
{
	for( int i = 0; i < 256; ++i )
	{
		if( !m_bHeld[i] )
			continue;
		// Cleared as it is reported, so each held keycode gives one release, and a later loss of
		// focus doesn't repeat it.
		m_bHeld[i] = false;
		handler.ButtonPressed( DeviceInput( DEVICE_KEYBOARD, m_KeyCodes[i], -1, ts ), false );
	}
}

void X11Keyboard::Read( InputHandler &handler )
{
	if( m_pDisplay == nullptr )
		return;
	// XPending sends what is buffered and counts the events at hand without blocking, so
	// XNextEvent is called only when it has one to return.
	while( XPending( m_pDisplay ) > 0 )
	{
		XEvent ev;
		XNextEvent( m_pDisplay, &ev );
		const RageTimer now;
		// Events another client made up are not the player's.
		if( ev.xany.send_event )
			continue;
		switch( ev.type )
		{
		case FocusIn:
			m_bFocused = true;
			break;
		case FocusOut:
			// These two are no real loss: with NotifyInferior the focus went to a child of this
			// window, and NotifyPointer concerns the window under the pointer. Held keys stay
			// held.
			if( ev.xfocus.detail == NotifyInferior || ev.xfocus.detail == NotifyPointer )
				break;
			m_bFocused = false;
			ReleaseHeldKeys( handler, now );
			break;
		case KeyPress:
		case KeyRelease:
		{
			// Releases are dropped too, which leaves no key stuck: those held when the focus went
			// were released then.
			if( !m_bFocused )
				break;
			const unsigned iCode = ev.xkey.keycode;
			if( iCode >= 256 )
				break;
			const bool bDown = ev.type == KeyPress;
			// A repeated press leaves the flag true and is reported as pressed again.
			m_bHeld[iCode] = bDown;
			handler.ButtonPressed( DeviceInput( DEVICE_KEYBOARD, m_KeyCodes[iCode], -1, now ), bDown );
			break;
		}
		default:
			break;
		}
	}
}
