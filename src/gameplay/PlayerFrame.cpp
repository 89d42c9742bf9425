// The player's frame: misses, receptors, holds and rolls, crossed rows for
// non-human play and held mines, attacks and chart transforms, autosync and
// the perspective drawing.

#include "core/global.h"
#include "gameplay/Player.h"
#include "charts/GameManager.h"
#include "charts/NoteDataUtil.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/PlayerState.h"
#include "input/InputMapper.h"
#include "playfield/ArrowEffects.h"
#include "playfield/NoteField.h"
#include "songs/Song.h"
#include "themes/MessageManager.h"
#include "themes/ScreenDimensions.h"
#include <cmath>

namespace
{
// While this is null, SystemMessage falls back to the screen manager; unlike the two held-time
// hooks below, it has no default function.
Player::SystemMessageFn g_pSystemMessage = nullptr;

// Returns -1 for a button that is up, and also without a mapper or style, for a slot that is not a
// real player, or for a track past the style's columns. The press is tested first because 0
// seconds is a valid answer: the button has just gone down.
float SecsHeldByInputMapper( PlayerNumber pn, int iTrack )
{
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	if( INPUTMAPPER == nullptr || pStyle == nullptr || pn < 0 || pn >= NUM_PLAYERS || iTrack >= pStyle->m_iColsPerPlayer )
		return -1;
	const StyleInput si( pn, iTrack );
	return INPUTMAPPER->IsBeingPressed( si ) ? INPUTMAPPER->GetSecsHeld( si ) : -1;
}
Player::SecsHeldFn g_pSecsHeld = &SecsHeldByInputMapper;

// Has the guards of the function above but no test for a current press, since the state now says
// nothing about the moment asked for.
float SecsHeldAtByInputMapper( PlayerNumber pn, int iTrack, const RageTimer &when )
{
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	if( INPUTMAPPER == nullptr || pStyle == nullptr || pn < 0 || pn >= NUM_PLAYERS || iTrack >= pStyle->m_iColsPerPlayer )
		return -1;
	return INPUTMAPPER->GetSecsHeldAt( StyleInput( pn, iTrack ), when );
}
Player::SecsHeldAtFn g_pSecsHeldAt = &SecsHeldAtByInputMapper;

// Consecutive loads in battle and rave turn the chart by kinds 0, 1, 1, 0.
int g_iBattleTurnCounter = 0;
}

void Player::SetSystemMessageFn( SystemMessageFn fn ) { g_pSystemMessage = fn; }
// Null restores the input mapper's answer, so TrackSecsHeld can call the pointer without testing
// it.
void Player::SetSecsHeldFn( SecsHeldFn fn ) { g_pSecsHeld = fn ? fn : &SecsHeldByInputMapper; }
void Player::SetSecsHeldAtFn( SecsHeldAtFn fn ) { g_pSecsHeldAt = fn ? fn : &SecsHeldAtByInputMapper; }

// With neither a listener nor a screen manager the message is dropped.
void Player::SystemMessage( const CStdString &sMessage ) const
{
	if( g_pSystemMessage )
		g_pSystemMessage( sMessage );
	else if( SCREENMAN )
		SCREENMAN->SystemMessage( sMessage );
}

// The judge scale stretches the whole OK window, its added seconds included, while the roll window
// ignores it. With a window scale of 1, OK seconds of 0.25, nothing added and a judge scale of 2,
// the OK window is 0.5 s. UpdateHoldNote divides by the result to turn seconds into life.
float Player::GetHoldWindowSeconds( int iWindow, float fJudgeScale )
{
	switch( iWindow )
	{
	case 0: return ( PREFSMAN->m_fJudgeWindowScale * PREFSMAN->m_fJudgeWindowSecondsOK + PREFSMAN->m_fJudgeWindowAdd ) * fJudgeScale;
	case 1: return PREFSMAN->m_fJudgeWindowScale * PREFSMAN->m_fJudgeWindowSecondsRoll + PREFSMAN->m_fJudgeWindowAdd;
	default: FAIL_M( ssprintf( "Invalid hold window %d", iWindow ) );
	}
}

// Input players 0 and 1 name whose buttons count; other values fall back to the player's own
// number. fSecsHeld is asked once per player concerned, so the present and the past question share
// this rule.
template<class F> float Player::TrackSecsHeldBy( const F &fSecsHeld ) const
{
	const int iInput = m_pPlayerState->m_InputPlayer;
	const PlayerNumber pn = ( iInput == 0 || iInput == 1 ) ? (PlayerNumber) iInput : m_pPlayerState->m_PlayerNumber;
	float fSecs = fSecsHeld( pn );
	// With shared input the longest hold among the enabled players wins. As "up" is below 0, one
	// player holding is enough: -1 and 0.3 give 0.3.
	if( PREFSMAN->m_bInputDuplication || GAMESTATE->m_iInputMode == 1 )
	{
		for( int p = 0; p < NUM_PLAYERS; ++p )
			if( p != pn && GAMESTATE->IsPlayerEnabled( (PlayerNumber) p ) )
				fSecs = std::max( fSecs, fSecsHeld( (PlayerNumber) p ) );
	}
	return fSecs;
}

float Player::TrackSecsHeld( int iTrack ) const
{
	return TrackSecsHeldBy( [iTrack]( PlayerNumber pn ) { return g_pSecsHeld( pn, iTrack ); } );
}

