/*
 * Runs a page of option rows on which each human player has a current row and a focused choice.
 * Init loads sounds and resets the state, and Set, which must follow it, builds the rows and their
 * actors. The menu handlers alter m_iCurrentRow or a row's choice and then call AfterChangeRow,
 * which brings layout, cursors, scroll bar and explanation up to date. Leaving goes through
 * messages: RequestExit starts the fade, and its end exports the rows before GoToNextScreen. A
 * current row of -1 means the player has no row to stand on.
 */
#include "core/global.h"
#include "menus/ScreenOptions.h"
#include "actors/ActorUtil.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenElement.h"
#include "engine/ScreenHooks.h"
#include "gamestate/GameState.h"
#include "engine/ScreenManager.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include <algorithm>

ScreenOptions::ScreenOptions( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	if( LOG )
		LOG->Trace( "ScreenOptions::ScreenOptions()" );
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_iCurrentRow[p] = -1;
		m_bWasOnExit[p] = false;
		m_bGotAtLeastOneStartPressed[p] = false;
	}

	NUM_ROWS_SHOWN = THEME->GetMetricI( sName, "NumRowsShown" );
	// The metrics count from 1 and the vector from 0, so "Row1Y" is the position of slot 0.
	for( int i = 1; i <= NUM_ROWS_SHOWN; ++i )
		ROW_Y.push_back( THEME->GetMetricF( sName, ssprintf( "Row%dY", i ) ) );
	ROW_Y_OFF_SCREEN_TOP = THEME->GetMetricF( sName, "RowYOffScreenTop" );
	ROW_Y_OFF_SCREEN_CENTER = THEME->GetMetricF( sName, "RowYOffScreenCenter" );
	ROW_Y_OFF_SCREEN_BOTTOM = THEME->GetMetricF( sName, "RowYOffScreenBottom" );
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		EXPLANATION_X[p] = THEME->GetMetricF( sName, ssprintf( "ExplanationP%dX", p + 1 ) );
		EXPLANATION_Y[p] = THEME->GetMetricF( sName, ssprintf( "ExplanationP%dY", p + 1 ) );
	}
	EXPLANATION_TOGETHER_X = THEME->GetMetricF( sName, "ExplanationTogetherX" );
	EXPLANATION_TOGETHER_Y = THEME->GetMetricF( sName, "ExplanationTogetherY" );
	SHOW_SCROLL_BAR = THEME->GetMetricB( sName, "ShowScrollBar" );
	SCROLL_BAR_HEIGHT = THEME->GetMetricF( sName, "ScrollBarHeight" );
	SCROLL_BAR_TIME = THEME->GetMetricF( sName, "ScrollBarTime" );
	EXPLANATION_ZOOM = THEME->GetMetricF( sName, "ExplanationZoom" );
	SHOW_EXIT_ROW = THEME->GetMetricB( sName, "ShowExitRow" );
	SEPARATE_EXIT_ROW = THEME->GetMetricB( sName, "SeparateExitRow" );
	SEPARATE_EXIT_ROW_Y = THEME->GetMetricF( sName, "SeparateExitRowY" );
	SHOW_EXPLANATIONS = THEME->GetMetricB( sName, "ShowExplanations" );
	ALLOW_REPEATING_CHANGE_VALUE_INPUT = THEME->GetMetricB( sName, "AllowRepeatingChangeValueInput" );
	CURSOR_TWEEN_SECONDS = THEME->GetMetricF( sName, "CursorTweenSeconds" );
}

ScreenOptions::~ScreenOptions()
{
	if( LOG )
		LOG->Trace( "ScreenOptions::~ScreenOptions()" );
	// The page is taken off the screen before the actors it holds are deleted. The rows and the
	// loaded sprites belong to this class.
	RemoveChild( &m_framePage );
	for( OptionRow *p: m_Rows )
		delete p;
	m_Rows.clear();
	delete m_sprPage;
	delete m_sprMore;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		delete m_sprLineHighlight[p];
		delete m_sprDisqualify[p];
	}
}

bool ScreenOptions::IsHuman( PlayerNumber pn )
{
	return SCREENHOOKS().HumanPlayer( pn );
}

std::vector<PlayerNumber> ScreenOptions::HumanPlayers() const
{
	std::vector<PlayerNumber> v;
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( IsHuman( (PlayerNumber) p ) )
			v.push_back( (PlayerNumber) p );
	return v;
}

Actor *ScreenOptions::LoadGraphic( const CStdString &sElement, const CStdString &sName )
{
	return ScreenElement::Load( EC_GRAPHICS, GetName(), sElement, sName );
}

void ScreenOptions::PlayOptionsSound( RageSound *pSound, const CStdString &sName )
{
	if( pSound )
		pSound->Play();
	else if( sName == "start" && SCREENMAN )
		SCREENMAN->PlayStartSound();
}

