#ifndef GAME_MANAGER_TABLES_H
#define GAME_MANAGER_TABLES_H

// The game, style and steps-type tables behind GameManager. They are built
// once, on first use, and never change; pointers into them stay valid for
// the whole run.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include <vector>

class Game;
class Style;

namespace GameManagerTables
{
	struct StepsTypeInfo
	{
		const char *szName;
		int iNumTracks;
	};
	const StepsTypeInfo &GetStepsTypeInfo( StepsType st );

	// In table order; the first game is the default one.
	const std::vector<const Game *> &GetGames();
	const std::vector<const Style *> &GetStyles();
}

#endif
