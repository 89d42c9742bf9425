/*
 * Connects the GL context to the window that GraphicsWindow manages. ApplyVideoMode does the main
 * work: it changes the screen mode, picks a framebuffer config, reopens the window if the config
 * changed, then makes and binds a context. The context and the config id are file globals that
 * live as long as the window setup, so only one object may exist at a time. A failure before the
 * context is bound is reported as text, as are X errors gathered on the way.
 */
#include "core/global.h"
#include "arch/LowLevelWindow/LowLevelWindow_X11.h"
#include "arch/LowLevelWindow/RenderTarget_GLX.h"
#include "archutils/GraphicsWindow.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Load.h"
#include "display/WindowIcon.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

#include <GL/glx.h>
#include <cstring>

namespace
{
GLXContext g_Context = nullptr;
// 0 stands for no config chosen yet; releasing the window sets it back.
int g_iCurrentConfigId = 0;
bool g_bForceNewConfig = false;

typedef void (*SwapIntervalEXTFn)( Display *, GLXDrawable, int );
typedef int (*SwapIntervalMESAFn)( unsigned );

int ConfigAttrib( Display *pDisplay, GLXFBConfig cfg, int iAttrib )
{
	// Starts at 0, so an attribute that cannot be read counts as absent.
	int iValue = 0;
	glXGetFBConfigAttrib( pDisplay, cfg, iAttrib, &iValue );
	return iValue;
}

// The first config of the wanted colour depth whose visual matches the
// screen's depth; else the first at all.  Null when there is none.
GLXFBConfig ChooseConfig( Display *pDisplay, int iBPP )
{
	const int iBits = iBPP == 16 ? 5 : 8;
	// The sizes are minimums, not exact values: a request for 5/6/5 can also return configs with
	// eight bits a channel.
	const int attribs[] = {
		GLX_X_RENDERABLE, True,
		GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
		GLX_RENDER_TYPE, GLX_RGBA_BIT,
		GLX_DOUBLEBUFFER, True,
		GLX_RED_SIZE, iBits, GLX_GREEN_SIZE, iBPP == 16 ? 6 : 8, GLX_BLUE_SIZE, iBits,
		GLX_DEPTH_SIZE, 16,
		None
	};
	int iCount = 0;
	GLXFBConfig *pConfigs = glXChooseFBConfig( pDisplay, DefaultScreen( pDisplay ), attribs, &iCount );
	if( pConfigs == nullptr )
		return nullptr;
	GLXFBConfig chosen = nullptr;
	const int iScreenDepth = DefaultDepth( pDisplay, DefaultScreen( pDisplay ) );
	for( int i = 0; i < iCount && chosen == nullptr; ++i )
	{
		XVisualInfo *pVis = glXGetVisualFromFBConfig( pDisplay, pConfigs[i] );
		// The depth test keeps the window's visual like the screen's own; the size limit passes
		// over configs with more than 32 colour bits.
		if( pVis && pVis->depth == iScreenDepth && ConfigAttrib( pDisplay, pConfigs[i], GLX_BUFFER_SIZE ) <= 32 )
			chosen = pConfigs[i];
		if( pVis )
			XFree( pVis );
	}
	if( chosen == nullptr && iCount > 0 )
		chosen = pConfigs[0];
	// Frees only the array; the chosen config handle stays valid.
	XFree( pConfigs );
	return chosen;
}

// Builds one line and leaves out the sizes that are 0: a 32-bit 8/8/8 config with 24 depth bits
// and no alpha or stencil reads "Mode: 32 (888) 24 depth (config 0x...)".
void LogConfig( Display *pDisplay, GLXFBConfig cfg )
{
	const int iRed = ConfigAttrib( pDisplay, cfg, GLX_RED_SIZE ), iGreen = ConfigAttrib( pDisplay, cfg, GLX_GREEN_SIZE );
	const int iBlue = ConfigAttrib( pDisplay, cfg, GLX_BLUE_SIZE );
	CStdString s = "Mode: ";
	// A slow config is GLX's word for one drawn without the card's help.
	const bool bSlow = ConfigAttrib( pDisplay, cfg, GLX_CONFIG_CAVEAT ) == GLX_SLOW_CONFIG;
	if( bSlow )
		s += "software ";
	s += ssprintf( "%i (%i%i%i) ", ConfigAttrib( pDisplay, cfg, GLX_BUFFER_SIZE ), iRed, iGreen, iBlue );
	const int iAlpha = ConfigAttrib( pDisplay, cfg, GLX_ALPHA_SIZE ), iDepth = ConfigAttrib( pDisplay, cfg, GLX_DEPTH_SIZE );
	const int iStencil = ConfigAttrib( pDisplay, cfg, GLX_STENCIL_SIZE );
	if( iAlpha )
		s += ssprintf( "%i alpha ", iAlpha );
	if( iDepth )
		s += ssprintf( "%i depth ", iDepth );
	if( iStencil )
		s += ssprintf( "%i stencil ", iStencil );
	s += ssprintf( "(config 0x%x)", ConfigAttrib( pDisplay, cfg, GLX_FBCONFIG_ID ) );
	if( LOG && bSlow )
		LOG->Warn( "Invalid format: %s", s.c_str() );
	else if( LOG )
		LOG->Info( "%s", s.c_str() );
}

// The engine's icon file as _NET_WM_ICON data; empty when there is none.
std::vector<unsigned long> LoadIcon( const CStdString &sPath )
{
	if( sPath.empty() )
		return std::vector<unsigned long>();
	CStdString sError;
	RageSurface *pImg = LoadSurface( sPath, sError );
	if( pImg == nullptr )
	{
		if( LOG )
			LOG->Warn( "Couldn't open icon \"%s\": %s", sPath.c_str(), sError.c_str() );
		return std::vector<unsigned long>();
	}
	std::vector<unsigned long> v = WindowIcon::FromSurface( pImg );
	delete pImg;
	return v;
}
}

