/*
 * Builds the rows of one menu, pages through them and passes the focus along a chain of such
 * menus. Load must come first, as it creates the actors and metrics the rest uses; SetChoices then
 * replaces the rows and starts at the first one. Input turns a button into a move through
 * MoveSelection, which either selects a neighbouring row or reports that the focus should leave,
 * and Input then hands the focus over. Selection, page and indicator flags change together with
 * the commands played on the actors.
 */
#include "core/global.h"
#include "widgets/LinkedOptionsMenu.h"
#include "actors/ActorUtil.h"
#include "core/RageException.h"
#include "display/RageTextureID.h"
#include "engine/ScreenManager.h"
#include "themes/ThemeManager.h"
#include <cmath>

// The frame holds plain pointers to its children. The page and the indicators are declared after
// m_Frame and so destroyed before it, which is why they are detached first.
LinkedOptionsMenu::~LinkedOptionsMenu()
{
	m_Frame.RemoveAllChildren();
	RemoveAllChildren();
}

void LinkedOptionsMenu::Load( LinkedOptionsMenu *pLeft, LinkedOptionsMenu *pRight )
{
	const CStdString sName = GetName();
	// Loading again (a theme reload) starts from an empty frame.
	m_Frame.RemoveAllChildren();
	RemoveAllChildren();
	m_Rows.clear();
	m_pLineHighlight.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sName + " line highlight" ) ) ) );

	m_Frame.SetName( "Frame" );
	AddChild( &m_Frame );

	m_soundChangeRow.Load( THEME->GetPathS( sName + " move row" ) );
	m_soundSwitchMenu.Load( THEME->GetPathS( sName + " switch menu" ) );

	m_pPage.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sName + " page" ) ) ) );
	m_Frame.AddChild( m_pPage.get() );

	// The cursor style of the option screens, in the first player's frames.
	m_Cursor.SetName( "Cursor" );
	m_Cursor.RemoveAllChildren();
	m_Cursor.Load( sName, OptionsCursor::cursor );
	m_Cursor.Set( PLAYER_1 );
	ActorUtil::LoadAllCommands( m_Cursor, sName );
	m_Frame.AddChild( &m_Cursor );
	m_Cursor.PlayCommand( "On" );

	m_pIndicatorUp.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sName + " indicator up" ) ) ) );
	m_pIndicatorUp->SetName( "IndicatorUp" );
	m_pIndicatorDown.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sName + " indicator down" ) ) ) );
	m_pIndicatorDown->SetName( "IndicatorDown" );
	for( Actor *p: { m_pIndicatorUp.get(), m_pIndicatorDown.get() } )
	{
		ActorUtil::LoadAllCommands( *p, sName );
		m_Frame.AddChild( p );
		p->PlayCommand( "On" );
	}

	m_iCurrentSelection = -1;
	m_iCurPage = 0;
	m_bIndicatorUpShown = m_bIndicatorDownShown = false;
	m_bFocus = false;
	m_pLeftMenu = pLeft;
	m_pRightMenu = pRight;

	ROW_OFFSET_X.Load( sName, "RowOffsetX" );
	ROW_OFFSET_Y.Load( sName, "RowOffsetY" );
	ROW_SPACING_Y.Load( sName, "RowSpacingY" );
	CURSOR_OFFSET_X.Load( sName, "CursorOffsetX" );
	MENU_WRAPPING.Load( sName, "MenuWrapping" );
	ROWS_PER_PAGE.Load( sName, "RowsPerPage" );
	// Pages of no rows cannot be shown: a theme error, named here.
	if( ROWS_PER_PAGE <= 0 )
		RageFatalError( "%s::RowsPerPage is %d; it must be 1 or more", sName.c_str(), ROWS_PER_PAGE.GetValue() );

	ActorUtil::LoadAllCommands( m_Frame, sName );
	m_Frame.PlayCommand( "On" );
	// There are no rows at this point; the call is for its TweenOff commands, which follow the
	// "On" commands above and leave cursor and indicators off until SetChoices.
	ClearRows();
}

void LinkedOptionsMenu::ClearRows()
{
	m_Cursor.PlayCommand( "TweenOff" );
	m_pIndicatorUp->PlayCommand( "TweenOff" );
	m_pIndicatorDown->PlayCommand( "TweenOff" );
	m_bIndicatorUpShown = m_bIndicatorDownShown = false;
	for( auto &p: m_Rows )
	{
		p->PlayCommand( "Off" );
		// The frame must let go of a row before m_Rows.clear() deletes it.
		m_Frame.RemoveChild( p.get() );
	}
	m_Rows.clear();
}

int LinkedOptionsMenu::GetNumPages() const
{
	const int iRows = (int) m_Rows.size();
	// Rounds up, so a part-filled last page counts: 7 rows at 3 per page give ( 7 + 2 ) / 3 = 3
	// pages, and no rows give 0.
	return ( iRows + ROWS_PER_PAGE - 1 ) / ROWS_PER_PAGE;
}

