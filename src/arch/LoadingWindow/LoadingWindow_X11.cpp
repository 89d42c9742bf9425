/*
 * Draws the splash picture and three centred text lines with plain Xlib calls on a display
 * connection of its own. SetText only stores lines and marks the changed ones dirty; Paint reads
 * the pending events and draws what is dirty. Init has to succeed before Paint or SetIcon, since
 * both use the display it opens.
 */
#include "core/global.h"
#include "arch/LoadingWindow/LoadingWindow_X11.h"
#include "archutils/X11Setup.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "display/RageSurface_Load.h"
#include "display/WindowIcon.h"
#include "core/RageUtil.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace
{
const int WIDTH = 480, TEXT_TOP_MIN = 0, LINE_HEIGHT = 16, MARGIN = 8;
const float REPAINT_SECONDS = 0.05f;
}

// Holds the Xlib types so that the header needs no X11 includes. The null defaults let the
// destructor tell what Init really made.
struct LoadingWindow_X11::Impl
{
	Display *pDisplay = nullptr;
	Window window = 0;
	GC gc = nullptr;
	XFontStruct *pFont = nullptr;
	XImage *pSplash = nullptr;
	int iSplashHeight = 0;
	int iWidth = 0, iHeight = 0;
};

LoadingWindow_X11::~LoadingWindow_X11()
{
	if( m_pImpl == nullptr )
		return;
	Display *d = m_pImpl->pDisplay;
	if( d )
	{
		// Everything made on the display is freed before the connection closes, as these calls
		// still need it.
		if( m_pImpl->pSplash )
			XDestroyImage( m_pImpl->pSplash );  // frees the pixels too
		if( m_pImpl->pFont )
			XFreeFont( d, m_pImpl->pFont );
		if( m_pImpl->gc )
			XFreeGC( d, m_pImpl->gc );
		if( m_pImpl->window )
			XDestroyWindow( d, m_pImpl->window );
		X11Setup::CloseDisplay( d );
	}
	delete m_pImpl;
}

CStdString LoadingWindow_X11::Init()
{
	m_pImpl = new Impl;
	Display *d = m_pImpl->pDisplay = X11Setup::OpenDisplay( nullptr );
	if( d == nullptr )
		return "Couldn't open the X display";
	const int iScreen = DefaultScreen( d );

	// The splash as a 32-bit image in the screen's layout (24-bit TrueColor).
	CStdString sError;
	RageSurface *pImg = LoadSurface( "Data/splash.png", sError );
	if( pImg == nullptr )
		pImg = LoadSurface( "Data/splash.bmp", sError );
	Visual *pVisual = DefaultVisual( d, iScreen );
	if( pImg && DefaultDepth( d, iScreen ) >= 24 && pVisual->c_class == TrueColor )
	{
		// Takes the channel masks from the visual, so the bytes can go to the server without a
		// conversion per pixel.
		RageSurfaceUtils::ConvertSurface( pImg, pImg->w, pImg->h, 32,
			uint32_t( pVisual->red_mask ), uint32_t( pVisual->green_mask ), uint32_t( pVisual->blue_mask ), 0 );
		// XDestroyImage releases the pixels with the image, so they must be a malloc'd copy and
		// not the surface's own buffer, which goes with pImg.
		char *pData = static_cast<char *>( malloc( size_t( pImg->pitch ) * pImg->h ) );
		memcpy( pData, pImg->pixels, size_t( pImg->pitch ) * pImg->h );
		m_pImpl->pSplash = XCreateImage( d, pVisual, DefaultDepth( d, iScreen ), ZPixmap, 0, pData, pImg->w, pImg->h, 32, pImg->pitch );
		if( m_pImpl->pSplash == nullptr )
			free( pData );
		else
			m_pImpl->iSplashHeight = pImg->h;
	}
	// A splash wider than 480 widens the window: 640 gives 640, while 320 still gives 480. This
	// reads pImg, so the delete comes after it.
	const int iWidth = m_pImpl->iWidth = m_pImpl->pSplash ? std::max( WIDTH, pImg->w ) : WIDTH;
	delete pImg;

	m_pImpl->pFont = XLoadQueryFont( d, "fixed" );
	// A splash 200 high gives 200 + 0 + 48 + 16 = 264; without a splash the window is 64 high.
	m_pImpl->iHeight = m_pImpl->iSplashHeight + TEXT_TOP_MIN + 3 * LINE_HEIGHT + 2 * MARGIN;
	m_pImpl->window = XCreateSimpleWindow( d, RootWindow( d, iScreen ),
		( DisplayWidth( d, iScreen ) - iWidth ) / 2, ( DisplayHeight( d, iScreen ) - m_pImpl->iHeight ) / 2,
		unsigned( iWidth ), unsigned( m_pImpl->iHeight ), 0, BlackPixel( d, iScreen ), BlackPixel( d, iScreen ) );
	// Selected before the window is mapped, so the first Expose is not missed. Paint asks for the
	// same two masks.
	XSelectInput( d, m_pImpl->window, ExposureMask | StructureNotifyMask );
	XStoreName( d, m_pImpl->window, "Loading..." );
	const Atom aName = XInternAtom( d, "_NET_WM_NAME", False ), aUtf8 = XInternAtom( d, "UTF8_STRING", False );
	// The 10 is the length of "Loading..." in bytes, without the terminator.
	XChangeProperty( d, m_pImpl->window, aName, aUtf8, 8, PropModeReplace, reinterpret_cast<const unsigned char *>( "Loading..." ), 10 );
	m_pImpl->gc = XCreateGC( d, m_pImpl->window, 0, nullptr );
	XSetForeground( d, m_pImpl->gc, WhitePixel( d, iScreen ) );
	XSetBackground( d, m_pImpl->gc, BlackPixel( d, iScreen ) );
	// When "fixed" is missing, the GC keeps the server's default font and the lines are still
	// drawn.
	if( m_pImpl->pFont )
		XSetFont( d, m_pImpl->gc, m_pImpl->pFont->fid );
	XMapRaised( d, m_pImpl->window );
	XSync( d, False );

	SetText( "Initializing hardware..." );
	Paint();
	return CStdString();
}

