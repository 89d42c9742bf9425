/*
 * Builds a row from a bar and a text line named after its type, fills it from a record and darkens
 * it on demand. Load can be called again and again on the same row, while SetPercentGray only
 * stores the strength that the next draw uses.
 */
#include "core/global.h"
#include "widgets/WheelItemBase.h"
#include "display/RageTextureID.h"
#include "themes/ThemeManager.h"

WheelItemBase::WheelItemBase( const CStdString &sType )
{
	SetName( sType );
	TEXT_X.Load( sType, "TextX" );
	TEXT_Y.Load( sType, "TextY" );
	TEXT_ON_COMMAND.Load( sType, "TextOnCommand" );

	m_sprBar.Load( RageTextureID( THEME->GetPathG( sType + " bar" ) ) );
	m_sprBar.SetXY( 0, 0 );
	AddChild( &m_sprBar );
	m_pBar = &m_sprBar;

	m_text.LoadFromFont( THEME->GetPathF( sType + " text" ) );
	m_text.SetShadowLength( 0 );
	m_text.SetXY( TEXT_X, TEXT_Y );
	m_text.RunCommands( TEXT_ON_COMMAND );
	AddChild( &m_text );
}

WheelItemBase::~WheelItemBase() {}

void WheelItemBase::Load( const WheelItemBaseData *pWID )
{
	ASSERT( pWID != NULL );
	// Kept without ownership: the wheel has to reload the row before it next uses a record that
	// was deleted.
	m_pData = pWID;
	m_Type = pWID->m_Type;
	m_color = pWID->m_color;
	switch( pWID->m_Type )
	{
	case TYPE_GENERIC:
		m_text.SetText( pWID->m_sText );
		m_text.SetDiffuse( pWID->m_color );
		break;
	default:
		FAIL_M( ssprintf( "WheelItemBase shows generic records only, not type %d", (int) pWID->m_Type ) );
	}
}

void WheelItemBase::DrawPrimitives()
{
	ActorFrame::DrawPrimitives();
	if( m_pBar == nullptr || m_fPercentGray == 0 )
		return;

	// Draw the bar once more as a black glow; the bar's own colours come
	// back afterwards, or every later frame would draw it black.
	Actor::TweenState &s = m_pBar->DestTweenState();
	RageColor aDiffuse[4];
	for( int i = 0; i < 4; ++i )
		aDiffuse[i] = s.diffuse[i];
	const RageColor glow = s.glow;

	// With the diffuse fully transparent only the glow shows. At 0.5 it lays half-strength black
	// over the row, text included, as the children are already drawn.
	m_pBar->SetGlow( RageColor( 0, 0, 0, m_fPercentGray ) );
	m_pBar->SetDiffuse( RageColor( 0, 0, 0, 0 ) );
	m_pBar->Draw();

	Actor::TweenState &after = m_pBar->DestTweenState();
	for( int i = 0; i < 4; ++i )
		after.diffuse[i] = aDiffuse[i];
	after.glow = glow;
}