void LinkedOptionsMenu::SetChoices( const std::vector<CStdString> &asChoices )
{
	ClearRows();
	const int R = ROWS_PER_PAGE;
	for( unsigned i = 0; i < asChoices.size(); ++i )
	{
		BitmapText *p = new BitmapText;
		m_Rows.emplace_back( p );
		p->LoadFromFont( THEME->GetPathF( GetName() + " menutext" ) );
		p->SetName( "Row" );
		ActorUtil::LoadAllCommands( *p, GetName() );
		// Rows of all pages share the same places: at 3 per page, row 4 sits in slot 1, just where
		// row 1 does. Only the "TweenOn" and "TweenOff" commands tell the pages apart.
		p->SetXY( ROW_OFFSET_X, ROW_OFFSET_Y + ( i % R ) * ROW_SPACING_Y );
		p->SetText( asChoices[i] );
		m_Frame.AddChild( p );
		p->PlayCommand( "On" );
	}
	for( int i = 0; i < R && i < (int) m_Rows.size(); ++i )
		m_Rows[i]->PlayCommand( "TweenOn" );
	m_iCurPage = 0;
	if( (int) m_Rows.size() > R )
	{
		m_pIndicatorDown->PlayCommand( "TweenOn" );
		m_bIndicatorDownShown = true;
	}

	if( m_Rows.empty() )
	{
		m_iCurrentSelection = -1;
		m_Cursor.PlayCommand( "TweenOff" );
		// The menu keeps its focus even with nothing to select; the message lets the screen decide
		// where the focus goes.
		if( m_bFocus && SCREENMAN )
			SCREENMAN->PostMessageToTopScreen( m_smChangeMenu, 0 );
		return;
	}
	if( m_bFocus )
		m_Cursor.PlayCommand( "TweenOn" );
	const BitmapText &row = *m_Rows[0];
	// The cursor is placed directly rather than through SetSelection, so a fresh list plays no
	// "MoveUp" or "MoveDown".
	m_Cursor.SetXY( ROW_OFFSET_X + CURSOR_OFFSET_X, ROW_OFFSET_Y );
	m_Cursor.SetBarWidth( (int) floorf( row.GetUnzoomedWidth() ) );
	m_iCurrentSelection = 0;
}

void LinkedOptionsMenu::Focus()
{
	m_bFocus = true;
	PlayCommand( "Focus" );
	m_Cursor.PlayCommand( "TweenOn" );
}

void LinkedOptionsMenu::Unfocus()
{
	m_bFocus = false;
	m_Cursor.PlayCommand( "TweenOff" );
	PlayCommand( "Unfocus" );
}

void LinkedOptionsMenu::ChangePage( int iNewPage )
{
	const int R = ROWS_PER_PAGE;
	const int iOldPage = m_iCurPage;
	for( int i = iOldPage * R; i < ( iOldPage + 1 ) * R && i < (int) m_Rows.size(); ++i )
		m_Rows[i]->PlayCommand( "TweenOff" );
	m_iCurPage = iNewPage;
	for( int i = iNewPage * R; i < ( iNewPage + 1 ) * R && i < (int) m_Rows.size(); ++i )
		m_Rows[i]->PlayCommand( "TweenOn" );

	if( iNewPage > iOldPage )
	{
		m_pIndicatorUp->PlayCommand( "TweenOn" );
		m_bIndicatorUpShown = true;
		// Pages count from 0, so the last one is GetNumPages() - 1. With 3 pages, going from 0 to
		// 1 keeps the down indicator, which plays "PageChange"; going from 1 to 2 turns it off.
		if( iNewPage + 1 == GetNumPages() )
		{
			m_pIndicatorDown->PlayCommand( "TweenOff" );
			m_bIndicatorDownShown = false;
		}
		else
		{
			m_pIndicatorDown->PlayCommand( m_bIndicatorDownShown ? "PageChange" : "TweenOn" );
			m_bIndicatorDownShown = true;
		}
	}
	else if( iNewPage < iOldPage )
	{
		m_pIndicatorDown->PlayCommand( "TweenOn" );
		m_bIndicatorDownShown = true;
		if( iNewPage == 0 )
		{
			m_pIndicatorUp->PlayCommand( "TweenOff" );
			m_bIndicatorUpShown = false;
		}
		else
		{
			m_pIndicatorUp->PlayCommand( m_bIndicatorUpShown ? "PageChange" : "TweenOn" );
			m_bIndicatorUpShown = true;
		}
	}
}

void LinkedOptionsMenu::SetSelection( int iNewSelection )
{
	// An empty menu has no valid selection, so callers must make sure there are rows first.
	ASSERT( iNewSelection >= 0 );
	ASSERT( (unsigned) iNewSelection < m_Rows.size() );
	const int iOld = m_iCurrentSelection;
	m_iCurrentSelection = iNewSelection;
	// At 3 rows per page, selection 7 is on page 2, and the remainder below puts the cursor in
	// slot 1.
	const int iPage = iNewSelection / ROWS_PER_PAGE;
	if( iPage != m_iCurPage )
		ChangePage( iPage );
	// Kept as themes know it: a move to a later row plays "MoveUp".
	m_Cursor.PlayCommand( iNewSelection > iOld ? "MoveUp" : "MoveDown" );
	const BitmapText &row = *m_Rows[iNewSelection];
	m_Cursor.SetBarWidth( (int) floorf( row.GetUnzoomedWidth() ) );
	m_Cursor.SetY( ROW_OFFSET_Y + ( iNewSelection % ROWS_PER_PAGE ) * ROW_SPACING_Y );
}

