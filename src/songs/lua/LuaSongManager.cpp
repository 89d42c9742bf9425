// The Lua class "SongManager" and its global "SONGMAN": finding songs and
// courses of the library from themes.
#include "core/global.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "themes/LuaArgs.h"
#include "themes/LuaBinding.h"

namespace
{
using namespace LuaArgs;

// Works for any type with a PushSelf method. The entries are dereferenced without a test, so the
// list must not hold null pointers.
template<class T>
void PushList( lua_State *L, const std::vector<T *> &v )
{
	lua_createtable( L, (int) v.size(), 0 );
	for( size_t i = 0; i < v.size(); ++i )
	{
		v[i]->PushSelf( L );
		// Shifts the 0-based index to Lua's 1-based keys and pops the pushed object.
		lua_rawseti( L, -2, (int) i + 1 );
	}
}

// Turns a null pointer into nil, so a theme can test the result of a search. Exactly one value is
// pushed either way, which matches the returned 1.
template<class T>
int PushOrNil( lua_State *L, T *p )
{
	if( p )
		p->PushSelf( L );
	else
		lua_pushnil( L );
	return 1;
}

const LuaMethod<SongManager> g_SongManagerMethods[] = {
	{ "GetAllSongs", []( SongManager *p, lua_State *L ) -> int { PushList( L, p->GetAllSongs() ); return 1; } },
	{ "GetAllCourses", []( SongManager *p, lua_State *L ) -> int {
		// Follows Lua's own truth rule: a missing argument or nil means false, and any number,
		// even 0, means true.
		const bool bIncludeAutogen = lua_toboolean( L, 1 ) != 0;
		std::vector<Course *> v;
		p->GetAllCourses( v, bIncludeAutogen );
		PushList( L, v );
		return 1;
	} },
	{ "FindSong", []( SongManager *p, lua_State *L ) -> int { return PushOrNil( L, p->FindSong( String( L, 1 ) ) ); } },
	{ "FindCourse", []( SongManager *p, lua_State *L ) -> int { return PushOrNil( L, p->GetCourseFromName( String( L, 1 ) ) ); } },
	{ "GetRandomSong", []( SongManager *p, lua_State *L ) -> int { return PushOrNil( L, p->GetRandomSong() ); } },
	{ "GetRandomCourse", []( SongManager *p, lua_State *L ) -> int { return PushOrNil( L, p->GetRandomCourse() ); } },
	{ nullptr, nullptr }
};

// Lua keeps the global of a song manager since deleted.
bool IsCurrent( const SongManager *p ) { return p != nullptr && p == SONGMAN; }
// IsCurrent only compares addresses and never reads through the pointer, so it can be asked about
// a manager that is already gone.
const bool g_bLiveCheck = ( LuaBinding<SongManager>::SetLiveCheck( &IsCurrent ), true );
}

REGISTER_LUA_SINGLETON_CLASS( SongManager, g_SongManagerMethods, "SONGMAN", SONGMAN )
