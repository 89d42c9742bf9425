// themetool: the Lua state, commands, theme chain, metrics, element paths,
// common metrics, note skins, announcers and character aliases of the
// engine, from a shell. Every subcommand starts what the
// engine starts before its themes (file system with the engine's mounts,
// log, preferences, dialogs switched off) and exits 1 on a fatal error or a
// reported Lua error.
#include "CoreTool.h"
#include "ToolHost.h"
#include "core/global.h"
#include "arch/Dialog/Dialog.h"
#include "archutils/PlatformHelpers.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/EngineMain.h"
#include "engine/InitialMounts.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "gamestate/UnlockManager.h"
#include "themes/ActorCommands.h"
#include "themes/AnnouncerManager.h"
#include "themes/CommonMetrics.h"
#include "themes/CurrentGame.h"
#include "themes/FontCharAliases.h"
#include "themes/FontCharmaps.h"
#include "themes/LuaBinding.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/NoteSkinManager.h"
#include "themes/ThemeManager.h"
#include "arch/Sound/RageSoundDriver_Null.h"
#include "songs/BannerCache.h"
#include "songs/SongManager.h"
#include "sound/GameSoundManager.h"
#include "sound/RageSoundManager.h"
#include <lua.hpp>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
// Set through the hook that ToolEngine installs and read by ExitCode. Nothing clears it, so one
// reported error at any point of the run, the theme's loading included, makes the exit code 1.
bool g_bLuaErrorReported = false;

void NoteLuaError()
{
	g_bLuaErrorReported = true;
}

void FatalHandler( const CStdString &sError )
{
	// _exit runs no destructors and no exit handlers, so ~ToolEngine doesn't run after a fatal
	// error and the log has to be flushed by hand. LOG is null again once the destructor has
	// deleted it.
	fprintf( stderr, "%s\n", sError.c_str() );
	if( LOG )
		LOG->Flush();
	_exit( 1 );
}

// The engine's start-up up to its themes.
struct ToolEngine
{
	// Takes args by reference because Parse takes the engine's own options out of it. A subcommand
	// must therefore build its ToolEngine before it reads or counts its words; what is left then
	// is its own.
	explicit ToolEngine( std::vector<std::string> &args )
	{
		EngineOptions opt;
		opt.Parse( args );
		opt.SetCommandLine();
		// The file system comes first, and the log before the fatal error handler that flushes it.
		FILEMAN = new RageFileManager( "themetool" );
		MountInitialFilesystems( opt.m_sRoot, GetBundledDataDir() );
		LOG = new RageLog( GetUserDataDir() + "Logs" );
		SetFatalErrorHandler( FatalHandler );
		PREFSMAN = new PrefsManager;
		PREFSMAN->ApplyCommandLineOverrides();
		Dialog::Init();
		Dialog::SetWindowed( false );
		// Installed before the Lua state is made, so that errors reported while it starts count
		// too.
		LuaHelpers::SetBeforeErrorReportHook( NoteLuaError );
		// The pointers from new are dropped here and for the theme, game state, note skin and
		// announcer managers: their constructors set the globals (LUA, MESSAGEMAN, THEME and so
		// on) that the rest of this code uses.
		new LuaManager;
		new MessageManager;
	}
	void LoadTheme( const CStdString &sTheme )
	{
		new ThemeManager;
		// The language is fixed, so a subcommand's output doesn't change with the user's language
		// preference.
		THEME->SwitchThemeAndLanguage( sTheme, "english" );
	}
	// The song manager over the library in sDir ("Songs/", "Courses/"),
	// with sound on the Null driver, published to Lua.
	void LoadLibrary( const CStdString &sDir )
	{
		// With sDir "/data/lib", the host's /data/lib/Songs appears as "/Songs" and
		// /data/lib/Courses as "/Courses". Both must be mounted before InitAll looks for songs.
		for( const char *sz: { "Songs", "Courses" } )
			FILEMAN->Mount( "dir", sDir + "/" + sz, CStdString( "/" ) + sz );
		SOUNDMAN = new RageSoundManager;
		SOUNDMAN->SetDriver( new RageSoundDriver_Null );
		SOUND = new GameSoundManager;
		BANNERCACHE = new BannerCache;
		// Trails and the course cache the engine reads back are made with
		// the courses' modifiers, as the engine makes them.
		ConnectSongLibrarySeams( true );
		SONGMAN = new SongManager;
		SONGMAN->InitAll( nullptr );
		// Comes last, when SONGMAN exists to be published. A reset drops what was put into the
		// state before, so LoadLibrary has to run before LoadGameFlow, which publishes its
		// managers without a reset.
		LUA->ResetState();
	}
	// A fresh game with nobody joined: the profiles, the stage statistics and
	// the theme's unlocks, published to Lua.
	void LoadGameFlow()
	{
		// Needs LoadTheme first, as the unlocks come from the theme and the managers are published
		// into its Lua state.
		PROFILEMAN = new ProfileManager;
		STATSMAN = new StatsManager;
		new GameState;
		UNLOCKMAN = new UnlockManager;
		// Published into the theme's state as it stands: a reset would drop
		// what the theme's scripts set.
		lua_State *L = LUA->Get();
		LuaBinding<StatsManager>::PublishSingleton( L );
		LuaBinding<UnlockManager>::PublishSingleton( L );
		LuaBinding<GameState>::PublishSingleton( L );
		LuaBinding<ProfileManager>::PublishSingleton( L );
		LUA->Release( L );
	}
	~ToolEngine()
	{
		// One destructor serves every subcommand, on early returns too: a manager that was never
		// made is still null, and deleting null does nothing. The order is roughly the reverse of
		// creation, so that LUA outlives the managers published to it, and the log and file system
		// go last.
		SAFE_DELETE( UNLOCKMAN );
		delete GAMESTATE;
		SAFE_DELETE( STATSMAN );
		SAFE_DELETE( PROFILEMAN );
		SAFE_DELETE( SONGMAN );
		ConnectSongLibrarySeams( false );
		SAFE_DELETE( BANNERCACHE );
		SAFE_DELETE( SOUND );
		SAFE_DELETE( SOUNDMAN );
		SAFE_DELETE( NOTESKIN );
		SAFE_DELETE( ANNOUNCER );
		SAFE_DELETE( THEME );
		SAFE_DELETE( MESSAGEMAN );
		SAFE_DELETE( LUA );
		SAFE_DELETE( PREFSMAN );
		Dialog::Shutdown();
		SAFE_DELETE( LOG );
		SAFE_DELETE( FILEMAN );
	}
	int ExitCode() const { return g_bLuaErrorReported ? 1 : 0; }
};

