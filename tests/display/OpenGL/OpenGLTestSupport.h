#ifndef OPENGL_TEST_SUPPORT_H
#define OPENGL_TEST_SUPPORT_H

// A started OpenGL renderer in a real window on the X server of
// scripts/run-tests (Mesa's software renderer), one unit a pixel, with quads
// and small textures to draw.

#include "core/global.h"
#include "display/OpenGL/RageDisplay_OGL.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "config/PrefsManager.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

inline VideoModeParams Mode( int iWidth, int iHeight, bool bWindowed = true, int iBPP = 32 )
{
	VideoModeParams p;
	p.windowed = bWindowed;
	p.width = iWidth;
	p.height = iHeight;
	p.bpp = iBPP;
	p.sWindowTitle = "Trevalion test";
	return p;
}

class OpenGLTest: public ::testing::Test
{
protected:
	void SetUp() override
	{
		// A forked child would share the parent's X connection and garble it.
		GTEST_FLAG_SET( death_test_style, "threadsafe" );
		ASSERT_NE( getenv( "DISPLAY" ), nullptr ) << "the OpenGL tests need an X display: run them with scripts/run-tests";
		m_pOldPrefs = PREFSMAN;
		PREFSMAN = &m_Prefs;
		m_pOldDisplay = DISPLAY;
	}
	void TearDown() override
	{
		DISPLAY = m_pOldDisplay;
		m_pDisplay.reset();
		PREFSMAN = m_pOldPrefs;
	}
	// A started renderer of the given size as DISPLAY.
	RageDisplay_OGL *Start( const VideoModeParams &p = Mode( 128, 128 ) )
	{
		m_pDisplay.reset( new RageDisplay_OGL );
		const CStdString sError = m_pDisplay->Init( p, true );
		EXPECT_EQ( sError, "" );
		DISPLAY = m_pDisplay.get();
		float fW = float( p.width ), fH = float( p.height );
		(void) fW; (void) fH;
		return m_pDisplay.get();
	}
	// Orthographic, one unit a pixel, y growing downward.
	void PixelSpace( int iWidth, int iHeight )
	{
		DISPLAY->LoadMenuPerspective( 0, float( iWidth ), float( iHeight ), iWidth / 2.f, iHeight / 2.f );
	}
	// Texture coordinates 0-1 across; bFlipV puts v = 1 at the top.
	static void Quad( float l, float t, float r, float b, const RageColor &c, bool bFlipV = false )
	{
		RageColorVertex v[4];
		const float x[4] = { l, l, r, r }, y[4] = { t, b, b, t };
		const float u[4] = { 0, 0, 1, 1 }, w[4] = { 0, 1, 1, 0 };
		for( int i = 0; i < 4; ++i )
		{
			v[i].p = RageVector3( x[i], y[i], 0 );
			v[i].c = PackedColor( c );
			v[i].t = RageVector2( u[i], bFlipV ? 1 - w[i] : w[i] );
		}
		DISPLAY->DrawQuads( v, 4 );
	}
	static void Pixel( const RageSurface *pImg, int x, int y, uint8_t v[4] )
	{
		RageSurfaceUtils::GetRGBA( pImg->pixels + y * pImg->pitch + x * 4, pImg, v );
	}
	static void ExpectPixel( const RageSurface *pImg, int x, int y, int r, int g, int b )
	{
		uint8_t v[4];
		Pixel( pImg, x, y, v );
		EXPECT_NEAR( v[0], r, 2 ) << x << "," << y;
		EXPECT_NEAR( v[1], g, 2 ) << x << "," << y;
		EXPECT_NEAR( v[2], b, 2 ) << x << "," << y;
	}

	// A one-colour 2x2 RGBA8 texture.
	unsigned SolidTexture( uint8_t r, uint8_t g, uint8_t b )
	{
		const PixelFormatDesc *pDesc = DISPLAY->GetPixelFormatDesc( FMT_RGBA8 );
		RageSurface *pImg = CreateSurface( 2, 2, 32, pDesc->masks[0], pDesc->masks[1], pDesc->masks[2], pDesc->masks[3] );
		const uint8_t c[4] = { r, g, b, 255 };
		for( int i = 0; i < 4; ++i )
			RageSurfaceUtils::EncodePixel( pImg->pixels + ( i / 2 ) * pImg->pitch + ( i % 2 ) * 4, 4, RageSurfaceUtils::MakePixel( pImg->format, c ) );
		const unsigned iTex = DISPLAY->CreateTexture( FMT_RGBA8, pImg, false );
		delete pImg;
		return iTex;
	}

	PrefsManager m_Prefs;
	PrefsManager *m_pOldPrefs = nullptr;
	RageDisplay *m_pOldDisplay = nullptr;
	std::unique_ptr<RageDisplay_OGL> m_pDisplay;
};

#endif