void ScreenOptions::RunActorCommand( Actor &actor, const CStdString &sCommand )
{
	actor.PlayCommand( sCommand );
}

void ScreenOptions::Init()
{
	ScreenWithMenuElements::Init();
	// Without preferences the five-key navigation applies.
	m_OptionsNavigation = PREFSMAN && PREFSMAN->m_bArcadeOptionsNavigation ? ThreeKey : FiveKey;

	const CStdString sGroup = GetName();
	m_SoundChangeCol.Load( THEME->GetPath( EC_SOUNDS, sGroup, "change" ), true );
	m_SoundNextRow.Load( THEME->GetPath( EC_SOUNDS, sGroup, "next" ), true );
	m_SoundPrevRow.Load( THEME->GetPath( EC_SOUNDS, sGroup, "prev" ), true );
	m_SoundToggleOn.Load( THEME->GetPath( EC_SOUNDS, sGroup, "toggle on" ), true );
	m_SoundToggleOff.Load( THEME->GetPath( EC_SOUNDS, sGroup, "toggle off" ), true );

	m_framePage.SetName( "Frame" );
	AddChild( &m_framePage );

	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_iCurrentRow[p] = -1;
		m_bWasOnExit[p] = false;
		m_bGotAtLeastOneStartPressed[p] = false;
	}
	m_bMoreShown = false;

	ActorUtil::LoadAllCommands( m_framePage, sGroup );
	RunActorCommand( m_framePage, "On" );
}

void ScreenOptions::Set( CursorMode cm, const std::vector<OptionRowDefinition> &vDefs, const std::vector<OptionRowHandler *> &vHands )
{
	if( LOG )
		LOG->Trace( "ScreenOptions::Set()" );
	ASSERT_M( cm == Separate || cm == Together, ssprintf( "%i", (int) cm ) );
	// The two lists run in parallel: vHands[i] serves vDefs[i]. A handler may be null, as the mini
	// menu passes them.
	ASSERT( vDefs.size() == vHands.size() );
	const CStdString sGroup = GetName();
	const std::vector<PlayerNumber> vpns = HumanPlayers();

	m_InputMode = cm;
	for( size_t i = 0; i < vDefs.size(); ++i )
	{
		OptionRow *pRow = new OptionRow;
		// Stored before ImportOptions runs, because an override reaches the row by its index.
		m_Rows.push_back( pRow );
		pRow->LoadMetrics( sGroup );
		pRow->LoadNormal( vDefs[i], vHands[i], m_OptionsNavigation == ToggleThreeKey );
		ImportOptions( (int) i, vpns );
		CHECKPOINT_M( ssprintf( "row %i: %s", (int) i, pRow->GetRowDef().name.c_str() ).c_str() );
		pRow->AfterImportOptions();
	}

	m_sprPage = LoadGraphic( "page", "Page" );
	ActorUtil::SetXYAndOnCommand( m_sprPage, sGroup );
	m_framePage.AddChild( m_sprPage );

	for( PlayerNumber pn: vpns )
	{
		m_sprLineHighlight[pn] = LoadGraphic( "line highlight", "LineHighlight" );
		m_sprLineHighlight[pn]->SetX( ScreenDimensions::GetScreenWidth() / 2 );
		m_framePage.AddChild( m_sprLineHighlight[pn] );
		ActorUtil::RunOnCommand( *m_sprLineHighlight[pn], sGroup );
	}

	for( PlayerNumber pn: vpns )
	{
		m_Cursor[pn].Load( sGroup, OptionsCursor::cursor );
		m_Cursor[pn].Set( pn );
		m_framePage.AddChild( &m_Cursor[pn] );
	}

	for( OptionRow *p: m_Rows )
		m_framePage.AddChild( p );

	// The exit row has to be the last one: LayoutRows and AfterChangeRow look for it at the back
	// of m_Rows, and MenuStart compares against the last index.
	if( SHOW_EXIT_ROW )
	{
		OptionRow *pRow = new OptionRow;
		m_Rows.push_back( pRow );
		pRow->LoadMetrics( sGroup );
		pRow->LoadExit();
		m_framePage.AddChild( pRow );
	}

	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		BitmapText &text = m_textExplanation[p];
		// When the cursors move together, all explanation texts share one set of theme commands,
		// and AfterChangeRow fills just the first of them.
		text.SetName( m_InputMode == Together ? CStdString( "ExplanationTogether" ) : ssprintf( "ExplanationP%d", p + 1 ) );
		text.LoadFromFont( THEME->GetPath( EC_FONTS, sGroup, "explanation" ) );
		text.SetZoom( EXPLANATION_ZOOM );
		text.SetShadowLength( 0 );
		ActorUtil::LoadAllCommands( text, sGroup );
		m_framePage.AddChild( &text );
	}

	if( SHOW_SCROLL_BAR )
	{
		m_ScrollBar.SetName( "ScrollBar" );
		m_ScrollBar.SetBarHeight( SCROLL_BAR_HEIGHT );
		m_ScrollBar.SetBarTime( SCROLL_BAR_TIME );
		for( int p = 0; p < NUM_PLAYERS; ++p )
			m_ScrollBar.ShowPlayerThumb( (PlayerNumber) p, IsHuman( (PlayerNumber) p ) );
		m_ScrollBar.Load( "DualScrollBar" );
		ActorUtil::SetXYFromMetrics( &m_ScrollBar, sGroup );
		m_framePage.AddChild( &m_ScrollBar );
	}

	m_sprMore = LoadGraphic( "more", "More" );
	ActorUtil::LoadAllCommands( *m_sprMore, sGroup );
	ActorUtil::SetXYAndOnCommand( m_sprMore, sGroup );
	RunActorCommand( *m_sprMore, m_bMoreShown ? "ShowMore" : "HideMore" );
	m_framePage.AddChild( m_sprMore );

	switch( m_InputMode )
	{
	case Separate:
		for( int p = 0; p < NUM_PLAYERS; ++p )
			m_textExplanation[p].SetXY( EXPLANATION_X[p], EXPLANATION_Y[p] );
		break;
	case Together:
		m_textExplanation[0].SetXY( EXPLANATION_TOGETHER_X, EXPLANATION_TOGETHER_Y );
		break;
	}

	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		// Made for every player, human or not, and kept hidden until RefreshDisqualified decides.
		m_sprDisqualify[p] = LoadGraphic( "disqualify", ssprintf( "DisqualifyP%i", p + 1 ) );
		ActorUtil::SetXYAndOnCommand( m_sprDisqualify[p], sGroup );
		m_sprDisqualify[p]->SetVisible( false );
		m_framePage.AddChild( m_sprDisqualify[p] );
	}

	// Met now, while loading, rather than on the first move.
	for( int r = 0; r < GetNumRows(); ++r )
		GetExplanationText( r );

	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const PlayerNumber pn = (PlayerNumber) p;
		// Each player starts on the first row enabled for them. If there is none, -1 stays, and
		// the movement and cursor code passes that player over.
		m_iCurrentRow[p] = -1;
		for( int r = 0; r < GetNumRows(); ++r )
		{
			if( IsEnabledForPlayer( r, pn ) )
			{
				m_iCurrentRow[p] = r;
				break;
			}
		}
		if( IsHuman( pn ) && m_iCurrentRow[p] == -1 )
			m_sprLineHighlight[p]->SetVisible( false );
	}

	// Rows are laid out first, because PlaceCursors then takes its coordinates from the items in
	// them.
	LayoutRows();
	for( OptionRow *pRow: m_Rows )
		for( PlayerNumber pn: vpns )
			pRow->PositionUnderlines( pn );
	for( OptionRow *pRow: m_Rows )
		pRow->PositionIcons();
	for( PlayerNumber pn: vpns )
		for( int r = 0; r < GetNumRows(); ++r )
			UpdateOptionIcon( r, pn );
	PlaceCursors();
	RefreshRowsEnabled();
	AfterChangeRow( PLAYER_1 );
	AfterChangeRow( PLAYER_2 );

	// Jumps to the end of the tweens begun above, so the page opens in place and not with its rows
	// sliding in.
	for( OptionRow *pRow: m_Rows )
		pRow->FinishTweening();
	m_sprMore->FinishTweening();
	m_framePage.SortByDrawOrder();
}

