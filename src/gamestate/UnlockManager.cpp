/*
 * Reads the theme's unlock entries and answers what is locked. Load parses the entries, resolves
 * their names to songs and courses and then indexes them by those pointers, so IndexEntries must
 * run again whenever the pointers change. A question about a song or chart first goes to the Lua
 * script the song names, if any, and otherwise to the indexed entry; courses and modifiers have
 * entries alone. Granted codes are stored in the profiles, not here. The song and course pointers
 * are borrowed: ForgetSongs drops them and ReloadSongs looks them up again.
 */
#include "core/global.h"
#include "gamestate/UnlockManager.h"
#include "arch/Dialog/Dialog.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFileHelpers.h"
#include "gamestate/GameState.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongServices.h"
#include "themes/Command.h"
#include "themes/LuaArgs.h"
#include "themes/LuaBinding.h"
#include "themes/LuaManager.h"
#include "themes/ThemeManager.h"
#include <cstring>

UnlockManager *UNLOCKMAN = nullptr;

// Loading uses LOG without a test, so that must exist first. Without THEME there are no entries,
// and without SONGMAN their songs and courses stay unresolved.
UnlockManager::UnlockManager()
{
	Load();
}

// Arcade points are 9 for a pass in the first two grade tiers and 1 in the others; song points
// follow the table and are nothing past its end. Each song played in a course mode adds 1 to both.
// Two passes in tier 0, three in tier 2 and four course songs give 2*9 + 3*1 + 4 = 25 arcade
// points and 2*20 + 3*5 + 4 = 59 song points.
void UnlockManager::GetPoints( const Profile *pProfile, float fOut[NUM_UNLOCK_TYPES] )
{
	static const int SONG_POINTS[] = { 20, 10, 5, 4, 3, 2, 1 };
	double fArcade = 0, fSong = 0;
	for( int g = 0; g < NUM_GRADE_TIERS; ++g )
	{
		const int n = pProfile->m_iNumStagesPassedByGrade[g];
		fArcade += n * ( g < 2 ? 9 : 1 );
		if( g < (int) ARRAYLEN( SONG_POINTS ) )
			fSong += n * SONG_POINTS[g];
	}
	const int iCourseSongs = pProfile->m_iNumSongsPlayedByPlayMode[PLAY_MODE_NONSTOP] +
		pProfile->m_iNumSongsPlayedByPlayMode[PLAY_MODE_ONI] + pProfile->m_iNumSongsPlayedByPlayMode[PLAY_MODE_ENDLESS];
	fArcade += iCourseSongs;
	fSong += iCourseSongs;
	for( int t = 0; t < NUM_UNLOCK_TYPES; ++t )
		fOut[t] = 0;
	fOut[UNLOCK_ARCADE_POINTS] = (float) fArcade;
	fOut[UNLOCK_SONG_POINTS] = (float) fSong;
	fOut[UNLOCK_DANCE_POINTS] = (float) pProfile->m_iTotalDancePoints;
	fOut[UNLOCK_STAGES_CLEARED] = (float) pProfile->GetTotalNumStagesPassed();
}

void UnlockManager::Load()
{
	Load( []( const CStdString &sName, CStdString &sOut ) {
		if( THEME == nullptr || !THEME->HasMetric( "Unlocks", sName ) )
			return false;
		sOut = THEME->GetMetric( "Unlocks", sName );
		return true;
	} );
}