float Player::TrackSecsHeldAt( int iTrack, const RageTimer &when ) const
{
	return TrackSecsHeldBy( [iTrack, &when]( PlayerNumber pn ) { return g_pSecsHeldAt( pn, iTrack, when ); } );
}

// Input players 2 and above play no buttons: the slot is autoplay. The
// Player's own state serves every slot, the sixteen of multiplayer too.
void Player::ForceAutoplayForOtherInput()
{
	// Nothing in these passes sets the controller back to human. UpdateReceptors and
	// UpdateHoldNotes call this before they read the controller, so a change of input player takes
	// effect in the same frame.
	if( m_pPlayerState->m_InputPlayer >= 2 )
		m_pPlayerState->m_PlayerController = PC_AUTOPLAY;
}

// Extends the line through the last music reading, forwards or backwards. With a reading of 20 s
// stamped at 10.5 s and a rate of 2, song second 21 lies 0.5 s of real time later, at stamp 11.0.
// A rate that is not positive counts as 1. The sum is kept in 64-bit microseconds because seconds
// times a million would overflow an int.
RageTimer Player::MomentOfSongSeconds( double fSongSeconds ) const
{
	const RageTimer &stamp = GAMESTATE->m_ReadingStamp;
	const float fRate = GAMESTATE->m_fReadingRate > 0 ? GAMESTATE->m_fReadingRate : 1.0f;
	const int64_t iUS = int64_t( stamp.m_iSecs ) * 1000000 + stamp.m_iUS +
		llround( ( fSongSeconds - GAMESTATE->m_fReadingSeconds ) / fRate * 1e6 );
	return RageTimer( int( iUS / 1000000 ), int( iUS % 1000000 ) );
}

// The order of the passes matters: misses are settled first, then rolls are re-tapped before holds
// drain, then rows are crossed, and attacks change the chart last, so the other passes of a frame
// see the same notes.
void Player::Update( float fDeltaTime )
{
	// Becoming visible wakes the player, and hiding it later does not put it back to sleep here.
	if( !m_pPlayerState->m_bAwake && GetVisible() )
		m_pPlayerState->m_bAwake = true;
	// Asleep or without a song, not even the child actors and their tweens advance.
	if( !m_pPlayerState->m_bAwake || GAMESTATE->m_pCurSong == nullptr )
		return;

	ActorFrame::Update( fDeltaTime );

	if( m_pPlayerState->m_bAttackBeganThisUpdate )
		m_soundAttackLaunch.Play();
	if( m_pPlayerState->m_bAttackEndedThisUpdate )
		m_soundAttackEnding.Play();

	const int iSongRow = BeatToNoteRow( GAMESTATE->m_fSongBeat );
	// Placed before the pause test, so a paused field still follows its options.
	PlaceActors();
	if( m_bPaused )
		return;

	// Misses up to the previous frame's music: this frame's presses, judged
	// after the update, may still fall inside the windows after that.
	const double fMusicSeconds = GAMESTATE->m_fMusicSeconds;
	// Hold and roll life drains by the music's advance, the clock the steps
	// are judged on: a constant frame step runs ahead of the music when the
	// frames come faster than real time, and must not drain them faster.
	double fHoldSeconds = 0;
	// Copied before the members take this frame's values: the miss pass, the hold drain and
	// CrossRows all need the previous frame's music.
	const bool bHavePrevFrame = m_bHavePrevFrame;
	const double fPrevFrameMusicSeconds = m_fPrevFrameMusicSeconds;
	if( bHavePrevFrame )
	{
		// With the previous frame at 10.0 s and a step distance of 0.18 s, notes before about 9.82
		// s are settled. The distance is passed again so that a miss can be dated at the close of
		// its window.
		MissNotesOlderThan( fPrevFrameMusicSeconds - GetMaxStepDistanceSeconds(), GetMaxStepDistanceSeconds() );
		const double fRate = GAMESTATE->m_SongOptions.m_fMusicRate;
		// Dividing by the rate turns music seconds into real ones: an advance of 0.03 s at rate
		// 1.5 drains 0.02 s. Music that jumps back, or a rate of 0, drains nothing.
		if( fRate > 0 )
			fHoldSeconds = std::max( 0.0, fMusicSeconds - fPrevFrameMusicSeconds ) / fRate;
	}
	m_fPrevFrameMusicSeconds = fMusicSeconds;
	m_bHavePrevFrame = true;

	UpdateReceptors();
	if( m_pPlayerState->m_PlayerController != PC_HUMAN )
		StepRollsAgain( iSongRow );
	UpdateHoldNotes( iSongRow, (float) fHoldSeconds );
	// The input of the previous frame is in: presses and releases stamped
	// up to its music, which this frame's input may still precede.
	CrossRows( bHavePrevFrame, fPrevFrameMusicSeconds );
	ApplyAttacks();
}