bool ScreenOptions::IsEnabledForPlayer( int iRow, PlayerNumber pn ) const
{
	const OptionRow &row = *m_Rows[iRow];
	// The exit row is there for every player.
	return row.GetRowType() == OptionRow::ROW_EXIT || row.GetRowDef().IsEnabledForPlayer( pn );
}

CStdString ScreenOptions::GetExplanationText( int iRow ) const
{
	const OptionRow &row = *m_Rows[iRow];
	const CStdString &sName = row.GetRowDef().name;
	ASSERT( !sName.empty() );
	return SHOW_EXPLANATIONS ? THEME->GetMetric( "OptionExplanations", sName ) : CStdString();
}

void ScreenOptions::RefreshRowsEnabled()
{
	const std::vector<PlayerNumber> vpns = HumanPlayers();
	for( int r = 0; r < GetNumRows(); ++r )
	{
		bool bHasFocus[NUM_PLAYERS] = {};
		for( PlayerNumber pn: vpns )
			bHasFocus[pn] = m_iCurrentRow[pn] == r;
		m_Rows[r]->SetRowHasFocus( bHasFocus );
		m_Rows[r]->UpdateEnabledDisabled();
	}
}

void ScreenOptions::LayoutRows()
{
	// At most NUM_ROWS_SHOWN rows are visible, taken from one or two windows. Both are half-open
	// ranges, [first_start, first_end) and [second_start, second_end); a row outside them is
	// hidden at one of the off-screen positions.
	const int total = NUM_ROWS_SHOWN;
	const int halfsize = total / 2;

	// A side without a human borrows the other side's row, so it cannot pull the window elsewhere.
	int P1Choice = IsHuman( PLAYER_1 ) ? m_iCurrentRow[PLAYER_1] : m_iCurrentRow[PLAYER_2];
	int P2Choice = IsHuman( PLAYER_2 ) ? m_iCurrentRow[PLAYER_2] : m_iCurrentRow[PLAYER_1];

	std::vector<OptionRow *> Rows( m_Rows );
	OptionRow *pSeparateExitRow = nullptr;
	if( SEPARATE_EXIT_ROW && !Rows.empty() && Rows.back()->GetRowType() == OptionRow::ROW_EXIT )
	{
		pSeparateExitRow = Rows.back();
		const int iExit = (int) Rows.size() - 1;
		// The exit row leaves the list, so a player standing on it counts as being on the last
		// ordinary row.
		if( P1Choice == iExit )
			--P1Choice;
		if( P2Choice == iExit )
			--P2Choice;
		Rows.pop_back();
	}
	const int n = (int) Rows.size();

	int first_start, first_end, second_start, second_end;
	const bool bOneWindow = m_InputMode == Together || !IsHuman( PLAYER_1 ) || !IsHuman( PLAYER_2 );
	if( bOneWindow )
	{
		// Centres the window on the row, but not before row 0. With 10 slots and row 7 it covers 2
		// to 11; with row 3 it starts at 0.
		first_start = std::max( P1Choice - halfsize, 0 );
		first_end = first_start + total;
		second_start = second_end = first_end;
	}
	else
	{
		// Each player gets half the slots around their own row. With 10 slots and rows 3 and 15,
		// the windows are 1 to 5 and 13 to 17. With rows 3 and 4 they would overlap, so the second
		// is pushed back to 6 to 10.
		first_start = std::max( std::min( P1Choice, P2Choice ) - halfsize / 2, 0 );
		first_end = first_start + halfsize;
		second_start = std::max( std::max( P1Choice, P2Choice ) - halfsize / 2, 0 );
		second_start = std::max( second_start, first_end );
		second_end = second_start + halfsize;
	}
	first_end = std::min( first_end, n );
	second_end = std::min( second_end, n );

	// Grow the windows until they hold every row or every slot.
	while( 1 )
	{
		// Near the end of the list the second window can have a negative size until its start is
		// drawn back. With 12 rows, 10 slots and one window on row 11, first is [6, 12) and second
		// [16, 12), a sum of 2. Drawing second_start back to 12 gives 6, and moving first_start to
		// 2 fills all 10 slots.
		const int sum = ( first_end - first_start ) + ( second_end - second_start );
		if( sum >= n || sum >= total )
			break;
		if( second_start > first_end )
			--second_start;
		else if( first_start > 0 )
			--first_start;
		else if( second_end < n )
			++second_end;
		else
			FAIL_M( "Do we have room to grow?" );
	}

	// Counts visible rows across both windows, so the second continues in the slots right below
	// the first. The sum of the windows does not exceed NUM_ROWS_SHOWN, which keeps the index
	// inside ROW_Y.
	int pos = 0;
	for( int i = 0; i < n; ++i )
	{
		OptionRow &row = *Rows[i];
		if( i < first_start )
		{
			row.SetRowY( ROW_Y_OFF_SCREEN_TOP );
			row.SetRowHidden( true );
		}
		else if( i < first_end )
		{
			row.SetRowY( ROW_Y[pos++] );
			row.SetRowHidden( false );
		}
		else if( i < second_start )
		{
			row.SetRowY( ROW_Y_OFF_SCREEN_CENTER );
			row.SetRowHidden( true );
		}
		else if( i < second_end )
		{
			row.SetRowY( ROW_Y[pos++] );
			row.SetRowHidden( false );
		}
		else
		{
			row.SetRowY( ROW_Y_OFF_SCREEN_BOTTOM );
			row.SetRowHidden( true );
		}
	}

	if( pSeparateExitRow )
	{
		pSeparateExitRow->SetRowY( SEPARATE_EXIT_ROW_Y );
		// A separate exit row appears once the window reaches the last ordinary row.
		pSeparateExitRow->SetRowHidden( second_end != n );
	}
}