void UnlockManager::Load( const MetricFn &getMetric )
{
	LOG->Trace( "UnlockManager::Load()" );
	m_UnlockEntries.clear();
	m_RouletteCodes.clear();
	// Indexing the emptied list drops the old positions, which would otherwise outlive their
	// entries when the theme names no unlocks and the load ends early.
	IndexEntries();
	CStdString sNames;
	if( !getMetric( "UnlockNames", sNames ) )
		return;
	std::vector<CStdString> vsNames;
	SplitString( sNames, ",", vsNames, true );
	for( CStdString sName: vsNames )
	{
		sName.Trim();
		if( sName.empty() )
			continue;
		UnlockEntry e;
		bool bRoulette = false;
		CStdString sEntry;
		getMetric( "Unlock" + sName, sEntry );
		const Commands cmds = ParseCommands( sEntry );
		for( const Command &c: cmds.v )
		{
			const CStdString sCmd = c.GetName();
			const CStdString sArg = c.GetArg( 1 ).s;
			if( sCmd == "song" || sCmd == "steps" || sCmd == "course" || sCmd == "mod" )
			{
				e.m_Type = sCmd == "song" ? UnlockEntry::TYPE_SONG : sCmd == "steps" ? UnlockEntry::TYPE_STEPS :
					sCmd == "course" ? UnlockEntry::TYPE_COURSE : UnlockEntry::TYPE_MODIFIER;
				// The whole command is kept, keyword included, so a later song, steps, course or
				// mod command in the same entry replaces an earlier one.
				e.m_vsArgs = c.m_vsArgs;
			}
			else if( sCmd == "code" )
				e.m_iCode = atoi( sArg.c_str() );
			else if( sCmd == "roulette" )
				bRoulette = true;
			else
			{
				const UnlockType t = StringToUnlockType( sCmd );
				// The range test keeps a value past the last kind from indexing m_fRequired. Text
				// that is no number reads as 0, which counts as no requirement.
				if( t < NUM_UNLOCK_TYPES )
					e.m_fRequired[t] = (float) atof( sArg.c_str() );
			}
		}
		// Done after the command loop because the code may follow the roulette command in the
		// entry.
		if( bRoulette )
			m_RouletteCodes.insert( e.m_iCode );
		m_UnlockEntries.push_back( e );
	}

	// Names are resolved in a second pass. An entry whose song or course is not found stays in the
	// list with a null pointer: its code still works, but a lookup by song or course does not
	// reach it.
	for( UnlockEntry &e: m_UnlockEntries )
	{
		const CStdString sName = e.GetName();
		switch( e.m_Type )
		{
		case UnlockEntry::TYPE_SONG:
		case UnlockEntry::TYPE_STEPS:
		{
			e.m_pSong = SONGMAN ? SONGMAN->FindSong( sName ) : nullptr;
			if( e.m_pSong == nullptr )
				LOG->Warn( "Unlock: Cannot find song matching \"%s\"", sName.c_str() );
			// A song entry leaves m_dc at DIFFICULTY_INVALID, and that is the key FindSong looks
			// it up by.
			if( e.m_Type == UnlockEntry::TYPE_SONG )
				break;
			const CStdString sDifficulty = e.m_vsArgs.size() > 2 ? e.m_vsArgs[2] : CStdString();
			e.m_dc = StringToDifficulty( sDifficulty );
			if( e.m_dc == DIFFICULTY_INVALID )
				LOG->Warn( "Unlock: Invalid difficulty \"%s\"", sDifficulty.c_str() );
			break;
		}
		case UnlockEntry::TYPE_COURSE:
			e.m_pCourse = SONGMAN ? SONGMAN->GetCourseFromName( sName ) : nullptr;
			if( e.m_pCourse == nullptr )
				LOG->Warn( "Unlock: Cannot find course matching \"%s\"", sName.c_str() );
			break;
		case UnlockEntry::TYPE_MODIFIER:
			break;
		default:
			LOG->Warn( "Invalid UnlockEntry type specified: %i", (int) e.m_Type );
			break;
		}

		LOG->Trace( "%s", DescribeEntry( e ).c_str() );
	}
	// Only now do the entries hold the pointers that serve as keys.
	IndexEntries();
}

