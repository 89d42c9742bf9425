/*
 * Counts whole lives and shows them as a battery frame plus a number. A bad judgment takes one
 * life, keeps the count from before it and starts a blink, which Update plays by switching between
 * the two counts. OnSongEnded gives lives back up to the starting number. Failure rests on the
 * statistics flag set by LifeRanOut, which also stops later judgments and song ends from changing
 * the count.
 */
#include "core/global.h"
#include "gameplay/LifeMeterBattery.h"
#include "charts/Steps.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/StatsManager.h"
#include "themes/ThemeManager.h"
#include <climits>
#include <cmath>

LifeMeterBattery::LifeMeterBattery()
{
	m_iLivesLeft = GAMESTATE->m_SongOptions.m_iBatteryLives;
	m_iTrailingLivesLeft = m_iLivesLeft;
	m_soundGainLife.Load( THEME->GetPathS( "LifeMeterBattery gain" ) );
	m_soundLoseLife.Load( THEME->GetPathS( "LifeMeterBattery lose" ) );
}

LifeMeterBattery::~LifeMeterBattery()
{
	// The children are members.
	RemoveAllChildren();
}

void LifeMeterBattery::Load( PlayerNumber pn )
{
	// Comes first, because PlayerStats below asserts a stored player number.
	LifeMeter::Load( pn );
	const bool bPlayerEnabled = GAMESTATE->IsPlayerEnabled( pn );

	m_sprFrame.Load( THEME->GetPathG( "LifeMeterBattery frame" ) );
	AddChild( &m_sprFrame );

	m_sprBattery.Load( THEME->GetPathG( "LifeMeterBattery lives 1x4" ) );
	m_sprBattery.EnableAnimation( false );
	if( bPlayerEnabled )
		AddChild( &m_sprBattery );

	m_textNumLives.LoadFromFont( THEME->GetPathF( "LifeMeterBattery lives" ) );
	m_textNumLives.SetDiffuse( RageColor( 1, 1, 1, 1 ) );
	m_textNumLives.SetShadowLength( 0 );
	if( bPlayerEnabled )
		AddChild( &m_textNumLives );

	// Player 2 gets the mirror image: graphics flipped, battery and number at x 92 instead of -92.
	const float fSide = pn == PLAYER_2 ? -1.0f : 1.0f;
	m_sprFrame.SetZoomX( fSide );
	m_sprBattery.SetZoomX( fSide );
	m_textNumLives.SetX( 92 * -fSide );
	m_textNumLives.SetY( 2 );
	m_sprBattery.SetX( 92 * -fSide );

	if( bPlayerEnabled )
	{
		m_Percent.Load( pn, &PlayerStats(), "LifeMeterBattery Percent", true );
		AddChild( &m_Percent );
	}
	Refresh();
}

bool LifeMeterBattery::ShowsBattery() const
{
	for( const Actor *p: m_SubActors )
		if( p == &m_sprBattery )
			return true;
	return false;
}

void LifeMeterBattery::Refresh()
{
	// One to four lives use frames 0 to 3 and no number. Above that the frame stays at 3 and the
	// text gives one less than the count, so 6 lives show "x5".
	if( m_iLivesLeft <= 4 )
	{
		m_textNumLives.SetText( "" );
		m_sprBattery.SetState( std::max( m_iLivesLeft - 1, 0 ) );
	}
	else
	{
		m_textNumLives.SetText( ssprintf( "x%d", m_iLivesLeft - 1 ) );
		m_sprBattery.SetState( 3 );
	}
}

