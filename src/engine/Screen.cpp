/*
 * Drives a screen through its updates, input and messages. Posted messages wait in a queue; each
 * update ages them and hands the due ones to HandleScreenMessage, where the built-in ones press
 * Start for the players, pop the screen or load the one its metrics name. Input sends step
 * messages first, then calls the handler of the menu button, whose form with an event type decides
 * whether the plain form runs.
 */
#include "core/global.h"
#include "engine/Screen.h"
#include "engine/ScreenHooks.h"
#include "engine/ScreenManager.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "input/InputHooks.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include <algorithm>

namespace
{
// Step-message names of the game buttons, by number.
const char *const g_szStepButtonNames[] = {
	"MenuLeft", "MenuRight", "MenuUp", "MenuDown", "Start", "Select", "Back", "Coin", "Operator",
	"Left", "Right", "Up", "Down", "UpLeft", "UpRight",
	"ActionLeft", "ActionRight", "ActionUp", "ActionDown",
	"Action1", "Action2", "Action3", "Action4", "Action5", "Action6", "Action7", "Action8",
};
// Indexes into the table above: 9 is "Left" and 26 is "Action8", the last entry. Adding or moving
// a name means changing these too.
const int FIRST_STEP_BUTTON = 9, LAST_STEP_BUTTON = 26;

// The menu-button messages, by menu button (start of "StepMenu..." and
// "StepP%dMenu...").
const char *const g_szMenuMessageNames[] = { "Left", "Right", "Up", "Down", "Start", "Select", "Back", "Coin" };

void Broadcast( const CStdString &sMessage )
{
	if( MESSAGEMAN )
		MESSAGEMAN->Broadcast( sMessage );
}
}

Screen::Screen( const CStdString &sName )
{
	SetName( sName );
	ALLOW_OPERATOR_MENU_BUTTON.Load( sName, "AllowOperatorMenuButton" );
}

Screen::~Screen()
{
}

void Screen::Init()
{
	if( THEME && THEME->HasMetric( GetName(), "InitCommand" ) )
		RunCommands( THEME->GetMetricA( GetName(), "InitCommand" ) );
}

void Screen::Update( float fDeltaTime )
{
	// The actors move first, so message handlers see the frame's new state.
	ActorFrame::Update( fDeltaTime );

	// Equal delays keep their posting order.
	std::stable_sort( m_QueuedMessages.begin(), m_QueuedMessages.end(),
		[]( const QueuedScreenMessage &a, const QueuedScreenMessage &b ) { return a.fDelayRemaining < b.fDelayRemaining; } );

	// A positive delay stops just above zero for one update, so a message is
	// handled in the update after the one in which its time ran out.
	for( QueuedScreenMessage &m: m_QueuedMessages )
	{
		// With updates of 0.02 s, a delay of 0.03 goes to 0.01, then to 0.0001, then below zero,
		// and is handled in the third update.
		if( m.fDelayRemaining > 0.0001f )
			m.fDelayRemaining = std::max( m.fDelayRemaining - fDeltaTime, 0.0001f );
		else
			m.fDelayRemaining -= fDeltaTime;
	}

	for( size_t i = 0; i < m_QueuedMessages.size(); )
	{
		if( m_QueuedMessages[i].fDelayRemaining > 0 )
		{
			++i;
			continue;
		}
		// Copied and erased before the call, because the handler may post or clear messages and so
		// move or remove the queue's entries.
		const ScreenMessage sm = m_QueuedMessages[i].sm;
		m_QueuedMessages.erase( m_QueuedMessages.begin() + i );
		// Taken after the erase, so a difference can only come from the handler. A message it
		// posts with no delay is handled in this same update; a handler that reposts its own
		// message needs a positive delay, or the loop would not end.
		const size_t iSizeBefore = m_QueuedMessages.size();
		CHECKPOINT_M( ssprintf( "ScreenMessage(%i)", sm ).c_str() );
		HandleScreenMessage( sm );
		// A handler that posted or cleared messages: the new ones may be due now.
		if( m_QueuedMessages.size() != iSizeBefore )
			i = 0;
	}
}

