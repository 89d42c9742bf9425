/*
 * Runs one player's options menu as a stack of lines, each backed by an option row handler. Load
 * builds every line reachable from the top menus; ImportRow and ExportRow carry selections between
 * the handlers and m_bSelections. Input moves the cursor or starts an item, which opens a
 * sub-menu, changes a selection or goes back. Changes are exported at once and mirrored to a
 * linked list when the players share the row. Two row actors take turns so that one menu can tween
 * out while the next tweens in. Input needs an open menu, because the current line is the top of
 * the stack.
 */
#include "core/global.h"
#include "widgets/OptionsList.h"
#include "actors/ActorUtil.h"
#include "charts/Style.h"
#include "core/RageException.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "gamestate/GameCommand.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "themes/Command.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include "widgets/OptionRowHandler.h"
#include <algorithm>
#include <deque>

namespace
{
std::vector<CStdString> SplitList( const CStdString &s )
{
	std::vector<CStdString> as;
	split( s, ",", as, true );
	return as;
}
}

OptionsList::OptionsList()
{
}

OptionsList::~OptionsList()
{
	// The cursor and rows belong to members, which are destroyed before the base class. Emptying
	// the child list first keeps the frame from holding pointers to dead actors.
	RemoveAllChildren();
}

// Gives null for a line that was not loaded; callers either test for that or assert.
const OptionRowHandler *OptionsList::GetHandler( const CStdString &sRow ) const
{
	auto it = m_Rows.find( sRow );
	return it == m_Rows.end() ? nullptr : it->second.get();
}

const OptionRowDefinition *OptionsList::GetDefinition( const CStdString &sRow ) const
{
	const OptionRowHandler *p = GetHandler( sRow );
	return p ? &GetDef( p ) : nullptr;
}

const OptionRowDefinition &OptionsList::GetDef( const OptionRowHandler *pHandler ) const
{
	auto it = m_RowDefs.find( pHandler );
	ASSERT( it != m_RowDefs.end() );
	return it->second;
}

// The actor's name must be set beforehand: TopMenu is read under sType, but TopMenus, DirectLines
// and the lines themselves are read under GetName().
void OptionsList::Load( const CStdString &sType, PlayerNumber pn )
{
	m_TopMenu = THEME->GetMetric( sType, "TopMenu" );
	m_pn = pn;
	m_bStartIsDown = false;

	m_pCursor.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sType + " cursor" ) ) ) );
	m_pCursor->SetName( "Cursor" );
	ActorUtil::LoadAllCommands( *m_pCursor, sType );
	AddChild( m_pCursor.get() );

	for( const CStdString &s: SplitList( THEME->GetMetric( GetName(), "DirectLines" ) ) )
		m_setDirectRows.insert( s );
	const std::vector<CStdString> asTopMenus = SplitList( THEME->GetMetric( GetName(), "TopMenus" ) );
	std::deque<CStdString> queue( asTopMenus.begin(), asTopMenus.end() );
	// Filled before the loop because ImportRow consults it for each line it loads.
	m_setTopMenus.insert( asTopMenus.begin(), asTopMenus.end() );

	m_SoundLeft.Load( THEME->GetPathS( "OptionsList left" ) );
	m_SoundRight.Load( THEME->GetPathS( "OptionsList right" ) );
	m_SoundOpenMenu.Load( THEME->GetPathS( "OptionsList opened" ) );
	m_SoundCloseMenu.Load( THEME->GetPathS( "OptionsList closed" ) );
	m_SoundPush.Load( THEME->GetPathS( "OptionsList push" ) );
	m_SoundPop.Load( THEME->GetPathS( "OptionsList pop" ) );
	m_SoundStart.Load( THEME->GetPathS( "OptionsList start" ) );

	// Breadth-first from the top menus, each line once however many
	// menus reach it.
	while( !queue.empty() )
	{
		const CStdString sLineName = queue.front();
		queue.pop_front();
		// This check also ends cycles, such as a sub-menu with a choice that leads back to its
		// parent.
		if( m_Rows.count( sLineName ) )
			continue;

		OptionRowDefinition def;
		const Commands cmds = ParseCommands( THEME->GetMetric( GetName(), "Line" + sLineName ) );
		// Only the first command of the metric makes the handler; a line without one stops the
		// program just below.
		OptionRowHandler *pHand = cmds.v.empty() ? nullptr : MakeOptionRowHandler( cmds.v[0], def );
		if( pHand == nullptr )
		{
			const CStdString sCommand = cmds.v.empty() ? CStdString() : JoinStrings( ",", cmds.v[0].m_vsArgs );
			RageFatalError( "Invalid OptionRowHandler '%s' in %s::Line%s", sCommand.c_str(), sType.c_str(), sLineName.c_str() );
		}
		// m_Rows owns the handler, and the same raw pointer serves as the key of its definition in
		// m_RowDefs.
		m_Rows[sLineName].reset( pHand );
		m_RowDefs[pHand] = def;
		m_asLoadedRows.push_back( sLineName );
		ImportRow( sLineName );

		// A choice's screen name is taken as the name of another line, so every line a choice can
		// open is loaded too.
		for( unsigned i = 0; i < def.choices.size(); ++i )
		{
			const CStdString sScreen = pHand->GetScreen( i );
			if( !sScreen.empty() )
				queue.push_back( sScreen );
		}
	}

	// Opening at a line that was never loaded would stop the program at
	// the first press: say so while the theme loads.
	if( !m_Rows.count( m_TopMenu ) )
		RageFatalError( "%s::TopMenu '%s' names no line of %s::TopMenus or their sub-menus",
			sType.c_str(), m_TopMenu.c_str(), GetName().c_str() );

	for( OptionListRow &row: m_Row )
	{
		row.SetName( "OptionsList" );
		row.Load( this, "OptionsList" );
		ActorUtil::LoadAllCommands( row, sType );
		AddChild( &row );
	}

	// Ends on the same command that Close plays and finishes it at once, so the list starts out
	// closed without a visible animation.
	PlayCommand( "On" );
	PlayCommand( "TweenOff" );
	FinishTweening();
}

