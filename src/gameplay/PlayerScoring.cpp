// What the player reports once a row, hold or combo change is judged.

#include "core/global.h"
#include "gameplay/Player.h"
#include "charts/Game.h"
#include "core/RageUtil.h"
#include "gameplay/CombinedLifeMeter.h"
#include "gameplay/LifeMeter.h"
#include "gameplay/ScoreDisplay.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ScoreKeeper.h"
#include "gamestate/StatsManager.h"
#include "playfield/NoteField.h"
#include "themes/MessageManager.h"

namespace
{
// Any type but these three counts, so a hold head is judged with its row, while a mine beside a
// tap neither keeps the row open nor supplies its result.
bool CountsInRow( const TapNote &tn )
{
	return tn.type != TapNote::empty && tn.type != TapNote::mine && tn.type != TapNote::attack;
}

bool CountsNotesSeparately()
{
	const Game *pGame = GAMESTATE->GetCurrentGame();
	return pGame && pGame->m_bCountNotesSeparately;
}
}

// Relies on the order of the scores: whatever ranks below TNS_MISS still waits for judgment, and a
// miss closes its cell. A row without counting notes also passes, so callers must know the row
// holds one before OnRowCompletelyJudged, which ends in an assert on an empty row.
bool Player::IsRowCompletelyJudged( int iRow ) const
{
	for( int t = 0; t < m_NoteData.GetNumTracks(); ++t )
	{
		const TapNote &tn = m_NoteData.GetTapNote( t, iRow );
		if( CountsInRow( tn ) && tn.result.tns < TNS_MISS )
			return false;
	}
	return true;
}

// Picks the cell that speaks for the whole row. The first unjudged or missed cell wins outright;
// otherwise it is the latest step, not the worst grade, and equal offsets go to the higher track.
// Offsets of -0.03 and 0.01 give the second cell. Returns -1 when nothing in the row counts.
int Player::RowResultTrack( int iRow ) const
{
	float fMaxOffset = 0;
	int iTrack = -1;
	for( int t = 0; t < m_NoteData.GetNumTracks(); ++t )
	{
		const TapNote &tn = m_NoteData.GetTapNote( t, iRow );
		if( !CountsInRow( tn ) )
			continue;
		if( tn.result.tns == TNS_NONE || tn.result.tns == TNS_MISS )
			return t;
		// The test for -1 lets the first cell in even when it was stepped early; against the
		// starting 0 alone, a row of negative offsets would find no track.
		if( iTrack == -1 || tn.result.fTapNoteOffset >= fMaxOffset )
		{
			fMaxOffset = tn.result.fTapNoteOffset;
			iTrack = t;
		}
	}
	return iTrack;
}

// Reports a finished row in one of two ways: each note with its own score, or all notes with the
// score of the cell RowResultTrack picks. Only the second way records step offsets. Both end in a
// single HandleTapRowScore, so combo and life move once a row.
void Player::OnRowCompletelyJudged( int iRow )
{
	const int p = MultiSlot() + 1;
	if( CountsNotesSeparately() )
	{
		for( int t = m_NoteData.GetNumTracks() - 1; t >= 0; --t )
		{
			const TapNote &tn = m_NoteData.GetTapNote( t, iRow );
			if( !CountsInRow( tn ) )
				continue;
			// Copied first because FlashNote may write the cell back with its hidden flag set.
			const TapNoteResult r = tn.result;
			FlashNote( iRow, r.tns, t );
			m_Judgment.SetJudgment( r.tns, r.fTapNoteOffset < 0 );
			MESSAGEMAN->Broadcast( ssprintf( "Fk_P%i_Complete_W%i", p, 9 - (int) r.tns ) );
		}
	}
	else
	{
		const int iTrack = RowResultTrack( iRow );
		ASSERT( iTrack != -1 );
		const TapNoteResult r = m_NoteData.GetTapNote( iTrack, iRow ).result;
		ASSERT( r.tns != TNS_NONE );
		ASSERT( r.tns != TNS_HIT_MINE );
		ASSERT( r.tns != TNS_AVOID_MINE );
		for( int t = m_NoteData.GetNumTracks() - 1; t >= 0; --t )
			if( CountsInRow( m_NoteData.GetTapNote( t, iRow ) ) )
				FlashNote( iRow, r.tns, t );
		MESSAGEMAN->Broadcast( ssprintf( "Fk_P%i_Complete_W%i", p, 9 - (int) r.tns ) );
		m_Judgment.SetJudgment( r.tns, r.fTapNoteOffset < 0 );
		if( m_pPlayerStageStats )
		{
			// Seconds become milliseconds, 0.012 giving 12. The three lists grow together, so one
			// index finds the offset, row and song of a step.
			m_pPlayerStageStats->vfStepOffsets.push_back( r.fTapNoteOffset * 1000 );
			m_pPlayerStageStats->viStepRows.push_back( iRow );
			m_pPlayerStageStats->viStepSongs.push_back( GAMESTATE->GetCourseSongIndex() );
		}
	}
	HandleTapRowScore( iRow );
}

