// ScreenEdit: the chart to disk (save, autosave, the write on quitting), back
// from the last save or from disk, and the Lua and text exports.

#include "core/global.h"
#include "editor/ScreenEdit.h"
#include "editor/EditMenus.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenPrompt.h"
#include "engine/ScreenTextEntry.h"
#include "files/RageFileHelpers.h"
#include "gamestate/GameState.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/Trail.h"
#include "songs/SongUtil.h"
#include "songs/StepsKey.h"
#include "songs/formats/NotesWriterJX.h"
#include "themes/ThemeManager.h"
#include <set>

namespace
{
int EditModeMetric()
{
	const int iEditMode = THEME->GetMetricI( "Common", "EditMode" );
	ASSERT_M( iEditMode >= 0 && iEditMode < NUM_EDIT_MODES, ssprintf( "EditMode %d is not 0, 1 or 2", iEditMode ) );
	return iEditMode;
}

bool WithDWI( const Steps *pSteps )
{
	if( !PREFSMAN->m_bEditorSaveDWIs )
		return false;
	switch( pSteps->m_StepsType )
	{
	case STEPS_TYPE_DANCE_SINGLE: case STEPS_TYPE_DANCE_DOUBLE: case STEPS_TYPE_DANCE_COUPLE: case STEPS_TYPE_DANCE_SOLO:
		return true;
	default:
		return false;
	}
}

Steps *CurrentSteps()
{
	Steps *pSteps = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
	ASSERT_M( pSteps != nullptr, "Assertion 'pSteps' failed" );
	return pSteps;
}

// A file name typed or taken from the song must name a file in the song's
// own folder: no folder parts, no drive, nothing that is not text.
bool IsPlainFileName( const CStdString &sName )
{
	if( sName.empty() || sName.find( ".." ) != CStdString::npos )
		return false;
	for( unsigned char c: sName )
		if( c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' )
			return false;
	return true;
}

void RefuseExport( const CStdString &sPath )
{
	LOG->Warn( "Error opening song file '%s' for writing: %s", sPath.c_str(), "the name is not a file name in the song folder" );
	SCREENMAN->SystemMessage( "Error creating file. Bad filename?" );
}
}

void ScreenEdit::SaveChart( int iSaveAction )
{
	m_CurrentSaveAction = iSaveAction;
	Steps *pSteps = CurrentSteps();
	pSteps->SetNoteData( m_NoteDataEdit );
	pSteps->CalculateRadarValues( m_pSong->GetMusicLengthSeconds() );

	bool bOK = true;
	switch( EditModeMetric() )
	{
	case EDIT_MODE_PRACTICE:
		break;
	case EDIT_MODE_HOME:
		ASSERT_M( iSaveAction == MAIN_SAVE || iSaveAction == MAIN_SAVE_AND_EXIT, ssprintf( "Save action %d", iSaveAction ) );
		SCREENMAN->AddNewScreenToTop( iSaveAction == MAIN_SAVE ? "ScreenMemcardSaveEditsAfterSave" : "ScreenMemcardSaveEditsAfterExit" );
		break;
	case EDIT_MODE_FULL:
		// Only a good write counts as saved: a failed one keeps the change
		// pending and the editor open.
		bOK = m_pSong->SaveToSongFile();
		SCREENMAN->ZeroNextUpdate();
		if( bOK )
		{
			pSteps->SetSavedToDisk( true );
			CopyToLastSave();
			m_bAutoSavePending = m_bUnsavedChanges = false;
			SCREENMAN->SystemMessage( WithDWI( pSteps ) ? "Saved as JX and DWI." : "Saved as JX." );
		}
		else
			SCREENMAN->SystemMessage( "Save failed" );
		HandleScreenMessage( bOK ? SM_SaveSucceeded : SM_SaveFailed );
		break;
	}
	if( m_bReloading )
		return;
	if( bOK )
		PlaySound( m_soundSave, "save" );
	else
		PlayInvalid();
}

bool ScreenEdit::HandleSaveMessage( ScreenMessage sm )
{
	if( sm == SM_SaveSucceeded )
	{
		LOG->Trace( "Save successful." );
		Steps *pSteps = CurrentSteps();
		pSteps->SetSavedToDisk( true );
		CopyToLastSave();
		m_bAutoSavePending = m_bUnsavedChanges = false;
		const int iAction = m_CurrentSaveAction;
		m_CurrentSaveAction = NUM_MAIN_MENU_CHOICES;
		if( iAction == MAIN_SAVE_AND_EXIT )
			HandleScreenMessage( SM_DoExit );
	}
	else if( sm == SM_SaveFailed )
	{
		// The song in memory keeps every change: nothing is lost, and the
		// change stays pending for the next save.
		LOG->Trace( "Save failed.  Changes uncommitted from memory." );
		m_CurrentSaveAction = NUM_MAIN_MENU_CHOICES;
	}
	else if( sm == SM_DoSaveAndExit )
	{
		switch( ScreenPrompt::s_LastAnswer )
		{
		case ANSWER_YES: HandleMainMenuChoice( MAIN_SAVE_AND_EXIT, {} ); break;
		case ANSWER_NO: SCREENMAN->SendMessageToTopScreen( SM_DoExit ); break;
		default: break;
		}
	}
	else if( sm == SM_DoRevertToLastSave || sm == SM_DoRevertFromDisk )
	{
		if( ScreenPrompt::s_LastAnswer != ANSWER_YES )
			return true;
		if( sm == SM_DoRevertToLastSave )
			RevertToLastSave();
		else if( !RevertFromDisk() )
			return true;
		m_pSteps = CurrentSteps();
		m_pSteps->GetNoteData( m_NoteDataEdit );
		m_bHasUndo = false;
		m_Undo.ClearAll();
	}
	else if( sm == SM_BackFromNameLua || sm == SM_BackFromNameLuaTime )
		ExportLua( ScreenTextEntry::s_sLastAnswer, sm == SM_BackFromNameLuaTime );
	else
		return false;
	return true;
}

void ScreenEdit::AutoSave()
{
	m_fAutoSaveCountdown = m_fAutoSaveInterval;
	Steps *pSteps = CurrentSteps();
	pSteps->SetNoteData( m_NoteDataEdit );
	pSteps->CalculateRadarValues( m_pSong->GetMusicLengthSeconds() );
	const bool bToNewFile = PREFSMAN->m_bEditorAutoSaveToNewFile;
	if( !( bToNewFile ? m_pSong->AutoSaveToSongFile() : m_pSong->SaveToSongFile() ) )
	{
		// The change stays pending, with its snapshot, and is tried again
		// after the interval rather than taken for saved.
		SCREENMAN->SystemMessage( "AutoSave failed" );
		return;
	}
	// The ".auto" files are not the chart's file: marking the chart saved
	// then would let it drop its notes to be read again from a file that
	// does not hold them.
	if( !bToNewFile )
	{
		pSteps->SetSavedToDisk( true );
		m_bUnsavedChanges = false;
	}
	CopyToLastSave();
	m_bAutoSavePending = false;
	const bool bDWI = WithDWI( pSteps );
	if( bToNewFile )
		SCREENMAN->SystemMessage( bDWI ? "Silently AutoSaved JX and DWI auto files" : "Silently AutoSaved JX auto file" );
	else
		SCREENMAN->SystemMessage( bDWI ? "Silently AutoSaved JX and DWI files" : "Silently AutoSaved JX file" );
}

void ScreenEdit::WriteOnQuit()
{
	if( !m_bAutoSavePending || m_pSong == nullptr || EditModeMetric() != EDIT_MODE_FULL )
		return;
	Steps *pSteps = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
	if( pSteps == nullptr )
		return;
	pSteps->SetNoteData( m_NoteDataEdit );
	if( m_pSong->AutoSaveToSongFile() )
	{
		LOG->Trace( "Quitting: the pending change was written to the autosave files." );
		m_bAutoSavePending = false;
	}
	else
		LOG->Warn( "Quitting: the pending change could not be written to the autosave files." );
}

void ScreenEdit::CopyToLastSave()
{
	// A copy-constructed song does not own the charts it points at.
	m_pSongLastSave.reset( new Song( *m_pSong ) );
	Steps *pSteps = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
	if( pSteps )
	{
		m_pStepsLastSave.reset( new Steps( *pSteps ) );
		m_pStepsLastSaveOf = pSteps;
	}
}

void ScreenEdit::RevertToLastSave()
{
	if( !m_pSongLastSave )
		return;
	*m_pSong = *m_pSongLastSave;
	// The snapshot is of the chart open at that save: after switching charts
	// it would overwrite another chart's notes.
	Steps *pSteps = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
	if( pSteps && m_pStepsLastSave && pSteps == m_pStepsLastSaveOf )
		*pSteps = *m_pStepsLastSave;
}

// The song's old charts are gone: cached trails must pick again, and the
// game state must not keep a trail that goes with its cache entry.
static void DropTrailsOf( const Song *pSong )
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const Trail *pTrail = GAMESTATE->m_pCurTrail[p].Get();
		if( pTrail && pTrail->ContainsSong( pSong ) )
			GAMESTATE->m_pCurTrail[p].Set( nullptr );
	}
	if( SONGMAN == nullptr )
		return;
	std::vector<Course *> apCourses;
	SONGMAN->GetAllCourses( apCourses, true );
	for( Course *pCourse: apCourses )
		pCourse->InvalidateSong( pSong );
}