void OptionsList::ImportRow( const CStdString &sRow )
{
	const OptionRowHandler *pHandler = GetHandler( sRow );
	ASSERT( pHandler != nullptr );
	const OptionRowDefinition &def = GetDef( pHandler );
	std::vector<bool> aSelections[NUM_PLAYERS];
	// Handlers index the array by player, so it has a slot for everyone, but only this player's is
	// sized and requested.
	aSelections[m_pn].resize( def.choices.size() );
	pHandler->ImportOption( def, { m_pn }, aSelections );
	std::vector<bool> &v = m_bSelections[sRow];
	v = aSelections[m_pn];
	// Top menus only open other lines: they show no selection.
	if( m_setTopMenus.count( sRow ) )
		std::fill( v.begin(), v.end(), false );
}

void OptionsList::ExportRow( const CStdString &sRow )
{
	// The flags of a top menu are kept cleared, so there is no choice to export.
	if( m_setTopMenus.count( sRow ) )
		return;
	const OptionRowHandler *pHandler = GetHandler( sRow );
	ASSERT( pHandler != nullptr );
	std::vector<bool> aSelections[NUM_PLAYERS];
	aSelections[m_pn] = m_bSelections[sRow];
	pHandler->ExportOption( GetDef( pHandler ), { m_pn }, aSelections );
}

// Reads each line again from its handler, so selections changed elsewhere since Load are picked
// up.
void OptionsList::InitState()
{
	for( const auto &row: m_Rows )
		ImportRow( row.first );
	ActorFrame::InitState();
}

// Returns the first selected index, or -1 for none, which is allowed only with bAllowFail. An
// unknown line is fatal.
int OptionsList::GetOneSelection( const CStdString &sRow, bool bAllowFail ) const
{
	auto it = m_bSelections.find( sRow );
	if( it == m_bSelections.end() )
		RageFatalError( "%s", sRow.c_str() );
	const std::vector<bool> &v = it->second;
	for( unsigned i = 0; i < v.size(); ++i )
		if( v[i] )
			return i;
	ASSERT( bAllowFail );
	return -1;
}

CStdString OptionsList::GetCurrentRow() const
{
	ASSERT( !m_asMenuStack.empty() );
	return m_asMenuStack.back();
}

const OptionRowHandler *OptionsList::GetCurrentHandler() const
{
	const OptionRowHandler *pHandler = GetHandler( GetCurrentRow() );
	ASSERT( pHandler != nullptr );
	return pHandler;
}

void OptionsList::Broadcast( const char *szMessage, PlayerNumber pn ) const
{
	if( MESSAGEMAN )
		MESSAGEMAN->Broadcast( ssprintf( "%sP%d", szMessage, pn + 1 ) );
}

