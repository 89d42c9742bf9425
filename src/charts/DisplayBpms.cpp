/*
 * Scans the BPM list for its extremes, skipping hidden entries, and tells whether any entry is
 * hidden.
 */
#include "core/global.h"
#include "charts/DisplayBpms.h"
#include <algorithm>

static const float HIDDEN_BPM = -1;
static bool IsShown( float f ) { return f != HIDDEN_BPM; }

float DisplayBpms::GetMin() const
{
	bool bAny = false;
	float fMin = HIDDEN_BPM;
	// bAny lets the first shown value replace the -1 start: -1, 150, 120 gives 120.
	for( float f : vfBpms )
		if( IsShown( f ) && (!bAny || f < fMin) )
		{
			fMin = f;
			bAny = true;
		}
	return fMin;
}

float DisplayBpms::GetMax() const
{
	bool bAny = false;
	float fMax = HIDDEN_BPM;
	for( float f : vfBpms )
		if( IsShown( f ) && (!bAny || f > fMax) )
		{
			fMax = f;
			bAny = true;
		}
	return fMax;
}

bool DisplayBpms::IsSecret() const
{
	return std::any_of( vfBpms.begin(), vfBpms.end(), []( float f ) { return !IsShown( f ); } );
}