void Player::PlaceActors()
{
	const PlayerOptions &cur = m_pPlayerState->m_CurrentPlayerOptions;
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	const PlayerNumber pn = m_pPlayerState->m_PlayerNumber;
	for( int c = (int) m_vpHoldJudgment.size() - 1; c >= 0; --c )
	{
		// The options keep 8 columns; wider charts' tracks follow the first.
		const float fPercent = cur.GetReversePercentForColumn( c < PlayerOptions::MAX_COLUMNS ? c : 0 );
		// Where the arrow maths put the column at the receptors, modifiers
		// included (tornado, flip, moves and the like).
		float fX = 0;
		// A track outside the style's columns, or a slot that is not a real player, keeps 0 and
		// gets only the arrow effects' offset.
		if( pStyle && pn >= 0 && pn < NUM_PLAYERS && c < pStyle->m_iColsPerPlayer )
			fX = pStyle->m_ColumnInfo[pn][c].fXOffset;
		HoldJudgment &hj = *m_vpHoldJudgment[c];
		hj.SetX( fX + NotePositionX( m_pPlayerState, c, 0 ) );
		// Slides between the two heights with the column's reverse: for -90 and 90, a reverse of
		// 0.25 gives -45.
		hj.SetY( HOLD_JUDGMENT_Y_STANDARD + ( HOLD_JUDGMENT_Y_REVERSE - HOLD_JUDGMENT_Y_STANDARD ) * fPercent );
		hj.SetZ( NotePositionZ( m_pPlayerState, c, 0 ) );
	}

	// Read from the target options and true only at full reverse, so combo and judgment switch
	// sides at once, while the hold judgments above glide with the current options.
	const bool bReverse = m_pPlayerState->m_PlayerOptions.GetReversePercentForColumn( 0 ) == 1;
	const float fCentered = cur.m_fScrolls[PlayerOptions::Centered];
	m_Combo.SetY( bReverse ? COMBO_Y_REVERSE + fCentered * COMBO_CENTERED_ADDY_REVERSE : COMBO_Y + fCentered * COMBO_CENTERED_ADDY );
	m_Judgment.SetY( bReverse ? JUDGMENT_Y_REVERSE + fCentered * JUDGMENT_CENTERED_ADDY_REVERSE : JUDGMENT_Y + fCentered * JUDGMENT_CENTERED_ADDY );

	const float fMini = cur.m_fEffects[PlayerOptions::Mini];
	// Full mini halves the field but takes only a quarter off the judgment. DrawPrimitives sets
	// the field's zoom again with the tilt included.
	m_pNoteField->SetZoom( 1 - fMini * 0.5f );
	// The field modifiers ride on top of the note field's own tweens: zoom
	// and rotation as its base state, position and skew at drawing.
	const float *fT = cur.m_fFieldTransforms, *fZ = cur.m_fFieldZooms;
	// Rotations are stored in hundredths, so 0.45 turns the field by 45; the zooms below are used
	// as they are.
	m_pNoteField->SetBaseRotationX( fT[PlayerOptions::FieldRotationX] * 100 );
	m_pNoteField->SetBaseRotationY( fT[PlayerOptions::FieldRotationY] * 100 );
	m_pNoteField->SetBaseRotationZ( fT[PlayerOptions::FieldRotationZ] * 100 );
	m_pNoteField->SetBaseZoomX( fZ[PlayerOptions::FieldZoomX] );
	m_pNoteField->SetBaseZoomY( fZ[PlayerOptions::FieldZoomY] );
	m_pNoteField->SetBaseZoomZ( fZ[PlayerOptions::FieldZoomZ] );
	m_Judgment.SetZoom( 1 - fMini * 0.25f );
}

// Lights the receptors of held tracks for a human player. Zero seconds counts as held, so a press
// shows from its first moment.
void Player::UpdateReceptors()
{
	ForceAutoplayForOtherInput();
	if( GAMESTATE->m_bDemonstrationOrJukebox || m_pPlayerState->m_PlayerController != PC_HUMAN || IsCustomNoteFlash() )
		return;
	for( int c = 0; c < m_iNumTracks; ++c )
		if( TrackSecsHeld( c ) >= 0 )
			m_pNoteField->SetPressed( c );
}

// The distance goes in twice: once to find the start of the window, once so that MissSecondsOfRow
// can add it back to the miss's date.
void Player::MissNotesBefore( double fSongSeconds )
{
	MissNotesOlderThan( fSongSeconds - GetMaxStepDistanceSeconds(), GetMaxStepDistanceSeconds() );
}

// For row 48 this takes the time of row 49.5: there the beat rounds to row 50, the pass subtracts
// 1, and rows before 49 are missed. The window is added because the pass looks that far behind the
// music.
double Player::MissSecondsOfRow( int iRow, double fWindowSeconds ) const
{
	// The pass below misses a row once the start of the window has passed
	// the row after it by half a row (the rows are rounded).
	return GAMESTATE->m_pCurSong.Get()->GetElapsedTimeFromBeat( ( iRow + 1.5f ) / ROWS_PER_BEAT ) + fWindowSeconds;
}

double Player::JudgedSecondsOf( int iRow, const TapNote &tn ) const
{
	const double fRowSeconds = GAMESTATE->m_pCurSong.Get()->GetElapsedTimeFromBeat( NoteRowToBeat( iRow ) );
	// A machine's offsets are drawn; it steps at the row.
	if( m_pPlayerState->m_PlayerController != PC_HUMAN )
		return fRowSeconds;
	// The offset is in real seconds and the row in song seconds, hence the rate: 0.02 s at rate
	// 1.5 moves the step by 0.03 song seconds.
	return fRowSeconds + tn.result.fTapNoteOffset * GAMESTATE->m_SongOptions.m_fMusicRate;
}

