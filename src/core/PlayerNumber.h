#ifndef PLAYER_NUMBER_H
#define PLAYER_NUMBER_H

#include "core/global.h"
#include "core/EnumHelper.h"

enum PlayerNumber
{
	PLAYER_1,
	PLAYER_2,
	NUM_PLAYERS,
	PLAYER_INVALID = NUM_PLAYERS + 1
};
// "P1", "P2".
DECLARE_ENUM_FUNCTIONS( PlayerNumber )

// Where a chart or score came from: a player's profile, the machine's, or
// none (4).
enum ProfileSlot
{
	PROFILE_SLOT_PLAYER_1,
	PROFILE_SLOT_PLAYER_2,
	PROFILE_SLOT_MACHINE,
	NUM_PROFILE_SLOTS,
	PROFILE_SLOT_INVALID = NUM_PROFILE_SLOTS + 1
};

#endif
