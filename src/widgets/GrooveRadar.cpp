/*
 * Draws each player's radar values as a pentagon that turns, zooms and morphs apart from its
 * labels. The outer frame owns the labels and runs the entry and exit tweens, while the nested
 * value map owns the base graphic and the values. A new chart goes through ShowSteps to
 * SetTargets, which sets the start and end of a blend; UpdateInternal advances it. GetRimPoint
 * turns the blended values into positions, and DrawPrimitives builds both the fill and the outline
 * from them.
 */
#include "core/global.h"
#include "widgets/GrooveRadar.h"
#include "charts/RadarValues.h"
#include "charts/Steps.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "themes/ThemeManager.h"
#include "themes/ThemeMetric.h"
#include <algorithm>

namespace
{
ThemeMetric<apActorCommands> LABEL_ON_COMMAND( "GrooveRadar", "LabelOnCommand" );
ThemeMetric<float> LABEL_ON_DELAY( "GrooveRadar", "LabelOnDelay" );
ThemeMetric<apActorCommands> LABEL_ON_COMMAND_POST_DELAY( "GrooveRadar", "LabelOnCommandPostDelay" );

float LabelOffsetX( int i ) { return THEME->GetMetricF( "GrooveRadar", ssprintf( "Label%dOffsetX", i + 1 ) ); }
float LabelOffsetY( int i ) { return THEME->GetMetricF( "GrooveRadar", ssprintf( "Label%dOffsetY", i + 1 ) ); }
}

GrooveRadar::GrooveRadar()
{
	// Added before the labels, so that they are drawn over the pentagons.
	AddChild( &m_GrooveRadarValueMap );
	for( int i = 0; i < NUM_SHOWN_RADAR_CATEGORIES; ++i )
	{
		Sprite &s = m_sprRadarLabels[i];
		s.Load( THEME->GetPathG( "GrooveRadar labels 1x5" ) );
		s.EnableAnimation( false );
		// The labels are frames of one graphic, in category order; with animation off each sprite
		// stays on its own frame.
		s.SetState( i );
		s.SetXY( LabelOffsetX( i ), LabelOffsetY( i ) );
		AddChild( &s );
	}
}

GrooveRadar::~GrooveRadar() {}

void GrooveRadar::PlayTweenOn()
{
	for( int i = 0; i < NUM_SHOWN_RADAR_CATEGORIES; ++i )
	{
		Sprite &s = m_sprRadarLabels[i];
		// Returns the label to its place first, since an earlier run of the commands may have
		// moved it.
		s.SetX( LabelOffsetX( i ) );
		s.RunCommands( LABEL_ON_COMMAND );
		// A pause that staggers the labels.
		s.BeginTweening( LABEL_ON_DELAY * i );
		s.RunCommands( LABEL_ON_COMMAND_POST_DELAY );
	}
	m_GrooveRadarValueMap.SetZoom( 0.5f );
	// Values set before BeginTweening apply at once and those set after it are the goal, so the
	// map makes two full turns while growing from half to full size in 0.6 s.
	m_GrooveRadarValueMap.SetRotationZ( 720 );
	m_GrooveRadarValueMap.BeginTweening( 0.6f );
	m_GrooveRadarValueMap.SetZoom( 1 );
	m_GrooveRadarValueMap.SetRotationZ( 0 );
}

void GrooveRadar::PlayTweenOff()
{
	for( Sprite &s: m_sprRadarLabels )
	{
		// Drops whatever is left of the entry tween, so the fade starts now instead of queueing
		// behind it.
		s.StopTweening();
		s.BeginTweening( 0.2f );
		s.SetGlow( RageColor( 1, 1, 1, 0 ) );
		s.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
	}
	m_GrooveRadarValueMap.BeginTweening( 0.6f );
	m_GrooveRadarValueMap.SetRotationZ( 720 );
	m_GrooveRadarValueMap.SetZoom( 0 );
}

GrooveRadar::GrooveRadarValueMap::GrooveRadarValueMap()
{
	m_sprRadarBase.Load( THEME->GetPathG( "GrooveRadar base" ) );
	AddChild( &m_sprRadarBase );
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_bValuesVisible[p] = false;
		m_PercentTowardNew[p] = 0;
		std::fill( m_fValuesNew[p], m_fValuesNew[p] + NUM_SHOWN_RADAR_CATEGORIES, 0.0f );
		std::fill( m_fValuesOld[p], m_fValuesOld[p] + NUM_SHOWN_RADAR_CATEGORIES, 0.0f );
	}
}

