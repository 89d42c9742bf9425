// The step editor under any stream of key events: a small song's chart is
// opened in ScreenEdit at edit mode 2 on the headless engine (null renderer
// and sound); each byte is a key going down or up (the editor's keys and
// modifiers), or, while one of the editor's menus or prompts is on top, a
// menu button answering it. After every event the area markers are unset or
// on rows at or after 0, the cursor lies in 0..GetMaximumBeatForMoving, and
// the chart written as JX note text and read back has the same notes.
#include "FuzzFiles.h"
#include "charts/GameManager.h"
#include "charts/NoteDataUtil.h"
#include "charts/Steps.h"
#include "editor/ScreenEdit.h"
#include "engine/EngineMain.h"
#include "engine/Screen.h"
#include "engine/ScreenManager.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "input/InputFilter.h"
#include "songs/Song.h"
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
const int KEYS[] = { '1', '2', '3', '4', '5', '6', KB_LSHIFT, KB_RSHIFT, KB_LCTRL, KB_LALT, KB_RALT, KB_UP, KB_DOWN, KB_PGUP,
	KB_PGDN, KB_HOME, KB_END, '.', ',', KB_SPACE, KB_LEFT, KB_RIGHT, KB_ESC, KB_ENTER, 'b', 'c', KB_F1, KB_F2, 'f', 'g', 'h', 'l',
	's', 'n', 'x', 'v', 'p', 'r', KB_INSERT, '\\', KB_DEL, KB_F4, KB_F5, KB_F6, KB_F7, KB_F8, KB_F9, KB_F10, KB_F11, KB_F12, '[',
	']', 'u', '/', 'm' };
const MenuButton MENU[] = { MENU_BUTTON_UP, MENU_BUTTON_DOWN, MENU_BUTTON_LEFT, MENU_BUTTON_RIGHT, MENU_BUTTON_START, MENU_BUTTON_BACK };

const char *const SONG = "#TITLE:Fuzz;\n#MUSIC:none.ogg;\n#OFFSET:0;\n#BPMS:0=120;\n#STOPS:4=0.5;\n"
	"#NOTES:\n dance-single:\n demo:\n Easy:\n 3:\n 0,0,0,0,0,0,0,0,0,0,0:\n"
	"1000\n0100\n0010\n0001\n,\n2000\n0000\n3000\n0M00\n;\n"
	"#NOTES:\n dance-single:\n demo:\n Medium:\n 4:\n 0,0,0,0,0,0,0,0,0,0,0:\n1001\n0000\n0000\n0000\n;\n";

std::unique_ptr<Song> g_pSong;

// Where each input's editor is left for, before its song goes.
class ScreenFuzzIdle: public Screen
{
public:
	explicit ScreenFuzzIdle( const CStdString &sName ): Screen( sName ) {}
};
REGISTER_SCREEN_CLASS( ScreenFuzzIdle );

// The engine's threads are stopped before the program's statics go, or the
// exit would wait on them.
void StopEngine()
{
	SCREENMAN->SetNewScreen( "ScreenFuzzIdle" );
	SCREENMAN->Update( 1 / 60.0f );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( nullptr );
	GAMESTATE->m_pCurSong.Set( nullptr );
	ShutdownGame();
	g_pSong.reset();
}

void StartEngine()
{
	static bool bStarted = false;
	if( bStarted )
		return;
	bStarted = true;
	FuzzInitLog();
	StartUpGame( { "fuzz", "--VideoRenderers=null", "--SoundDrivers=null", "--metric=Common::EditMode=2",
		"--metric=ScreenEdit::PrevScreen=ScreenFuzzIdle",
		"--metric=ScreenFuzzIdle::Class=ScreenFuzzIdle", "--metric=Common::InitialScreen=ScreenFuzzIdle", "--EditorAutoSave=0" } );
	atexit( StopEngine );
	FILEMAN->Mount( "mem", "", "/Songs/fuzz/Edit/" );
	FuzzWriteFile( "/Songs/fuzz/Edit/song.jx", SONG );
	// A song without music is not loaded: a silent stand-in.
	FuzzWriteFile( "/Songs/fuzz/Edit/none.ogg", "" );
}

