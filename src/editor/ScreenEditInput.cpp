// ScreenEdit: what each key does while editing.

#include "core/global.h"
#include "editor/ScreenEdit.h"
#include "editor/EditMenus.h"
#include "charts/GameManager.h"
#include "charts/NoteDataUtil.h"
#include "charts/Steps.h"
#include "charts/StepsUtil.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RandomGenerator.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "songs/BackgroundChange.h"
#include "songs/Song.h"
#include <algorithm>

namespace
{
// In-beat rows of the two grids that are not note types.
const int ROWS_20THS[] = { 0, 10, 19, 29, 38 };
// The steps are uneven: 14, 10, 14, and then 10 rows to the next beat at 48 rows per beat.
const int ROWS_96THS[] = { 0, 14, 24, 38 };

float GridNeighbour( const int *pRows, int iNum, float fBeat, bool bNext )
{
	const float fWhole = floorf( fBeat );
	const int iFrac = BeatToNoteRow( fBeat - fWhole );
	// Used when no row in this beat fits. Forward that is the next beat; backward, -10 is row 38
	// of the beat before, the last row of both grids at 48 rows per beat. Going back from beat 2
	// gives (96 - 10) / 48, about 1.79.
	int iRow = bNext ? ROWS_PER_BEAT : -10;
	for( int i = 0; i < iNum; ++i )
	{
		// The rows ascend, so going forward the first larger row is the nearest, and going back
		// the last smaller one is.
		if( bNext && pRows[i] > iFrac )
		{
			iRow = pRows[i];
			break;
		}
		if( !bNext && pRows[i] < iFrac )
			iRow = pRows[i];
	}
	return ( fWhole * ROWS_PER_BEAT + iRow ) / ROWS_PER_BEAT;
}

// Gives the nearest multiple, with the midpoint going up: 2.3 at a step of 0.25 gives 2.25, and so
// does 2.125. fStep must not be zero.
float RoundToStep( float fBeat, float fStep )
{
	return fStep * floorf( ( fBeat + fStep / 2 ) / fStep );
}

// The coarsest note type whose grid holds the row; "none" off every grid.
NoteType RowNoteType( int iRow )
{
	return GetNoteType( iRow );
}
}

void ScreenEdit::SetSnapModeLabels()
{
	const char *sz = m_SnapMode == SNAP_20THS ? "20ths" : m_SnapMode == SNAP_96THS_SWING ? "96ths" : "";
	m_textSnapModeLeft.SetText( sz );
	m_textSnapModeRight.SetText( sz );
}

// Moves the cursor back to a row of the current note type. On 8ths the step is 24 rows, so row 110
// loses 110 % 24 = 14 and lands on row 96.
void ScreenEdit::SnapCursorToGrid()
{
	PlaySound( m_soundChangeSnap, "snap" );
	const int iStep = (int) lround( NoteTypeToBeat( m_SnapDisplay.GetNoteType() ) * ROWS_PER_BEAT );
	const float fBeat = GAMESTATE->m_fSongBeat;
	// The max keeps the modulo from dividing by zero should the step round to 0.
	GAMESTATE->m_fSongBeat = fBeat - ( BeatToNoteRow( fBeat ) % std::max( iStep, 1 ) ) / (float) ROWS_PER_BEAT;
}

// Must name the same buttons as the cases in MoveCursor: InputEdit uses it to choose that path,
// and a button missing here would reach the switch there instead.
bool ScreenEdit::IsMoveButton( EditButton eb ) const
{
	switch( eb )
	{
	case EDIT_BUTTON_CURSOR_UP: case EDIT_BUTTON_CURSOR_DOWN: case EDIT_BUTTON_CURSOR_UP_MEASURE:
	case EDIT_BUTTON_CURSOR_DOWN_MEASURE: case EDIT_BUTTON_CURSOR_TO_START: case EDIT_BUTTON_CURSOR_TO_END:
	case EDIT_BUTTON_CURSOR_TO_END_2: case EDIT_BUTTON_NEXT_NOTE_ROW: case EDIT_BUTTON_PREV_NOTE_ROW:
	case EDIT_BUTTON_NEXT_LABEL: case EDIT_BUTTON_PREV_LABEL:
		return true;
	default:
		return false;
	}
}

