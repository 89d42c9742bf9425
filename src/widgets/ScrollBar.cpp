/*
 * Maps a range of a circular list onto a bar centred on y = 0. The height given to SetBarHeight
 * places the caps and, through GetContentHeight, fixes the span in which SetPercentage stretches
 * the thumb pieces. A new height does not restretch the thumb, so SetPercentage has to follow it.
 */
#include "core/global.h"
#include "widgets/ScrollBar.h"
#include "core/RageLog.h"
#include "display/RageTextureID.h"
#include "themes/ThemeManager.h"
#include <cmath>

ScrollBar::ScrollBar()
{
	const CStdString sParts = THEME->GetPathG( "ScrollBar parts 1x3" );
	const CStdString sThumb = THEME->GetPathG( "ScrollBar thumb" );
	Sprite *aParts[3] = { &m_sprTop, &m_sprMiddle, &m_sprBottom };
	for( int i = 0; i < 3; ++i )
	{
		aParts[i]->Load( RageTextureID( sParts ) );
		aParts[i]->EnableAnimation( false );
		aParts[i]->SetState( i );
	}
	for( Sprite *p: { &m_sprScrollThumbPart1, &m_sprScrollThumbPart2 } )
	{
		p->Load( RageTextureID( sThumb ) );
		p->EnableAnimation( false );
	}
	for( Sprite *p: { &m_sprMiddle, &m_sprScrollThumbPart1, &m_sprScrollThumbPart2, &m_sprTop, &m_sprBottom } )
		AddChild( p );
	SetBarHeight( 100 );
}

ScrollBar::~ScrollBar() {}

void ScrollBar::SetBarHeight( int iHeight )
{
	m_iBarHeight = iHeight;
	// A new height may warn once more; without the flag, repeated SetPercentage calls would fill
	// the log.
	m_bWarnedNoContent = false;
	if( m_sprMiddle.GetUnzoomedHeight() != 0 )
		m_sprMiddle.SetZoomY( iHeight / m_sprMiddle.GetUnzoomedHeight() );
	m_sprTop.SetY( -iHeight / 2.0f );
	m_sprBottom.SetY( +iHeight / 2.0f );
	m_sprScrollThumbPart1.SetY( 0 );
	m_sprScrollThumbPart2.SetY( 0 );
}

int ScrollBar::GetContentHeight() const
{
	// The caps are centred on the bar's ends, so half of each covers the bar: height 100 with caps
	// 20 high leaves 80.
	return (int) ( m_iBarHeight - ( m_sprTop.GetUnzoomedHeight() / 2 + m_sprBottom.GetUnzoomedHeight() / 2 ) );
}

namespace
{
// Into [0, 1) for any finite value; what is not a number shows the top.
float WrapFraction( float f )
{
	if( !std::isfinite( f ) )
		return 0;
	// Floor rounds down, so 1.25 gives 0.25 and -0.25 gives 0.75.
	return f - std::floor( f );
}

void StretchPiece( Sprite &s, float fTop, float fBottom )
{
	const float w = s.GetUnzoomedWidth() / 2;
	s.StretchTo( RectF( -w, fTop, w, fBottom ) );
}
}

void ScrollBar::SetPercentage( float fStart, float fEnd )
{
	const int iContent = GetContentHeight();
	// A bar no taller than its caps leaves the thumb nowhere to go (and a
	// negative height would draw it upside down): show none.
	const bool bShowThumb = iContent > 0;
	m_sprScrollThumbPart1.SetVisible( bShowThumb );
	m_sprScrollThumbPart2.SetVisible( bShowThumb );
	if( !bShowThumb )
	{
		if( !m_bWarnedNoContent )
			LOG->Warn( "ScrollBar: \"ScrollBarHeight\" %d leaves no room for the thumb between the caps; no thumb is drawn", m_iBarHeight );
		m_bWarnedNoContent = true;
		return;
	}

	const float fHalf = iContent / 2.0f;
	// With a content height of 80, the range 0.9 to 1.1 gives s = 0.9 and e = 0.1, so it wraps:
	// the pieces cover -40..-32 and 32..40. The whole list, 0 to 1, gives s = e = 0, and the
	// second piece fills the bar.
	const float s = WrapFraction( fStart + 1 ), e = WrapFraction( fEnd + 1 );
	auto Pos = [&]( float f ) { return -fHalf + f * iContent; };
	if( e > s )
	{
		StretchPiece( m_sprScrollThumbPart1, Pos( s ), Pos( e ) );
		StretchPiece( m_sprScrollThumbPart2, 0, 0 );
	}
	else
	{
		StretchPiece( m_sprScrollThumbPart1, -fHalf, Pos( e ) );
		StretchPiece( m_sprScrollThumbPart2, Pos( s ), +fHalf );
	}
}
