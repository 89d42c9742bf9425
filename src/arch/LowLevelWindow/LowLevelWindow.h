#ifndef LOW_LEVEL_WINDOW_H
#define LOW_LEVEL_WINDOW_H

// The OpenGL renderer's link to the window system: shows a video mode in the
// game window, keeps the GL context, presents frames, looks up extension
// entry points and makes render targets.  One per process; main thread only.

#include "core/global.h"
#include "display/VideoModeParams.h"

class RenderTarget;

class LowLevelWindow
{
public:
	static LowLevelWindow *Create();
	virtual ~LowLevelWindow() {}

	// "" when the window system can be used at all, else why not (no X
	// display, no GLX).  Nothing is opened on screen.
	virtual CStdString Init() { return CStdString(); }
	// Null when the name is unknown.
	virtual void *LookUpProc( const char *szName ) = 0;
	// "" on success; bNewContext is raised when a new GL context was made, so
	// every texture and buffer of the old one is gone.
	virtual CStdString ApplyVideoMode( const VideoModeParams &p, bool &bNewContext ) = 0;
	virtual void PresentFrame() = 0;
	virtual void PumpMessages( float fDeltaTime ) {}
	virtual VideoModeParams GetCurrentVideoModeParams() const = 0;
	// Whether presenting waits for the vertical retrace, when the driver lets
	// us choose.
	virtual void SetSwapInterval( bool bVsync ) {}

	virtual bool CanRenderToTexture() const { return false; }
	virtual RenderTarget *MakeRenderTarget() { return nullptr; }

	virtual bool HasBackgroundContext() { return false; }
	virtual void MakeBackgroundContextCurrent() {}
	virtual void ReleaseCurrentContext() {}
};

#endif
