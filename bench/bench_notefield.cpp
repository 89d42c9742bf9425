// One player's note field in the default theme and note skin, drawn by the
// OpenGL renderer in a 1920x1080 window with vsync off (make bench runs it
// on its own Xvfb): a dense chart of taps, holds and mines, over 1 000
// notes in the draw range plus the receptors. Per frame: 1/60 s of Update,
// Draw, glFinish, EndFrame; 600 frames after 60 of warm-up. Reports the
// median and 95th-percentile frame time and GL draw calls per frame,
// batched and drawn one by one. The floor, in the same window: the same
// quads, captured once from the recording renderer, their textures packed
// into one atlas, drawn by plain GL in one glDrawArrays. Goals (batched):
// median at most 7 ms, at most 16 draw calls per frame, at most 1.3 times
// the floor's median.
#include "core/global.h"
#include "actors/Actor.h"
#include "actors/FontManager.h"
#include "arch/Dialog/Dialog.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "charts/TapNote.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "display/OpenGL/RageDisplay_OGL.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "playfield/NoteField.h"
#include "songs/Song.h"
#include "themes/CurrentGame.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/NoteSkinManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include "FrameTiming.h"
#include "RecordedFloor.h"
#include <benchmark/benchmark.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
const int WIDTH = 1920, HEIGHT = 1080, FRAMES = 600, WARMUP = 60, MIN_NOTES = 1000;
const float DRAW_AFTER = -128, DRAW_BEFORE = 1000;

float g_fClock = 0;
float Clock() { return g_fClock; }
const Game *Dance() { return GameManager::StringToGame( "dance" ); }

struct Scene
{
	PrefsManager prefs;
	RageDisplay_OGL display;
	CStdString sError;
	std::unique_ptr<GameState> pGS;
	std::unique_ptr<NoteSkinManager> pSkins;
	Song song;
	NoteData notes;
	std::unique_ptr<NoteField> pField;
	int iNotesInRange = 0;

	Scene()
	{
		PREFSMAN = &prefs;
		LOG = new RageLog;
		prefs.m_bAllowUnacceleratedRenderer.Set( true );
		FILEMAN = new RageFileManager( "bench" );
		FILEMAN->Mount( "dir", TREVALION_SOURCE_DIR "/Themes", "/Themes" );
		FILEMAN->Mount( "dir", TREVALION_SOURCE_DIR "/NoteSkins", "/NoteSkins" );
		VideoModeParams p;
		p.windowed = true;
		p.width = WIDTH;
		p.height = HEIGHT;
		p.bpp = 32;
		p.vsync = false;
		p.sWindowTitle = "bench_notefield";
		sError = display.Init( p, true );
		if( !sError.empty() )
			return;
		DISPLAY = &display;
		TEXTUREMAN = new RageTextureManager;
		FONT = new FontManager;
		new LuaManager;
		new MessageManager;
		new ThemeManager;
		THEME->SwitchThemeAndLanguage( "default", "english" );
		ScreenDimensions::ReloadMetrics();
		Actor::SetProgramTimeFn( &Clock );
		CurrentGame::SetFn( Dance );
		pGS.reset( new GameState );
		pGS->m_pCurGame = Dance();
		pGS->m_pCurStyle.Set( GameManager::GameAndStringToStyle( pGS->m_pCurGame, "single" ) );
		pSkins.reset( new NoteSkinManager );
		pSkins->LoadSkinsForGame( Dance() );

		// 96ths in every column, with a hold every 2 beats in one
		// column and a mine every beat in another.
		notes.SetNumTracks( 4 );
		const float fLastBeat = ( DRAW_BEFORE + 200 ) / 64;
		for( int r = 0; r < BeatToNoteRow( fLastBeat ); r += ROWS_PER_BEAT / 24 )
			for( int c = 0; c < 4; ++c )
			{
				const float b = NoteRowToBeat( r );
				if( c == 0 && fmodf( b, 2 ) == 0 )
					notes.AddHoldNote( c, r, r + ROWS_PER_BEAT, TAP_ORIGINAL_HOLD_HEAD );
				else if( c == 3 && fmodf( b, 2 ) == 1 )
					notes.AddHoldNote( c, r, r + ROWS_PER_BEAT / 2, TAP_ORIGINAL_ROLL_HEAD );
				else if( notes.GetTapNote( c, r ).type == TapNote::empty && !notes.IsHoldNoteAtRow( c, r ) )
					notes.SetTapNote( c, r, c == 2 && fmodf( b, 0.5f ) == 0.25f ? TAP_ORIGINAL_MINE : TAP_ORIGINAL_TAP );
			}
		for( int c = 0; c < 4; ++c )
			for( auto it = notes.begin( c ); it != notes.end( c ); ++it )
				if( NoteRowToBeat( it->first ) * 64 <= DRAW_BEFORE )
					++iNotesInRange;

		pGS->m_pCurSong.Set( &song );
		pGS->m_fSongBeat = pGS->m_fSongBeatVisible = 0;
		pGS->m_fCurBPS = 2;
		pGS->m_iStageSeed = 1000;
		pGS->m_MasterPlayerNumber = PLAYER_1;
		PlayerState *ps = pGS->m_pPlayerState[0];
		ps->m_PlayerNumber = PLAYER_1;
		ps->m_BeatToNoteSkin.clear();
		ps->m_BeatToNoteSkin[-1000] = "default";
		pField.reset( new NoteField );
		pField->SetXY( WIDTH / 2.f, 200 );
		pField->Init( ps, 256 );
		pField->CacheNoteSkin( "default" );
		pField->Load( &notes, DRAW_AFTER, DRAW_BEFORE );
	}
};

