#ifndef SONG_METER_DISPLAY_H
#define SONG_METER_DISPLAY_H

// A meter filled by the progress through the current song, from its first
// beat to its last ("SongMeterDisplay" in actor files).

#include "core/global.h"
#include "widgets/MeterDisplay.h"

class SongMeterDisplay: public MeterDisplay
{
public:
	void Update( float fDeltaTime ) override;
	// The fill at music second fSeconds for a song whose notes run from t0
	// to t1: 0 before t0, 1 after t1 (and from t0 on when t1 <= t0).
	static float FillAt( float fSeconds, float t0, float t1 );
};

#endif