// Gives every unjudged note before the limit its final result and moves the cursor up to that
// limit. It is safe to call with an earlier time than before: the cursor does not go back.
void Player::MissNotesOlderThan( double fEarliestSeconds, double fWindowSeconds )
{
	const Song *pSong = GAMESTATE->m_pCurSong;
	if( pSong == nullptr )
		return;
	float fBeat, fBPS;
	bool bFreeze;
	pSong->m_Timing.GetBeatAndBPSFromElapsedTime( (float) fEarliestSeconds, fBeat, fBPS, bFreeze );
	// At row 96 the limit is 95, or 96 during a freeze. The freeze's own row therefore stays open
	// until the start of the window has left the freeze.
	const int iEndRow = BeatToNoteRow( fBeat ) + ( bFreeze ? 1 : 0 ) - 1; // rows before it are missed
	if( iEndRow <= m_iMissCursorRow )
		return;

	const int p = MultiSlot() + 1;
	bool bAnyMiss = false;
	// The search finds rows after the one given, so it starts one before the cursor to include the
	// cursor's own row.
	int iRow = m_iMissCursorRow - 1;
	while( m_NoteData.GetNextRowInAllTracks( iRow ) && iRow < iEndRow )
	{
		bool bRowMiss = false;
		for( int t = 0; t < m_NoteData.GetNumTracks(); ++t )
		{
			// A copy, changed and then written back with SetTapNote below. Cells that already have
			// a result are skipped, so no note is judged twice.
			TapNote tn = m_NoteData.GetTapNote( t, iRow );
			if( tn.type == TapNote::empty || tn.type == TapNote::attack || tn.type == TapNote::hold_tail || tn.result.tns != TNS_NONE )
				continue;
			// A mine that was not hit is closed silently: no message, no row score, no miss on
			// display. CrossedMineRow passes over it from then on.
			if( tn.type == TapNote::mine )
				tn.result.tns = TNS_AVOID_MINE;
			else
			{
				tn.result.tns = TNS_MISS;
				// Set at the row's first miss, before the broadcasts, so listeners that ask for
				// the judging time get this row's moment and not that of the frame.
				if( !bRowMiss )
					m_fJudgingSeconds = MissSecondsOfRow( iRow, fWindowSeconds );
				bRowMiss = true;
				// Slots count from 1 and tracks from 0 in the names: slot 0, track 3 sends
				// P1_3_Miss, Fk_P1_3_W6 and Fk_P1_W6.
				MESSAGEMAN->Broadcast( ssprintf( "P%i_%i_Miss", p, t ) );
				const CStdString sColumn = ssprintf( "Fk_P%i_%i_W6", p, t );
				MESSAGEMAN->Broadcast( sColumn );
				if( PREFSMAN->m_bLogDebugStuff )
					LOG->Trace( "%s", sColumn.c_str() );
				MESSAGEMAN->Broadcast( ssprintf( "Fk_P%i_W6", p ) );
				if( m_pPlayerStageStats )
				{
					// Counted per missed note, not per row. The three lists grow together, so one
					// index names the same step in each of them.
					m_pPlayerStageStats->iStepTimingSum += MAX_PRO_TIMING_ERROR;
					m_pPlayerStageStats->vfStepOffsets.push_back( 1000.0f );
					m_pPlayerStageStats->viStepRows.push_back( iRow );
					m_pPlayerStageStats->viStepSongs.push_back( GAMESTATE->GetCourseSongIndex() );
				}
			}
			// Must come before HandleTapRowScore, which gets only the row number and has to find
			// the results in the chart.
			m_NoteData.SetTapNote( t, iRow, tn );
		}
		// Reported once all tracks are marked, so a jump missed on two tracks is scored as one
		// row.
		if( bRowMiss )
		{
			HandleTapRowScore( iRow );
			bAnyMiss = true;
		}
	}
	m_iMissCursorRow = iEndRow;
	// One miss is shown however many rows a long frame settled.
	if( bAnyMiss )
		m_Judgment.SetJudgment( TNS_MISS, false );
}

// Keeps rolls alive for players without buttons: once an unscored roll's life falls below half, it
// is stepped again. With a roll window of 0.5 s that is after a little more than 0.25 s of drain.
void Player::StepRollsAgain( int iSongRow )
{
	for( int t = m_NoteData.GetNumTracks() - 1; t >= 0; --t )
	{
		int iHeadRow;
		if( !m_NoteData.IsHoldNoteAtRow( t, iSongRow, &iHeadRow ) )
			continue;
		const TapNote &tn = m_NoteData.GetTapNote( t, iHeadRow );
		// The re-tap only restores the roll: it judges no other note.
		if( tn.subType == TapNote::hold_head_roll && tn.HoldResult.hns == HNS_NONE && tn.HoldResult.fLife < 0.5f )
			StepFromInputRow( t, RageTimer(), false, NO_NOTE );
	}
}

void Player::UpdateHoldNotes( int iSongRow, float fDeltaTime )
{
	ForceAutoplayForOtherInput();
	const bool bHuman = m_pPlayerState->m_PlayerController == PC_HUMAN;
	for( int t = m_NoteData.GetNumTracks() - 1; t >= 0; --t )
	{
		// A reference, so the loop at the end moves the stored cursor. The list needs an entry for
		// each track of the chart.
		int &iCursor = m_viHoldCursorRow[t];
		const bool bHolding = !bHuman || TrackSecsHeld( t ) >= 0;
		NoteData::iterator begin, end;
		m_NoteData.GetTapNoteRangeInclusive( t, iCursor, iSongRow + 1, begin, end );
		for( NoteData::iterator it = begin; it != end; ++it )
			if( it->second.type == TapNote::hold_head )
				UpdateHoldNote( t, it->first, it->second, iSongRow, fDeltaTime, bHolding );

		// Move past hold heads that are settled: scored, or their head missed.
		for( NoteData::iterator it = m_NoteData.GetTapNoteAtOrAfter( t, iCursor ); it != m_NoteData.GetTrackEnd( t ) && it->first <= iSongRow; ++it )
		{
			const TapNote &tn = it->second;
			if( tn.type == TapNote::hold_head && tn.HoldResult.hns == HNS_NONE && tn.result.tns != TNS_MISS )
				break;
			iCursor = it->first + 1;
		}
	}
}