void GrooveRadar::GrooveRadarValueMap::SetTargets( PlayerNumber pn, const float fValues[NUM_SHOWN_RADAR_CATEGORIES] )
{
	for( int c = 0; c < NUM_SHOWN_RADAR_CATEGORIES; ++c )
	{
		// The blend as it stands becomes the new start, which has to be worked out before the
		// percentage is reset. Half way from 0.2 to 0.6 the pentagon shows 0.4, and the next morph
		// sets out from there.
		const float fShown = ( 1 - m_PercentTowardNew[pn] ) * m_fValuesOld[pn][c] + m_PercentTowardNew[pn] * m_fValuesNew[pn][c];
		m_fValuesOld[pn][c] = fShown;
		// An unknown value (-1) would put its point beyond the centre.
		m_fValuesNew[pn][c] = std::max( fValues[c], 0.0f );
	}
	// A pentagon already shown morphs from what it shows; a new one shows at once.
	m_PercentTowardNew[pn] = m_bValuesVisible[pn] ? 0.0f : 1.0f;
	m_bValuesVisible[pn] = true;
}

void GrooveRadar::GrooveRadarValueMap::ShowSteps( PlayerNumber pn, const Steps *pSteps )
{
	if( pSteps == nullptr )
	{
		// Being hidden also means that the next chart appears at once, without a morph from the
		// old values.
		m_bValuesVisible[pn] = false;
		return;
	}
	const RadarValues &rv = pSteps->GetOriginal()->GetRadarValues();
	float fValues[NUM_SHOWN_RADAR_CATEGORIES];
	for( int c = 0; c < NUM_SHOWN_RADAR_CATEGORIES; ++c )
		fValues[c] = rv[RadarCategory( c )];
	SetTargets( pn, fValues );
}

void GrooveRadar::GrooveRadarValueMap::SetValues( PlayerNumber pn, const float fValues[NUM_SHOWN_RADAR_CATEGORIES] )
{
	SetTargets( pn, fValues );
}

void GrooveRadar::GrooveRadarValueMap::UpdateInternal( float fDeltaTime )
{
	ActorFrame::UpdateInternal( fDeltaTime );
	// Four per second, so a blend takes a quarter of a second. The percentage also runs on for a
	// hidden player.
	for( float &f: m_PercentTowardNew )
		f = std::min( f + 4 * fDeltaTime, 1.0f );
}

float GrooveRadar::GrooveRadarValueMap::GetRadius() const
{
	// Slightly more than half the base's height: a base 100 high gives a radius of 55. The base's
	// zoom is included.
	return m_sprRadarBase.GetZoomedHeight() / 2.0f * 1.1f;
}

RageVector2 GrooveRadar::GrooveRadarValueMap::GetRimPoint( PlayerNumber pn, int i ) const
{
	const int c = i % NUM_SHOWN_RADAR_CATEGORIES;
	const float f = m_PercentTowardNew[pn];
	const float fValue = m_fValuesOld[pn][c] * ( 1 - f ) + m_fValuesNew[pn][c] * f;
	// A fifth of a turn per category, starting straight up; 0.07 keeps a
	// zero value off the centre.
	const float fDistFromCenter = ( fValue + 0.07f ) * GetRadius();
	// Point 0 lies at a quarter turn, and the negated sine puts it at the top because y grows
	// downwards. Point 1 is at 162 degrees, up and to the left, so the categories run
	// anticlockwise. Point 5 takes category 0 again, one full turn on.
	const float fRotation = i * 2 * PI / NUM_SHOWN_RADAR_CATEGORIES + PI / 2;
	return RageVector2( RageFastCos( fRotation ) * fDistFromCenter, -RageFastSin( fRotation ) * fDistFromCenter );
}

void GrooveRadar::GrooveRadarValueMap::DrawPrimitives()
{
	ActorFrame::DrawPrimitives();

	DISPLAY->ClearAllTextures();
	DISPLAY->SetTextureModeModulate();
	RageColorVertex v[NUM_SHOWN_RADAR_CATEGORIES + 2];

	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		if( !m_bValuesVisible[p] )
			continue;
		const RageColor color = THEME->GetMetricC( "Common", ssprintf( "ColorP%d", p + 1 ) );
		RageColor fill = color;
		fill.a = 0.5f;

		v[0] = RageColorVertex();
		v[0].c = fill;
		for( int i = 0; i < NUM_SHOWN_RADAR_CATEGORIES + 1; ++i )
		{
			const RageVector2 pt = GetRimPoint( (PlayerNumber) p, i );
			v[i + 1] = RageColorVertex();
			v[i + 1].p = RageVector3( pt.x, pt.y, 0 );
			v[i + 1].c = fill;
		}
		// The fan is the hub in v[0] and six rim points, the last of which repeats the first to
		// close the fifth triangle.
		DISPLAY->DrawFan( v, NUM_SHOWN_RADAR_CATEGORIES + 2 );

		for( int i = 0; i < NUM_SHOWN_RADAR_CATEGORIES + 1; ++i )
		{
			// Shifts the rim points down over the hub, which the outline does not need. Going
			// upwards is essential, as each point is read before it is overwritten.
			v[i] = v[i + 1];
			v[i].c = color;
		}
		DISPLAY->DrawLineStrip( v, NUM_SHOWN_RADAR_CATEGORIES + 1, 2 );
	}
}
