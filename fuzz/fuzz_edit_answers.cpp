// The step editor's text entries answered with anything: the input is split
// at line feeds into answers, and each goes to one of the entries in turn
// (tempo, stop, label, jump, the two Lua export names, meter, description,
// the song's titles and version), once typed into the real text entry (its
// printable bytes) and once handed raw to the editor's handler where the
// entry posts a message. The song folder is a memory folder inside another
// one: after every answer nothing may have been written beside the song
// folder, and the cursor stays a beat at or after 0.
#include "FuzzEditor.h"
#include "editor/EditMenus.h"
#include "engine/ScreenTextEntry.h"
#include "files/RageFileHelpers.h"
#include "menus/ScreenMiniMenu.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
const char *const SONG = "#TITLE:Fuzz;\n#MUSIC:none.ogg;\n#OFFSET:0;\n#BPMS:0=120;\n#STOPS:4=0.5;\n#LABELS:2=intro;\n"
	"#NOTES:\n dance-single:\n demo:\n Easy:\n 3:\n 0,0,0,0,0,0,0,0,0,0,0:\n"
	"1000\n0100\n0010\n0001\n,\n2000\n0000\n3000\n0M00\n;\n";
const char *const OUTER = "/Songs/fuzzanswers/", *const FOLDER = "/Songs/fuzzanswers/Song/";

void StartEngine()
{
	if( !FuzzStartEditorEngine( { "--EditorSaveOlds=1" } ) )
		return;
	// The song folder inside a folder of its own, so a write beside it shows.
	FILEMAN->Mount( "mem", "", OUTER );
	FILEMAN->Mount( "mem", "", FOLDER );
}

void Frames( int n ) { FuzzEditorFrames( n ); }

void Key( int iKey, bool bDown )
{
	const DeviceInput di( DEVICE_KEYBOARD, iKey, bDown ? 1.0f : 0.0f, RageTimer() );
	INPUTFILTER->ButtonPressed( di, bDown );
	SCREENMAN->Input( di, bDown ? IET_FIRST_PRESS : IET_RELEASE, GameInput(), MenuInput(), StyleInput() );
}
void Tap( int iKey )
{
	Key( iKey, true );
	Key( iKey, false );
}

// What opens each entry, and the message it posts (none for the entries
// that act through an acceptance function).
enum Entry { BPM, STOP, LABEL, JUMP, LUA, LUA_TIME, METER, DESCRIPTION, TITLE, ARTIST, VERSION, NUM_ENTRIES };

ScreenMessage OpenEntry( ScreenEdit &e, Entry entry )
{
	switch( entry )
	{
	case BPM: Tap( 'g' ); return SM_BackFromBPMChange;
	case STOP: Tap( 'h' ); return SM_BackFromStopChange;
	case LABEL: Tap( 'l' ); return SM_BackFromEditLabel;
	case JUMP: Key( KB_LCTRL, true ); Tap( KB_PGDN ); Key( KB_LCTRL, false ); return SM_BackFromGotoBeat;
	case LUA: e.HandleFeatureMenuChoice( FEATURE_SAVE_LUA_BEATS, {} ); return SM_BackFromNameLua;
	case LUA_TIME: e.HandleFeatureMenuChoice( FEATURE_SAVE_LUA_TIME, {} ); return SM_BackFromNameLuaTime;
	default: break;
	}
	// The menus' answers as the mini menu leaves them.
	const bool bSteps = entry == METER || entry == DESCRIPTION;
	ScreenMiniMenu::s_iLastRowCode = entry == METER ? STEPS_METER : entry == DESCRIPTION ? STEPS_DESCRIPTION : entry == TITLE ? 0 :
		entry == ARTIST ? 2 : 3;
	ScreenMiniMenu::s_viLastAnswers.assign( 15, 0 );
	ScreenMiniMenu::s_viLastAnswers[STEPS_DIFFICULTY] = DIFFICULTY_EASY;
	e.HandleScreenMessage( bSteps ? SM_BackFromStepsInformation : SM_BackFromSongInformation );
	return SM_None;
}

void Check( int iAnswer )
{
	std::vector<CStdString> asBeside;
	GetDirListing( CStdString( OUTER ) + "*", asBeside );
	for( const CStdString &s: asBeside )
		if( s != "Song" )
		{
			fprintf( stderr, "answer %d: \"%s\" was written beside the song folder\n", iAnswer, s.c_str() );
			abort();
		}
	const float fBeat = GAMESTATE->m_fSongBeat;
	if( !std::isfinite( fBeat ) || fBeat < 0 )
	{
		fprintf( stderr, "answer %d: the cursor is at %f\n", iAnswer, fBeat );
		abort();
	}
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	if( iSize > 2000 )
		return 0;
	StartEngine();
	FuzzWriteFile( CStdString( FOLDER ) + "song.jx", SONG );
	// A song without music is not loaded: a silent stand-in.
	FuzzWriteFile( CStdString( FOLDER ) + "none.ogg", "" );
	ScreenEdit *pEdit = FuzzOpenEditor( FOLDER );

	const std::string sInput( (const char *) pData, iSize );
	size_t iStart = 0;
	for( int iAnswer = 0; iStart <= sInput.size() && iAnswer < 24; ++iAnswer )
	{
		size_t iEnd = sInput.find( '\n', iStart );
		if( iEnd == std::string::npos )
			iEnd = sInput.size();
		const std::string sAnswer = sInput.substr( iStart, iEnd - iStart );
		iStart = iEnd + 1;

		const Entry entry = Entry( iAnswer % NUM_ENTRIES );
		const ScreenMessage sm = OpenEntry( *pEdit, entry );
		if( dynamic_cast<ScreenTextEntry *>( SCREENMAN->GetTopScreen() ) == nullptr )
			abort();
		Frames( 30 );
		for( unsigned char c: sAnswer )
			if( c >= 32 && c < 127 )
				Tap( c );
		Tap( KB_ENTER );
		Frames( 40 );
		if( SCREENMAN->GetTopScreen() != pEdit )
		{
			fprintf( stderr, "answer %d: the editor is not back on top\n", iAnswer );
			abort();
		}
		Check( iAnswer );
		// The same bytes raw, as a text entry holding them would post them.
		if( sm != SM_None )
		{
			ScreenTextEntry::s_sLastAnswer = sAnswer;
			pEdit->HandleScreenMessage( sm );
			Frames( 2 );
			Check( iAnswer );
		}
	}
	FuzzCloseEditor();
	return 0;
}
