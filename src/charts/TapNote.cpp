/*
 * Defines the constant cells for an empty place and for common kinds of note, and the comparison
 * that decides whether two cells hold the same note.
 */
#include "core/global.h"
#include "charts/TapNote.h"

const TapNote TAP_EMPTY;
const TapNote TAP_ORIGINAL_TAP( TapNote::tap, TapNote::hold_head_hold, TapNote::original, "", 0, false, 0 );
const TapNote TAP_ORIGINAL_HOLD_HEAD( TapNote::hold_head, TapNote::hold_head_hold, TapNote::original, "", 0, false, 0 );
const TapNote TAP_ORIGINAL_ROLL_HEAD( TapNote::hold_head, TapNote::hold_head_roll, TapNote::original, "", 0, false, 0 );
const TapNote TAP_ORIGINAL_MINE( TapNote::mine, TapNote::hold_head_hold, TapNote::original, "", 0, false, 0 );
const TapNote TAP_ORIGINAL_ATTACK( TapNote::attack, TapNote::hold_head_hold, TapNote::original, "", 0, false, 0 );
const TapNote TAP_ORIGINAL_AUTO_KEYSOUND( TapNote::autoKeysound, TapNote::hold_head_hold, TapNote::original, "", 0, false, 0 );

bool TapNote::operator==( const TapNote &other ) const
{
	// The length counts too, so a hold head that has been given a duration no longer equals
	// TAP_ORIGINAL_HOLD_HEAD, whose iDuration stays 0.
	return type == other.type &&
		subType == other.subType &&
		source == other.source &&
		sAttackModifiers == other.sAttackModifiers &&
		fAttackDurationSeconds == other.fAttackDurationSeconds &&
		bKeysound == other.bKeysound &&
		iKeysoundIndex == other.iKeysoundIndex &&
		iDuration == other.iDuration;
}
