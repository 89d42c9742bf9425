/*
 * Turns judgments into movements of a life value between 0 and 1 and shows that value as a bar. A
 * tap or hold score first becomes a raw change chosen by drain type and preferences; ChangeLife(
 * float ) then applies mercy, miss streak, regain window and difficulty, stores the result and
 * raises the failure flags at 0. AfterLifeChanged passes the new value to the stream, so the parts
 * must be loaded before it is first called. Update fades the layers and switches the danger glow,
 * while UpdateNonstopLifebar sets the difficulty that later changes use.
 */
#include "core/global.h"
#include "gameplay/LifeMeterBar.h"
#include "actors/ActorUtil.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/StatsManager.h"
#include "themes/ThemeManager.h"
#include "themes/ThemeMetric.h"
#include <cmath>

namespace
{
ThemeMetric<float> METER_WIDTH( "LifeMeterBar", "MeterWidth" );
ThemeMetric<float> METER_HEIGHT( "LifeMeterBar", "MeterHeight" );
ThemeMetric<float> DANGER_THRESHOLD( "LifeMeterBar", "DangerThreshold" );
ThemeMetric<int> NUM_CHAMBERS( "LifeMeterBar", "NumChambers" );
ThemeMetric<int> NUM_STRIPS( "LifeMeterBar", "NumStrips" );
ThemeMetric<float> INITIAL_VALUE( "LifeMeterBar", "InitialValue" );

// The outer switch in ChangeLife has no default, so this check is what stops an unknown drain type
// from passing as no change.
int DrainType()
{
	const int iDrain = GAMESTATE->m_SongOptions.m_DrainType;
	ASSERT( iDrain >= 0 && iDrain < SongOptions::NUM_DRAIN_TYPES );
	return iDrain;
}
}

// The owner gets raw pointers while parts keeps ownership, so an owner must drop its children
// before its parts are destroyed.
void LifeMeterBar::LoadParts( ActorFrame &owner, const CStdString &sGroup, float fWidth, float fHeight,
	int iNumStrips, int iNumChambers, Parts &parts )
{
	// The prefix reaches the stream layers and the frame but not the background: an extra stage
	// looks up "LifeMeterBar extra normal", for example.
	const CStdString sExtra = GAMESTATE->IsExtraStage() || GAMESTATE->IsExtraStage2() ? "extra " : "";

	parts.pBackground.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sGroup + " background" ) ) ) );
	parts.pBackground->SetName( "Background" );
	if( parts.pBackground->GetUnzoomedWidth() != 0 && parts.pBackground->GetUnzoomedHeight() != 0 )
		parts.pBackground->ZoomTo( fWidth, fHeight );
	owner.AddChild( parts.pBackground.get() );

	// The glow has no texture of its own: its size is the meter's.
	parts.quadDangerGlow.SetWidth( fWidth );
	parts.quadDangerGlow.SetHeight( fHeight );
	// The pulse follows the beat of the music, while Update turns the whole glow on and off
	// through its diffuse alpha.
	parts.quadDangerGlow.SetEffectDiffuseShift( 1, RageColor( 1, 0, 0, 0.8f ), RageColor( 1, 0, 0, 0 ) );
	parts.quadDangerGlow.SetEffectClock( CLOCK_BGM_BEAT );
	owner.AddChild( &parts.quadDangerGlow );

	parts.pStream.reset( new StreamDisplay );
	parts.pStream->Load( fWidth, fHeight, iNumStrips, iNumChambers,
		THEME->GetPathG( sGroup + " " + sExtra + "normal" ),
		THEME->GetPathG( sGroup + " " + sExtra + "hot" ),
		THEME->GetPathG( sGroup + " " + sExtra + "passing" ),
		THEME->GetMetricA( sGroup, "StreamNormalOnCommand" ),
		THEME->GetMetricA( sGroup, "StreamHotOnCommand" ),
		THEME->GetMetricA( sGroup, "StreamPassingOnCommand" ), sGroup );
	owner.AddChild( parts.pStream.get() );

	parts.pFrame.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sGroup + " " + sExtra + "frame" ) ) ) );
	parts.pFrame->SetName( "Frame" );
	owner.AddChild( parts.pFrame.get() );
}

