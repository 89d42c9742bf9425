/*
 * Turns a theme's Lua table into an option row and passes selections to and from the table's
 * functions. Load evaluates the expression and copies the table's fields into the row definition;
 * Reload evaluates it again but refreshes only the enabled players. Import and export both go
 * through CallSelections, which hands the Lua function a table of flags for one player. Each user
 * of the Lua state takes it with Get, leaves the stack as it found it and gives it back with
 * Release.
 */
#include "core/global.h"
#include "widgets/OptionRowHandlerLua.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include <cmath>
#include <lua.hpp>

OptionRowHandlerLua::~OptionRowHandlerLua()
{
	// The constructor allocates this with new and the handler owns it. Init only unregisters the
	// value, so the same object serves every Load and Reload.
	delete m_pLuaTable;
}

void OptionRowHandlerLua::Init()
{
	OptionRowHandler::Init();
	if( m_pLuaTable )
		m_pLuaTable->Unregister();
	// Script errors are reported once per Init, so a freshly loaded row may report again.
	m_bReportedError = false;
}

// The field's value on the stack top; the row table is at iTable.
static void GetField( lua_State *L, int iTable, const char *szKey )
{
	// iTable must be an absolute index: the pushed key shifts relative ones, so -1 would name the
	// key itself. lua_gettable replaces the key with the value, which the caller has to pop.
	lua_pushstring( L, szKey );
	lua_gettable( L, iTable );
}

// Expects the row table at stack index 1 and leaves the stack height unchanged. Load gets the
// table there by starting on an empty stack, Reload by inserting it.
void OptionRowHandlerLua::ReadEnabledForPlayers( lua_State *L, OptionRowDefinition &defOut ) const
{
	GetField( L, 1, "EnabledForPlayers" );
	if( !lua_isnil( L, -1 ) )
	{
		if( !lua_istable( L, -1 ) )
			RageFatalError( "\"%s\" \"EnabledForPlayers\" is not a table", m_sParam.c_str() );
		// A missing field keeps the players already in defOut, while an empty table leaves nobody
		// enabled.
		defOut.enabledForPlayers.clear();
		lua_pushnil( L );
		while( lua_next( L, -2 ) )
		{
			const double f = lua_tonumber( L, -1 );
			// The value is popped before the range check so that both the skip and the insert
			// leave the key on top, where lua_next needs it.
			lua_pop( L, 1 );
			// The test is on the double because converting an out-of-range double to int is
			// undefined. With two players, 1 is accepted and 1.5 is cut to 1, while -1 and 2 are
			// skipped with a warning.
			if( !( f >= 0 && f < NUM_PLAYERS ) || std::isnan( f ) )
			{
				LOG->Warn( "Option row \"%s\": \"EnabledForPlayers\" value %g is no player; skipped", m_sParam.c_str(), f );
				continue;
			}
			defOut.enabledForPlayers.insert( (PlayerNumber) (int) f );
		}
	}
	lua_pop( L, 1 );
}

