#ifndef OPTION_ROW_HANDLER_LUA_H
#define OPTION_ROW_HANDLER_LUA_H

// A row the theme writes in Lua: a table with Name, LayoutType, SelectType, Choices, EnabledForPlayers, ReloadRowMessages and the LoadSelections and SaveSelections functions.

#include "widgets/OptionRowHandler.h"
#include "themes/LuaExpression.h"
struct lua_State;

class OptionRowHandlerLua: public OptionRowHandler
{
public:
	OptionRowHandlerLua(): m_pLuaTable( new LuaExpression ) { Init(); }
	~OptionRowHandlerLua() override;
	void Init() override;
	void Load( OptionRowDefinition &defOut, CStdString sParam ) override;
	void ImportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
		std::vector<bool> vbSelectedOut[NUM_PLAYERS] ) const override;
	int ExportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
		const std::vector<bool> vbSelected[NUM_PLAYERS] ) const override;
	void Reload( OptionRowDefinition &defOut ) override;
	LuaExpression *m_pLuaTable;

private:
	// Calls the row function for one player; false when the call failed.
	bool CallSelections( const char *szFunction, PlayerNumber pn, std::vector<bool> &vbSelected, bool bReadBack ) const;
	mutable bool m_bReportedError = false;
	void ReadEnabledForPlayers( lua_State *L, OptionRowDefinition &defOut ) const;
};

#endif
