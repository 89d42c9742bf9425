// The Lua singleton "GAMESTATE" of class "GameState" and the global
// functions metrics expressions call: what themes read of the game in
// progress, and the songs, steps, options, music position and top-screen
// hooks they may change. Player numbers are 0-based, slots 1-based where a
// row says so; every index is checked, out of range being a Lua error.

#include "core/global.h"
#include "gamestate/GameState.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFileManager.h"
#include "gamestate/GameCommand.h"
#include "gamestate/PlayerState.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/Trail.h"
#include "themes/LuaArgs.h"
#include "themes/LuaBinding.h"
#include "themes/LuaManager.h"
#include "themes/LuaTable.h"
#include "themes/MessageManager.h"
#include <cerrno>
#include <climits>
#include <cmath>
#include <memory>

namespace
{
// A function-local static is built at the first call, so the hooks can be installed or read
// whatever the order of static initialization. All four pointers start null, and the functions
// below test a pointer before they call through it.
GameState::ScriptHooks &Hooks()
{
	static GameState::ScriptHooks h;
	return h;
}

// A number argument, or false (nothing done) for what is none.
bool Number( lua_State *L, int i, double &fOut )
{
	// lua_isnumber also takes a string that converts to a number, so "12" passes as 12.
	if( !lua_isnumber( L, i ) )
		return false;
	// The value is stored before it is judged, so after a false answer fOut may hold an infinity
	// or a NaN. Callers go by the return value alone.
	fOut = lua_tonumber( L, i );
	return std::isfinite( fOut );
}

// A finite number an int can hold: a cast of any other is undefined.
bool IntInRange( lua_State *L, int i, int &iOut )
{
	// The bounds are exclusive and lie one beyond the int range because the cast drops the
	// fraction: 2147483647.9 passes and becomes 2147483647, while 2147483648 is refused. On
	// refusal iOut is left as it was.
	double f;
	if( !Number( L, i, f ) || !(f > INT_MIN - 1.0 && f < INT_MAX + 1.0) )
		return false;
	iOut = (int) f;
	return true;
}

// Shared by SetSongPosition and SetSongBeat. The game state's position moves first, then the
// screen's hook is told, so the hook already finds the new position. The hook gets the full
// second, not the one set back: a seek to 10 puts the game state at 9.995 and hands 10 to the
// hook.
void SeekTo( GameState *p, float fSeconds )
{
	// The song supplies the timing data that UpdateSongPosition needs, so without one the game
	// state's position stays put and only the hook runs.
	const Song *pSong = p->m_pCurSong;
	// The position is set just before the second, so the notes on it are
	// still ahead when the music comes back.
	if( pSong )
		p->UpdateSongPosition( fSeconds - 0.005f, pSong->m_Timing );
	if( Hooks().pfnSetSongPosition )
		Hooks().pfnSetSongPosition( fSeconds );
}

// An argument that is no finite number is ignored without a Lua error, unlike in the functions
// further down that read theirs through LuaArgs.
int SetSongPosition( GameState *p, lua_State *L )
{
	double f;
	if( Number( L, 1, f ) )
		SeekTo( p, (float) f );
	return 0;
}
// The beat is turned into seconds by the current song's own timing. Without a song there is no
// such conversion, so the call does nothing at all, whereas SetSongPosition would still reach the
// hook.
int SetSongBeat( GameState *p, lua_State *L )
{
	double f;
	const Song *pSong = p->m_pCurSong;
	if( pSong && Number( L, 1, f ) )
		SeekTo( p, pSong->GetElapsedTimeFromBeat( (float) f ) );
	return 0;
}
// Has an effect only once a hook has been installed through SetScriptHooks. With none, the call
// passes silently, so a theme may make it on any screen.
int ReloadSteps( GameState *, lua_State * )
{
	if( Hooks().pfnReloadSteps )
		Hooks().pfnReloadSteps();
	return 0;
}
// The slot number goes to the hook as the script gave it. Only its fit in an int is checked here,
// so the hook decides which slots exist.
int UnloadSteps( GameState *, lua_State *L )
{
	int i;
	if( IntInRange( L, 1, i ) && Hooks().pfnUnloadSteps )
		Hooks().pfnUnloadSteps( i );
	return 0;
}
int FinishSong( GameState *, lua_State * )
{
	if( Hooks().pfnFinishSong )
		Hooks().pfnFinishSong();
	return 0;
}
int GetScreenID( GameState *p, lua_State *L ) { lua_pushnumber( L, p->m_iScreenID ); return 1; }
// A value that is no number, or too large for an int, leaves the old identifier in place.
// SetInputMode works the same way.
int SetScreenID( GameState *p, lua_State *L ) { int i; if( IntInRange( L, 1, i ) ) p->m_iScreenID = i; return 0; }
int GetInputMode( GameState *p, lua_State *L ) { lua_pushnumber( L, p->m_iInputMode ); return 1; }
int SetInputMode( GameState *p, lua_State *L ) { int i; if( IntInRange( L, 1, i ) ) p->m_iInputMode = i; return 0; }

using namespace LuaArgs;

// The result can index the per-player arrays directly, since a number outside 0 to NUM_PLAYERS - 1
// ends in a Lua error instead of coming back.
PlayerNumber PlayerArg( lua_State *L, int i ) { return (PlayerNumber) Int( L, i, 0, NUM_PLAYERS - 1 ); }
// For numbers that are stored or logged and not used as an index, so the whole int range is let
// through.
int AnyInt( lua_State *L, int i ) { return Int( L, i, INT_MIN, INT_MAX ); }

// Pushes exactly one value either way, which is why the getters can always return 1. A null
// pointer becomes nil, so a script can test for "nothing set".
template<class T> void PushOrNil( lua_State *L, T *p )
{
	if( p )
		LuaBinding<T>::PushSelf( L, p );
	else
		lua_pushnil( L );
}
// An object argument that may be nil; another kind of value is an error.
template<class T> T *ObjectOrNil( lua_State *L, int i, const char *szExpected )
{
	// A missing argument and a null object come to the same thing, which lets the setters clear
	// their field.
	if( !IsGiven( L, i ) )
		return nullptr;
	// The nil case has already returned above, so a null from CheckArg can only mean a value of
	// the wrong kind.
	T *p = LuaBinding<T>::CheckArg( L, i );
	if( p == nullptr )
		Raise( L, i, szExpected );
	return p;
}

// Bool, Num and Str each push one value and return 1, the number of results a Lua C function must
// report, so a binding can simply return their call.
int Bool( lua_State *L, bool b ) { lua_pushboolean( L, b ); return 1; }
int Num( lua_State *L, double f ) { lua_pushnumber( L, f ); return 1; }
// The length is passed along, so a string with a zero byte inside reaches Lua whole.
int Str( lua_State *L, const CStdString &s ) { lua_pushlstring( L, s.data(), s.size() ); return 1; }

int IsPlayerEnabled( GameState *p, lua_State *L ) { return Bool( L, p->IsPlayerEnabled( PlayerArg( L, 1 ) ) ); }
int IsHumanPlayer( GameState *p, lua_State *L ) { return Bool( L, p->IsHumanPlayer( PlayerArg( L, 1 ) ) ); }
int IsDisqualified( GameState *p, lua_State *L ) { return Bool( L, p->IsDisqualified( PlayerArg( L, 1 ) ) ); }
// The game state stops the program for these questions asked at the wrong
// time; from a theme they are Lua errors, or the answer without a style.
int GetPlayerDisplayName( GameState *p, lua_State *L )
{
	const PlayerNumber pn = PlayerArg( L, 1 );
	if( !p->IsPlayerEnabled( pn ) )
		return LuaBindingError( L, "player %d is not enabled", (int) pn );
	return Str( L, p->GetPlayerDisplayName( pn ) );
}
// The enum goes out as a plain number: while no master player is set, a script gets the value of
// PLAYER_INVALID and not nil.
int GetMasterPlayerNumber( GameState *p, lua_State *L ) { return Num( L, p->m_MasterPlayerNumber ); }
int ApplyGameCommand( GameState *p, lua_State *L )
{
	const char *sz = String( L, 1 );
	// Slots count from 1 in the script and from 0 in the game state, so 2 becomes 1. Without the
	// argument the command goes to ALL_SLOTS, the same default the C++ method has.
	const int iSlot = IsGiven( L, 2 ) ? Int( L, 2, 1, NUM_PLAYERS ) - 1 : (int) GameState::ALL_SLOTS;
	p->ApplyGameCommand( sz, iSlot );
	return 0;
}
// Only stores the command and returns it; nothing is run here. A second call replaces a command
// that is still waiting.
int DelayedGameCommand( GameState *p, lua_State *L )
{
	p->m_sDelayedGameCommand = String( L, 1 );
	return Str( L, p->m_sDelayedGameCommand );
}
int LaunchAttack( GameState *p, lua_State *L )
{
	// All arguments are read before the loop, so a bad one raises its error before any slot has
	// received the attack.
	const float fStart = (float) Finite( L, 1 ), fSeconds = (float) Finite( L, 2 );
	const char *szMods = String( L, 3 );
	// A script's slot 1 is player state 0. The -1 for a missing argument cannot clash with a real
	// slot, since those start at 0 after the subtraction.
	const int iSlot = IsGiven( L, 4 ) ? Int( L, 4, 1, NUM_MULTI_PLAYERS ) - 1 : -1;
	Attack a;
	a.fStartSecond = fStart;
	a.fSecsRemaining = fSeconds;
	a.sModifiers = szMods;
	// Without a slot the attack goes to all the player states, whether awake or not;
	// ApplyModifiers below differs in this.
	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
		if( iSlot == -1 || i == iSlot )
			p->LaunchAttack( i, a );
	return 0;
}
int ApplyModifiers( GameState *p, lua_State *L )
{
	const char *szMods = String( L, 1 );
	const int iSlot = IsGiven( L, 2 ) ? Int( L, 2, 1, NUM_MULTI_PLAYERS ) - 1 : -1;
	// The awake test counts only when no slot is named. A script that names slot 3 changes player
	// state 2 even while it is asleep.
	for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
		if( i == iSlot || ( iSlot == -1 && p->m_pPlayerState[i]->m_bAwake ) )
			p->ApplyModifiers( i, szMods );
	return 0;
}
int GetCurrentGame( GameState *p, lua_State *L )
{
	if( p->m_pCurGame == nullptr )
		return LuaBindingError( L, "no game is set" );
	// The binding takes a non-const pointer, so the const of GetCurrentGame has to be cast away to
	// push the object.
	PushOrNil( L, const_cast<Game *>( p->GetCurrentGame() ) );
	return 1;
}
int GetCurrentSong( GameState *p, lua_State *L ) { PushOrNil( L, p->m_pCurSong.Get() ); return 1; }
// Passing nil clears the current song. The field is a NotifyingValue tied to
// Message_CurrentSongChanged, so the change must go through Set and not around it.
int SetCurrentSong( GameState *p, lua_State *L ) { p->m_pCurSong.Set( ObjectOrNil<Song>( L, 1, "Song or nil" ) ); return 0; }
int GetCurrentSteps( GameState *p, lua_State *L ) { PushOrNil( L, p->m_pCurSteps[PlayerArg( L, 1 )].Get() ); return 1; }
// The message is found by adding the player number to the P1 message, so the P2 message has to
// follow it directly in the Message enum.
int SetCurrentSteps( GameState *p, lua_State *L )
{
	const PlayerNumber pn = PlayerArg( L, 1 );
	Steps *pSteps = ObjectOrNil<Steps>( L, 2, "Steps or nil" );
	// The steps are set before the broadcast, so a listener that asks for the current steps gets
	// the new ones.
	p->m_pCurSteps[pn].Set( pSteps );
	// Themes listen for the change even when the steps stay the same.
	if( MESSAGEMAN )
		MESSAGEMAN->Broadcast( (Message) ( Message_CurrentStepsP1Changed + pn ) );
	return 0;
}
int GetCurrentCourse( GameState *p, lua_State *L ) { PushOrNil( L, p->m_pCurCourse.Get() ); return 1; }
int SetCurrentCourse( GameState *p, lua_State *L ) { p->m_pCurCourse.Set( ObjectOrNil<Course>( L, 1, "Course or nil" ) ); return 0; }
int GetCurrentTrail( GameState *p, lua_State *L ) { PushOrNil( L, p->m_pCurTrail[PlayerArg( L, 1 )].Get() ); return 1; }
// The preferred song is a plain pointer and not a NotifyingValue, so setting it sends no message.
int SetPreferredSong( GameState *p, lua_State *L ) { p->m_pPreferredSong = ObjectOrNil<Song>( L, 1, "Song or nil" ); return 0; }
int GetPreferredSong( GameState *p, lua_State *L ) { PushOrNil( L, p->m_pPreferredSong ); return 1; }
// Lua's own truth rule applies: nil, false or a missing argument turn the mode off, and anything
// else turns it on, the number 0 included.
int SetTemporaryEventMode( GameState *p, lua_State *L ) { p->m_bTemporaryEventMode = lua_toboolean( L, 1 ) != 0; return 0; }

// The game state's own table, free for themes; a new game state starts a
// new one.
int Env( GameState *p, lua_State *L )
{
	// Both statics outlast the call, so what a theme writes into the table is there at the next
	// Env(). The owner pointer is only compared and never read through.
	static const GameState *s_pOwner = nullptr;
	static std::unique_ptr<LuaTable> s_pTable;
	if( s_pOwner != p || !s_pTable )
	{
		s_pTable.reset( new LuaTable );
		s_pOwner = p;
	}
	s_pTable->PushSelf( L );
	return 1;
}
// These are string pairs in the game state's m_mapEnv, separate from the table that Env returns.
// Setting a key again overwrites its value.
int SetEnv( GameState *p, lua_State *L )
{
	const char *szKey = String( L, 1 ), *szValue = String( L, 2 );
	p->m_mapEnv[szKey] = szValue;
	return 0;
}
int GetEnv( GameState *p, lua_State *L )
{
	// Looked up with find because operator[] would add an empty entry for every key asked about. A
	// key never set gives nil, which a script can tell from one set to an empty string.
	const auto it = p->m_mapEnv.find( String( L, 1 ) );
	if( it == p->m_mapEnv.end() )
	{
		lua_pushnil( L );
		return 1;
	}
	return Str( L, it->second );
}
int SetSRT( GameState *p, lua_State *L ) { p->m_iSRT = AnyInt( L, 1 ); return 0; }
int GetEditSourceSteps( GameState *p, lua_State *L ) { PushOrNil( L, p->m_pEditSourceSteps.Get() ); return 1; }
int GetPreferredDifficulty( GameState *p, lua_State *L ) { return Num( L, p->m_PreferredDifficulty[PlayerArg( L, 1 )].Get() ); }
int AnyPlayerHasRankingFeats( GameState *p, lua_State *L ) { return Bool( L, p->AnyPlayerHasRankingFeats() ); }
int IsCourseMode( GameState *p, lua_State *L ) { return Bool( L, p->IsCourseMode() ); }
int IsDemonstration( GameState *p, lua_State *L ) { return Bool( L, p->m_bDemonstrationOrJukebox ); }
int GetPlayMode( GameState *p, lua_State *L ) { return Num( L, p->m_PlayMode ); }
int GetSortOrder( GameState *p, lua_State *L ) { return Num( L, p->m_SortOrder ); }
int StageIndex( GameState *p, lua_State *L ) { return Num( L, p->m_iCurrentStageIndex ); }
int IsGoalComplete( GameState *p, lua_State *L ) { return Bool( L, p->IsGoalComplete( PlayerArg( L, 1 ) ) ); }
int PlayerIsUsingModifier( GameState *p, lua_State *L )
{
	// The game state's method takes a slot, but a script can ask only about the two sides here,
	// counted from 0.
	const PlayerNumber pn = PlayerArg( L, 1 );
	return Bool( L, p->PlayerIsUsingModifier( pn, String( L, 2 ) ) );
}
int GetCourseSongIndex( GameState *p, lua_State *L ) { return Num( L, p->GetCourseSongIndex() ); }
int IsExtraStage( GameState *p, lua_State *L ) { return Bool( L, p->IsExtraStage() ); }
int IsExtraStage2( GameState *p, lua_State *L ) { return Bool( L, p->IsExtraStage2() ); }
int GetEasiestStepsDifficulty( GameState *p, lua_State *L ) { return Num( L, p->GetEasiestStepsDifficulty() ); }
int IsEventMode( GameState *p, lua_State *L ) { return Bool( L, p->IsEventMode() ); }
int GetNumPlayersEnabled( GameState *p, lua_State *L ) { return Num( L, p->GetNumPlayersEnabled() ); }
int GetSongBeat( GameState *p, lua_State *L ) { return Num( L, p->m_fSongBeat ); }
int GetSongBeatVisible( GameState *p, lua_State *L ) { return Num( L, p->m_fSongBeatVisible ); }
int GetSongTime( GameState *p, lua_State *L ) { return Num( L, p->m_fMusicSeconds ); }
int GetSongTimeVisible( GameState *p, lua_State *L ) { return Num( L, p->m_fMusicSecondsVisible ); }
// Read from the options in force now, not from the stored copy in m_StoredSongOptions.
int GetMusicRate( GameState *p, lua_State *L ) { return Num( L, p->m_SongOptions.m_fMusicRate ); }
int GetCurBPS( GameState *p, lua_State *L ) { return Num( L, p->m_fCurBPS ); }
// Without a style (before one is chosen) nobody uses both sides: a script
// asking then gets false rather than stopping the program.
int PlayerUsingBothSides( GameState *p, lua_State *L ) { return Bool( L, p->GetCurrentStyle() && p->PlayerUsingBothSides() ); }
int GetCoins( GameState *p, lua_State *L ) { return Num( L, p->m_iCoins ); }
int IsSideJoined( GameState *p, lua_State *L ) { return Bool( L, p->m_bSideIsJoined[PlayerArg( L, 1 )] ); }
int GetCoinsNeededToJoin( GameState *p, lua_State *L ) { return Num( L, p->GetCoinsNeededToJoin() ); }
int PlayersCanJoin( GameState *p, lua_State *L ) { return Bool( L, p->PlayersCanJoin() ); }
int GetNumSidesJoined( GameState *p, lua_State *L ) { return Num( L, p->GetNumSidesJoined() ); }
int GetCoinMode( GameState *p, lua_State *L ) { return Num( L, p->GetCoinMode() ); }
int GetPremium( GameState *p, lua_State *L ) { return Num( L, p->GetPremium() ); }
int IsSyncDataChanged( GameState *p, lua_State *L ) { return Bool( L, p->IsSyncDataChanged() ); }
// Only a win counts: after a draw the answer is false for either player.
int IsWinner( GameState *p, lua_State *L ) { return Bool( L, p->GetStageResult( PlayerArg( L, 1 ) ) == RESULT_WIN ); }
int JoinPlayer( GameState *p, lua_State *L ) { p->JoinPlayer( PlayerArg( L, 1 ) ); return 0; }

// Every name in the folder, one result each; a folder too large for the
// Lua stack is an error rather than an overflow.
int GetFileStructure( GameState *, lua_State *L )
{
	CStdString sDir = String( L, 1 );
	std::vector<CStdString> asNames;
	// Without a file manager the list stays empty, and the script gets no results, just as for an
	// empty folder.
	if( FILEMAN )
		FILEMAN->GetDirListing( sDir + "*", asNames, false, false );
	// Every name takes one stack slot, so the room is reserved before the first push. The size
	// test comes first to keep the cast to int in range.
	if( asNames.size() > INT_MAX / 2 || !lua_checkstack( L, (int) asNames.size() ) )
		return LuaBindingError( L, "GetFileStructure: %d entries in \"%s\" do not fit on the Lua stack", (int) std::min<size_t>( asNames.size(), INT_MAX ), sDir.c_str() );
	for( const CStdString &s: asNames )
		lua_pushlstring( L, s.data(), s.size() );
	// The names are separate results and not a table: three files give three values, which a
	// script can gather with { GAMESTATE:GetFileStructure( dir ) }.
	return (int) asNames.size();
}
int IsEditMode( GameState *p, lua_State *L ) { return Bool( L, p->m_bEditing ); }
// With NUM_EXTERNALS at 64 the index runs from 0 to 63; anything else is a Lua error before the
// array is touched.
int GetExternal( GameState *p, lua_State *L ) { return Num( L, p->m_iExternal[Int( L, 1, 0, GameState::NUM_EXTERNALS - 1 )] ); }
int SetExternal( GameState *p, lua_State *L )
{
	// Index and value are both checked before the write, so a bad value leaves the entry
	// unchanged.
	const int i = Int( L, 1, 0, GameState::NUM_EXTERNALS - 1 );
	p->m_iExternal[i] = AnyInt( L, 2 );
	return 0;
}
// A constant answer that reads neither the game state nor its arguments.
int GetDerp( GameState *, lua_State *L ) { return Bool( L, true ); }
// Sends nothing: what is logged says whether the system would have taken it.
int KeyPress( GameState *, lua_State *L )
{
	const int iKey = AnyInt( L, 1 );
	if( LOG )
		LOG->Trace( "Fake KeyPress: %i", iKey );
	errno = 0;
	const int iError = errno;
	if( LOG )
	{
		if( iError != 0 )
			LOG->Trace( "Something went wrong... (%i)", iError );
		else
			LOG->Trace( "Should have worked" );
	}
	return 0;
}
int GetPlayerNameFromNameEntry( GameState *p, lua_State *L ) { return Str( L, p->m_sLastEnteredName[PlayerArg( L, 1 )] ); }
int ForceSmoothLines( GameState *p, lua_State *L ) { p->m_iForceSmoothLines = AnyInt( L, 1 ); return 0; }
// Follows Lua's truth rule as SetTemporaryEventMode does, so a call without an argument turns it
// off.
int RecompileShadersOnResize( GameState *p, lua_State *L ) { p->m_bRecompileShadersOnResize = lua_toboolean( L, 1 ) != 0; return 0; }

// Null until SetNotePositionFn installs the note field's function. NotePosition tests it on each
// call.
GameState::NotePositionFn g_pfnNotePosition = nullptr;
// The common body of GetX, GetY and GetZ, which differ only in the axis. The slot counts from 0
// here, unlike in LaunchAttack and ApplyModifiers, where it counts from 1.
int NotePosition( GameState *p, lua_State *L, int iAxis )
{
	const int iSlot = Int( L, 1, 0, NUM_MULTI_PLAYERS - 1 );
	const Style *pStyle = p->GetCurrentStyle();
	// With four columns per player, 0 to 3 pass. Without a style, or with one that has no columns,
	// the upper limit is held at 0, so the range never turns upside down: column 3 then fails as
	// out of range, and column 0 goes on to the style check below.
	const int iCol = Int( L, 2, 0, pStyle ? std::max( pStyle->m_iColsPerPlayer - 1, 0 ) : 0 );
	const float fY = (float) Finite( L, 3 );
	// Catches the column 0 that the range above let through although there is no column at all.
	if( pStyle == nullptr || pStyle->m_iColsPerPlayer <= 0 )
		return LuaBindingError( L, "no style is set, so there are no columns" );
	if( g_pfnNotePosition == nullptr )
		return LuaBindingError( L, "note positions are not available" );
	return Num( L, g_pfnNotePosition( iAxis, p->m_pPlayerState[iSlot], iCol, fY ) );
}
int GetX( GameState *p, lua_State *L ) { return NotePosition( p, L, 0 ); }
int GetY( GameState *p, lua_State *L ) { return NotePosition( p, L, 1 ); }
int GetZ( GameState *p, lua_State *L ) { return NotePosition( p, L, 2 ); }
// Named apart from GetVersionDate because a function of that name in this namespace would hide the
// one it calls. Scripts still see it as "GetVersionDate".
int GetVersionDateLua( GameState *, lua_State *L ) { return Str( L, GetVersionDate() ); }

// Maps the names scripts use to the functions above; a function without a row cannot be called
// from Lua. The pair of nulls marks the end, so new rows go before it.
const LuaMethod<GameState> g_GameStateMethods[] = {
	{ "IsPlayerEnabled", IsPlayerEnabled }, { "IsHumanPlayer", IsHumanPlayer }, { "IsDisqualified", IsDisqualified },
	{ "GetPlayerDisplayName", GetPlayerDisplayName }, { "GetMasterPlayerNumber", GetMasterPlayerNumber },
	{ "ApplyGameCommand", ApplyGameCommand }, { "DelayedGameCommand", DelayedGameCommand },
	{ "LaunchAttack", LaunchAttack }, { "ApplyModifiers", ApplyModifiers }, { "GetCurrentGame", GetCurrentGame },
	{ "GetCurrentSong", GetCurrentSong }, { "SetCurrentSong", SetCurrentSong },
	{ "GetCurrentSteps", GetCurrentSteps }, { "SetCurrentSteps", SetCurrentSteps },
	{ "GetCurrentCourse", GetCurrentCourse }, { "SetCurrentCourse", SetCurrentCourse },
	{ "GetCurrentTrail", GetCurrentTrail },
	{ "SetPreferredSong", SetPreferredSong }, { "GetPreferredSong", GetPreferredSong },
	{ "SetTemporaryEventMode", SetTemporaryEventMode },
	{ "Env", Env }, { "SetEnv", SetEnv }, { "GetEnv", GetEnv }, { "SetSRT", SetSRT },
	{ "GetEditSourceSteps", GetEditSourceSteps }, { "GetPreferredDifficulty", GetPreferredDifficulty },
	{ "AnyPlayerHasRankingFeats", AnyPlayerHasRankingFeats }, { "IsCourseMode", IsCourseMode },
	{ "IsDemonstration", IsDemonstration }, { "GetPlayMode", GetPlayMode }, { "GetSortOrder", GetSortOrder },
	{ "StageIndex", StageIndex }, { "IsGoalComplete", IsGoalComplete }, { "PlayerIsUsingModifier", PlayerIsUsingModifier },
	{ "GetCourseSongIndex", GetCourseSongIndex }, { "IsExtraStage", IsExtraStage }, { "IsExtraStage2", IsExtraStage2 },
	{ "GetEasiestStepsDifficulty", GetEasiestStepsDifficulty }, { "IsEventMode", IsEventMode },
	{ "GetNumPlayersEnabled", GetNumPlayersEnabled },
	{ "GetSongBeat", GetSongBeat }, { "GetSongBeatVisible", GetSongBeatVisible },
	{ "GetSongTime", GetSongTime }, { "GetSongTimeVisible", GetSongTimeVisible },
	{ "GetMusicRate", GetMusicRate }, { "GetCurBPS", GetCurBPS }, { "PlayerUsingBothSides", PlayerUsingBothSides },
	{ "GetCoins", GetCoins }, { "IsSideJoined", IsSideJoined }, { "GetCoinsNeededToJoin", GetCoinsNeededToJoin },
	{ "PlayersCanJoin", PlayersCanJoin }, { "GetNumSidesJoined", GetNumSidesJoined },
	{ "GetCoinMode", GetCoinMode }, { "GetPremium", GetPremium }, { "IsSyncDataChanged", IsSyncDataChanged },
	{ "IsWinner", IsWinner }, { "JoinPlayer", JoinPlayer }, { "GetFileStructure", GetFileStructure },
	{ "FinishSong", FinishSong }, { "IsEditMode", IsEditMode },
	{ "SetSongPosition", SetSongPosition }, { "SetSongBeat", SetSongBeat }, { "ReloadSteps", ReloadSteps },
	{ "UnloadSteps", UnloadSteps },
	{ "GetScreenID", GetScreenID }, { "SetScreenID", SetScreenID },
	{ "GetExternal", GetExternal }, { "SetExternal", SetExternal }, { "GetDerp", GetDerp }, { "KeyPress", KeyPress },
	{ "GetInputMode", GetInputMode }, { "SetInputMode", SetInputMode },
	{ "GetPlayerNameFromNameEntry", GetPlayerNameFromNameEntry }, { "ForceSmoothLines", ForceSmoothLines },
	{ "RecompileShadersOnResize", RecompileShadersOnResize },
	{ "GetX", GetX }, { "GetY", GetY }, { "GetZ", GetZ }, { "GetVersionDate", GetVersionDateLua },
	{ nullptr, nullptr }
};

// The globals of metrics expressions.
int NumStagesLeftG( lua_State *L ) { return Num( L, GAMESTATE ? GAMESTATE->GetNumStagesLeft() : 0 ); }
// These globals have no object argument and go through GAMESTATE, which may be null when an
// expression is evaluated. Each then falls back to a neutral answer, such as false, 0 or an empty
// string.
int IsFinalStageG( lua_State *L ) { return Bool( L, GAMESTATE && GAMESTATE->IsFinalStage() ); }
int IsExtraStageG( lua_State *L ) { return Bool( L, GAMESTATE && GAMESTATE->IsExtraStage() ); }
int IsExtraStage2G( lua_State *L ) { return Bool( L, GAMESTATE && GAMESTATE->IsExtraStage2() ); }
int CourseSongIndexG( lua_State *L ) { return Num( L, GAMESTATE ? GAMESTATE->GetCourseSongIndex() : 0 ); }
int PlayModeNameG( lua_State *L ) { return Str( L, GAMESTATE ? PlayModeToString( GAMESTATE->m_PlayMode ) : CStdString() ); }
int CurStyleNameG( lua_State *L )
{
	// No game state and no style both end as a null pointer here, so both give "none".
	const Style *pStyle = GAMESTATE ? GAMESTATE->GetCurrentStyle() : nullptr;
	return Str( L, pStyle ? CStdString( pStyle->m_szName ) : CStdString( "none" ) );
}
int GetNumPlayersEnabledG( lua_State *L ) { return Num( L, GAMESTATE ? GAMESTATE->GetNumPlayersEnabled() : 0 ); }
// Without a game state the answer is the number of DIFFICULTY_INVALID, not 0, since 0 could be
// taken for a real difficulty.
int GetEasiestNotesDifficultyG( lua_State *L ) { return Num( L, GAMESTATE ? GAMESTATE->GetEasiestStepsDifficulty() : DIFFICULTY_INVALID ); }
int GetStageTextG( lua_State *L )
{
	CStdString s = GAMESTATE ? StageToString( GAMESTATE->GetCurrentStage() ) : CStdString();
	// Expressions get the stage name in lower case, so they have to compare it with lower-case
	// text.
	s.MakeLower();
	return Str( L, s );
}
void RegisterGlobals( lua_State *L )
{
	// The rows hold plain Lua C functions that take only the state, not GameState methods, so they
	// cannot go into g_GameStateMethods.
	const struct { const char *szName; lua_CFunction fn; } aGlobals[] = {
		{ "NumStagesLeft", NumStagesLeftG }, { "IsFinalStage", IsFinalStageG }, { "IsExtraStage", IsExtraStageG },
		{ "IsExtraStage2", IsExtraStage2G }, { "CourseSongIndex", CourseSongIndexG }, { "PlayModeName", PlayModeNameG },
		{ "CurStyleName", CurStyleNameG }, { "GetNumPlayersEnabled", GetNumPlayersEnabledG },
		{ "GetEasiestNotesDifficulty", GetEasiestNotesDifficultyG }, { "GetStageText", GetStageTextG },
	};
	for( const auto &g: aGlobals )
		lua_register( L, g.szName, g.fn );
}
// The comma expression makes the call during static initialization, and the true only gives the
// constant a value. RegisterGlobals is merely handed over here; it needs a Lua state to run.
const bool g_bRegisterGlobals = ( LuaManager::Register( RegisterGlobals ), true );

// Tells whether an object held by a script is still the game in progress. It compares addresses
// without reading through p, so it can be asked about a game state that is already gone.
bool IsCurrent( const GameState *p ) { return p != nullptr && p == GAMESTATE; }
const bool g_bLiveCheck = ( LuaBinding<GameState>::SetLiveCheck( &IsCurrent ), true );
}

// Replaces the whole set: a pointer the caller leaves out becomes null, and a default ScriptHooks
// switches all four off.
void GameState::SetScriptHooks( const ScriptHooks &hooks ) { Hooks() = hooks; }
// Passing null takes the function away again, and GetX, GetY and GetZ then raise a Lua error.
void GameState::SetNotePositionFn( NotePositionFn pfn ) { g_pfnNotePosition = pfn; }

void GameState::PublishLua()
{
	// Without a Lua manager there is no state to publish into, so the call does nothing.
	if( !LUA )
		return;
	// Get and Release form a pair, so any return added between them must release the state too.
	lua_State *L = LUA->Get();
	LuaBinding<GameState>::PublishSingleton( L );
	LUA->Release( L );
}

// Ties the class to its method table, to the name scripts use and to the C++ pointer behind it. It
// stands outside the unnamed namespace but can still use g_GameStateMethods, as both are in the
// same file.
REGISTER_LUA_SINGLETON_CLASS( GameState, g_GameStateMethods, "GAMESTATE", GAMESTATE )