// Advances one hold by a frame: sets its flags, drains or refills its life, and reports a result
// once it is decided. The note is changed in place in the chart.
void Player::UpdateHoldNote( int iTrack, int iHeadRow, TapNote &tn, int iSongRow, float fDeltaTime, bool bHolding )
{
	HoldNoteResult &hr = tn.HoldResult;
	// Cleared before the early return, so a scored hold no longer shows as held or active.
	hr.bHeld = hr.bActive = false;
	if( hr.hns != HNS_NONE )
		return;
	const bool bSteppedOn = tn.result.tns != TNS_NONE && tn.result.tns != TNS_MISS;
	const int iEndRow = iHeadRow + tn.iDuration;
	// Follows the song up to the hold's end and stays where it was once life has run out.
	if( bSteppedOn && hr.fLife != 0 )
		hr.iLastHeldRow = std::min( iEndRow, iSongRow );

	const float fLifeBefore = hr.fLife;
	float fWindow = 0;
	if( iHeadRow <= iSongRow )
	{
		switch( tn.subType )
		{
		// Holding a stepped hold refills its life completely. Otherwise life falls by frame time
		// over window: 0.02 s of a 0.25 s window costs 0.08. The fall also applies while the head
		// is unjudged. Life is clamped to exactly 0, which the NG test below compares with.
		case TapNote::hold_head_hold:
			hr.bHeld = bHolding && bSteppedOn;
			hr.bActive = bSteppedOn;
			fWindow = GetHoldWindowSeconds( 0, JudgeScale() );
			if( bSteppedOn && bHolding )
				hr.fLife = 1.0f;
			else
				hr.fLife = std::max( 0.0f, hr.fLife - fDeltaTime / fWindow );
			break;
		// A roll drains whether or not the button is down; being held gains it nothing, only new
		// steps restore it.
		case TapNote::hold_head_roll:
			hr.bHeld = true;
			hr.bActive = bSteppedOn;
			fWindow = GetHoldWindowSeconds( 1, JudgeScale() );
			hr.fLife = std::max( 0.0f, hr.fLife - fDeltaTime / fWindow );
			break;
		default:
			FAIL_M( ssprintf( "Invalid hold subtype %d", (int) tn.subType ) );
		}
	}

	const int p = MultiSlot() + 1;
	const char *szKind = tn.subType == TapNote::hold_head_roll ? "Roll" : "Hold";
	HoldNoteScore hns = HNS_NONE;
	// Tested before the OK, so a hold whose life runs out in the very frame that reaches its end
	// is NG. A hold whose head was missed or never judged gets no result here.
	if( bSteppedOn && hr.fLife == 0 )
		hns = HNS_NG;
	else if( iSongRow >= iEndRow && bSteppedOn && hr.fLife > 0 )
	{
		hr.fLife = 1.0f;
		hns = HNS_OK;
		if( !IsCustomNoteFlash() )
			m_pNoteField->DidHoldNote( iTrack, HNS_OK, IsBright() );
	}
	if( hns == HNS_NONE )
		return;

	// An OK comes when the song's row reaches the hold's end, or with a late
	// head's press after it. Life runs out on the line of its drain through
	// this frame, or ran out before a late head's press.
	const double fRate = GAMESTATE->m_SongOptions.m_fMusicRate;
	const double fHeadSeconds = JudgedSecondsOf( iHeadRow, tn );
	// The end's time is taken half a row early because song rows are rounded: row 96 is reached at
	// 95.5. For an NG, a life of 0.2 in a 0.25 s window lasts 0.05 s; in a frame of 0.08 s it ran
	// out 0.03 real seconds before the frame's music, scaled by the rate to song seconds.
	if( hns == HNS_OK )
		m_fJudgingSeconds = std::max( fHeadSeconds, (double) GAMESTATE->m_pCurSong.Get()->GetElapsedTimeFromBeat( ( iEndRow - 0.5f ) / ROWS_PER_BEAT ) );
	else if( fLifeBefore > 0 )
		m_fJudgingSeconds = GAMESTATE->m_fMusicSeconds - std::max( 0.0, fDeltaTime - (double) fLifeBefore * fWindow ) * fRate;
	else
		m_fJudgingSeconds = fHeadSeconds;

	const char *szResult = hns == HNS_OK ? "OK" : "NG";
	MESSAGEMAN->Broadcast( ssprintf( "Fk_P%i_%s_%s", p, szResult, szKind ) );
	const CStdString sColumn = ssprintf( "Fk_P%i_%i_%s", p, iTrack, szResult );
	MESSAGEMAN->Broadcast( sColumn );
	if( PREFSMAN->m_bLogDebugStuff )
		LOG->Trace( "%s", sColumn.c_str() );
	MESSAGEMAN->Broadcast( ssprintf( "Fk_P%i_%s", p, szResult ) );

	// From here on the early return at the top skips this hold, so it is scored only once.
	hr.hns = hns;
	HandleHoldScore( hns, tn.result.tns, iHeadRow );
	m_vpHoldJudgment[iTrack]->SetHoldJudgment( hns );
	// A lost hold costs as much timing error as a missed note.
	if( m_pPlayerStageStats )
		m_pPlayerStageStats->iStepTimingSum += hns == HNS_OK ? 0 : (int) MAX_PRO_TIMING_ERROR;
}