// "--theme T" off the front of args.
CStdString TakeTheme( std::vector<std::string> &args, const char *szDefault = "default" )
{
	CStdString sTheme = szDefault;
	// Searches the whole of args, not just its front, and takes the first pair: {"--theme",
	// "dark", "A", "B"} returns "dark" and leaves {"A", "B"}. A "--theme" without a value stays in
	// args for the caller. Writing i + 1 < size() keeps the test right for empty args, where
	// size() - 1 would wrap around.
	for( size_t i = 0; i + 1 < args.size(); ++i )
		if( args[i] == "--theme" )
		{
			sTheme = args[i + 1];
			args.erase( args.begin() + i, args.begin() + i + 2 );
			break;
		}
	return sTheme;
}

// "--FLAG" off args: whether it was there.
bool TakeFlag( std::vector<std::string> &args, const char *szFlag )
{
	// Removes the first match only; a repeated flag stays in args and then counts as one word too
	// many.
	auto it = std::find( args.begin(), args.end(), std::string( szFlag ) );
	if( it == args.end() )
		return false;
	args.erase( it );
	return true;
}

// "--game G" off args, made the current game; false for an unknown game.
const Game *g_pToolGame = nullptr;
// CurrentGame::SetFn takes a function, not a pointer to a game, so this hands it whatever TakeGame
// chose last.
const Game *ToolGame() { return g_pToolGame; }
bool TakeGame( std::vector<std::string> &args )
{
	for( size_t i = 0; i + 1 < args.size(); ++i )
		if( args[i] == "--game" )
		{
			// A copy, because the erase on the next line would leave a reference to the element
			// pointing at something else.
			const std::string sGame = args[i + 1];
			args.erase( args.begin() + i, args.begin() + i + 2 );
			g_pToolGame = GameManager::StringToGame( sGame );
			// The pair is already gone from args here. The caller answers false with its usage
			// text, after this message.
			if( g_pToolGame == nullptr )
			{
				fprintf( stderr, "themetool: no game \"%s\"\n", sGame.c_str() );
				return false;
			}
			CurrentGame::SetFn( ToolGame );
			return true;
		}
	// No "--game" is no error: g_pToolGame stays null and CurrentGame is left as it was. A caller
	// that can't do without a game, such as NoteSkin, has to test the pointer itself.
	return true;
}