// Works out a delta for the button, rounds and clamps the target, then lets keys held during the
// move act on the stretch covered: column keys lay holds, the drag key marks an area.
void ScreenEdit::MoveCursor( EditButton eb, float fBeat, int iRow )
{
	float fDelta = 0;
	switch( eb )
	{
	case EDIT_BUTTON_CURSOR_UP:
	case EDIT_BUTTON_CURSOR_DOWN:
	{
		const bool bDown = eb == EDIT_BUTTON_CURSOR_DOWN;
		if( m_SnapMode == SNAP_NOTE_TYPE )
			fDelta = ( bDown ? 1 : -1 ) * NoteTypeToBeat( m_SnapDisplay.GetNoteType() );
		else if( m_SnapMode == SNAP_20THS )
			fDelta = GridNeighbour( ROWS_20THS, 5, fBeat, bDown ) - fBeat;
		else
			fDelta = GridNeighbour( ROWS_96THS, 4, fBeat, bDown ) - fBeat;
		break;
	}
	case EDIT_BUTTON_CURSOR_UP_MEASURE: fDelta = -BEATS_PER_MEASURE; break;
	case EDIT_BUTTON_CURSOR_DOWN_MEASURE: fDelta = BEATS_PER_MEASURE; break;
	case EDIT_BUTTON_CURSOR_TO_START: fDelta = -fBeat; break;
	case EDIT_BUTTON_CURSOR_TO_END:
	case EDIT_BUTTON_CURSOR_TO_END_2: fDelta = m_NoteDataEdit.GetLastBeat() - fBeat; break;
	case EDIT_BUTTON_NEXT_NOTE_ROW:
	case EDIT_BUTTON_PREV_NOTE_ROW:
	{
		int iTarget = iRow;
		const bool bFound = eb == EDIT_BUTTON_NEXT_NOTE_ROW ? m_NoteDataEdit.GetNextRowInAllTracks( iTarget ) : m_NoteDataEdit.GetPrevRowInAllTracks( iTarget );
		// With no further row to go to, the target falls back to the cursor's own row.
		if( !bFound )
			iTarget = iRow;
		m_SnapMode = SNAP_NOTE_TYPE;
		// The snap must change before the rounding below, or a note on a finer grid would be
		// missed: row 16 is a third of a beat and would round to beat 0 at a step of 1.
		m_SnapDisplay.SetNoteType( RowNoteType( iTarget ) );
		SnapCursorToGrid();
		SetSnapModeLabels();
		// Measured from the fBeat passed in, since SnapCursorToGrid may just have moved
		// m_fSongBeat.
		fDelta = NoteRowToBeat( iTarget ) - fBeat;
		break;
	}
	case EDIT_BUTTON_NEXT_LABEL:
	case EDIT_BUTTON_PREV_LABEL:
	{
		const std::vector<SongLabel> &v = m_pSong->m_Labels;
		if( v.empty() )
			break;
		const SongLabel *pTarget = nullptr;
		if( eb == EDIT_BUTTON_NEXT_LABEL )
		{
			// Takes the first label after the cursor, and the loop for the other direction the
			// last one before it, so the labels must be in beat order. Past the last label the
			// cursor goes back to it.
			for( const SongLabel &l: v )
				if( pTarget == nullptr && l.m_fBeat > fBeat )
					pTarget = &l;
			if( pTarget == nullptr )
				pTarget = &v.back();
		}
		else
		{
			for( const SongLabel &l: v )
				if( l.m_fBeat < fBeat )
					pTarget = &l;
			if( pTarget == nullptr )
				pTarget = &v.front();
		}
		fDelta = pTarget->m_fBeat - fBeat;
		break;
	}
	default:
		return;
	}

	// Applies to label jumps as well: with a step of 1, a label at beat 2.3 puts the cursor on 2.
	float fTarget = RoundToStep( fBeat + fDelta, NoteTypeToBeat( m_SnapDisplay.GetNoteType() ) );
	fTarget = clamp( fTarget, 0.0f, GetMaximumBeatForMoving() );
	// Without movement nothing below runs, so neither holds nor markers change.
	if( fTarget == fBeat )
		return;
	GAMESTATE->m_fSongBeat = fTarget;

	const int iCouples = m_iCouplesPlayer == 1 ? 1 : 0;
	const int iCols = m_NoteDataEdit.GetNumTracks();
	for( int c = 0; c < 10; ++c )
	{
		if( !IsHeld( EditButton( EDIT_BUTTON_COLUMN_0 + c ) ) )
			continue;
		int iCol = c;
		if( IsHeld( EDIT_BUTTON_RIGHT_HALF_MODIFIER ) && GAMESTATE->GetCurrentStyle() &&
			GAMESTATE->GetCurrentStyle()->m_StyleType != STYLE_TYPE_ONE_PLAYER_ONE_SIDE )
			iCol += iCols / 2;
		if( iCol >= iCols )
			continue;
		const TapNote tn = IsHeld( EDIT_BUTTON_MINE_OR_ROLL_MODIFIER ) ? TAP_ORIGINAL_ROLL_HEAD : TAP_ORIGINAL_HOLD_HEAD;
		// The min and max put the head before the tail when moving up too. From beat 2 to 3 the
		// hold runs from row 96 to 144, or 97 to 145 for the second couples player.
		m_NoteDataEdit.AddHoldNote( iCol, BeatToNoteRow( std::min( fBeat, fTarget ) ) + iCouples,
			BeatToNoteRow( std::max( fBeat, fTarget ) ) + iCouples, tn );
	}

	if( IsHeld( EDIT_BUTTON_DRAG_MODIFIER ) )
	{
		// The anchor is the position before the first move with the key held, and stays until
		// InputEdit sees that key let go. From anchor 96, moving to 144 and then back to 48 marks
		// 48 to 96.
		if( m_iShiftAnchorRow == -1 )
			m_iShiftAnchorRow = BeatToNoteRow( fBeat );
		const int iTargetRow = BeatToNoteRow( fTarget );
		if( iTargetRow == m_iShiftAnchorRow )
			SetMarkers( -1, -1 );
		else
		{
			int iBegin = m_iShiftAnchorRow, iEnd = iTargetRow + iCouples;
			if( iBegin > iEnd )
				std::swap( iBegin, iEnd );
			SetMarkers( iBegin, iEnd );
		}
	}
	PlaySound( m_soundChangeLine, "line" );
}