// Keeps two cursors, each on the first row not yet crossed: one follows the current beat for
// machine play, the other follows the known input for mines.
void Player::CrossRows( bool bInputKnown, double fInputKnownSeconds )
{
	const bool bEnabled = GAMESTATE->IsPlayerEnabled( m_pPlayerState->m_PlayerNumber ) || GAMESTATE->m_bEditing;
	const int iRowNow = BeatToNoteRow( GAMESTATE->m_fSongBeat );
	if( iRowNow >= 0 )
	{
		if( bEnabled )
		{
			// The member holds the row after the last one crossed: after row 50 it is 51, and the
			// search starts from 50. A frame that jumps many rows still crosses each one that has
			// notes.
			int iRow = m_iRowLastCrossed - 1;
			while( m_NoteData.GetNextRowInAllTracks( iRow ) && iRow <= iRowNow )
				CrossedRow( iRow );
		}
		// Moves for a disabled player too, so rows passed meanwhile are not played later, and
		// never back when the song does.
		m_iRowLastCrossed = std::max( m_iRowLastCrossed, iRowNow + 1 );
	}

	// A mine row is crossed once the music moved back by PadStickSeconds
	// has passed its own second in the input known: the frame that finds
	// it passed then judges what the stamps say, whatever its length.
	const Song *pSong = GAMESTATE->m_pCurSong;
	if( !bInputKnown || pSong == nullptr )
		return;
	// With input known up to 10.00 s and a stick time of 0.05 s, mines up to 9.95 s are judged.
	const double fMineSeconds = fInputKnownSeconds - PREFSMAN->m_fPadStickSeconds;
	int iRow = m_iMineRowLastCrossed - 1;
	while( m_NoteData.GetNextRowInAllTracks( iRow ) && pSong->GetElapsedTimeFromBeat( NoteRowToBeat( iRow ) ) <= fMineSeconds )
	{
		if( bEnabled )
			CrossedMineRow( iRow );
		m_iMineRowLastCrossed = iRow + 1;
	}
}

// Steps the row for non-human players. The row is passed along so that the press judges this very
// note instead of searching for the closest one.
void Player::CrossedRow( int iRow )
{
	if( m_pPlayerState->m_PlayerController == PC_HUMAN )
		return;
	// The press comes when the song passes the row, whatever the frame.
	const Song *pSong = GAMESTATE->m_pCurSong;
	const RageTimer when = pSong ? MomentOfSongSeconds( pSong->GetElapsedTimeFromBeat( NoteRowToBeat( iRow ) ) ) : RageTimer();
	for( int t = 0; t < m_NoteData.GetNumTracks(); ++t )
	{
		const TapNote &tn = m_NoteData.GetTapNote( t, iRow );
		if( tn.type != TapNote::empty && tn.result.tns == TNS_NONE )
			StepFromInputRow( t, when, false, iRow );
	}
}

// For a mine at 10.00 s and a stick time of 0.05 s, the button must have been down for 0.05 s at
// music second 10.05; at rate 1 the step is then dated 10.00. The caller has to wait until the
// input up to that later moment is in, or a release could still be unknown.
void Player::CrossedMineRow( int iRow )
{
	const Song *pSong = GAMESTATE->m_pCurSong;
	if( pSong == nullptr )
		return;
	// Held means held, for PadStickSeconds, at the moment the moved-back
	// music crossed the row; the step is dated that far back, onto the mine.
	const float fStick = PREFSMAN->m_fPadStickSeconds;
	const double fRowSeconds = pSong->GetElapsedTimeFromBeat( NoteRowToBeat( iRow ) );
	const RageTimer crossed = MomentOfSongSeconds( fRowSeconds + std::max( 0.0f, fStick ) );
	const float fNeedHeld = std::max( 0.0f, fStick );
	for( int t = 0; t < m_NoteData.GetNumTracks(); ++t )
	{
		const TapNote &tn = m_NoteData.GetTapNote( t, iRow );
		if( tn.type != TapNote::mine || tn.result.tns != TNS_NONE )
			continue;
		// By the stamps at that moment, not the state at this frame.
		const float fSecsHeld = TrackSecsHeldAt( t, crossed );
		// Seconds are the input's floats: allow their rounding.
		if( fSecsHeld < 0 || fSecsHeld < fNeedHeld - 1e-5 )
			continue;
		StepFromInputRow( t, crossed + ( -fNeedHeld ), true, iRow );
	}
}

