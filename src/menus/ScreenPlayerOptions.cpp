/*
 * Lets players edit their modifiers with the choices written to the game state early, not just on
 * leaving, so that the disqualification marks stay current. Init keeps a copy of each human
 * player's options, Input exports a row after Start is pressed on it, and GoToPrevScreen puts the
 * copies back. Input also handles the code that resets a player's options to the defaults. When
 * the preference says to ask, a message shown during the fade out lets a further Start press
 * choose the other next screen, through m_bLeaving and m_bGoToOptions.
 */
#include "core/global.h"
#include "menus/ScreenPlayerOptions.h"
#include <algorithm>
#include "actors/ActorUtil.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "engine/ScreenElement.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "input/CodeDetector.h"
#include "sound/GameSoundManager.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"

AutoScreenMessage( SM_BackFromPlayerOptions );
AutoScreenMessage( SM_BackFromSongOptions );

REGISTER_SCREEN_CLASS( ScreenPlayerOptions );

// Returns a reference, so assigning to the result changes the player's state itself.
static PlayerOptions &ChosenOptions( PlayerNumber pn ) { return GAMESTATE->m_pPlayerState[pn]->m_PlayerOptions; }

ScreenPlayerOptions::ScreenPlayerOptions( const CStdString &sName ): ScreenOptionsMaster( sName )
{
	if( LOG )
		LOG->Trace( "ScreenPlayerOptions::ScreenPlayerOptions()" );
}

ScreenPlayerOptions::~ScreenPlayerOptions()
{
	// Each actor is taken out of the frame before it is deleted, so the frame keeps no pointer to
	// it. Slots of players who were not human in Init have nothing to remove.
	for( Actor *&p: m_pCancelAll )
	{
		if( p )
			RemoveChild( p );
		delete p;
		p = nullptr;
	}
}

void ScreenPlayerOptions::Init()
{
	ScreenOptionsMaster::Init();

	// Outside editing, 0 takes the direct way out, 1 sets m_bGoToOptions from the start, and -1
	// shows the message and leaves the choice to a Start press during the fade.
	const int iShow = PREFSMAN->m_iShowSongOptions;
	m_bAskOptionsMessage = !GAMESTATE->m_bEditing && iShow == -1;
	if( iShow == 0 || GAMESTATE->m_bEditing )
		m_Out.Load( THEME->GetPathB( "ScreenPlayerOptions direct out" ) );
	else if( m_bAskOptionsMessage )
	{
		m_Out.Load( THEME->GetPathB( "ScreenPlayerOptions option out" ) );
		m_sprOptionsMessage.Load( THEME->GetPathG( "ScreenPlayerOptions options" ) );
		m_sprOptionsMessage.SetName( "OptionsMessage" );
		m_sprOptionsMessage.EnableAnimation( false );
		m_sprOptionsMessage.SetXY( ScreenDimensions::GetScreenWidth() / 2, ScreenDimensions::GetScreenHeight() / 2 );
		m_sprOptionsMessage.SetZoom( 1 );
		m_sprOptionsMessage.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
	}

	m_bLeaving = false;
	m_bGoToOptions = iShow == 1;

	const CStdString sCancelAll = THEME->GetPath( EC_SOUNDS, GetName(), "cancel all", true );
	if( !sCancelAll.empty() )
		m_CancelAll.Load( sCancelAll, true );

	SOUND->PlayOnceFromAnnouncer( "player options intro" );

	for( PlayerNumber pn: HumanPlayers() )
	{
		m_pCancelAll[pn] = ScreenElement::Load( EC_GRAPHICS, "ScreenPlayerOptions", ssprintf( "CancelAllP%d", pn + 1 ), ssprintf( "CancelAllP%d", pn + 1 ) );
		ActorUtil::SetXYAndOnCommand( m_pCancelAll[pn], GetName(), this );
		AddChild( m_pCancelAll[pn] );
	}

	for( PlayerNumber pn: HumanPlayers() )
	{
		// The copy must be taken before the exports below, which write the rows into these same
		// options; taken later, it could no longer undo them when the player goes back.
		m_OriginalOptions[pn] = ChosenOptions( pn );
		for( int r = 0; r < GetNumRows(); ++r )
			ExportRowForPlayer( r, pn );
	}
}

void ScreenPlayerOptions::ExportRowForPlayer( int iRow, PlayerNumber pn )
{
	ASSERT_M( IsHuman( pn ), "GAMESTATE->IsHumanPlayer(pn)" );
	ExportOptions( iRow, std::vector<PlayerNumber>( 1, pn ) );
	RefreshDisqualified();
}

