/*
 * Runs one screen of the attract loop: sets its volume, turns buttons into leaving or skipping,
 * and changes screen when the matching message arrives. Start, a coin or, if the theme allows it,
 * Back cancels the screen with SM_GoToStartScreen; Left, Right and the menu timer start a fade
 * that ends in SM_GoToNextScreen. HandleScreenMessage receives both and loads the screen the theme
 * names. The static input and volume rules keep no state of their own and read the preferences and
 * the game state on each call.
 */
#include "core/global.h"
#include "menus/ScreenAttract.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "sound/GameSoundManager.h"
#include "sound/RageSoundManager.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenAttract );

static const ScreenMessage SM_GoToNextScreen = SM_ToNextScreen;

static ThemeMetric<bool> BACK_GOES_TO_START_SCREEN( "ScreenAttract", "BackGoesToStartScreen" );

ScreenAttract::ScreenAttract( const CStdString &sName, bool bResetGameState ): ScreenWithMenuElements( sName )
{
	if( bResetGameState )
		GAMESTATE->Reset();
	GAMESTATE->VisitAttractScreen( sName );
}

ScreenAttract::~ScreenAttract()
{
	LOG->Trace( "ScreenAttract::~ScreenAttract()" );
}

void ScreenAttract::Init()
{
	LOG->Trace( "ScreenAttract::ScreenAttract(%s)", GetName().c_str() );
	ScreenWithMenuElements::Init();
	SetAttractVolume( true );
	SortByDrawOrder();
}

void ScreenAttract::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	AttractInput( DeviceI, type, GameI, MenuI, StyleI, this );
}

void ScreenAttract::AttractInput( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI,
	const StyleInput &StyleI, ScreenWithMenuElements *pScreen )
{
	// Held and released buttons are dropped here, so one press acts once.
	if( type != IET_FIRST_PRESS )
		return;

	bool bLeave = false;
	if( MenuI.IsValid() )
	{
		switch( MenuI.button )
		{
		case MENU_BUTTON_BACK:
			bLeave = BACK_GOES_TO_START_SCREEN;
			break;
		case MENU_BUTTON_START:
		case MENU_BUTTON_COIN:
			bLeave = true;
			break;
		default:
			break;
		}
	}
	// In pay mode the button leaves only when the coins cover a credit: at 4 coins per credit, 3
	// coins stay in the loop and 4 leave it. This holds for a coin press too. Other coin modes
	// skip the test.
	if( bLeave && GAMESTATE->GetCoinMode() == PrefsManager::COIN_MODE_PAY )
	{
		const int iCoinsPerCredit = PREFSMAN->m_iCoinsPerCredit;
		LOG->Trace( "ScreenAttract::AttractInput: COIN_PAY (%i/%i)", GAMESTATE->m_iCoins, iCoinsPerCredit );
		if( GAMESTATE->m_iCoins < iCoinsPerCredit )
			bLeave = false;
	}

	if( bLeave )
	{
		// A screen already fading is left alone, so its music and volume are not touched twice.
		if( pScreen->IsTransitioning() )
			return;
		LOG->Trace( "ScreenAttract::AttractInput: begin fading to START_SCREEN" );
		if( SOUND )
			SOUND->StopMusic();
		// A demonstration under way stops its own music on this.
		SCREENMAN->SendMessageToTopScreen( SM_StopMusic );
		// Start and Back get the coin sound here; a coin press does not.
		if( MenuI.button != MENU_BUTTON_COIN )
			SCREENMAN->PlayCoinSound();
		SetAttractVolume( false );
		// pScreen itself has to handle SM_GoToStartScreen, since it need not be a ScreenAttract.
		pScreen->Cancel( SM_GoToStartScreen );
		return;
	}

	// Also reached when pay mode has refused to leave, but only Left and Right do anything here.
	if( !pScreen->IsTransitioning() && MenuI.IsValid() && ( MenuI.button == MENU_BUTTON_LEFT || MenuI.button == MENU_BUTTON_RIGHT ) )
		SCREENMAN->PostMessageToTopScreen( SM_BeginFadingOut, 0 );
}

void ScreenAttract::SetAttractVolume( bool bInAttract )
{
	float fVolume = PREFSMAN->GetSoundVolume();
	// A pass count of -1 keeps the normal volume even inside the loop.
	if( bInAttract && GAMESTATE->m_iNumTimesThroughAttract != -1 )
	{
		float fAttract = PREFSMAN->m_fSoundVolumeAttract;
		// A preference of -1 means "same as normal": with a normal volume of 0.8, audible passes
		// play at 0.8 and the others at 0.
		if( fAttract == -1 )
			fAttract = fVolume;
		fVolume = GAMESTATE->IsTimeToPlayAttractSounds() ? fAttract : 0;
	}
	if( SOUNDMAN )
		SOUNDMAN->SetMixVolume( fVolume );
	LOG->Trace( "ScreenAttract::SetAttractVolume( %s )", bInAttract ? "true" : "false" );
}

void ScreenAttract::GoToStartScreen( const CStdString &sScreenName )
{
	SCREENMAN->SetNewScreen( THEME->GetMetric( sScreenName, "StartScreen" ) );
}

void ScreenAttract::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_MenuTimerExpired || sm == SM_BeginFadingOut )
	{
		// The timer and a skip can both ask for the fade; the second request finds it running and
		// is ignored.
		if( !IsTransitioning() )
			StartTransitioning( SM_GoToNextScreen );
	}
	else if( sm == SM_GoToStartScreen )
	{
		GoToStartScreen( GetName() );
	}
	else if( sm == SM_GoToNextScreen )
	{
		const CStdString sNextScreen = THEME->GetMetric( GetName(), "NextScreen" );
		if( THEME->HasMetric( GetName(), "PlayMusic" ) && THEME->GetMetricB( GetName(), "PlayMusic" ) && SOUND )
		{
			const CStdString sThisMusic = THEME->GetPath( EC_SOUNDS, GetName(), "music", true );
			const CStdString sNextMusic = THEME->GetPath( EC_SOUNDS, sNextScreen, "music", true );
			// Music is stopped only when the next screen resolves to a different file, so a shared
			// track plays on across the change.
			if( sNextMusic != sThisMusic )
				SOUND->StopMusic();
		}
		SCREENMAN->SetNewScreen( sNextScreen );
	}
}
