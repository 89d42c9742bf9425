#ifndef GAME_INPUT_H
#define GAME_INPUT_H

// The three levels of input above the devices: a game input is a button of
// the current game on one of two controllers; a menu input is a menu function
// of a player; a style input is a column of a player under the current style.

#include "core/global.h"
#include "core/EnumHelper.h"
#include "core/PlayerNumber.h"

class Game;

enum GameController
{
	GAME_CONTROLLER_1,
	GAME_CONTROLLER_2,
	MAX_GAME_CONTROLLERS,
	GAME_CONTROLLER_INVALID = MAX_GAME_CONTROLLERS + 1
};
// "Controller1", "Controller2"; read back ignoring case.
DECLARE_ENUM_FUNCTIONS( GameController )

// A button index of the current game; its meaning is the game's.
typedef int GameButton;
enum
{
	MAX_GAME_BUTTONS = 28,
	GAME_BUTTON_INVALID = MAX_GAME_BUTTONS + 1
};

enum MenuButton
{
	MENU_BUTTON_LEFT,
	MENU_BUTTON_RIGHT,
	MENU_BUTTON_UP,
	MENU_BUTTON_DOWN,
	MENU_BUTTON_START,
	MENU_BUTTON_SELECT,
	MENU_BUTTON_BACK,
	MENU_BUTTON_COIN,
	MENU_BUTTON_OPERATOR,
	NUM_MENU_BUTTONS,
	MENU_BUTTON_INVALID = NUM_MENU_BUTTONS + 1
};
// "MenuLeft", "MenuRight", "MenuUp", "MenuDown", "Start", "Select", "Back",
// "Coin", "Operator".
DECLARE_ENUM_FUNCTIONS( MenuButton )

struct GameInput
{
	GameController controller = GAME_CONTROLLER_INVALID;
	GameButton button = GAME_BUTTON_INVALID;

	GameInput() {}
	GameInput( GameController c, GameButton b ): controller( c ), button( b ) {}

	bool IsValid() const { return controller != GAME_CONTROLLER_INVALID; }
	void MakeInvalid() { *this = GameInput(); }
	bool operator==( const GameInput &o ) const { return controller == o.controller && button == o.button; }
	bool operator!=( const GameInput &o ) const { return !(*this == o); }
	bool operator<( const GameInput &o ) const
	{
		if( controller != o.controller )
			return controller < o.controller;
		return button < o.button;
	}

	// "Controller1_Left".
	CStdString ToString( const Game *pGame ) const;
	// Reads that form: false, with both parts invalid, when the text has no
	// "_"; otherwise true, leaving the controller or button invalid when
	// its name is unknown. Controller names ignore case, button names do not.
	bool FromString( const Game *pGame, const CStdString &sText );
};

struct MenuInput
{
	PlayerNumber player = PLAYER_INVALID;
	MenuButton button = MENU_BUTTON_INVALID;

	MenuInput() {}
	MenuInput( PlayerNumber pn, MenuButton b ): player( pn ), button( b ) {}

	bool IsValid() const { return player != PLAYER_INVALID; }
	void MakeInvalid() { *this = MenuInput(); }
	bool operator==( const MenuInput &o ) const { return player == o.player && button == o.button; }
	bool operator!=( const MenuInput &o ) const { return !(*this == o); }
};

struct StyleInput
{
	PlayerNumber player = PLAYER_INVALID;
	int col = -1;

	StyleInput() {}
	StyleInput( PlayerNumber pn, int c ): player( pn ), col( c ) {}

	bool IsValid() const { return player != PLAYER_INVALID; }
	void MakeInvalid() { *this = StyleInput(); }
	bool operator==( const StyleInput &o ) const { return player == o.player && col == o.col; }
	bool operator!=( const StyleInput &o ) const { return !(*this == o); }
	bool operator<( const StyleInput &o ) const
	{
		if( player != o.player )
			return player < o.player;
		return col < o.col;
	}
};

#endif
