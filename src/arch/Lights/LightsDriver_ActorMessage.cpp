/*
 * Compares each new lamp state with the one before and broadcasts a ready-made name for every lamp
 * that differs. The names are rebuilt when the current game changes, ahead of the comparison, so
 * messages carry that game's button names.
 */
#include "core/global.h"
#include "arch/Lights/LightsDriver_ActorMessage.h"
#include "charts/Game.h"
#include "input/InputHooks.h"
#include "themes/MessageManager.h"

REGISTER_LIGHTS_DRIVER_CLASS( ActorMessage );

LightsDriver_ActorMessage::LightsDriver_ActorMessage()
{
	// All lamps start as off, so the first Set announces just those that are on.
	memset( &m_State, 0, sizeof( m_State ) );
	MakeNames( nullptr );
}

void LightsDriver_ActorMessage::MakeNames( const Game *pGame )
{
	static const char *const szState[2] = { "Off", "On" };
	for( int i = 0; i < NUM_CABINET_LIGHTS; ++i )
		for( int on = 0; on < 2; ++on )
			m_asCabinet[i][on] = CStdString( CabinetLightName( i ) ) + szState[on];
	// Position j carries the name of the game's button j, as light maps
	// written for this message set expect.
	for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
		for( int j = 0; j < MAX_GAME_BUTTONS; ++j )
		{
			// With no game the button part is empty, and every position of the first controller
			// shares "P1On" and "P1Off".
			const CStdString sButton = pGame ? pGame->GetButtonName( j ) : CStdString();
			for( int on = 0; on < 2; ++on )
				m_asButton[c][j][on] = CStdString( c == 0 ? "P1" : "P2" ) + sButton + szState[on];
		}
	m_pNamesGame = pGame;
}

void LightsDriver_ActorMessage::Set( const LightsState *ls )
{
	ASSERT_M( MESSAGEMAN != nullptr, "assumed MESSAGEMAN is always non-NULL, it isn't" );
	const Game *pGame = INPUTHOOKS().CurrentGame();
	if( pGame != m_pNamesGame )
		MakeNames( pGame );
	// The lamp's flag picks the name: false is index 0, "Off", and true is index 1, "On".
	for( int i = 0; i < NUM_CABINET_LIGHTS; ++i )
		if( ls->m_bCabinetLamp[i] != m_State.m_bCabinetLamp[i] )
			MESSAGEMAN->Broadcast( m_asCabinet[i][ls->m_bCabinetLamp[i]] );
	for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
		for( int j = 0; j < MAX_GAME_BUTTONS; ++j )
			if( ls->m_bButtonLamp[c][j] != m_State.m_bButtonLamp[c][j] )
				MESSAGEMAN->Broadcast( m_asButton[c][j][ls->m_bButtonLamp[c][j]] );
	// Stored last, since both loops need the old state.
	m_State = *ls;
}
