#ifndef OPTION_ROW_DEFINITION_H
#define OPTION_ROW_DEFINITION_H

// What one row of an option screen offers: a title, its choices, how many
// may be selected and how they are laid out, whether both players share one
// choice, and which players may change it.

#include "core/global.h"
#include "core/PlayerNumber.h"
#include <set>
#include <vector>

enum SelectType
{
	SELECT_ONE,
	SELECT_MULTIPLE,
	SELECT_NONE
};

enum LayoutType
{
	LAYOUT_SHOW_ALL_IN_ROW,
	LAYOUT_SHOW_ONE_IN_ROW
};

struct OptionRowDefinition
{
	CStdString name;
	std::vector<CStdString> choices;
	SelectType selectType;
	LayoutType layoutType;
	bool bOneChoiceForAllPlayers;
	std::set<PlayerNumber> m_vEnabledForPlayers;
	bool m_bExportOnChange;

	OptionRowDefinition() { Init(); }
	// An empty row both players may change.
	void Init();
	bool IsEnabledForPlayer( PlayerNumber pn ) const { return m_vEnabledForPlayers.count( pn ) != 0; }
};

#endif
