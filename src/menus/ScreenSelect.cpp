/*
 * Loads a theme's choices and button codes as game commands, watches for idle players, and applies
 * the chosen commands on the way out. Derived screens supply GetSelectionIndex and
 * UpdateSelectableChoices, and this code calls them whenever it needs a player's choice or a fresh
 * display. Leaving runs in steps: SM_BeginFadingOut sets the style, SM_AllDoneChoosing starts the
 * transition, and SM_GoToNextScreen applies each human player's command and picks the next screen.
 * GetSelectionIndex must therefore keep giving the right answer until the last step.
 */
#include "core/global.h"
#include "menus/ScreenSelect.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenHooks.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "input/InputQueue.h"
#include "input/LightsManager.h"
#include "sound/GameSoundManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"

// ScreenSelectDifficulty.cpp declares the same name and posts it once its graphics have been sent
// off; HandleScreenMessage here answers it.
AutoScreenMessage( SM_AllDoneChoosing );
static const ScreenMessage SM_GoToNextScreen = SM_ToNextScreen;
static const ScreenMessage SM_GoToPrevScreen = SM_ToPrevScreen;

namespace
{
// Buttons 15 to 26 (the action and extra buttons) get a step message of
// their own when the theme asks for more inputs.
const int FIRST_MORE_INPUT = 15, LAST_MORE_INPUT = 26;

std::vector<CStdString> SplitNames( const CStdString &s )
{
	std::vector<CStdString> v;
	split( s, ",", v, true );
	return v;
}
}

ScreenSelect::ScreenSelect( const CStdString &sName ):
	ScreenWithMenuElements( sName ),
	IDLE_COMMENT_SECONDS( sName, "IdleCommentSeconds" ),
	IDLE_TIMEOUT_SECONDS( sName, "IdleTimeoutSeconds" )
{
	if( LOG )
		LOG->Trace( "ScreenSelect::ScreenSelect()" );
}

ScreenSelect::~ScreenSelect()
{
	// The singletons are tested first because a screen may be destroyed while the program is
	// shutting down.
	if( LOG )
		LOG->Trace( "ScreenSelect::~ScreenSelect()" );
	if( MESSAGEMAN )
		for( const CStdString &s: m_asSubscribedMessages )
			MESSAGEMAN->Unsubscribe( this, s );
}

// This and the next three look the metric up in the group named after the screen and fall back to
// the default when the theme lacks it, so a theme need not define it.
bool ScreenSelect::MetricB( const CStdString &sName, bool bDefault ) const
{
	return THEME->HasMetric( GetName(), sName ) ? THEME->GetMetricB( GetName(), sName ) : bDefault;
}

CStdString ScreenSelect::MetricS( const CStdString &sName, const CStdString &sDefault ) const
{
	return THEME->HasMetric( GetName(), sName ) ? THEME->GetMetric( GetName(), sName ) : sDefault;
}

float ScreenSelect::MetricF( const CStdString &sName, float fDefault ) const
{
	return THEME->HasMetric( GetName(), sName ) ? THEME->GetMetricF( GetName(), sName ) : fDefault;
}

int ScreenSelect::MetricI( const CStdString &sName, int iDefault ) const
{
	return THEME->HasMetric( GetName(), sName ) ? THEME->GetMetricI( GetName(), sName ) : iDefault;
}

void ScreenSelect::RunMetricCommands( Actor *pActor, const CStdString &sName ) const
{
	if( pActor && THEME->HasMetric( GetName(), sName ) )
		pActor->RunCommands( THEME->GetMetricA( GetName(), sName ) );
}

