#ifndef FAKE_WINDOW_H
#define FAKE_WINDOW_H

// A game window for the display's window operations: it lies where the
// display last moved it, on a 1920x1080 screen, with a 640x480 client area
// framed by 8-pixel sides and a 31-pixel title (656x519 at zoom 1). Moves
// are counted. One at a time.

#include "display/RageDisplay.h"

class ScopedFakeWindow
{
public:
	ScopedFakeWindow()
	{
		DisplayWindowFns fns;
		fns.GetRect = Rect;
		fns.GetReferenceFrameSize = Frame;
		fns.Move = Move;
		RageDisplay::SetWindowFns( fns );
		RageDisplay::SetWindowMovedFn( CountMove );
		RageDisplay::SetPrimaryScreenSizeFn( Screen );
		Moves() = 0;
		Move( 100, 100, 656, 519 );
	}
	~ScopedFakeWindow()
	{
		RageDisplay::SetWindowFns( DisplayWindowFns() );
		RageDisplay::SetWindowMovedFn( nullptr );
		RageDisplay::SetPrimaryScreenSizeFn( nullptr );
	}
	ScopedFakeWindow( const ScopedFakeWindow & ) = delete;
	ScopedFakeWindow &operator=( const ScopedFakeWindow & ) = delete;

	// Left, top, right, bottom.
	static int *RectArray()
	{
		static int a[4];
		return a;
	}
	static int &Moves()
	{
		static int i;
		return i;
	}
	static void Move( int l, int t, int w, int h )
	{
		int *a = RectArray();
		a[0] = l; a[1] = t; a[2] = l + w; a[3] = t + h;
	}

private:
	static bool Rect( int &l, int &t, int &r, int &b )
	{
		const int *a = RectArray();
		l = a[0]; t = a[1]; r = a[2]; b = a[3];
		return true;
	}
	static void Frame( int &w, int &h ) { w = 656; h = 519; }
	static void CountMove() { ++Moves(); }
	static void Screen( int &w, int &h ) { w = 1920; h = 1080; }
};

#endif