CStdString ValueText( lua_State *L, int i )
{
	// Booleans and nil are spelled out before FromStack is asked for a string. A value that it
	// refuses is shown by type and address, in the form "table: 0x55d0c0".
	CStdString s;
	if( lua_isboolean( L, i ) )
		return lua_toboolean( L, i ) ? "true" : "false";
	if( lua_isnil( L, i ) )
		return "nil";
	if( LuaHelpers::FromStack( s, i, L ) )
		return s;
	return ssprintf( "%s: %p", lua_typename( L, lua_type( L, i ) ), lua_topointer( L, i ) );
}

// Runs one chunk and prints its results, or its error on stderr.
bool RunLuaText( const CStdString &sScript, const CStdString &sName )
{
	lua_State *L = LUA->Get();
	// The results start right above the old top: with iTop 2 and three results, the loop below
	// prints slots 3, 4 and 5.
	const int iTop = lua_gettop( L );
	CStdString sError;
	// The chunk runs only if it compiled. It gets no arguments, and LUA_MULTRET keeps all its
	// results, so their number has to be read from the stack afterwards.
	bool bOK = LuaHelpers::LoadScript( L, sScript, sName, sError ) && LuaHelpers::RunScriptOnStack( L, sError, 0, LUA_MULTRET );
	if( bOK )
	{
		std::vector<CStdString> asResults;
		for( int i = iTop + 1; i <= lua_gettop( L ); ++i )
			asResults.push_back( ValueText( L, i ) );
		if( !asResults.empty() )
			printf( "%s\n", JoinStrings( " ", asResults ).c_str() );
	}
	else
		fprintf( stderr, "Lua error: %s\n", sError.c_str() );
	// Drops the results, or whatever a failed run left behind, so that the next chunk finds the
	// stack as this one did.
	lua_settop( L, iTop );
	LUA->Release( L );
	// Flushed after each chunk so that results and errors of several "-e" texts keep their order
	// when both streams go to one place, and so that nothing printed so far is lost if a later
	// chunk ends in FatalHandler's _exit.
	fflush( stdout );
	fflush( stderr );
	return bOK;
}

int Lua( const std::vector<std::string> &argsIn )
{
	const char *szUsage = "lua [--root DIR] [--args ARGS] [--theme T] [--songs DIR] (-e TEXT ... | FILE)";
	std::vector<std::string> args = argsIn;
	ToolEngine engine( args );
	const CStdString sTheme = TakeTheme( args );
	CStdString sSongs;
	for( size_t i = 0; i + 1 < args.size(); ++i )
		if( args[i] == "--songs" )
		{
			sSongs = HostAbsolutePath( args[i + 1] );
			args.erase( args.begin() + i, args.begin() + i + 2 );
			break;
		}
	// Several "-e TEXT" run one after another; one that fails does not stop the rest.
	std::vector<CStdString> asTexts;
	for( size_t i = 0; i + 1 < args.size() && args[i] == "-e"; i += 2 )
		asTexts.push_back( args[i + 1] );
	// Either every word belongs to an "-e" pair, or exactly one word is left, the file. "-e A -e
	// B" is two texts in four words and passes; "-e A x" is one text in three words and gets the
	// usage text.
	if( !(asTexts.size() * 2 == args.size() && !asTexts.empty()) && args.size() != 1 )
		return CoreToolUsage( szUsage );
	engine.LoadTheme( sTheme );
	if( !sSongs.empty() )
		engine.LoadLibrary( sSongs );
	engine.LoadGameFlow();

	bool bOK = true;
	if( !asTexts.empty() )
	{
		// The call stands left of the &&, so it runs even when bOK is already false; the other way
		// round, one failure would skip the remaining texts.
		for( const CStdString &sText: asTexts )
			bOK = RunLuaText( sText, "-e" ) && bOK;
	}
	else
	{
		std::ifstream f( args[0], std::ios::binary );
		std::stringstream ss;
		ss << f.rdbuf();
		// Tests f and not ss: f fails when the file can't be opened, while an empty file only
		// marks ss as failed and is run as an empty chunk.
		if( !f )
		{
			fprintf( stderr, "themetool: can't read \"%s\"\n", args[0].c_str() );
			return 1;
		}
		bOK = RunLuaText( ss.str(), args[0] );
	}
	// bOK covers errors in the chunks themselves; ExitCode adds those reported through the hook,
	// for instance while the theme loaded.
	return bOK ? engine.ExitCode() : 1;
}

