// ScreenEdit: operations on the marked area, the clipboard, undo and the
// check that reverts changes that make a chart too dense or too long.

#include "core/global.h"
#include "editor/ScreenEdit.h"
#include "editor/EditMenus.h"
#include "charts/NoteDataUtil.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenPrompt.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include <cmath>

namespace
{
StepsType CurrentStepsType()
{
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	return pStyle ? pStyle->m_StepsType : STEPS_TYPE_INVALID;
}

// The editor's transform list in menu order, as the chart transforms.
const NoteDataUtil::TransformType EDIT_TRANSFORMS[] = {
	NoteDataUtil::TRANSFORM_NOHOLDS, NoteDataUtil::TRANSFORM_NOMINES, NoteDataUtil::TRANSFORM_LITTLE, NoteDataUtil::TRANSFORM_WIDE,
	NoteDataUtil::TRANSFORM_BIG, NoteDataUtil::TRANSFORM_QUICK, NoteDataUtil::TRANSFORM_SKIPPY, NoteDataUtil::TRANSFORM_MINES,
	NoteDataUtil::TRANSFORM_ECHO, NoteDataUtil::TRANSFORM_STOMP, NoteDataUtil::TRANSFORM_PLANTED, NoteDataUtil::TRANSFORM_FLOORED,
	NoteDataUtil::TRANSFORM_TWISTER, NoteDataUtil::TRANSFORM_HOLDSTOROLLS, NoteDataUtil::TRANSFORM_NOJUMPS,
	NoteDataUtil::TRANSFORM_NOHANDS, NoteDataUtil::TRANSFORM_NOQUADS, NoteDataUtil::TRANSFORM_NOSTRETCH };

const float TEMPO_FACTORS[] = { 0.5f, 0.6666667f, 0.75f, 1.3333334f, 1.5f, 2.0f };

// A list too short for the row reads as 0, so callers may pass {} and get the first choice. iRow
// must not be negative.
int Answer( const std::vector<int> &v, int iRow )
{
	return iRow < (int) v.size() ? v[iRow] : 0;
}
}

// Keeps one level of the notes, not of the timing. Call it before the change; a new call outside a
// composite replaces the state kept by the last one.
void ScreenEdit::SaveUndo()
{
	// The state before a composite operation began is the one kept.
	if( m_bInComposite )
		return;
	m_Undo = m_NoteDataEdit;
	m_bHasUndo = true;
}

// Uses up the saved state: the flag is dropped and the copy emptied, so a second call in a row
// finds nothing and there is no redo.
void ScreenEdit::Undo()
{
	if( m_bHasUndo )
	{
		m_NoteDataEdit = m_Undo;
		m_bHasUndo = false;
		m_Undo.ClearAll();
		SCREENMAN->SystemMessage( "Undo" );
	}
	else
	{
		SCREENMAN->SystemMessage( "Can't undo - no undo data." );
		PlayInvalid();
	}
}

// Expects SaveUndo before the change and the change already made in m_NoteDataEdit, since a failed
// check goes back through Undo.
void ScreenEdit::CheckNumberOfNotesAndUndo()
{
	const int iMax = MaxNotesPerMeasure();
	const int iLastRow = m_NoteDataEdit.GetLastRow();
	// Counts by aligned measures from row 0, not over a sliding window, up to and including the
	// measure of the last row. Exactly iMax cells still pass.
	for( int iStart = 0; iStart <= iLastRow; iStart += ROWS_PER_MEASURE )
		if( m_NoteDataEdit.GetNumNonEmptyCells( iStart, iStart + ROWS_PER_MEASURE ) > iMax )
		{
			m_bInComposite = false;
			Undo();
			SCREENMAN->Prompt( SM_None, ssprintf( "This change creates more than %d notes in a measure.\n\n"
				"More than %d notes per measure is not allowed.  This change has been reverted.", iMax, iMax ), PROMPT_OK );
			return;
		}
	// For edit charts both tests must hold: the end grew, and it lies past the limit. With a limit
	// of beat 100 and an old end of 110, a change ending at 110 or 105 stays and one ending at 112
	// is reverted.
	if( m_pSteps->GetDifficulty() == DIFFICULTY_EDIT && m_NoteDataEdit.GetLastBeat() > m_Undo.GetLastBeat() &&
		m_NoteDataEdit.GetLastBeat() > GetMaximumBeatForNewNote() )
	{
		m_bInComposite = false;
		Undo();
		SCREENMAN->Prompt( SM_None, "This change creates notes past the end of the music and is not allowed.\n\nThe change has been reverted.", PROMPT_OK );
	}
}