void ScreenPlayerOptions::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	const bool bStartPress = MenuI.IsValid() && MenuI.button == MENU_BUTTON_START && type != IET_RELEASE;
	// m_bLeaving is set only once the fade has been asked for, so the Start press that begins
	// leaving does not count as the answer. Only a fresh press counts, not a held button, and only
	// the first one.
	if( m_bAskOptionsMessage && bStartPress && type == IET_FIRST_PRESS && !m_In.IsTransitioning() && m_bLeaving && !m_bGoToOptions )
	{
		m_bGoToOptions = true;
		m_sprOptionsMessage.SetState( 1 );
		SCREENMAN->PlayStartSound();
	}

	const PlayerNumber pn = MenuI.player;
	const bool bHuman = pn >= 0 && pn < NUM_PLAYERS && IsHuman( pn );
	if( bHuman && type == IET_FIRST_PRESS && CodeDetector::EnteredCode( GameI.controller, CodeDetector::CODE_CANCEL_ALL_PLAYER_OPTIONS ) )
	{
		if( m_CancelAll.IsLoaded() )
			PlayOptionsSound( &m_CancelAll, "cancel all" );
		ChosenOptions( pn ).Init();
		ChosenOptions( pn ).FromString( PREFSMAN->m_sDefaultModifiers.Get() );
		if( m_pCancelAll[pn] )
			RunActorCommand( *m_pCancelAll[pn], "Show" );
		// The rows still hold the old choices, so they are read again from the reset options
		// before being exported; exporting first would write the old choices back. The exit row
		// has no option to read.
		for( int r = 0; r < GetNumRows(); ++r )
		{
			if( GetRow( r ).GetRowType() == OptionRow::ROW_EXIT )
				continue;
			ImportOptions( r, std::vector<PlayerNumber>( 1, pn ) );
			GetRow( r ).AfterImportOptions();
			GetRow( r ).PositionUnderlines( pn );
			ExportRowForPlayer( r, pn );
		}
	}

	// The row Start was pressed on: Start may move the cursor on (to the
	// exit row in five-key navigation) before the row is written, and the
	// disqualification mark must follow the choice just made.
	const int iStartRow = bHuman ? GetCurrentRow( pn ) : -1;
	ScreenOptionsMaster::Input( DeviceI, type, GameI, MenuI, StyleI );

	if( bHuman && bStartPress && iStartRow >= 0 && iStartRow < GetNumRows() )
		ExportRowForPlayer( iStartRow, pn );
}

void ScreenPlayerOptions::HandleScreenMessage( ScreenMessage sm )
{
	// Checked before the base handles the message, because the base may start the transition and
	// change the answer. A repeated message during the fade therefore does not restart the
	// animation.
	const bool bStartsLeaving = m_bAskOptionsMessage && sm == SM_BeginFadingOut && !IsTransitioning();
	ScreenOptionsMaster::HandleScreenMessage( sm );
	if( bStartsLeaving )
	{
		m_bLeaving = true;
		// Transitions tween in their StartTransitioning command, which the
		// length taken at load does not see: measure the running one.
		const float fLength = std::max( m_Out.GetLengthSeconds(), m_Out.GetTweenTimeLeft() );
		m_sprOptionsMessage.StopTweening();
		m_sprOptionsMessage.SetDiffuse( RageColor( 1, 1, 1, 0 ) );
		m_sprOptionsMessage.BeginTweening( 0.15f );
		m_sprOptionsMessage.SetDiffuseAlpha( 1 );
		m_sprOptionsMessage.SetZoomY( 1 );
		// Holds the message between its two 0.15 second fades so that it ends with the transition:
		// a length of 2.0 gives a hold of 1.7. Below 0.3 the hold is zero and the message outlasts
		// the transition.
		m_sprOptionsMessage.BeginTweening( std::max( 0.0f, fLength - 0.3f ) );
		m_sprOptionsMessage.BeginTweening( 0.15f );
		m_sprOptionsMessage.SetDiffuseAlpha( 0 );
		m_sprOptionsMessage.SetZoomY( 0 );
	}
}

void ScreenPlayerOptions::Update( float fDeltaTime )
{
	ScreenOptionsMaster::Update( fDeltaTime );
	if( m_bAskOptionsMessage )
		m_sprOptionsMessage.Update( fDeltaTime );
}

void ScreenPlayerOptions::DrawPrimitives()
{
	// The message is not a child of the screen, so it is updated and drawn by hand, here after the
	// base so that it lies on top.
	ScreenOptionsMaster::DrawPrimitives();
	if( m_bAskOptionsMessage && m_sprOptionsMessage.GetVisible() )
		m_sprOptionsMessage.Draw();
}

void ScreenPlayerOptions::GoToNextScreen()
{
	// A stacked screen returns to the one beneath it with a message. Otherwise the metrics are
	// read under fixed names, not GetName().
	if( SCREENMAN->IsStackedScreen( this ) )
		SCREENMAN->PopTopScreen( SM_BackFromPlayerOptions );
	else if( m_bGoToOptions )
		SCREENMAN->SetNewScreen( THEME->GetMetric( "ScreenPlayerOptions", "NextScreen" ) );
	else
		SCREENMAN->SetNewScreen( THEME->GetMetric( "ScreenSongOptions", "NextScreen" ) );
}

void ScreenPlayerOptions::GoToPrevScreen()
{
	// Undoes the early exports, which would otherwise survive going back; this must come before
	// the screen is popped or replaced.
	for( PlayerNumber pn: HumanPlayers() )
		ChosenOptions( pn ) = m_OriginalOptions[pn];
	if( SCREENMAN->IsStackedScreen( this ) )
	{
		SCREENMAN->PopTopScreen( SM_BackFromPlayerOptions );
		return;
	}
	SCREENMAN->DeletePreparedScreens();
	SCREENMAN->SetNewScreen( THEME->GetMetric( "ScreenPlayerOptions", "PrevScreen" ) );
}