int Cmd( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	ToolEngine engine( args );
	if( args.size() != 1 )
		return CoreToolUsage( "cmd [--root DIR] TEXT" );
	// No theme is loaded for this: what ToolEngine's constructor starts is enough. The source is
	// printed as it comes, with no newline added.
	ActorCommands cmds( args[0] );
	printf( "%s", cmds.GetSource().c_str() );
	return engine.ExitCode();
}

int Chain( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	ToolEngine engine( args );
	const CStdString sTheme = TakeTheme( args );
	if( !args.empty() )
		return CoreToolUsage( "chain [--root DIR] --theme T" );
	// Without "--theme" this is TakeTheme's default, so the chain of "default" is printed.
	engine.LoadTheme( sTheme );
	std::vector<CStdString> asChain;
	THEME->GetThemeChain( asChain );
	printf( "%s\n", JoinStrings( " ", asChain ).c_str() );
	return engine.ExitCode();
}

int Metric( const std::vector<std::string> &argsIn )
{
	const char *szUsage = "metric [--root DIR] [--args ARGS] [--theme T] [--as raw|s|i|f|b|c] GROUP NAME";
	std::vector<std::string> args = argsIn;
	ToolEngine engine( args );
	const CStdString sTheme = TakeTheme( args );
	std::string sAs = "s";
	// Unlike "--theme", "--as" is recognised only in front of GROUP. An unknown type passes here
	// and is refused by the last else, after the theme has loaded.
	if( args.size() >= 2 && args[0] == "--as" )
	{
		sAs = args[1];
		args.erase( args.begin(), args.begin() + 2 );
	}
	if( args.size() != 2 )
		return CoreToolUsage( szUsage );
	engine.LoadTheme( sTheme );
	const CStdString sGroup = args[0], sName = args[1];
	// Only "raw" tells a missing metric apart by its return value and exits 1 for it. The other
	// types print what the typed getter returns, and an error shows in the exit code only through
	// FatalHandler or the Lua error hook.
	if( sAs == "raw" )
	{
		CStdString s;
		if( !THEME->GetMetricRaw( sGroup, sName, s ) )
		{
			fprintf( stderr, "themetool: no metric %s::%s\n", sGroup.c_str(), sName.c_str() );
			return 1;
		}
		printf( "%s\n", s.c_str() );
	}
	else if( sAs == "s" )
		printf( "%s\n", THEME->GetMetric( sGroup, sName ).c_str() );
	else if( sAs == "i" )
		printf( "%d\n", THEME->GetMetricI( sGroup, sName ) );
	else if( sAs == "f" )
		printf( "%g\n", THEME->GetMetricF( sGroup, sName ) );
	else if( sAs == "b" )
		printf( "%s\n", THEME->GetMetricB( sGroup, sName ) ? "true" : "false" );
	else if( sAs == "c" )
	{
		const RageColor c = THEME->GetMetricC( sGroup, sName );
		printf( "%g,%g,%g,%g\n", c.r, c.g, c.b, c.a );
	}
	else
		return CoreToolUsage( szUsage );
	return engine.ExitCode();
}

int Path( const std::vector<std::string> &argsIn )
{
	const char *szUsage = "path [--root DIR] [--theme T] [--optional] CATEGORY \"CLASS ELEMENT\"";
	std::vector<std::string> args = argsIn;
	ToolEngine engine( args );
	const CStdString sTheme = TakeTheme( args );
	const bool bOptional = TakeFlag( args, "--optional" );
	// The category is checked before the theme loads, so a mistyped one is refused at once and
	// GetPath below gets a valid value.
	if( args.size() != 2 || StringToElementCategory( args[0] ) == EC_INVALID )
		return CoreToolUsage( szUsage );
	engine.LoadTheme( sTheme );
	CStdString sClass, sElement;
	// Class and element come as one word, quoted in the shell, and are split here because GetPath
	// wants them apart.
	ThemeManager::SplitFullName( args[1], sClass, sElement );
	printf( "%s\n", THEME->GetPath( StringToElementCategory( args[0] ), sClass, sElement, bOptional ).c_str() );
	return engine.ExitCode();
}

// E is deduced from the vector and from the function, so the two must agree, and pfnName must take
// its value by copy. Two entries named "Easy" and "Hard" give "Easy,Hard".
template<class E>
CStdString JoinNames( const std::vector<E> &v, CStdString (*pfnName)( E ) )
{
	std::vector<CStdString> as;
	for( E e: v )
		as.push_back( pfnName( e ) );
	return JoinStrings( ",", as );
}