void ScreenOptions::PlaceCursors()
{
	for( PlayerNumber pn: HumanPlayers() )
	{
		const int iRow = m_iCurrentRow[pn];
		if( iRow == -1 )
			continue;
		OptionRow &row = *m_Rows[iRow];
		const int iChoice = row.GetChoiceInRowWithFocus( pn );
		if( iChoice == -1 || row.GetNumTextItems() == 0 )
			continue;
		int iWidth, iX, iY;
		row.GetWidthXY( pn, iChoice, iWidth, iX, iY );
		m_Cursor[pn].SetBarWidth( iWidth );
		m_Cursor[pn].SetXY( (float) iX, (float) iY );
	}
}

void ScreenOptions::MoveCursor( PlayerNumber pn )
{
	const int iRow = m_iCurrentRow[pn];
	if( iRow == -1 )
		return;
	OptionRow &row = *m_Rows[iRow];
	const int iChoice = row.GetChoiceInRowWithFocus( pn );
	// A row without choices has no item for the cursor to stand on.
	if( iChoice == -1 || row.GetNumTextItems() == 0 )
		return;
	int iWidth, iX, iY;
	row.GetWidthXY( pn, iChoice, iWidth, iX, iY );

	OptionsCursor &cursor = m_Cursor[pn];
	const Actor::TweenState &dest = cursor.DestTweenState();
	// Compares with the tween's destination and not the present position, so a cursor already on
	// its way is not started over.
	if( dest.pos.x != (float) iX || dest.pos.y != (float) iY )
	{
		cursor.StopTweening();
		cursor.BeginTweening( CURSOR_TWEEN_SECONDS );
		cursor.SetXY( (float) iX, (float) iY );
	}
	cursor.SetBarWidth( iWidth );

	if( IsHuman( pn ) && m_sprLineHighlight[pn] )
	{
		Actor &hl = *m_sprLineHighlight[pn];
		RunActorCommand( hl, "Change" );
		if( row.GetRowType() == OptionRow::ROW_EXIT )
			RunActorCommand( hl, "ChangeToExit" );
		// Set after the commands, so that a tween they begin carries the highlight to the new
		// height.
		hl.SetY( (float) iY );
	}
}

