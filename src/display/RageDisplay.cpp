/*
 * Holds renderer-independent parts of the display: falling back through video modes, writing
 * screenshots, resetting render state and placing the game window. The window code plugs in
 * through function pointers kept at file scope, so all renderers share one set. Setters such as
 * SetWindowX read the current centre and zoom back from the window, replace one part and go
 * through SetWindow to MoveWindow. MoveWindow bounds the rectangle, moves the window and then
 * calls the window-moved hook; the positioning calls at the end reach it without SetWindow.
 */
#include "display/RageDisplay.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils_Zoom.h"
#include "display/RageSurface_Save_JPEG.h"
#include "display/RageSurface_Save_PNG.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

RageDisplay *DISPLAY = nullptr;

namespace
{
void DefaultScreenSize( float &fWidth, float &fHeight )
{
	fWidth = 640;
	fHeight = 480;
}
void NoPixelSize( int &iWidth, int &iHeight )
{
	iWidth = iHeight = 0;
}
void NoWindowMoved() {}

// These four are never null, since their setters put the default back for a null argument, so they
// are called without a test.
RageDisplay::ScreenSizeFn g_pScreenSize = DefaultScreenSize;
RageDisplay::PixelSizeFn g_pDesktopSize = NoPixelSize;
RageDisplay::PixelSizeFn g_pPrimaryScreenSize = NoPixelSize;
RageDisplay::WindowMovedFn g_pWindowMoved = NoWindowMoved;
DisplayWindowFns g_WindowFns;

// The game window's rectangle; all 0 without a window.
void GetWindowRect( int &l, int &t, int &r, int &b )
{
	// A missing hook and a false answer both zero all four edges, so nothing a failed call wrote
	// gets through.
	if( g_WindowFns.GetRect == nullptr || !g_WindowFns.GetRect( l, t, r, b ) )
		l = t = r = b = 0;
}

void GetReferenceFrame( int &iWidth, int &iHeight )
{
	// Zeroed first, so without the hook the size reads 0, which the zoom getters test for before
	// dividing.
	iWidth = iHeight = 0;
	if( g_WindowFns.GetReferenceFrameSize != nullptr )
		g_WindowFns.GetReferenceFrameSize( iWidth, iHeight );
}

// Held to what a window system can place (16-bit positions and sizes), so
// that edges summed from any numbers a theme passes stay in range.
void MoveWindow( int iLeft, int iTop, int iWidth, int iHeight )
{
	if( g_WindowFns.Move == nullptr )
		return;
	iLeft = std::min( std::max( iLeft, -32768 ), 32767 );
	iTop = std::min( std::max( iTop, -32768 ), 32767 );
	// A zero or negative zoom or size still ends as a window at least 1 pixel each way.
	iWidth = std::min( std::max( iWidth, 1 ), 32767 );
	iHeight = std::min( std::max( iHeight, 1 ), 32767 );
	g_WindowFns.Move( iLeft, iTop, iWidth, iHeight );
	g_pWindowMoved();
}

// Toward zero, as a cast would, but held to the int range (NaN gives 0):
// Lua may pass any number.
int TruncateToInt( float f )
{
	if( std::isnan( f ) )
		return 0;
	// The largest float below 2 to the 31st; the next float up no longer fits an int, and casting
	// it would be undefined.
	if( f >= 2147483520.0f )
		return INT_MAX;
	if( f <= -2147483648.0f )
		return INT_MIN;
	return (int) f;
}

// The window's edges and sizes, summed wide and held to the int range.
int ClampToInt( long long i )
{
	return (int) std::max<long long>( INT_MIN, std::min<long long>( INT_MAX, i ) );
}

void GetDisplayPrefSize( float &fWidth, float &fHeight )
{
	// 640x480 stands in while there are no preferences.
	fWidth = PREFSMAN ? (float) PREFSMAN->m_iDisplayWidth.Get() : 640.0f;
	fHeight = PREFSMAN ? (float) PREFSMAN->m_iDisplayHeight.Get() : 480.0f;
}
}

void RageDisplay::SetLogicalScreenSizeFn( ScreenSizeFn pfn ) { g_pScreenSize = pfn ? pfn : DefaultScreenSize; }
void RageDisplay::GetLogicalScreenSize( float &fWidth, float &fHeight ) { g_pScreenSize( fWidth, fHeight ); }
void RageDisplay::SetDesktopSizeFn( PixelSizeFn pfn ) { g_pDesktopSize = pfn ? pfn : NoPixelSize; }
void RageDisplay::SetPrimaryScreenSizeFn( PixelSizeFn pfn ) { g_pPrimaryScreenSize = pfn ? pfn : NoPixelSize; }
// The table is copied as it is, null entries included, so each use tests its pointer first.
void RageDisplay::SetWindowFns( const DisplayWindowFns &fns ) { g_WindowFns = fns; }
void RageDisplay::SetWindowMovedFn( WindowMovedFn pfn ) { g_pWindowMoved = pfn ? pfn : NoWindowMoved; }