CStdString ColorText( const RageColor &c )
{
	return ssprintf( "%g,%g,%g,%g", c.r, c.g, c.b, c.a );
}

int Common( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	ToolEngine engine( args );
	const CStdString sTheme = TakeTheme( args );
	// The game is set before the theme loads, so that CurrentGame already answers with it when the
	// metrics are read.
	if( !TakeGame( args ) || !args.empty() )
		return CoreToolUsage( "common [--root DIR] [--theme T] [--game G]" );
	engine.LoadTheme( sTheme );
	using namespace CommonMetrics;
	printf( "InitialScreen=%s\n", INITIAL_SCREEN.GetValue().c_str() );
	printf( "FirstAttractScreen=%s\n", FIRST_ATTRACT_SCREEN.GetValue().c_str() );
	printf( "DefaultModifiers=%s\n", DEFAULT_MODIFIERS.GetValue().c_str() );
	printf( "DefaultCpuModifiers=%s\n", DEFAULT_CPU_MODIFIERS.GetValue().c_str() );
	// The index counts players from 0, so P1 is 0 and P2 is 1.
	printf( "ColorP1=%s\n", ColorText( PLAYER_COLOR.GetValue( 0 ) ).c_str() );
	printf( "ColorP2=%s\n", ColorText( PLAYER_COLOR.GetValue( 1 ) ).c_str() );
	printf( "WindowTitle=%s\n", WINDOW_TITLE.GetValue().c_str() );
	printf( "EditMode=%d\n", (int) EDIT_MODE.GetValue() );
	printf( "MaxCourseEntriesBeforeShowVarious=%d\n", MAX_COURSE_ENTRIES_BEFORE_VARIOUS.GetValue() );
	printf( "TickEarlySeconds=%g\n", TICK_EARLY_SECONDS.GetValue() );
	printf( "DifficultiesToShow=%s\n", JoinNames( DIFFICULTIES_TO_SHOW.GetValue(), &DifficultyToString ).c_str() );
	printf( "CourseDifficultiesToShow=%s\n", JoinNames( COURSE_DIFFICULTIES_TO_SHOW.GetValue(), &CourseDifficultyToString ).c_str() );
	printf( "StepsTypesToShow=%s\n", JoinNames( STEPS_TYPES_TO_SHOW.GetValue(), &GameManager::StepsTypeToString ).c_str() );
	return engine.ExitCode();
}

int NoteSkin( const std::vector<std::string> &argsIn )
{
	const char *szUsage = "noteskin [--root DIR] [--theme T] --game G (names | metric SKIN BUTTON NAME | path SKIN BUTTON ELEMENT)";
	std::vector<std::string> args = argsIn;
	ToolEngine engine( args );
	const CStdString sTheme = TakeTheme( args );
	// TakeGame also returns true when "--game" is missing, hence the extra test for null:
	// LoadSkinsForGame needs a game.
	if( !TakeGame( args ) || g_pToolGame == nullptr || args.empty() )
		return CoreToolUsage( szUsage );
	// The action and its word count are settled before the theme and the skins load. Past the
	// check below exactly one of the three is true, so whatever is neither names nor metric is
	// path.
	const bool bNames = args[0] == "names" && args.size() == 1;
	const bool bMetric = args[0] == "metric" && args.size() == 4;
	const bool bPath = args[0] == "path" && args.size() == 4;
	if( !bNames && !bMetric && !bPath )
		return CoreToolUsage( szUsage );
	engine.LoadTheme( sTheme );
	new NoteSkinManager;
	NOTESKIN->LoadSkinsForGame( g_pToolGame );
	if( bNames )
	{
		std::vector<CStdString> asNames;
		NOTESKIN->GetNoteSkinNames( asNames );
		for( const CStdString &s: asNames )
			printf( "%s\n", s.c_str() );
		return engine.ExitCode();
	}
	// GetMetric and GetPath take no skin name but work on the current skin, so it has to be set
	// before either is called.
	NOTESKIN->SetCurrentNoteSkin( args[1] );
	const CStdString sOut = bMetric ? NOTESKIN->GetMetric( args[2], args[3] ) : NOTESKIN->GetPath( args[2], args[3] );
	NOTESKIN->SetCurrentNoteSkin( "" );
	printf( "%s\n", sOut.c_str() );
	return engine.ExitCode();
}