bool Screen::OverlayInput( const DeviceInput &, InputEventType, const GameInput &, const MenuInput &, const StyleInput & )
{
	return false;
}

void Screen::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	// Stands before the release check below, since the "Lift" messages come from releases.
	// Controllers count from 0, so controller 0 sends "StepP1...".
	if( ( type == IET_FIRST_PRESS || type == IET_RELEASE ) &&
		GameI.button >= FIRST_STEP_BUTTON && GameI.button <= LAST_STEP_BUTTON )
		BroadcastStepMessage( GameI.button, type, GameI.controller + 1 );

	if( type == IET_RELEASE )
		return;

	// Escape on the keyboard backs out at once, whatever "DelayedBack" says.
	if( MenuI.button == MENU_BUTTON_BACK && DeviceI.device == DEVICE_KEYBOARD && DeviceI.button == KB_ESC )
	{
		// Calls the plain handler directly, which bypasses the delay check of the other form. No
		// "AnyInput" or "StepMenu" message goes out for this key.
		MenuBack( MenuI.player );
		return;
	}

	if( !MenuI.IsValid() )
		return;

	Broadcast( "AnyInput" );

	const PlayerNumber pn = MenuI.player;
	switch( MenuI.button )
	{
	case MENU_BUTTON_LEFT:   MenuLeft( pn, type ); break;
	case MENU_BUTTON_RIGHT:  MenuRight( pn, type ); break;
	case MENU_BUTTON_UP:     MenuUp( pn, type ); break;
	case MENU_BUTTON_DOWN:   MenuDown( pn, type ); break;
	case MENU_BUTTON_START:  MenuStart( pn, type ); break;
	case MENU_BUTTON_SELECT: MenuSelect( pn, type ); break;
	case MENU_BUTTON_BACK:   MenuBack( pn, type ); break;
	case MENU_BUTTON_COIN:   MenuCoin( pn, type ); break;
	default: return;
	}
	// The table is indexed by menu button, so its order must follow the button numbers; other
	// buttons have already left through the default case. Repeats are announced like first
	// presses. Start from player 0 sends "StepMenuStart" and "StepP1MenuStart".
	const char *szName = g_szMenuMessageNames[MenuI.button];
	Broadcast( ssprintf( "StepMenu%s", szName ) );
	Broadcast( ssprintf( "StepP%dMenu%s", pn + 1, szName ) );
}

void Screen::MenuUp( PlayerNumber pn, InputEventType type )     { if( type == IET_FIRST_PRESS ) MenuUp( pn ); }
void Screen::MenuDown( PlayerNumber pn, InputEventType type )   { if( type == IET_FIRST_PRESS ) MenuDown( pn ); }
void Screen::MenuLeft( PlayerNumber pn, InputEventType type )   { if( type == IET_FIRST_PRESS ) MenuLeft( pn ); }
void Screen::MenuRight( PlayerNumber pn, InputEventType type )  { if( type == IET_FIRST_PRESS ) MenuRight( pn ); }
void Screen::MenuStart( PlayerNumber pn, InputEventType type )  { if( type == IET_FIRST_PRESS ) MenuStart( pn ); }
void Screen::MenuSelect( PlayerNumber pn, InputEventType type ) { if( type == IET_FIRST_PRESS ) MenuSelect( pn ); }
void Screen::MenuCoin( PlayerNumber pn, InputEventType type )   { if( type == IET_FIRST_PRESS ) MenuCoin( pn ); }

void Screen::MenuBack( PlayerNumber pn, InputEventType type )
{
	// With the preference off, or without a preferences manager, the first press backs out at
	// once. With it on, that press does nothing and the first repeat counts.
	const bool bDelayed = PREFSMAN && PREFSMAN->m_bDelayedBack;
	if( !bDelayed || type == IET_SLOW_REPEAT || type == IET_FAST_REPEAT )
		MenuBack( pn );
}

