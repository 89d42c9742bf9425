#ifndef ACTOR_GL_TEST_SUPPORT_H
#define ACTOR_GL_TEST_SUPPORT_H

// Actor-file tests that look at pixels: the OpenGL renderer in a 640x480
// window on the X server of scripts/run-tests (Mesa's software renderer),
// published as DISPLAY before any texture loads. The renderer is a first
// base, so it outlives the texture manager that frees its textures.

#include "ActorFileTestSupport.h"
#include "config/PrefsManager.h"
#include "display/OpenGL/RageDisplay_OGL.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "themes/ScreenDimensions.h"
#include <cstdlib>

// Opens the renderer's 640x480 test window; "" or why not.
inline CStdString StartTestWindow( RageDisplay_OGL &gl )
{
	if( getenv( "DISPLAY" ) == nullptr )
		return "the OpenGL tests need an X display: run them with scripts/run-tests";
	VideoModeParams p;
	p.windowed = true;
	p.width = 640;
	p.height = 480;
	p.bpp = 32;
	p.sWindowTitle = "Trevalion test";
	return gl.Init( p, true );
}

// The renderer alone, opened by InitGL once the preferences exist (a first
// base of fixtures that bring their own preferences).
struct GLDisplayOnly
{
	std::unique_ptr<RageDisplay_OGL> m_pGL{ new RageDisplay_OGL };
	CStdString m_sInitError;
	void InitGL()
	{
		m_sInitError = StartTestWindow( *m_pGL );
	}
};

// The renderer with preferences of its own while the window opens; with
// bKeepPrefs false they are gone once it is open, for fixtures that bring
// their own (two sets of preferences cannot live at once).
struct GLDisplayHolder: GLDisplayOnly
{
	std::unique_ptr<PrefsManager> m_pPrefs{ new PrefsManager };
	PrefsManager *m_pOldPrefs = PREFSMAN;
	explicit GLDisplayHolder( bool bKeepPrefs = true )
	{
		PREFSMAN = m_pPrefs.get();
		InitGL();
		if( !bKeepPrefs )
		{
			PREFSMAN = m_pOldPrefs;
			m_pPrefs.reset();
		}
	}
	~GLDisplayHolder()
	{
		if( m_pPrefs )
			PREFSMAN = m_pOldPrefs;
	}
};

// Any actor-file fixture (Base) drawn by the OpenGL renderer.
template<class Base, bool bBaseHasPrefs = false>
struct GLFixtureOn: GLDisplayHolder, Base
{
	GLFixtureOn(): GLDisplayHolder( !bBaseHasPrefs )
	{
		// A forked child would share the X connection and garble it.
		GTEST_FLAG_SET( death_test_style, "threadsafe" );
		if( m_sInitError.empty() )
			DISPLAY = m_pGL.get();
	}
	void SetUp() override { ASSERT_EQ( m_sInitError, "" ); }

	// One frame of the actor over black in screen units; the frame's pixels.
	std::unique_ptr<RageSurface> Shoot( Actor &a )
	{
		EXPECT_TRUE( m_pGL->BeginFrame() );
		m_pGL->LoadMenuPerspective( 0, ScreenDimensions::GetScreenWidth(), ScreenDimensions::GetScreenHeight(),
			ScreenDimensions::GetScreenWidth() / 2, ScreenDimensions::GetScreenHeight() / 2 );
		a.Draw();
		std::unique_ptr<RageSurface> pShot( m_pGL->CreateScreenshot() );
		m_pGL->EndFrame();
		return pShot;
	}
	// The pixel as 0xRRGGBB.
	static uint32_t PixelAt( const RageSurface *pImg, int x, int y )
	{
		uint8_t v[4];
		RageSurfaceUtils::GetRGBA( pImg->pixels + y * pImg->pitch + x * pImg->format->BytesPerPixel, pImg, v );
		return ( uint32_t( v[0] ) << 16 ) | ( uint32_t( v[1] ) << 8 ) | v[2];
	}
};

typedef GLFixtureOn<ActorFileFixture> ActorGLFixture;

#endif
