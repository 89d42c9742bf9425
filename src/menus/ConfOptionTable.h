#ifndef CONF_OPTION_TABLE_H
#define CONF_OPTION_TABLE_H

// The machine-configuration rows offered to "conf" lines of the option
// screens: one fixed table, built on first use, looked up by name without
// case. The side effects a row's change needs (game switch, saving the game
// preferences) reach the engine through OptionsEffects.

#include "core/global.h"
#include "widgets/ConfOption.h"
#include <functional>
#include <vector>

class Game;

namespace ConfOptionTable
{
	// Builds the table when empty.
	void InitTable();
	ConfOption *Find( const CStdString &sName );
	// Every row, in table order.
	const std::vector<ConfOption *> &GetAll();
	// Plugs Find into ConfOption::Find.
	void Install();
}

// What the option screens' effects need of the layers above the menus. The
// defaults act through the managers the menus can reach; the engine fills
// the rest when it starts, and tests replace any of them to watch the calls.
struct OptionsEffects
{
	// The old game's preferences and key maps saved, the new one made
	// current and its preferences read and saved.
	std::function<void( const Game * )> SwitchGame;
	std::function<void()> SaveGamePrefsToDisk;
	// The game state reset for the new game type.
	std::function<void()> RestartGameType;
	std::function<void()> ApplyGraphicOptions;
	std::function<void()> RunLuaScripts;
	std::function<void()> ThemeChanged;
	std::function<void( float )> SetMixVolume;
	std::function<void()> RegenerateAutogenSteps;
};
OptionsEffects &OPTIONSEFFECTS();
// The defaults back.
void ResetOptionsEffects();

#endif
