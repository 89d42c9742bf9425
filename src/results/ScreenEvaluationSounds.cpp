// The grade bonus and its move into the score, the timed sounds, the
// announcer lines, the try-extra-stage notice and the way out.
#include "core/global.h"
#include "results/ScreenEvaluation.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/StatsManager.h"
#include "sound/GameSoundManager.h"
#include "themes/AnnouncerManager.h"
#include "themes/ThemeManager.h"
#include "widgets/GradeDisplay.h"

// PlayAnnouncer posts SM_PlayCheer with a delay, and HandleScreenMessage answers it with the cheer
// line.
AutoScreenMessage( SM_PlayCheer );
AutoScreenMessage( SM_AddBonus );

// GRADE_TIER01 falls through and earns the same bonus as GRADE_TIER02. Grades not listed earn 0,
// which ApplyGradeBonus skips.
static int GradeBonus( Grade g )
{
	switch( g )
	{
	case GRADE_TIER01:
	case GRADE_TIER02: return 10000000;
	case GRADE_TIER03: return 1000000;
	case GRADE_TIER04: return 100000;
	case GRADE_TIER05: return 10000;
	case GRADE_TIER06: return 1000;
	case GRADE_TIER07: return 100;
	default: return 0;
	}
}

// Gives the ending of the announcer's line names: GRADE_TIER03 turns into "evaluation AA" or
// "evaluation final AA".
static CStdString GradeToLetterName( Grade g )
{
	switch( g )
	{
	case GRADE_TIER01: return "AAAA";
	case GRADE_TIER02: return "AAA";
	case GRADE_TIER03: return "AA";
	case GRADE_TIER04: return "A";
	case GRADE_TIER05: return "B";
	case GRADE_TIER06: return "C";
	case GRADE_TIER07: return "D";
	case GRADE_FAILED: return "E";
	default: return "N";
	}
}

static void PlayAnnouncerLine( const CStdString &sLine )
{
	if( ANNOUNCER )
		SOUND->PlayOnceFromDir( ANNOUNCER->GetPathTo( sLine ) );
}

// The bonus goes into both the live stats and the copy shown here. AddBonus later moves only the
// live one into the score, so the shown copy's iBonus keeps the full amount.
void ScreenEvaluation::ApplyGradeBonus()
{
	if( PREFSMAN->m_ScoringType.Get() != PrefsManager::SCORING_5TH )
		return;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const int iBonus = GradeBonus( m_Grade[p] );
		if( iBonus == 0 )
			continue;
		STATSMAN->m_CurStageStats.m_player[p].iBonus += iBonus;
		m_ShownStats.m_player[p].iBonus += iBonus;
	}
}

// Moves one slice of the bonus into the score on each call, so repeated calls make the score count
// up. The sum of iBonus and iScore stays the same throughout.
void ScreenEvaluation::AddBonus()
{
	if( GAMESTATE->IsCourseMode() )
		return;
	FOREACH_EnabledPlayer( p )
	{
		PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[p];
		if( pss.iBonus == 0 )
			continue;
		// A bonus of 1000 gives up 100, then 90 of the remaining 900, and so on. Below 10 the
		// division yields 0, and the rest is taken in one go: without that step the last few
		// points would never arrive.
		int iTake = pss.iBonus / 10;
		if( iTake < 1 )
			iTake = std::min( pss.iBonus, 1024 );
		pss.iBonus -= iTake;
		pss.iScore += iTake;
		if( THEME->GetMetricB( m_sName, "ShowScoreArea" ) && m_pScoreNumber[p] )
			m_pScoreNumber[p]->SetText( FormatScore( pss.iScore, 9 ) );
	}
}

void ScreenEvaluation::LoadSounds()
{
	// The metric is optional; without it there are no timed sounds. The numbered metrics start at
	// 1, hence the loop from 1 to iNum inclusive.
	const int iNum = THEME->HasMetric( m_sName, "NumSequenceSounds" ) ? THEME->GetMetricI( m_sName, "NumSequenceSounds" ) : 0;
	for( int i = 1; i <= iNum; ++i )
	{
		SoundSequence seq;
		seq.fStartTime = THEME->GetMetricF( m_sName, ssprintf( "SoundSeqTime%d", i ) );
		seq.pSound.reset( new RageSound );
		seq.pSound->Load( THEME->GetPathS( THEME->GetMetric( m_sName, ssprintf( "SoundSeqName%d", i ) ) ) );
		m_SoundSequences.push_back( std::move( seq ) );
	}
	m_sndPassFail.Load( THEME->GetPathS( m_sName + ( m_bFailed ? " failed" : " passed" ) ) );
	// Starts at once. Update starts it a second time at the theme's pass or fail time if it has
	// ended by then, which is why the flag is cleared here.
	m_sndPassFail.Play();
	m_bPassFailTriggered = false;
	m_sndStart.Load( THEME->GetPathS( m_sName + " start" ) );
}

