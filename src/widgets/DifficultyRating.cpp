/*
 * Keeps ten icons and shows a count by making the first ones opaque and the rest transparent. The
 * icons are not added as children of the frame, so DrawPrimitives and Update pass on to them by
 * hand. A centred SetOrientation depends on whether the lit count is odd or even, so SetLitCount
 * has to come first, and the placing must be repeated when the count changes.
 */
#include "core/global.h"
#include "widgets/DifficultyRating.h"
#include "themes/ThemeManager.h"

DifficultyRating::DifficultyRating()
{
	for( int i = 0; i < m_iMaxElements; ++i )
	{
		std::unique_ptr<Sprite> p( new Sprite );
		p->Load( THEME->GetPathG( "DifficultyRating icon" ) );
		p->SetDiffuse( RageColor( 1, 1, 1, 0 ) );
		m_apIcons.push_back( std::move( p ) );
	}
}

DifficultyRating::~DifficultyRating() {}

void DifficultyRating::DrawPrimitives()
{
	for( const std::unique_ptr<Sprite> &p: m_apIcons )
		p->Draw();
}

void DifficultyRating::Update( float fDeltaTime )
{
	ActorFrame::Update( fDeltaTime );
	for( const std::unique_ptr<Sprite> &p: m_apIcons )
		p->Update( fDeltaTime );
}

void DifficultyRating::SetLitCount( int iLit )
{
	m_iLit = iLit;
	for( int i = 0; i < (int) m_apIcons.size(); ++i )
		m_apIcons[i]->SetDiffuse( RageColor( 1, 1, 1, i < iLit ? 1.0f : 0.0f ) );
}

void DifficultyRating::SetOrientation( int iOrientation )
{
	SetOrientation( iOrientation, THEME->GetMetricF( "ScreenEz2SelectMusic", "DifficultyRatingSpacing" ) );
}

void DifficultyRating::SetOrientation( int iOrientation, float fSpacing )
{
	const int iNum = (int) m_apIcons.size();
	if( iOrientation == 0 )
	{
		for( int i = 0; i < iNum; ++i )
			m_apIcons[i]->SetX( fSpacing * i );
		return;
	}
	if( m_iLit % 2 != 0 )
	{
		// 0, +s, -s, +2s, -2s ...
		for( int i = 0; i < iNum; ++i )
		{
			const int iStep = ( i + 1 ) / 2;
			m_apIcons[i]->SetX( ( i % 2 ? 1 : -1 ) * fSpacing * iStep );
		}
		return;
	}
	// Even: the first pair straddles the centre at +0.5 and -0.5, each later
	// pair (spacing + 0.5) further out.
	for( int i = 0; i < iNum; ++i )
	{
		// With a spacing of 20, icons 0 and 1 stand at 0.5 and -0.5, icons 2 and 3 at 21 and -21.
		const int iPair = i / 2;
		const float fOffset = 0.5f + ( fSpacing + 0.5f ) * iPair;
		m_apIcons[i]->SetX( i % 2 == 0 ? fOffset : -fOffset );
	}
}