RageDisplay::~RageDisplay() = default;

void RageDisplay::ResolutionChanged()
{
	UpdateCentering();
}

CStdString RageDisplay::SetVideoMode( VideoModeParams p, bool &bNeedReloadTextures )
{
	const CStdString sFirstError = TryVideoMode( p, bNeedReloadTextures );
	if( sFirstError.empty() )
		return CStdString();
	if( LOG )
		LOG->Trace( "TryVideoMode failed: %s", sFirstError.c_str() );

	// Full screen, then 16 bits, then 640x480, each keeping the ones before.
	p.windowed = false;
	// Each change to p stays for the later tries: a windowed 1280x720 at 32 bits is retried full
	// screen, then at 16 bits, then as 640x480 at 16 bits. p is a copy, so the caller's parameters
	// stay as they were.
	if( TryVideoMode( p, bNeedReloadTextures ).empty() )
		return CStdString();
	p.bpp = 16;
	if( TryVideoMode( p, bNeedReloadTextures ).empty() )
		return CStdString();
	p.width = 640;
	p.height = 480;
	if( TryVideoMode( p, bNeedReloadTextures ).empty() )
		return CStdString();

	return ssprintf( "SetVideoMode failed: %s", sFirstError.c_str() );
}

bool RageDisplay::SaveScreenshot( const CStdString &sPath, ScreenshotFormat format )
{
	RageSurface *pImg = CreateScreenshot();
	// The caller owns the screenshot, so the holder frees it on every return below.
	std::unique_ptr<RageSurface> pHolder( pImg );

	if( format == SCREENSHOT_JPEG_LOW || format == SCREENSHOT_JPEG_HIGH )
	{
		// JPEG shots are for sharing: a fixed height at the display's shape.
		const float fAspect = GetActualVideoModeParams().fDisplayAspectRatio;
		// Bounded as the preference is, for a mode set by other means.
		const double fWidth = std::isfinite( fAspect ) ? double( fAspect ) * 480.0 : 640.0;
		// A 16:9 display gives 853.33, rounded to 853; an infinite or NaN aspect gives 640.
		const int iWidth = (int) std::lround( std::max( 1.0, std::min( 65500.0, fWidth ) ) );
		if( LOG )
			LOG->Trace( "%ix%i -> %ix%i (%.3f)", pImg->w, pImg->h, iWidth, 480, fAspect );
		// The holder lets go for the call and then takes whatever pImg points to, so it ends up
		// owning the right surface even if Zoom swaps it.
		pHolder.release();
		RageSurfaceUtils::Zoom( pImg, iWidth, 480 );
		pHolder.reset( pImg );
	}

	RageFile out;
	if( !out.Open( sPath, RageFile::WRITE ) )
	{
		if( LOG )
			LOG->Trace( "Couldn't write %s: %s", sPath.c_str(), out.GetError().c_str() );
		return false;
	}

	bool bSuccess = false;
	CStdString sError;
	switch( format )
	{
	case SCREENSHOT_PNG:
		bSuccess = SavePNG( pImg, out, sError );
		break;
	case SCREENSHOT_JPEG_LOW:
	case SCREENSHOT_JPEG_HIGH:
		bSuccess = SaveJPEG( pImg, out, format == SCREENSHOT_JPEG_HIGH );
		break;
	default:
		FAIL_M( ssprintf( "Invalid screenshot format %i", (int) format ) );
	}
	// A failed flush on close loses the picture just as a failed write does.
	if( bSuccess && out.Flush() == -1 )
		bSuccess = false;

	if( !bSuccess )
	{
		// The file's own error comes first; the encoder's text serves only when the file has none.
		const CStdString sReason = out.GetError().empty() ? sError : out.GetError();
		if( LOG )
			LOG->Trace( "Couldn't write %s: %s", sPath.c_str(), sReason.c_str() );
		// No empty or partial picture is left to look like a screenshot.
		out.Close();
		// Removed only after the close, since some systems refuse to delete an open file.
		FILEMAN->Remove( sPath );
		return false;
	}
	return true;
}