// Picks a single line, in falling priority: the extra stage notice, a new record, then the best
// grade. The record places must already be set by CommitScores. The cheer is separate and can
// follow whichever line was chosen.
void ScreenEvaluation::PlayAnnouncer()
{
	bool bNewRecord = false;
	Grade best = GRADE_NO_DATA;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = (PlayerNumber) p;
		if( GAMESTATE->IsPlayerEnabled( pn ) && ( m_iMachineRecord[p] != -1 || m_iPersonalRecord[p] != -1 ) )
			bNewRecord = true;
		// Better grades have smaller values, so min finds the best one: GRADE_TIER04 and
		// GRADE_TIER02 give GRADE_TIER02. A player who isn't enabled counts as GRADE_FAILED.
		best = std::min( best, GAMESTATE->IsPlayerEnabled( pn ) ? m_Grade[p] : GRADE_FAILED );
	}

	if( PREFSMAN->m_bAllowExtraStage && m_bTryExtraStage )
	{
		const CStdString sName = GAMESTATE->IsExtraStage() ? "try extra2" : "try extra1";
		AddGraphic( sName, "TryExtraStage" );
		SOUND->PlayOnce( THEME->GetPathS( m_sName + " " + sName ) );
	}
	else if( bNewRecord && ANNOUNCER && ANNOUNCER->HasSoundsFor( "evaluation new record" ) )
		PlayAnnouncerLine( "evaluation new record" );
	else if( m_Type == stage )
	{
		if( GAMESTATE->m_PlayMode == PLAY_MODE_BATTLE )
			PlayAnnouncerLine( GAMESTATE->GetStageResult( GAMESTATE->m_MasterPlayerNumber ) == RESULT_WIN ? "evaluation win" : "evaluation lose" );
		else
			PlayAnnouncerLine( "evaluation " + GradeToLetterName( best ) );
	}
	else
		PlayAnnouncerLine( "evaluation final " + GradeToLetterName( best ) );

	if( best == GRADE_TIER01 || best == GRADE_TIER02 || best == GRADE_TIER03 )
		PostScreenMessage( SM_PlayCheer, THEME->GetMetricF( m_sName, "CheerDelaySeconds" ) );
}

void ScreenEvaluation::Update( float fDeltaTime )
{
	ScreenWithMenuElements::Update( fDeltaTime );
	const float fSeconds = m_timerSoundSequences.Ago();
	if( !m_bPassFailTriggered )
	{
		const float fTime = THEME->GetMetricF( m_sName, m_bFailed ? "FailedSoundTime" : "PassedSoundTime" );
		if( fSeconds > fTime )
		{
			if( !m_sndPassFail.IsPlaying() )
				m_sndPassFail.Play();
			m_bPassFailTriggered = true;
		}
	}
	for( SoundSequence &seq: m_SoundSequences )
	{
		// -1 marks a sound as already played. One set for 0.5 is passed over at 0.48 seconds and
		// starts at 0.52; it is then marked, so the next frame doesn't restart it.
		if( seq.fStartTime == -1 || seq.fStartTime >= fSeconds )
			continue;
		seq.fStartTime = -1;
		seq.pSound->Play();
	}
}

void ScreenEvaluation::MenuStart( PlayerNumber pn )
{
	m_sndStart.Play();
	EndScreen();
}

void ScreenEvaluation::EndScreen()
{
	TweenOffAreas();
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( m_pGradeDisplay[p] )
			m_pGradeDisplay[p]->FinishSpinAtOnce();
	const bool bLastStage = GAMESTATE->IsFinalStage() || GAMESTATE->IsExtraStage() || GAMESTATE->IsExtraStage2();
	if( !GAMESTATE->IsEventMode() && m_Type == stage && !m_bTryExtraStage && bLastStage )
		TweenOffAreas();
	// Nothing is decided here about where to go: HandleScreenMessage picks the next screen when
	// SM_ToNextScreen arrives.
	StartTransitioning( SM_ToNextScreen );
}

void ScreenEvaluation::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_MenuTimerExpired )
		EndScreen();
	else if( sm == SM_PlayCheer )
		PlayAnnouncerLine( "evaluation cheer" );
	else if( sm == SM_AddBonus )
		AddBonus();
	else if( sm == SM_ToNextScreen )
	{
		const bool bExtra = GAMESTATE->IsExtraStage() || GAMESTATE->IsExtraStage2();
		CStdString sNext;
		bool bFinish = false;
		// Event mode is tested first, so there even a failed stage leads to NextScreen.
		if( GAMESTATE->IsEventMode() )
			sNext = THEME->GetMetric( m_sName, "NextScreen" );
		else if( m_bFailed && !bExtra )
		{
			// The failed sound goes on into the next screen.
			SCREENMAN->SetNewScreen( THEME->GetMetric( m_sName, "FailedScreen" ) );
			// Returning here skips the StopPlaying below, which is what lets the sound carry over.
			return;
		}
		else if( m_Type == summary || m_Type == course )
			sNext = THEME->GetMetric( m_sName, "EndScreen" );
		else if( !m_bTryExtraStage && ( GAMESTATE->IsFinalStage() || bExtra ) )
			sNext = THEME->GetMetric( m_sName, "EndScreen" );
		else
		{
			sNext = THEME->GetMetric( m_sName, "NextScreen" );
			bFinish = true;
		}
		// FinishStage has to run before the next screen is set, and only on the branch where the
		// credit goes on to another stage.
		if( bFinish )
			GAMESTATE->FinishStage();
		if( m_sndPassFail.IsPlaying() )
			m_sndPassFail.StopPlaying();
		SCREENMAN->SetNewScreen( sNext );
	}
	// Every other message is ignored.
}
