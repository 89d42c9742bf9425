#ifndef DISPLAY_BPMS_H
#define DISPLAY_BPMS_H

// The BPM values to show for a song or course. -1 stands for a value that is
// not to be shown: a secret course entry, or a song whose BPM is shown as
// changing at random.

#include "core/global.h"
#include <vector>

struct DisplayBpms
{
	void Add( float fBpm ) { vfBpms.push_back( fBpm ); }
	// The lowest and highest shown values; -1 when none is shown.
	float GetMin() const;
	float GetMax() const;
	// Some value is hidden.
	bool IsSecret() const;

	std::vector<float> vfBpms;
};

#endif