void ScreenEdit::CopyAreaToClipboard()
{
	if( !AreaMarked() )
	{
		SCREENMAN->SystemMessage( "Cut/copy area must not be empty" );
		return;
	}
	m_Clipboard.ClearAll();
	// The copy is rebased to row 0: with markers at 96 and 192, a note on row 120 is stored on row
	// 24. An empty area returned above and left the old clipboard in place.
	m_Clipboard.CopyRange( m_NoteDataEdit, GetBeginMarker(), GetEndMarker(), 0 );
}

void ScreenEdit::PasteClipboard( int iDestRow )
{
	// The length comes from the clipboard's last filled row, not from the marked area: a copied
	// area of 192 rows whose last row in use is 96 pastes as 97 rows.
	m_NoteDataEdit.CopyRange( m_Clipboard, 0, m_Clipboard.GetLastRow() + 1, iDestRow );
}

// Cut, change the clipboard, paste back at the begin marker: the user's
// clipboard is kept and the undo state is the chart before it all.
struct CompositeScope
{
	bool &bFlag;
	bool bWas;
	explicit CompositeScope( bool &b ): bFlag( b ), bWas( b ) { bFlag = true; }
	// Restores rather than clears, so an inner choice ending does not end the outer composite.
	~CompositeScope() { bFlag = bWas; }
};

void ScreenEdit::TurnArea( int iTurnType )
{
	std::vector<int> aiAnswers( AREA_TURN + 1, 0 );
	aiAnswers[AREA_TURN] = iTurnType;
	HandleAreaMenuChoice( AREA_TURN, aiAnswers, true );
}

// Needs a marked area and the composite flag, both seen to by the AREA_TEMPO choice, so that the
// nested cut and paste save no undo of their own. The notes are scaled in the clipboard and put
// back once the rest of the chart has moved.
void ScreenEdit::TempoArea( float fScale )
{
	const int iBegin = GetBeginMarker(), iEnd = GetEndMarker();
	const NoteData saved = m_Clipboard;
	HandleAreaMenuChoice( AREA_CUT, {}, true );
	NoteDataUtil::ScaleRegion( m_Clipboard, fScale, 0, MAX_NOTE_ROW );
	const int iLength = iEnd - iBegin;
	// Rounds to the nearest row: 100 rows at 0.6666667 give 67, where a plain cast would give 66.
	const int iNewLength = (int) lround( iLength * fScale );
	// Comes after the cut, so that shrinking closes up rows already emptied. An area of 192 rows
	// at 1.5 becomes 288, and the notes behind it move by +96.
	NoteDataUtil::ShiftRows( m_NoteDataEdit, iBegin, iNewLength - iLength );
	TimingData &timing = m_pSong->m_Timing;
	// Read before ScaleRegion touches the timing; both tempos set further down are based on it.
	const float fOldBPM = timing.GetBPMAtBeat( NoteRowToBeat( iBegin ) );
	timing.ScaleRegion( fScale, iBegin, iEnd );
	HandleAreaMenuChoice( AREA_PASTE_AT_BEGIN_MARKER, {}, true );

	// The song's other charts keep step with the new timing.
	for( Steps *pSteps: m_pSong->GetAllSteps() )
	{
		// The edited chart is left out because its notes were already scaled in m_NoteDataEdit.
		if( pSteps->IsAutogen() || pSteps == m_pSteps ||
			( pSteps->m_StepsType == m_pSteps->m_StepsType && pSteps->GetDifficulty() == m_pSteps->GetDifficulty() ) )
			continue;
		NoteData nd;
		pSteps->GetNoteData( nd );
		NoteDataUtil::ScaleRegion( nd, fScale, iBegin, iEnd );
		pSteps->SetNoteData( nd );
	}

	const int iNewEnd = iBegin + iNewLength;
	SetMarkers( iBegin, iNewEnd );
	const float fBeginBeat = NoteRowToBeat( iBegin ), fEndBeat = NoteRowToBeat( iNewEnd );
	// Looks for a tempo change already at the new end. If there is one it stands; otherwise the
	// old tempo is set there, so 120 at factor 1.5 gives 180 inside the area and 120 after it.
	bool bChangeAtEnd = false;
	for( const BPMSegment &seg: timing.m_BPMSegments )
		bChangeAtEnd |= seg.m_iStartRow == iNewEnd;
	if( !timing.SetBPMAtBeat( fBeginBeat, fOldBPM * fScale ) )
		PlayInvalid();
	if( !bChangeAtEnd )
		timing.SetBPMAtBeat( fEndBeat, fOldBPM );
	m_Clipboard = saved;
}

