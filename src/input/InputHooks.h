#ifndef INPUT_HOOKS_H
#define INPUT_HOOKS_H

// What the mapper, the code detector and the lights ask of the layers above
// them: the game state (current game and style, joined sides, joining, the
// lights beat, a player's options), the screen manager's system message and
// the actors' cabinet-lamp clocks. Those layers fill the hooks when they
// start; an unfilled hook answers "none" (no game, nobody joined, beat 0)
// and messages and lamp levels go nowhere.

#include "core/global.h"
#include "core/PlayerNumber.h"
#include <functional>

class Game;
class Style;

// The fields of a player's effective options that the option codes change.
// The game state points them at its own record.
struct CodePlayerOptions
{
	float *pfScrollSpeed = nullptr;
	float *pfAccels = nullptr;       int iNumAccels = 0;
	float *pfEffects = nullptr;      int iNumEffects = 0;
	float *pfAppearances = nullptr;  int iNumAppearances = 0; // 0 Hidden, 6 RandomVanish
	float *pfScrolls = nullptr;      int iNumScrolls = 0;
	float *pfDark = nullptr;
	bool *pbTurns = nullptr;         int iNumTurns = 0;       // 1 Mirror, 2 Left, 3 Right, 4 Shuffle, 5 SuperShuffle
	bool *pbTransforms = nullptr;    int iNumTransforms = 0;  // 0 NoHolds, 3 NoMines
	std::function<void()> ResetToDefaults;
	std::function<void( const CStdString & )> FromString;
};

struct InputHooks
{
	std::function<const Game *()> GetCurrentGame;
	std::function<const Style *()> GetCurrentStyle;
	std::function<bool( PlayerNumber )> IsSideJoined;
	std::function<bool()> PlayersCanJoin;
	std::function<int()> GetCoinsNeededToJoin;
	std::function<float()> GetLightsBeat;
	// False when the player has no options to change.
	std::function<bool( PlayerNumber, CodePlayerOptions & )> GetPlayerOptions;
	// ScreenManager::SystemMessageNoAnimate.
	std::function<void( const CStdString & )> SystemMessageNoAnimate;
	// Actor::SetCabinetLightLevel (lamp 0-7, level 0..1).
	std::function<void( int, float )> SetCabinetLightLevel;
	// The diagnostics' "GetInputType": the kind of I/O board in use.
	std::function<void( const CStdString & )> SetInputType;
	// The song position in beats, for the pressure pads' time stamp.
	std::function<float()> GetSongBeat;

	// The answers, with the defaults for an unfilled hook.
	const Game *CurrentGame() const { return GetCurrentGame ? GetCurrentGame() : nullptr; }
	const Style *CurrentStyle() const { return GetCurrentStyle ? GetCurrentStyle() : nullptr; }
	bool SideJoined( PlayerNumber pn ) const { return IsSideJoined ? IsSideJoined( pn ) : false; }
	bool CanJoin() const { return PlayersCanJoin ? PlayersCanJoin() : false; }
	int CoinsNeededToJoin() const { return GetCoinsNeededToJoin ? GetCoinsNeededToJoin() : 0; }
	float LightsBeat() const { return GetLightsBeat ? GetLightsBeat() : 0; }
	float SongBeat() const { return GetSongBeat ? GetSongBeat() : 0; }
};

// The one set of hooks; tests assign and restore it whole.
InputHooks &INPUTHOOKS();

#endif
