/*
 * Numbers the players from 0, with 2 as their count and 3 as the invalid value.
 */
#ifndef PLAYER_NUMBER_H
#define PLAYER_NUMBER_H

#include "global.h"
#include "EnumHelper.h"

enum PlayerNumber
{
	PLAYER_1,
	PLAYER_2,
	NUM_PLAYERS,
	PLAYER_INVALID = NUM_PLAYERS + 1
};
// "P1", "P2".
DECLARE_ENUM_FUNCTIONS( PlayerNumber )

#endif