// Acts as a toggle: what is already in the cell is removed, whether or not the mine or attack key
// is held; an empty cell gets a mine, an attack or a tap.
void ScreenEdit::ColumnPressed( int iCol, int iRow )
{
	if( IsHeld( EDIT_BUTTON_RIGHT_HALF_MODIFIER ) && GAMESTATE->GetCurrentStyle() &&
		GAMESTATE->GetCurrentStyle()->m_StyleType != STYLE_TYPE_ONE_PLAYER_ONE_SIDE )
		iCol += m_NoteDataEdit.GetNumTracks() / 2;
	if( m_iCouplesPlayer == 1 )
		++iRow;
	if( iCol >= m_NoteDataEdit.GetNumTracks() )
		return;
	int iHeadRow;
	// Any row of a hold will do: the note is deleted at its head row, which takes the whole hold.
	if( m_NoteDataEdit.IsHoldNoteAtRow( iCol, iRow, &iHeadRow ) )
	{
		PlaySound( m_soundRemoveNote, "RemoveNote" );
		SaveUndo();
		m_NoteDataEdit.SetTapNote( iCol, iHeadRow, TAP_EMPTY );
	}
	else if( m_NoteDataEdit.GetTapNote( iCol, iRow ).type != TapNote::empty )
	{
		PlaySound( m_soundRemoveNote, "RemoveNote" );
		SaveUndo();
		m_NoteDataEdit.SetTapNote( iCol, iRow, TAP_EMPTY );
	}
	else if( IsHeld( EDIT_BUTTON_MINE_OR_ROLL_MODIFIER ) )
	{
		PlaySound( m_soundAddNote, "AddNote" );
		// Saved before the note goes in and checked after, as the check undoes to this state. The
		// removals above skip the check, since they cannot make a measure denser.
		SaveUndo();
		m_NoteDataEdit.SetTapNote( iCol, iRow, TAP_ORIGINAL_MINE );
		CheckNumberOfNotesAndUndo();
	}
	else if( IsHeld( EDIT_BUTTON_ATTACK_MODIFIER ) )
	{
		// The attack's answer is handled with the other menu answers.
		m_iAttackColumn = iCol;
		OpenMenu( EditMenus::InsertAttack(), SM_BackFromInsertAttack );
	}
	else
	{
		PlaySound( m_soundAddNote, "AddNote" );
		SaveUndo();
		m_NoteDataEdit.SetTapNote( iCol, iRow, TAP_ORIGINAL_TAP );
		CheckNumberOfNotesAndUndo();
	}
}