// Hides a well hit note and lights its receptor. Good, Boo and Miss leave the note on screen,
// unless the blind option is on: then every note is hidden and flashes as a Marvelous, so the
// flash does not give the score away.
void Player::FlashNote( int iRow, TapNoteScore score, int iTrack )
{
	const bool bBlind = m_pPlayerState->m_PlayerOptions.m_fBlind != 0;
	if( score >= TNS_GREAT || bBlind )
	{
		TapNote tn = m_NoteData.GetTapNote( iTrack, iRow );
		tn.result.bHidden = true;
		m_NoteData.SetTapNote( iTrack, iRow, tn );
	}
	if( !IsCustomNoteFlash() )
		m_pNoteField->DidTapNote( iTrack, bBlind ? TNS_MARVELOUS : score, IsBright() );
}

// Posts at most one message a change, for the lowest hundred crossed: 98 to 101 posts the one for
// 100, and 99 to 250 posts that one too, not 200. A combo that drops or stays posts nothing.
void Player::PostComboMilestones( int iOldCombo, int iNewCombo ) const
{
	for( int T = 100; T <= 1000; T += 100 )
		if( iOldCombo < T && T <= iNewCombo )
		{
			PostScreenMessage( SM_ComboMilestoneFirst + T / 100 - 1 );
			return;
		}
	// Reached only when no hundred up to 1000 was crossed: 1099 to 1100 posts, as 11 exceeds 10,
	// but 1000 to 1001 does not.
	if( iNewCombo / 100 > iOldCombo / 100 && iNewCombo > 1000 )
		PostScreenMessage( SM_ComboContinuing1000 );
}

void Player::RecordMaxCombo()
{
	if( !m_pPlayerStageStats )
		return;
	// The combo list keeps the maximum.
	m_pPlayerStageStats->UpdateComboList( STATSMAN ? STATSMAN->m_CurStageStats.fStepsSeconds : 0, false );
}

// Passes one row result on in a fixed order: combo breaks, score keepers, combo display, life
// record, score displays, life meters. Autoplay stops before all of it except in a demonstration
// or jukebox, so it leaves combo, score and life alone.
void Player::HandleTapRowScore( int iRow )
{
	const int iTrack = RowResultTrack( iRow );
	const TapNoteScore scoreOfLastTap = iTrack == -1 ? TNS_NONE : m_NoteData.GetTapNote( iTrack, iRow ).result.tns;
	const int iNumTapsInRow = m_NoteData.GetNumTapNotesInRow( iRow );
	ASSERT( iNumTapsInRow > 0 );

	if( !GAMESTATE->m_bDemonstrationOrJukebox && m_pPlayerState->m_PlayerController == PC_AUTOPLAY )
		return;

	// Without statistics the combo counts into a scratch value.
	int iScratchCombo = 0, iScratchMisses = 0;
	// References, so that what the keepers write to the statistics shows up below without being
	// read again.
	int &iCurCombo = m_pPlayerStageStats ? m_pPlayerStageStats->iCurCombo : iScratchCombo;
	int &iCurMissCombo = m_pPlayerStageStats ? m_pPlayerStageStats->iCurMissCombo : iScratchMisses;

	switch( scoreOfLastTap )
	{
	case TNS_GREAT:
	case TNS_PERFECT:
	case TNS_MARVELOUS:
		iCurMissCombo = 0;
		PostScreenMessage( SM_MissComboAborted );
		break;
	case TNS_MISS:
		++iCurMissCombo;
		m_LastTapNoteScore = TNS_MISS;
		if( m_pPlayerStageStats )
			m_pPlayerStageStats->iComboBreakLevel = TNS_MISS;
		// fall through
	case TNS_GOOD:
	case TNS_BOO:
		// A combo of 50 ends silently, one of 51 posts the message. Good and Boo end the combo too
		// but leave the miss combo as it was.
		if( iCurCombo > 50 )
			PostScreenMessage( SM_ComboStopped );
		iCurCombo = 0;
		break;
	default:
		FAIL_M( ssprintf( "Invalid row score %d", (int) scoreOfLastTap ) );
	}

	// Taken after a break has zeroed the combo and before the keepers can raise it, so the
	// milestones measure just what this row adds.
	const int iOldCombo = iCurCombo;
	for( ScoreKeeper *pKeeper: { m_pPrimaryScoreKeeper, m_pSecondaryScoreKeeper } )
		if( pKeeper )
			pKeeper->HandleTapRowScore( scoreOfLastTap, iNumTapsInRow, iRow );

	if( m_pPlayerStageStats )
		m_Combo.SetCombo( m_pPlayerStageStats->iCurCombo, m_pPlayerStageStats->iCurMissCombo );
	PostComboMilestones( iOldCombo, iCurCombo );
	RecordMaxCombo();

	// -1 stands for no meter of either kind, and then no life is recorded. The value is read
	// before ChangeLife below, so the record holds the life this row started from.
	float fLife = -1;
	if( m_pLifeMeter )
		fLife = m_pLifeMeter->GetLife();
	else if( m_pCombinedLifeMeter )
	{
		// The tug value is the first player's share, so 0.3 there means 0.7 for the second player.
		fLife = GAMESTATE->m_fTugLifePercentP1;
		if( m_pPlayerState->m_PlayerNumber == PLAYER_2 )
			fLife = 1 - fLife;
	}
	if( fLife != -1 && m_pPlayerStageStats )
		m_pPlayerStageStats->SetLifeRecordAt( fLife, STATSMAN ? STATSMAN->m_CurStageStats.fStepsSeconds : 0, scoreOfLastTap );

	// The keepers have run by now, so the score shown already includes this row.
	for( ScoreDisplay *pDisplay: { m_pScoreDisplay, m_pSecondaryScoreDisplay } )
	{
		if( !pDisplay )
			continue;
		if( m_pPlayerStageStats )
			pDisplay->SetScore( m_pPlayerStageStats->iScore );
		pDisplay->OnJudgment( scoreOfLastTap );
	}
	if( m_pLifeMeter )
	{
		m_pLifeMeter->ChangeLife( scoreOfLastTap );
		m_pLifeMeter->OnDancePointsChange();
	}
	if( m_pCombinedLifeMeter )
	{
		m_pCombinedLifeMeter->ChangeLife( m_pPlayerState->m_PlayerNumber, scoreOfLastTap );
		m_pCombinedLifeMeter->OnDancePointsChange( m_pPlayerState->m_PlayerNumber );
	}
}