// Replaces the marked beats with a stop that lasts as long as they did. Both times are taken
// before rows move, so stops inside the area count too: four beats at 120 plus a half-second stop
// give 2.5 seconds.
void ScreenEdit::ConvertBeatsToPause()
{
	ASSERT_M( AreaMarked(), "Assertion 'm_NoteFieldEdit.m_iBeginMarker!=-1 && m_NoteFieldEdit.m_iEndMarker!=-1' failed" );
	const int iBegin = GetBeginMarker(), iEnd = GetEndMarker();
	TimingData &timing = m_pSong->m_Timing;
	const float t1 = timing.GetElapsedTimeFromBeat( NoteRowToBeat( iBegin ) );
	const float t2 = timing.GetElapsedTimeFromBeat( NoteRowToBeat( iEnd ) );
	const float fPause = t2 - t1;
	// Starts one row after the marker so that a note on the begin row stays. With markers at 96
	// and 288, row 289 lands on row 97; the timing gets the same shift to stay in line with the
	// notes.
	NoteDataUtil::ShiftRows( m_NoteDataEdit, iBegin + 1, iBegin - iEnd );
	timing.ShiftRows( iBegin + 1, iBegin - iEnd );
	bool bFound = false;
	for( size_t i = 0; i < timing.m_StopSegments.size() && !bFound; ++i )
	{
		// A copy, because SetStopAtBeat below changes the list that holds it.
		const StopSegment seg = timing.m_StopSegments[i];
		const float fTime = timing.GetElapsedTimeFromBeat( NoteRowToBeat( seg.m_iStartRow ) );
		// The first stop that touches the span from t1 to t2 gets the whole pause, and is moved to
		// the begin row if it starts later than t1. bFound then ends the loop.
		if( fTime > t2 || fTime + seg.m_fStopSeconds < t1 )
			continue;
		bFound = true;
		int iRow = seg.m_iStartRow;
		if( fTime > t1 )
		{
			timing.SetStopAtBeat( NoteRowToBeat( iRow ), 0 );
			iRow = iBegin;
		}
		timing.SetStopAtBeat( NoteRowToBeat( iRow ), fPause );
	}
	if( !bFound )
		timing.SetStopAtBeat( NoteRowToBeat( iBegin ), fPause );
	SetMarkers( iBegin, -1 );
}

void ScreenEdit::ConvertPauseToBeats()
{
	const float fBeat = GAMESTATE->m_fSongBeat;
	const int iRow = BeatToNoteRow( fBeat );
	TimingData &timing = m_pSong->m_Timing;
	for( const StopSegment &seg: timing.m_StopSegments )
	{
		if( seg.m_iStartRow != iRow )
			continue;
		// Copied out of seg, which refers into the list that SetStopAtBeat changes; the return
		// below also keeps the loop from going on over that list.
		const float fStop = seg.m_fStopSeconds;
		const float fBPM = timing.GetBPMAtBeat( fBeat );
		timing.SetStopAtBeat( fBeat, 0 );
		// Seconds times beats per second times rows per beat: a 2-second stop at 120 is 4 beats,
		// or 192 rows at 48 per beat.
		const int iRows = (int) lround( fStop * fBPM / 60 * ROWS_PER_BEAT );
		NoteDataUtil::ShiftRows( m_NoteDataEdit, iRow + 1, iRows );
		timing.ShiftRows( iRow + 1, iRows );
		return;
	}
}

