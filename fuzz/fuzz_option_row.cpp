// An option row from the input, made as the options screens make theirs.
// The input's parts, split at NUL bytes:
//   1. a row command ("list,Speed", "conf,Windowed", "steps,EditSteps", ...)
//   2. lines of the theme's "ScreenOptionsMaster" group (the theme lists a
//      "list,NAME" command reads)
//   3. a Lua row table, made as the row command "lua,<table>"
// Each handler made is imported and exported for both players. Fatal errors
// are thrown back here: a malformed row may end in one (the screens report
// it naming the row), but a crash, an assertion or a UBSan report is a
// finding. Lua runs under the instruction and memory limits of FuzzLua.h.
#include "FuzzLua.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageUtil.h"
#include "files/RageFile.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "themes/Command.h"
#include "themes/ThemeManager.h"
#include "widgets/OptionRowHandler.h"
#include <lua.hpp>
#include <memory>
#include <stdexcept>

namespace
{
struct FatalError: std::runtime_error
{
	using std::runtime_error::runtime_error;
};

void ThrowFatal( const CStdString &sError )
{
	FatalErrorRecovered();
	throw FatalError( sError );
}

const char *const COMMON_METRICS = "[Common]\nMaxCourseEntriesBeforeShowVarious=10\n"
	"DifficultiesToShow=beginner,easy,medium,hard,challenge\nCourseDifficultiesToShow=easy,regular,difficult\n"
	"StepsTypesToHide=\n[OptionNames]\nNextRow=Next Row\nExit=Exit\n";

void Start()
{
	static bool s_bStarted = false;
	if( s_bStarted )
		return;
	s_bStarted = true;
	StartFuzzLua();
	PREFSMAN = new PrefsManager;
	{
		RageFile f;
		if( f.Open( "/Themes/fuzz/metrics.ini", RageFile::WRITE ) )
			f.Write( COMMON_METRICS );
	}
	FILEMAN->FlushDirCache();
	new ThemeManager;
	THEME->SwitchThemeAndLanguage( "fuzz", "english" );
	// After the theme: its switch resets Lua, which would save the
	// profiles' Lua data through a "Serialize" the fuzz theme lacks.
	PROFILEMAN = new ProfileManager;
	STATSMAN = new StatsManager;
	new GameState;
	GAMESTATE->m_pCurGame = GameManager::StringToGame( "dance" );
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		GAMESTATE->m_pPlayerState[p]->m_PlayerNumber = (PlayerNumber) p;
		GAMESTATE->m_bSideIsJoined[p] = true;
	}
}

void RunRow( const CStdString &sCommand )
{
	Command cmd;
	cmd.Load( sCommand );
	OptionRowDefinition def;
	std::unique_ptr<OptionRowHandler> pHand( MakeOptionRowHandler( cmd, def ) );
	if( pHand == nullptr )
		return;
	const std::vector<PlayerNumber> vpns = { PLAYER_1, PLAYER_2 };
	std::vector<bool> vbSelected[NUM_PLAYERS];
	for( std::vector<bool> &v: vbSelected )
		v.assign( def.choices.size(), false );
	pHand->ImportOption( def, vpns, vbSelected );
	for( std::vector<bool> &v: vbSelected )
		VerifySelected( def.selectType, v, def.name );
	pHand->ExportOption( def, vpns, vbSelected );
	pHand->Reload( def );
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	Start();
	SetFatalErrorHandler( ThrowFatal );
	std::vector<std::string> vsParts( 3 );
	{
		const std::string sInput( (const char *) pData, iSize );
		size_t iStart = 0;
		for( int i = 0; i < 3 && iStart <= sInput.size(); ++i )
		{
			const size_t iEnd = i == 2 ? sInput.size() : std::min( sInput.find( '\0', iStart ), sInput.size() );
			vsParts[i] = sInput.substr( iStart, iEnd - iStart );
			iStart = iEnd + 1;
		}
	}
	{
		RageFile f;
		if( !f.Open( "/Themes/fuzz/metrics.ini", RageFile::WRITE ) )
			return 0;
		f.Write( std::string( COMMON_METRICS ) + "[ScreenOptionsMaster]\n" + vsParts[1] + "\n" );
	}
	FILEMAN->FlushDirCache();
	try
	{
		THEME->ReloadMetrics();
		if( !vsParts[0].empty() )
			RunRow( vsParts[0] );
		if( !vsParts[2].empty() )
			RunRow( "lua," + vsParts[2] );
	}
	catch( const FatalError & )
	{
		// A fatal error can leave the Lua stack as it was when it struck.
		lua_State *L = LUA->Get();
		lua_settop( L, 0 );
		LUA->Release( L );
	}
	for( int p = 0; p < NUM_PLAYERS; ++p )
		GAMESTATE->m_pPlayerState[p]->m_PlayerOptions.Init();
	return 0;
}
