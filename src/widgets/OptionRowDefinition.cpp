/*
 * Converts the row enums to and from their names through one table each, and resets a definition
 * to its defaults. The tables are indexed by enum value, so their order must match the enums.
 */
#include "core/global.h"
#include "widgets/OptionRowDefinition.h"

static const char *const g_szSelectTypes[NUM_SELECT_TYPES] = { "SelectOne", "SelectMultiple", "SelectNone" };
static const char *const g_szLayoutTypes[NUM_LAYOUT_TYPES] = { "ShowAllInRow", "ShowOneInRow" };

CStdString SelectTypeToString( SelectType x )
{
	if( x == SELECT_INVALID )
		return CStdString();
	// SELECT_INVALID is 4 and has already returned above, so this stops the bare count, 3, from
	// reading past the three names.
	ASSERT( x < NUM_SELECT_TYPES );
	return g_szSelectTypes[x];
}

SelectType StringToSelectType( const CStdString &s )
{
	for( int i = 0; i < NUM_SELECT_TYPES; ++i )
		if( s.CompareNoCase( g_szSelectTypes[i] ) == 0 )
			return (SelectType) i;
	return SELECT_INVALID;
}

CStdString LayoutTypeToString( LayoutType x )
{
	if( x == LAYOUT_INVALID )
		return CStdString();
	ASSERT( x < NUM_LAYOUT_TYPES );
	return g_szLayoutTypes[x];
}

LayoutType StringToLayoutType( const CStdString &s )
{
	for( int i = 0; i < NUM_LAYOUT_TYPES; ++i )
		if( s.CompareNoCase( g_szLayoutTypes[i] ) == 0 )
			return (LayoutType) i;
	return LAYOUT_INVALID;
}

void OptionRowDefinition::Init()
{
	name = CStdString();
	bOneChoiceForAllPlayers = false;
	selectType = SELECT_ONE;
	layoutType = LAYOUT_SHOW_ALL_IN_ROW;
	choices.clear();
	enabledForPlayers = { PLAYER_1, PLAYER_2 };
	bExportOnChange = false;
	bAllowThemeItems = true;
}