LowLevelWindow *LowLevelWindow::Create()
{
	return new LowLevelWindow_X11;
}

LowLevelWindow_X11::LowLevelWindow_X11()
{
	ASSERT( g_Context == nullptr );
	m_Params = VideoModeParams();
	// Zero sizes mean that no mode has been applied yet.
	m_Params.width = m_Params.height = m_Params.bpp = 0;
	m_Params.windowed = false;
}

LowLevelWindow_X11::~LowLevelWindow_X11()
{
	// The context and the window need the display, so they go before Shutdown.
	ReleaseContextAndWindow();
	GraphicsWindow::Shutdown();
}

CStdString LowLevelWindow_X11::Init()
{
	CStdString sError = GraphicsWindow::Init();
	if( !sError.empty() )
		return sError;
	int iError, iEvent;
	if( !glXQueryExtension( GraphicsWindow::GetDisplay(), &iError, &iEvent ) )
		return "The X server has no GLX extension.";
	return CStdString();
}

void *LowLevelWindow_X11::LookUpProc( const char *szName )
{
	return reinterpret_cast<void *>( glXGetProcAddressARB( reinterpret_cast<const GLubyte *>( szName ) ) );
}

// Also used to back out of a half-made mode. The context is unbound before it is destroyed, since
// GLX keeps a current context alive until it is released. Clearing the config id makes the next
// ApplyVideoMode treat any config as new.
void LowLevelWindow_X11::ReleaseContextAndWindow()
{
	Display *pDisplay = GraphicsWindow::GetDisplay();
	if( g_Context != nullptr )
	{
		glXMakeCurrent( pDisplay, None, nullptr );
		glXDestroyContext( pDisplay, g_Context );
		g_Context = nullptr;
	}
	g_iCurrentConfigId = 0;
	GraphicsWindow::CloseWindow();
}

CStdString LowLevelWindow_X11::ApplyVideoMode( const VideoModeParams &p, bool &bNewContext )
{
	// The depth is the user's preference: one the window cannot take gets
	// the nearer of 16 and 32 (24, eight bits a channel, gets 32).
	const int iBPP = p.bpp < 24 ? 16 : 32;
	if( iBPP != p.bpp && LOG )
		LOG->Warn( "The colour depth %i is not available; using %i.", p.bpp, iBPP );
	bNewContext = false;
	CStdString sError = Init();
	if( !sError.empty() )
		return sError;
	Display *pDisplay = GraphicsWindow::GetDisplay();
	// Drops errors left from earlier calls, so the check near the end reports only what this mode
	// change caused.
	GraphicsWindow::TakeLastXError();

	WindowParams wp;
	wp.bWindowed = p.windowed;
	wp.iWidth = p.width;
	wp.iHeight = p.height;
	wp.iRate = p.rate;
	wp.sTitle = p.sWindowTitle;
	wp.sIconFile = p.sIconFile;

	if( GraphicsWindow::GetWindow() != 0 && LOG )
		LOG->Trace( "Setting new window, can't reuse old" );
	if( LOG )
		LOG->Trace( "SetScreenMode ..." );
	sError = GraphicsWindow::ChangeScreenMode( wp );
	if( !sError.empty() )
		return sError;

	GLXFBConfig cfg = ChooseConfig( pDisplay, iBPP );
	if( cfg == nullptr )
	{
		ReleaseContextAndWindow();
		return "Pixel format not found";
	}
	const int iConfigId = ConfigAttrib( pDisplay, cfg, GLX_FBCONFIG_ID );
	// The first call counts as new too, because the stored id is 0, but it has no window to
	// release.
	const bool bNewConfig = iConfigId != g_iCurrentConfigId || g_bForceNewConfig;
	g_bForceNewConfig = false;
	if( bNewConfig && LOG )
		LOG->Trace( "Reset: pixel format changing" );
	if( bNewConfig && GraphicsWindow::GetWindow() != 0 )
	{
		if( LOG )
			LOG->Trace( "Mode requires new pixel format, and we've already set one; resetting OpenGL context" );
		// An X window keeps the visual it was created with, so another config needs another
		// window. The context goes with it, and bNewContext is raised below.
		ReleaseContextAndWindow();
	}
	// True on the first call, after the release above, and when the window was destroyed from
	// outside. In the last case the config may be unchanged; the old context is then kept and
	// bound to the new window.
	if( GraphicsWindow::GetWindow() == 0 )
	{
		XVisualInfo *pVis = glXGetVisualFromFBConfig( pDisplay, cfg );
		if( pVis == nullptr )
			return "Pixel format not found";
		GraphicsWindow::OpenWindow( pVis );
		XFree( pVis );
		g_iCurrentConfigId = iConfigId;
		LogConfig( pDisplay, cfg );
	}

	GraphicsWindow::ApplyWindowSettings( wp );
	GraphicsWindow::SetIcon( LoadIcon( p.sIconFile ) );

	if( g_Context == nullptr )
	{
		// Shares nothing with another context, so textures must be uploaded again. True asks for
		// direct rendering, which GLX may decline.
		g_Context = glXCreateNewContext( pDisplay, cfg, GLX_RGBA_TYPE, nullptr, True );
		if( g_Context == nullptr )
		{
			ReleaseContextAndWindow();
			return "glXCreateNewContext failed";
		}
		bNewContext = true;
	}
	if( !MakeMainContextCurrent() )
	{
		ReleaseContextAndWindow();
		return "glXMakeCurrent failed";
	}

	sError = GraphicsWindow::TakeLastXError();
	if( !sError.empty() )
		return sError;

	// Reached only when every check has passed, so a failed call keeps the previous values. The
	// depth is then read from the config: 16 asked for on a config with 8 red bits is stored as
	// 32.
	m_Params = p;
	// Both depths may share one config (24-bit servers have no 16-bit one).
	m_Params.bpp = ConfigAttrib( pDisplay, cfg, GLX_RED_SIZE ) <= 5 ? 16 : 32;
	return CStdString();
}