void OptionsList::Open()
{
	m_SoundOpenMenu.Play();
	PlayCommand( "Reset" );
	// Opening twice without a Close would stack a second top menu, so the list must be closed
	// here.
	ASSERT( m_asMenuStack.size() == 0 );
	Push( m_TopMenu );
	FinishTweening();
	// Push has just flipped the rows, so this is the one not in use. It is emptied so that an old
	// menu cannot show beside the new one.
	OptionListRow &other = m_Row[1 - m_iCurrentRow];
	other.FinishTweening();
	other.SetFromHandler( nullptr );
	PlayCommand( "TweenOn" );
}

void OptionsList::Close()
{
	// The list can close while Start is held; without this, the next Left or Right after reopening
	// would count as a quick change.
	m_bStartIsDown = false;
	m_asMenuStack.clear();
	m_SoundCloseMenu.Play();
	PlayCommand( "TweenOff" );
}

// Makes sDest the current line and shows it, but plays no row tween: Start adds that afterwards,
// while Open finishes all tweens instead.
void OptionsList::Push( const CStdString &sDest )
{
	m_asMenuStack.push_back( sDest );
	m_SoundPush.Play();
	SetDefaultCurrentRow();
	SwitchToCurrentRow();
}

void OptionsList::Pop()
{
	// The top menu has nothing below it, so leaving it closes the list.
	if( m_asMenuStack.size() == 1 )
	{
		Close();
		return;
	}
	m_SoundPop.Play();
	// Copied before the pop, since it is needed to find the item that opened this menu.
	const CStdString sLastMenu = m_asMenuStack.back();
	m_asMenuStack.pop_back();
	// Sets the fallback position, which stays if no choice of the parent opens the menu just left.
	SetDefaultCurrentRow();

	// Back on the item that opened the menu just left.
	const OptionRowHandler *pHandler = GetCurrentHandler();
	const OptionRowDefinition &def = GetDef( pHandler );
	for( unsigned i = 0; i < def.choices.size(); ++i )
		if( pHandler->GetScreen( i ) == sLastMenu )
		{
			m_iMenuStackSelection = i;
			break;
		}
	SwitchToCurrentRow();
	TweenOnCurrentRow( false );
}

void OptionsList::SetDefaultCurrentRow()
{
	const CStdString sRow = GetCurrentRow();
	const OptionRowDefinition &def = GetDef( GetCurrentHandler() );
	m_iMenuStackSelection = 0;
	// With nothing selected the lookup gives -1, which becomes 0; top menus, whose flags are
	// cleared, start there too.
	if( def.selectType == SELECT_ONE )
		m_iMenuStackSelection = std::max( 0, GetOneSelection( sRow, true ) );
}

void OptionsList::SwitchToCurrentRow()
{
	// Flipping between 0 and 1 leaves the outgoing row's contents untouched, so it can still tween
	// out with its old text.
	m_iCurrentRow = 1 - m_iCurrentRow;
	OptionListRow &row = m_Row[m_iCurrentRow];
	row.SetFromHandler( GetCurrentHandler() );
	row.SetUnderlines( m_bSelections[GetCurrentRow()], GetCurrentHandler() );
	PositionCursor();
}

// Call this after SwitchToCurrentRow: by then the other row is the one leaving.
void OptionsList::TweenOnCurrentRow( bool bForward )
{
	m_Row[1 - m_iCurrentRow].PlayCommand( bForward ? "TweenOutForward" : "TweenOutBackward" );
	m_Row[m_iCurrentRow].PlayCommand( bForward ? "TweenInForward" : "TweenInBackward" );
}

void OptionsList::PositionCursor()
{
	m_Row[m_iCurrentRow].PositionCursor( m_pCursor.get(), m_iMenuStackSelection );
}

void OptionsList::UpdateMenuFromSelections()
{
	OptionListRow &row = m_Row[m_iCurrentRow];
	row.SetUnderlines( m_bSelections[GetCurrentRow()], GetCurrentHandler() );
	row.SetTextFromHandler( GetCurrentHandler() );
}