void Screen::BroadcastStepMessage( int iGameButton, InputEventType type, int iControllerNumber )
{
	// Guards the table lookup. Input passes on only 9 to 26, but a direct call may also name the
	// menu buttons from 0 up. A first press of 9 on controller 1 gives "StepP1LeftPress".
	if( iGameButton < 0 || iGameButton > LAST_STEP_BUTTON )
		return;
	CStdString sMessage = ssprintf( "StepP%d%s", iControllerNumber, g_szStepButtonNames[iGameButton] );
	if( type == IET_FIRST_PRESS )
		sMessage += "Press";
	else if( type == IET_RELEASE )
		sMessage += "Lift";
	Broadcast( sMessage );
	if( PREFSMAN && PREFSMAN->m_bLogDebugStuff && LOG )
		LOG->Trace( "%s", sMessage.c_str() );
}

ScreenType Screen::GetScreenType() const
{
	// Tells only these two types apart; a screen of another type has to override this.
	return ALLOW_OPERATOR_MENU_BUTTON ? SCREEN_TYPE_GAME_MENU : SCREEN_TYPE_SYSTEM_MENU;
}

void Screen::HandleScreenMessage( ScreenMessage sm )
{
	switch( sm )
	{
	// An expired timer acts as a Start press by each human player. The plain handler is called, as
	// there is no input event to pass.
	case SM_MenuTimerExpired:
		for( int p = 0; p < NUM_PLAYERS; ++p )
			if( SCREENHOOKS().HumanPlayer( (PlayerNumber) p ) )
				MenuStart( (PlayerNumber) p );
		break;
	case SM_ToPrevScreen:
		if( SCREENMAN )
			SCREENMAN->DeletePreparedScreens();
		// fall through
	case SM_ToNextScreen:
		// Both directions end here. A stacked screen is popped, which uncovers what lies below;
		// otherwise the metric "NextScreen" or "PrevScreen" names the replacement.
		if( SCREENMAN == nullptr )
			break;
		if( SCREENMAN->IsStackedScreen( this ) )
			SCREENMAN->PopTopScreen( SM_None );
		else
			SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), sm == SM_ToNextScreen ? "NextScreen" : "PrevScreen" ) );
		break;
	}
}

void Screen::PostScreenMessage( ScreenMessage sm, float fDelaySeconds )
{
	// Zero is allowed: the message then waits for the queue's next pass instead of being handled
	// inside this call.
	ASSERT( fDelaySeconds >= 0 );
	m_QueuedMessages.push_back( QueuedScreenMessage{ sm, fDelaySeconds } );
}

void Screen::ClearMessageQueue()
{
	m_QueuedMessages.clear();
}

void Screen::ClearMessageQueue( ScreenMessage sm )
{
	m_QueuedMessages.erase( std::remove_if( m_QueuedMessages.begin(), m_QueuedMessages.end(),
		[sm]( const QueuedScreenMessage &m ) { return m.sm == sm; } ), m_QueuedMessages.end() );
}

bool Screen::JoinInput( const MenuInput &MenuI )
{
	// All refusals come before the first change, so a press that returns false has taken no coins
	// and joined nobody, and the caller can treat it as ordinary input.
	const InputHooks &in = INPUTHOOKS();
	ScreenHooks &hooks = SCREENHOOKS();
	if( !in.CanJoin() || !MenuI.IsValid() || MenuI.button != MENU_BUTTON_START || in.SideJoined( MenuI.player ) )
		return false;

	// Nobody joins on credit: the coins must cover the cost.
	const int iNeeded = in.CoinsNeededToJoin();
	const int iCoins = hooks.Coins();
	if( iCoins < iNeeded )
		return false;
	// With 3 coins and a cost of 2, 1 coin remains.
	if( hooks.SetCoins )
		hooks.SetCoins( iCoins - iNeeded );

	// The start sound is played here only when another side is already in; a first player joins
	// without it.
	bool bOtherJoined = false;
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( p != MenuI.player && in.SideJoined( (PlayerNumber) p ) )
			bOtherJoined = true;
	if( bOtherJoined && SCREENMAN )
		SCREENMAN->PlayStartSound();

	if( hooks.JoinPlayer )
		hooks.JoinPlayer( MenuI.player );
	// Comes last so that the text reflects both the coins taken and the side joined.
	if( SCREENMAN )
		SCREENMAN->RefreshCreditText();
	return true;
}