PixelFormat RageDisplay::FindPixelFormat( int iBPP, uint32_t iRmask, uint32_t iGmask, uint32_t iBmask, uint32_t iAmask, bool bRealtime )
{
	for( int i = 0; i < NUM_PIX_FORMATS; ++i )
	{
		const PixelFormat pf = (PixelFormat) i;
		if( !SupportsTextureFormat( pf, bRealtime ) )
			continue;
		const PixelFormatDesc *pDesc = GetPixelFormatDesc( pf );
		// The depth and all four masks must match; if two supported formats share them, the one
		// earlier in the enumeration wins.
		if( pDesc->bpp == (uint32_t) iBPP && pDesc->masks[0] == iRmask && pDesc->masks[1] == iGmask &&
			pDesc->masks[2] == iBmask && pDesc->masks[3] == iAmask )
			return pf;
	}
	return NUM_PIX_FORMATS;
}

RageSurface *RageDisplay::CreateSurfaceFromPixfmt( PixelFormat pf, void *pPixels, int iWidth, int iHeight, int iPitch )
{
	const PixelFormatDesc *pDesc = GetPixelFormatDesc( pf );
	// The surface works on the caller's buffer, so that memory must outlive it.
	return CreateSurfaceFrom( iWidth, iHeight, pDesc->bpp, pDesc->masks[0], pDesc->masks[1],
		pDesc->masks[2], pDesc->masks[3], (uint8_t *) pPixels, iPitch );
}

void RageDisplay::SetDefaultRenderStates()
{
	SetLighting( false );
	SetCullMode( CULL_NONE );
	SetZWrite( false );
	SetZTestMode( ZTEST_OFF );
	SetAlphaTest( true );
	SetBlendMode( BLEND_NORMAL );
	SetTextureFiltering( true );
	float fWidth, fHeight;
	GetLogicalScreenSize( fWidth, fHeight );
	// Orthographic over the logical screen, with the vanishing point in the middle: 320, 240 on a
	// 640x480 screen.
	LoadMenuPerspective( 0, fWidth, fHeight, fWidth / 2, fHeight / 2, 1000 );
	// Zero offsets and growth drop any centering set earlier.
	ChangeCentering( 0, 0, 0, 0 );
}

int RageDisplay::GetDesktopWidth() const
{
	int iWidth, iHeight;
	// The function must write both values, since neither is set beforehand.
	g_pDesktopSize( iWidth, iHeight );
	return iWidth;
}

int RageDisplay::GetDesktopHeight() const
{
	int iWidth, iHeight;
	g_pDesktopSize( iWidth, iHeight );
	return iHeight;
}

int RageDisplay::GetPrimaryScreenWidth()
{
	int iWidth, iHeight;
	g_pPrimaryScreenSize( iWidth, iHeight );
	return iWidth;
}

int RageDisplay::GetPrimaryScreenHeight()
{
	int iWidth, iHeight;
	g_pPrimaryScreenSize( iWidth, iHeight );
	return iHeight;
}

// The window operations: shared by every renderer, over the window seam.

float RageDisplay::GetWindowX() const
{
	int l, t, r, b;
	GetWindowRect( l, t, r, b );
	// The midpoint, with halves kept: edges 100 and 740 give 420, and 0 and 5 give 2.5.
	return (l - r) * 0.5f + r;
}

float RageDisplay::GetWindowY() const
{
	int l, t, r, b;
	GetWindowRect( l, t, r, b );
	return (t - b) * 0.5f + b;
}

float RageDisplay::GetWindowZoomX() const
{
	int iW0, iH0;
	GetReferenceFrame( iW0, iH0 );
	// A window 984 wide over a 656 frame reads as 1.5; without a frame size the zoom is 0.
	return iW0 > 0 ? GetWindowWidth() / (float) iW0 : 0.0f;
}

float RageDisplay::GetWindowZoomY() const
{
	int iW0, iH0;
	GetReferenceFrame( iW0, iH0 );
	return iH0 > 0 ? GetWindowHeight() / (float) iH0 : 0.0f;
}

int RageDisplay::GetWindowWidth() const
{
	int l, t, r, b;
	GetWindowRect( l, t, r, b );
	return r - l;
}

int RageDisplay::GetWindowHeight() const
{
	int l, t, r, b;
	GetWindowRect( l, t, r, b );
	return b - t;
}