// Steps sideways through the menus opened by the top menu's choices, treating the top menu itself
// as position -1. From the top, a step of 1 opens choice 0's menu; from there, a step of -1
// returns to the top.
void OptionsList::SwitchMenu( int iDir )
{
	const CStdString sTopMenu = m_asMenuStack.front();
	const OptionRowHandler *pHandler = GetHandler( sTopMenu );
	ASSERT( pHandler != nullptr );
	const OptionRowDefinition &def = GetDef( pHandler );

	int iCurrentRow = -1;
	if( m_asMenuStack.size() > 1 )
	{
		for( unsigned i = 0; i < def.choices.size(); ++i )
			if( pHandler->GetScreen( i ) == m_asMenuStack.back() )
			{
				iCurrentRow = i;
				break;
			}
	}
	iCurrentRow += iDir;
	if( iCurrentRow < 0 )
	{
		// Already at the top menu, so there is nothing further back to go to.
		if( m_asMenuStack.size() == 1 )
			return;
		m_asMenuStack.pop_back();
	}
	else if( iCurrentRow >= (int) def.choices.size() )
		return;
	else
	{
		const CStdString sDest = pHandler->GetScreen( iCurrentRow );
		if( !sDest.empty() )
		{
			// From the top the new menu is pushed; otherwise it replaces its neighbour, so moving
			// sideways does not deepen the stack.
			if( m_asMenuStack.size() == 1 )
				m_asMenuStack.push_back( sDest );
			else
				m_asMenuStack.back() = sDest;
		}
	}
	SetDefaultCurrentRow();
	SwitchToCurrentRow();
	TweenOnCurrentRow( iDir > 0 );
}

// Toggles the item in a multiple-choice row and otherwise makes it the only one selected, then
// exports the row and redraws the menu on show. The row need not be the current one: a quick
// change passes the line behind the current item.
void OptionsList::SelectItem( const CStdString &sRowName, int iMenuItem )
{
	const OptionRowHandler *pHandler = GetHandler( sRowName );
	ASSERT( pHandler != nullptr );
	const OptionRowDefinition &def = GetDef( pHandler );
	std::vector<bool> &v = m_bSelections[sRowName];
	ASSERT( iMenuItem >= 0 && iMenuItem < (int) v.size() );
	if( def.selectType == SELECT_MULTIPLE )
		v[iMenuItem] = !v[iMenuItem];
	else
	{
		std::fill( v.begin(), v.end(), false );
		v[iMenuItem] = true;
	}
	SelectionsChanged( sRowName );
	UpdateMenuFromSelections();
}

// Exports a changed row, first giving a linked list the same flags if the players share the row.
// The flags are written directly rather than through the other list's SelectItem, which would send
// the change back here.
void OptionsList::SelectionsChanged( const CStdString &sRowName )
{
	const OptionRowDefinition &def = GetDef( GetHandler( sRowName ) );
	if( def.bOneChoiceForAllPlayers && m_pLinked != nullptr && m_pLinked->m_bSelections.count( sRowName ) )
	{
		m_pLinked->m_bSelections[sRowName] = m_bSelections[sRowName];
		// A closed list has no current line, so its menu is redrawn only when open.
		if( m_pLinked->IsOpened() )
			m_pLinked->UpdateMenuFromSelections();
		m_pLinked->ExportRow( sRowName );
	}
	ExportRow( sRowName );
}

