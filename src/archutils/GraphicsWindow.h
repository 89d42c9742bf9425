#ifndef GRAPHICS_WINDOW_H
#define GRAPHICS_WINDOW_H

// The one top-level game window on X11: the display connection, the window
// and its settings (size, title, icon, full screen), the screen mode through
// XRandR, and the per-frame event pump that turns window events into the
// engine's focus, quit and resize events.  Main thread only.

#include "core/global.h"

typedef struct _XDisplay Display;
struct RageSurface;

struct WindowParams
{
	bool bWindowed = true;
	int iWidth = 640, iHeight = 480;
	int iRate = 0;
	CStdString sTitle;
	CStdString sIconFile;
};

class GraphicsWindow
{
public:
	// Opens the X display on first use; "" when it is there, else why not.
	static CStdString Init();
	static Display *GetDisplay();
	// 0 when there is no window.
	static unsigned long GetWindow();

	// Creates the window with the given X visual (the pixel format is the
	// visual's, fixed for the window's life).
	static void OpenWindow( void *pVisualInfo );
	static void CloseWindow();
	// Size, position, title, icon and full-screen state; maps the window.
	static void ApplyWindowSettings( const WindowParams &p );
	// Sets or restores the screen mode; "" or "Couldn't set screen mode".
	static CStdString ChangeScreenMode( const WindowParams &p );
	// Closes the window and puts the desktop's screen mode back.
	static void Shutdown();
	static void PumpMessages();
	static bool IsFullScreen() { return !s_Current.bWindowed; }
	static const WindowParams &GetCurrentParams() { return s_Current; }

	// The program that holds the focus: "(NULL)" when nothing does.
	static CStdString GetForegroundProcessName();
	// The window's client rectangle grown by its frame, in screen pixels.
	static bool GetFrameRect( int &iLeft, int &iTop, int &iRight, int &iBottom );
	// The frame widths the window manager draws (0 without one).
	static void GetFrameExtents( int &iLeft, int &iRight, int &iTop, int &iBottom );
	static void MoveFrame( int iLeft, int iTop, int iWidth, int iHeight );
	// The size of the primary output (else the screen).
	static bool GetPrimaryScreenSize( int &iWidth, int &iHeight );
	static bool GetDesktopSize( int &iWidth, int &iHeight );

	// _NET_WM_ICON data: width, height, then ARGB pixels, top row first.
	static void SetIcon( const std::vector<unsigned long> &vIcon );

	// The text of the last X error since the last call, "" when none.
	static CStdString TakeLastXError();

	// Seams the engine fills: the focus changed; the window asked to close;
	// the client area changed size.
	typedef void (*FocusChangedFn)( bool bHasFocus );
	typedef void (*EventFn)();
	static void SetFocusChangedFn( FocusChangedFn pfn );
	static void SetQuitFn( EventFn pfn );
	static void SetResolutionChangedFn( EventFn pfn );

	// Test hooks: where the focus-owner lookup finds process names, and the
	// frame extents reported instead of the window manager's.
	static void SetProcRootForTesting( const CStdString &sRoot );
	static void SetFrameExtentsForTesting( int iLeft, int iRight, int iTop, int iBottom );

private:
	static WindowParams s_Current;
};

#endif
