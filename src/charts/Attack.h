#ifndef ATTACK_H
#define ATTACK_H

// One attack: modifiers applied to a player's field for a while, launched in
// battle, by a course or by the chart's own attack notes.

#include "core/global.h"
#include <vector>

class TimingData;

enum AttackLevel
{
	ATTACK_LEVEL_1,
	ATTACK_LEVEL_2,
	ATTACK_LEVEL_3,
	NUM_ATTACK_LEVELS // stands for every level where attacks are removed
};

struct Attack
{
	int level = ATTACK_LEVEL_1;
	float fStartSecond = -1;  // -1: as soon as possible
	float fSecsRemaining = 0; // the length until it starts, then what is left
	CStdString sModifiers;
	bool bOn = false;         // applied now
	bool bGlobal = false;     // lasts the whole song
	bool bShowInAttackList = true;
	int iTargetSlot = -1;     // the playfield slot it hits; -1 every slot

	Attack() {}
	Attack( int level_, float fStartSecond_, float fSecsRemaining_, const CStdString &sModifiers_,
		bool bOn_, bool bGlobal_, bool bShowInAttackList_ = true, int iTargetSlot_ = -1 ):
		level( level_ ), fStartSecond( fStartSecond_ ), fSecsRemaining( fSecsRemaining_ ),
		sModifiers( sModifiers_ ), bOn( bOn_ ), bGlobal( bGlobal_ ),
		bShowInAttackList( bShowInAttackList_ ), iTargetSlot( iTargetSlot_ ) {}

	bool IsBlank() const { return sModifiers.empty(); }
	void MakeBlank() { *this = Attack(); }

	// The beats the attack covers in the song. An attack without a start
	// second starts at fNowBeat, the beat just beyond the player's visible
	// field, which the player state knows.
	void GetAttackBeats( const TimingData &timing, float fNowBeat, float &fStartBeat, float &fEndBeat ) const;

	bool operator==( const Attack &o ) const;
	bool operator!=( const Attack &o ) const { return !(*this == o); }
};

struct AttackArray: public std::vector<Attack>
{
	// Whether some attack's modifiers transform the notes or turn the
	// columns, so a chart must be decoded to show their effect.
	bool ContainsTransformOrTurn() const;
};

// How modifier text is judged to transform or turn; the player options
// install it. Until then no modifiers count.
typedef bool (*ModifiersTransformTestFn)( const CStdString &sModifiers );
void SetModifiersTransformTest( ModifiersTransformTestFn fn );

#endif
