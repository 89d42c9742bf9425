/*
 * Places an attack on a song's beats, compares attacks field by field, and tells whether a list of
 * them holds modifiers that an installed test accepts. The test is one pointer shared by all
 * lists, so SetModifiersTransformTest has to run first. Until then ContainsTransformOrTurn answers
 * false.
 */
#include "global.h"
#include "Attack.h"
#include "RageUtil.h"
#include "Song.h"

static ModifiersTransformTestFn g_pTransformTest = nullptr;

void SetModifiersTransformTest( ModifiersTransformTestFn fn )
{
	g_pTransformTest = fn;
}

void Attack::GetAttackBeats( const Song *pSong, float fNowBeat, float &fStartBeat, float &fEndBeat ) const
{
	ASSERT( pSong != nullptr );
	// A negative start second means the attack begins at fNowBeat.
	if( fStartSecond >= 0 )
	{
		fStartBeat = pSong->GetBeatFromElapsedTime( fStartSecond );
		fEndBeat = pSong->GetBeatFromElapsedTime( fStartSecond + fSecsRemaining );
	}
	else
	{
		fStartBeat = fNowBeat;
		// The length is in seconds, so it is added in time and not in beats.
		fEndBeat = pSong->GetBeatFromElapsedTime( pSong->GetElapsedTimeFromBeat( fNowBeat ) + fSecsRemaining );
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
