/*
 * Builds rows of label and value texts with two arrow sprites, places them from one metrics group
 * and adds them to a parent by pointer. Load has to run first: it stores the group name that
 * MoveArrowsToRow reads again, and the actors have to stay alive for as long as the parent uses
 * them.
 */
#include "core/global.h"
#include "editor/EditSelectorRows.h"
#include "core/RageUtil.h"
#include "themes/ThemeManager.h"

void EditSelectorRows::Load( ActorFrame *pParent, const CStdString &sGroup, const std::vector<CStdString> &asLabels )
{
	m_sGroup = sGroup;
	for( int i = 0; i < 2; ++i )
	{
		m_sprArrows[i].Load( THEME->GetPath( EC_GRAPHICS, sGroup, i == 0 ? "left" : "right" ) );
		m_sprArrows[i].SetX( THEME->GetMetricF( sGroup, ssprintf( "Arrows%dX", i + 1 ) ) );
		pParent->AddChild( &m_sprArrows[i] );
	}
	// Sized once: the parent keeps pointers to the texts.
	m_textLabel.resize( asLabels.size() );
	m_textValue.resize( asLabels.size() );
	for( size_t r = 0; r < asLabels.size(); ++r )
	{
		// Indices count from 0 but metric names from 1, so r = 0 reads "Row1Y" and "RowValue1X".
		const float fY = THEME->GetMetricF( sGroup, ssprintf( "Row%dY", int( r + 1 ) ) );
		m_textLabel[r].LoadFromFont( THEME->GetPath( EC_FONTS, "Common", "title" ) );
		m_textLabel[r].SetXY( THEME->GetMetricF( sGroup, "RowLabelsX" ), fY );
		m_textLabel[r].SetHorizAlign( align_left );
		m_textLabel[r].SetZoom( 0.7f );
		m_textLabel[r].SetText( asLabels[r] );
		pParent->AddChild( &m_textLabel[r] );
		m_textValue[r].LoadFromFont( THEME->GetPath( EC_FONTS, "Common", "normal" ) );
		m_textValue[r].SetXY( THEME->GetMetricF( sGroup, ssprintf( "RowValue%dX", int( r + 1 ) ) ), fY );
		m_textValue[r].SetZoom( 0.6f );
		pParent->AddChild( &m_textValue[r] );
	}
}

void EditSelectorRows::MoveArrowsToRow( int iRow )
{
	// The same metric placed the row's texts in Load, so the arrows line up with them.
	const float fY = THEME->GetMetricF( m_sGroup, ssprintf( "Row%dY", iRow + 1 ) );
	for( Sprite &s: m_sprArrows )
		s.SetY( fY );
}

void EditSelectorRows::SetArrows( bool bCanLeft, bool bCanRight )
{
	const bool ab[2] = { bCanLeft, bCanRight };
	for( int i = 0; i < 2; ++i )
	{
		m_sprArrows[i].SetDiffuse( ab[i] ? RageColor( 1, 1, 1, 1 ) : RageColor( 0.2f, 0.2f, 0.2f, 1 ) );
		m_sprArrows[i].EnableAnimation( ab[i] );
	}
}
