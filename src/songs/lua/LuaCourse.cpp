// The Lua classes "Course" and "Trail": what themes read of the current course
// and trail.
#include "core/global.h"
#include "charts/RadarValues.h"
#include "songs/Course.h"
#include "songs/Trail.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"

namespace
{
// Each entry pushes exactly one value and returns 1, the number of results Lua takes from the
// stack. A null pair closes the table, so new methods go above it.
const LuaMethod<Course> g_CourseMethods[] = {
	{ "GetPlayMode", []( Course *p, lua_State *L ) -> int { lua_pushnumber( L, p->GetPlayMode() ); return 1; } },
	{ "GetDisplayFullTitle", []( Course *p, lua_State *L ) -> int { LuaHelpers::Push( p->GetDisplayFullTitle(), L ); return 1; } },
	{ "GetTranslitFullTitle", []( Course *p, lua_State *L ) -> int { LuaHelpers::Push( p->GetTranslitFullTitle(), L ); return 1; } },
	{ "GetCourseDir", []( Course *p, lua_State *L ) -> int { LuaHelpers::Push( p->m_sFilePath, L ); return 1; } },
	{ nullptr, nullptr }
};

// The difficulty goes out as its plain enum number, so a script sees the numeric value and not a
// name.
const LuaMethod<Trail> g_TrailMethods[] = {
	{ "GetDifficulty", []( Trail *p, lua_State *L ) -> int { lua_pushnumber( L, p->m_CourseDifficulty ); return 1; } },
	{ "GetLengthSeconds", []( Trail *p, lua_State *L ) -> int { lua_pushnumber( L, p->GetLengthSeconds() ); return 1; } },
	{ "GetRadarValues", []( Trail *p, lua_State *L ) -> int {
		// The values live with the trail; "RadarValues" has no methods that read them.
		LuaBinding<RadarValues>::PushSelf( L, const_cast<RadarValues *>( &p->GetRadarValues() ) );
		return 1;
	} },
	{ nullptr, nullptr }
};

// The comma expression runs both SetLiveCheck calls during static initialization, and the constant
// exists only to give them a place to run.
const bool g_bLiveChecks = ( LuaBinding<Course>::SetLiveCheck( &Course::IsLive ),
	LuaBinding<Trail>::SetLiveCheck( &Trail::IsLive ), true );
}

REGISTER_LUA_CLASS( Course, g_CourseMethods )
REGISTER_LUA_CLASS( Trail, g_TrailMethods )

void Course::PushSelf( lua_State *L )
{
	// Uses the same LuaBinding<Course> that holds the live check and the method table.
	LuaBinding<Course>::PushSelf( L, this );
}

void Trail::PushSelf( lua_State *L )
{
	LuaBinding<Trail>::PushSelf( L, this );
}
