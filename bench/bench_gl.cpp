// One frame of a busy gameplay screen through the OpenGL renderer, in a
// 1920x1080 window with vsync off (make bench runs it on its own 1920x1080x24
// Xvfb): 1 000 blended 64x64 arrow quads of one texture as one DrawQuads, a
// 40-glyph text line as a second, then glFinish and EndFrame.  The floor is
// a minimal GL program drawing the same in one glDrawArrays each, in the
// same window with the same textures and blending.  Each case reports the
// median and 95th-percentile frame time and the GL draw calls per frame.
// Goal: engine median at most 7 ms and at most 16 draw calls.
#include "core/global.h"
#include "config/PrefsManager.h"
#include "display/OpenGL/RageDisplay_OGL.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
const int WIDTH = 1920, HEIGHT = 1080, ARROWS = 1000, GLYPHS = 40, FRAMES = 600;

// The floor's vertices, in the layout GL reads directly.
struct PlainArrays
{
	unsigned iTexture = 0;
	std::vector<float> vPos, vTex;
	std::vector<uint8_t> vColor;
	void Fill( unsigned iTex, const std::vector<RageColorVertex> &v )
	{
		iTexture = iTex;
		for( const RageColorVertex &c: v )
		{
			vPos.insert( vPos.end(), { c.p.x, c.p.y, c.p.z } );
			vTex.insert( vTex.end(), { c.t.x, c.t.y } );
			vColor.insert( vColor.end(), { c.c.r, c.c.g, c.c.b, c.c.a } );
		}
	}
};

struct Scene
{
	PlainArrays arrowArrays, textArrays;
	PrefsManager prefs;
	RageDisplay_OGL display;
	unsigned iArrow = 0, iFont = 0;
	std::vector<RageColorVertex> vArrows, vText;
	CStdString sError;

	Scene()
	{
		PREFSMAN = &prefs;
		VideoModeParams p;
		p.windowed = true;
		p.width = WIDTH;
		p.height = HEIGHT;
		p.bpp = 32;
		p.vsync = false;
		p.sWindowTitle = "bench_gl";
		sError = display.Init( p, true );
		if( !sError.empty() )
			return;
		DISPLAY = &display;
		iArrow = MakeTexture( 64, 64, []( int x, int y ) { return RageSurfaceColor( 255, uint8_t( x * 4 ), uint8_t( y * 4 ), uint8_t( ( x + y ) * 2 ) ); } );
		iFont = MakeTexture( 256, 256, []( int x, int y ) { return RageSurfaceColor( 255, 255, 255, uint8_t( ( x ^ y ) & 0xFF ) ); } );
		for( int i = 0; i < ARROWS; ++i )
			AddQuad( vArrows, float( ( i * 37 ) % ( WIDTH - 64 ) ), float( ( i * 53 ) % ( HEIGHT - 64 ) ), 64, 64, 0, 0, 1, 1 );
		for( int i = 0; i < GLYPHS; ++i )
			AddQuad( vText, 100.f + i * 18, 40, 16, 32, ( i % 16 ) / 16.f, ( i / 16 ) / 16.f, ( i % 16 + 1 ) / 16.f, ( i / 16 + 1 ) / 16.f );
		arrowArrays.Fill( iArrow, vArrows );
		textArrays.Fill( iFont, vText );
	}
	~Scene()
	{
		if( sError.empty() )
		{
			display.DeleteTexture( iArrow );
			display.DeleteTexture( iFont );
		}
		DISPLAY = nullptr;
		PREFSMAN = nullptr;
	}
	template<class Fn>
	unsigned MakeTexture( int w, int h, Fn fn )
	{
		const PixelFormatDesc *pDesc = display.GetPixelFormatDesc( FMT_RGBA8 );
		RageSurface *pImg = CreateSurface( w, h, 32, pDesc->masks[0], pDesc->masks[1], pDesc->masks[2], pDesc->masks[3] );
		for( int y = 0; y < h; ++y )
			for( int x = 0; x < w; ++x )
			{
				const RageSurfaceColor c = fn( x, y );
				const uint8_t v[4] = { c.r, c.g, c.b, c.a };
				RageSurfaceUtils::EncodePixel( pImg->pixels + y * pImg->pitch + x * 4, 4, RageSurfaceUtils::MakePixel( pImg->format, v ) );
			}
		const unsigned i = display.CreateTexture( FMT_RGBA8, pImg, false );
		delete pImg;
		return i;
	}
	static void AddQuad( std::vector<RageColorVertex> &v, float x, float y, float w, float h, float u0, float v0, float u1, float v1 )
	{
		const float ax[4] = { x, x, x + w, x + w }, ay[4] = { y, y + h, y + h, y };
		const float au[4] = { u0, u0, u1, u1 }, av[4] = { v0, v1, v1, v0 };
		for( int i = 0; i < 4; ++i )
		{
			RageColorVertex c;
			c.p = RageVector3( ax[i], ay[i], 0 );
			c.t = RageVector2( au[i], av[i] );
			c.c = PackedColor( RageColor( 1, 1, 1, 0.8f ) );
			v.push_back( c );
		}
	}
};

