#ifndef SCREEN_ATTRACT_H
#define SCREEN_ATTRACT_H

// What the attract loop's screens share, offered as free operations to
// screens that behave like them (the jukebox, the demonstration): the input
// that leaves the loop for the start screen, and the loop's volume.

#include "core/global.h"
#include "engine/ScreenMessage.h"
#include "engine/ScreenWithMenuElements.h"

// Registered by name, so every file that includes this sees one number.
AutoScreenMessage( SM_GoToStartScreen );

namespace ScreenAttract
{
	// Start and Coin (and Back with [ScreenAttract] BackGoesToStartScreen)
	// cancel the screen towards SM_GoToStartScreen, in pay mode only with
	// a credit's worth of coins; Left and Right skip to the next attract
	// screen. First presses only; nothing while the screen transitions.
	void AttractInput( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI,
		const StyleInput &StyleI, ScreenWithMenuElements *pScreen );
	// In the loop, "SoundVolumeAttract" on every "AttractSoundFrequency"th
	// pass and silence on the others; out of it, "SoundVolume".
	void SetAttractVolume( bool bInAttract );
	// To the metric "StartScreen" of the screen's group.
	void GoToStartScreen( const CStdString &sScreenName );
}

#endif