void Player::ApplyTransformsAtLoad()
{
	const PlayerNumber pn = m_pPlayerState->m_PlayerNumber;
	// Slots that are not real players keep the chart untransformed, and do not advance the battle
	// counter.
	if( pn < 0 || pn >= NUM_PLAYERS )
		return;
	const PlayerOptions &po = GAMESTATE->m_pPlayerState[pn]->m_PlayerOptions;
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	const StepsType st = pStyle ? pStyle->m_StepsType : STEPS_TYPE_INVALID;
	// Applied once, in battle and rave too: a second pass would undo a
	// mirror and turn a left turn into a half turn.
	NoteDataUtil::TransformNoteData( m_NoteData, po.m_bTurns, po.m_bTransforms, st, 0, 1 << 30, GAMESTATE->m_iStageSeed );

	if( GAMESTATE->m_PlayMode != PLAY_MODE_BATTLE && GAMESTATE->m_PlayMode != PLAY_MODE_RAVE )
		return;
	ASSERT_M( g_iBattleTurnCounter >= 0 && g_iBattleTurnCounter < 4, ssprintf( "%d", g_iBattleTurnCounter ) );
	// The counter is shared by all players: four loads turn left, right, right, left. If two
	// players load in the same order each song, each gets the other direction in the next one. It
	// advances even when the width test below prevents the turn.
	const NoteDataUtil::TurnType tt = ( g_iBattleTurnCounter == 0 || g_iBattleTurnCounter == 3 ) ? NoteDataUtil::TURN_LEFT : NoteDataUtil::TURN_RIGHT;
	// The turn needs the style's own chart width.
	if( st != STEPS_TYPE_INVALID && m_NoteData.GetNumTracks() == GAMEMAN->StepsTypeToNumTracks( st ) )
		NoteDataUtil::Turn( m_NoteData, st, tt, 0, 1 << 30 );
	g_iBattleTurnCounter = ( g_iBattleTurnCounter + 1 ) % 4;
}

// Applies each pending attack to the chart once, within its own range of beats, then empties the
// list.
void Player::ApplyAttacks()
{
	std::vector<Attack> &vPending = m_pPlayerState->m_PendingAttacks;
	if( vPending.empty() )
		return;
	const Song *pSong = GAMESTATE->m_pCurSong;
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	const StepsType st = pStyle ? pStyle->m_StepsType : STEPS_TYPE_INVALID;
	const float fLastBeat = m_NoteData.GetLastBeat();
	for( const Attack &a: vPending )
	{
		PlayerOptions po;
		po.m_sNoteSkin = "";
		po.FromString( a.sModifiers );

		float fStartBeat = 0, fEndBeat = 0;
		if( pSong )
		{
			float fNowBeat, fUnused;
			GAMESTATE->GetUndisplayedBeats( m_pPlayerState, a.fSecsRemaining, fNowBeat, fUnused );
			a.GetAttackBeats( pSong->m_Timing, fNowBeat, fStartBeat, fEndBeat );
		}
		// Cuts the range at the last note as it was before the loop: with a last beat of 100, an
		// attack from 98 to 106 changes 98 to 100.
		fStartBeat = std::min( fStartBeat, fLastBeat );
		fEndBeat = std::min( fEndBeat, fLastBeat );
		LOG->Trace( "Applying transform '%s' from %f to %f to '%s'", a.sModifiers.c_str(), fStartBeat, fEndBeat,
			pSong ? pSong->GetTranslitMainTitle().c_str() : "" );
		if( !po.m_sNoteSkin.empty() )
			GAMESTATE->SetNoteSkinForBeatRange( m_pPlayerState, po.m_sNoteSkin, fStartBeat, fEndBeat );
		NoteDataUtil::TransformNoteData( m_NoteData, po.m_bTurns, po.m_bTransforms, st,
			BeatToNoteRow( fStartBeat ), BeatToNoteRow( fEndBeat ), GAMESTATE->m_iStageSeed );
	}
	vPending.clear();
	// Done once after the loop, when all the attacks' note skin ranges are set.
	m_pNoteField->RefreshBeatToNoteSkin();
}

// Collects offsets until 32 are in, then decides on one correction and starts over whether or not
// it was applied. That restart keeps the index inside the array.
void Player::HandleAutosync( float fNoteOffset )
{
	const int iMode = GAMESTATE->m_SongOptions.m_AutosyncType;
	if( iMode == SongOptions::AUTOSYNC_OFF )
		return;
	m_fAutosyncOffsetSample[m_iOffsetSample++] = fNoteOffset;
	if( m_iOffsetSample < NUM_AUTOSYNC_SAMPLES )
		return;

	float fSum = 0;
	for( float f: m_fAutosyncOffsetSample )
		fSum += f;
	const float fMean = fSum / NUM_AUTOSYNC_SAMPLES;
	float fSquares = 0;
	for( float f: m_fAutosyncOffsetSample )
		fSquares += ( f - fMean ) * ( f - fMean );
	const float fStdDev = sqrtf( fSquares / ( NUM_AUTOSYNC_SAMPLES - 1 ) );

	// The samples must agree closely and their mean must stand out from their spread. A mean of
	// 0.02 s with a deviation of 0.01 is applied; a mean of 0.005 with the same deviation is not,
	// nor is any mean with a deviation of 0.04.
	if( fStdDev < 0.03f && fStdDev < std::fabs( fMean ) )
	{
		switch( iMode )
		{
		case SongOptions::AUTOSYNC_SONG:
			if( Song *pSong = GAMESTATE->m_pCurSong )
				pSong->m_Timing.m_fBeat0OffsetInSeconds += fMean;
			break;
		case SongOptions::AUTOSYNC_MACHINE:
			PREFSMAN->m_fGlobalOffsetSeconds.Set( PREFSMAN->m_fGlobalOffsetSeconds + fMean );
			break;
		default:
			FAIL_M( ssprintf( "Invalid autosync type %d", iMode ) );
		}
		SystemMessage( "Autosync: Correction applied." );
	}
	else
		SystemMessage( "Autosync: Correction NOT applied.\n     Timing deviation too high." );
	m_iOffsetSample = 0;
}

