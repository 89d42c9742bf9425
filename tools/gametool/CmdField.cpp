// gametool field: one player's note field for the first dance-single chart
// of a song file, in the bundled default theme and note skin, at (320, 240)
// with reverse offset 256 and draw range -128 to 400; prints the last
// frame's draws or writes it as a PNG drawn by OpenGL in a 640x480 window.

#include "CoreTool.h"
#include "ToolHost.h"
#include "core/global.h"
#include "actors/Actor.h"
#include "actors/FontManager.h"
#include "arch/Dialog/Dialog.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Save_PNG.h"
#include "display/RageTextureManager.h"
#include "display/RendererRegistration.h"
#include "engine/EngineMain.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "playfield/NoteField.h"
#include "songs/Song.h"
#include "themes/CurrentGame.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/NoteSkinManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
const char *const FIELD_USAGE = "field --chart FILE [--mods TEXT] [--beat B] [--frames N] [--no-batching] (--log | --png OUT)";

// Seconds of program time, handed to the actors through ToolClock. Only the frame loop in Field
// moves it, so the picture does not depend on how fast the machine runs.
float g_fClock = 0;
float ToolClock() { return g_fClock; }
const Game *Dance() { return GameManager::StringToGame( "dance" ); }

// Draws one frame of the field and saves it at sPath. The result is used as the exit code: 0, or 1
// with a message when the frame cannot begin, no screenshot comes back, or the file cannot be
// opened or encoded.
int WritePng( NoteField &field, const CStdString &sPath )
{
	const float fWidth = ScreenDimensions::GetScreenWidth(), fHeight = ScreenDimensions::GetScreenHeight();
	if( !DISPLAY->BeginFrame() )
	{
		fprintf( stderr, "gametool: the window cannot draw\n" );
		return 1;
	}
	DISPLAY->LoadMenuPerspective( 0, fWidth, fHeight, fWidth / 2, fHeight / 2 );
	field.Draw();
	// Taken before EndFrame, while the frame just drawn is still the current one. The pointer owns
	// the surface and frees it on each way out.
	std::unique_ptr<RageSurface> pShot( DISPLAY->CreateScreenshot() );
	DISPLAY->EndFrame();
	RageFile f;
	CStdString sError;
	// The order of the tests matters: SavePNG runs only with a surface and an open file. It alone
	// is given sError, so the message has no detail after the path for the two earlier failures.
	if( !pShot || !f.Open( HostAbsolutePath( sPath ), RageFile::WRITE ) || !SavePNG( pShot.get(), f, sError ) )
	{
		fprintf( stderr, "gametool: cannot write %s %s\n", sPath.c_str(), sError.c_str() );
		return 1;
	}
	return 0;
}