void LoadingWindow_X11::DrawSplash()
{
	if( m_pImpl->pSplash )
		XPutImage( m_pImpl->pDisplay, m_pImpl->window, m_pImpl->gc, m_pImpl->pSplash, 0, 0, 0, 0,
			unsigned( m_pImpl->pSplash->width ), unsigned( m_pImpl->pSplash->height ) );
}

// Clears the line's whole strip before drawing, so a shorter text leaves nothing of the longer one
// behind. The caller resets the dirty flag.
void LoadingWindow_X11::DrawLine( int i )
{
	Display *d = m_pImpl->pDisplay;
	const int iTop = m_pImpl->iSplashHeight + MARGIN + i * LINE_HEIGHT;
	// A width of 0 means up to the window's right edge, whatever its present size.
	XClearArea( d, m_pImpl->window, 0, iTop, 0, LINE_HEIGHT, False );
	int iTextWidth = 0, iAscent = LINE_HEIGHT - 4;
	if( m_pImpl->pFont )
	{
		iTextWidth = XTextWidth( m_pImpl->pFont, m_sLines[i].c_str(), int( m_sLines[i].size() ) );
		iAscent = m_pImpl->pFont->ascent;
	}
	// With a window of 480 and a text of 100 the line starts at 190; a text wider than the window
	// starts at 0 and is cut off on the right.
	XDrawString( d, m_pImpl->window, m_pImpl->gc, std::max( 0, ( m_pImpl->iWidth - iTextWidth ) / 2 ), iTop + iAscent,
		m_sLines[i].c_str(), int( m_sLines[i].size() ) );
	++m_iLinesDrawn;
}

int LoadingWindow_X11::GetWidth() const { return m_pImpl ? m_pImpl->iWidth : 0; }
unsigned long LoadingWindow_X11::GetWindowId() const { return m_pImpl ? m_pImpl->window : 0; }

void LoadingWindow_X11::Paint()
{
	// A paint that comes too early leaves the dirty flags set, so the text is not lost but waits
	// for the next call after the interval.
	if( !m_LastPaint.IsZero() && m_LastPaint.Ago() < REPAINT_SECONDS )
		return;
	m_LastPaint.Touch();
	Display *d = m_pImpl->pDisplay;
	// An expose (the window was covered) needs everything again; a
	// configure event gives the window's new size.
	XEvent ev;
	bool bExposed = false;
	// Takes the queued events without blocking. Several exposes end up as one full redraw.
	while( XCheckWindowEvent( d, m_pImpl->window, ExposureMask | StructureNotifyMask, &ev ) )
	{
		if( ev.type == Expose )
			bExposed = true;
		else if( ev.type == ConfigureNotify && ev.xconfigure.width != m_pImpl->iWidth )
		{
			// A new width moves the centre of every line, so all of them are drawn again even if
			// no text changed.
			m_pImpl->iWidth = ev.xconfigure.width;
			bExposed = true;
		}
	}
	if( bExposed )
	{
		DrawSplash();
		for( bool &b : m_bDirty )
			b = true;
	}
	for( int i = 0; i < 3; ++i )
	{
		if( !m_bDirty[i] )
			continue;
		DrawLine( i );
		m_bDirty[i] = false;
	}
	// Nothing here waits for a reply, so the requests could otherwise sit in Xlib's buffer while
	// the loader works.
	XFlush( d );
}

void LoadingWindow_X11::SetText( const CStdString &sText )
{
	std::vector<CStdString> vs;
	// Blank lines are kept so each text stays in its row: "a\n\nb" fills the first and third.
	split( sText, "\n", vs, false );
	// Pads to three, so the loop can index freely and missing lines become blank; lines after the
	// third are ignored.
	vs.resize( std::max<size_t>( vs.size(), 3 ) );
	for( int i = 0; i < 3; ++i )
	{
		if( vs[i] == m_sLines[i] )
			continue;
		m_sLines[i] = vs[i];
		m_bDirty[i] = true;
	}
}

void LoadingWindow_X11::SetIcon( const RageSurface *pIcon )
{
	if( pIcon == nullptr )
		return;
	// The game window's icon rules: a width of whole bytes of mask, and
	// each pixel opaque or not.
	const std::vector<unsigned long> v = WindowIcon::FromSurface( pIcon );
	if( v.empty() )
		return;
	Display *d = m_pImpl->pDisplay;
	// Format 32 means an array of C longs to Xlib, even where a long has 64 bits, and the count is
	// in elements, not bytes.
	XChangeProperty( d, m_pImpl->window, XInternAtom( d, "_NET_WM_ICON", False ), XA_CARDINAL, 32,
		PropModeReplace, reinterpret_cast<const unsigned char *>( v.data() ), int( v.size() ) );
	XFlush( d );
}

static RageDriver *Make() { return new LoadingWindow_X11; }
static const DriverRegistration g_X11( LoadingWindow::m_pDriverList, "X11", Make );
