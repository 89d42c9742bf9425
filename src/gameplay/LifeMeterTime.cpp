/*
 * Keeps life as seconds worked out from three totals: seconds gained from course entries, seconds
 * lost, and the stage clock. Nothing is counted down here; GetLifeSeconds subtracts afresh at each
 * call. OnLoadSong adds to the first total, judgments change the second, and Update publishes the
 * remainder, checks for failure and drives the bar. Once LifeRanOut has set its flag, new songs
 * and judgments leave the totals alone.
 */
#include "core/global.h"
#include "gameplay/LifeMeterTime.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/StatsManager.h"
#include "songs/Course.h"
#include "themes/ThemeManager.h"
#include "themes/ThemeMetric.h"

namespace
{
ThemeMetric<float> METER_WIDTH( "LifeMeterTime", "MeterWidth" );
ThemeMetric<float> METER_HEIGHT( "LifeMeterTime", "MeterHeight" );
ThemeMetric<float> DANGER_THRESHOLD( "LifeMeterTime", "DangerThreshold" );
ThemeMetric<int> NUM_CHAMBERS( "LifeMeterTime", "NumChambers" );
ThemeMetric<int> NUM_STRIPS( "LifeMeterTime", "NumStrips" );

const float FULL_LIFE_SECONDS = 90;
}

LifeMeterTime::LifeMeterTime() {}

LifeMeterTime::~LifeMeterTime()
{
	// The children are members.
	RemoveAllChildren();
}

void LifeMeterTime::Load( PlayerNumber pn )
{
	LifeMeter::Load( pn );
	// Reuses the bar meter's parts with this meter's own theme group and metrics, after the player
	// number is stored.
	LifeMeterBar::LoadParts( *this, "LifeMeterTime", METER_WIDTH, METER_HEIGHT, NUM_STRIPS, NUM_CHAMBERS, m_Parts );
	m_soundGainLife.Load( THEME->GetPathS( "LifeMeterTime GainLife" ) );
}

void LifeMeterTime::OnLoadSong()
{
	if( PlayerStats().bLifeExhausted )
		return;

	// "lifetime" is a song option too: regular play without a course gains
	// nothing rather than stopping the game.
	const Course *pCourse = GAMESTATE->m_pCurCourse;
	if( pCourse == nullptr )
	{
		WarnOnce( "The time life meter needs a course to gain seconds from", "LIFE_METER_TIME_NO_COURSE" );
		// Leaves m_bSongLoaded false, which keeps the clock check in Update from failing the
		// player.
		return;
	}
	const int iIndex = GAMESTATE->GetCourseSongIndex();
	// An index outside the course's entries adds nothing, yet the clock check still starts below.
	if( iIndex >= 0 && iIndex < (int) pCourse->m_vEntries.size() )
		m_fLifeTotalGainedSeconds += pCourse->m_vEntries[iIndex].m_fGainSeconds;
	m_bSongLoaded = true;
	// The first song's seconds arrive without the sound.
	if( iIndex > 0 )
		m_soundGainLife.Play();
}

void LifeMeterTime::ChangeLife( TapNoteScore score )
{
	if( PlayerStats().bLifeExhausted )
		return;
	float fSeconds = 0;
	switch( score )
	{
	case TNS_MARVELOUS: fSeconds = PREFSMAN->m_fTimeMeterSecondsChangeMarvelous; break;
	case TNS_PERFECT: fSeconds = PREFSMAN->m_fTimeMeterSecondsChangePerfect; break;
	case TNS_GREAT: fSeconds = PREFSMAN->m_fTimeMeterSecondsChangeGreat; break;
	case TNS_GOOD: fSeconds = PREFSMAN->m_fTimeMeterSecondsChangeGood; break;
	case TNS_BOO: fSeconds = PREFSMAN->m_fTimeMeterSecondsChangeBoo; break;
	case TNS_MISS: fSeconds = PREFSMAN->m_fTimeMeterSecondsChangeMiss; break;
	case TNS_HIT_MINE: fSeconds = PREFSMAN->m_fTimeMeterSecondsChangeHitMine; break;
	default: FAIL_M( ssprintf( "LifeMeterTime: tap score %d", score ) );
	}
	// The preferences are signed: a positive value adds life and a negative one takes it.
	SubtractSeconds( fSeconds );
}

void LifeMeterTime::ChangeLife( HoldNoteScore score, TapNoteScore )
{
	if( PlayerStats().bLifeExhausted )
		return;
	float fSeconds = 0;
	switch( score )
	{
	case HNS_OK: fSeconds = PREFSMAN->m_fTimeMeterSecondsChangeOK; break;
	case HNS_NG: fSeconds = PREFSMAN->m_fTimeMeterSecondsChangeNG; break;
	default: FAIL_M( ssprintf( "LifeMeterTime: hold score %d", score ) );
	}
	SubtractSeconds( fSeconds );
}

void LifeMeterTime::SubtractSeconds( float fSeconds )
{
	// A gain lowers the lost total, which may pass below 0: +2 s turns a loss of 1 into -1.
	m_fLifeTotalLostSeconds -= fSeconds;
	if( GetLifeSeconds() <= 0 )
		LifeRanOut();
}

float LifeMeterTime::GetLifeSeconds() const
{
	// With 120 gained, 5 lost and 40 on the clock, 75 seconds remain.
	return m_fLifeTotalGainedSeconds - ( m_fLifeTotalLostSeconds + STATSMAN->m_CurStageStats.fGameplaySeconds );
}

bool LifeMeterTime::IsFailing() const
{
	return PlayerStats().bLifeExhausted;
}

float LifeMeterTime::GetLife() const
{
	// 75 seconds give about 0.83; 135 seconds are clamped to 1.
	return clamp( GetLifeSeconds() / FULL_LIFE_SECONDS, 0.0f, 1.0f );
}

void LifeMeterTime::ForceFail()
{
	// Makes the remainder -100 less the clock, so it is below 0 however much was gained.
	m_fLifeTotalLostSeconds = m_fLifeTotalGainedSeconds + 100;
	// Without the flag a forced fail would never count as failing.
	LifeRanOut();
}

void LifeMeterTime::Update( float fDeltaTime )
{
	const float fSeconds = GetLifeSeconds();
	// The published figure stops at 0, while the failure check uses the unclamped one.
	PlayerStats().fLifeRemainingSeconds = std::max( 0.0f, fSeconds );
	// The clock runs out in breaks and after the last note too, not only
	// when a judgment comes.
	if( m_bSongLoaded && fSeconds <= 0 )
		LifeRanOut();

	LifeMeter::Update( fDeltaTime );

	m_Parts.pStream->SetFillTarget( GetLife() );
	// Both extra layers stay hidden, since this meter is never hot and has no passmark test.
	m_Parts.pStream->SetPassingLayerAlpha( 0 );
	m_Parts.pStream->SetHotLayerAlpha( 0 );

	const bool bDead = GAMESTATE->IsPlayerDead( m_PlayerNumber );
	// Tests the fill the stream reports rather than GetLife, so the glow goes with the bar on
	// screen.
	m_Parts.quadDangerGlow.SetDiffuseAlpha( DANGER_THRESHOLD > m_Parts.pStream->GetShownFill() && !bDead ? 1.0f : 0.0f );
}