bool LowLevelWindow_X11::MakeMainContextCurrent()
{
	Display *pDisplay = GraphicsWindow::GetDisplay();
	const GLXDrawable w = GraphicsWindow::GetWindow();
	if( pDisplay == nullptr || w == 0 || g_Context == nullptr )
		return false;
	// Skips the rebind when nothing changed. The drawable is compared as well, because the same
	// context may still be bound to a window that has been replaced.
	if( glXGetCurrentContext() == g_Context && glXGetCurrentDrawable() == w )
		return true;
	return glXMakeCurrent( pDisplay, w, g_Context );
}

void LowLevelWindow_X11::ForceNewConfigForTesting()
{
	// The next ApplyVideoMode that finds a config uses the flag up, so it forces one new window
	// and context, not one each time.
	g_bForceNewConfig = true;
}

void LowLevelWindow_X11::PresentFrame()
{
	// The window may be gone (destroyed by another program) until the game
	// has ended.
	if( GraphicsWindow::GetWindow() == 0 )
		return;
	glXSwapBuffers( GraphicsWindow::GetDisplay(), GraphicsWindow::GetWindow() );
}

void LowLevelWindow_X11::PumpMessages( float )
{
	GraphicsWindow::PumpMessages();
}

void LowLevelWindow_X11::SetSwapInterval( bool bVsync )
{
	Display *pDisplay = GraphicsWindow::GetDisplay();
	const char *szExtensions = glXQueryExtensionsString( pDisplay, DefaultScreen( pDisplay ) );
	// The spaces at both ends make the searches match whole names: "GLX_EXT_swap_control_tear"
	// alone does not count as "GLX_EXT_swap_control".
	const CStdString sExtensions = ssprintf( " %s ", szExtensions ? szExtensions : "" );
	if( sExtensions.find( " GLX_EXT_swap_control " ) != CStdString::npos )
	{
		// The extension list is checked first because GLX may return a pointer even for a function
		// the driver does not support.
		if( SwapIntervalEXTFn pfn = reinterpret_cast<SwapIntervalEXTFn>( LookUpProc( "glXSwapIntervalEXT" ) ) )
		{
			// This interval belongs to the window, so a reopened window needs the call again.
			pfn( pDisplay, GraphicsWindow::GetWindow(), bVsync ? 1 : 0 );
			return;
		}
	}
	// Also tried when the EXT name is listed but its function was not found. This variant takes no
	// window and acts on the current context.
	if( sExtensions.find( " GLX_MESA_swap_control " ) != CStdString::npos )
		if( SwapIntervalMESAFn pfn = reinterpret_cast<SwapIntervalMESAFn>( LookUpProc( "glXSwapIntervalMESA" ) ) )
			pfn( bVsync ? 1 : 0 );
}

RenderTarget *LowLevelWindow_X11::MakeRenderTarget()
{
	// The caller owns the target.
	return new RenderTarget_GLX;
}