void ScreenOptions::AfterChangeRow( PlayerNumber pn )
{
	if( !IsHuman( pn ) || m_iCurrentRow[pn] == -1 )
		return;
	const int iCurRow = m_iCurrentRow[pn];
	const std::vector<PlayerNumber> vpns = HumanPlayers();

	LayoutRows();
	for( OptionRow *pRow: m_Rows )
		for( PlayerNumber p: vpns )
			pRow->PositionUnderlines( p );
	UpdateOptionIcon( iCurRow, pn );
	for( OptionRow *pRow: m_Rows )
		pRow->PositionIcons();
	RefreshRowsEnabled();

	if( SHOW_SCROLL_BAR )
	{
		const int iRows = GetNumRows();
		// The thumb position is a fraction from 0 to 1: row 3 of 7 gives 3 / 6 = 0.5. A single row
		// would divide by zero, hence the fixed 0.
		m_ScrollBar.MoveThumb( pn, iRows > 1 ? iCurRow / float( iRows - 1 ) : 0.0f );
	}

	const bool bExitLast = !m_Rows.empty() && m_Rows.back()->GetRowType() == OptionRow::ROW_EXIT;
	// "More" shows while the exit row is hidden. The command runs on a change of state alone, so
	// moving between rows does not restart its animation.
	const bool bShowMore = bExitLast && m_Rows.back()->GetRowHidden();
	if( bShowMore != m_bMoreShown )
	{
		m_bMoreShown = bShowMore;
		RunActorCommand( *m_sprMore, m_bMoreShown ? "ShowMore" : "HideMore" );
	}

	// Every human's cursor is moved, not just pn's, because the new layout may have shifted the
	// row the other player stands on.
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( IsHuman( (PlayerNumber) p ) )
			MoveCursor( (PlayerNumber) p );

	// With one human, both slots follow that player's exit state.
	std::vector<int> viSlots;
	if( vpns.size() == 1 )
		viSlots = { PLAYER_1, PLAYER_2 };
	else
		viSlots = { (int) pn };
	const bool bOnExit = m_Rows[iCurRow]->GetRowType() == OptionRow::ROW_EXIT;
	for( int p: viSlots )
	{
		// The exit commands run when a player enters or leaves the exit row, not on every move.
		if( m_bWasOnExit[p] == bOnExit )
			continue;
		m_bWasOnExit[p] = bOnExit;
		RunActorCommand( *m_sprMore, ssprintf( "Exit%sP%i", bOnExit ? "Selected" : "Unselected", p + 1 ) );
	}

	const CStdString sText = GetExplanationText( iCurRow );
	BitmapText &text = m_textExplanation[m_InputMode == Together ? 0 : pn];
	// An unchanged text is left alone, so changing a choice within a row does not replay its "On"
	// command.
	if( text.GetText() != sText )
	{
		text.FinishTweening();
		RunActorCommand( text, "On" );
		text.SetText( sText );
	}
}

void ScreenOptions::Update( float fDeltaTime )
{
	m_fLockInputSecs = std::max( 0.0f, m_fLockInputSecs - fDeltaTime );
	ScreenWithMenuElements::Update( fDeltaTime );
}

bool ScreenOptions::Holding( PlayerNumber pn, MenuButton mb ) const
{
	return INPUTMAPPER && INPUTMAPPER->IsBeingPressed( MenuInput( pn, mb ) );
}