void Check( ScreenEdit &e, int iEvent )
{
	const float fBeat = GAMESTATE->m_fSongBeat;
	const bool bMarkers = ( e.GetBeginMarker() == -1 || e.GetBeginMarker() >= 0 ) && ( e.GetEndMarker() == -1 || e.GetEndMarker() >= 0 );
	if( !bMarkers || !( fBeat >= 0 && fBeat <= e.GetMaximumBeatForMoving() ) )
	{
		fprintf( stderr, "event %d: cursor %f markers %d %d\n", iEvent, fBeat, e.GetBeginMarker(), e.GetEndMarker() );
		abort();
	}
	NoteData back;
	NoteDataUtil::LoadFromNoteText( back, NoteDataUtil::GetNoteText( e.GetNoteData() ), e.GetNoteData().GetNumTracks() );
	if( back != e.GetNoteData() )
	{
		fprintf( stderr, "event %d: the chart read back from JX differs\n", iEvent );
		abort();
	}
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	if( iSize > 4000 )
		return 0;
	StartEngine();
	g_pSong.reset( new Song );
	if( !g_pSong->LoadFromSongDir( "/Songs/fuzz/Edit/" ) )
	{
		// The loader refuses a music file it cannot read: the chart alone.
		g_pSong.reset( new Song );
		if( !g_pSong->LoadFromJXFile( "/Songs/fuzz/Edit/song.jx" ) )
			abort();
	}
	Steps *pSteps = g_pSong->GetAllSteps().at( 0 );
	GAMESTATE->m_pCurStyle.Set( GameManager::GetEditorStyleForStepsType( pSteps->m_StepsType ) );
	GAMESTATE->m_pCurSong.Set( g_pSong.get() );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
	GAMESTATE->m_fSongBeat = 0;
	INPUTFILTER->ResetDevice( DEVICE_KEYBOARD );
	SCREENMAN->SetNewScreen( "ScreenEdit" );
	for( int i = 0; i < 40; ++i )
		SCREENMAN->Update( 1 / 60.0f );
	ScreenEdit *pEdit = dynamic_cast<ScreenEdit *>( SCREENMAN->GetTopScreen() );
	if( pEdit == nullptr )
		abort();
	for( size_t i = 0; i < iSize; ++i )
	{
		const uint8_t b = pData[i];
		Screen *pTop = SCREENMAN->GetTopScreen();
		if( pTop != pEdit )
		{
			MenuInput mi( PLAYER_1, MENU[b % ARRAYLEN( MENU )] );
			GameInput gi;
			gi.controller = GAME_CONTROLLER_1;
			SCREENMAN->Input( DeviceInput(), ( b & 0x80 ) ? IET_SLOW_REPEAT : IET_FIRST_PRESS, gi, mi, StyleInput() );
		}
		else
		{
			const int iKey = KEYS[( b & 0x7f ) % ARRAYLEN( KEYS )];
			const bool bDown = !( b & 0x80 );
			const DeviceInput di( DEVICE_KEYBOARD, iKey, bDown ? 1.0f : 0.0f, RageTimer() );
			INPUTFILTER->ButtonPressed( di, bDown );
			SCREENMAN->Input( di, bDown ? IET_FIRST_PRESS : IET_RELEASE, GameInput(), MenuInput(), StyleInput() );
		}
		for( int f = 0; f < 3; ++f )
			SCREENMAN->Update( 1 / 60.0f );
		// Leaving ends the run: the editor is gone.
		if( SCREENMAN->GetTopScreen() && SCREENMAN->GetTopScreen()->GetName() == "ScreenFuzzIdle" )
			break;
		Check( *pEdit, (int) i );
	}
	SCREENMAN->SetNewScreen( "ScreenFuzzIdle" );
	for( int f = 0; f < 2; ++f )
		SCREENMAN->Update( 1 / 60.0f );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( nullptr );
	GAMESTATE->m_pCurSong.Set( nullptr );
	INPUTFILTER->ResetDevice( DEVICE_KEYBOARD );
	return 0;
}