void ScreenEdit::CouplesConversion( int iLowRow, int iHighRow )
{
	TimingData &timing = m_pSong->m_Timing;
	const bool bUnbounded = iHighRow < 0;
	// Goes backwards so that removing a stop leaves the lower indexes valid.
	for( int i = (int) timing.m_StopSegments.size() - 1; i >= 0; --i )
	{
		const StopSegment seg = timing.m_StopSegments[i];
		const float fRowSeconds = 60 / timing.GetBPMAtBeat( NoteRowToBeat( seg.m_iStartRow ) ) / ROWS_PER_BEAT;
		// Removes one-row stops of either sign left by an earlier conversion, so a second run does
		// not build on them. At 120 one row is 60 / 120 / 48, about 0.0104 seconds.
		if( seg.m_iStartRow >= iLowRow && ( bUnbounded || seg.m_iStartRow <= iHighRow + 1 ) &&
			( fabsf( seg.m_fStopSeconds - fRowSeconds ) < 0.0005f || fabsf( seg.m_fStopSeconds + fRowSeconds ) < 0.0005f ) )
			timing.SetStopAtBeat( NoteRowToBeat( seg.m_iStartRow ), 0 );
	}
	if( bUnbounded )
		iHighRow = m_NoteDataEdit.GetLastRow();
	int iRow = iLowRow - 3;
	while( m_NoteDataEdit.GetNextRowInAllTracks( iRow ) && iRow < iHighRow + 2 )
	{
		// For a note on row 49, the negative stop on 48 cancels the time of one row and the
		// positive one on 49 gives it back, so rows 48 and 49 fall at the same moment and later
		// rows keep their time.
		if( iRow % 4 != 0 && iRow % 6 != 0 )
		{
			const float fRowSeconds = 60 / timing.GetBPMAtBeat( NoteRowToBeat( iRow ) ) / ROWS_PER_BEAT;
			timing.SetStopAtBeat( NoteRowToBeat( iRow - 1 ), -fRowSeconds );
			timing.SetStopAtBeat( NoteRowToBeat( iRow ), fRowSeconds );
		}
	}
}

