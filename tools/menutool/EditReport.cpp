/*
 * Loads a song from the host's disk into the game state, turns key descriptions into keyboard
 * events, and reports the editor as text. The two loaders share the mounting step but differ in
 * how they choose style and chart. Both leave the song owned by the caller, with the game state
 * pointing into it. EditReport remembers what it has printed, so calling it once a frame shows
 * only changes, and a last call lists the finished chart.
 */
#include "EditReport.h"
#include "core/global.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "charts/TimingData.h"
#include "core/RageUtil.h"
#include "editor/ScreenEdit.h"
#include "engine/ScreenManager.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "input/InputFilter.h"
#include "songs/BackgroundChange.h"
#include "songs/Song.h"
#include "CoreTool.h"
#include "ToolHost.h"
#include <cstdio>
#include <sstream>

// The key name may have spaces: "120 left ctrl down" gives frame 120, the key "left ctrl" and a
// press. At least three words are needed, and the last must be down or up.
bool ParseEditKey( const std::string &s, EditKey &out )
{
	std::istringstream in( s );
	std::vector<std::string> words;
	std::string w;
	while( in >> w )
		words.push_back( w );
	if( words.size() < 3 || ( words.back() != "down" && words.back() != "up" ) )
		return false;
	char *pEnd;
	out.iFrame = (int) strtol( words[0].c_str(), &pEnd, 10 );
	// The first word must be a number to its end, so "12a" is refused, as is a negative frame.
	if( *pEnd != '\0' || out.iFrame < 0 )
		return false;
	std::string sKey = words[1];
	// Joins the words between the frame and the last one with single spaces.
	for( size_t i = 2; i + 1 < words.size(); ++i )
		sKey += " " + words[i];
	out.iKey = StringToDeviceButton( DEVICE_KEYBOARD, sKey );
	out.bDown = words.back() == "down";
	return out.iKey >= 0 && out.iKey < NUM_KEYS;
}

// The editor changes the song in memory only; saving comes later.
static bool MountAndLoadSong( const std::string &sDir, std::unique_ptr<Song> &pOut )
{
	CStdString sHost = HostAbsolutePath( sDir );
	// Slashes at the end are removed so that the folder's own name can be taken: "/a/Foo/" is
	// mounted at "/Songs/menutool/Foo/". A lone "/" is left as it is.
	while( sHost.size() > 1 && sHost.back() == '/' )
		sHost.erase( sHost.size() - 1 );
	const CStdString sGameDir = "/Songs/menutool/" + Basename( sHost ) + "/";
	FILEMAN->Mount( "dir", sHost, sGameDir );
	pOut.reset( new Song );
	// On failure the caller's pointer already holds the new, unloaded song, so only the return
	// value tells whether it can be used.
	if( !pOut->LoadFromSongDir( sGameDir ) )
	{
		fprintf( stderr, "menutool: cannot read the song in %s\n", sDir.c_str() );
		return false;
	}
	return true;
}

bool LoadPlaySong( const std::string &sDir, const std::string &sDifficulty, std::unique_ptr<Song> &pOut )
{
	// Medium is the wish when no difficulty is given. A difficulty that was named must match
	// exactly.
	Difficulty dc = DIFFICULTY_MEDIUM;
	if( !sDifficulty.empty() )
	{
		dc = StringToDifficulty( sDifficulty );
		if( dc == DIFFICULTY_INVALID )
		{
			fprintf( stderr, "menutool: --steps wants a difficulty or TYPE:DIFFICULTY, not \"%s\"\n", sDifficulty.c_str() );
			return false;
		}
	}
	if( !MountAndLoadSong( sDir, pOut ) )
		return false;
	// As the song library does: the music's length and the first and last beats.
	pOut->TidyUpData();
	// A style set earlier is kept. It has to be settled before the search, because it decides
	// which type of chart is looked for.
	if( GAMESTATE->GetCurrentStyle() == nullptr )
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
	const StepsType st = GAMESTATE->GetCurrentStyle()->m_StepsType;
	Steps *pSteps = nullptr;
	// The first match wins, so further charts of the same type and difficulty are passed over.
	for( Steps *p: pOut->GetAllSteps() )
		if( pSteps == nullptr && p->m_StepsType == st && p->GetDifficulty() == dc )
			pSteps = p;
	// Without a difficulty the nearest to Medium will do.
	if( pSteps == nullptr && sDifficulty.empty() )
		pSteps = pOut->GetClosestSteps( st, dc );
	if( pSteps == nullptr )
	{
		fprintf( stderr, "menutool: %s has no %s chart of %s\n", sDir.c_str(), GameManager::StepsTypeToString( st ).c_str(),
			sDifficulty.empty() ? "any difficulty" : sDifficulty.c_str() );
		return false;
	}
	// The game state gets plain pointers, so the caller must keep the song alive while screens use
	// it.
	GAMESTATE->m_pCurSong.Set( pOut.get() );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
	return true;
}

