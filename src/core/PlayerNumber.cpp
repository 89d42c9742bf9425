/*
 * Defines the text conversions for player numbers and registers their Lua constants.
 */
#include "core/global.h"
#include "core/PlayerNumber.h"

static const char *const PlayerNumberNames[] = { "P1", "P2" };
DEFINE_ENUM_TO_STRING( PlayerNumber, NUM_PLAYERS )
DEFINE_STRING_TO_ENUM( PlayerNumber, NUM_PLAYERS )
DEFINE_ENUM_TO_THEMED_STRING( PlayerNumber )
static const char *const PlayerNumberEnumerators[] = { "PLAYER_1", "PLAYER_2" };
// Enumerators are spelled out because deriving them from "P1" would give PLAYER_P1.
static const EnumLuaTable g_LuaPlayerNumber( "PlayerNumber", "PLAYER_", "NUM_PLAYERS", "PLAYER_INVALID",
	NUM_PLAYERS, PlayerNumberNames, PlayerNumberEnumerators );
