// charttool gameinput/stepstype/style: the game, style and steps-type tables.
#include "CoreTool.h"
#include "core/global.h"
#include "charts/Game.h"
#include "charts/GameInput.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>

namespace
{
const char *const GAMEINPUT_USAGE = "gameinput --parse GAME TEXT... | --print GAME CONTROLLER BUTTON";

int GameInputCmd( const std::vector<std::string> &args )
{
	// Three is the least either form can have: the mode, the game and one more. The --print form
	// needs exactly four and is checked again below.
	if( args.size() < 3 || (args[0] != "--parse" && args[0] != "--print") )
		return CoreToolUsage( GAMEINPUT_USAGE );
	const Game *pGame = GameManager::StringToGame( args[1] );
	if( pGame == nullptr )
	{
		fprintf( stderr, "unknown game \"%s\"\n", args[1].c_str() );
		// An unknown game gives 2, the same exit code as a usage error.
		return 2;
	}
	if( args[0] == "--print" )
	{
		if( args.size() != 4 )
			return CoreToolUsage( GAMEINPUT_USAGE );
		// Both numbers are passed on as given, the controller by a cast from int, and are not
		// compared with the game's own buttons here.
		const GameInput gi( (GameController) atoi( args[2].c_str() ), atoi( args[3].c_str() ) );
		printf( "%s\n", gi.ToString( pGame ).c_str() );
		return 0;
	}
	for( size_t i = 2; i < args.size(); ++i )
	{
		// A new object for each text, so nothing is carried over from the one before. Controller
		// and button are printed even when parsing fails, with "false" at the end of the line.
		GameInput gi;
		const bool bOK = gi.FromString( pGame, args[i] );
		printf( "%d %d %s\n", (int) gi.controller, gi.button, bOK ? "true" : "false" );
	}
	return 0;
}

// Each type's name and tracks, or with --parse the number of each name.
int StepsTypeCmd( const std::vector<std::string> &args )
{
	// With --parse and no names nothing is printed, and the command still succeeds.
	if( !args.empty() && args[0] == "--parse" )
	{
		for( size_t i = 1; i < args.size(); ++i )
			printf( "%d\n", (int) GameManager::StringToStepsType( args[i] ) );
		return 0;
	}
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
		printf( "%d %s %d\n", st, GameManager::StepsTypeToString( (StepsType) st ).c_str(),
			GameManager::StepsTypeToNumTracks( (StepsType) st ) );
	return 0;
}

// The styles of a game: name, steps type, style type, columns and their buttons.
int StylesCmd( const std::vector<std::string> &args )
{
	if( args.size() != 1 )
		return CoreToolUsage( "styles GAME" );
	const Game *pGame = GameManager::StringToGame( args[0] );
	if( pGame == nullptr )
	{
		fprintf( stderr, "unknown game \"%s\"\n", args[0].c_str() );
		return 2;
	}
	std::vector<const Style *> apStyles;
	// Both calls collect into the same vector, so a style that both return stands in it twice.
	GameManager::GetStylesForGame( pGame, apStyles, false );
	GameManager::GetStylesForGame( pGame, apStyles, true );
	for( size_t i = 0; i < apStyles.size(); ++i )
	{
		const Style *pStyle = apStyles[i];
		// Searches only the entries before i. For A, B, A the third entry is found at index 0 and
		// skipped, so each style is printed once, at its first place.
		if( std::find( apStyles.begin(), apStyles.begin() + i, pStyle ) != apStyles.begin() + i )
			continue; // in both lists
		printf( "%s %s %s%s%s%s", pStyle->m_szName, GameManager::StepsTypeToString( pStyle->m_StepsType ).c_str(),
			StyleTypeToString( pStyle->m_StyleType ).c_str(), pStyle->m_bUsedForGameplay ? " play" : "",
			pStyle->m_bUsedForEdit ? " edit" : "", pStyle->m_bUsedForDemonstration ? " demo" : "" );
		// The columns are looked up for PLAYER_1 only, one button name for each, in column order.
		for( int c = 0; c < pStyle->m_iColsPerPlayer; ++c )
			printf( " %s", pStyle->StyleInputToGameInput( StyleInput( PLAYER_1, c ) ).ToString( pGame ).c_str() );
		printf( "\n" );
	}
	return 0;
}
}

static CoreToolCommand g_GameInput( "gameinput", GAMEINPUT_USAGE, GameInputCmd );
static CoreToolCommand g_StepsType( "stepstype", "stepstype [--parse NAME...]   (the steps-type table)", StepsTypeCmd );
static CoreToolCommand g_Styles( "styles", "styles GAME   (the game's styles and their columns)", StylesCmd );