LifeMeterBar::LifeMeterBar()
{
	// Outside normal drain life starts full, since good judgments gain nothing there that could
	// fill it later.
	m_fLifePercentage = DrainType() == SongOptions::DRAIN_NORMAL ? INITIAL_VALUE.GetValue() : 1.0f;
	m_fBaseLifeDifficulty = PREFSMAN->m_fLifeDifficultyScale;
	m_fLifeDifficulty = m_fBaseLifeDifficulty;
	m_iProgressiveLifebar = PREFSMAN->m_iProgressiveLifebar;
	LoadParts( *this, "LifeMeterBar", METER_WIDTH, METER_HEIGHT, NUM_STRIPS, NUM_CHAMBERS, m_Parts );
	AfterLifeChanged();
}

LifeMeterBar::~LifeMeterBar()
{
	// The children are members.
	RemoveAllChildren();
}

void LifeMeterBar::Load( PlayerNumber pn )
{
	LifeMeter::Load( pn );
}

void LifeMeterBar::ChangeLife( TapNoteScore score )
{
	const int iDrain = DrainType();
	float fDelta = 0;
	switch( iDrain )
	{
	case SongOptions::DRAIN_NORMAL:
		switch( score )
		{
		case TNS_MARVELOUS: fDelta = PREFSMAN->m_fLifeDeltaPercentChangeMarvelous; break;
		case TNS_PERFECT: fDelta = PREFSMAN->m_fLifeDeltaPercentChangePerfect; break;
		case TNS_GREAT: fDelta = PREFSMAN->m_fLifeDeltaPercentChangeGreat; break;
		case TNS_GOOD: fDelta = PREFSMAN->m_fLifeDeltaPercentChangeGood; break;
		// At full life a boo or miss costs a flat 0.1 in place of its preference; a mine keeps its
		// own figure.
		case TNS_BOO: fDelta = IsHot() ? -0.1f : PREFSMAN->m_fLifeDeltaPercentChangeBoo; break;
		case TNS_MISS: fDelta = IsHot() ? -0.1f : PREFSMAN->m_fLifeDeltaPercentChangeMiss; break;
		case TNS_HIT_MINE: fDelta = PREFSMAN->m_fLifeDeltaPercentChangeHitMine; break;
		default: FAIL_M( ssprintf( "LifeMeterBar: tap score %d", score ) );
		}
		break;
	case SongOptions::DRAIN_NO_RECOVER:
		switch( score )
		{
		case TNS_MARVELOUS: case TNS_PERFECT: case TNS_GREAT: case TNS_GOOD: fDelta = 0; break;
		case TNS_BOO: fDelta = PREFSMAN->m_fLifeDeltaPercentChangeBoo; break;
		case TNS_MISS: fDelta = PREFSMAN->m_fLifeDeltaPercentChangeMiss; break;
		case TNS_HIT_MINE: fDelta = PREFSMAN->m_fLifeDeltaPercentChangeHitMine; break;
		default: FAIL_M( ssprintf( "LifeMeterBar: tap score %d", score ) );
		}
		break;
	case SongOptions::DRAIN_SUDDEN_DEATH:
		switch( score )
		{
		case TNS_MARVELOUS: case TNS_PERFECT: case TNS_GREAT: fDelta = 0; break;
		case TNS_GOOD: case TNS_BOO: case TNS_MISS: case TNS_HIT_MINE: fDelta = -1; break;
		default: FAIL_M( ssprintf( "LifeMeterBar: tap score %d", score ) );
		}
		break;
	}
	ChangeLife( fDelta );
}

void LifeMeterBar::ChangeLife( HoldNoteScore score, TapNoteScore )
{
	const int iDrain = DrainType();
	float fDelta = 0;
	switch( score )
	{
	case HNS_OK:
		// A zero still goes through ChangeLife( float ), where it ends the miss streak and
		// shortens the regain window.
		fDelta = iDrain == SongOptions::DRAIN_NORMAL ? PREFSMAN->m_fLifeDeltaPercentChangeOK.Get() : 0.0f;
		break;
	case HNS_NG:
		if( iDrain == SongOptions::DRAIN_SUDDEN_DEATH )
			fDelta = -1;
		else if( iDrain == SongOptions::DRAIN_NORMAL && IsHot() )
			fDelta = -0.1f;
		else
			fDelta = PREFSMAN->m_fLifeDeltaPercentChangeNG;
		break;
	default:
		FAIL_M( ssprintf( "LifeMeterBar: hold score %d", score ) );
	}
	ChangeLife( fDelta );
}