void ScreenSelect::Init()
{
	ScreenWithMenuElements::Init();
	if( GAMESTATE )
		for( bool &b: GAMESTATE->m_bDisqualifiedFlag )
			b = false;

	// The list is kept so that the destructor unsubscribes from exactly the same messages.
	m_asSubscribedMessages = SplitNames( MetricS( "UpdateOnMessage" ) );
	if( MESSAGEMAN )
		for( const CStdString &s: m_asSubscribedMessages )
			MESSAGEMAN->Subscribe( this, s );

	const std::vector<CStdString> asChoices = SplitNames( MetricS( "ChoiceNames" ) );
	for( size_t i = 0; i < asChoices.size(); ++i )
	{
		GameCommand gc;
		gc.m_sName = asChoices[i];
		gc.Load( (int) i, ParseCommands( THEME->GetMetric( GetName(), "Choice" + asChoices[i] ) ) );
		m_aGameCommands.push_back( gc );
	}

	const std::vector<CStdString> asCodes = SplitNames( MetricS( "CodeNames" ) );
	for( size_t i = 0; i < asCodes.size(); ++i )
	{
		CodeItem code;
		// A code that does not load is skipped together with its action, which keeps m_aCodes and
		// m_aCodeChoices parallel. If the second of three fails, the third sits at position 1 in
		// both, though its command was loaded with index 2.
		if( !code.Load( THEME->GetMetric( GetName(), "Code" + asCodes[i] ) ) )
			continue;
		m_aCodes.push_back( code );
		GameCommand gc;
		gc.Load( (int) i, ParseCommands( THEME->GetMetric( GetName(), "Code" + asCodes[i] + "Action" ) ) );
		m_aCodeChoices.push_back( gc );
	}

	if( m_aGameCommands.empty() )
		RageFatalError( "Screen \"%s\" does not set any choices", GetName().c_str() );

	if( LIGHTSMAN )
		LIGHTSMAN->SetLightsMode( LIGHTSMODE_MENU );
}

void ScreenSelect::Update( float fDeltaTime )
{
	// During a transition the idle checks are skipped, so a timeout cannot replace the screen that
	// is already being left.
	if( IsTransitioning() )
	{
		ScreenWithMenuElements::Update( fDeltaTime );
		return;
	}

	if( IDLE_COMMENT_SECONDS > 0 && m_timerIdleComment.Ago() >= IDLE_COMMENT_SECONDS )
	{
		if( SOUND )
			SOUND->PlayOnceFromAnnouncer( GetName() + " IdleComment" );
		// Restarting the timer makes the comment repeat once per interval instead of on every
		// frame.
		m_timerIdleComment.Touch();
	}

	// In pay mode the screen never times out.
	const bool bPay = GAMESTATE && GAMESTATE->GetCoinMode() == PrefsManager::COIN_MODE_PAY;
	if( !bPay && IDLE_TIMEOUT_SECONDS > 0 && m_timerIdleTimeout.Ago() >= IDLE_TIMEOUT_SECONDS )
	{
		SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "IdleTimeoutScreen" ) );
		m_timerIdleTimeout.Touch();
		return;
	}

	ScreenWithMenuElements::Update( fDeltaTime );
}

void ScreenSelect::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	// Any input counts as activity, even a release or a press from a side that is not playing.
	m_timerIdleComment.Touch();
	m_timerIdleTimeout.Touch();

	if( MetricB( "SendMoreInputs", false ) && ( type == IET_FIRST_PRESS || type == IET_RELEASE ) &&
		GameI.button >= FIRST_MORE_INPUT && GameI.button <= LAST_MORE_INPUT )
		BroadcastStepMessage( GameI.button, type, GameI.controller + 1 );

	const bool bAllowDisabled = MetricB( "AllowDisabledPlayerInput", false );
	// A joining Start joins here, and only on its first press.
	const bool bJoined = !bAllowDisabled && type == IET_FIRST_PRESS && JoinInput( MenuI );
	// A coin or a join may change what can be chosen, so the choices are refreshed. The press is
	// then used up, unless the theme lets disabled players give input.
	if( MenuI.button == MENU_BUTTON_COIN || bJoined )
	{
		if( type == IET_FIRST_PRESS )
			UpdateSelectableChoices();
		if( !bAllowDisabled )
			return;
	}

	if( !bAllowDisabled && ( !MenuI.IsValid() || !GAMESTATE || !GAMESTATE->IsPlayerEnabled( MenuI.player ) ) )
		return;

	// Codes and menu buttons are ignored once the screen is leaving.
	if( IsTransitioning() )
		return;

	// Every code is tested against the same presses: two codes ending on
	// this press both apply.
	std::vector<size_t> aEntered;
	if( INPUTQUEUE )
		INPUTQUEUE->BeginSnapshot();
	for( size_t i = 0; i < m_aCodes.size(); ++i )
		if( m_aCodes[i].EnteredCode( GameI.controller ) )
			aEntered.push_back( i );
	if( INPUTQUEUE )
		INPUTQUEUE->EndSnapshot();
	// The actions run only after the snapshot has ended, so no action can disturb the matching of
	// a later code.
	for( size_t i: aEntered )
	{
		if( LOG )
			LOG->Trace( "entered code for index %d", (int) i );
		m_aCodeChoices[i].Apply( MenuI.player );
	}

	ScreenWithMenuElements::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenSelect::HandleMessage( const CStdString &sMessage )
{
	UpdateSelectableChoices();
	ScreenWithMenuElements::HandleMessage( sMessage );
}