// Brings up the global managers one by one, loads the chart into a one-player game state, steps
// the field iFrames times and then draws it once, through the recording display or OpenGL. The end
// of the function takes the managers down in reverse. A missing renderer returns earlier with a
// shorter teardown of its own, because at that point few of them exist.
int Field( const std::vector<std::string> &args )
{
	std::string sChart, sMods, sPng;
	float fBeat = 0;
	int iFrames = 1;
	bool bBatching = true, bLog = false;
	for( size_t i = 0; i < args.size(); ++i )
	{
		const std::string &s = args[i];
		const bool bValue = i + 1 < args.size();
		if( s == "--chart" && bValue ) sChart = args[++i];
		else if( s == "--mods" && bValue ) sMods = args[++i];
		else if( s == "--beat" && bValue ) fBeat = strtof( args[++i].c_str(), nullptr );
		else if( s == "--frames" && bValue ) iFrames = atoi( args[++i].c_str() );
		else if( s == "--no-batching" ) bBatching = false;
		else if( s == "--log" ) bLog = true;
		else if( s == "--png" && bValue ) sPng = args[++i];
		else return CoreToolUsage( FIELD_USAGE );
	}
	// Exactly one of --log and --png is required. The comparison holds when neither is given
	// (false == false) and when both are (true == true), and either case is a usage error.
	if( sChart.empty() || bLog == !sPng.empty() || iFrames < 1 || iFrames > 100000 )
		return CoreToolUsage( FIELD_USAGE );

	PrefsManager prefs;
	PREFSMAN = &prefs;
	FILEMAN = new RageFileManager( "gametool" );
	// With the host's root mounted at "/", the absolute paths from HostAbsolutePath open as they
	// stand. The bundled themes and note skins are mounted over their own two folders afterwards.
	FILEMAN->Mount( "dir", "/", "/" );
	const CStdString sData = GetBundledDataDir();
	FILEMAN->Mount( "dir", sData + "/Themes", "/Themes" );
	FILEMAN->Mount( "dir", sData + "/NoteSkins", "/NoteSkins" );
	Dialog::Init();
	Dialog::SetWindowed( false );

	// The window must exist before the first texture loads.
	RageDisplay_Recording recording;
	std::unique_ptr<RageDisplay> pGL;
	if( !bLog )
	{
		prefs.m_bAllowUnacceleratedRenderer.Set( true );
		VideoModeParams p;
		p.windowed = true;
		p.width = 640;
		p.height = 480;
		p.bpp = 32;
		p.vsync = false;
		p.sWindowTitle = "gametool field";
		CStdString sErrors;
		pGL.reset( CreateRendererFromList( "opengl", p, sErrors ) );
		if( !pGL )
		{
			fprintf( stderr, "gametool: no OpenGL renderer: %s\n", sErrors.c_str() );
			Dialog::Shutdown();
			SAFE_DELETE( FILEMAN );
			PREFSMAN = nullptr;
			return 1;
		}
	}
	// DISPLAY only borrows: the recording display is a local and pGL owns the renderer, so neither
	// may be deleted through it.
	DISPLAY = pGL ? pGL.get() : &recording;
	TEXTUREMAN = new RageTextureManager;
	FONT = new FontManager;
	// The pointers of these three are not kept here. The teardown deletes them through LUA,
	// MESSAGEMAN and THEME, so it relies on those globals being set by construction.
	new LuaManager;
	new MessageManager;
	new ThemeManager;
	THEME->SwitchThemeAndLanguage( "default", "english" );
	ScreenDimensions::ReloadMetrics();
	Actor::SetProgramTimeFn( &ToolClock );
	CurrentGame::SetFn( Dance );

	int iRet = 0;
	{
		// This scope ends before the teardown, so the game state, skins, song and notes are gone
		// before the managers are deleted.
		GameState gs;
		gs.m_pCurGame = Dance();
		gs.m_pCurStyle.Set( GameManager::GameAndStringToStyle( gs.m_pCurGame, "single" ) );
		NoteSkinManager skins;
		skins.LoadSkinsForGame( Dance() );
		Song song;
		NoteData notes;
		const Steps *pSteps = nullptr;
		// A failed load leaves pSteps null, so an unreadable file and a file without a
		// dance-single chart end in the same message. The first matching chart wins.
		if( song.LoadFromJXFile( HostAbsolutePath( sChart ) ) )
			for( const Steps *s: song.GetAllSteps() )
				if( s->m_StepsType == STEPS_TYPE_DANCE_SINGLE )
				{
					pSteps = s;
					break;
				}
		if( pSteps == nullptr )
		{
			fprintf( stderr, "gametool: no dance-single chart in %s\n", sChart.c_str() );
			iRet = 1;
		}
		else
		{
			pSteps->GetNoteData( notes );
			gs.m_pCurSong.Set( &song );
			// The song position stays at fBeat. The frame loop moves only the clock and the field,
			// so more frames advance what depends on time, not the beat.
			gs.m_fSongBeat = gs.m_fSongBeatVisible = fBeat;
			// Beats per minute to beats per second: 120 at this beat gives 2.
			gs.m_fCurBPS = song.m_Timing.GetBPMAtBeat( fBeat ) / 60;
			gs.m_iStageSeed = 1000;
			gs.m_MasterPlayerNumber = PLAYER_1;
			PlayerState *ps = gs.m_pPlayerState[0];
			ps->m_PlayerNumber = PLAYER_1;
			ps->m_CurrentPlayerOptions.FromString( sMods );
			ps->m_BeatToNoteSkin.clear();
			// The key is a beat, and -1000 lies far before the start of the song, so the one entry
			// covers what is drawn.
			ps->m_BeatToNoteSkin[-1000] = "default";
			{
				// The inner scope destroys the field while the notes, the player state and the
				// song are still alive.
				NoteField field;
				field.SetXY( 320, 240 );
				field.Init( ps, 256 );
				field.CacheNoteSkin( "default" );
				field.Load( &notes, -128, 400 );
				field.SetBatching( bBatching );
				for( int i = 0; i < iFrames; ++i )
				{
					// The field updates before the clock moves, so the first update sees time 0.
					// With 60 frames the draw happens at about one second.
					field.Update( 1 / 60.f );
					g_fClock += 1 / 60.f;
				}
				if( bLog )
				{
					// Drops whatever was recorded during setup, so the dump and the count cover
					// this single draw.
					recording.Clear();
					field.Draw();
					printf( "%s", recording.Dump().c_str() );
					printf( "draws %d\n", recording.GetNumDraws() );
				}
				else
					iRet = WritePng( field, sPng );
			}
			// The song is destroyed before gs, which was declared first, so gs must not keep
			// pointing at it.
			gs.m_pCurSong.Set( nullptr );
		}
	}
	CurrentGame::SetFn( nullptr );
	Actor::SetProgramTimeFn( nullptr );
	SAFE_DELETE( THEME );
	SAFE_DELETE( MESSAGEMAN );
	SAFE_DELETE( LUA );
	SAFE_DELETE( FONT );
	// Textures go while the renderer still exists. Only then is DISPLAY cleared and the window
	// closed through pGL.
	SAFE_DELETE( TEXTUREMAN );
	DISPLAY = nullptr;
	pGL.reset();
	Dialog::Shutdown();
	SAFE_DELETE( FILEMAN );
	PREFSMAN = nullptr;
	return iRet;
}
CoreToolCommand g_Field( "field", "field --chart FILE [--mods TEXT] [--beat B] [--frames N] [--no-batching] (--log | --png OUT)   one player's note field, drawn", Field );
}
