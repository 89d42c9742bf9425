#include "core/global.h"
#include "menus/ScreenAttract.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "sound/GameSoundManager.h"
#include "sound/RageSoundManager.h"
#include "themes/ThemeManager.h"


static ThemeMetric<bool> BACK_GOES_TO_START_SCREEN( "ScreenAttract", "BackGoesToStartScreen" );

void ScreenAttract::AttractInput( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI,
	const StyleInput &StyleI, ScreenWithMenuElements *pScreen )
{
	if( type != IET_FIRST_PRESS )
		return;

	if( MenuI.IsValid() )
	{
		bool bLeave = false;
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
		if( bLeave && GAMESTATE->GetCoinMode() == PrefsManager::COIN_MODE_PAY )
		{
			const int iPerCredit = PREFSMAN->m_iCoinsPerCredit.Get();
			LOG->Trace( "ScreenAttract::AttractInput: COIN_PAY (%i/%i)", GAMESTATE->m_iCoins, iPerCredit );
			bLeave = GAMESTATE->m_iCoins >= iPerCredit;
		}
		if( bLeave )
		{
			if( pScreen->IsTransitioning() )
				return;
			LOG->Trace( "ScreenAttract::AttractInput: begin fading to START_SCREEN" );
			if( SOUND )
				SOUND->StopMusic();
			// A demonstration's gameplay stops its own music on this.
			SCREENMAN->SendMessageToTopScreen( SM_StopMusic );
			if( MenuI.button != MENU_BUTTON_COIN )
				SCREENMAN->PlayCoinSound();
			SetAttractVolume( false );
			pScreen->Cancel( SM_GoToStartScreen );
			return;
		}
	}

	if( pScreen->IsTransitioning() || !MenuI.IsValid() )
		return;
	if( MenuI.button == MENU_BUTTON_LEFT || MenuI.button == MENU_BUTTON_RIGHT )
		SCREENMAN->SendMessageToTopScreen( SM_BeginFadingOut );
}

void ScreenAttract::SetAttractVolume( bool bInAttract )
{
	float fVolume = PREFSMAN->GetSoundVolume();
	const int iPasses = GAMESTATE->m_iNumTimesThroughAttract;
	if( bInAttract && iPasses != -1 )
	{
		const int iFrequency = PREFSMAN->m_iAttractSoundFrequency.Get();
		const bool bTimeForSound = iFrequency != 0 && iPasses % iFrequency == 0;
		float fAttract = PREFSMAN->m_fSoundVolumeAttract.Get();
		if( fAttract == -1 )
			fAttract = fVolume;
		fVolume = bTimeForSound ? fAttract : 0.0f;
	}
	if( SOUNDMAN )
		SOUNDMAN->SetMixVolume( fVolume );
	LOG->Trace( "ScreenAttract::SetAttractVolume( %s )", bInAttract ? "true" : "false" );
}

void ScreenAttract::GoToStartScreen( const CStdString &sScreenName )
{
	SCREENMAN->SetNewScreen( THEME->GetMetric( sScreenName, "StartScreen" ) );
}
