/*
 * Builds a page of the options list from a handler's choices and keeps its texts, underlines and
 * cursor positions in step by index. Load comes first, as it stores the list and the theme class
 * that the rest relies on. SetFromHandler then lays out the page, after which SetTextFromHandler
 * and SetUnderlines can refresh it in place for the same handler. Both also look through a choice
 * that leads to another line, to show what is set there.
 */
#include "core/global.h"
#include "widgets/OptionListRow.h"
#include "actors/ActorUtil.h"
#include "display/RageTextureID.h"
#include "themes/ThemeManager.h"
#include "widgets/OptionRowHandler.h"
#include "widgets/OptionsList.h"

OptionListRow::~OptionListRow()
{
	// The vectors own the children and are destroyed before the ActorFrame base, which must not be
	// left with pointers to freed actors.
	RemoveAllChildren();
}

BitmapText *OptionListRow::MakeText()
{
	BitmapText *p = new BitmapText;
	p->LoadFromFont( THEME->GetPathF( m_sType + " normal" ) );
	p->SetName( "Text" );
	ActorUtil::LoadAllCommands( *p, m_sType );
	// Every text starts as the template did: "On" played.
	p->PlayCommand( "On" );
	p->FinishTweening();
	return p;
}

Actor *OptionListRow::MakeUnderline()
{
	Actor *p = ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( m_sType + " underline" ) ) );
	p->SetName( "Underline" );
	ActorUtil::LoadAllCommands( *p, m_sType );
	p->PlayCommand( "On" );
	p->FinishTweening();
	return p;
}

void OptionListRow::Load( OptionsList *pOptions, const CStdString &sType )
{
	m_pOptions = pOptions;
	m_sType = sType;
	ITEMS_SPACING_Y.Load( sType, "ItemsSpacingY" );

	m_Text.clear();
	m_Underlines.clear();
	// The templates, with "On" played: the others are made like them.
	m_Text.emplace_back( MakeText() );
	m_Underlines.emplace_back( MakeUnderline() );
}

void OptionListRow::SetFromHandler( const OptionRowHandler *pHandler )
{
	FinishTweening();
	// Detach before anything is rebuilt: the loop below frees the old underlines, which may still
	// be children of this frame.
	RemoveAllChildren();
	m_iNumItems = 0;
	m_Positions.clear();
	m_bUnderlineShown.clear();
	if( pHandler == nullptr )
		return;

	const OptionRowDefinition &def = m_pOptions->GetDef( pHandler );
	const int iNumChoices = (int) def.choices.size();
	// One text more than the choices, for "Exit". The vectors never shrink here, so after a longer
	// page they hold leftovers; m_iNumItems, not their size, tells what is shown.
	while( (int) m_Text.size() < iNumChoices + 1 )
		m_Text.emplace_back( MakeText() );
	while( (int) m_Underlines.size() < iNumChoices + 1 )
		m_Underlines.emplace_back( nullptr );

	for( int i = 0; i < iNumChoices; ++i )
	{
		// A fresh underline per page, so no tween of the last page's
		// underline carries over.
		m_Underlines[i].reset( MakeUnderline() );
		AddChild( m_Underlines[i].get() );
		AddChild( m_Text[i].get() );
	}
	SetTextFromHandler( pHandler );

	const int iMaxItemsBeforeSplit = THEME->GetMetricI( m_sType, "MaxItemsBeforeSplit" );
	const float fSplitWidth = THEME->GetMetricF( m_sType, "ItemsSplitWidth" );
	m_bItemsInTwoRows = iNumChoices > iMaxItemsBeforeSplit;

	float fY = 0;
	for( int i = 0; i < iNumChoices; ++i )
	{
		float fX = 0;
		if( m_bItemsInTwoRows )
			fX = ( i % 2 == 0 ) ? -fSplitWidth / 2 : +fSplitWidth / 2;
		m_Text[i]->SetXY( fX, fY );
		m_Underlines[i]->SetXY( fX, fY );
		m_Positions.emplace_back( fX, fY );
		m_Underlines[i]->PlayCommand( m_bItemsInTwoRows ? "SetTwoRows" : "SetOneRow" );

		const bool bLast = i == iNumChoices - 1;
		// In two columns a line ends after the right item or after the last one. With 5 choices
		// and a spacing of 20, the items sit at y 0, 0, 20, 20 and 40, and "Exit" at 60; in one
		// column "Exit" would be at 100.
		if( !m_bItemsInTwoRows || i % 2 == 1 || bLast )
			fY += ITEMS_SPACING_Y;
	}

	BitmapText &exit = *m_Text[iNumChoices];
	exit.SetText( "Exit" );
	exit.SetXY( 0, fY );
	m_Positions.emplace_back( 0.0f, fY );
	AddChild( &exit );
	m_iNumItems = iNumChoices + 1;
	// "Exit" has a position but no underline, so this is one shorter than m_Positions.
	m_bUnderlineShown.assign( iNumChoices, false );
}

