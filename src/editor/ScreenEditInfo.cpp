// The editor's live texts: the information panel beside the note field, and
// the beat/time read-out and modifier lists shown while playing.
#include "core/global.h"
#include "editor/ScreenEdit.h"
#include "actors/ActorUtil.h"
#include "charts/NoteTypes.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include "themes/ThemeManager.h"

namespace
{
// Zeroed by default, so CountCouples can add to a fresh pair; it does not reset the counts it is
// given.
struct ChartCounts
{
	int iTaps = 0, iJumps = 0, iHands = 0, iHolds = 0, iMines = 0;
};

// Couples charts keep the second player's notes one row late: rows finer
// than a 48th are that player's.
void CountCouples( const NoteData &nd, ChartCounts out[2] )
{
	const int iLastRow = nd.GetLastRow();
	// Starts before row 0 because the search looks for a row after the one given.
	int iRow = -1;
	while( nd.GetNextRowInAllTracks( iRow ) && iRow <= iLastRow )
	{
		// Row 48 counts for the first player and row 49 for the second.
		ChartCounts &c = out[IsNoteFinerThan48th( iRow ) ? 1 : 0];
		int iCounted = 0;
		for( int t = 0; t < nd.GetNumTracks(); ++t )
		{
			const TapNote &tn = nd.GetTapNote( t, iRow );
			if( tn.type == TapNote::empty )
				continue;
			if( tn.type == TapNote::mine )
			{
				++c.iMines;
				continue;
			}
			// Holds count as taps too, mines do not. A row with three taps and a mine adds 3 taps,
			// 1 jump, 1 hand and 1 mine.
			++iCounted;
			if( tn.type == TapNote::hold_head && tn.subType == TapNote::hold_head_hold )
				++c.iHolds;
		}
		c.iTaps += iCounted;
		if( iCounted > 1 )
			++c.iJumps;
		if( iCounted > 2 )
			++c.iHands;
	}
}

CStdString MarkerText( int iRow )
{
	// -1 is an unset marker. Row 72 at 48 rows per beat reads 1.500.
	return iRow == -1 ? CStdString( "----" ) : ssprintf( "%.3f", NoteRowToBeat( iRow ) );
}
} // namespace

// Builds the whole panel text afresh and changes nothing; UpdateTextInfo decides when to call it.
CStdString ScreenEdit::BuildTextInfo() const
{
	const int iEditMode = THEME->GetMetricI( "Common", "EditMode" );
	ASSERT_M( iEditMode >= 0 && iEditMode < NUM_EDIT_MODES, ssprintf( "EditMode %d is not 0, 1 or 2", iEditMode ) );

	const float fBeat = GAMESTATE->m_fSongBeat;
	const float fSeconds = m_pSong->GetElapsedTimeFromBeat( fBeat );
	// Adds the global offset to the elapsed time, and another 0.009 with the hardware setting on:
	// 10.000 seconds with an offset of 0.020 shows 10.020, or 10.029.
	const float fNoOffsets = fSeconds + PREFSMAN->m_fGlobalOffsetSeconds.Get() + ( PREFSMAN->m_bSyncToPelkoHardware.Get() ? 0.009f : 0.0f );

	CStdString s;
	s += ssprintf( "Current beat:\n  %.3f\n", fBeat );
	s += ssprintf( "Current sec:\n  %.3f\n", fSeconds );
	s += ssprintf( "Current sec (no offsets):\n  %.3f\n", fNoOffsets );
	// Modes at or above EDIT_MODE_HOME show the snap, so the order of the enum matters here.
	if( iEditMode >= EDIT_MODE_HOME )
	{
		CStdString sSnap;
		switch( m_SnapMode )
		{
		case SNAP_NOTE_TYPE: sSnap = NoteTypeToString( m_SnapDisplay.GetNoteType() ) + " notes"; break;
		case SNAP_20THS: sSnap = "20th notes"; break;
		case SNAP_96THS_SWING: sSnap = "96th notes"; break;
		}
		s += ssprintf( "Snap to:\n  %s\n", sSnap.c_str() );
	}
	s += ssprintf( "Selection beat:\n  %s to %s\n", MarkerText( GetBeginMarker() ).c_str(), MarkerText( GetEndMarker() ).c_str() );
	if( iEditMode == EDIT_MODE_FULL )
	{
		s += ssprintf( "Difficulty:\n  %s\n", DifficultyToString( m_pSteps->GetDifficulty() ).c_str() );
		const Steps *pCur = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
		s += ssprintf( "Description:\n  %s\n", pCur ? pCur->GetDescription().c_str() : "no description" );
		// With titles off, four line ends stand in for the two entries of two lines each, so the
		// texts below keep their place.
		if( PREFSMAN->m_bEditorShowSongTitle.Get() )
		{
			s += ssprintf( "Main title:\n  %s\n", m_pSong->m_sMainTitle.c_str() );
			s += ssprintf( "Sub title:\n  %s\n", m_pSong->m_sSubTitle.c_str() );
		}
		else
			s += "\n\n\n\n";
	}

	const bool bCouples = PREFSMAN->m_bEditorCouplesMode.Get();
	if( !bCouples )
	{
		const NoteData &nd = m_NoteDataEdit;
		s += ssprintf( "Tap steps:\n  %d\n", nd.GetNumTapNotes() );
		s += ssprintf( "Jumps:\n  %d\n", nd.GetNumJumps() );
		s += ssprintf( "Hands:\n  %d\n", nd.GetNumHands() );
		s += ssprintf( "Holds:\n  %d\n", nd.GetNumHoldNotes() );
		s += ssprintf( "Mines:\n  %d\n", nd.GetNumMines() );
	}
	else
	{
		ChartCounts c[2];
		CountCouples( m_NoteDataEdit, c );
		s += ssprintf( "Tap steps:\n  %d / %d\n", c[0].iTaps, c[1].iTaps );
		s += ssprintf( "Jumps:\n  %d / %d\n", c[0].iJumps, c[1].iJumps );
		s += ssprintf( "Hands:\n  %d / %d\n", c[0].iHands, c[1].iHands );
		s += ssprintf( "Holds:\n  %d / %d\n", c[0].iHolds, c[1].iHolds );
		s += ssprintf( "Mines:\n  %d / %d\n", c[0].iMines, c[1].iMines );
	}

	if( iEditMode == EDIT_MODE_FULL )
	{
		s += ssprintf( "Beat 0 Offset:\n  %.3f secs\n", m_pSong->m_Timing.m_fBeat0OffsetInSeconds );
		s += ssprintf( "Preview Start:\n  %.2f secs\n", m_pSong->m_fMusicSampleStartSeconds );
		s += ssprintf( "Preview Length:\n  %.2f secs\n", m_pSong->m_fMusicSampleLengthSeconds );
		if( bCouples )
			s += ssprintf( "Couples player (\"/\" key):  \nP%i", m_iCouplesPlayer + 1 );
	}
	return s;
}