int Announcer( const std::vector<std::string> &argsIn )
{
	const char *szUsage = "announcer [--root DIR] (names | next N | path NAME OCCASION)";
	std::vector<std::string> args = argsIn;
	ToolEngine engine( args );
	// Has to come first, as the tests below read args[0].
	if( args.empty() )
		return CoreToolUsage( szUsage );
	new AnnouncerManager;
	if( args[0] == "names" && args.size() == 1 )
	{
		std::vector<CStdString> asNames;
		ANNOUNCER->GetAnnouncerNames( asNames );
		for( const CStdString &s: asNames )
			printf( "%s\n", s.c_str() );
	}
	else if( args[0] == "next" && args.size() == 2 && IsAllDigits( args[1] ) )
	{
		// Prints the name after each move, so "next 3" gives three lines and "next 0" none.
		// IsAllDigits has kept signs and letters away from atoi.
		for( int i = atoi( args[1].c_str() ); i > 0; --i )
		{
			ANNOUNCER->NextAnnouncer();
			printf( "%s\n", ANNOUNCER->GetCurrentAnnouncerName().c_str() );
		}
	}
	else if( args[0] == "path" && args.size() == 3 )
	{
		ANNOUNCER->SwitchAnnouncer( args[1] );
		printf( "%s\n", ANNOUNCER->GetPathTo( args[2] ).c_str() );
	}
	else
		return CoreToolUsage( szUsage );
	return engine.ExitCode();
}

int Aliases( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	// No ToolEngine is built, as the replacement needs none of its managers. The temporary
	// EngineOptions only takes the engine's options out of args, so that the count below sees the
	// text alone.
	EngineOptions().Parse( args );
	if( args.size() != 1 )
		return CoreToolUsage( "aliases TEXT" );
	CStdString s = args[0];
	FontCharAliases::ReplaceMarkers( s );
	printf( "%s\n", s.c_str() );
	return 0;
}

int Charmap( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	EngineOptions().Parse( args );
	if( args.size() != 1 )
		return CoreToolUsage( "charmap NAME" );
	size_t iLength = 0;
	// Find returns the characters and writes their number to iLength, which bounds the loop below;
	// no terminator is looked for.
	const wchar *p = FontCharmaps::Find( args[0], &iLength );
	if( p == nullptr )
	{
		printf( "no charmap \"%s\"\n", args[0].c_str() );
		return 1;
	}
	// The separator goes before every entry but the first, and the codes are padded to four
	// digits: 0x41 and 0x20AC print as "0041 20AC".
	for( size_t i = 0; i < iLength; ++i )
		printf( "%s%04X", i ? " " : "", (unsigned) p[i] );
	printf( "\n" );
	return 0;
}
}

// These objects are built during static initialisation, before main. Nothing else here refers to
// them, so a new subcommand needs an object of its own beside them.
static CoreToolCommand g_Lua( "lua", "lua [--root DIR] [--args ARGS] [--theme T] [--songs DIR] (-e TEXT ... | FILE)  (runs Lua in the engine's state, prints the results; --songs loads the song library in DIR)", Lua );
static CoreToolCommand g_Cmd( "cmd", "cmd [--root DIR] TEXT  (the Lua source of a command text)", Cmd );
static CoreToolCommand g_Chain( "chain", "chain [--root DIR] --theme T  (the theme's fallback chain)", Chain );
static CoreToolCommand g_Metric( "metric", "metric [--root DIR] [--args ARGS] [--theme T] [--as raw|s|i|f|b|c] GROUP NAME", Metric );
static CoreToolCommand g_Path( "path", "path [--root DIR] [--theme T] [--optional] CATEGORY \"CLASS ELEMENT\"  (an element's file)", Path );
static CoreToolCommand g_Common( "common", "common [--root DIR] [--theme T] [--game G]  (every common metric)", Common );
static CoreToolCommand g_NoteSkin( "noteskin", "noteskin [--root DIR] --game G (names | metric SKIN BUTTON NAME | path SKIN BUTTON ELEMENT)", NoteSkin );
static CoreToolCommand g_Announcer( "announcer", "announcer [--root DIR] (names | next N | path NAME OCCASION)", Announcer );
static CoreToolCommand g_Aliases( "aliases", "aliases TEXT  (character aliases replaced)", Aliases );
static CoreToolCommand g_Charmap( "charmap", "charmap NAME  (the characters of a charmap, hex)", Charmap );
