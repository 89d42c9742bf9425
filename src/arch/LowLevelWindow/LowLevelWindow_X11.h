#ifndef LOW_LEVEL_WINDOW_X11_H
#define LOW_LEVEL_WINDOW_X11_H

// The low-level window on X11 and GLX: the pixel format is a GLX FBConfig
// (RGBA, double-buffered, depth of at least 16 bits), compared by id; a mode
// that needs another config gets a new window and a new context.

#include "arch/LowLevelWindow/LowLevelWindow.h"

class LowLevelWindow_X11: public LowLevelWindow
{
public:
	LowLevelWindow_X11();
	~LowLevelWindow_X11() override;

	CStdString Init() override;
	void *LookUpProc( const char *szName ) override;
	CStdString ApplyVideoMode( const VideoModeParams &p, bool &bNewContext ) override;
	void PresentFrame() override;
	void PumpMessages( float fDeltaTime ) override;
	VideoModeParams GetCurrentVideoModeParams() const override { return m_Params; }
	void SetSwapInterval( bool bVsync ) override;
	bool CanRenderToTexture() const override { return true; }
	RenderTarget *MakeRenderTarget() override;

	// Makes the game window and its context current; false when that fails.
	static bool MakeMainContextCurrent();
	// Test hook: the next mode treats its config as a different one.
	static void ForceNewConfigForTesting();

private:
	void ReleaseContextAndWindow();
	VideoModeParams m_Params;
};

#endif
