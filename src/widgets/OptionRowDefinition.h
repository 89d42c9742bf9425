#ifndef OPTION_ROW_DEFINITION_H
#define OPTION_ROW_DEFINITION_H

// What one row of an option screen offers: a title, its choices, how many
// may be selected and how they are laid out, whether both players share one
// choice, and which players may change it. A value type: the row actor keeps
// its own copy and the handler fills the copy it is given.

#include "core/global.h"
#include "core/PlayerNumber.h"
#include <set>
#include <vector>

enum SelectType
{
	SELECT_ONE,
	SELECT_MULTIPLE,
	SELECT_NONE,
	NUM_SELECT_TYPES,
	SELECT_INVALID = NUM_SELECT_TYPES + 1
};
// "SelectOne", "SelectMultiple", "SelectNone"; "" for SELECT_INVALID.
CStdString SelectTypeToString( SelectType x );
// Compared without case; SELECT_INVALID for any other text.
SelectType StringToSelectType( const CStdString &s );

enum LayoutType
{
	LAYOUT_SHOW_ALL_IN_ROW,
	LAYOUT_SHOW_ONE_IN_ROW,
	NUM_LAYOUT_TYPES,
	LAYOUT_INVALID = NUM_LAYOUT_TYPES + 1
};
CStdString LayoutTypeToString( LayoutType x );
LayoutType StringToLayoutType( const CStdString &s );

struct OptionRowDefinition
{
	CStdString name;
	bool bOneChoiceForAllPlayers;
	SelectType selectType;
	LayoutType layoutType;
	std::vector<CStdString> choices;
	// Empty: the row is disabled for everyone.
	std::set<PlayerNumber> enabledForPlayers;
	bool bExportOnChange;
	// The row actor may translate the choice texts through the theme.
	bool bAllowThemeItems;

	OptionRowDefinition() { Init(); }
	// An empty row both players may change.
	void Init();
	bool IsEnabledForPlayer( PlayerNumber pn ) const { return enabledForPlayers.count( pn ) != 0; }
};

#endif