bool ScreenEdit::RevertFromDisk()
{
	StepsKey keys[NUM_PLAYERS], keySource;
	for( int p = 0; p < NUM_PLAYERS; ++p )
		keys[p].FromSteps( GAMESTATE->m_pCurSteps[p].Get() );
	keySource.FromSteps( GAMESTATE->m_pEditSourceSteps.Get() );

	// Read into a scratch song first: the live one (and every chart the game
	// state points at) changes only once the file has the chart being edited.
	std::unique_ptr<Song> pDisk( new Song );
	if( !pDisk->LoadFromSongDir( m_pSong->GetSongDir() ) )
	{
		SCREENMAN->SystemMessage( "Revert from Disk: the song folder could not be read" );
		return false;
	}
	if( keys[PLAYER_1].IsValid() && keys[PLAYER_1].ToSteps( pDisk.get() ) == nullptr )
	{
		SCREENMAN->SystemMessage( "Revert from Disk: this chart is not in the song file" );
		StepsKey::ClearCache();
		return false;
	}
	m_pSong->Reset();
	*m_pSong = *pDisk;
	pDisk->DetachAllSteps();
	pDisk.reset();
	StepsKey::ClearCache();
	DropTrailsOf( m_pSong );

	Steps *pFirst = keys[PLAYER_1].IsValid() ? keys[PLAYER_1].ToSteps( m_pSong ) : nullptr;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		Steps *pSteps = keys[p].IsValid() ? keys[p].ToSteps( m_pSong ) : nullptr;
		GAMESTATE->m_pCurSteps[p].Set( pSteps ? pSteps : pFirst );
	}
	if( GAMESTATE->m_pEditSourceSteps.Get() )
	{
		Steps *pSource = keySource.IsValid() ? keySource.ToSteps( m_pSong ) : nullptr;
		GAMESTATE->m_pEditSourceSteps.Set( pSource ? pSource : pFirst );
	}
	CopyToLastSave();
	m_bAutoSavePending = m_bUnsavedChanges = false;
	return true;
}