void ScreenEdit::UpdateTextInfo()
{
	// Counts each call, also those that return just below without a new text.
	++m_iTextInfoUpdates;
	// The flag is left set on these returns, so a change flagged while playing shows on the first
	// update back in editing.
	if( m_pSteps == nullptr || m_EditState != STATE_EDITING || !m_bTextInfoNeedsUpdate )
		return;
	m_bTextInfoNeedsUpdate = false;
	m_textInfo.SetText( BuildTextInfo() );
}

void ScreenEdit::InitPlayReadouts()
{
	m_textCurrents.SetName( "Currents" );
	m_textCurrents.LoadFromFont( THEME->GetPathF( "ScreenEdit Currents" ) );
	ActorUtil::SetXYFromMetrics( &m_textCurrents, m_sName );
	ActorUtil::LoadAllCommands( m_textCurrents, m_sName );
	m_textCurrents.PlayCommand( "On" );
	// Hidden after its "On" command has run; ShowPlayReadouts decides when it is seen.
	m_textCurrents.SetVisible( false );
	AddChild( &m_textCurrents );
	for( int i = 0; i < NUM_ATTACK_LISTS; ++i )
	{
		BitmapText &t = m_textAttacks[i];
		t.SetName( ssprintf( "AttacksP%d", i + 1 ) );
		t.LoadFromFont( THEME->GetPathF( "ScreenEdit Attacks" ) );
		// Only the first two lists are ever shown; the rest need no layout.
		if( i < 2 )
		{
			ActorUtil::SetXYFromMetrics( &t, m_sName );
			ActorUtil::LoadAllCommands( t, m_sName );
			t.PlayCommand( "On" );
		}
		t.SetVisible( false );
		AddChild( &t );
	}
}

void ScreenEdit::ShowPlayReadouts( bool bPlayingOrRecording )
{
	// The setting is read here and not in UpdatePlayReadouts, so changing it has no effect until
	// the next call.
	const bool bShow = bPlayingOrRecording && PREFSMAN->m_bEditorShowCurBeatTimeAttackList.Get();
	m_textCurrents.SetVisible( bShow );
	for( int i = 0; i < NUM_ATTACK_LISTS; ++i )
		m_textAttacks[i].SetVisible( bShow && i < 2 );
	// The cursor snaps on the way back: the panel shows where it landed.
	if( !bPlayingOrRecording )
		m_bTextInfoNeedsUpdate = true;
}

void ScreenEdit::UpdatePlayReadouts()
{
	const float fBeat = GAMESTATE->m_fSongBeat;
	m_textCurrents.SetText( ssprintf( "Beat:\n  %.3f\nTime:\n  %.3f\n", fBeat, m_pSong->GetElapsedTimeFromBeat( fBeat ) ) );
	// Fills the hidden lists as well. A player without a state gets an empty text.
	for( int i = 0; i < NUM_ATTACK_LISTS; ++i )
	{
		const PlayerState *pPS = GAMESTATE->m_pPlayerState[i];
		CStdString sMods = pPS ? pPS->m_PlayerOptions.GetString() : CStdString();
		// Puts each modifier on its own line: "1.5x, Mirror" becomes two lines.
		sMods.Replace( ", ", "\n" );
		m_textAttacks[i].SetText( sMods );
	}
}
