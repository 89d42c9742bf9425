#include "core/global.h"
#include "arch/Lights/LightsDriver_ActorMessage.h"
#include "charts/Game.h"
#include "input/InputHooks.h"
#include "themes/MessageManager.h"

REGISTER_LIGHTS_DRIVER_CLASS( ActorMessage );

LightsDriver_ActorMessage::LightsDriver_ActorMessage()
{
	memset( &m_State, 0, sizeof( m_State ) );
}

void LightsDriver_ActorMessage::Set( const LightsState *ls )
{
	ASSERT_M( MESSAGEMAN != nullptr, "assumed MESSAGEMAN is always non-NULL, it isn't" );
	for( int i = 0; i < NUM_CABINET_LIGHTS; ++i )
		if( ls->m_bCabinetLamp[i] != m_State.m_bCabinetLamp[i] )
			MESSAGEMAN->Broadcast( CabinetLightName( i ) + ( ls->m_bCabinetLamp[i] ? "On" : "Off" ) );

	// Position j carries the name of the game's button j, as light maps
	// written for this message set expect.
	const Game *pGame = INPUTHOOKS().CurrentGame();
	for( int c = 0; c < MAX_GAME_CONTROLLERS; ++c )
		for( int j = 0; j < MAX_GAME_BUTTONS; ++j )
		{
			if( ls->m_bButtonLamp[c][j] == m_State.m_bButtonLamp[c][j] )
				continue;
			const CStdString sButton = pGame ? pGame->GetButtonName( j ) : CStdString();
			MESSAGEMAN->Broadcast( CStdString( c == 0 ? "P1" : "P2" ) + sButton + ( ls->m_bButtonLamp[c][j] ? "On" : "Off" ) );
		}
	m_State = *ls;
}