void OptionRowHandlerLua::Load( OptionRowDefinition &defOut, CStdString sParam )
{
	ASSERT( !sParam.empty() );
	Init();
	defOut.Init();
	m_sParam = sParam;
	defOut.bAllowThemeItems = false;

	m_pLuaTable->SetFromExpression( sParam );
	lua_State *L = LUA->Get();
	// The table lands at index 1 only when the stack is empty here; the GetField calls below rely
	// on that fixed index.
	m_pLuaTable->PushSelf( L );
	if( !lua_istable( L, 1 ) )
		RageFatalError( "Result of \"%s\" is not a table", sParam.c_str() );
	const char *szText = sParam.c_str();

	GetField( L, 1, "Name" );
	// lua_isstring also accepts numbers, so a Name of 5 passes and becomes "5".
	if( !lua_isstring( L, -1 ) )
		RageFatalError( "\"%s\" \"Name\" entry is not a string", szText );
	// The text is copied before the pop, since Lua may free the string once it is off the stack.
	defOut.name = lua_tostring( L, -1 );
	lua_pop( L, 1 );

	GetField( L, 1, "OneChoiceForAllPlayers" );
	// nil converts to false, so a table without this field gets separate choices for the players.
	defOut.bOneChoiceForAllPlayers = lua_toboolean( L, -1 ) != 0;
	lua_pop( L, 1 );

	GetField( L, 1, "ExportOnChange" );
	defOut.bExportOnChange = lua_toboolean( L, -1 ) != 0;
	lua_pop( L, 1 );

	GetField( L, 1, "LayoutType" );
	if( !lua_isstring( L, -1 ) )
		RageFatalError( "\"%s\" \"LayoutType\" entry is not a string", szText );
	defOut.layoutType = StringToLayoutType( lua_tostring( L, -1 ) );
	if( defOut.layoutType == LAYOUT_INVALID )
		RageFatalError( "\"%s\" \"LayoutType\" entry \"%s\" is no layout", szText, lua_tostring( L, -1 ) );
	// Popped only after the check, because the error message above still reads the text from the
	// stack.
	lua_pop( L, 1 );

	GetField( L, 1, "SelectType" );
	if( !lua_isstring( L, -1 ) )
		RageFatalError( "\"%s\" \"SelectType\" entry is not a string", szText );
	defOut.selectType = StringToSelectType( lua_tostring( L, -1 ) );
	if( defOut.selectType == SELECT_INVALID )
		RageFatalError( "\"%s\" \"SelectType\" entry \"%s\" is no select type", szText, lua_tostring( L, -1 ) );
	lua_pop( L, 1 );

	GetField( L, 1, "Choices" );
	if( !lua_istable( L, -1 ) )
		RageFatalError( "\"%s\" \"Choices\" is not a table", szText );
	lua_pushnil( L );
	while( lua_next( L, -2 ) )
	{
		if( !lua_isstring( L, -1 ) )
			RageFatalError( "\"%s\" Column entry is not a string", szText );
		// lua_tostring turns a number into a string in place. That is harmless on the value, but
		// doing it to the key would confuse lua_next.
		defOut.choices.push_back( lua_tostring( L, -1 ) );
		lua_pop( L, 1 );
	}
	lua_pop( L, 1 );

	ReadEnabledForPlayers( L, defOut );

	GetField( L, 1, "ReloadRowMessages" );
	if( !lua_isnil( L, -1 ) )
	{
		if( !lua_istable( L, -1 ) )
			RageFatalError( "\"%s\" \"ReloadRowMessages\" is not a table", szText );
		lua_pushnil( L );
		while( lua_next( L, -2 ) )
		{
			if( !lua_isstring( L, -1 ) )
				RageFatalError( "\"%s\" Column entry is not a string", szText );
			const CStdString sMessage = lua_tostring( L, -1 );
			LOG->Trace( "Found ReloadRowMessage '%s'", sMessage.c_str() );
			m_vsReloadRowMessages.push_back( sMessage );
			lua_pop( L, 1 );
		}
	}
	lua_pop( L, 1 );

	GetField( L, 1, "ExportOnChange" );
	if( !lua_isnil( L, -1 ) )
	{
		if( !lua_isboolean( L, -1 ) )
			RageFatalError( "\"%s\" \"ExportOnChange\" entry is not a boolean", szText );
		defOut.bExportOnChange = lua_toboolean( L, -1 ) != 0;
	}
	lua_pop( L, 1 );

	lua_pop( L, 1 );
	// Only the row table should have been left, so after its pop the stack must be empty.
	// Leftovers are logged and dropped before the state goes back.
	if( lua_gettop( L ) != 0 )
	{
		LOG->Warn( "OptionsRowHandlerLua Warning: LUA stack not empty before release" );
		lua_settop( L, 0 );
	}
	LUA->Release( L );

	if( defOut.choices.empty() )
		OptionRowHandlerUtil::MakeEmptyRow( defOut, defOut.name );
}