void ScreenOptions::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( m_Out.IsTransitioning() || m_Cancel.IsTransitioning() )
		return;
	if( m_fLockInputSecs > 0 )
		return;
	if( !MenuI.IsValid() || !IsHuman( MenuI.player ) )
		return;

	if( type == IET_RELEASE )
	{
		switch( MenuI.button )
		{
		case MENU_BUTTON_LEFT:
		case MENU_BUTTON_RIGHT:
		case MENU_BUTTON_START:
		case MENU_BUTTON_SELECT:
			// Letting go of one button starts the repeat delay of the others anew, so one still
			// held from a combination does not go on repeating at once.
			if( INPUTMAPPER )
				for( MenuButton mb: { MENU_BUTTON_START, MENU_BUTTON_RIGHT, MENU_BUTTON_LEFT } )
					INPUTMAPPER->ResetKeyRepeat( MenuInput( MenuI.player, mb ) );
			break;
		default:
			break;
		}
	}

	ScreenWithMenuElements::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenOptions::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_MenuTimerExpired )
	{
		RequestExit();
	}
	else if( sm == SM_BeginFadingOut )
	{
		// A second request during a fade is dropped; otherwise the way out would start twice.
		if( IsTransitioning() )
			return;
		StartTransitioning( SM_ToNextScreen );
		PlayOptionsSound( nullptr, "start" );
		RunActorCommand( m_framePage, "Off" );
	}
	else if( sm == SM_ToNextScreen )
	{
		const std::vector<PlayerNumber> vpns = HumanPlayers();
		// The rows are exported here, once the fade is over and before the next screen is chosen.
		// The way back through SM_ToPrevScreen exports nothing.
		for( int r = 0; r < GetNumRows(); ++r )
			ExportOptions( r, vpns );
		GoToNextScreen();
	}
	else if( sm == SM_ToPrevScreen )
	{
		GoToPrevScreen();
	}
	else if( sm == SM_FocusGained )
	{
		if( INPUTFILTER )
			INPUTFILTER->SetRepeatRate( 0.25f, 12, 0.25f, 12 );
	}
	else if( sm == SM_FocusLost )
	{
		if( INPUTFILTER )
			INPUTFILTER->ResetRepeatRate();
	}
}

void ScreenOptions::RefreshDisqualified()
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( m_sprDisqualify[p] )
			m_sprDisqualify[p]->SetVisible( GAMESTATE && GAMESTATE->IsDisqualified( (PlayerNumber) p ) );
}

void ScreenOptions::RequestExit()
{
	PostScreenMessage( SM_BeginFadingOut, 0 );
}

void ScreenOptions::MenuBack( PlayerNumber pn )
{
	Cancel( SM_ToPrevScreen );
}

void ScreenOptions::MenuUp( PlayerNumber pn, InputEventType type )
{
	StepToEnabledRow( pn, type, -1 );
}

void ScreenOptions::MenuSelect( PlayerNumber pn, InputEventType type )
{
	// Select moves up just as Up does, which is why StepToEnabledRow counts it as the opposite of
	// Down.
	StepToEnabledRow( pn, type, -1 );
}

void ScreenOptions::MenuDown( PlayerNumber pn, InputEventType type )
{
	StepToEnabledRow( pn, type, +1 );
}

void ScreenOptions::MenuLeft( PlayerNumber pn, InputEventType type )
{
	ChangeChoiceInRow( pn, -1, type != IET_FIRST_PRESS );
}

void ScreenOptions::MenuRight( PlayerNumber pn, InputEventType type )
{
	ChangeChoiceInRow( pn, +1, type != IET_FIRST_PRESS );
}

void ScreenOptions::StepToEnabledRow( PlayerNumber pn, InputEventType type, int iDir )
{
	if( type == IET_RELEASE )
		return;
	if( type == IET_SLOW_REPEAT || type == IET_FAST_REPEAT )
	{
		// Holding both ways at once goes nowhere.
		const bool bOpposite = iDir < 0 ? Holding( pn, MENU_BUTTON_DOWN ) || Holding( pn, MENU_BUTTON_START )
			: Holding( pn, MENU_BUTTON_UP ) || Holding( pn, MENU_BUTTON_SELECT );
		if( bOpposite )
			return;
	}
	const bool bRepeat = type != IET_FIRST_PRESS;
	const int iRows = GetNumRows();
	if( iRows < 2 || m_iCurrentRow[pn] == -1 )
		return;

	// Looks further and further in one direction for a row the player may enter. k stays below the
	// row count, so the search ends before it comes back to the current row.
	for( int k = 1; k < iRows; ++k )
	{
		const int iUnwrapped = m_iCurrentRow[pn] + iDir * k;
		int r = iUnwrapped;
		// Brings a negative row back into range: from row 0 of 5, one step up gives -1, and adding
		// 5 makes it 4.
		if( r < 0 )
			r += ( -r / iRows + 1 ) * iRows;
		r %= iRows;
		// A held button never wraps past the top or the bottom.
		if( bRepeat && r != iUnwrapped )
			return;
		if( IsEnabledForPlayer( r, pn ) )
		{
			// Passes the distance unwrapped, since MoveRowRelative does its own wrapping. When the
			// cursors move together, the other player is moved by the same distance.
			MoveRowRelative( pn, iDir * k, bRepeat );
			return;
		}
	}
}