void OptionsList::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	const OptionRowHandler *pHandler = GetCurrentHandler();
	const OptionRowDefinition &def = GetDef( pHandler );
	// One position more than there are choices: the last is the exit item, which goes back.
	const int iNumItems = (int) def.choices.size() + 1;
	const bool bOnExit = m_iMenuStackSelection == (int) def.choices.size();

	// Moves and quick changes are named for the player the style gives
	// the controller.
	PlayerNumber pnMoved = m_pn;
	const Style *pStyle = GAMESTATE ? GAMESTATE->GetCurrentStyle() : nullptr;
	if( pStyle && GameI.controller != GAME_CONTROLLER_INVALID )
		pnMoved = pStyle->ControllerToPlayerNumber( GameI.controller );
	// The style may give a value outside the player range, in which case this list's own player is
	// used.
	if( pnMoved < 0 || pnMoved >= NUM_PLAYERS )
		pnMoved = m_pn;

	const MenuButton mb = MenuI.button;
	if( mb == MENU_BUTTON_LEFT || mb == MENU_BUTTON_RIGHT )
	{
		const bool bRight = mb == MENU_BUTTON_RIGHT;
		if( m_bStartIsDown )
		{
			// Start held: a quick change of a direct line's value.
			if( type != IET_FIRST_PRESS )
				return;
			// Once Left or Right is pressed with Start held, releasing Start must not also
			// activate the item, even if no value changes.
			m_bAcceptStartRelease = false;
			if( bOnExit )
				return;
			const CStdString sDest = pHandler->GetScreen( m_iMenuStackSelection );
			const OptionRowHandler *pTarget = sDest.empty() ? nullptr : GetHandler( sDest );
			if( pTarget == nullptr || !m_setDirectRows.count( sDest ) || GetDef( pTarget ).selectType != SELECT_ONE )
				return;
			// A line left without a selection has no value to step from.
			const int iSel = GetOneSelection( sDest, true );
			if( iSel < 0 )
				return;
			const int iCount = (int) GetDef( pTarget ).choices.size();
			// Adding iCount keeps the remainder from going negative: with 3 choices, Left from 0
			// gives (0 - 1 + 3) % 3 = 2.
			SelectItem( sDest, ( iSel + ( bRight ? 1 : -1 ) + iCount ) % iCount );
			( bRight ? m_SoundRight : m_SoundLeft ).Play();
			Broadcast( bRight ? "OptionsListQuickChangeRight" : "OptionsListQuickChangeLeft", pnMoved );
			return;
		}
		// Everything but a release moves the cursor, so a held button repeats here, unlike in a
		// quick change.
		if( type == IET_RELEASE )
			return;
		// Wraps through the exit item: with 4 choices there are 5 positions, and Left from 0 lands
		// on 4.
		m_iMenuStackSelection = ( m_iMenuStackSelection + ( bRight ? 1 : -1 ) + iNumItems ) % iNumItems;
		( bRight ? m_SoundRight : m_SoundLeft ).Play();
		PositionCursor();
		Broadcast( bRight ? "OptionsListRight" : "OptionsListLeft", pnMoved );
		return;
	}
	if( mb == MENU_BUTTON_START )
	{
		if( type == IET_FIRST_PRESS )
		{
			m_bStartIsDown = true;
			m_bAcceptStartRelease = true;
		}
		else if( type == IET_RELEASE )
		{
			// Start acts on release because only then is it known whether the press was part of a
			// quick change.
			if( m_bAcceptStartRelease )
				Start();
			m_bStartIsDown = false;
		}
		return;
	}
	if( mb == MENU_BUTTON_SELECT && type == IET_RELEASE )
		Pop();
}

// Activates the item under the cursor; returns true only when that closed the list.
bool OptionsList::Start()
{
	m_SoundStart.Play();
	const CStdString sCurrentRow = GetCurrentRow();
	const OptionRowHandler *pHandler = GetCurrentHandler();
	const OptionRowDefinition &def = GetDef( pHandler );
	if( m_iMenuStackSelection == (int) def.choices.size() )
	{
		// Pop may empty the stack, so the return value is read from it afterwards.
		Pop();
		Broadcast( "OptionsListPop", m_pn );
		return m_asMenuStack.empty();
	}

	GameCommand gc;
	pHandler->GetGameCommand( m_iMenuStackSelection, gc );
	if( gc.m_sName == "ResetOptions" )
	{
		if( GAMESTATE )
		{
			GAMESTATE->m_pPlayerState[m_pn]->Reset();
			GAMESTATE->ResetToDefaultModifiers();
		}
		for( const auto &row: m_Rows )
		{
			// Each line takes over the reset values, and SelectionsChanged then passes shared rows
			// on to the linked list.
			ImportRow( row.first );
			SelectionsChanged( row.first );
		}
		UpdateMenuFromSelections();
		Broadcast( "OptionsListReset", m_pn );
		return false;
	}

	const CStdString sDest = pHandler->GetScreen( m_iMenuStackSelection );
	if( !sDest.empty() )
	{
		Push( sDest );
		TweenOnCurrentRow( true );
		Broadcast( "OptionsListPush", m_pn );
		return false;
	}

	SelectItem( sCurrentRow, m_iMenuStackSelection );
	if( def.selectType == SELECT_ONE )
	{
		// Moves on to the exit item, so a second Start goes back. In a multiple-choice row the
		// cursor stays, ready for more toggles.
		m_iMenuStackSelection = (int) def.choices.size();
		PositionCursor();
	}
	Broadcast( "OptionsListStart", m_pn );
	return false;
}
