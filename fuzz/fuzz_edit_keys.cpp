// The step editor under any stream of key events: a small song's chart is
// opened in ScreenEdit at edit mode 2 on the headless engine (null renderer
// and sound); each byte is a key going down or up (the editor's keys and
// modifiers), or, while one of the editor's menus or prompts is on top, a
// menu button answering it. After every event the area markers are unset or
// on rows at or after 0, the cursor (while editing) lies in
// 0..GetMaximumBeatForMoving, and the chart written as JX note text and read
// back has the same notes.
#include "FuzzEditor.h"
#include "charts/NoteDataUtil.h"
#include <cstdio>
#include <cstdlib>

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

void StartEngine()
{
	if( !FuzzStartEditorEngine( {} ) )
		return;
	FILEMAN->Mount( "mem", "", "/Songs/fuzz/Edit/" );
	FuzzWriteFile( "/Songs/fuzz/Edit/song.jx", SONG );
	// A song without music is not loaded: a silent stand-in.
	FuzzWriteFile( "/Songs/fuzz/Edit/none.ogg", "" );
}

void Check( ScreenEdit &e, int iEvent )
{
	const float fBeat = GAMESTATE->m_fSongBeat;
	const bool bMarkers = ( e.GetBeginMarker() == -1 || e.GetBeginMarker() >= 0 ) && ( e.GetEndMarker() == -1 || e.GetEndMarker() >= 0 );
	// While playing or recording the beat is the music's, which starts
	// before the area (and so before beat 0): only the editing cursor is
	// kept in range.
	const bool bCursor = e.GetEditState() != STATE_EDITING || ( fBeat >= 0 && fBeat <= e.GetMaximumBeatForMoving() );
	if( !bMarkers || !bCursor )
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
	ScreenEdit *pEdit = FuzzOpenEditor( "/Songs/fuzz/Edit/" );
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
	FuzzCloseEditor();
	return 0;
}