void ScreenOptions::MoveRowRelative( PlayerNumber pn, int iDir, bool bRepeat )
{
	const int iRows = GetNumRows();
	if( m_iCurrentRow[pn] != -1 )
	{
		OptionRow &cur = *m_Rows[m_iCurrentRow[pn]];
		// On leaving such a row the focus goes back to its first item, the one on which Start
		// moves down.
		if( cur.GetFirstItemGoesDown() )
			cur.SetChoiceInRowWithFocus( pn, 0 );
	}
	if( LOG )
		LOG->Trace( "move pn %i, dir %i, rep %i", (int) pn, iDir, (int) bRepeat );

	// Remembered before the loop, which may change pn's row before the other player's old focus is
	// read from it.
	const int iRowOfPn = m_iCurrentRow[pn];
	bool bChanged = false;
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		if( m_InputMode == Separate && p != pn )
			continue;
		if( m_iCurrentRow[p] == -1 )
			continue;
		int r = m_iCurrentRow[p] + iDir;
		// A held button stops at the ends, while a fresh press wraps: from row 0 of 6, one step up
		// gives ( -1 % 6 + 6 ) % 6 = 5.
		if( bRepeat && ( r == -1 || r == iRows ) )
			continue;
		r = ( r % iRows + iRows ) % iRows;

		const int iOldFocus = iRowOfPn == -1 ? 0 : m_Rows[iRowOfPn]->GetChoiceInRowWithFocus( (PlayerNumber) p );
		if( r == m_iCurrentRow[p] )
			continue;
		ASSERT( r >= 0 && r < (int) m_Rows.size() );
		m_iCurrentRow[p] = r;

		OptionRow &row = *m_Rows[r];
		if( IsToggleMode() && row.GetRowDef().layoutType != LAYOUT_SHOW_ONE_IN_ROW )
		{
			// Unsigned on purpose: no focus (-1) lands on the last choice.
			const unsigned iLast = (unsigned) row.GetRowDef().choices.size() - 1;
			// Carries the focus over from the row just left, limited to what this one holds:
			// choice 4 becomes 2 in a row of three.
			row.SetChoiceInRowWithFocus( (PlayerNumber) p, (int) std::min( (unsigned) iOldFocus, iLast ) );
		}
		AfterChangeRow( (PlayerNumber) p );
		bChanged = true;
	}
	// One sound is played for the move, however many players it took along.
	if( bChanged )
	{
		if( iDir < 0 )
			PlayOptionsSound( &m_SoundPrevRow, "prev" );
		else
			PlayOptionsSound( &m_SoundNextRow, "next" );
	}
}

void ScreenOptions::ChangeChoiceInRow( PlayerNumber pn, int iDelta, bool bRepeat )
{
	const int iCurRow = m_iCurrentRow[pn];
	if( iCurRow == -1 )
		return;
	OptionRow &row = *m_Rows[iCurRow];
	const OptionRowDefinition &def = row.GetRowDef();
	const int iNumChoices = (int) def.choices.size();

	// In this navigation Left and Right move between rows when there is nothing to choose in the
	// current one.
	if( m_OptionsNavigation == ThreeKeyMenu && iNumChoices <= 1 )
	{
		MoveRowRelative( pn, iDelta, bRepeat );
		return;
	}
	// A row the player may not change stays as it is.
	if( iNumChoices <= 1 || !IsEnabledForPlayer( iCurRow, pn ) )
		return;
	if( bRepeat && !ALLOW_REPEATING_CHANGE_VALUE_INPUT )
		return;

	ASSERT( iNumChoices > 0 );
	int iNew = row.GetChoiceInRowWithFocus( pn ) + iDelta;
	// Wraps both ways: with 4 choices, one step left from choice 0 gives ( -1 % 4 + 4 ) % 4 = 3. A
	// delta of 0 keeps the focus and serves to refresh the row.
	iNew = ( iNew % iNumChoices + iNumChoices ) % iNumChoices;
	row.SetChoiceInRowWithFocus( pn, iNew );

	// In the toggle modes and in multiple-choice rows, moving shifts the focus alone; MenuStart
	// makes the selection.
	const bool bSelectNow = !IsToggleMode() && def.selectType != SELECT_MULTIPLE;
	if( !def.bOneChoiceForAllPlayers )
	{
		if( bSelectNow )
			row.SelectOnly( pn, iNew );
	}
	else
	{
		// A shared choice takes every human's focus along, except in a toggle mode with separate
		// cursors, where each player looks around alone.
		if( !IsToggleMode() || m_InputMode == Together )
			for( PlayerNumber p: HumanPlayers() )
				row.SetChoiceInRowWithFocus( p, iNew );
		if( bSelectNow )
		{
			// Both sides are set, human or not, so a shared row holds one answer for all.
			row.SelectOnly( PLAYER_1, iNew );
			row.SelectOnly( PLAYER_2, iNew );
		}
	}

	row.UpdateText();
	AfterChangeRow( pn );

	if( m_OptionsNavigation != ThreeKeyMenu )
		PlayOptionsSound( &m_SoundChangeCol, "change" );

	if( def.bExportOnChange )
		ExportOptions( iCurRow, HumanPlayers() );
}

