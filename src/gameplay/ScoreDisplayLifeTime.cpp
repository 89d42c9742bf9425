/*
 * Shows the life seconds left in time-based courses and flashes each gain or loss. Update rewrites
 * the remaining time from the current stage statistics, while song loads and judgments go through
 * PlayChange, which sets the delta text and plays the command named after the event. Init must run
 * before any judgment or song load, because it stores the player state that LifeExhausted reads.
 * Once the player's life is exhausted, no further change is shown.
 */
#include "core/global.h"
#include "gameplay/ScoreDisplayLifeTime.h"
#include "actors/ActorUtil.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/PlayerState.h"
#include "gamestate/StatsManager.h"
#include "songs/Course.h"
#include "themes/CommonMetrics.h"
#include "themes/ThemeManager.h"

namespace
{
const char *const GROUP = "ScoreDisplayLifeTime";
}

ScoreDisplayLifeTime::ScoreDisplayLifeTime()
{
	LOG->Trace( "ScoreDisplayLifeTime::ScoreDisplayLifeTime()" );
}

ScoreDisplayLifeTime::~ScoreDisplayLifeTime() {}

void ScoreDisplayLifeTime::Init( const PlayerState *pPlayerState )
{
	ScoreDisplay::Init( pPlayerState );
	// The frame is added first so that both texts come after it among the children. The pointer
	// keeps ownership; AddChild only gets the raw actor.
	m_pFrame.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( CStdString( GROUP ) + " frame" ) ) ) );
	m_pFrame->SetName( "Frame" );
	AddChild( m_pFrame.get() );
	ActorUtil::RunOnCommand( *m_pFrame, GROUP );

	m_textTimeRemaining.LoadFromFont( THEME->GetPathF( CStdString( GROUP ) + " TimeRemaining" ) );
	m_textTimeRemaining.SetDiffuse( CommonMetrics::PLAYER_COLOR.GetValue( pPlayerState->m_PlayerNumber ) );
	m_textTimeRemaining.SetName( "TimeRemaining" );
	AddChild( &m_textTimeRemaining );
	ActorUtil::RunOnCommand( m_textTimeRemaining, GROUP );

	m_textDeltaSeconds.LoadFromFont( THEME->GetPathF( CStdString( GROUP ) + " DeltaSeconds" ) );
	m_textDeltaSeconds.SetName( "DeltaSeconds" );
	AddChild( &m_textDeltaSeconds );
	ActorUtil::RunOnCommand( m_textDeltaSeconds, GROUP );

	std::vector<CStdString> asCommands;
	for( int i = 0; i < NUM_TAP_NOTE_SCORES; ++i )
		asCommands.push_back( TapNoteScoreToString( (TapNoteScore) i ) );
	for( int i = 0; i < NUM_HOLD_NOTE_SCORES; ++i )
		asCommands.push_back( HoldNoteScoreToString( (HoldNoteScore) i ) );
	asCommands.push_back( "GainLife" );
	// Each judgment needs a command of its own name on the delta text, or PlayChange would have
	// nothing to play. Commands the text already has are kept, and only the missing ones are read
	// from the metrics.
	for( const CStdString &s: asCommands )
		if( !m_textDeltaSeconds.HasCommand( s ) )
			ActorUtil::LoadCommand( m_textDeltaSeconds, GROUP, s );
}

void ScoreDisplayLifeTime::Update( float fDeltaTime )
{
	ScoreDisplay::Update( fDeltaTime );
	if( m_pPlayerState == nullptr )
		return;
	const float fSecs = STATSMAN->m_CurStageStats.m_player[m_pPlayerState->m_PlayerNumber].fLifeRemainingSeconds;
	m_textTimeRemaining.SetText( SecondsToMSSMsMs( fSecs ) );
}

bool ScoreDisplayLifeTime::LifeExhausted() const
{
	return STATSMAN->m_CurStageStats.m_player[m_pPlayerState->m_PlayerNumber].bLifeExhausted;
}

void ScoreDisplayLifeTime::OnLoadSong()
{
	if( LifeExhausted() )
		return;
	const Course *pCourse = GAMESTATE->m_pCurCourse.Get();
	ASSERT_M( pCourse != nullptr, "pCourse" );
	// The gain belongs to the course entry now being loaded, so this display works only inside a
	// course and with an index inside its entries.
	const int iEntry = GAMESTATE->GetCourseSongIndex();
	ASSERT_M( iEntry >= 0 && iEntry < (int) pCourse->m_vEntries.size(), "ScoreDisplayLifeTime" );
	PlayChange( "GainLife", pCourse->m_vEntries[iEntry].m_fGainSeconds );
}

// The seconds shown come from the same kind of preference for every score, and the command carries
// the score's name, so a theme can animate a miss and a perfect differently. Scores without a
// preference, such as TNS_NONE, must not arrive here.
void ScoreDisplayLifeTime::OnJudgment( TapNoteScore tns )
{
	if( LifeExhausted() )
		return;
	float fSecs = 0;
	switch( tns )
	{
	case TNS_HIT_MINE: fSecs = PREFSMAN->m_fTimeMeterSecondsChangeHitMine; break;
	case TNS_MISS: fSecs = PREFSMAN->m_fTimeMeterSecondsChangeMiss; break;
	case TNS_BOO: fSecs = PREFSMAN->m_fTimeMeterSecondsChangeBoo; break;
	case TNS_GOOD: fSecs = PREFSMAN->m_fTimeMeterSecondsChangeGood; break;
	case TNS_GREAT: fSecs = PREFSMAN->m_fTimeMeterSecondsChangeGreat; break;
	case TNS_PERFECT: fSecs = PREFSMAN->m_fTimeMeterSecondsChangePerfect; break;
	case TNS_MARVELOUS: fSecs = PREFSMAN->m_fTimeMeterSecondsChangeMarvelous; break;
	default: FAIL_M( ssprintf( "ScoreDisplayLifeTime: tap score %i", tns ) );
	}
	PlayChange( TapNoteScoreToString( tns ), fSecs );
}

// Only the hold's own result decides the change; the tap score of its head is not used.
void ScoreDisplayLifeTime::OnJudgment( HoldNoteScore hns, TapNoteScore tns )
{
	if( LifeExhausted() )
		return;
	switch( hns )
	{
	case HNS_OK: PlayChange( "OK", PREFSMAN->m_fTimeMeterSecondsChangeOK ); break;
	case HNS_NG: PlayChange( "NG", PREFSMAN->m_fTimeMeterSecondsChangeNG ); break;
	default: FAIL_M( ssprintf( "ScoreDisplayLifeTime: hold result %i", hns ) );
	}
}

// Sets the text before playing the command, so the animation starts on the new value. A change of
// 1.5 reads "+1.5s" and -2 reads "-2.0s"; no change clears the text, but the command still plays.
void ScoreDisplayLifeTime::PlayChange( const CStdString &sCommand, float fDeltaLifeSecs )
{
	// -0.0 counts as no change.
	m_textDeltaSeconds.SetText( fDeltaLifeSecs == 0 ? CStdString() : ssprintf( "%+1.1fs", fDeltaLifeSecs ) );
	m_textDeltaSeconds.PlayCommand( sCommand );
}