// Follows the autoplay rule and the order of HandleTapRowScore, but leaves combo, milestones and
// life record untouched itself.
void Player::HandleHoldScore( HoldNoteScore hns, TapNoteScore tns, int iRow )
{
	if( !GAMESTATE->m_bDemonstrationOrJukebox && m_pPlayerState->m_PlayerController == PC_AUTOPLAY )
		return;
	for( ScoreKeeper *pKeeper: { m_pPrimaryScoreKeeper, m_pSecondaryScoreKeeper } )
		if( pKeeper )
			pKeeper->HandleHoldScore( hns, tns, iRow );
	for( ScoreDisplay *pDisplay: { m_pScoreDisplay, m_pSecondaryScoreDisplay } )
	{
		if( !pDisplay )
			continue;
		if( m_pPlayerStageStats )
			pDisplay->SetScore( m_pPlayerStageStats->iScore );
		pDisplay->OnJudgment( hns, tns );
	}
	if( m_pLifeMeter )
	{
		m_pLifeMeter->ChangeLife( hns, tns );
		m_pLifeMeter->OnDancePointsChange();
	}
	if( m_pCombinedLifeMeter )
	{
		m_pCombinedLifeMeter->ChangeLife( m_pPlayerState->m_PlayerNumber, hns, tns );
		m_pCombinedLifeMeter->OnDancePointsChange( m_pPlayerState->m_PlayerNumber );
	}
}

// Sets the combo from outside the row path. A positive iCombo wins and clears the misses; iMisses
// counts only without one. With neither positive the counts stay and are just shown again. Does
// nothing without statistics.
void Player::SetCombo( int iCombo, int iMisses )
{
	if( !m_pPlayerStageStats )
		return;
	PlayerStageStats &pss = *m_pPlayerStageStats;
	const int iOldCombo = pss.iCurCombo;
	if( iCombo > 0 )
	{
		pss.iCurCombo = iCombo;
		pss.iCurMissCombo = 0;
		PostScreenMessage( SM_MissComboAborted );
	}
	else if( iMisses > 0 )
	{
		pss.iComboBreakLevel = TNS_MISS;
		pss.iCurMissCombo = iMisses;
		if( pss.iCurCombo > 50 )
			PostScreenMessage( SM_ComboStopped );
		pss.iCurCombo = 0;
	}
	m_Combo.SetCombo( pss.iCurCombo, pss.iCurMissCombo );
	PostComboMilestones( iOldCombo, pss.iCurCombo );
	RecordMaxCombo();
}
