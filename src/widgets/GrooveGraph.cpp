/*
 * Shows how a song's radar values compare between difficulties, blending the heights when the song
 * changes. The constructor takes colours, positions and visibility from the theme. ShowSong
 * collects the values by difficulty and regroups them, so that each Mountain receives one category
 * across all difficulties. The Mountain then runs its own blend and draws from it, using a colour
 * table that all graphs share.
 */
#include "core/global.h"
#include "widgets/GrooveGraph.h"
#include "charts/RadarValues.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include "themes/ThemeManager.h"
#include "themes/ThemeMetric.h"
#include <algorithm>

namespace
{
ThemeMetric<float> MOUNTAIN_WIDTH( "GrooveGraph", "MountainWidth" );
ThemeMetric<float> MOUNTAIN_HEIGHT( "GrooveGraph", "MountainHeight" );
// Read at every construction, not on theme change.
RageColor g_DifficultyColors[NUM_DIFFICULTIES];
}

GrooveGraph::GrooveGraph()
{
	for( int d = 0; d < NUM_DIFFICULTIES; ++d )
		g_DifficultyColors[d] = THEME->GetMetricC( "GrooveGraph", Capitalize( DifficultyToString( Difficulty( d ) ) ) + "Color" );

	m_sprBase.Load( THEME->GetPathG( "GrooveGraph base" ) );
	AddChild( &m_sprBase );

	for( int c = 0; c < NUM_SHOWN_RADAR_CATEGORIES; ++c )
	{
		const CStdString sName = Capitalize( RadarCategoryToString( RadarCategory( c ) ) );
		m_bShown[c] = THEME->GetMetricB( "GrooveGraph", "Show" + sName );
		if( !m_bShown[c] )
			continue;
		// A category that is not shown is not added as a child, so the frame neither updates nor
		// draws it, though ShowSong still hands it values.
		m_Mountains[c].SetXY( THEME->GetMetricF( "GrooveGraph", sName + "X" ), THEME->GetMetricF( "GrooveGraph", "MountainsBaseY" ) );
		AddChild( &m_Mountains[c] );
	}
}

GrooveGraph::~GrooveGraph() {}

void GrooveGraph::ShowSong( const Song *pSong )
{
	RadarValues rv[NUM_DIFFICULTIES];
	for( int d = 0; d < NUM_DIFFICULTIES; ++d )
	{
		// The -1 stays wherever there is no song or no chart. A null song is skipped before the
		// style is read; with a song, a current style has to be set.
		for( float &f: rv[d].m_fValues )
			f = -1;
		if( pSong == nullptr )
			continue;
		const Steps *pSteps = pSong->GetOneSteps( GAMESTATE->GetCurrentStyle()->m_StepsType, Difficulty( d ) );
		if( pSteps )
			rv[d] = pSteps->GetOriginal()->GetRadarValues();
	}
	for( int c = 0; c < NUM_SHOWN_RADAR_CATEGORIES; ++c )
	{
		float fValues[NUM_DIFFICULTIES];
		for( int d = 0; d < NUM_DIFFICULTIES; ++d )
			fValues[d] = rv[d][RadarCategory( c )];
		m_Mountains[c].SetValues( fValues );
	}
}

GrooveGraph::Mountain::Mountain()
{
	std::fill( m_fValuesNew, m_fValuesNew + NUM_DIFFICULTIES, 0.0f );
	std::fill( m_fValuesOld, m_fValuesOld + NUM_DIFFICULTIES, 0.0f );
}

void GrooveGraph::Mountain::SetValues( const float fValues[NUM_DIFFICULTIES] )
{
	m_fPercentTowardNew = 0;
	// Saves the previous target before the next line overwrites it.
	std::copy( m_fValuesNew, m_fValuesNew + NUM_DIFFICULTIES, m_fValuesOld );
	std::copy( fValues, fValues + NUM_DIFFICULTIES, m_fValuesNew );
}

float GrooveGraph::Mountain::GetValue( Difficulty dc ) const
{
	return m_fValuesOld[dc] + ( m_fValuesNew[dc] - m_fValuesOld[dc] ) * m_fPercentTowardNew;
}

void GrooveGraph::Mountain::UpdateInternal( float fDeltaTime )
{
	Actor::UpdateInternal( fDeltaTime );
	// The factor 4 makes a blend last a quarter of a second.
	m_fPercentTowardNew = std::clamp( m_fPercentTowardNew + fDeltaTime * 4, 0.0f, 1.0f );
}

void GrooveGraph::Mountain::DrawPrimitives()
{
	DISPLAY->ClearAllTextures();
	DISPLAY->SetTextureModeModulate();

	const float fWidth = MOUNTAIN_WIDTH;
	RageColorVertex v[4];
	// Runs from back to front, so difficulty 0 is drawn last and v still holds its triangle for
	// the outline.
	for( int d = NUM_DIFFICULTIES - 1; d >= 0; --d )
	{
		// With y growing downwards, a value of 0.5 at a mountain height of 100 puts the tip at
		// -50, and a value of -1 puts it at +100.
		const float fHeight = MOUNTAIN_HEIGHT * GetValue( Difficulty( d ) );
		for( RageColorVertex &x: v )
		{
			x = RageColorVertex();
			x.c = g_DifficultyColors[d];
		}
		v[0].p = RageVector3( -fWidth / 2, 0, 0 );
		v[1].p = RageVector3( +fWidth / 2, 0, 0 );
		v[2].p = RageVector3( 0, -fHeight, 0 );
		DISPLAY->DrawFan( v, 3 ); // one triangle
	}
	// The outline of the front (Beginner) triangle.
	v[3] = v[0];
	DISPLAY->DrawLineStrip( v, 4, 2 );
}