// Afterwards song and course entries match nothing until the next load, while modifiers, which are
// compared by name, still do. The index is rebuilt so that no old address remains as a key.
void UnlockManager::ForgetSongs()
{
	for( UnlockEntry &e: m_UnlockEntries )
	{
		e.m_pSong = nullptr;
		e.m_pCourse = nullptr;
	}
	IndexEntries();
}

void UnlockManager::ReloadSongs()
{
	// Scripts are compiled again at their next use, so changed files take effect and ones that
	// could not be had are tried again.
	ForgetCompiledScripts();
	Load();
}

void UnlockManager::IndexEntries()
{
	m_SongIndex.clear();
	m_CourseIndex.clear();
	m_SongIndex.reserve( m_UnlockEntries.size() );
	m_CourseIndex.reserve( m_UnlockEntries.size() );
	for( size_t i = 0; i < m_UnlockEntries.size(); ++i )
	{
		const UnlockEntry &e = m_UnlockEntries[i];
		// emplace keeps what is there, so of two entries for the same song and difficulty the one
		// listed first answers. Positions are stored, not pointers, and they hold only while the
		// entry list is unchanged.
		m_SongIndex.emplace( std::make_pair( (const Song *) e.m_pSong, e.m_dc ), i );
		m_CourseIndex.emplace( e.m_pCourse, i );
	}
}

// A locked song entry that asks for 50 song points reads: Unlock: song,A; SongPoints = 50.000000;
// code = 7 locked (found song).
CStdString UnlockManager::DescribeEntry( const UnlockEntry &e )
{
	CStdString sLine = ssprintf( "Unlock: %s; ", JoinStrings( ",", e.m_vsArgs ).c_str() );
	for( int t = 0; t < NUM_UNLOCK_TYPES; ++t )
		if( e.m_fRequired[t] != 0 )
			sLine += ssprintf( "%s = %f; ", UnlockTypeToString( (UnlockType) t ).c_str(), e.m_fRequired[t] );
	sLine += ssprintf( "code = %i ", e.m_iCode );
	sLine += e.IsLocked() ? "locked" : "unlocked";
	if( e.m_pSong )
		sLine += " (found song)";
	if( e.m_pCourse )
		sLine += " (found course)";
	return sLine;
}

// The result points into the entry list and lasts until the next load, as with the other lookups.
const UnlockEntry *UnlockManager::FindSong( const Song *pSong ) const
{
	auto it = m_SongIndex.find( std::make_pair( pSong, DIFFICULTY_INVALID ) );
	return it == m_SongIndex.end() ? nullptr : &m_UnlockEntries[it->second];
}

const UnlockEntry *UnlockManager::FindSteps( const Song *pSong, const Steps *pSteps ) const
{
	ASSERT_M( pSong, "Invalid Song object specified!" );
	ASSERT_M( pSteps, "Invalid Steps object specified!" );
	auto it = m_SongIndex.find( std::make_pair( pSong, pSteps->GetDifficulty() ) );
	return it == m_SongIndex.end() ? nullptr : &m_UnlockEntries[it->second];
}

const UnlockEntry *UnlockManager::FindCourse( const Course *pCourse ) const
{
	auto it = m_CourseIndex.find( pCourse );
	return it == m_CourseIndex.end() ? nullptr : &m_UnlockEntries[it->second];
}

// Goes through the entries in order, ignoring case, and compares names without looking at the
// type.
const UnlockEntry *UnlockManager::FindModifier( const CStdString &sModifier ) const
{
	for( const UnlockEntry &e: m_UnlockEntries )
		if( e.GetName().CompareNoCase( sModifier ) == 0 )
			return &e;
	return nullptr;
}

// A thing without an entry is open, and with the unlock system switched off in the preferences no
// entry locks anything.
static bool EntryLocks( const UnlockEntry *p )
{
	return PREFSMAN && PREFSMAN->m_bUseUnlockSystem && p != nullptr && p->IsLocked();
}

