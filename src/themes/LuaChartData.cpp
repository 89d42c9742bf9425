// The Lua classes "Steps" and "RadarValues": charts and radar values handed to
// themes by the song and trail objects. Themes only pass them on, so the
// classes have no methods of their own yet.
#include "core/global.h"
#include "charts/RadarValues.h"
#include "charts/Steps.h"
#include "themes/LuaBinding.h"

namespace
{
const LuaMethod<Steps> g_StepsMethods[] = { { nullptr, nullptr } };
const LuaMethod<RadarValues> g_RadarValuesMethods[] = { { nullptr, nullptr } };
}

REGISTER_LUA_CLASS( Steps, g_StepsMethods )
REGISTER_LUA_CLASS( RadarValues, g_RadarValuesMethods )
