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

// The renderer alone, opened by InitGL once the preferences exist (a first
// base of fixtures that bring their own preferences).
struct GLDisplayOnly
{
	std::unique_ptr<RageDisplay_OGL> m_pGL{ new RageDisplay_OGL };
	CStdString m_sInitError;
	void InitGL()
	{
		if( getenv( "DISPLAY" ) == nullptr )
			m_sInitError = "the OpenGL tests need an X display: run them with scripts/run-tests";
		else
		{
			VideoModeParams p;
			p.windowed = true;
			p.width = 640;
			p.height = 480;
			p.bpp = 32;
			p.sWindowTitle = "Trevalion test";
			m_sInitError = m_pGL->Init( p, true );
		}
	}
};

struct GLDisplayHolder: GLDisplayOnly
{
	PrefsManager m_Prefs;
	PrefsManager *m_pOldPrefs = PREFSMAN;
	GLDisplayHolder()
	{
		PREFSMAN = &m_Prefs;
		InitGL();
	}
	~GLDisplayHolder() { PREFSMAN = m_pOldPrefs; }
};

struct ActorGLFixture: GLDisplayHolder, ActorFileFixture
{
	ActorGLFixture()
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

#endif