namespace
{
// Registry keys: the addresses of these, so that a lookup hashes a pointer
// instead of interning a name (lock questions run scripts by the thousand).
char g_ScriptCacheKey, g_ScriptEnvKey, g_ScriptEnvMetaKey;

void ScriptLimitHook( lua_State *L, lua_Debug * )
{
	// Raised inside the protected call in RunScript, so a script that runs on too long ends there
	// as a failed one.
	luaL_error( L, "unlock script ran too long" );
}

// Leaves one value on the stack, nil when nothing is stored under the key.
void PushRegistryValue( lua_State *L, char &key )
{
	lua_pushlightuserdata( L, &key );
	lua_rawget( L, LUA_REGISTRYINDEX );
}

// Pops the value on top of the stack and stores it. The insert puts the key below the value, the
// order lua_rawset expects.
void SetRegistryValue( lua_State *L, char &key )
{
	lua_pushlightuserdata( L, &key );
	lua_insert( L, -2 );
	lua_rawset( L, LUA_REGISTRYINDEX );
}

// Pushes the compiled script of the file, or false when it cannot be had;
// both are kept in the state's registry by path. Asked at every lock
// question, so a known script costs no allocation: the path is joined on the
// stack, and as a Lua string it is interned already.
void PushCompiledScript( lua_State *L, const CStdString &sDir, const CStdString &sScript )
{
	PushRegistryValue( L, g_ScriptCacheKey );
	if( !lua_istable( L, -1 ) )
	{
		lua_pop( L, 1 );
		lua_newtable( L );
		lua_pushvalue( L, -1 );
		SetRegistryValue( L, g_ScriptCacheKey );
	}
	char szPath[512];
	const size_t iLen = sDir.size() + sScript.size();
	// The length is passed along, so no terminator is needed and a path of exactly 512 bytes still
	// fits.
	if( iLen <= sizeof(szPath) )
	{
		memcpy( szPath, sDir.data(), sDir.size() );
		memcpy( szPath + sDir.size(), sScript.data(), sScript.size() );
		lua_pushlstring( L, szPath, iLen );
	}
	else
	{
		const CStdString sPath = sDir + sScript;
		lua_pushlstring( L, sPath.data(), sPath.size() );
	}
	lua_pushvalue( L, -1 );
	lua_rawget( L, -3 ); // cache, path, result
	// Nil means the path was never tried. False is a stored failure, so a script that cannot be
	// had is read and warned about once, not at every question.
	if( lua_isnil( L, -1 ) )
	{
		lua_pop( L, 1 );
		const CStdString sPath = sDir + sScript;
		CStdString sText;
		bool bCompiled = false;
		if( !GetFileContents( sPath, sText ) )
			LOG->Warn( "Unlock script \"%s\" cannot be read", sPath.c_str() );
		else if( !sText.empty() && sText[0] == '\27' )
			LOG->Warn( "Unlock script \"%s\" is precompiled: refused", sPath.c_str() );
		else if( luaL_loadbuffer( L, sText.data(), sText.size(), sPath.c_str() ) != 0 )
		{
			LOG->Warn( "Unlock script \"%s\": %s", sPath.c_str(), lua_tostring( L, -1 ) );
			lua_pop( L, 1 );
		}
		else
			bCompiled = true;
		if( !bCompiled )
			lua_pushboolean( L, 0 );
		// cache, path, result -> cache[path] = result, result left
		lua_pushvalue( L, -2 );
		lua_pushvalue( L, -2 );
		lua_rawset( L, -5 );
	}
	// The result takes the place of the cache table and the path is popped, so exactly one value
	// is left for the caller.
	lua_replace( L, -3 );
	lua_pop( L, 1 );
}

// Pushes the environment for the next run: empty, reads falling through to
// the globals, writes staying in it. Every allocation drives the collector
// over the whole state: so one environment serves every run that leaves it
// empty (a run that writes to it has it taken away by ReleaseEnvironment),
// and all share one metatable, protected, so that no script changes what
// another reads.
void PushEnvironment( lua_State *L )
{
	PushRegistryValue( L, g_ScriptEnvKey );
	if( lua_istable( L, -1 ) )
		return;
	lua_pop( L, 1 );
	lua_newtable( L );
	// The metatable has a registry entry of its own, so it survives when a used environment is
	// thrown away.
	PushRegistryValue( L, g_ScriptEnvMetaKey );
	if( !lua_istable( L, -1 ) )
	{
		lua_pop( L, 1 );
		lua_createtable( L, 0, 2 );
		lua_pushvalue( L, LUA_GLOBALSINDEX );
		lua_setfield( L, -2, "__index" );
		// With this field set, setmetatable raises an error for the environment and getmetatable
		// returns false instead of the table.
		lua_pushboolean( L, 0 );
		lua_setfield( L, -2, "__metatable" );
		lua_pushvalue( L, -1 );
		SetRegistryValue( L, g_ScriptEnvMetaKey );
	}
	lua_setmetatable( L, -2 );
	lua_pushvalue( L, -1 );
	SetRegistryValue( L, g_ScriptEnvKey );
}

// Takes the environment pushed by PushEnvironment at iIndex away from
// later runs when this one wrote to it.
void ReleaseEnvironment( lua_State *L, int iIndex )
{
	// Nil starts the traversal. On an empty table lua_next takes it off again and pushes nothing;
	// otherwise a key and a value are left to pop. iIndex must be absolute, since the pushed nil
	// shifts negative positions. A script that sets x = 1 leaves a key behind, so the next run
	// gets a new table.
	lua_pushnil( L );
	if( lua_next( L, iIndex ) != 0 )
	{
		lua_pop( L, 2 );
		lua_pushnil( L );
		SetRegistryValue( L, g_ScriptEnvKey );
	}
}
}