void ScreenEdit::TimingKey( EditButton eb, InputEventType type )
{
	MarkChanged();
	const bool bDown = eb == EDIT_BUTTON_BPM_DOWN || eb == EDIT_BUTTON_STOP_DOWN || eb == EDIT_BUTTON_OFFSET_DOWN ||
		eb == EDIT_BUTTON_SAMPLE_START_DOWN || eb == EDIT_BUTTON_SAMPLE_LENGTH_DOWN;
	const bool bSample = eb >= EDIT_BUTTON_SAMPLE_START_UP && eb <= EDIT_BUTTON_SAMPLE_LENGTH_DOWN;
	const bool bBPM = eb == EDIT_BUTTON_BPM_UP || eb == EDIT_BUTTON_BPM_DOWN;
	// The step is 0.02 on a press, 0.2 on slow repeat and 0.8 on fast. The fine key gives 0.01 for
	// tempo and 0.001 for stops and offset, with no speed-up on repeat; the sample keys ignore it.
	float fDelta = bDown ? -0.02f : 0.02f;
	if( !bSample && IsHeld( EDIT_BUTTON_FINE_MODIFIER ) )
		fDelta = bBPM ? fDelta * 0.5f : fDelta / 20;
	else if( type == IET_SLOW_REPEAT )
		fDelta *= 10;
	else if( type == IET_FAST_REPEAT )
		fDelta *= 40;

	const float fBeat = GAMESTATE->m_fSongBeat;
	const int iRow = BeatToNoteRow( fBeat );
	TimingData &timing = m_pSong->m_Timing;
	switch( eb )
	{
	case EDIT_BUTTON_BPM_UP:
	case EDIT_BUTTON_BPM_DOWN:
		// A tempo the timing refuses (zero) changes nothing.
		if( !timing.SetBPMAtBeat( fBeat, timing.GetBPMAtBeat( fBeat ) + fDelta ) )
			PlayInvalid();
		break;
	case EDIT_BUTTON_STOP_UP:
	case EDIT_BUTTON_STOP_DOWN:
	{
		bool bFound = false;
		for( const StopSegment &s: timing.m_StopSegments )
			if( s.m_iStartRow == iRow )
			{
				const float fNew = s.m_fStopSeconds + fDelta;
				// A result at or below zero becomes 0, the value also used to delete a stop. The
				// break then leaves the loop, as s may no longer be valid.
				timing.SetStopAtBeat( fBeat, fNew <= 0 ? 0 : fNew );
				bFound = true;
				break;
			}
		// A down key with no stop on this row adds nothing, so no negative stop arises here.
		if( !bFound && fDelta > 0 )
			timing.AddStopSegment( StopSegment( iRow, fDelta ) );
		break;
	}
	case EDIT_BUTTON_OFFSET_UP:
	case EDIT_BUTTON_OFFSET_DOWN:
		timing.m_fBeat0OffsetInSeconds += fDelta;
		timing.TidyUpData();
		break;
	case EDIT_BUTTON_SAMPLE_START_UP:
	case EDIT_BUTTON_SAMPLE_START_DOWN:
		LOG->Trace( "Sample start change" );
		m_pSong->m_fMusicSampleStartSeconds = std::max( 0.0f, m_pSong->m_fMusicSampleStartSeconds + fDelta );
		break;
	case EDIT_BUTTON_SAMPLE_LENGTH_UP:
	case EDIT_BUTTON_SAMPLE_LENGTH_DOWN:
		LOG->Trace( "Sample length change" );
		m_pSong->m_fMusicSampleLengthSeconds = std::max( 0.0f, m_pSong->m_fMusicSampleLengthSeconds + fDelta );
		break;
	default:
		break;
	}
}