void ScreenEdit::HandleAreaMenuChoice( int iCode, const std::vector<int> &aiAnswers, bool bAllowUndo )
{
	ASSERT_M( iCode >= 0 && iCode < NUM_AREA_MENU_CHOICES, ssprintf( "Invalid area menu choice %d", iCode ) );
	// Both ranges rely on the order of the enum: a code put between their ends gets an undo state
	// before it and the density check after it.
	const bool bFramed = bAllowUndo && ( ( iCode >= AREA_PASTE_AT_CURRENT_BEAT && iCode <= AREA_TEMPO ) ||
		( iCode >= AREA_INSERT_AND_SHIFT && iCode <= AREA_CONVERT_PAUSE_TO_BEAT ) );
	// The composites frame themselves, so their nested cut and paste keep
	// the chart as it was before the whole operation.
	const bool bComposite = iCode == AREA_TURN || iCode == AREA_ALTER || iCode == AREA_TEMPO;
	// Must come before the scope below: that sets the composite flag, and SaveUndo does nothing
	// while it is set.
	if( bFramed )
		SaveUndo();
	CompositeScope scope( m_bInComposite );
	if( !bComposite )
		m_bInComposite = scope.bWas;

	const int iRow = BeatToNoteRow( GAMESTATE->m_fSongBeat );
	switch( iCode )
	{
	case AREA_CUT:
		HandleAreaMenuChoice( AREA_COPY, {}, true );
		HandleAreaMenuChoice( AREA_CLEAR, {}, true );
		break;
	case AREA_COPY:
		CopyAreaToClipboard();
		break;
	case AREA_PASTE_AT_CURRENT_BEAT:
		PasteClipboard( iRow );
		break;
	case AREA_PASTE_AT_BEGIN_MARKER:
		PasteClipboard( GetBeginMarker() != -1 ? GetBeginMarker() : iRow );
		break;
	case AREA_CLEAR:
		if( AreaMarked() )
			m_NoteDataEdit.ClearRange( GetBeginMarker(), GetEndMarker() );
		break;
	case AREA_QUANTIZE:
		if( AreaMarked() )
		{
			const NoteType nt = (NoteType) clamp( Answer( aiAnswers, AREA_QUANTIZE ), 0, (int) NOTE_TYPE_192ND );
			NoteDataUtil::SnapToNearestNoteType( m_NoteDataEdit, nt, nt, GetBeginMarker(), GetEndMarker() );
		}
		break;
	case AREA_TURN:
	{
		const NoteData saved = m_Clipboard;
		HandleAreaMenuChoice( AREA_CUT, {}, true );
		// An unknown kind (from the feature menu) pastes back unturned.
		const int iTurn = Answer( aiAnswers, AREA_TURN );
		if( iTurn >= 0 && iTurn <= NoteDataUtil::TURN_SPOOKY_SHUFFLE )
			NoteDataUtil::Turn( m_Clipboard, CurrentStepsType(), (NoteDataUtil::TurnType) iTurn, 0, MAX_NOTE_ROW );
		HandleAreaMenuChoice( AREA_PASTE_AT_BEGIN_MARKER, {}, true );
		m_Clipboard = saved;
		break;
	}
	case AREA_TRANSFORM:
	{
		const int iChoice = Answer( aiAnswers, AREA_TRANSFORM );
		ASSERT_M( iChoice >= 0 && iChoice < (int) ARRAYLEN( EDIT_TRANSFORMS ), ssprintf( "Invalid transform %d", iChoice ) );
		const NoteDataUtil::TransformType tt = EDIT_TRANSFORMS[iChoice];
		NoteDataUtil::Transform( m_NoteDataEdit, tt, tt == NoteDataUtil::TRANSFORM_STOMP ? CurrentStepsType() : STEPS_TYPE_INVALID,
			GetBeginMarker(), GetEndMarker() );
		NoteDataUtil::ConvertAdditionsToRegular( m_NoteDataEdit );
		break;
	}
	case AREA_ALTER:
	{
		const int iChoice = Answer( aiAnswers, AREA_ALTER );
		// Choice 0 is the widening below, so the alter types sit one higher: choice 1 is type 0.
		// That is why the upper bound is inclusive.
		ASSERT_M( iChoice >= 0 && iChoice <= NoteDataUtil::NUM_ALTER_TYPES, ssprintf( "Invalid alter %d", iChoice ) );
		const NoteData saved = m_Clipboard;
		HandleAreaMenuChoice( AREA_CUT, {}, true );
		if( iChoice == 0 )
		{
			// Counts tracks from the left up to the first empty one. With notes in tracks 0 and 1
			// and none in 2, those two are widened to the full number of tracks; with a count of 0
			// the clipboard is pasted back unchanged.
			int iFilled = 0;
			while( iFilled < m_Clipboard.GetNumTracks() && m_Clipboard.begin( iFilled ) != m_Clipboard.end( iFilled ) )
				++iFilled;
			if( iFilled > 0 )
			{
				NoteData narrow;
				narrow.SetNumTracks( iFilled );
				for( int t = 0; t < iFilled; ++t )
					for( auto it = m_Clipboard.begin( t ); it != m_Clipboard.end( t ); ++it )
						narrow.SetTapNote( t, it->first, it->second );
				NoteData wide;
				NoteDataUtil::WidenBySlidingWindow( narrow, wide, m_Clipboard.GetNumTracks() );
				m_Clipboard = wide;
				NoteDataUtil::RemoveUnplayableRows( m_Clipboard );
			}
		}
		else
			NoteDataUtil::Alter( m_Clipboard, (NoteDataUtil::AlterType)( iChoice - 1 ) );
		HandleAreaMenuChoice( AREA_PASTE_AT_BEGIN_MARKER, {}, true );
		m_Clipboard = saved;
		break;
	}
	case AREA_TEMPO:
	{
		const int iChoice = Answer( aiAnswers, AREA_TEMPO );
		ASSERT_M( iChoice >= 0 && iChoice < (int) ARRAYLEN( TEMPO_FACTORS ), ssprintf( "Invalid tempo change %d", iChoice ) );
		if( AreaMarked() )
			TempoArea( TEMPO_FACTORS[iChoice] );
		break;
	}
	case AREA_PLAY:
		PlaySelection();
		break;
	case AREA_RECORD:
		RecordSelection();
		break;
	case AREA_INSERT_AND_SHIFT:
		NoteDataUtil::ShiftRows( m_NoteDataEdit, iRow, ROWS_PER_BEAT );
		break;
	case AREA_DELETE_AND_SHIFT:
		NoteDataUtil::ShiftRows( m_NoteDataEdit, iRow, -ROWS_PER_BEAT );
		break;
	case AREA_SHIFT_PAUSES_FORWARD:
		m_pSong->m_Timing.ShiftRows( iRow, ROWS_PER_BEAT );
		break;
	case AREA_SHIFT_PAUSES_BACKWARD:
		m_pSong->m_Timing.ShiftRows( iRow, -ROWS_PER_BEAT );
		break;
	case AREA_CONVERT_BEAT_TO_PAUSE:
		ConvertBeatsToPause();
		break;
	case AREA_CONVERT_PAUSE_TO_BEAT:
		ConvertPauseToBeats();
		break;
	case AREA_UNDO:
		Undo();
		break;
	}
	// The outermost framed choice does the check once its parts are done, so the state between a
	// nested cut and paste is not judged.
	if( bFramed && !scope.bWas )
	{
		m_bInComposite = false;
		CheckNumberOfNotesAndUndo();
	}
}