Scene &TheScene()
{
	static Scene *s = new Scene;
	return *s;
}

void Frame( Scene &s )
{
	s.pField->Update( 1 / 60.f );
	g_fClock += 1 / 60.f;
	s.display.BeginFrame();
	s.display.LoadMenuPerspective( 0, float( WIDTH ), float( HEIGHT ), WIDTH / 2.f, HEIGHT / 2.f );
	s.pField->Draw();
	glFinish();
	s.display.EndFrame();
}

bool Usable( benchmark::State &state, Scene &s )
{
	if( !s.sError.empty() )
	{
		state.SkipWithError( s.sError.c_str() );
		return false;
	}
	if( s.iNotesInRange < MIN_NOTES )
	{
		state.SkipWithError( ( "fewer than 1000 notes in the draw range: " + std::to_string( s.iNotesInRange ) ).c_str() );
		return false;
	}
	return true;
}

// Batched frames and floor frames take turns, so that both see the same
// load on a shared machine.
void BM_NoteFieldBatched( benchmark::State &state )
{
	Scene &s = TheScene();
	if( !Usable( state, s ) )
		return;
	RecordedFloor floor;
	s.pField->SetBatching( false );
	floor.Capture( WIDTH, HEIGHT, [&] { s.pField->Draw(); } );
	s.pField->SetBatching( true );
	auto FloorFrame = [&] { floor.DrawFrame( s.display ); };
	FrameTiming batched, lowest;
	for( auto _: state )
	{
		for( int i = 0; i < WARMUP; ++i )
		{
			Frame( s );
			FloorFrame();
		}
		for( int i = 0; i < FRAMES; ++i )
		{
			batched.Time( [&] { Frame( s ); } );
			lowest.Time( FloorFrame );
		}
	}
	batched.Report( state, "" );
	lowest.Report( state, "floor_", false );
	state.counters["floor_quads"] = floor.iQuads;
	state.counters["over_floor"] = batched.Median() / lowest.Median();
	state.counters["notes"] = s.iNotesInRange;
}

void BM_NoteFieldOneByOne( benchmark::State &state )
{
	Scene &s = TheScene();
	if( !Usable( state, s ) )
		return;
	s.pField->SetBatching( false );
	FrameTiming t;
	for( auto _: state )
	{
		for( int i = 0; i < WARMUP; ++i )
			Frame( s );
		for( int i = 0; i < FRAMES; ++i )
			t.Time( [&] { Frame( s ); } );
	}
	t.Report( state, "" );
	state.counters["notes"] = s.iNotesInRange;
}
}

BENCHMARK( BM_NoteFieldBatched )->Iterations( 1 )->Unit( benchmark::kMillisecond );
BENCHMARK( BM_NoteFieldOneByOne )->Iterations( 1 )->Unit( benchmark::kMillisecond );