void ScreenEdit::SwitchChart( bool bNext )
{
	// The undo notes belong to the chart being left; restored later they would overwrite the new
	// one. They go even if no neighbour is found.
	m_bHasUndo = false;
	m_Undo.ClearAll();
	Steps *pSteps = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
	ASSERT_M( pSteps != nullptr, "Assertion 'pSteps' failed" );
	// Must come before the load below replaces m_NoteDataEdit, or edits to the old chart would be
	// lost.
	pSteps->SetNoteData( m_NoteDataEdit );

	std::vector<Steps *> vSteps = m_pSong->GetStepsByStepsType( pSteps->m_StepsType );
	StepsUtil::SortStepsByDifficulty( vSteps );
	auto it = std::find( vSteps.begin(), vSteps.end(), pSteps );
	ASSERT_M( it != vSteps.end(), "Assertion 'it != vSteps.end()' failed" );
	// The list does not wrap, and the iterator must not be moved past either end.
	if( bNext ? it + 1 == vSteps.end() : it == vSteps.begin() )
	{
		PlayInvalid();
		return;
	}
	it += bNext ? 1 : -1;
	pSteps = *it;
	// The game state, m_pSteps and m_NoteDataEdit must change together, since other methods read
	// the chart through each of them.
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
	m_pSteps = pSteps;
	pSteps->GetNoteData( m_NoteDataEdit );
	SCREENMAN->SystemMessage( ssprintf( "Switched to %s %s '%s'", GameManager::StepsTypeToString( pSteps->m_StepsType ).c_str(),
		DifficultyToString( pSteps->GetDifficulty() ).c_str(), pSteps->GetDescription().c_str() ) );
	PlaySound( m_soundSwitch, "switch" );
}

void ScreenEdit::RandomMovie( bool bGenre )
{
	std::vector<CStdString> vsPaths, vsNames;
	GetGlobalRandomMovies( m_pSong, "", vsPaths, vsNames, bGenre, true );
	if( vsNames.empty() )
	{
		PlayInvalid();
		SCREENMAN->SystemMessage( "No backgrounds available" );
		return;
	}
	const CStdString sMovie = vsNames[g_RandomNumberGenerator( (int) vsNames.size() )];
	const float fBeat = GAMESTATE->m_fSongBeat;
	BackgroundChange change;
	change.m_fStartBeat = fBeat;
	std::vector<BackgroundChange> &v = m_pSong->GetBackgroundChanges( BACKGROUND_LAYER_1 );
	for( auto it = v.begin(); it != v.end(); ++it )
		if( it->m_fStartBeat == fBeat )
		{
			// Starts from the change already at this beat, so its other settings survive and just
			// the first file is replaced. Erasing the old entry avoids two changes on one beat,
			// and the break is needed because erase invalidates the iterator.
			change = *it;
			v.erase( it );
			break;
		}
	change.m_def.m_sFile1 = sMovie;
	m_pSong->AddBackgroundChange( BACKGROUND_LAYER_1, change );
	PlaySound( m_soundMarker, "marker" );
}