void Player::ShowFailed()
{
	m_pNoteField->FadeToFail();
	// Clears the combo actor only; this method leaves the stage stats alone.
	m_Combo.SetCombo( 0, 0 );
}

void Player::DrawPrimitives()
{
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	// In a style where one player uses both sides, only the master player's field is drawn.
	if( m_pNoteField == nullptr ||
		( pStyle && pStyle->m_StyleType == STYLE_TYPE_ONE_PLAYER_TWO_SIDES && m_pPlayerState->m_PlayerNumber != GAMESTATE->m_MasterPlayerNumber ) )
		return;
	const PlayerOptions &target = m_pPlayerState->m_PlayerOptions;
	const PlayerOptions &cur = m_pPlayerState->m_CurrentPlayerOptions;
	// Drawn before the field, so the arrows pass over the combo and the attack display.
	if( target.m_fBlind == 0 )
		m_Combo.Draw();
	m_AttackDisplay.Draw();
	if( TAP_JUDGMENTS_UNDER_FIELD )
		DrawTapJudgments();
	if( HOLD_JUDGMENTS_UNDER_FIELD )
		DrawHoldJudgments();

	const float fTilt = cur.m_fViewTilt, fSkew = cur.m_fViewSkew;
	const float s = cur.GetReversePercentForColumn( 0 ) > 0.5f ? -1.0f : 1.0f;
	const float fScreenWidth = ScreenDimensions::GetScreenWidth(), fScreenHeight = ScreenDimensions::GetScreenHeight();

	// The perspective is for the field alone. Both matrices are popped before the judgments that
	// go on top, so the tilt does not distort them.
	DISPLAY->CameraPushMatrix();
	DISPLAY->PushMatrix();
	const float fCenterY = ( GRAY_ARROWS_Y_STANDARD + GRAY_ARROWS_Y_REVERSE ) / 2 + GetY();
	// Skew 0 puts the vanishing point at the player's own X, skew 1 at the screen's centre: for X
	// 160, width 640 and skew 0.5 it is 240, plus the actor's own shift.
	const float fVanishX = GetX() + ( fScreenWidth / 2 - GetX() ) * fSkew + m_fVanishX;
	const float fVanishY = fCenterY + m_fVanishY;
	DISPLAY->LoadMenuPerspective( m_fFOV, fScreenWidth, fScreenHeight, fVanishX, fVanishY, m_fFarDist );

	// Saved because the offsets below are added to the position; without the restore after drawing
	// they would pile up frame by frame. Zoom, rotation and skew are set outright, so they need
	// none.
	const float fOldX = m_pNoteField->GetX(), fOldY = m_pNoteField->GetY(), fOldZ = m_pNoteField->GetZ();
	// Tilt 1 moves the field by -45 and tilt -1 by -20, with the signs flipped in reverse.
	const float fYOffset = fTilt > 0 ? -45 * fTilt * s : 20 * fTilt * s;
	const float fMini = cur.m_fEffects[PlayerOptions::Mini];
	const float *fT = cur.m_fFieldTransforms;
	m_pNoteField->SetX( fOldX + fT[PlayerOptions::FieldX] * 100 );
	m_pNoteField->SetY( fOldY + fYOffset + fT[PlayerOptions::FieldY] * 100 );
	m_pNoteField->SetZ( fOldZ + fT[PlayerOptions::FieldZ] * 100 );
	m_pNoteField->SetSkewX( fT[PlayerOptions::FieldSkewX] );
	// Full tilt either way takes off another tenth: with full mini, 0.5 becomes 0.45.
	m_pNoteField->SetZoom( ( 1 - fMini * 0.5f ) * ( 1 - 0.1f * std::fabs( fTilt ) ) );
	// Works out to -30 degrees times the tilt: 30 at -1, 0 at 0 and -30 at 1, mirrored in reverse.
	m_pNoteField->SetRotationX( ( 30 - ( fTilt + 1 ) * 30 ) * s );
	m_pNoteField->Draw();
	m_pNoteField->SetX( fOldX );
	m_pNoteField->SetY( fOldY );
	m_pNoteField->SetZ( fOldZ );

	DISPLAY->CameraPopMatrix();
	DISPLAY->PopMatrix();

	if( !TAP_JUDGMENTS_UNDER_FIELD )
		DrawTapJudgments();
	if( !HOLD_JUDGMENTS_UNDER_FIELD )
		DrawHoldJudgments();
}

void Player::DrawTapJudgments()
{
	if( m_pPlayerState->m_PlayerOptions.m_fBlind > 0 )
		return;
	m_Judgment.Draw();
}

void Player::DrawHoldJudgments()
{
	const PlayerOptions &po = m_pPlayerState->m_PlayerOptions;
	if( po.m_fBlind > 0 || po.m_fNoHoldJudge > 0 )
		return;
	// The list has at least MAX_COLUMNS entries, so the track count keeps the unused ones from
	// being drawn.
	for( int t = 0; t < m_iNumTracks && t < (int) m_vpHoldJudgment.size(); ++t )
		m_vpHoldJudgment[t]->Draw();
}
