/*
 * Turns the light mode and the lamps into lines of 0 and 1 and hands them to the system message
 * hook. The text is built only when the preference is on and a hook is set.
 */
#include "core/global.h"
#include "arch/Lights/LightsDriver_SystemMessage.h"
#include "charts/Game.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "input/InputHooks.h"
#include "input/LightsManager.h"

REGISTER_LIGHTS_DRIVER_CLASS( SystemMessage );

CStdString LightsDriver_SystemMessage::StateText( const LightsState *ls )
{
	CStdString s = LightsModeName( LIGHTSMAN ? LIGHTSMAN->GetCurrentMode() : LIGHTSMODE_INVALID ) + "\n";
	s += "Cabinet: ";
	for( int i = 0; i < NUM_CABINET_LIGHTS; ++i )
		s += ls->m_bCabinetLamp[i] ? '1' : '0';
	s += "\n";
	const Game *pGame = INPUTHOOKS().CurrentGame();
	int iLen = 0;
	if( pGame != nullptr )
		iLen = CStdString( pGame->m_szName ) == "dance" ? 8 : pGame->m_iButtonsPerController - 7;
	// The subtraction can go below zero or past the lamp array: 5 buttons give -2, clamped to 0,
	// so the controller lines stay empty. Without a game the length is 0 too.
	iLen = std::max( 0, std::min( iLen, int( MAX_GAME_BUTTONS ) ) );
	for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
	{
		s += ssprintf( "Controller%d: ", c + 1 );
		for( int b = 0; b < iLen; ++b )
			s += ls->m_bButtonLamp[c][b] ? '1' : '0';
		s += "\n";
	}
	return s;
}

void LightsDriver_SystemMessage::Set( const LightsState *ls )
{
	if( PREFSMAN == nullptr || !PREFSMAN->m_bDebugLights.Get() )
		return;
	if( INPUTHOOKS().SystemMessageNoAnimate )
		INPUTHOOKS().SystemMessageNoAnimate( StateText( ls ) );
}
