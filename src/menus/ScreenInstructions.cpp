/*
 * Drives a page that waits for a single button: Init may pass it by at once, and Start and Back
 * each begin the transition that carries the matching screen message.
 */
#include "core/global.h"
#include "menus/ScreenInstructions.h"
#include "config/PrefsManager.h"
#include "engine/ScreenManager.h"

REGISTER_SCREEN_CLASS( ScreenInstructions );

void ScreenInstructions::Init()
{
	// Comes before the skip below, which is handled at once and not queued.
	ScreenWithMenuElements::Init();
	SortByDrawOrder();
	// The operator's "Instructions: SKIP" passes the page by, as if Start
	// had been pressed at once.
	if( PREFSMAN && !PREFSMAN->m_bShowInstructions )
		HandleScreenMessage( SM_ToNextScreen );
}

void ScreenInstructions::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( IsTransitioning() )
		return;
	ScreenWithMenuElements::Input( DeviceI, type, GameI, MenuI, StyleI );
}

void ScreenInstructions::MenuStart( PlayerNumber pn )
{
	StartTransitioning( SM_ToNextScreen );
}

void ScreenInstructions::MenuBack( PlayerNumber pn )
{
	Cancel( SM_ToPrevScreen );
}
