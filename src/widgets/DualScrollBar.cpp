/*
 * Shows two players' positions on one track, each thumb made of two cropped sprites that are
 * shown, hidden and moved together. Load puts both thumbs at the top using the current bar height,
 * so SetBarHeight belongs before it; a later height takes effect at the next MoveThumb.
 */
#include "core/global.h"
#include "widgets/DualScrollBar.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "themes/ThemeManager.h"

DualScrollBar::DualScrollBar() {}
DualScrollBar::~DualScrollBar() {}

void DualScrollBar::Load( const CStdString &sMetricsGroup )
{
	for( Sprite *a: { m_sprScrollThumbUnderHalf, m_sprScrollThumbOverHalf } )
		for( int pn = 0; pn < NUM_PLAYERS; ++pn )
		{
			a[pn].SetName( ssprintf( "ThumbP%i", pn + 1 ) );
			a[pn].Load( THEME->GetPathG( sMetricsGroup + ssprintf( " thumb p%i", pn + 1 ) ) );
			AddChild( &a[pn] );
		}

	// Each player's outer half is drawn last.
	m_sprScrollThumbUnderHalf[PLAYER_1].SetCrop( 0, .5f );
	m_sprScrollThumbOverHalf[PLAYER_1].SetCrop( 2, .5f );
	m_sprScrollThumbUnderHalf[PLAYER_2].SetCrop( 2, .5f );
	m_sprScrollThumbOverHalf[PLAYER_2].SetCrop( 0, .5f );

	for( int pn = 0; pn < NUM_PLAYERS; ++pn )
		MoveThumb( (PlayerNumber) pn, 0 );
	FinishTweening();
}

void DualScrollBar::ShowPlayerThumb( PlayerNumber pn, bool bShow )
{
	m_sprScrollThumbUnderHalf[pn].SetVisible( bShow );
	m_sprScrollThumbOverHalf[pn].SetVisible( bShow );
}

void DualScrollBar::MoveThumb( PlayerNumber pn, float fPercent )
{
	// Half the thumb's height is kept free at each end so that it stays within the track: with a
	// bar of 100 and a thumb of 20, y runs from -40 to 40, and 0.25 gives -20.
	const float fBottom = m_fBarHeight / 2 - m_sprScrollThumbUnderHalf[pn].GetZoomedHeight() / 2;
	const float fTop = -fBottom;
	for( Sprite *p: { &m_sprScrollThumbUnderHalf[pn], &m_sprScrollThumbOverHalf[pn] } )
	{
		p->StopTweening();
		p->BeginTweening( m_fBarTime );
		p->SetY( SCALE( fPercent, 0.0f, 1.0f, fTop, fBottom ) );
	}
}
