#ifndef LOADING_WINDOW_X11_H
#define LOADING_WINDOW_X11_H

// The splash window on X11: "Data/splash.png" with three lines of text in
// the "fixed" font below it.  Only lines that changed are drawn again, at
// most every 0.05 seconds (a loader may show a text per song); the width
// the lines are centred on comes from the window's own configure events,
// so a paint waits on no reply from the server.

#include "arch/LoadingWindow/LoadingWindow.h"
#include "core/RageTimer.h"

class LoadingWindow_X11: public LoadingWindow
{
public:
	~LoadingWindow_X11() override;
	CStdString Init() override;
	void Paint() override;
	void SetText( const CStdString &sText ) override;
	void SetIcon( const RageSurface *pIcon ) override;

	// How many lines Paint has drawn since the window opened.
	int GetLinesDrawn() const { return m_iLinesDrawn; }
	const CStdString &GetLine( int i ) const { return m_sLines[i]; }
	// The width the lines are centred on, and the window's id.
	int GetWidth() const;
	unsigned long GetWindowId() const;

private:
	void DrawLine( int i );
	void DrawSplash();

	struct Impl;
	Impl *m_pImpl = nullptr;
	CStdString m_sLines[3];
	bool m_bDirty[3] = { true, true, true };
	RageTimer m_LastPaint = RageZeroTimer;
	int m_iLinesDrawn = 0;
};

#endif
