/*
 * Converts an attack's span from seconds to beats through the song's timing, and compares and
 * searches attacks. The transform test is a function pointer shared by every AttackArray.
 */
#include "core/global.h"
#include "charts/Attack.h"
#include "core/RageUtil.h"
#include "charts/TimingData.h"

static ModifiersTransformTestFn g_pTransformTest = nullptr;

void SetModifiersTransformTest( ModifiersTransformTestFn fn )
{
	g_pTransformTest = fn;
}

void Attack::GetAttackBeats( const TimingData &timing, float fNowBeat, float &fStartBeat, float &fEndBeat ) const
{
	// A start of 10 with 5 seconds remaining covers the beats at seconds 10 and 15.
	if( fStartSecond >= 0 )
	{
		fStartBeat = timing.GetBeatFromElapsedTime( fStartSecond );
		fEndBeat = timing.GetBeatFromElapsedTime( fStartSecond + fSecsRemaining );
	}
	else
	{
		fStartBeat = fNowBeat;
		// The length is in seconds, so the beat is turned into time, extended, and turned back.
		fEndBeat = timing.GetBeatFromElapsedTime( timing.GetElapsedTimeFromBeat( fNowBeat ) + fSecsRemaining );
	}
	ASSERT_M( fStartBeat <= fEndBeat, ssprintf( "%f %f", fStartBeat, fEndBeat ) );
}

bool Attack::operator==( const Attack &o ) const
{
	return level == o.level && fStartSecond == o.fStartSecond && fSecsRemaining == o.fSecsRemaining &&
		sModifiers == o.sModifiers && bOn == o.bOn && bGlobal == o.bGlobal &&
		bShowInAttackList == o.bShowInAttackList && iTargetSlot == o.iTargetSlot;
}

bool AttackArray::ContainsTransformOrTurn() const
{
	if( g_pTransformTest == nullptr )
		return false;
	for( const Attack &a : *this )
		if( g_pTransformTest( a.sModifiers ) )
			return true;
	return false;
}