// Storing nil removes the whole cache; PushCompiledScript makes a new one when it finds no table.
void UnlockManager::ForgetCompiledScripts()
{
	if( !LUA )
		return;
	lua_State *L = LUA->Get();
	lua_pushnil( L );
	SetRegistryValue( L, g_ScriptCacheKey );
	LUA->Release( L );
}

// True means the script settled the question and bLockedOut holds the answer; false means the
// caller has to ask the entries, and bLockedOut may not have been set. A script that is refused,
// cannot be compiled or fails leaves bLockedOut false, so the song stays open and its entry is not
// asked. The unlock preference plays no part here.
bool UnlockManager::RunScript( const Song *pSong, const CStdString &sScript, bool &bLockedOut ) const
{
	if( sScript.empty() || !PROFILEMAN || !GAMESTATE || !STATSMAN || !LUA )
		return false;
	bLockedOut = false;
	if( sScript.find( '/' ) != std::string::npos || sScript.find( '\\' ) != std::string::npos || sScript.find( ".." ) != std::string::npos )
	{
		LOG->Warn( "Unlock script \"%s\" of \"%s\" cannot be read: names outside the song's folder are refused",
			sScript.c_str(), pSong->GetSongDir().c_str() );
		return true;
	}

	// Get and Release form a pair, so nothing between them may return early. Restoring the top at
	// the end clears whatever the branches left on the stack.
	lua_State *L = LUA->Get();
	const int iTop = lua_gettop( L );
	PushCompiledScript( L, pSong->GetSongDir(), sScript );
	if( lua_isfunction( L, -1 ) )
	{
		PushEnvironment( L );
		const int iEnv = lua_gettop( L );
		// The cached function is given the environment at each run, because the one from its last
		// run may have been replaced. The copy is consumed by lua_setfenv; the environment then
		// moves below the function, so the call takes the function off and the environment is
		// still there for ReleaseEnvironment.
		lua_pushvalue( L, iEnv );
		lua_setfenv( L, iEnv - 1 );
		lua_insert( L, iEnv - 1 ); // environment, function

		// The state is shared, so its previous hook is saved and put back right after the call;
		// otherwise the limit would go on to interrupt other scripts.
		lua_Hook pOldHook = lua_gethook( L );
		const int iOldMask = lua_gethookmask( L ), iOldCount = lua_gethookcount( L );
		lua_sethook( L, ScriptLimitHook, LUA_MASKCOUNT, SCRIPT_INSTRUCTION_LIMIT );
		LuaManager::RestartInstructionCount( L );
		const int iRet = lua_pcall( L, 0, 1, 0 );
		lua_sethook( L, pOldHook, iOldMask, iOldCount );
		ReleaseEnvironment( L, iEnv - 1 );
		if( iRet != 0 )
			LOG->Warn( "Unlock script \"%s%s\" failed: %s", pSong->GetSongDir().c_str(), sScript.c_str(), lua_tostring( L, -1 ) );
		else if( lua_isfunction( L, -1 ) )
			Dialog::OK( "result is a function; did you forget \"()\"?", "LUA_ERROR_UNLOCK" );
		else
			bLockedOut = !lua_toboolean( L, -1 );
	}
	lua_settop( L, iTop );
	LUA->Release( L );
	return true;
}