void ScreenSelect::MenuBack( PlayerNumber pn )
{
	if( SOUND )
		SOUND->StopMusic();
	Cancel( SM_GoToPrevScreen );
}

void ScreenSelect::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_BeginFadingOut )
	{
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			const PlayerNumber pn = (PlayerNumber) p;
			if( !GAMESTATE->IsHumanPlayer( pn ) )
				continue;
			const int iIndex = GetSelectionIndex( pn );
			// The index is checked because it comes from the derived screen. When two players'
			// choices carry different styles, the later player's is the one that stays set.
			if( iIndex >= 0 && iIndex < (int) m_aGameCommands.size() && m_aGameCommands[iIndex].m_pStyle )
				GAMESTATE->m_pCurStyle.Set( m_aGameCommands[iIndex].m_pStyle );
		}
		SCREENMAN->RefreshCreditText();
	}
	else if( sm == SM_AllDoneChoosing )
	{
		// A second message during the transition must not start another one.
		if( !IsTransitioning() )
			StartTransitioning( SM_GoToNextScreen );
	}
	else if( sm == SM_GoToNextScreen )
	{
		CStdString sNextScreen;
		bool bAnyStyle = false;
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			const PlayerNumber pn = (PlayerNumber) p;
			if( !GAMESTATE->IsHumanPlayer( pn ) )
				continue;
			const int iIndex = GetSelectionIndex( pn );
			if( iIndex < 0 || iIndex >= (int) m_aGameCommands.size() )
				continue;
			// Working on a copy leaves the stored choice intact when its screen is taken out. The
			// first screen named by a human player's choice wins, and changing to it is left to
			// the single call below.
			GameCommand gc = m_aGameCommands[iIndex];
			const CStdString sThisScreen = gc.GetAndClearScreen();
			if( sNextScreen.empty() )
				sNextScreen = sThisScreen;
			bAnyStyle |= gc.m_pStyle != nullptr;
			gc.Apply( pn );
		}
		if( bAnyStyle )
			GAMESTATE->PlayersFinalized();
		if( sNextScreen.empty() )
		{
			// On a shared menu nobody may be master yet (a Start from a side
			// taking no part); player 1's choice then names the screen.
			PlayerNumber pnMaster = GAMESTATE->m_MasterPlayerNumber;
			if( pnMaster < 0 || pnMaster >= NUM_PLAYERS )
				pnMaster = PLAYER_1;
			// Metric names count from 1: a master player on choice 0 reads "NextScreen1".
			sNextScreen = THEME->GetMetric( GetName(), ssprintf( "NextScreen%d", GetSelectionIndex( pnMaster ) + 1 ) );
		}
		SCREENMAN->SetNewScreen( sNextScreen );
		// The base class is not given this message, since the next screen has just been set here.
		return;
	}
	ScreenWithMenuElements::HandleScreenMessage( sm );
}
