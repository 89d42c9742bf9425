#ifndef FUZZ_EDITOR_H
#define FUZZ_EDITOR_H
// Shared by the step-editor fuzz targets: the headless engine (null renderer
// and sound, edit mode 2) started once per process and stopped before the
// program's statics go, a song folder's chart opened in ScreenEdit for each
// input, and left again for an idle screen before its song goes.
#include "FuzzFiles.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "editor/ScreenEdit.h"
#include "engine/EngineMain.h"
#include "engine/Screen.h"
#include "engine/ScreenManager.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "input/InputFilter.h"
#include "songs/Song.h"
#include <memory>
#include <string>
#include <vector>

// Where each input's editor is left for, before its song goes.
class ScreenFuzzIdle: public Screen
{
public:
	explicit ScreenFuzzIdle( const CStdString &sName ): Screen( sName ) {}
};
REGISTER_SCREEN_CLASS( ScreenFuzzIdle );

inline std::unique_ptr<Song> &FuzzEditorSong()
{
	static std::unique_ptr<Song> p;
	return p;
}

inline void FuzzEditorFrames( int n )
{
	for( int i = 0; i < n; ++i )
		SCREENMAN->Update( 1 / 60.0f );
}

// The editor left, and the game state let go of the song.
inline void FuzzCloseEditor()
{
	SCREENMAN->SetNewScreen( "ScreenFuzzIdle" );
	FuzzEditorFrames( 2 );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( nullptr );
	GAMESTATE->m_pCurSong.Set( nullptr );
	INPUTFILTER->ResetDevice( DEVICE_KEYBOARD );
}

// The engine's threads are stopped before the program's statics go, or the
// exit would wait on them.
inline void FuzzStopEditorEngine()
{
	FuzzCloseEditor();
	ShutdownGame();
	FuzzEditorSong().reset();
}

// Once per process; asArgs adds command-line preferences.
inline bool FuzzStartEditorEngine( const std::vector<std::string> &asArgs )
{
	static bool bStarted = false;
	if( bStarted )
		return false;
	bStarted = true;
	FuzzInitLog();
	std::vector<std::string> v = { "fuzz", "--VideoRenderers=null", "--SoundDrivers=null", "--metric=Common::EditMode=2",
		"--metric=ScreenEdit::PrevScreen=ScreenFuzzIdle", "--metric=ScreenFuzzIdle::Class=ScreenFuzzIdle",
		"--metric=Common::InitialScreen=ScreenFuzzIdle", "--EditorAutoSave=0" };
	v.insert( v.end(), asArgs.begin(), asArgs.end() );
	StartUpGame( v );
	atexit( FuzzStopEditorEngine );
	return true;
}

// The folder's first chart in the editor, after its in transition.
inline ScreenEdit *FuzzOpenEditor( const CStdString &sFolder )
{
	std::unique_ptr<Song> &pSong = FuzzEditorSong();
	pSong.reset( new Song );
	if( !pSong->LoadFromSongDir( sFolder ) )
	{
		// The loader refuses a music file it cannot read: the chart alone.
		pSong.reset( new Song );
		if( !pSong->LoadFromJXFile( sFolder + "song.jx" ) )
			abort();
		pSong->m_sSongDir = sFolder;
	}
	Steps *pSteps = pSong->GetAllSteps().at( 0 );
	GAMESTATE->m_pCurStyle.Set( GameManager::GetEditorStyleForStepsType( pSteps->m_StepsType ) );
	GAMESTATE->m_pCurSong.Set( pSong.get() );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
	GAMESTATE->m_fSongBeat = 0;
	INPUTFILTER->ResetDevice( DEVICE_KEYBOARD );
	SCREENMAN->SetNewScreen( "ScreenEdit" );
	FuzzEditorFrames( 40 );
	ScreenEdit *pEdit = dynamic_cast<ScreenEdit *>( SCREENMAN->GetTopScreen() );
	if( pEdit == nullptr )
		abort();
	return pEdit;
}

#endif