bool UnlockManager::SongIsLocked( const Song *pSong ) const
{
	// Needs no initial value: it is read only when RunScript returned true, and by then it has
	// been set.
	bool bLocked;
	if( RunScript( pSong, pSong->m_sUnlockMethod, bLocked ) )
		return bLocked;
	return EntryLocks( FindSong( pSong ) );
}

bool UnlockManager::StepsIsLocked( const Song *pSong, const Steps *pSteps ) const
{
	const Difficulty dc = pSteps->GetDifficulty();
	bool bLocked;
	// The difficulty indexes the array of script names, so one outside the range goes straight to
	// the entries.
	if( dc >= 0 && dc < NUM_DIFFICULTIES && RunScript( pSong, pSong->m_sStepsUnlockMethod[dc], bLocked ) )
		return bLocked;
	return EntryLocks( FindSteps( pSong, pSteps ) );
}

bool UnlockManager::CourseIsLocked( const Course *pCourse ) const { return EntryLocks( FindCourse( pCourse ) ); }
bool UnlockManager::ModifierIsLocked( const CStdString &sModifier ) const { return EntryLocks( FindModifier( sModifier ) ); }

// The song counts only while its entry is locked, so it leaves the roulette once its points or its
// code open it.
bool UnlockManager::SongIsRoulette( const Song *pSong ) const
{
	const UnlockEntry *p = FindSong( pSong );
	return PREFSMAN && PREFSMAN->m_bUseUnlockSystem && p != nullptr && m_RouletteCodes.count( p->m_iCode ) && p->IsLocked();
}

// Looks for the smallest requirement above the machine's points. With 120 points and entries
// asking for 100, 150 and 300 it finds 150 and returns 30. When nothing is left to reach, or the
// kind is out of range, it returns 0.
float UnlockManager::PointsUntilNextUnlock( UnlockType t ) const
{
	if( !PROFILEMAN || t < 0 || t >= NUM_UNLOCK_TYPES )
		return 0;
	float fPoints[NUM_UNLOCK_TYPES];
	GetPoints( PROFILEMAN->GetMachineProfile(), fPoints );
	float fSmallest = 0;
	bool bFound = false;
	for( const UnlockEntry &e: m_UnlockEntries )
		if( e.m_fRequired[t] > fPoints[t] && ( !bFound || e.m_fRequired[t] < fSmallest ) )
		{
			fSmallest = e.m_fRequired[t];
			bFound = true;
		}
	return bFound ? fSmallest - fPoints[t] : 0;
}

