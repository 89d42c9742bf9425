// The fixture chart's note field under any modifiers at any song beat: the
// input's first line is the beat, the rest the modifier text. Three updates
// and draws into the recording renderer, counting only. Beyond not
// crashing, nothing may run away: every walk along a hold must end.
#include "FuzzFiles.h"
#include "actors/Actor.h"
#include "actors/FontManager.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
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
#include <cstdlib>
#include <memory>

namespace
{
// Stands in for the program's time. It moves only when a frame is stepped and is not reset between
// inputs, so the time an input starts at depends on how many ran before it in the process.
float g_fClock = 0;
float Clock() { return g_fClock; }
const Game *Dance() { return GameManager::StringToGame( "dance" ); }

// Built once and shared by every input. The field and the game state are given pointers to notes
// and song, so both must outlive them.
struct World
{
	RageDisplay_Recording display;
	GameState *pGS = nullptr;
	Song song;
	NoteData notes;
	std::unique_ptr<NoteSkinManager> pSkins;
	std::unique_ptr<NoteField> pField;

	World()
	{
		SetFatalErrorHandler( FuzzAbort );
		LOG = new RageLog;
		PREFSMAN = new PrefsManager;
		FILEMAN = new RageFileManager( "fuzz" );
		FILEMAN->Mount( "dir", TREVALION_SOURCE_DIR "/Themes", "/Themes" );
		FILEMAN->Mount( "dir", TREVALION_SOURCE_DIR "/NoteSkins", "/NoteSkins" );
		FILEMAN->Mount( "dir", TREVALION_SOURCE_DIR "/tests/data/playfield", "/Fixture" );
		display.SetCountOnly( true );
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
		pGS = new GameState;
		pGS->m_pCurGame = Dance();
		pGS->m_pCurStyle.Set( GameManager::GameAndStringToStyle( pGS->m_pCurGame, "single" ) );
		pSkins.reset( new NoteSkinManager );
		pSkins->LoadSkinsForGame( Dance() );
		// Element 0 is taken just below, so a fixture that loads but has no steps must stop here
		// too.
		if( !song.LoadFromJXFile( "/Fixture/field.jx" ) || song.GetAllSteps().empty() )
			abort();
		song.GetAllSteps()[0]->GetNoteData( notes );
		pGS->m_pCurSong.Set( &song );
		pGS->m_iStageSeed = 1000;
		pGS->m_MasterPlayerNumber = PLAYER_1;
		PlayerState *ps = pGS->m_pPlayerState[0];
		ps->m_PlayerNumber = PLAYER_1;
		ps->m_BeatToNoteSkin.clear();
		ps->m_BeatToNoteSkin[-1000] = "default";
		pField.reset( new NoteField );
		pField->SetXY( 320, 240 );
		pField->Init( ps, 256 );
		pField->CacheNoteSkin( "default" );
		pField->Load( &notes, -128, 400 );
	}
	// The shared note actors go with the last display that holds them.
	~World()
	{
		// The field goes first, while the notes, skins and display it was set up with still exist.
		// The game state is not deleted here, so its song pointer is cleared before the song
		// member dies.
		pField.reset();
		pGS->m_pCurSong.Set( nullptr );
	}
};
World *g_pWorld = nullptr;
void EndWorld() { delete g_pWorld; }
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	if( g_pWorld == nullptr )
	{
		g_pWorld = new World;
		// Exit handlers run in reverse order of registration. Registering after the build means
		// the world is deleted before any static object that was constructed during it.
		atexit( EndWorld );
	}
	World *w = g_pWorld;
	const std::string sIn( (const char *) pData, iSize );
	const size_t iEol = sIn.find( '\n' );
	// With no newline the whole input is the beat and the modifiers are empty. "12.5\n2x" gives
	// 12.5 and "2x"; text that is no number gives 0, while "inf" and "nan" are taken as such.
	const float fBeat = strtof( sIn.substr( 0, iEol ).c_str(), nullptr );
	const CStdString sMods = iEol == std::string::npos ? CStdString() : CStdString( sIn.substr( iEol + 1 ) );

	PlayerState *ps = w->pGS->m_pPlayerState[0];
	// The player state outlives the input, so the last input's modifiers must be reset before
	// these are applied.
	ps->m_CurrentPlayerOptions.Init();
	ps->m_CurrentPlayerOptions.FromString( sMods );
	w->pGS->m_fSongBeat = w->pGS->m_fSongBeatVisible = fBeat;
	w->pGS->m_fCurBPS = 2;
	for( int i = 0; i < 3; ++i )
	{
		// The beat stays fixed over the three frames; only the clock moves, and each draw sees it
		// 1/60 s later than its update did.
		w->pField->Update( 1 / 60.f );
		g_fClock += 1 / 60.f;
		w->display.Clear();
		w->pField->Draw();
	}
	return 0;
}