LinkedOptionsMenu *LinkedOptionsMenu::NextMenu( bool bRight )
{
	// Pointers to members let one body serve both directions: pNear leads the way asked for, pFar
	// the opposite way.
	LinkedOptionsMenu *LinkedOptionsMenu::*pNear = bRight ? &LinkedOptionsMenu::m_pRightMenu : &LinkedOptionsMenu::m_pLeftMenu;
	LinkedOptionsMenu *LinkedOptionsMenu::*pFar = bRight ? &LinkedOptionsMenu::m_pLeftMenu : &LinkedOptionsMenu::m_pRightMenu;
	for( LinkedOptionsMenu *p = this->*pNear; p; p = p->*pNear )
		if( !p->m_Rows.empty() )
			return p;
	// None that way: the first with rows from the far end of the chain.
	LinkedOptionsMenu *pEnd = this;
	// The links must form a chain with open ends, since a ring would keep this loop running. From
	// the last of three menus, going right, it walks back to the first and the search restarts
	// there.
	while( pEnd->*pFar )
		pEnd = pEnd->*pFar;
	for( LinkedOptionsMenu *p = pEnd; p; p = p->*pNear )
		if( !p->m_Rows.empty() )
			return p;
	return this;
}

LinkedOptionsMenu *LinkedOptionsMenu::SwitchMenu( bool bRight )
{
	LinkedOptionsMenu *p = NextMenu( bRight );
	// Unfocus comes before Focus because NextMenu may return this very menu, which must end up
	// focused.
	Unfocus();
	p->Focus();
	m_soundSwitchMenu.Play();
	return p;
}

// Only the sign of iDir counts, so each call moves one row. Past an end it leaves selection and
// focus alone and just reports the side; Input does the handover.
int LinkedOptionsMenu::MoveSelection( int iDir )
{
	ASSERT( m_bFocus );
	ASSERT( iDir != 0 );
	const int iNew = m_iCurrentSelection + ( iDir > 0 ? 1 : -1 );
	if( iNew >= 0 && iNew < (int) m_Rows.size() )
	{
		SetSelection( iNew );
		m_soundChangeRow.Play();
		return MOVED;
	}
	if( iNew < 0 )
	{
		if( NextMenuLeft() != this && MENU_WRAPPING )
		{
			m_soundSwitchMenu.Play();
			return SWITCHED_LEFT;
		}
		return BLOCKED;
	}
	if( NextMenuRight() != this && MENU_WRAPPING )
	{
		m_soundSwitchMenu.Play();
		return SWITCHED_RIGHT;
	}
	return BLOCKED;
}

int LinkedOptionsMenu::Input( const MenuInput &MenuI, LinkedOptionsMenu *&pFocusedOut )
{
	switch( MenuI.button )
	{
	case MENU_BUTTON_LEFT:
	{
		pFocusedOut = this;
		const int iRet = MoveSelection( -1 );
		if( iRet == SWITCHED_LEFT )
		{
			LinkedOptionsMenu *p = NextMenuLeft();
			Unfocus();
			p->Focus();
			// Entering from the right lands on the last row, so the movement reads as continuous.
			// NextMenuLeft gave another menu, which therefore has rows, and the index cannot be
			// -1.
			p->SetSelection( p->GetNumRows() - 1 );
			pFocusedOut = p;
		}
		return iRet;
	}
	case MENU_BUTTON_RIGHT:
	{
		pFocusedOut = this;
		const int iRet = MoveSelection( +1 );
		if( iRet == SWITCHED_RIGHT )
		{
			LinkedOptionsMenu *p = NextMenuRight();
			Unfocus();
			p->Focus();
			p->SetSelection( 0 );
			pFocusedOut = p;
		}
		return iRet;
	}
	case MENU_BUTTON_SELECT:
	{
		// Select ignores "MenuWrapping", and the menu it reaches keeps the row it had, unlike a
		// move past the end.
		LinkedOptionsMenu *p = NextMenuRight();
		Unfocus();
		p->Focus();
		pFocusedOut = p;
		if( p == this )
			return BLOCKED;
		m_soundSwitchMenu.Play();
		return SWITCHED_RIGHT;
	}
	default:
		// pFocusedOut is left untouched here, so the caller must not rely on it after IGNORED.
		return IGNORED;
	}
}

CStdString LinkedOptionsMenu::GetCurrentSelection() const
{
	ASSERT( m_iCurrentSelection >= 0 );
	ASSERT( (unsigned) m_iCurrentSelection < m_Rows.size() );
	return m_Rows[m_iCurrentSelection]->GetText();
}
