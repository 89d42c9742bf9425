// Lua note tables, as a theme hands them to the Player's
// SetNoteDataFromLua: the input is a Lua chunk that returns the table. A
// table that reads is listed again as GetNoteData does, and that list must
// read back to the same chart.

#include "core/global.h"
#include "FuzzLua.h"
#include "charts/NoteData.h"
#include "gameplay/LuaNoteTable.h"
#include <cstdlib>
#include <lua.hpp>
#include <string>

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	StartFuzzLua();
	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	const std::string sChunk( (const char *) pData, iSize );
	if( luaL_loadbuffer( L, sChunk.data(), sChunk.size(), "notes" ) == 0 && lua_pcall( L, 0, 1, 0 ) == 0 && lua_istable( L, -1 ) )
	{
		for( int iTracks: { 4, 16 } )
		{
			NoteData nd;
			CStdString sError;
			if( !LuaNoteTable::Read( L, -1, iTracks, nd, sError ) )
				continue;
			LuaNoteTable::Push( L, nd, 0, -1, nullptr, 0 );
			// Lengths ride under "length"; the reader takes them fourth.
			const int iCount = (int) lua_objlen( L, -1 );
			for( int i = 1; i <= iCount; ++i )
			{
				lua_rawgeti( L, -1, i );
				lua_getfield( L, -1, "length" );
				lua_rawseti( L, -2, 4 );
				lua_pop( L, 1 );
			}
			NoteData back;
			if( !LuaNoteTable::Read( L, -1, iTracks, back, sError ) || !( back == nd ) )
				abort();
			lua_pop( L, 1 );
		}
	}
	lua_settop( L, iTop );
	LUA->Release( L );
	return 0;
}