void ScreenEdit::HandleFeatureMenuChoice( int iCode, const std::vector<int> &aiAnswers, bool bAllowUndo )
{
	const bool bFramed = bAllowUndo && iCode >= FEATURE_EDIT_LABEL && iCode <= FEATURE_SHIFT_TIMING_UP;
	const int iRow = BeatToNoteRow( GAMESTATE->m_fSongBeat );
	// Sets how far to shift, not where: the shift starts at the cursor even when an area is
	// marked.
	const int iAmount = AreaMarked() ? GetEndMarker() - GetBeginMarker() : ROWS_PER_BEAT;
	switch( iCode )
	{
	case FEATURE_SPECIAL_MIRRORS:
	{
		const int iChoice = Answer( aiAnswers, FEATURE_SPECIAL_MIRRORS );
		if( iChoice < 0 || iChoice > 5 )
			LOG->Trace( "Invalid fturn type %d", iChoice );
		// Relies on the six kinds being consecutive: choice 2 is TURN_SWAP_LEFT_RIGHT + 2. Other
		// choices send -1, which turns nothing.
		TurnArea( iChoice >= 0 && iChoice <= 5 ? NoteDataUtil::TURN_SWAP_LEFT_RIGHT + iChoice : -1 );
		return;
	}
	case FEATURE_SHIFT_NOTES_DOWN:
	case FEATURE_SHIFT_NOTES_UP:
		if( bFramed )
			SaveUndo();
		NoteDataUtil::ShiftRows( m_NoteDataEdit, iRow, iCode == FEATURE_SHIFT_NOTES_DOWN ? iAmount : -iAmount );
		break;
	case FEATURE_SHIFT_TIMING_DOWN:
	case FEATURE_SHIFT_TIMING_UP:
		if( bFramed )
			SaveUndo();
		m_pSong->m_Timing.ShiftRows( iRow, iCode == FEATURE_SHIFT_TIMING_DOWN ? iAmount : -iAmount );
		break;
	case FEATURE_COUPLES_CONVERSION:
		CouplesConversion( 0, -1 );
		return;
	case FEATURE_COUPLES_CONVERSION_AREA:
		if( AreaMarked() )
			CouplesConversion( GetBeginMarker(), GetEndMarker() );
		else
			CouplesConversion( 0, -1 );
		return;
	default:
		if( !HandleFeatureMenuRow( iCode, aiAnswers, bFramed ) )
			SCREENMAN->SystemMessage( ssprintf( "Vesk menu fall-through (%d)", iCode ) );
		return;
	}
	if( bFramed )
		CheckNumberOfNotesAndUndo();
}