bool LoadEditSong( const std::string &sDir, const std::string &sSteps, std::unique_ptr<Song> &pOut )
{
	// Without a colon the difficulty becomes invalid and the text is refused. This is checked
	// before anything is mounted or loaded.
	const size_t iColon = sSteps.find( ':' );
	const StepsType st = GameManager::StringToStepsTypeOrInvalid( sSteps.substr( 0, iColon ) );
	const Difficulty dc = iColon == std::string::npos ? DIFFICULTY_INVALID : StringToDifficulty( sSteps.substr( iColon + 1 ) );
	if( st == STEPS_TYPE_INVALID || dc == DIFFICULTY_INVALID )
	{
		fprintf( stderr, "menutool: --steps wants TYPE:DIFFICULTY, not \"%s\"\n", sSteps.c_str() );
		return false;
	}
	if( !MountAndLoadSong( sDir, pOut ) )
		return false;
	Steps *pSteps = nullptr;
	for( Steps *p: pOut->GetAllSteps() )
		if( pSteps == nullptr && p->m_StepsType == st && p->GetDifficulty() == dc )
			pSteps = p;
	if( pSteps == nullptr )
	{
		fprintf( stderr, "menutool: %s has no %s chart\n", sDir.c_str(), sSteps.c_str() );
		return false;
	}
	// Here the style follows from the chart's type, whereas LoadPlaySong picks the chart to fit
	// the style.
	GAMESTATE->m_pCurStyle.Set( GameManager::GetEditorStyleForStepsType( st ) );
	GAMESTATE->m_pCurSong.Set( pOut.get() );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
	return true;
}

// The input filter is told first, so a screen that asks which keys are held finds this one already
// up to date. The event then goes straight to the screens as a bare keyboard input, with no game
// or menu button attached.
void SendEditKey( const EditKey &k )
{
	const DeviceInput di( DEVICE_KEYBOARD, k.iKey, k.bDown ? 1.0f : 0.0f, RageTimer() );
	INPUTFILTER->ButtonPressed( di, k.bDown );
	SCREENMAN->Input( di, k.bDown ? IET_FIRST_PRESS : IET_RELEASE, GameInput(), MenuInput(), StyleInput() );
}

namespace
{
const char *SnapName( const ScreenEdit &e )
{
	// These two modes are tested first because they are told by the mode and not by the note type.
	if( e.GetSnapMode() == ScreenEdit::SNAP_20THS )
		return "20ths";
	if( e.GetSnapMode() == ScreenEdit::SNAP_96THS_SWING )
		return "96ths";
	const NoteType nt = e.GetSnapNoteType();
	// Indexed by note type, so the order must follow that enum. A value outside it gives "none".
	static const char *const NAMES[] = { "4th", "8th", "12th", "16th", "24th", "32nd", "48th", "64th", "192nd" };
	return nt >= 0 && nt < NUM_NOTE_TYPES ? NAMES[nt] : "none";
}
}

