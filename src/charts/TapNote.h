#ifndef TAP_NOTE_H
#define TAP_NOTE_H

// One cell of a chart: what is there, and what the player made of it.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/AttackModifierText.h"
#include <cstdint>

// Members are ordered to leave little padding: a chart holds a cell a note.
struct TapNoteResult
{
	TapNoteScore tns = TNS_NONE;
	bool bHidden = false;     // hidden after it was hit
	float fTapNoteOffset = 0; // seconds; negative is early
};

struct HoldNoteResult
{
	HoldNoteScore hns = HNS_NONE;
	bool bHeld = false;    // held now (always set for a roll in progress)
	bool bActive = false;  // stepped on and not yet ended
	float fLife = 1.0f;    // 0..1; the hold fails at 0
	int iLastHeldRow = 0;
};

struct TapNote
{
	// A cell is small (a chart holds one per note), so the kinds are bytes
	// and an attack's modifiers are held out of the cell.
	enum Type : uint8_t { empty, tap, hold_head, hold_tail, mine, attack, autoKeysound };
	enum SubType : uint8_t { hold_head_hold, hold_head_roll, NUM_SUB_TYPES, SUB_TYPE_INVALID = NUM_SUB_TYPES + 1 };
	enum Source : uint8_t { original, addition }; // additions come from transforms

	Type type = empty;
	SubType subType = hold_head_hold; // hold heads only
	Source source = original;
	bool bKeysound = false;
	TapNoteResult result;
	HoldNoteResult HoldResult;

	// Attacks: the modifiers and how long they last.
	AttackModifierText sAttackModifiers;
	float fAttackDurationSeconds = 0;

	int iKeysoundIndex = 0;

	// Hold heads: the length of the hold in rows.
	int iDuration = 0;

	TapNote() = default;
	TapNote( Type type_, SubType subType_, Source source_, const CStdString &sAttackModifiers_,
		float fAttackDurationSeconds_, bool bKeysound_, int iKeysoundIndex_ ):
		type( type_ ), subType( subType_ ), source( source_ ), bKeysound( bKeysound_ ), sAttackModifiers( sAttackModifiers_ ),
		fAttackDurationSeconds( fAttackDurationSeconds_ ), iKeysoundIndex( iKeysoundIndex_ ) { }

	// The same note: everything the chart stores. Judgement results are
	// play state and do not make two charts differ.
	bool operator==( const TapNote &other ) const;
	bool operator!=( const TapNote &other ) const { return !(*this == other); }
};

extern const TapNote TAP_EMPTY;
extern const TapNote TAP_ORIGINAL_TAP;
extern const TapNote TAP_ORIGINAL_HOLD_HEAD;
extern const TapNote TAP_ORIGINAL_ROLL_HEAD;
extern const TapNote TAP_ORIGINAL_MINE;
extern const TapNote TAP_ORIGINAL_ATTACK;
extern const TapNote TAP_ORIGINAL_AUTO_KEYSOUND;

#endif