// A course entry goes before a song entry of the same name, and the plain name comparison comes
// last. The result is also -1 for an entry that was found but has no code.
int UnlockManager::FindEntryID( const CStdString &sName ) const
{
	const UnlockEntry *p = nullptr;
	if( SONGMAN )
	{
		if( const Song *pSong = SONGMAN->FindSong( sName ) )
			p = FindSong( pSong );
		if( const Course *pCourse = SONGMAN->GetCourseFromName( sName ) )
			if( const UnlockEntry *pc = FindCourse( pCourse ) )
				p = pc;
	}
	if( p == nullptr )
		p = FindModifier( sName );
	if( p == nullptr )
	{
		LOG->Warn( "Couldn't find locked entry \"%s\"", sName.c_str() );
		return -1;
	}
	return p->m_iCode;
}

// The machine profile is the one IsLocked asks, so its copy is what opens the entry. Players with
// persistent profiles get the code as well.
void UnlockManager::UnlockCode( int iCode )
{
	if( !PROFILEMAN )
		return;
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( PROFILEMAN->IsPersistentProfile( (PlayerNumber) p ) )
			PROFILEMAN->GetProfile( (PlayerNumber) p )->m_UnlockedSongs.insert( iCode );
	PROFILEMAN->GetMachineProfile()->m_UnlockedSongs.insert( iCode );
}

// A song without an entry, or whose entry has no code, is left as it is.
void UnlockManager::UnlockSong( const Song *pSong )
{
	const UnlockEntry *p = FindSong( pSong );
	if( p != nullptr && p->m_iCode != -1 )
		UnlockCode( p->m_iCode );
}

void UnlockManager::PreferUnlockCode( int iCode )
{
	if( !GAMESTATE )
		return;
	// Several entries can share a code. The loop runs to the end, so the last matching song and
	// the last matching course stay preferred; an entry without one leaves the earlier choice
	// alone.
	for( const UnlockEntry &e: m_UnlockEntries )
	{
		if( e.m_iCode != iCode )
			continue;
		if( e.m_pSong )
			GAMESTATE->m_pPreferredSong = e.m_pSong;
		if( e.m_pCourse )
			GAMESTATE->m_pPreferredCourse = e.m_pCourse;
	}
}

// Appends to the list without clearing it, and leaves out entries whose song was not found.
void UnlockManager::GetSongsUnlockedByCode( std::vector<Song *> &out, int iCode ) const
{
	for( const UnlockEntry &e: m_UnlockEntries )
		if( e.m_iCode == iCode && e.m_Type == UnlockEntry::TYPE_SONG && e.IsValid() )
			out.push_back( e.m_pSong );
}

void UnlockManager::GetStepsUnlockedByCode( std::vector<Song *> &vSongsOut, std::vector<Difficulty> &vDifficultiesOut, int iCode ) const
{
	for( const UnlockEntry &e: m_UnlockEntries )
		if( e.m_iCode == iCode && e.m_Type == UnlockEntry::TYPE_STEPS && e.IsValid() )
		{
			// Both lists grow together, so the same position in each describes one chart.
			vSongsOut.push_back( e.m_pSong );
			vDifficultiesOut.push_back( e.m_dc );
		}
}

// The functions look at UNLOCKMAN when they are called, not when they are installed, so without a
// manager they report nothing as locked.
void UnlockManager::ConnectSongLibrary()
{
	SongServices::SetSongLockedFn( []( const Song *p ) { return UNLOCKMAN && UNLOCKMAN->SongIsLocked( p ); } );
	SongServices::SetCourseLockedFn( []( const Course *p ) { return UNLOCKMAN && UNLOCKMAN->CourseIsLocked( p ); } );
	Song::SetStepsLockedFn( []( const Song *pSong, const Steps *pSteps ) {
		return UNLOCKMAN && UNLOCKMAN->StepsIsLocked( pSong, pSteps ); } );
	SongServices::SetUnlockEntriesFn( []( std::vector<SongServices::UnlockEntryInfo> &out ) {
		if( !UNLOCKMAN )
			return;
		// The type is handed on by its number, so UnlockKind has to keep the same order as
		// UnlockEntry::Type. The comparison drops TYPE_INVALID, which is 5 and lies above
		// TYPE_MODIFIER at 3.
		for( const UnlockEntry &e: UNLOCKMAN->GetEntries() )
			if( e.m_Type <= UnlockEntry::TYPE_MODIFIER )
				out.push_back( { (SongServices::UnlockKind) e.m_Type, e.IsLocked() } );
	} );
}

