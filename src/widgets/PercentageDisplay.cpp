#include "core/global.h"
#include "widgets/PercentageDisplay.h"
#include "actors/ActorUtil.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerOptions.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/PlayerState.h"
#include "themes/LuaArgs.h"
#include "themes/LuaManager.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cmath>

namespace
{
// A theme's field width is a handful of characters; keep printf and the
// cut's interval sane whatever the metric says.
int ClampWidth( int i ) { return std::clamp( i, 1, 40 ); }
}

CStdString FormatPercentScore( double f, int iTotalSize, int iDecimalPlaces )
{
	iTotalSize = ClampWidth( iTotalSize );
	iDecimalPlaces = std::clamp( iDecimalPlaces, 0, 30 );
	const double fInterval = std::pow( 0.1, iTotalSize - 1 );
	// 1.0 stored as 0.99999999 must not fall below its true value.
	f += 0.000001;
	// Cut in floating point: f / interval passes the int range at width 11.
	f = std::trunc( f / fInterval ) * fInterval;
	return ssprintf( "%*.*f%%", iTotalSize, iDecimalPlaces, f * 100 );
}

CStdString FormatPercentScore( float fPercentDancePoints )
{
	return FormatPercentScore( double( fPercentDancePoints ), THEME->GetMetricI( "PercentageDisplay", "PercentTotalSize" ),
		THEME->GetMetricI( "PercentageDisplay", "PercentDecimalPlaces" ) );
}

PercentageDisplay::PercentageDisplay() {}

bool PercentageDisplay::UsesRemainder() const
{
	return !PREFSMAN->m_bDancePointsForOni && PERCENT_USE_REMAINDER;
}

void PercentageDisplay::Load( PlayerNumber pn, const PlayerStageStats *pSource, const CStdString &sMetricsGroup, bool bAutoRefresh )
{
	m_PlayerNumber = pn;
	m_pSource = pSource;
	m_bAutoRefresh = bAutoRefresh;
	m_iLastActual = m_iLastPossible = -1;
	DANCE_POINT_DIGITS.Load( sMetricsGroup, "DancePointsDigits" );
	PERCENT_USE_REMAINDER.Load( sMetricsGroup, "PercentUseRemainder" );
	APPLY_SCORE_DISPLAY_OPTIONS.Load( sMetricsGroup, "ApplyScoreDisplayOptions" );

	m_textPercent.SetName( ssprintf( PREFSMAN->m_bDancePointsForOni ? "DancePointsP%i" : "PercentP%i", pn + 1 ) );
	m_textPercent.LoadFromFont( THEME->GetPathF( sMetricsGroup + " text" ) );
	ActorUtil::SetXYAndOnCommand( &m_textPercent, sMetricsGroup );
	AddChild( &m_textPercent );

	if( UsesRemainder() )
	{
		m_textPercentRemainder.SetName( ssprintf( "PercentRemainderP%d", pn + 1 ) );
		m_textPercentRemainder.LoadFromFont( THEME->GetPathF( sMetricsGroup + " remainder" ) );
		ActorUtil::SetXYAndOnCommand( &m_textPercentRemainder, sMetricsGroup );
		m_textPercentRemainder.SetText( "456" );
		AddChild( &m_textPercentRemainder );
	}
	Refresh();
}

void PercentageDisplay::Update( float fDeltaTime )
{
	ActorFrame::Update( fDeltaTime );
	if( m_bAutoRefresh )
		Refresh();
}

void PercentageDisplay::TurnOff()
{
	m_textPercent.PlayCommand( "Off" );
	if( UsesRemainder() )
		m_textPercentRemainder.PlayCommand( "Off" );
}

void PercentageDisplay::Refresh()
{
	if( m_pSource == nullptr )
		return;
	const int iActual = m_pSource->iActualDancePoints, iCurPossible = m_pSource->iCurPossibleDancePoints;
	if( iActual == m_iLastActual && iCurPossible == m_iLastPossible )
		return;
	m_iLastActual = iActual;
	m_iLastPossible = iCurPossible;

	if( PREFSMAN->m_bDancePointsForOni )
	{
		m_textPercent.SetText( ssprintf( "%*d", ClampWidth( DANCE_POINT_DIGITS ), std::max( iActual, 0 ) ) );
		return;
	}

	float fPercent = m_pSource->GetPercentDancePoints();
	const float fCurMax = m_pSource->GetCurMaxPercentDancePoints();
	if( APPLY_SCORE_DISPLAY_OPTIONS && m_PlayerNumber >= 0 && m_PlayerNumber < NUM_PLAYERS )
	{
		switch( GAMESTATE->m_pPlayerState[m_PlayerNumber]->m_CurrentPlayerOptions.m_ScoreDisplay )
		{
		case PlayerOptions::SCORING_SUBTRACT: fPercent = 1.0f - ( fCurMax - fPercent ); break;
		case PlayerOptions::SCORING_AVERAGE: fPercent = fCurMax == 0 ? 0 : fPercent / fCurMax; break;
		default: break;
		}
	}
	if( iActual <= iCurPossible )
		fPercent = std::clamp( fPercent, 0.0f, 1.0f );

	if( PERCENT_USE_REMAINDER )
	{
		const double x = double( fPercent ) * 100;
		// Saturating: points above the possible ones leave p unclamped.
		m_textPercent.SetText( ssprintf( "%2d", Actor::LuaNumberToInt( x ) ) );
		m_textPercentRemainder.SetText( ssprintf( ".%01d%%", Actor::LuaNumberToInt( std::fmod( std::trunc( x * 10 ), 10.0 ) ) ) );
		return;
	}
	CStdString s = FormatPercentScore( fPercent );
	s.Replace( "-", "x" );
	m_textPercent.SetText( s );
}

namespace
{
int LuaFormatPercentScore( lua_State *L )
{
	const double f = LuaArgs::Finite( L, 1 );
	const CStdString s = FormatPercentScore( f, THEME->GetMetricI( "PercentageDisplay", "PercentTotalSize" ),
		THEME->GetMetricI( "PercentageDisplay", "PercentDecimalPlaces" ) );
	lua_pushstring( L, s.c_str() );
	return 1;
}
const LuaFunction g_FormatPercentScore( "FormatPercentScore", LuaFormatPercentScore );
}
