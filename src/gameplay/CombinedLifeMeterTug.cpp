/*
 * Draws one shared number, player 1's share of the tug, as two bars that meet at a separator. The
 * public ChangeLife overloads turn a judgment into a signed step from the preferences, and the
 * private one applies it to the game state. Update reads the number back each frame, so no copy is
 * kept here that could fall out of step.
 */
#include "core/global.h"
#include "gameplay/CombinedLifeMeterTug.h"
#include "actors/ActorUtil.h"
#include "config/PrefsManager.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "gamestate/GameState.h"
#include "themes/ThemeManager.h"
#include "themes/ThemeMetric.h"

namespace
{
ThemeMetric<float> METER_WIDTH( "CombinedLifeMeterTug", "MeterWidth" );
}

CombinedLifeMeterTug::CombinedLifeMeterTug()
{
	for( int i = 0; i < NUM_PLAYERS; ++i )
	{
		m_Stream[i].Load( THEME->GetPathG( ssprintf( "CombinedLifeMeterTug stream p%d", i + 1 ) ), METER_WIDTH,
			THEME->GetPathG( ssprintf( "CombinedLifeMeterTug tip p%d", i + 1 ) ) );
		AddChild( &m_Stream[i] );
	}
	// Player 2 fills from the right end.
	m_Stream[PLAYER_2].SetZoomX( -1 );

	m_pSeparator.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( "CombinedLifeMeterTug separator" ) ) ) );
	AddChild( m_pSeparator.get() );
	m_pFrame.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( "CombinedLifeMeterTug frame" ) ) ) );
	AddChild( m_pFrame.get() );
}

// Members are destroyed before the ActorFrame base, so the child list has to be emptied while they
// still exist.
CombinedLifeMeterTug::~CombinedLifeMeterTug()
{
	// The children are members.
	RemoveAllChildren();
}

void CombinedLifeMeterTug::Update( float fDelta )
{
	const float fPercentToShow = clamp( GAMESTATE->m_fTugLifePercentP1, 0.0f, 1.0f );
	m_Stream[PLAYER_1].SetFill( fPercentToShow );
	m_Stream[PLAYER_2].SetFill( 1 - fPercentToShow );
	// The meter is centred on x = 0: a width of 300 and a share of 0.75 put the separator at 225 -
	// 150 = 75.
	m_pSeparator->SetX( METER_WIDTH * fPercentToShow - METER_WIDTH / 2 );
	CombinedLifeMeter::Update( fDelta );
}

void CombinedLifeMeterTug::ChangeLife( PlayerNumber pn, TapNoteScore score )
{
	float fPercentToMove = 0;
	switch( score )
	{
	case TNS_MARVELOUS: fPercentToMove = PREFSMAN->m_fTugMeterPercentChangeMarvelous; break;
	case TNS_PERFECT: fPercentToMove = PREFSMAN->m_fTugMeterPercentChangePerfect; break;
	case TNS_GREAT: fPercentToMove = PREFSMAN->m_fTugMeterPercentChangeGreat; break;
	case TNS_GOOD: fPercentToMove = PREFSMAN->m_fTugMeterPercentChangeGood; break;
	case TNS_BOO: fPercentToMove = PREFSMAN->m_fTugMeterPercentChangeBoo; break;
	case TNS_MISS: fPercentToMove = PREFSMAN->m_fTugMeterPercentChangeMiss; break;
	case TNS_HIT_MINE: fPercentToMove = PREFSMAN->m_fTugMeterPercentChangeHitMine; break;
	default: FAIL_M( ssprintf( "CombinedLifeMeterTug: tap score %d", score ) );
	}
	ChangeLife( pn, fPercentToMove );
}

// Only the hold score picks the step; the tap score is left unnamed because it plays no part.
void CombinedLifeMeterTug::ChangeLife( PlayerNumber pn, HoldNoteScore score, TapNoteScore )
{
	float fPercentToMove = 0;
	switch( score )
	{
	case HNS_OK: fPercentToMove = PREFSMAN->m_fTugMeterPercentChangeOK; break;
	case HNS_NG: fPercentToMove = PREFSMAN->m_fTugMeterPercentChangeNG; break;
	default: FAIL_M( ssprintf( "CombinedLifeMeterTug: hold score %d", score ) );
	}
	ChangeLife( pn, fPercentToMove );
}

// A positive step is a gain for pn and a negative one a loss, whichever side pn plays on.
void CombinedLifeMeterTug::ChangeLife( PlayerNumber pn, float fPercentToMove )
{
	float &fTug = GAMESTATE->m_fTugLifePercentP1;
	if( PREFSMAN->m_bMercifulDrain && fPercentToMove < 0 )
	{
		float fShare = 0;
		switch( pn )
		{
		case PLAYER_1: fShare = fTug; break;
		case PLAYER_2: fShare = 1 - fTug; break;
		default: FAIL_M( ssprintf( "CombinedLifeMeterTug: player %d", pn ) );
		}
		// The stored share can lie outside 0 to 1. Unclamped, a share below -0.25 would make the
		// factor negative and turn a loss into a gain.
		fShare = clamp( fShare, 0.0f, 1.0f );
		// The smaller the share, the smaller the loss: at 0.25 the factor is 0.4, so -0.05 becomes
		// -0.02. At 0 a fifth of the loss remains, at 1 all of it.
		fPercentToMove *= 0.2f + 0.8f * fShare;
	}
	switch( pn )
	{
	case PLAYER_1: fTug += fPercentToMove; break;
	// The number is player 1's share, so player 2's gains lower it.
	case PLAYER_2: fTug -= fPercentToMove; break;
	default: FAIL_M( ssprintf( "CombinedLifeMeterTug: player %d", pn ) );
	}
}