void LifeMeterBar::ChangeLife( float fDeltaLife )
{
	// Products and sums in double, the life kept as float: the figures
	// themes and players have learned depend on that rounding.
	double fDelta = fDeltaLife;
	const double fLife = m_fLifePercentage;
	// The factor runs from 1 at full life down towards 0.5 at empty: at life 0.5 a loss of 0.08
	// becomes 0.06.
	if( PREFSMAN->m_bMercifulDrain && fDelta < 0 )
		fDelta *= 0.5 + 0.5 * fLife;

	if( fDelta >= 0 )
	{
		// A change of zero counts as a good step too. The window is lowered before it is tested,
		// so with 5 left the next four gains are cancelled and the fifth counts.
		m_iMissCombo = 0;
		m_iComboToRegainLife = std::max( m_iComboToRegainLife - 1, 0 );
		if( m_iComboToRegainLife > 0 )
			fDelta = 0;
	}
	else
	{
		// The streak is read before it grows, so the first loss is unscaled; at level 1 the third
		// in a row costs 1 + 0.125 * 2 = 1.25 times as much.
		fDelta *= 1 + 0.125 * m_iProgressiveLifebar * m_iMissCombo;
		++m_iMissCombo;
		// Each loss widens the window up to a cap: a step of 5 and a cap of 10 give 5, 10, 10. The
		// outer max keeps a longer window, such as one set by running empty, from being cut to
		// this cap.
		m_iComboToRegainLife = std::max( m_iComboToRegainLife,
			std::min( m_iComboToRegainLife + PREFSMAN->m_iRegenComboAfterMiss, PREFSMAN->m_iMaxRegenComboAfterMiss.Get() ) );
	}

	// A failed player's life stays put, though the streak and window above have already moved.
	if( PlayerStats().bFailed )
		fDelta = 0;

	// Sudden death skips the scaling so that a loss of 1 stays a full bar; a difficulty of 2 would
	// halve it.
	if( DrainType() != SongOptions::DRAIN_SUDDEN_DEATH )
	{
		// A difficulty that is not positive would turn every gain into a
		// loss or divide by zero; play at 1.0 instead.
		double fDifficulty = m_fLifeDifficulty;
		if( !( fDifficulty > 0 ) || !std::isfinite( fDifficulty ) )
		{
			WarnOnce( ssprintf( "Life difficulty %g is not above 0; using 1.0", fDifficulty ), "LIFE_DIFFICULTY" );
			fDifficulty = 1.0;
		}
		// A low difficulty works against the player both ways: at 0.5 a gain of 0.02 becomes 0.01
		// and a loss of 0.08 becomes 0.16.
		if( fDelta > 0 )
			fDelta *= fDifficulty;
		else
			fDelta /= fDifficulty;
	}

	const double fNewLife = fLife + fDelta;
	// Only the step from above 0 to 0 or below adds this window; further losses on an empty bar do
	// not add it again.
	if( fNewLife <= 0 && fLife > 0 )
		m_iComboToRegainLife = std::max( m_iComboToRegainLife,
			std::min( m_iComboToRegainLife + PREFSMAN->m_iRegenComboAfterFail, PREFSMAN->m_iMaxRegenComboAfterFail.Get() ) );

	m_fLifePercentage = clamp( (float) fNewLife, 0.0f, 1.0f );
	AfterLifeChanged();

	if( m_fLifePercentage <= 0 )
		LifeRanOut();
}

void LifeMeterBar::AfterLifeChanged()
{
	m_pStream->SetFillTarget( m_fLifePercentage );
}