void EditReport::PrintChanges( int iFrame, Screen *pTop )
{
	// The editor is remembered while a mini menu, prompt or text entry lies over it, so changes
	// made through them are still reported. With another screen on top, or none, the pointer is
	// dropped, since the editor may be gone.
	if( ScreenEdit *p = dynamic_cast<ScreenEdit *>( pTop ) )
		m_pEdit = p;
	else if( pTop == nullptr || ( pTop->GetName().find( "ScreenMiniMenu" ) != 0 && pTop->GetName() != "ScreenPrompt" &&
		pTop->GetName() != "ScreenTextEntry" ) )
		m_pEdit = nullptr;
	if( m_pEdit == nullptr )
		return;
	const ScreenEdit &e = *m_pEdit;
	// All the state goes into one text, so comparing it with the last one finds a change in any
	// part. The note count adds mines to the taps.
	const std::string sState = ssprintf( "edit beat %.3f row %d snap %s markers %d %d notes %d", GAMESTATE->m_fSongBeat,
		BeatToNoteRow( GAMESTATE->m_fSongBeat ), SnapName( e ), e.GetBeginMarker(), e.GetEndMarker(),
		e.GetNoteData().GetNumTapNotes() + e.GetNoteData().GetNumMines() );
	if( sState != m_sLastState )
		printf( "%d: %s\n", iFrame, sState.c_str() );
	m_sLastState = sState;
	const std::vector<std::string> &vs = e.GetSoundsPlayed();
	// The index persists between calls, so each entry is printed once. This relies on the editor's
	// list only growing; the menus below work alike.
	for( ; m_iSoundsSeen < vs.size(); ++m_iSoundsSeen )
		printf( "%d: edit sound %s\n", iFrame, vs[m_iSoundsSeen].c_str() );
	const std::vector<ScreenEdit::OpenedMenu> &vm = e.GetMenusOpened();
	for( ; m_iMenusSeen < vm.size(); ++m_iMenusSeen )
	{
		const ScreenEdit::OpenedMenu &m = vm[m_iMenusSeen];
		std::string sRows;
		// Rows are joined by commas and disabled ones marked, as in "Play, Save (off)". Both lists
		// must have an entry for each row.
		for( size_t i = 0; i < m.asRows.size(); ++i )
			sRows += ( i ? ", " : "" ) + std::string( m.asRows[i] ) + ( m.abEnabled[i] ? "" : " (off)" );
		printf( "%d: edit menu %s: %s\n", iFrame, m.sName.c_str(), sRows.c_str() );
	}
}

// Reads the editor through the pointer kept by PrintChanges, so it must run while that screen
// still exists. If the editor was left, it prints nothing.
void EditReport::PrintFinal()
{
	if( m_pEdit == nullptr )
		return;
	const NoteData &nd = m_pEdit->GetNoteData();
	// Notes are listed track by track, and by row within a track, not in playing order.
	for( int t = 0; t < nd.GetNumTracks(); ++t )
		for( auto it = nd.begin( t ); it != nd.end( t ); ++it )
		{
			const TapNote &tn = it->second;
			const char *szKind = tn.type == TapNote::tap ? "tap" : tn.type == TapNote::mine ? "mine" :
				tn.type == TapNote::hold_head ? ( tn.subType == TapNote::hold_head_roll ? "roll" : "hold" ) : "other";
			// Holds and rolls also get their end row: a head at row 96 with duration 48 prints
			// 144.
			if( tn.type == TapNote::hold_head )
				printf( "  note %d %d %s %d\n", it->first, t, szKind, it->first + tn.iDuration );
			else
				printf( "  note %d %d %s\n", it->first, t, szKind );
		}
	// The timing and song data come from the game state's current song. Without one the report
	// ends after the notes.
	const Song *pSong = GAMESTATE->m_pCurSong.Get();
	if( pSong == nullptr )
		return;
	for( const BPMSegment &s: pSong->m_Timing.m_BPMSegments )
		printf( "  bpm %d %.3f\n", s.m_iStartRow, s.GetBPM() );
	for( const StopSegment &s: pSong->m_Timing.m_StopSegments )
		printf( "  stop %d %.3f\n", s.m_iStartRow, s.m_fStopSeconds );
	printf( "  offset %.3f sample %.3f %.3f\n", pSong->m_Timing.m_fBeat0OffsetInSeconds, pSong->m_fMusicSampleStartSeconds,
		pSong->m_fMusicSampleLengthSeconds );
	for( const SongLabel &l: pSong->m_Labels )
		printf( "  label %.3f \"%s\"\n", l.m_fBeat, l.m_sName.c_str() );
	for( int bl = 0; bl < NUM_BackgroundLayer; ++bl )
		for( const BackgroundChange &c: pSong->GetBackgroundChanges( (BackgroundLayer) bl ) )
			printf( "  bgchange layer %d beat %.3f file \"%s\" rate %.2f\n", bl, c.m_fStartBeat, c.m_def.m_sFile1.c_str(), c.m_fRate );
}