// Evaluates the stored expression again but updates only enabledForPlayers; the name, choices and
// layout in defOut stay as Load set them.
void OptionRowHandlerLua::Reload( OptionRowDefinition &defOut )
{
	m_pLuaTable->SetFromExpression( m_sParam );
	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	m_pLuaTable->PushSelf( L );
	if( !lua_istable( L, -1 ) )
		RageFatalError( "Result of \"%s\" is not a table", m_sParam.c_str() );
	// The stack may already hold values here, so the table is moved to index 1 for
	// ReadEnabledForPlayers and removed again afterwards.
	lua_insert( L, 1 );
	ReadEnabledForPlayers( L, defOut );
	lua_remove( L, 1 );
	lua_settop( L, iTop );
	LUA->Release( L );
}

// Calls szFunction with the row table, the flag table and the zero-based player number, and
// expects no results. The Lua function answers by changing the flag table, which is copied back
// only when bReadBack is set and the call succeeded; otherwise vbSelected is untouched.
bool OptionRowHandlerLua::CallSelections( const char *szFunction, PlayerNumber pn, std::vector<bool> &vbSelected, bool bReadBack ) const
{
	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	LuaHelpers::CreateTableFromArray( vbSelected, L );
	const int iList = lua_gettop( L );
	m_pLuaTable->PushSelf( L );
	const int iSelf = lua_gettop( L );
	if( !lua_istable( L, iSelf ) )
		RageFatalError( "Result of \"%s\" is not a table", m_sParam.c_str() );
	lua_pushstring( L, szFunction );
	lua_gettable( L, iSelf );
	if( !lua_isfunction( L, -1 ) )
		RageFatalError( "\"%s\" \"%s\" entry is not a function", m_sParam.c_str(), szFunction );
	lua_pushvalue( L, iSelf );
	lua_pushvalue( L, iList );
	lua_pushinteger( L, pn );
	CStdString sError;
	const bool bOK = LuaHelpers::RunScriptOnStack( L, sError, 3, 0 );
	if( bOK && bReadBack )
	{
		// Cuts the stack down to the flag table, so that ReadArrayFromTable finds it on top.
		lua_settop( L, iList );
		LuaHelpers::ReadArrayFromTable( vbSelected, L );
	}
	lua_settop( L, iTop );
	LUA->Release( L );
	// The state is released before the error is reported. Only the first failure is shown, as a
	// broken function would otherwise report for each player on every import and export.
	if( !bOK && !m_bReportedError )
	{
		m_bReportedError = true;
		LuaHelpers::ReportScriptError( ssprintf( "Option row \"%s\": %s: %s", m_sParam.c_str(), szFunction, sError.c_str() ) );
	}
	return bOK;
}

void OptionRowHandlerLua::ImportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
	std::vector<bool> vbSelectedOut[NUM_PLAYERS] ) const
{
	for( PlayerNumber p: vpns )
	{
		std::vector<bool> &v = vbSelectedOut[p];
		// The flags start cleared, so a failed call leaves nothing selected and falls through to
		// choice 0 below.
		std::fill( v.begin(), v.end(), false );
		const bool bOK = CallSelections( "LoadSelections", p, v, true );
		// Only a single-choice row needs repair, and a row without flags has no choice 0 to fall
		// back on.
		if( def.selectType != SELECT_ONE || v.empty() )
			continue;
		// If the script selects choices 1 and 3, the count is 2 and choice 1 is kept; if it
		// selects none, choice 0 is.
		const int iCount = (int) std::count( v.begin(), v.end(), true );
		if( bOK && iCount == 1 )
			continue;
		// Keep the first chosen choice, else choice 0.
		int iKeep = 0;
		for( unsigned i = 0; i < v.size(); ++i )
			if( v[i] ) { iKeep = (int) i; break; }
		LOG->Warn( "Option row \"%s\": LoadSelections %s; choice %i selected", def.name.c_str(),
			bOK ? ssprintf( "selected %i choices", iCount ).c_str() : "failed", iKeep );
		SelectExactlyOne( iKeep, v );
	}
}

int OptionRowHandlerLua::ExportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
	const std::vector<bool> vbSelected[NUM_PLAYERS] ) const
{
	for( PlayerNumber p: vpns )
	{
		// CallSelections takes a non-const vector, so it works on a copy; without read-back,
		// changes the script makes to its table are dropped.
		std::vector<bool> v = vbSelected[p];
		CallSelections( "SaveSelections", p, v, false );
	}
	return 0;
}