void RageDisplay::SetWindow( float fCenterX, float fCenterY, float fZoomX, float fZoomY )
{
	int iW0, iH0;
	GetReferenceFrame( iW0, iH0 );
	// The outer frame is scaled, borders included, and fractions are dropped: 656x519 at 1.5 gives
	// 984x778.
	const int w = TruncateToInt( iW0 * fZoomX ), h = TruncateToInt( iH0 * fZoomY );
	// Turns the centre into a top left corner: centre 960 with width 984 gives left 468. The
	// subtraction is done in long long because a centre already held at the int limit could
	// overflow.
	MoveWindow( ClampToInt( (long long) TruncateToInt( fCenterX ) - w / 2 ), ClampToInt( (long long) TruncateToInt( fCenterY ) - h / 2 ), w, h );
}

void RageDisplay::SetWindowX( float fX ) { SetWindow( fX, GetWindowY(), GetWindowZoomX(), GetWindowZoomY() ); }
void RageDisplay::SetWindowY( float fY ) { SetWindow( GetWindowX(), fY, GetWindowZoomX(), GetWindowZoomY() ); }
void RageDisplay::SetWindowAddX( float fX ) { SetWindow( GetWindowX() + fX, GetWindowY(), GetWindowZoomX(), GetWindowZoomY() ); }
void RageDisplay::SetWindowAddY( float fY ) { SetWindow( GetWindowX(), GetWindowY() + fY, GetWindowZoomX(), GetWindowZoomY() ); }
// The centre is passed back unchanged, so zooming grows or shrinks the window about its middle.
void RageDisplay::SetWindowZoom( float fZoom ) { SetWindow( GetWindowX(), GetWindowY(), fZoom, fZoom ); }
void RageDisplay::SetWindowZoomX( float fZoom ) { SetWindow( GetWindowX(), GetWindowY(), fZoom, GetWindowZoomY() ); }
void RageDisplay::SetWindowZoomY( float fZoom ) { SetWindow( GetWindowX(), GetWindowY(), GetWindowZoomX(), fZoom ); }

void RageDisplay::SetWindowWidth( float fWidth )
{
	float fPrefWidth, fPrefHeight;
	GetDisplayPrefSize( fPrefWidth, fPrefHeight );
	// Width 960 with a preference of 640 becomes zoom 1.5, which SetWindow applies to the outer
	// frame. The vertical zoom is kept.
	SetWindow( GetWindowX(), GetWindowY(), fWidth / fPrefWidth, GetWindowZoomY() );
}

void RageDisplay::SetWindowHeight( float fHeight )
{
	float fPrefWidth, fPrefHeight;
	GetDisplayPrefSize( fPrefWidth, fPrefHeight );
	SetWindow( GetWindowX(), GetWindowY(), GetWindowZoomX(), fHeight / fPrefHeight );
}

void RageDisplay::CenterWindow( float fOffsetX, float fOffsetY )
{
	if( PREFSMAN == nullptr || !PREFSMAN->m_bAllowWindowPositionChange.Get() )
		return;
	int iW0, iH0;
	GetReferenceFrame( iW0, iH0 );
	// The offset is added before truncating: a 1920 screen, a 656 frame and an offset of -10.5
	// give 621.5, so 621.
	const int iLeft = TruncateToInt( (GetPrimaryScreenWidth() / 2 - iW0 / 2) + fOffsetX );
	const int iTop = TruncateToInt( (GetPrimaryScreenHeight() / 2 - iH0 / 2) + fOffsetY );
	MoveWindow( iLeft, iTop, iW0, iH0 );
}

void RageDisplay::SetWindowPosition( float fOffsetX, float fOffsetY )
{
	int iW0, iH0;
	GetReferenceFrame( iW0, iH0 );
	// Here the offset is truncated by itself first, so the same numbers as in CenterWindow give
	// 960 - 10 - 328 = 622.
	MoveWindow( ClampToInt( GetPrimaryScreenWidth() / 2 + (long long) TruncateToInt( fOffsetX ) - iW0 / 2 ),
		ClampToInt( GetPrimaryScreenHeight() / 2 - iH0 / 2 + (long long) TruncateToInt( fOffsetY ) ), iW0, iH0 );
}

void RageDisplay::SetWindowPositionAndSize( float fOffsetX, float fOffsetY, float fWidth, float fHeight )
{
	// The size is used as the outer size directly, with no zoom or reference frame: 800 wide on a
	// 1920 screen with no offset starts at 560.
	const int w = TruncateToInt( fWidth ), h = TruncateToInt( fHeight );
	MoveWindow( ClampToInt( GetPrimaryScreenWidth() / 2 - w / 2 + (long long) TruncateToInt( fOffsetX ) ),
		ClampToInt( GetPrimaryScreenHeight() / 2 - h / 2 + (long long) TruncateToInt( fOffsetY ) ), w, h );
}
