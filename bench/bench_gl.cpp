// One frame of a busy gameplay screen through the OpenGL renderer, in a
// 1920x1080 window with vsync off (make bench runs it on its own 1920x1080x24
// Xvfb): 1 000 blended 64x64 arrow quads of one texture as one DrawQuads, then
// a 40-character line of the default theme's body font drawn by BitmapText
// (the font path: glyph pages, kerning, the text's own vertices), then
// glFinish and EndFrame. The floor, in the same window: the same frame's
// quads recorded once, their textures packed into one atlas, drawn by plain
// GL in one glDrawArrays. Engine and floor frames take turns, so both see the
// same load on a shared machine. Each case reports the median and
// 95th-percentile frame time and the GL draw calls per frame.
// Goal: engine median at most 7 ms and at most 16 draw calls.
#include "core/global.h"
#include "actors/BitmapText.h"
#include "actors/FontManager.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "display/OpenGL/RageDisplay_OGL.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "FrameTiming.h"
#include "RecordedFloor.h"
#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
const int WIDTH = 1920, HEIGHT = 1080, ARROWS = 1000, FRAMES = 600;
// Forty characters, as a gameplay screen's busiest line.
const char TEXT[] = "Judgment: PERFECT   Combo 128   Score 98";
static_assert( sizeof( TEXT ) == 41, "forty characters" );

struct Scene
{
	PrefsManager prefs;
	RageDisplay_OGL display;
	unsigned iArrow = 0;
	std::vector<RageColorVertex> vArrows;
	BitmapText *pText = nullptr;
	CStdString sError;

	Scene()
	{
		PREFSMAN = &prefs;
		LOG = new RageLog;
		prefs.m_bAllowUnacceleratedRenderer.Set( true );
		FILEMAN = new RageFileManager( "bench" );
		FILEMAN->Mount( "dir", TREVALION_SOURCE_DIR "/Themes", "/Themes" );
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
		for( int i = 0; i < ARROWS; ++i )
			AddQuad( vArrows, float( ( i * 37 ) % ( WIDTH - 64 ) ), float( ( i * 53 ) % ( HEIGHT - 64 ) ), 64, 64, 0, 0, 1, 1 );
		TEXTUREMAN = new RageTextureManager;
		FONT = new FontManager;
		pText = new BitmapText;
		if( !pText->LoadFromFont( "/Themes/default/Fonts/Common default.ini" ) )
		{
			sError = "the default theme's body font did not load";
			return;
		}
		pText->SetText( TEXT );
		pText->SetXY( 400, 60 );
	}
	~Scene()
	{
		if( sError.empty() )
		{
			display.DeleteTexture( iArrow );
		delete pText;
		pText = nullptr;
		// The font's textures go with their managers, before the window.
		delete FONT;
		FONT = nullptr;
		delete TEXTUREMAN;
		TEXTUREMAN = nullptr;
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

// Through DISPLAY, so that the floor can record it.
void DrawScene( Scene &s, bool bBatched )
{
	DISPLAY->SetBlendMode( BLEND_NORMAL );
	DISPLAY->SetTexture( 0, s.iArrow );
	DISPLAY->SetTextureModeModulate();
	if( bBatched )
		DISPLAY->DrawQuads( s.vArrows.data(), int( s.vArrows.size() ) );
	else
		for( size_t i = 0; i < s.vArrows.size(); i += 4 )
			DISPLAY->DrawQuads( &s.vArrows[i], 4 );
	DISPLAY->SetTexture( 0, 0 );
	s.pText->Draw();
}

void EngineFrame( Scene &s, bool bBatched )
{
	s.display.BeginFrame();
	s.display.LoadMenuPerspective( 0, float( WIDTH ), float( HEIGHT ), WIDTH / 2.f, HEIGHT / 2.f );
	DrawScene( s, bBatched );
	glFinish();
	s.display.EndFrame();
}

bool Usable( benchmark::State &state, const Scene &s )
{
	if( s.sError.empty() )
		return true;
	state.SkipWithError( s.sError.c_str() );
	return false;
}

// Engine frames and floor frames take turns.
void BM_EngineFrame( benchmark::State &state )
{
	Scene &s = TheScene();
	if( !Usable( state, s ) )
		return;
	RecordedFloor floor;
	floor.Capture( WIDTH, HEIGHT, [&] { DrawScene( s, true ); } );
	auto FloorFrame = [&] { floor.DrawFrame( s.display ); };
	FrameTiming engine, lowest;
	for( auto _: state )
		for( int i = 0; i < FRAMES; ++i )
		{
			engine.Time( [&] { EngineFrame( s, true ); } );
			lowest.Time( FloorFrame );
		}
	engine.Report( state, "" );
	lowest.Report( state, "floor_", false );
	state.counters["floor_quads"] = floor.iQuads;
	state.counters["median_over_floor"] = engine.Median() / lowest.Median();
}

void BM_EngineFrameOneCallPerArrow( benchmark::State &state )
{
	Scene &s = TheScene();
	if( !Usable( state, s ) )
		return;
	FrameTiming t;
	for( auto _: state )
		for( int i = 0; i < FRAMES; ++i )
			t.Time( [&] { EngineFrame( s, false ); } );
	t.Report( state, "" );
}
}

BENCHMARK( BM_EngineFrame )->Iterations( 1 )->Unit( benchmark::kMillisecond );
BENCHMARK( BM_EngineFrameOneCallPerArrow )->Iterations( 1 )->Unit( benchmark::kMillisecond );
