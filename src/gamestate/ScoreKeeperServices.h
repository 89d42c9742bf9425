#ifndef SCORE_KEEPER_SERVICES_H
#define SCORE_KEEPER_SERVICES_H

// What the score keepers ask of the layers above them: posting a screen
// message to the top screen, counting a toasty in the profiles and
// reporting a judgment to the online server. Each installs itself when it
// starts; until then nothing is done. The random sources of the rave attack
// pick and the CPU player's draw can be replaced (tests do).

#include "core/global.h"
#include "core/PlayerNumber.h"

namespace ScoreKeeperServices
{
	typedef void (*PostToTopScreenFn)( int iScreenMessage );
	void SetPostToTopScreenFn( PostToTopScreenFn fn );
	void PostToTopScreen( int iScreenMessage );

	// The player's profile when persistent, and the machine profile.
	typedef void (*IncrementToastiesFn)( PlayerNumber pn );
	void SetIncrementToastiesFn( IncrementToastiesFn fn );
	void IncrementToastiesCount( PlayerNumber pn );

	// Judgment code: tap judgments 0 to 8, hold results 8 + the hold score.
	typedef void (*ReportScoreFn)( PlayerNumber pn, int iJudgment, int iScore, int iCombo );
	void SetReportScoreFn( ReportScoreFn fn );
	void ReportScore( PlayerNumber pn, int iJudgment, int iScore, int iCombo );

	// A non-negative pseudo-random integer (the C library's rand() unless
	// replaced).
	typedef int (*RandomIntFn)();
	// Tests only: rand() is the real source; tests fix the draws.
	void SetRandomIntFn( RandomIntFn fn );
	int RandomInt();

	// A uniform float in [0, 1) (the engine's generator unless replaced).
	typedef float (*RandomFloatFn)();
	void SetRandomFloatFn( RandomFloatFn fn );
	float RandomUnitFloat();
}

#endif