// The comparison is strict, so life exactly at the threshold is not danger.
bool LifeMeterBar::IsInDanger() const { return DANGER_THRESHOLD > m_fLifePercentage; }
bool LifeMeterBar::IsHot() const { return m_fLifePercentage >= 1.0f; }
bool LifeMeterBar::IsFailing() const { return m_fLifePercentage <= 0; }

bool LifeMeterBar::IsPastPassmark() const
{
	// Guards the array index below for a meter that has no valid player number yet.
	if( m_PlayerNumber < 0 || m_PlayerNumber >= NUM_PLAYERS )
		return false;
	const float fPassmark = GAMESTATE->m_pPlayerState[m_PlayerNumber]->m_PlayerOptions.m_fPassmark;
	// A passmark of 0 or less switches the passing layer off.
	return fPassmark > 0 && m_fLifePercentage >= fPassmark;
}

void LifeMeterBar::SetLife( float fLife )
{
	if( std::isnan( fLife ) )
		return;
	m_fLifePercentage = clamp( fLife, 0.0f, 1.0f );
	AfterLifeChanged();
}

void LifeMeterBar::ForceFail()
{
	m_fLifePercentage = 0;
	AfterLifeChanged();
}

void LifeMeterBar::UpdateNonstopLifebar( int iCleared, int iTotal, int iProgressiveLifebarDifficulty )
{
	if( GAMESTATE->IsExtraStage() || GAMESTATE->IsExtraStage2() )
	{
		m_iProgressiveLifebar = 0;
		m_fLifeDifficulty = 1.0f;
		return;
	}

	// Integer division moves the level in whole steps that peak before the last song: with 5 songs
	// and a setting of 3, two cleared give 6 / 4 = 1 and four give 3. A single song gets the full
	// setting, which also avoids dividing by zero. The result is taken off the base difficulty, so
	// repeated calls do not add up.
	const int f = iTotal > 1 ? ( iCleared * iProgressiveLifebarDifficulty ) / ( iTotal - 1 ) : iProgressiveLifebarDifficulty;
	// In float, like the stored difficulty; at the default scale 3.0 some
	// reduced values land on a bin edge, and float decides which side.
	m_fLifeDifficulty = m_fBaseLifeDifficulty - 0.2f * f;
	if( m_fLifeDifficulty >= 0.4f )
		return;

	// The bins keep the difficulty positive, since ChangeLife would replace 0 or less by 1.0 and
	// so make play easier. A difficulty of -0.1 gives 1.9 / 0.2, cut to 9, hence TABLE[1] = 0.25.
	const int i = (int) ( ( 1.8f - m_fLifeDifficulty ) / 0.2f );
	// Below index 8 (difficulties from 0.2 up to 0.4) the harder end of the
	// table is the mildest value that still falls as the difficulty falls.
	static const float TABLE[8] = { 0.3f, 0.25f, 0.2f, 0.16f, 0.14f, 0.12f, 0.1f, 0.08f };
	if( i >= 16 )
		m_fLifeDifficulty = 0.04f;
	else if( i >= 8 )
		m_fLifeDifficulty = TABLE[i - 8];
	else
		m_fLifeDifficulty = TABLE[0];
}

void LifeMeterBar::Update( float fDeltaTime )
{
	LifeMeter::Update( fDeltaTime );

	// A rate of 2 per second makes a full fade last half a second, and the clamp holds it at
	// either end.
	m_fPassingAlpha = clamp( m_fPassingAlpha + ( IsPastPassmark() ? +2 : -2 ) * fDeltaTime, 0.0f, 1.0f );
	m_fHotAlpha = clamp( m_fHotAlpha + ( IsHot() ? +2 : -2 ) * fDeltaTime, 0.0f, 1.0f );
	m_pStream->SetPassingLayerAlpha( m_fPassingAlpha );
	m_pStream->SetHotLayerAlpha( m_fHotAlpha );

	const bool bDead = m_PlayerNumber >= 0 && m_PlayerNumber < NUM_PLAYERS && GAMESTATE->IsPlayerDead( m_PlayerNumber );
	m_quadDangerGlow.SetDiffuseAlpha( DANGER_THRESHOLD > m_fLifePercentage && !bDead ? 1.0f : 0.0f );
}