void UnlockManager::DisconnectSongLibrary()
{
	SongServices::SetSongLockedFn( nullptr );
	SongServices::SetCourseLockedFn( nullptr );
	Song::SetStepsLockedFn( nullptr );
	SongServices::SetUnlockEntriesFn( nullptr );
}

namespace
{
using namespace LuaArgs;

void PushSongs( lua_State *L, const std::vector<Song *> &v )
{
	lua_createtable( L, (int) v.size(), 0 );
	for( size_t i = 0; i < v.size(); ++i )
	{
		LuaBinding<Song>::PushSelf( L, v[i] );
		lua_rawseti( L, -2, (int) i + 1 );
	}
}

int FindCode( UnlockManager *p, lua_State *L )
{
	const int iCode = p->FindEntryID( String( L, 1 ) );
	// Scripts get nil both for an unknown name and for an entry without a code.
	if( iCode == -1 )
		lua_pushnil( L );
	else
		lua_pushnumber( L, iCode );
	return 1;
}

int CodeArg( lua_State *L ) { return Int( L, 1, INT_MIN, INT_MAX ); }

int GetStepsUnlockedByCode( UnlockManager *p, lua_State *L )
{
	// Read before the vectors exist: an argument error may leave by a jump that runs no
	// destructors. GetSongsUnlockedByCode keeps the same order.
	const int iCode = CodeArg( L );
	std::vector<Song *> vSongs;
	std::vector<Difficulty> vDifficulties;
	p->GetStepsUnlockedByCode( vSongs, vDifficulties, iCode );
	PushSongs( L, vSongs );
	lua_createtable( L, (int) vDifficulties.size(), 0 );
	for( size_t i = 0; i < vDifficulties.size(); ++i )
	{
		lua_pushnumber( L, vDifficulties[i] );
		lua_rawseti( L, -2, (int) i + 1 );
	}
	// Two tables are returned, songs and difficulties, matched by position.
	return 2;
}

const LuaMethod<UnlockManager> g_UnlockManagerMethods[] = {
	{ "FindCode", FindCode },
	{ "UnlockCode", []( UnlockManager *p, lua_State *L ) { p->UnlockCode( CodeArg( L ) ); return 0; } },
	{ "PreferUnlockCode", []( UnlockManager *p, lua_State *L ) { p->PreferUnlockCode( CodeArg( L ) ); return 0; } },
	{ "GetSongsUnlockedByCode", []( UnlockManager *p, lua_State *L ) {
		const int iCode = CodeArg( L );
		std::vector<Song *> v;
		p->GetSongsUnlockedByCode( v, iCode );
		PushSongs( L, v );
		return 1;
	} },
	{ "GetStepsUnlockedByCode", GetStepsUnlockedByCode },
	{ nullptr, nullptr }
};

// The address alone is compared, so a script still holding a manager that has been replaced can be
// told apart from one holding the current manager.
bool IsCurrent( const UnlockManager *p ) { return p != nullptr && p == UNLOCKMAN; }
const bool g_bLiveCheck = ( LuaBinding<UnlockManager>::SetLiveCheck( &IsCurrent ), true );
}

REGISTER_LUA_SINGLETON_CLASS( UnlockManager, g_UnlockManagerMethods, "UNLOCKMAN", UNLOCKMAN )