bool ScreenEdit::WriteExportFile( const CStdString &sPath, const CStdString &sText )
{
	if( PREFSMAN->m_bEditorSaveOlds && IsAFile( sPath ) )
	{
		CStdString sError;
		if( !CopyFileSafely( sPath, sPath + ".old", sError ) )
			LOG->Warn( "Backup of \"%s\" failed: %s", sPath.c_str(), sError.c_str() );
	}
	FlushDirCache( Dirname( sPath ) );
	// The safe write logs its own warning.
	if( !NotesWriterJX::WriteFileSafely( sPath, sText ) )
	{
		SCREENMAN->SystemMessage( "Error creating file. Bad filename?" );
		return false;
	}
	PlaySound( m_soundSave, "save" );
	return true;
}

void ScreenEdit::ExportLua( const CStdString &sName, bool bSeconds )
{
	if( sName.empty() )
		return;
	// Practice mode saves nothing, exports included.
	if( EditModeMetric() == EDIT_MODE_PRACTICE )
	{
		PlayInvalid();
		return;
	}
	const CStdString sFile = sName + ".xml";
	const CStdString sPath = m_pSong->GetSongDir() + sFile;
	if( !IsPlainFileName( sName ) || m_pSong->GetSongDir().empty() )
	{
		RefuseExport( sPath );
		return;
	}
	const CStdString sTable = SongUtil::NotesToLuaText( m_NoteDataEdit, sName, GetBeginMarker(), GetEndMarker(), bSeconds ? m_pSong : nullptr );
	const CStdString sText = "<CODE Type=\"Quad\" OnCommand=\"hidden,1\"\nInitCommand=\"%function(self)\n" + sTable + "\nend\"/>";
	if( !WriteExportFile( sPath, sText ) )
		return;
	SCREENMAN->SystemMessage( ( bSeconds ? "Saved lua data (note times) in " : "Saved lua data in " ) + sFile );
	m_sLuaName = sName;
}

void ScreenEdit::ExportTimesText( bool bBeatsOnly )
{
	if( EditModeMetric() == EDIT_MODE_PRACTICE )
	{
		PlayInvalid();
		return;
	}
	const CStdString sMusic = Basename( m_pSong->GetMusicPath() );
	const CStdString sPath = m_pSong->GetSongDir() + sMusic + ".txt";
	if( !IsPlainFileName( sMusic ) || m_pSong->GetSongDir().empty() )
	{
		RefuseExport( sPath );
		return;
	}
	const float fExtra = SongUtil::LuaViewExtraSeconds();
	const int iLastRow = m_NoteDataEdit.GetLastRow();
	CStdString sText;
	if( bBeatsOnly )
	{
		for( int b = 0; b <= iLastRow / ROWS_PER_BEAT; ++b )
			sText += ssprintf( "%.6f\n", m_pSong->GetElapsedTimeFromBeat( (float) b ) + fExtra );
	}
	else
	{
		std::set<int> rows;
		for( int t = 0; t < m_NoteDataEdit.GetNumTracks(); ++t )
			for( auto it = m_NoteDataEdit.begin( t ); it != m_NoteDataEdit.end( t ); ++it )
				if( it->second.type == TapNote::tap || it->second.type == TapNote::hold_head )
					rows.insert( it->first );
		for( int iRow: rows )
			sText += ssprintf( "%.6f\n", m_pSong->GetElapsedTimeFromBeat( NoteRowToBeat( iRow ) ) + fExtra );
	}
	if( WriteExportFile( sPath, sText ) )
		SCREENMAN->SystemMessage( bBeatsOnly ? "Saved necrodancer data text file (beats only)" : "Saved necrodancer data text file" );
}