// Needs a text for each choice, so the page must already have been laid out for this handler. A
// choice that leads to a direct row gets that row's value added, as in "Speed: 2x"; other choices
// keep their plain name.
void OptionListRow::SetTextFromHandler( const OptionRowHandler *pHandler )
{
	ASSERT( pHandler != nullptr );
	const OptionRowDefinition &def = m_pOptions->GetDef( pHandler );
	for( unsigned i = 0; i < def.choices.size(); ++i )
	{
		CStdString sText = def.choices[i];
		const CStdString sDest = pHandler->GetScreen( i );
		const OptionRowHandler *pTarget = sDest.empty() ? nullptr : m_pOptions->GetHandler( sDest );
		if( pTarget && m_pOptions->IsDirectRow( sDest ) )
		{
			const OptionRowDefinition &target = m_pOptions->GetDef( pTarget );
			// A line left without a selection shows no value.
			const int iSel = target.selectType == SELECT_ONE ? m_pOptions->GetOneSelection( sDest, true ) : -1;
			if( iSel >= 0 && iSel < (int) target.choices.size() )
				sText += ": " + target.choices[iSel];
		}
		m_Text[i]->SetText( sText );
	}
}

void OptionListRow::SetUnderlines( const std::vector<bool> &aSelections, const OptionRowHandler *pHandler )
{
	const OptionRowDefinition &def = m_pOptions->GetDef( pHandler );
	// The second bound keeps the loop within the choices laid out by SetFromHandler.
	for( unsigned i = 0; i < def.choices.size() && i < m_bUnderlineShown.size(); ++i )
	{
		// A choice missing from a shorter aSelections counts as not selected. What the sub-menu
		// holds can only add to this, not clear it.
		bool bSelected = i < aSelections.size() && aSelections[i];
		const CStdString sDest = pHandler->GetScreen( i );
		const OptionRowHandler *pTarget = sDest.empty() ? nullptr : m_pOptions->GetHandler( sDest );
		if( pTarget )
		{
			// A sub-menu counts as set when it holds anything but its
			// first choice.
			const OptionRowDefinition &target = m_pOptions->GetDef( pTarget );
			if( target.selectType == SELECT_ONE )
				bSelected |= m_pOptions->GetOneSelection( sDest, true ) > 0;
			else if( target.selectType == SELECT_MULTIPLE )
			{
				// Here any selected entry counts, the first one included.
				const std::vector<bool> &v = m_pOptions->GetSelections( sDest );
				bSelected |= std::find( v.begin(), v.end(), true ) != v.end();
			}
		}
		m_bUnderlineShown[i] = bSelected;
		m_Underlines[i]->PlayCommand( bSelected ? "Show" : "Hide" );
	}
}

void OptionListRow::PositionCursor( Actor *pCursor, int iSelection )
{
	// Played before the position is set, so that a tween the command starts can carry the cursor
	// to its new place. It also plays when the selection is out of range, as on an empty page,
	// where the cursor gets no new position.
	pCursor->PlayCommand( m_bItemsInTwoRows ? "PositionTwoRows" : "PositionOneRow" );
	if( iSelection < 0 || iSelection >= (int) m_Positions.size() )
		return;
	pCursor->SetXY( m_Positions[iSelection].first, m_Positions[iSelection].second );
}
