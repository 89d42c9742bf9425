// The service Lua functions and the machine globals for themes.
#include "core/global.h"
#include "arcade/ArcadeService.h"
#include "themes/LuaManager.h"
#include <lua.hpp>

namespace
{
// The getter is a template argument, so each one becomes its own Lua-callable function without a
// handwritten wrapper. The returned 1 tells Lua how many results are on the stack.
template<CStdString (*FN)()> int PushText( lua_State *L )
{
	const CStdString s = FN();
	lua_pushstring( L, s.c_str() );
	return 1;
}
template<int (*FN)()> int PushInt( lua_State *L )
{
	lua_pushnumber( L, FN() );
	return 1;
}
CStdString ProductName() { return "Halcyra PC VESK DEV"; }
CStdString ProductVer() { return "VESK"; }
// PushText accepts only functions that return a string by value, and the service returns a
// reference, so this makes the copy.
CStdString InputType() { return ArcadeService::GetInputType(); }
// Pushed as a boolean because Lua treats the number 0 as true, which would make a missing hub pass
// a theme's test.
int HubIsConnected( lua_State *L )
{
	lua_pushboolean( L, ArcadeService::HubIsConnected() );
	return 1;
}

const LuaFunction g_Functions[] = {
	{ "GetProductName", PushText<ProductName> },
	{ "GetProductVer", PushText<ProductVer> },
	{ "GetSerialNumber", PushText<ArcadeService::MakeBuildSerial> },
	{ "GetRevision", PushInt<ArcadeService::GetRevision> },
	{ "GetIP", PushText<ArcadeService::GetIP> },
	{ "GetUptime", PushText<ArcadeService::GetUptime> },
	{ "GetDiskSpaceFree", PushText<ArcadeService::GetDiskSpaceFree> },
	{ "GetDiskSpaceTotal", PushText<ArcadeService::GetDiskSpaceTotal> },
	{ "GetNumCrashLogs", PushInt<ArcadeService::GetNumCrashLogs> },
	{ "GetNumMachineEdits", PushInt<ArcadeService::GetNumMachineEdits> },
	{ "GetNumMachineScores", PushInt<ArcadeService::GetNumMachineScores> },
	{ "GetNumIOErrors", PushInt<ArcadeService::GetNumIOErrors> },
	{ "HubIsConnected", HubIsConnected },
	{ "GetInputType", PushText<InputType> },
};

void RegisterGlobals( lua_State *L )
{
	lua_pushboolean( L, true );
	lua_setglobal( L, "HALCYRA" );
	lua_pushnumber( L, 104 );
	lua_setglobal( L, "HALCYRA_VERSION" );
	lua_pushboolean( L, true );
	lua_setglobal( L, "VESK_EXE" );
}
// The comma expression makes the call and then yields true, so initialising this constant
// registers the globals at program start.
const bool g_bRegisterGlobals = ( LuaManager::Register( RegisterGlobals ), true );
}
