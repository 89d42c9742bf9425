#ifndef SCREEN_RELOAD_SONGS_LOADING_WINDOW_H
#define SCREEN_RELOAD_SONGS_LOADING_WINDOW_H

// The game window as the song loader's loading window: progress texts go
// into a text actor of the reload screen, and the whole screen is redrawn
// at most once every 0.05 seconds, so a flood of texts costs little.

#include "core/global.h"
#include "arch/LoadingWindow/LoadingWindow.h"

class Actor;

class ScreenReloadSongsLoadingWindow: public LoadingWindow
{
public:
	// pText is not owned.
	explicit ScreenReloadSongsLoadingWindow( Actor *pText );
	CStdString Init() override { return CStdString(); }
	void Paint() override;
	void SetText( const CStdString &sText ) override;
	void SetIcon( const RageSurface *pIcon ) override {}

	// The clock repaints are timed by (seconds); tests run a fake one.
	typedef float (*ClockFn)();
	// Tests only: by default the real clock times the repaints.
	static void SetClockFn( ClockFn pfn );

private:
	Actor *m_pText;
	float m_fLastPaint;
};

#endif