Scene &TheScene()
{
	static Scene s;
	return s;
}

// Runs FRAMES frames of fnFrame, reporting the median and 95th percentile.
// The floor's median, for the engine case's ratio (the floor runs first).
double g_fFloorMedianMs = 0;

// Runs FRAMES frames; answers the median.
template<class Fn>
double RunFrames( benchmark::State &state, Fn fnFrame )
{
	Scene &scene = TheScene();
	if( !scene.sError.empty() )
	{
		state.SkipWithError( scene.sError.c_str() );
		return 0;
	}
	std::vector<double> vMs;
	unsigned long iCalls = 0;
	for( auto _: state )
	{
		vMs.clear();
		const unsigned long iCallsBefore = RageDisplay_OGL::GetDrawCallCount();
		for( int i = 0; i < FRAMES; ++i )
		{
			const auto t0 = std::chrono::steady_clock::now();
			fnFrame( scene );
			vMs.push_back( std::chrono::duration<double, std::milli>( std::chrono::steady_clock::now() - t0 ).count() );
		}
		iCalls = RageDisplay_OGL::GetDrawCallCount() - iCallsBefore;
	}
	std::sort( vMs.begin(), vMs.end() );
	state.counters["median_ms"] = vMs[vMs.size() / 2];
	state.counters["p95_ms"] = vMs[vMs.size() * 95 / 100];
	state.counters["gl_draws_per_frame"] = double( iCalls ) / FRAMES;
	return vMs[vMs.size() / 2];
}

void EngineFrame( Scene &s, bool bBatched )
{
	s.display.BeginFrame();
	s.display.LoadMenuPerspective( 0, float( WIDTH ), float( HEIGHT ), WIDTH / 2.f, HEIGHT / 2.f );
	s.display.SetBlendMode( BLEND_NORMAL );
	s.display.SetTexture( 0, s.iArrow );
	s.display.SetTextureModeModulate();
	if( bBatched )
		s.display.DrawQuads( s.vArrows.data(), int( s.vArrows.size() ) );
	else
		for( size_t i = 0; i < s.vArrows.size(); i += 4 )
			s.display.DrawQuads( &s.vArrows[i], 4 );
	s.display.SetTexture( 0, s.iFont );
	s.display.DrawQuads( s.vText.data(), int( s.vText.size() ) );
	s.display.SetTexture( 0, 0 );
	glFinish();
	s.display.EndFrame();
}

void BM_EngineFrame( benchmark::State &state )
{
	const double fMedian = RunFrames( state, []( Scene &s ) { EngineFrame( s, true ); } );
	if( g_fFloorMedianMs > 0 )
		state.counters["median_over_floor"] = fMedian / g_fFloorMedianMs;
}

void BM_EngineFrameOneCallPerArrow( benchmark::State &state )
{
	RunFrames( state, []( Scene &s ) { EngineFrame( s, false ); } );
}

// Plain GL: the same vertices as client arrays, one glDrawArrays each.
void BM_MinimalGLFloor( benchmark::State &state )
{
	g_fFloorMedianMs = RunFrames( state, []( Scene &s ) {
		glViewport( 0, 0, WIDTH, HEIGHT );
		glClearColor( 0, 0, 0, 1 );
		glClear( GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT );
		glMatrixMode( GL_PROJECTION );
		glLoadIdentity();
		glOrtho( 0, WIDTH, HEIGHT, 0, -1, 1 );
		glMatrixMode( GL_MODELVIEW );
		glLoadIdentity();
		glMatrixMode( GL_TEXTURE );
		glLoadIdentity();
		glMatrixMode( GL_MODELVIEW );
		glEnable( GL_BLEND );
		glBlendFunc( GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA );
		glDisable( GL_DEPTH_TEST );
		glEnable( GL_TEXTURE_2D );
		glTexEnvi( GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE );
		glEnableClientState( GL_VERTEX_ARRAY );
		glEnableClientState( GL_TEXTURE_COORD_ARRAY );
		glEnableClientState( GL_COLOR_ARRAY );
		glDisableClientState( GL_NORMAL_ARRAY );
		for( const PlainArrays *a: { &s.arrowArrays, &s.textArrays } )
		{
			glBindTexture( GL_TEXTURE_2D, a->iTexture );
			glVertexPointer( 3, GL_FLOAT, 0, a->vPos.data() );
			glTexCoordPointer( 2, GL_FLOAT, 0, a->vTex.data() );
			glColorPointer( 4, GL_UNSIGNED_BYTE, 0, a->vColor.data() );
			glDrawArrays( GL_QUADS, 0, GLsizei( a->vPos.size() / 3 ) );
		}
		glFinish();
		s.display.EndFrame();
	} );
	state.counters["gl_draws_per_frame"] = 2;
}
}

BENCHMARK( BM_MinimalGLFloor )->Iterations( 1 )->Unit( benchmark::kMillisecond );
BENCHMARK( BM_EngineFrame )->Iterations( 1 )->Unit( benchmark::kMillisecond );
BENCHMARK( BM_EngineFrameOneCallPerArrow )->Iterations( 1 )->Unit( benchmark::kMillisecond );
