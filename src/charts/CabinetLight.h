#ifndef CABINET_LIGHT_H
#define CABINET_LIGHT_H

// The cabinet's eight lamps. The lights manager drives them; actors' effect
// clocks follow their levels.

#include "core/global.h"

enum CabinetLight
{
	LIGHT_MARQUEE_UP_LEFT,
	LIGHT_MARQUEE_UP_RIGHT,
	LIGHT_MARQUEE_LR_LEFT,
	LIGHT_MARQUEE_LR_RIGHT,
	LIGHT_BUTTONS_LEFT,
	LIGHT_BUTTONS_RIGHT,
	LIGHT_BASS_LEFT,
	LIGHT_BASS_RIGHT,
	NUM_CABINET_LIGHTS,
	LIGHT_INVALID = NUM_CABINET_LIGHTS + 1
};
// "MarqueeUpLeft" ... "BassRight"; "" for LIGHT_INVALID.
CStdString CabinetLightName( int x );
// LIGHT_INVALID for an unknown name (compared ignoring case).
CabinetLight CabinetLightFromName( const CStdString &s );

#endif
