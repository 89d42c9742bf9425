/*
 * Converts a game input to text such as "Controller1_Left" and back, and defines the name
 * functions of controllers and menu buttons. The button half depends on the game passed in, so a
 * text must be read with the same game that wrote it.
 */
#include "core/global.h"
#include "charts/GameInput.h"
#include "charts/Game.h"
#include "core/RageUtil.h"

static const char *const GameControllerNames[] = { "Controller1", "Controller2" };
DEFINE_ENUM_FUNCTIONS( GameController, MAX_GAME_CONTROLLERS, "GAME_CONTROLLER_", "MAX_GAME_CONTROLLERS", "GAME_CONTROLLER_INVALID" )

static const char *const MenuButtonNames[] = {
	"MenuLeft", "MenuRight", "MenuUp", "MenuDown", "Start", "Select", "Back", "Coin", "Operator" };
DEFINE_ENUM_FUNCTIONS( MenuButton, NUM_MENU_BUTTONS, "MENU_BUTTON_", "NUM_MENU_BUTTONS", "MENU_BUTTON_INVALID" )

CStdString GameInput::ToString( const Game *pGame ) const
{
	// The "_" is what FromString splits on, so a button name containing one would not read back
	// whole.
	return GameControllerToString( controller ) + "_" + pGame->GetButtonName( button );
}

bool GameInput::FromString( const Game *pGame, const CStdString &sText )
{
	// Each buffer holds the 31 characters that the scan allows, plus the terminator.
	char szController[32] = "", szButton[32] = "";
	// Both parts need at least one character, so "_Left" and "Controller1_" fail too. Spaces are
	// accepted, which lets "Controller1_Insert Coin" through.
	if( sscanf( sText.c_str(), "%31[^_]_%31[^_]", szController, szButton ) != 2 )
	{
		// Clears both parts, so no earlier value survives a failed read.
		MakeInvalid();
		return false;
	}
	controller = StringToGameController( szController );
	// Button names are exact: the key-map file writes them as the game names them.
	button = GAME_BUTTON_INVALID;
	// Without a match the button keeps the invalid value set just before, and the function still
	// returns true.
	for( int b = 0; b < pGame->m_iButtonsPerController; ++b )
		if( pGame->m_sButtonNames[b] == szButton )
			button = b;
	return true;
}
