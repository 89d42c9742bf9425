#ifndef STEPS_UTIL_H
#define STEPS_UTIL_H

// Operations on lists of charts.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include <vector>

class NoteData;
class Steps;

namespace StepsUtil
{
	// Stable: by difficulty, then meter, then taps, then description.
	void SortStepsByDifficulty( std::vector<Steps *> &vpStepsInOut );
	// Stable, ignoring case.
	void SortStepsByDescription( std::vector<Steps *> &vpStepsInOut );
	// Lays a chart of stFrom out as one of stTo by where the columns stand
	// on the pads: widening repeats the nearest old column in each new one
	// (one pad becomes two that play alike), narrowing folds each old column
	// into the nearest new one.
	void ConvertTracks( const NoteData &in, StepsType stFrom, StepsType stTo, NoteData &out );
}

#endif
