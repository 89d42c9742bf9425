/*
 * Builds a bar from three sprites that share one sheet and differ only in the frame shown. Load
 * must come first, and only once; Set then picks the player's frames and SetBarWidth stretches the
 * middle and moves the ends.
 */
#include "core/global.h"
#include "widgets/OptionsCursor.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "themes/ThemeManager.h"

OptionsCursor::OptionsCursor() {}

OptionsCursor::~OptionsCursor() {}

void OptionsCursor::Load( const CStdString &sClassName, Element elem )
{
	ASSERT( m_SubActors.empty() );
	const CStdString sPath = THEME->GetPath( EC_GRAPHICS, sClassName, ssprintf( "%s 3x2", elem == cursor ? "cursor" : "underline" ) );
	// The middle first, so the ends draw over it.
	for( Sprite *p: { &m_sprMiddle, &m_sprLeft, &m_sprRight } )
	{
		p->Load( RageTextureID( sPath ) );
		// The frames are pieces of the bar, not an animation, so they must not advance by
		// themselves.
		p->EnableAnimation( false );
		AddChild( p );
	}
	Set( PLAYER_1 );
}

void OptionsCursor::Set( PlayerNumber pn )
{
	int iBase = 0;
	switch( pn )
	{
	case PLAYER_1: iBase = 0; break;
	case PLAYER_2: iBase = 3; break;
	default: ASSERT( 0 );
	}
	// Player 2 starts at frame 3 and so uses frames 3, 4 and 5.
	m_sprLeft.SetState( iBase + 0 );
	m_sprMiddle.SetState( iBase + 1 );
	m_sprRight.SetState( iBase + 2 );
}

void OptionsCursor::StopTweening()
{
	ActorFrame::StopTweening();
	for( Sprite *p: { &m_sprLeft, &m_sprMiddle, &m_sprRight } )
		p->StopTweening();
}

void OptionsCursor::BeginTweening( float fSeconds )
{
	ActorFrame::BeginTweening( fSeconds );
	for( Sprite *p: { &m_sprLeft, &m_sprMiddle, &m_sprRight } )
		p->BeginTweening( fSeconds );
}

void OptionsCursor::SetBarWidth( int iWidth )
{
	if( iWidth > 0 && iWidth % 2 == 1 )
		++iWidth;
	// All frames of the sheet have the same size, so the left end's width is also the middle's
	// unzoomed width. With ends of 20 and a width of 101, the width becomes 102, the middle zooms
	// by 5.1 and the ends sit at -61 and 61.
	const float fEndWidth = m_sprLeft.GetUnzoomedWidth();
	if( fEndWidth > 0 )
		m_sprMiddle.SetZoomX( iWidth / fEndWidth );
	const int iHalf = iWidth / 2;
	m_sprLeft.SetX( -iHalf - fEndWidth / 2 );
	m_sprRight.SetX( iHalf + fEndWidth / 2 );
}
