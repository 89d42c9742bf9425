#ifndef LOADING_WINDOW_H
#define LOADING_WINDOW_H

// The small splash window shown while the engine starts, before the game
// window exists: three lines of progress text over a picture, and an icon.
// Loaders take a pointer that may be null (no window).

#include "core/global.h"
#include "arch/RageDriver.h"

struct RageSurface;

class LoadingWindow: public RageDriver
{
public:
	~LoadingWindow() override = default;
	// "" when the window is up, else why not.
	virtual CStdString Init() { return CStdString(); }
	// Shows what changed since the last paint.
	virtual void Paint() = 0;
	// Up to three lines separated by "\n"; missing lines are blank.
	virtual void SetText( const CStdString &sText ) = 0;
	virtual void SetIcon( const RageSurface *pIcon ) = 0;

	// The first driver that comes up, of the platform's names then "x11",
	// then "Null"; a Null one when "ShowLoadingWindow" is off.  Null only
	// when not even that could be made.
	static LoadingWindow *Create();
	// Tries the comma-separated names in order.
	static LoadingWindow *Create( const CStdString &sDrivers );
	static DriverList m_pDriverList;
};

#endif
