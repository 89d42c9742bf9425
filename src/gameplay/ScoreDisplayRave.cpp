/*
 * Draws the super meter as stacked sprites whose right side is cropped away according to the
 * level. The constructor fixes the stacking of base, meters, overlay and number, and Init loads
 * the frames that depend on the player. Update splits the meter value into a whole level and a
 * fraction, and m_iLastLevel remembers which sprite to empty when the level changes.
 */
#include "core/global.h"
#include "gameplay/ScoreDisplayRave.h"
#include "actors/ActorUtil.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "gamestate/PlayerState.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cmath>

namespace
{
const char *const GROUP = "ScoreDisplayRave";
const int CROP_RIGHT = 2;
}

ScoreDisplayRave::ScoreDisplayRave()
{
	LOG->Trace( "ScoreDisplayRave::ScoreDisplayRave()" );
	SetName( GROUP );
	AddChild( &m_sprFrameBase );
	for( int i = 0; i < NUM_LEVELS; ++i )
	{
		m_sprMeter[i].Load( THEME->GetPathG( ssprintf( "ScoreDisplayRave stream level%d", i + 1 ) ) );
		// A right crop of 1 hides the whole sprite, so all levels start empty.
		m_sprMeter[i].SetCrop( CROP_RIGHT, 1 );
		AddChild( &m_sprMeter[i] );
	}
	AddChild( &m_sprFrameOverlay );
	m_textLevel.LoadFromFont( THEME->GetPathF( "ScoreDisplayRave level" ) );
	m_textLevel.SetText( "1" );
	AddChild( &m_textLevel );
}

void ScoreDisplayRave::Init( const PlayerState *pPlayerState )
{
	ScoreDisplay::Init( pPlayerState );
	const int p = pPlayerState->m_PlayerNumber + 1;
	m_sprFrameBase.Load( THEME->GetPathG( ssprintf( "ScoreDisplayRave frame base p%d", p ) ) );
	m_sprFrameOverlay.Load( THEME->GetPathG( ssprintf( "ScoreDisplayRave frame overlay p%d", p ) ) );
	for( Sprite &s: m_sprMeter )
	{
		s.SetName( ssprintf( "MeterP%d", p ) );
		ActorUtil::RunOnCommand( s, GROUP );
	}
	m_textLevel.SetName( ssprintf( "LevelP%d", p ) );
	ActorUtil::RunOnCommand( m_textLevel, GROUP );
}

void ScoreDisplayRave::Update( float fDeltaTime )
{
	ScoreDisplay::Update( fDeltaTime );
	if( m_pPlayerState == nullptr )
		return;
	// The score keeper keeps it in [0, 3); a stray value must not index past
	// the three meters.
	float fLevel = m_pPlayerState->m_fSuperMeter;
	// Clamping would let a NaN through, and converting that to an index is undefined.
	if( !std::isfinite( fLevel ) )
		fLevel = 0;
	// The upper bound stays just under 3: a value of 3.0 becomes 2.9999, hence level index 2 and
	// an almost full meter.
	fLevel = std::clamp( fLevel, 0.0f, float( NUM_LEVELS ) - 0.0001f );
	const int iLevel = int( fLevel );
	if( iLevel != m_iLastLevel )
	{
		m_sprMeter[m_iLastLevel].SetCrop( CROP_RIGHT, 1 );
		m_iLastLevel = iLevel;
		m_textLevel.SetText( ssprintf( "%d", iLevel + 1 ) );
	}
	// A value of 1.25 gives index 1 and a crop of 0.75, so the second meter is a quarter full and
	// the text reads "2".
	m_sprMeter[iLevel].SetCrop( CROP_RIGHT, 1 - ( fLevel - iLevel ) );
}
