#ifndef X11_KEYBOARD_H
#define X11_KEYBOARD_H

// The keyboard as the game window sees it, on an X connection of its own:
// key presses and releases on the window, mapped by each key's XKB name (its
// place on the keyboard, not its symbol) to the engine's key codes. While the
// window has not the focus, keys are dropped; losing the focus lets go of
// every held key.

#include "core/global.h"
#include "archutils/GameWindowHandle.h"
#include "input/DeviceInput.h"

class InputHandler;

class X11Keyboard
{
public:
	X11Keyboard();
	~X11Keyboard();
	X11Keyboard( const X11Keyboard & ) = delete;
	X11Keyboard &operator=( const X11Keyboard & ) = delete;

	// Connects to the window's display and listens on the window.
	bool Open( const GameWindowHandle &window );
	void Close();
	bool IsOpen() const { return m_pDisplay != nullptr; }
	// The connection's socket, for poll(); -1 when closed.
	int GetFD() const;
	// Reports every event the connection has, stamped when read.
	void Read( InputHandler &handler );
	// Whether the window had the input focus at the last Read.
	bool HasFocus() const { return m_bFocused; }

	// The engine key code of an XKB key name ("AC01", "KPEN"); 63 ('?') for
	// names without one.
	static DeviceButton KeyNameToKeyCode( const char *szName );

private:
	void ReleaseHeldKeys( InputHandler &handler, const RageTimer &ts );

	Display *m_pDisplay = nullptr;
	unsigned long m_iWindow = 0;
	bool m_bFocused = false;
	DeviceButton m_KeyCodes[256];
	bool m_bHeld[256];
};

#endif