void ScreenOptions::MenuStart( PlayerNumber pn, InputEventType type )
{
	switch( type )
	{
	case IET_FIRST_PRESS:
		m_bGotAtLeastOneStartPressed[pn] = true;
		break;
	case IET_RELEASE:
		return;
	default:
		// A Start held over from the screen before counts for nothing.
		if( !m_bGotAtLeastOneStartPressed[pn] )
			return;
		break;
	}
	const bool bRepeat = type != IET_FIRST_PRESS;

	// Start with Left and Right held moves up, as three-key navigation has no button for it.
	// Tested before the exit check, so the combination also leads off the exit row.
	if( ( m_OptionsNavigation == ThreeKey || m_OptionsNavigation == ToggleThreeKey ) &&
		Holding( pn, MENU_BUTTON_LEFT ) && Holding( pn, MENU_BUTTON_RIGHT ) )
	{
		MoveRowRelative( pn, -1, bRepeat );
		return;
	}

	const int iLastRow = GetNumRows() - 1;
	bool bAllOnExit = true;
	for( PlayerNumber p: HumanPlayers() )
		if( m_iCurrentRow[p] != iLastRow )
			bAllOnExit = false;
	// With an exit row, all humans must stand on it before a fresh press leaves; one who arrives
	// early waits there. Without an exit row, the first press of Start leaves from any row.
	if( ( !SHOW_EXIT_ROW || bAllOnExit ) && type == IET_FIRST_PRESS && !IsTransitioning() )
	{
		RequestExit();
		return;
	}

	const int iCurRow = m_iCurrentRow[pn];
	if( iCurRow == -1 )
		return;
	OptionRow &row = *m_Rows[iCurRow];
	const OptionRowDefinition &def = row.GetRowDef();

	// On this item Start means "go on" and selects nothing.
	if( row.GetFirstItemGoesDown() && row.GetChoiceInRowWithFocus( pn ) == 0 )
	{
		MenuDown( pn, type );
		return;
	}

	if( def.selectType == SELECT_MULTIPLE )
	{
		const int iChoice = row.GetChoiceInRowWithFocus( pn );
		const bool bSelected = !row.GetSelected( pn, iChoice );
		row.SetSelected( pn, iChoice, bSelected );
		if( bSelected )
			PlayOptionsSound( &m_SoundToggleOn, "toggle on" );
		else
			PlayOptionsSound( &m_SoundToggleOff, "toggle off" );
		row.PositionUnderlines( pn );
		UpdateOptionIcon( iCurRow, pn );
		// Returns the focus to the first item, so the next Start moves down: from choice 3 the
		// delta is -3. The selection stays, because ChangeChoiceInRow does not select in
		// multiple-choice rows.
		if( row.GetFirstItemGoesDown() )
			ChangeChoiceInRow( pn, -row.GetChoiceInRowWithFocus( pn ), bRepeat );
		return;
	}

	switch( m_OptionsNavigation )
	{
	case ThreeKey:
		if( iCurRow != iLastRow )
			MenuDown( pn, type );
		break;
	case ThreeKeyMenu:
		if( type == IET_FIRST_PRESS && !IsTransitioning() )
			RequestExit();
		break;
	case FiveKey:
		// Jumps straight to the last row: from row 2 with the last at 6 the distance is 4. On the
		// last row it is 0, and nobody moves.
		MoveRowRelative( pn, iLastRow - iCurRow, bRepeat );
		break;
	case ToggleThreeKey:
	case ToggleFiveKey:
	{
		const int iChoice = row.GetChoiceInRowWithFocus( pn );
		if( def.bOneChoiceForAllPlayers )
		{
			row.SelectOnly( PLAYER_1, iChoice );
			row.SelectOnly( PLAYER_2, iChoice );
		}
		else
		{
			row.SelectOnly( pn, iChoice );
		}
		// The selection is already made; this call moves the focus home or, with 0, leaves it, and
		// in both cases refreshes the text and cursors and exports the row if it asks for that.
		if( row.GetFirstItemGoesDown() )
			ChangeChoiceInRow( pn, -iChoice, bRepeat );
		else
			ChangeChoiceInRow( pn, 0, bRepeat );
		break;
	}
	}
}