void LifeMeterBattery::ChangeLife( TapNoteScore score )
{
	if( PlayerStats().bLifeExhausted )
		return;

	switch( score )
	{
	case TNS_MARVELOUS:
	case TNS_PERFECT:
	case TNS_GREAT:
		break;
	case TNS_GOOD:
	case TNS_BOO:
	case TNS_MISS:
	case TNS_HIT_MINE:
		m_iTrailingLivesLeft = m_iLivesLeft;
		--m_iLivesLeft;
		m_soundLoseLife.Play();
		// Setters after BeginTweening give the tween's target, so the number jumps to 1.5 and
		// shrinks back over 0.15 s.
		m_textNumLives.SetZoom( 1.5f );
		m_textNumLives.BeginTweening( 0.15f, TWEEN_LINEAR );
		m_textNumLives.SetZoom( 1.0f );
		Refresh();
		m_fBatteryBlinkTime = 1.2f;
		break;
	default:
		FAIL_M( ssprintf( "LifeMeterBattery: tap score %d", score ) );
	}
	if( m_iLivesLeft == 0 )
		LifeRanOut();
}

void LifeMeterBattery::ChangeLife( HoldNoteScore score, TapNoteScore )
{
	switch( score )
	{
	case HNS_OK: break;
	// Going through the tap version gives a dropped hold the same cost, sound, blink and failure
	// check as a miss.
	case HNS_NG: ChangeLife( TNS_MISS ); break;
	default: FAIL_M( ssprintf( "LifeMeterBattery: hold score %d", score ) );
	}
}

void LifeMeterBattery::OnSongEnded()
{
	if( PlayerStats().bLifeExhausted )
		return;

	const int iBatteryLives = GAMESTATE->m_SongOptions.m_iBatteryLives;
	if( m_iLivesLeft < iBatteryLives )
	{
		m_iTrailingLivesLeft = m_iLivesLeft;
		const Steps *pSteps = GAMESTATE->m_pCurSteps[m_PlayerNumber];
		// GetMeter reads a generated chart's original.
		m_iLivesLeft += pSteps && pSteps->GetMeter() >= 8 ? 2 : 1;
		// With 4 starting lives and 3 left, a chart of meter 8 gives 3 + 2 = 5, cut to 4.
		m_iLivesLeft = std::min( m_iLivesLeft, iBatteryLives );
		m_soundGainLife.Play();
	}
	Refresh();
}

bool LifeMeterBattery::IsFailing() const
{
	return PlayerStats().bLifeExhausted;
}

float LifeMeterBattery::GetLife() const
{
	const int iBatteryLives = GAMESTATE->m_SongOptions.m_iBatteryLives;
	// Avoids dividing by zero when the option is set to no lives.
	if( iBatteryLives == 0 )
		return 1.0f;
	return float( m_iLivesLeft ) / iBatteryLives;
}

void LifeMeterBattery::SetLife( float fLife )
{
	// A script's number: half up, saturated to the int range.
	if( std::isnan( fLife ) )
		fLife = 0;
	const double f = floor( double( fLife ) + 0.5 );
	// The bounds are tested first because converting a double outside the int range is undefined.
	m_iLivesLeft = f >= INT_MAX ? INT_MAX : f <= INT_MIN ? INT_MIN : (int) f;
}

void LifeMeterBattery::ForceFail()
{
	m_iLivesLeft = 0;
	Refresh();
	// Without the flag a forced fail would never count as failing.
	LifeRanOut();
}

void LifeMeterBattery::Update( float fDeltaTime )
{
	LifeMeter::Update( fDeltaTime );

	int iNumToShow = m_iLivesLeft;
	if( m_fBatteryBlinkTime > 0 )
	{
		m_fBatteryBlinkTime -= fDeltaTime;
		// The shown count changes every 1/15 s: with 1.0 s left, 15 is odd and the current count
		// shows; with 0.95 s left, 14 is even and the earlier one shows.
		const int iAlternate = int( m_fBatteryBlinkTime * 15 ) % 2;
		iNumToShow = iAlternate == 0 ? m_iTrailingLivesLeft : m_iLivesLeft;
	}
	else
		m_fBatteryBlinkTime = 0;
	m_sprBattery.SetState( clamp( iNumToShow - 1, 0, 3 ) );
}