void ScreenEdit::InputEdit( const DeviceInput &DeviceI, InputEventType type, EditButton eb )
{
	if( type == IET_RELEASE )
	{
		// Letting go of the drag key forgets the anchor but keeps the markers.
		if( m_EditMappings.EditPressed( EDIT_BUTTON_DRAG_MODIFIER, DeviceI ) )
			m_iShiftAnchorRow = -1;
		return;
	}
	if( eb == EDIT_BUTTON_INVALID )
		return;

	const float fBeat = GAMESTATE->m_fSongBeat;
	const int iRow = BeatToNoteRow( fBeat );

	if( eb >= EDIT_BUTTON_COLUMN_0 && eb <= EDIT_BUTTON_COLUMN_9 )
	{
		MarkChanged();
		// Repeats are ignored, or holding the key would switch the note on and off.
		if( type == IET_FIRST_PRESS )
			ColumnPressed( eb - EDIT_BUTTON_COLUMN_0, iRow );
		return;
	}
	if( IsMoveButton( eb ) )
	{
		MoveCursor( eb, fBeat, iRow );
		return;
	}

	switch( eb )
	{
	case EDIT_BUTTON_SNAP_COARSER:
	case EDIT_BUTTON_SNAP_FINER:
	{
		// Coarser and finer step through note types, so they do nothing in the 20ths and 96ths
		// modes.
		if( m_SnapMode != SNAP_NOTE_TYPE )
			break;
		bool bChanged;
		if( m_SnapDisplay.GetNoteType() == NOTE_TYPE_INVALID )
			// Off every grid after a jump: coarser goes to the finest grid.
			bChanged = eb == EDIT_BUTTON_SNAP_COARSER && m_SnapDisplay.SetNoteType( NOTE_TYPE_192ND );
		else
			bChanged = eb == EDIT_BUTTON_SNAP_COARSER ? m_SnapDisplay.PrevNoteType() : m_SnapDisplay.NextNoteType();
		if( bChanged )
			SnapCursorToGrid();
		break;
	}
	case EDIT_BUTTON_TOGGLE_20THS:
	case EDIT_BUTTON_TOGGLE_96THS:
	{
		// Each key turns its grid on, also straight from the other one; pressed again it goes back
		// to 4ths.
		const SnapMode mode = eb == EDIT_BUTTON_TOGGLE_20THS ? SNAP_20THS : SNAP_96THS_SWING;
		if( m_SnapMode != mode )
		{
			m_SnapDisplay.SetNoteType( NOTE_TYPE_INVALID );
			SnapCursorToGrid();
			m_SnapMode = mode;
		}
		else
		{
			m_SnapDisplay.SetNoteType( NOTE_TYPE_4TH );
			SnapCursorToGrid();
			m_SnapMode = SNAP_NOTE_TYPE;
		}
		SetSnapModeLabels();
		break;
	}
	case EDIT_BUTTON_SCROLL_SPEED_UP:
	case EDIT_BUTTON_SCROLL_SPEED_DOWN:
	{
		// Moves in steps of 0.5 between 1 and 4; at a limit the speed stays and no sound plays.
		float &fSpeed = m_PlayerStateEdit.m_PlayerOptions.m_fScrollSpeed;
		const float fOld = fSpeed;
		if( eb == EDIT_BUTTON_SCROLL_SPEED_UP && fSpeed < 4 )
			fSpeed += 0.5f;
		else if( eb == EDIT_BUTTON_SCROLL_SPEED_DOWN && fSpeed > 1 )
			fSpeed -= 0.5f;
		if( fSpeed != fOld )
			PlaySound( m_soundMarker, "marker" );
		break;
	}
	case EDIT_BUTTON_SET_MARKER:
	{
		// These are references, so the branches below write the field's markers directly. Pressing
		// at row 96 sets the begin, then at 48 marks 48 to 96, and a third press starts over from
		// its own row. Pressing twice on one row clears the begin.
		int &iBegin = m_NoteFieldEdit.m_iSelectionBeginRow, &iEnd = m_NoteFieldEdit.m_iSelectionEndRow;
		if( iEnd != -1 )
		{
			iBegin = iRow;
			iEnd = -1;
		}
		else if( iBegin == -1 )
			iBegin = iRow;
		else if( iBegin == iRow )
			iBegin = -1;
		else
		{
			const int iOld = iBegin;
			iBegin = std::min( iOld, iRow );
			iEnd = std::max( iOld, iRow );
		}
		PlaySound( m_soundMarker, "marker" );
		break;
	}
	case EDIT_BUTTON_SWITCH_COUPLES_PLAYER:
		if( PREFSMAN->m_bEditorCouplesMode )
		{
			PlaySound( m_soundChangeSnap, "snap" );
			m_iCouplesPlayer = 1 - m_iCouplesPlayer;
		}
		break;
	case EDIT_BUTTON_PREV_CHART:
	case EDIT_BUTTON_NEXT_CHART:
		SwitchChart( eb == EDIT_BUTTON_NEXT_CHART );
		break;
	case EDIT_BUTTON_BPM_UP: case EDIT_BUTTON_BPM_DOWN: case EDIT_BUTTON_STOP_UP: case EDIT_BUTTON_STOP_DOWN:
	case EDIT_BUTTON_OFFSET_UP: case EDIT_BUTTON_OFFSET_DOWN: case EDIT_BUTTON_SAMPLE_START_UP: case EDIT_BUTTON_SAMPLE_START_DOWN:
	case EDIT_BUTTON_SAMPLE_LENGTH_UP: case EDIT_BUTTON_SAMPLE_LENGTH_DOWN:
		TimingKey( eb, type );
		break;
	case EDIT_BUTTON_DELETE_BPM:
		// Sets the tempo found an eighth of a beat earlier, which cancels the change: where 120
		// turns to 150 at beat 8, beat 7.875 gives 120. Up to beat 0.125 the tempo is left alone.
		if( fBeat > 0.125f )
			m_pSong->m_Timing.SetBPMAtBeat( fBeat, m_pSong->m_Timing.GetBPMAtBeat( fBeat - 0.125f ) );
		PlaySound( m_soundRemoveNote, "RemoveNote" );
		break;
	case EDIT_BUTTON_DELETE_STOP:
		m_pSong->m_Timing.SetStopAtBeat( fBeat, 0 );
		PlaySound( m_soundRemoveNote, "RemoveNote" );
		break;
	case EDIT_BUTTON_DELETE_LABEL:
	{
		std::vector<SongLabel> &v = m_pSong->m_Labels;
		// The comparison is exact: a label slightly off the cursor stays.
		v.erase( std::remove_if( v.begin(), v.end(), [fBeat]( const SongLabel &l ) { return l.m_fBeat == fBeat; } ), v.end() );
		PlaySound( m_soundRemoveNote, "RemoveNote" );
		break;
	}
	case EDIT_BUTTON_RANDOM_MOVIE_GROUP:
	case EDIT_BUTTON_RANDOM_MOVIE_GROUP_GENRE:
		RandomMovie( eb == EDIT_BUTTON_RANDOM_MOVIE_GROUP_GENRE );
		break;
	case EDIT_BUTTON_OPEN_MAIN_MENU:
		OpenMainMenu();
		break;
	case EDIT_BUTTON_OPEN_AREA_MENU:
		OpenAreaMenu();
		break;
	case EDIT_BUTTON_OPEN_FEATURE_MENU:
		OpenFeatureMenu();
		break;
	case EDIT_BUTTON_HELP:
		OpenMenu( EditMenus::HelpPage1(), SM_BackFromEditHelp );
		break;
	case EDIT_BUTTON_HELP_2:
		OpenMenu( EditMenus::HelpPage2(), SM_BackFromEditHelp2 );
		break;
	case EDIT_BUTTON_COURSE_MENU:
		OpenCourseDisplay();
		break;
	case EDIT_BUTTON_BG_CHANGE_LAYER_1:
	case EDIT_BUTTON_BG_CHANGE_LAYER_2:
		// The menu call carries no layer, so the layer is stored first.
		m_iCurrentBGLayer = eb == EDIT_BUTTON_BG_CHANGE_LAYER_1 ? 0 : 1;
		HandleMainMenuChoice( MAIN_EDIT_BG_CHANGE, {} );
		break;
	case EDIT_BUTTON_INSERT_BPM:
		HandleMainMenuChoice( MAIN_EDIT_BPM, {} );
		break;
	case EDIT_BUTTON_INSERT_STOP:
		HandleMainMenuChoice( MAIN_EDIT_STOP, {} );
		break;
	case EDIT_BUTTON_PREVIEW_MUSIC:
		HandleMainMenuChoice( MAIN_PLAY_PREVIEW_MUSIC, {} );
		break;
	case EDIT_BUTTON_SAVE:
		// Only a save that worked clears the pending mark (the save does).
		HandleMainMenuChoice( MAIN_SAVE, {} );
		break;
	case EDIT_BUTTON_PLAY_WHOLE_SONG:
		HandleMainMenuChoice( MAIN_PLAY_WHOLE_SONG, {} );
		break;
	case EDIT_BUTTON_PLAY_FROM_CURSOR:
		HandleMainMenuChoice( MAIN_PLAY_CURRENT_BEAT_TO_END, {} );
		break;
	case EDIT_BUTTON_PLAY_SELECTION:
		if( AreaMarked() )
			HandleAreaMenuChoice( AREA_PLAY, {}, true );
		else
			HandleMainMenuChoice( MAIN_PLAY_CURRENT_BEAT_TO_END, {} );
		break;
	case EDIT_BUTTON_RECORD_SELECTION:
		if( AreaMarked() )
			HandleAreaMenuChoice( AREA_RECORD, {}, true );
		break;
	case EDIT_BUTTON_INSERT_LABEL:
		HandleFeatureMenuChoice( FEATURE_EDIT_LABEL, {}, true );
		break;
	case EDIT_BUTTON_JUMP_TO_BEAT:
		HandleMainMenuChoice( MAIN_JUMP_TO_BEAT, {} );
		break;
	case EDIT_BUTTON_EXPORT_STEPS_TEXT:
	case EDIT_BUTTON_EXPORT_BEATS_TEXT:
		HandleMainMenuChoice( eb == EDIT_BUTTON_EXPORT_STEPS_TEXT ? MAIN_SAVE_STEPS_TEXT : MAIN_SAVE_BEATS_TEXT, {} );
		break;
	case EDIT_BUTTON_TOGGLE_ASSIST_TICK:
		// Ticks sound only while playing; the switch is kept for then.
		GAMESTATE->m_SongOptions.m_bAssistTick = !GAMESTATE->m_SongOptions.m_bAssistTick;
		break;
	case EDIT_BUTTON_CUT:
		MarkChanged();
		SCREENMAN->SystemMessage( "Cut" );
		HandleAreaMenuChoice( AREA_CUT, {}, true );
		PlaySound( m_soundRemoveNote, "RemoveNote" );
		break;
	case EDIT_BUTTON_COPY:
		// Copying leaves the chart alone, so unlike cut and paste it does not call MarkChanged.
		SCREENMAN->SystemMessage( "Copy" );
		HandleAreaMenuChoice( AREA_COPY, {}, true );
		PlaySound( m_soundRemoveNote, "RemoveNote" );
		break;
	case EDIT_BUTTON_PASTE:
		MarkChanged();
		SCREENMAN->SystemMessage( "Paste" );
		HandleAreaMenuChoice( AREA_PASTE_AT_CURRENT_BEAT, {}, true );
		PlaySound( m_soundAddNote, "AddNote" );
		break;
	case EDIT_BUTTON_INSERT_BEAT:
	case EDIT_BUTTON_DELETE_BEAT:
	case EDIT_BUTTON_INSERT_TIMING_BEAT:
	case EDIT_BUTTON_DELETE_TIMING_BEAT:
	{
		MarkChanged();
		const int iCode = eb == EDIT_BUTTON_INSERT_BEAT ? AREA_INSERT_AND_SHIFT : eb == EDIT_BUTTON_DELETE_BEAT ? AREA_DELETE_AND_SHIFT :
			eb == EDIT_BUTTON_INSERT_TIMING_BEAT ? AREA_SHIFT_PAUSES_FORWARD : AREA_SHIFT_PAUSES_BACKWARD;
		HandleAreaMenuChoice( iCode, {}, true );
		PlayInvalid();
		break;
	}
	case EDIT_BUTTON_MIRROR_LEFT_RIGHT:
	case EDIT_BUTTON_MIRROR_UP_DOWN:
		// Without an area the key is ignored, since the turn cuts and pastes the marked part.
		if( AreaMarked() )
		{
			TurnArea( eb == EDIT_BUTTON_MIRROR_LEFT_RIGHT ? NoteDataUtil::TURN_SWAP_LEFT_RIGHT : NoteDataUtil::TURN_SWAP_UP_DOWN );
			PlaySound( m_soundChangeSnap, "snap" );
		}
		break;
	case EDIT_BUTTON_UNDO:
		MarkChanged();
		Undo();
		break;
	default:
		break;
	}
}
