// Chart tables of the Lua class "Player": a list of notes, each
// {beat or second, column, type[, length]}.

#include "core/global.h"
#include "gameplay/LuaNoteTable.h"
#include "charts/NoteData.h"
#include "charts/TapNote.h"
#include "core/RageUtil.h"
#include <cmath>

#include <lua.hpp>

namespace
{
// One entry of a note table, read without raising errors.
struct LuaNote { float fBeat; int iCol; int iType; float fLength; };
// Starting at 100 keeps the letter types apart from the codes 1, 2 and 4 used for taps, holds and
// rolls.
enum { TYPE_MINE = 100, TYPE_ATTACK = 101, TYPE_KEYSOUND = 102 };

// Reads entry i (the table at the top); false when it is not a table.
bool ReadLuaNote( lua_State *L, LuaNote &n, const char *&szBad )
{
	if( !lua_istable( L, -1 ) )
	{
		szBad = "is not a table";
		return false;
	}
	// Each push moves the table one place down, hence -1 to -4. Afterwards beat, column, type and
	// length sit at -4 to -1. Raw reads run no metamethods, so a script's own code cannot raise an
	// error here.
	lua_rawgeti( L, -1, 1 );
	lua_rawgeti( L, -2, 2 );
	lua_rawgeti( L, -3, 3 );
	lua_rawgeti( L, -4, 4 );
	bool bOK = true;
	if( !lua_isnumber( L, -4 ) ) { szBad = "has no beat"; bOK = false; }
	else if( !lua_isnumber( L, -3 ) ) { szBad = "has no column"; bOK = false; }
	else
	{
		n.fBeat = (float) lua_tonumber( L, -4 );
		const double fCol = lua_tonumber( L, -3 );
		// Tested before the cast, which is undefined outside the int range. NaN fails the test too
		// and gives -1, a column that AddLuaNote drops.
		n.iCol = fCol >= -1e9 && fCol <= 1e9 ? (int) fCol : -1;
		n.iType = -1;
		// lua_isnumber would also accept a numeric string; with lua_type the string "1" ends as an
		// unknown type.
		if( lua_type( L, -2 ) == LUA_TNUMBER )
		{
			const double f = lua_tonumber( L, -2 );
			n.iType = f >= -1e9 && f <= 1e9 ? (int) f : -1;
		}
		else if( lua_type( L, -2 ) == LUA_TSTRING )
		{
			CStdString s = lua_tostring( L, -2 );
			s.Trim( " \t\r\n" );
			n.iType = s == "M" ? TYPE_MINE : s == "A" ? TYPE_ATTACK : s == "K" ? TYPE_KEYSOUND : -1;
		}
		n.fLength = lua_isnumber( L, -1 ) ? (float) lua_tonumber( L, -1 ) : -1;
	}
	lua_pop( L, 4 );
	return bOK;
}

void AddLuaNote( NoteData &nd, const LuaNote &n )
{
	// A note with an unusable column or beat is dropped silently, so one bad value does not reject
	// the whole table.
	if( n.iCol < 0 || n.iCol >= nd.GetNumTracks() || !std::isfinite( n.fBeat ) || n.fBeat < 0 ||
		n.fBeat >= NoteRowToBeat( MAX_NOTE_ROW ) )
		return;
	const int iRow = BeatToNoteRow( n.fBeat );
	if( n.fLength > 0 )
	{
		if( n.iType != 2 && n.iType != 4 )
			return;
		const double fEndBeat = (double) n.fBeat + n.fLength;
		if( !std::isfinite( fEndBeat ) || fEndBeat >= NoteRowToBeat( MAX_NOTE_ROW ) )
			return;
		const int iEndRow = BeatToNoteRow( (float) fEndBeat );
		// A hold so short that both ends round to the same row is dropped, not turned into a tap.
		if( iEndRow <= iRow )
			return;
		TapNote tn = TAP_ORIGINAL_HOLD_HEAD;
		tn.subType = n.iType == 4 ? TapNote::hold_head_roll : TapNote::hold_head_hold;
		nd.AddHoldNote( n.iCol, iRow, iEndRow, tn );
		return;
	}
	// Reached without a positive length, so types 2 and 4 fall to the default and add nothing.
	switch( n.iType )
	{
	case 1: nd.SetTapNote( n.iCol, iRow, TAP_ORIGINAL_TAP ); break;
	case TYPE_MINE: nd.SetTapNote( n.iCol, iRow, TAP_ORIGINAL_MINE ); break;
	case TYPE_ATTACK: nd.SetTapNote( n.iCol, iRow, TAP_ORIGINAL_ATTACK ); break;
	case TYPE_KEYSOUND: nd.SetTapNote( n.iCol, iRow, TAP_ORIGINAL_AUTO_KEYSOUND ); break;
	default: break;
	}
}

}

void LuaNoteTable::Push( lua_State *L, const NoteData &nd, int iStart, int iEnd, const TimingData *pTiming, float fExtra )
{
	std::vector<NoteData::NoteRecord> v;
	nd.ListNotesInRange( iStart, iEnd, pTiming, fExtra, v );
	lua_createtable( L, (int) v.size(), 0 );
	int i = 0;
	for( const NoteData::NoteRecord &r: v )
	{
		// A skipped record does not advance i, so the table's indexes have no gaps.
		if( r.iCode == 3 )
			continue;
		lua_createtable( L, 3, 1 );
		lua_pushnumber( L, r.fTime );
		lua_rawseti( L, -2, 1 );
		lua_pushinteger( L, r.iTrack );
		lua_rawseti( L, -2, 2 );
		lua_pushinteger( L, r.iCode );
		lua_rawseti( L, -2, 3 );
		if( r.iCode == 2 || r.iCode == 4 )
		{
			lua_pushnumber( L, r.fLength );
			lua_setfield( L, -2, "length" );
		}
		lua_rawseti( L, -2, ++i );
	}
}

// The first pass only checks, so a bad entry leaves out untouched and puts its index in sError.
// Each turn pops what it pushed, so iTable may also be a negative index.
bool LuaNoteTable::Read( lua_State *L, int iTable, int iNumTracks, NoteData &out, CStdString &sError )
{
	const int iCount = (int) lua_objlen( L, iTable );
	// Every entry is checked before anything is built.
	for( int i = 1; i <= iCount; ++i )
	{
		lua_rawgeti( L, iTable, i );
		LuaNote n;
		const char *szBad = "";
		const bool bOK = ReadLuaNote( L, n, szBad );
		lua_pop( L, 1 );
		if( !bOK )
		{
			sError = ssprintf( "\"%d\" \"note table\" %s", i, szBad );
			return false;
		}
	}
	out.Init();
	// Must come before the notes, since AddLuaNote tests each column against the track count.
	out.SetNumTracks( iNumTracks );
	for( int i = 1; i <= iCount; ++i )
	{
		lua_rawgeti( L, iTable, i );
		LuaNote n;
		const char *szBad = "";
		ReadLuaNote( L, n, szBad );
		lua_pop( L, 1 );
		AddLuaNote( out, n );
	}
	return true;
}
