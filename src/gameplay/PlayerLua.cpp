// The Lua class "Player": combo and judgment, fake and real steps, the
// chart (read, replace, build from a table), gradients and splines of the
// modifiers, shader programs, speeds and the awake state.

#include "core/global.h"
#include "gameplay/Player.h"
#include "gameplay/LuaNoteTable.h"
#include "actors/ActorLuaArgs.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "display/RageDisplay.h"
#include "themes/LuaArgs.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/PlayerState.h"
#include "playfield/NoteField.h"
#include "songs/Song.h"
#include "themes/LuaBinding.h"
#include <climits>
#include <cmath>
#include <cstring>

// Hands scripts this object as a Player, so they reach the method table registered at the end of
// the file.
void Player::PushSelf( lua_State *L )
{
	LuaBinding<Player>::PushSelf( L, this );
}

void Player::LoadMineSound( const CStdString &sPath )
{
	m_soundMine.Load( sPath, true );
}

namespace
{
// Checked: a number no int holds would make the cast undefined.
int Int( lua_State *L, int i ) { return LuaArgs::Int( L, i, INT_MIN, INT_MAX ); }
// Anything that is neither a number nor a string Lua can convert to one raises a Lua error here,
// so the callers need no check of their own.
float Num( lua_State *L, int i ) { return (float) luaL_checknumber( L, i ); }
// An explicit nil counts as not given, so a script can skip an optional argument and still pass a
// later one.
bool Given( lua_State *L, int i ) { return lua_gettop( L ) >= i && !lua_isnil( L, i ); }

// Refuses what would index past the tables: a Lua error, nothing changed.
int CheckColumn( Player *p, lua_State *L, int iCol )
{
	// luaL_error does not return but jumps back to the script, so a caller may use the result as
	// an index at once.
	if( iCol < 0 || iCol >= p->GetNumTracks() )
		return luaL_error( L, "Column %d does not exist", iCol );
	return iCol;
}
// The values run against the names: W1 becomes 9 - 1 = 8 and W8 becomes 1. Other numbers never
// reach the cast, because luaL_error leaves the function.
TapNoteScore CheckW( lua_State *L, int i )
{
	const int w = Int( L, i );
	if( w < 1 || w > 8 )
		luaL_error( L, "Judgment W%d does not exist", w );
	return (TapNoteScore) ( 9 - w );
}

// ---- Shaders: the stored handle is a display reference; a replaced one
// is given back.
void *PlayerState::*const g_Shaders[] = { &PlayerState::m_pHoldShader, &PlayerState::m_pArrowShader,
	&PlayerState::m_pReceptorShader, &PlayerState::m_pArrowPathShader };

// Takes the slot by reference and leaves it null, so a second release of the same slot does
// nothing. With no display the handle is only forgotten.
void ReleaseShader( void *&pHandle )
{
	if( pHandle && DISPLAY )
		DISPLAY->ShaderRelease( (RageShaderProgram *) pHandle );
	pHandle = nullptr;
}
// N indexes g_Shaders and so picks which of the player state's four slots is written.
template<int N> int SetShader( Player *p, lua_State *L )
{
	RageShaderProgram *pProgram = ActorLuaArgs::CheckShader( L, 1 );
	void *&pHandle = p->GetPlayerState()->*g_Shaders[N];
	// Setting the stored program again is skipped, since giving back its reference first could
	// free it before the new one is taken. A null program leaves the slot as it is; emptying it is
	// ClearShader's work.
	if( pProgram && pProgram != pHandle && DISPLAY )
	{
		ReleaseShader( pHandle );
		pHandle = DISPLAY->ShaderAddRef( pProgram );
	}
	return 0;
}
template<int N> int GetShader( Player *p, lua_State *L )
{
	ActorLuaArgs::PushShader( L, (RageShaderProgram *) ( p->GetPlayerState()->*g_Shaders[N] ) );
	return 1;
}
// Can be called on an empty slot, because ReleaseShader tests the handle first.
template<int N> int ClearShader( Player *p, lua_State *L )
{
	ReleaseShader( p->GetPlayerState()->*g_Shaders[N] );
	return 0;
}

// ---- The chart.
template<bool bTime> int GetNoteData( Player *p, lua_State *L )
{
	// Without an end beat the range stays 0 to -1, and a start beat given alone is ignored.
	int iStart = 0, iEnd = -1;
	if( Given( L, 2 ) )
	{
		iStart = BeatToNoteRow( Num( L, 1 ) );
		iEnd = BeatToNoteRow( Num( L, 2 ) );
	}
	const Song *pSong = GAMESTATE->m_pCurSong;
	// A null timing goes along for the beat version, and also for the time version while no song
	// is set.
	const TimingData *pTiming = bTime && pSong ? &pSong->m_Timing : nullptr;
	const float fExtra = PREFSMAN->m_bSyncToPelkoHardware ? 0.009f : 0.0f;
	LuaNoteTable::Push( L, p->GetNoteData(), iStart, iEnd, pTiming, fExtra );
	return 1;
}

// Accepts letters, digits and underscores with no digit in front: "_a1" passes, "2x" and the empty
// string do not. The casts matter because the ctype functions are undefined for negative char
// values.
bool IsLuaIdentifier( const CStdString &s )
{
	if( s.empty() || isdigit( (unsigned char) s[0] ) )
		return false;
	for( char c: s )
		if( !isalnum( (unsigned char) c ) && c != '_' )
			return false;
	return true;
}

// Writes the notes of a range as Lua source that fills the named variable, then runs that source
// on the player. GetNoteData differs in that it leaves its table on the stack as a return value.
template<bool bTime> int PushNoteData( Player *p, lua_State *L )
{
	const char *szName = luaL_checkstring( L, 1 );
	// Each end has its own default, beat 0 and the last beat of the chart, so a script may give
	// just one of them.
	const float fStart = Given( L, 2 ) ? Num( L, 2 ) : 0;
	const float fEnd = Given( L, 3 ) ? Num( L, 3 ) : p->GetNoteData().GetLastBeat();
	if( !*szName )
	{
		// An empty name or a reversed range only shows a message and the script goes on; a name
		// that cannot be used takes the error path below.
		p->SystemMessage( "PushNoteData: VarName must not be empty" );
		return 0;
	}
	if( fStart > fEnd )
	{
		p->SystemMessage( "PushNoteData: EndBeat must be greater than StartBeat" );
		return 0;
	}
	// The name becomes code: only a plain identifier may reach it.
	const CStdString sName = MakeLuaIdentifier( szName );
	// The check is made on the converted name, since that is the text pasted into the code.
	if( !IsLuaIdentifier( sName ) )
		return LuaBindingError( L, "PushNoteData: \"%s\" is not a variable name", sName.c_str() );
	const Song *pSong = GAMESTATE->m_pCurSong;
	const TimingData *pTiming = bTime && pSong ? &pSong->m_Timing : nullptr;
	const float fExtra = PREFSMAN->m_bSyncToPelkoHardware ? 0.009f : 0.0f;
	const CStdString sText = p->GetNoteData().NotesToLuaText( sName, BeatToNoteRow( fStart ), BeatToNoteRow( fEnd ), pTiming, fExtra );
	// The text becomes the body of a function with a self parameter, the form RunCommands is given
	// here.
	p->RunCommands( "%function(self) " + sText + " end" );
	return 0;
}

// The index counts from 0 through all steps of the current song, not just those of the current
// style.
int SetNoteData( Player *p, lua_State *L )
{
	const int iIndex = Int( L, 1 );
	const Song *pSong = GAMESTATE->m_pCurSong;
	// The null test has to come first, as the size is read through the song.
	if( pSong == nullptr || iIndex < 0 || iIndex >= (int) pSong->GetAllSteps().size() )
	{
		p->SystemMessage( "SetNoteData: Chart doesn't exist" );
		return 0;
	}
	// The chart goes into a local copy first, so a refusal below leaves the player's notes
	// untouched.
	NoteData nd;
	pSong->GetAllSteps()[iIndex]->GetNoteData( nd );
	// The playfield draws the style's columns: a chart of another count
	// (another style's, or a generated one) is refused and the chart stays.
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	// With no style set, the count of the chart now loaded is the measure.
	const int iColumns = pStyle ? pStyle->m_iColsPerPlayer : p->GetNumTracks();
	if( nd.GetNumTracks() != iColumns )
		return LuaBindingError( L, "SetNoteData: chart %d has %d columns; the style has %d", iIndex, nd.GetNumTracks(), iColumns );
	p->Load( nd, false );
	return 0;
}

int SetNoteDataFromLua( Player *p, lua_State *L )
{
	luaL_checktype( L, 1, LUA_TTABLE );
	// The Lua error jumps over destructors: nothing owning memory may be
	// alive when it is raised.
	char szError[256] = "";
	{
		NoteData nd;
		CStdString sError;
		if( LuaNoteTable::Read( L, 1, p->GetNumTracks(), nd, sError ) )
			p->Load( nd, false );
		else
			snprintf( szError, sizeof(szError), "%s", sError.c_str() );
	}
	// The chart and the error string are destroyed by now. The message lives on in the plain
	// array, cut to 255 characters if longer, and can be raised without leaking.
	if( szError[0] )
		return luaL_error( L, "%s", szError );
	return 0;
}

// ---- Gradients (current options).
std::vector<PlayerOptions::Gradient> PlayerOptions::*const g_Gradients[] = {
	&PlayerOptions::m_PathGradient, &PlayerOptions::m_ArrowGradient, &PlayerOptions::m_StealthGradient };

// The column's gradient, or null after the system message.
PlayerOptions::Gradient *GradientColumn( Player *p, int N, int iCol )
{
	if( iCol < 0 || iCol >= p->GetNumTracks() )
	{
		p->SystemMessage( ssprintf( "Column %d does not exist", iCol ) );
		return nullptr;
	}
	// N picks the path, arrow or stealth list. These are the current options, so a change does not
	// go through the target options as the splines do.
	std::vector<PlayerOptions::Gradient> &v = p->GetPlayerState()->m_CurrentPlayerOptions.*g_Gradients[N];
	// The list grows on demand: column 3 on an empty list makes four entries. Growing can move the
	// entries, so the returned pointer must not be kept past the next call.
	if( (int) v.size() <= iCol )
		v.resize( iCol + 1 );
	return &v[iCol];
}
// Positions and colors are two parallel lists, and the index has to fit both before either is
// written.
bool CheckPoint( Player *p, const PlayerOptions::Gradient &g, int iPoint )
{
	if( iPoint >= 0 && iPoint < (int) g.vPositions.size() && iPoint < (int) g.vColors.size() )
		return true;
	p->SystemMessage( ssprintf( "Gradient point %d does not exist", iPoint ) );
	return false;
}
template<int N> int SetNumGradientPoints( Player *p, lua_State *L )
{
	const int iCol = Int( L, 1 ), iCount = Int( L, 2 );
	// The count is tested before the list is touched. Zero is allowed and removes the column's
	// points.
	if( iCount < 0 || iCount > 4096 )
		return luaL_error( L, "Gradient point count %d is out of range", iCount );
	PlayerOptions::Gradient *g = GradientColumn( p, N, iCol );
	// An unchanged count keeps the points as they are, so a script may repeat the call. Any other
	// count starts afresh: going from 3 to 4 points drops the three that were set and leaves four
	// white ones at position 0.
	if( g && (int) g->vPositions.size() != iCount )
	{
		g->vPositions.assign( iCount, 0.0f );
		g->vColors.assign( iCount, RageColor( 1, 1, 1, 1 ) );
	}
	return 0;
}
template<int N> int SetGradientPoint( Player *p, lua_State *L )
{
	// The point comes first and the column second here, while SetNumGradientPoints takes the
	// column first.
	const int iPoint = Int( L, 1 ), iCol = Int( L, 2 );
	const float fPos = Num( L, 3 );
	PlayerOptions::Gradient *g = GradientColumn( p, N, iCol );
	if( g && CheckPoint( p, *g, iPoint ) )
		g->vPositions[iPoint] = fPos;
	return 0;
}
template<int N> int SetGradientColor( Player *p, lua_State *L )
{
	const int iPoint = Int( L, 1 ), iCol = Int( L, 2 );
	// All four channels are required. They are read before GradientColumn, so a bad argument
	// raises its error before the list can grow.
	const RageColor c( Num( L, 3 ), Num( L, 4 ), Num( L, 5 ), Num( L, 6 ) );
	PlayerOptions::Gradient *g = GradientColumn( p, N, iCol );
	if( g && CheckPoint( p, *g, iPoint ) )
		g->vColors[iPoint] = c;
	return 0;
}

int SetArrowPathBlendMode( Player *p, lua_State *L )
{
	// The position in this list is the value stored, "normal" being 0 and "add" 1, so the order
	// must not change and new names belong at the end.
	static const char *const szModes[] = { "normal", "add", "subtract", "modulate", "copysrc", "alphamask",
		"alphaknockout", "alphamultiply", "weightedmultiply", "invertdest", "noeffect" };
	const char *szName = luaL_checkstring( L, 1 );
	// Names match in any letter case. An unknown name leaves the mode alone and reports nothing.
	for( int i = 0; i < (int) ARRAYLEN( szModes ); ++i )
		if( strcasecmp( szName, szModes[i] ) == 0 )
			p->GetPlayerState()->m_ArrowPathBlendMode = i;
	return 0;
}

// ---- Splines (target options): value at point i of a column, position 40
// entries on.
template<int K> int SetSpline( Player *p, lua_State *L )
{
	// Every argument is read and checked before the first write, so an error leaves the splines
	// unchanged.
	const int iPoint = Int( L, 1 ), iCol = Int( L, 2 );
	const float fValue = Num( L, 3 ), fPos = Num( L, 4 ), fSpeed = Num( L, 5 );
	if( iPoint < 0 || iPoint >= PlayerOptions::NUM_SPLINE_POINTS )
		return luaL_error( L, "Spline point %d does not exist", iPoint );
	// Column -1 stands for all the columns the player has; the loop bounds below spell that out.
	if( iCol < -1 || iCol >= PlayerOptions::MAX_COLUMNS )
		return luaL_error( L, "Spline column %d does not exist", iCol );
	PlayerOptions &po = p->GetPlayerState()->m_PlayerOptions;
	const int iFirst = iCol == -1 ? 0 : iCol;
	const int iLast = iCol == -1 ? std::min( p->GetNumTracks(), (int) PlayerOptions::MAX_COLUMNS ) - 1 : iCol;
	for( int c = iFirst; c <= iLast; ++c )
	{
		// Each column owns a block of SPLINE_COLUMN_SIZE entries, with its values first and its
		// positions NUM_SPLINE_POINTS later. Point 2 of column 0 has its value at 2 and its
		// position at 42.
		const int iValue = c * PlayerOptions::SPLINE_COLUMN_SIZE + iPoint;
		const int iPos = iValue + PlayerOptions::NUM_SPLINE_POINTS;
		// Scripts give percentages: 50 is stored as 0.5.
		po.m_fSplines[K][iValue] = fValue / 100;
		// A speed of -1 asks for a jump to the value. The position below jumps whatever speed was
		// given.
		po.m_SpeedfSplines[K][iValue] = fSpeed == -1 ? PlayerOptions::INSTANT_SPEED : fSpeed;
		po.m_fSplines[K][iPos] = fPos / 100;
		po.m_SpeedfSplines[K][iPos] = PlayerOptions::INSTANT_SPEED;
	}
	return 0;
}
template<int K> int ResetSplines( Player *p, lua_State *L )
{
	PlayerOptions &po = p->GetPlayerState()->m_PlayerOptions;
	const int iCols = std::min( p->GetNumTracks(), (int) PlayerOptions::MAX_COLUMNS );
	// Runs over whole column blocks, so values and positions both go to 0. The instant speed makes
	// the reset a jump too.
	for( int i = 0; i < iCols * PlayerOptions::SPLINE_COLUMN_SIZE; ++i )
	{
		po.m_fSplines[K][i] = 0;
		po.m_SpeedfSplines[K][i] = PlayerOptions::INSTANT_SPEED;
	}
	return 0;
}

// A player without stage stats reports 0, as GetMissCombo does.
int GetCombo( Player *p, lua_State *L ) { lua_pushinteger( L, p->GetPlayerStageStats() ? p->GetPlayerStageStats()->iCurCombo : 0 ); return 1; }
int GetMissCombo( Player *p, lua_State *L ) { lua_pushinteger( L, p->GetPlayerStageStats() ? p->GetPlayerStageStats()->iCurMissCombo : 0 ); return 1; }
// Setting one combo passes 0 for the other, so the two are not both running after either call.
int SetCombo( Player *p, lua_State *L ) { p->SetCombo( Int( L, 1 ), 0 ); return 0; }
int SetMissCombo( Player *p, lua_State *L ) { p->SetCombo( 0, Int( L, 1 ) ); return 0; }

int SendJudgment( Player *p, lua_State *L )
{
	const TapNoteScore tns = CheckW( L, 1 );
	luaL_checktype( L, 2, LUA_TBOOLEAN );
	const bool bEarly = lua_toboolean( L, 2 ) != 0;
	// The step is recorded only if offset and beat are both given; one without the other is
	// ignored.
	const bool bRecord = Given( L, 3 ) && Given( L, 4 );
	// Read before anything is shown, so a wrong type raises its error with no judgment on screen.
	const float fOffset = bRecord ? Num( L, 3 ) : 0, fBeat = bRecord ? Num( L, 4 ) : 0;
	p->ShowJudgment( tns, bEarly );
	PlayerStageStats *pss = p->GetPlayerStageStats();
	if( pss && bRecord )
	{
		// The three lists run in parallel, one entry per step, and must grow together.
		pss->vfStepOffsets.push_back( fOffset );
		pss->viStepRows.push_back( BeatToNoteRow( fBeat ) );
		pss->viStepSongs.push_back( GAMESTATE->GetCourseSongIndex() );
	}
	return 0;
}

int IsAwake( Player *p, lua_State *L ) { lua_pushboolean( L, p->GetPlayerState()->m_bAwake ); return 1; }
// Follows Lua truth: a missing argument or nil puts the player to sleep, while the number 0 wakes
// it.
int SetAwake( Player *p, lua_State *L ) { p->GetPlayerState()->m_bAwake = lua_toboolean( L, 1 ) != 0; return 0; }
int SetMineSound( Player *p, lua_State *L ) { p->LoadMineSound( luaL_checkstring( L, 1 ) ); return 0; }

int SetInputPlayer( Player *p, lua_State *L )
{
	const int i = Int( L, 1 );
	if( i < 0 )
		return luaL_error( L, "Input player %d does not exist", i );
	PlayerState *ps = p->GetPlayerState();
	ps->m_InputPlayer = i;
	// Choosing the input also overwrites the controller: 0, 1 and 2 make the player human, 3 and
	// up make it autoplay. A script that wants another controller has to call SetPlayerController
	// afterwards.
	ps->m_PlayerController = i <= 2 ? PC_HUMAN : PC_AUTOPLAY;
	return 0;
}
int SetPlayerController( Player *p, lua_State *L )
{
	const int i = Int( L, 1 );
	// A range test is enough only while the controller values lie without gaps from PC_HUMAN to
	// PC_CPU.
	if( i < PC_HUMAN || i > PC_CPU )
		return luaL_error( L, "Player controller %d does not exist", i );
	p->GetPlayerState()->m_PlayerController = i;
	return 0;
}

// A given false is honoured; the player's own state decides only when the argument is missing or
// nil.
bool Bright( Player *p, lua_State *L, int i ) { return Given( L, i ) ? lua_toboolean( L, i ) != 0 : p->IsBrightFlash(); }
int DidTapNote( Player *p, lua_State *L )
{
	const int iCol = CheckColumn( p, L, Int( L, 1 ) );
	const TapNoteScore tns = CheckW( L, 2 );
	// Goes straight to the note field, without the player's StepFromInput, so no note of the chart
	// is judged by this call.
	p->GetNoteField()->DidTapNote( iCol, tns, Bright( p, L, 3 ) );
	return 0;
}
int DidHoldNote( Player *p, lua_State *L )
{
	const int iCol = CheckColumn( p, L, Int( L, 1 ) );
	p->GetNoteField()->DidHoldNote( iCol, HNS_OK, Bright( p, L, 2 ) );
	return 0;
}
int FakeSetPressed( Player *p, lua_State *L ) { p->GetNoteField()->SetPressed( CheckColumn( p, L, Int( L, 1 ) ) ); return 0; }
// The note field is always told the best judgment, as the script passes only a column.
int FakeStep( Player *p, lua_State *L ) { p->GetNoteField()->Step( CheckColumn( p, L, Int( L, 1 ) ), TNS_MARVELOUS ); return 0; }
// Unlike the fake steps, this takes the player's own path for key presses and can judge a note.
int RealStep( Player *p, lua_State *L )
{
	const int iCol = Int( L, 1 );
	const bool bHeld = Given( L, 2 ) && lua_toboolean( L, 2 ) != 0;
	p->StepFromInput( iCol, RageTimer(), bHeld );
	return 0;
}

int GetNumTapsInRange( Player *p, lua_State *L )
{
	const int iStart = BeatToNoteRow( Num( L, 1 ) ), iEnd = BeatToNoteRow( Num( L, 2 ) );
	// An empty or reversed range answers 0 without asking the chart.
	lua_pushinteger( L, iStart < iEnd ? p->GetNoteData().GetNumRowsWithTapOrHoldHead( iStart, iEnd ) : 0 );
	return 1;
}
// The speeds reported are those in effect now, not the targets they may still be moving to.
const PlayerOptions &Current( Player *p ) { return p->GetPlayerState()->m_CurrentPlayerOptions; }
int IsUsingCMod( Player *p, lua_State *L ) { lua_pushboolean( L, Current( p ).m_fConstantScroll != 0 ); return 1; }
int GetXMod( Player *p, lua_State *L ) { lua_pushnumber( L, Current( p ).m_fScrollSpeed ); return 1; }
int GetCMod( Player *p, lua_State *L ) { lua_pushnumber( L, Current( p ).m_fConstantScrollTempo ); return 1; }
int GetSpeedMod( Player *p, lua_State *L )
{
	const PlayerOptions &po = Current( p );
	// With constant scroll the two factors are multiplied: tempo 300 at scroll speed 1.5 gives
	// 450. Otherwise the scroll speed alone is the answer, 1.5.
	lua_pushnumber( L, po.m_fConstantScroll != 0 ? po.m_fConstantScrollTempo * po.m_fScrollSpeed : po.m_fScrollSpeed );
	return 1;
}
int NoClearSplines( Player *p, lua_State *L )
{
	const bool b = lua_toboolean( L, 1 ) != 0;
	// Set in the current and the target options together, so the two agree from this call on.
	p->GetPlayerState()->m_CurrentPlayerOptions.m_bNoClearSplines = b;
	p->GetPlayerState()->m_PlayerOptions.m_bNoClearSplines = b;
	return 0;
}

typedef PlayerOptions PO;
// The template numbers tie script names to slots: for shaders 0 hold, 1 arrow, 2 receptor, 3 arrow
// path; for gradients 0 path, 1 arrow, 2 stealth. Reordering g_Shaders or g_Gradients means
// changing these too. The null pair ends the list.
const LuaMethod<Player> g_PlayerMethods[] = {
	{ "GetCombo", GetCombo }, { "GetMissCombo", GetMissCombo }, { "SetCombo", SetCombo }, { "SetMissCombo", SetMissCombo },
	{ "SendJudgment", SendJudgment }, { "IsAwake", IsAwake },
	{ "SetHoldShader", SetShader<0> }, { "SetArrowShader", SetShader<1> }, { "SetReceptorShader", SetShader<2> }, { "SetArrowPathShader", SetShader<3> },
	{ "GetHoldShader", GetShader<0> }, { "GetArrowShader", GetShader<1> }, { "GetReceptorShader", GetShader<2> }, { "GetArrowPathShader", GetShader<3> },
	{ "ClearArrowShader", ClearShader<1> }, { "ClearReceptorShader", ClearShader<2> }, { "ClearHoldShader", ClearShader<0> }, { "ClearArrowPathShader", ClearShader<3> },
	{ "GetNoteData", GetNoteData<false> }, { "GetNoteDataTime", GetNoteData<true> },
	{ "PushNoteData", PushNoteData<false> }, { "PushNoteDataTime", PushNoteData<true> },
	{ "SetNoteData", SetNoteData }, { "SetNoteDataFromLua", SetNoteDataFromLua },
	{ "SetMineSound", SetMineSound }, { "SetAwake", SetAwake }, { "SetInputPlayer", SetInputPlayer }, { "SetPlayerController", SetPlayerController },
	{ "DidTapNote", DidTapNote }, { "DidHoldNote", DidHoldNote }, { "FakeSetPressed", FakeSetPressed }, { "FakeStep", FakeStep }, { "RealStep", RealStep },
	{ "SetNumPathGradientPoints", SetNumGradientPoints<0> }, { "SetNumArrowGradientPoints", SetNumGradientPoints<1> }, { "SetNumStealthGradientPoints", SetNumGradientPoints<2> },
	{ "SetPathGradientPoint", SetGradientPoint<0> }, { "SetArrowGradientPoint", SetGradientPoint<1> }, { "SetStealthGradientPoint", SetGradientPoint<2> },
	{ "SetPathGradientColor", SetGradientColor<0> }, { "SetArrowGradientColor", SetGradientColor<1> }, { "SetStealthGradientColor", SetGradientColor<2> },
	{ "SetArrowPathBlendMode", SetArrowPathBlendMode }, { "GetNumTapsInRange", GetNumTapsInRange },
	{ "GetSpeedMod", GetSpeedMod }, { "GetXMod", GetXMod }, { "GetCMod", GetCMod }, { "IsUsingCMod", IsUsingCMod },
	{ "SetXSpline", SetSpline<PO::SplineX> }, { "SetYSpline", SetSpline<PO::SplineY> }, { "SetZSpline", SetSpline<PO::SplineZ> },
	{ "SetRotXSpline", SetSpline<PO::SplineRotX> }, { "SetRotYSpline", SetSpline<PO::SplineRotY> }, { "SetRotZSpline", SetSpline<PO::SplineRotZ> },
	{ "SetSizeSpline", SetSpline<PO::SplineSize> }, { "SetStealthSpline", SetSpline<PO::SplineStealth> }, { "SetSkewSpline", SetSpline<PO::SplineSkew> },
	{ "NoClearSplines", NoClearSplines },
	{ "ResetXSplines", ResetSplines<PO::SplineX> }, { "ResetYSplines", ResetSplines<PO::SplineY> }, { "ResetZSplines", ResetSplines<PO::SplineZ> },
	{ "ResetRotXSplines", ResetSplines<PO::SplineRotX> }, { "ResetRotYSplines", ResetSplines<PO::SplineRotY> }, { "ResetRotZSplines", ResetSplines<PO::SplineRotZ> },
	{ "ResetStealthSplines", ResetSplines<PO::SplineStealth> }, { "ResetSizeSplines", ResetSplines<PO::SplineSize> }, { "ResetSkewSplines", ResetSplines<PO::SplineSkew> },
	{ nullptr, nullptr }
};
}

// The class's own methods first, then ActorFrame's, then Actor's: where
// ActorFrame and Actor share a name (SetShader) Actor's answers, which sets
// the frame's own program without handing it to the children.
REGISTER_LUA_DERIVED_CLASS_BASES_LAST( Player, ActorFrame, g_PlayerMethods )
