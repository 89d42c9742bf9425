#ifndef DESKTOP_SIZE_H
#define DESKTOP_SIZE_H

// The primary screen's size in pixels, from the X server named by $DISPLAY;
// false when there is no display to ask.
bool GetDesktopSize( int &iWidth, int &iHeight );

#endif
