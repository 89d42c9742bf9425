#ifndef GAME_H
#define GAME_H

// One game of the game table: its buttons, their default keyboard keys, which
// buttons serve as menu buttons, and how it shows judgments.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/GameInput.h"

class Style;

class Game
{
public:
	enum { NO_DEFAULT_KEY = -1 };

	const char *m_szName = "";
	int m_iButtonsPerController = 0;
	// Empty past the last button.
	CStdString m_sButtonNames[MAX_GAME_BUTTONS];
	// A keyboard key code per controller and button, or NO_DEFAULT_KEY.
	int m_iDefaultKeyboardKey[MAX_GAME_CONTROLLERS][MAX_GAME_BUTTONS];
	// The game button that serves as each menu button (GAME_BUTTON_INVALID
	// for none): the dedicated buttons first, then the pad buttons that
	// double as menu buttons unless "OnlyDedicatedMenuButtons" is on.
	GameButton m_DedicatedMenuButton[NUM_MENU_BUTTONS];
	GameButton m_SecondaryMenuButton[NUM_MENU_BUTTONS];
	// The score shown for Marvelous, Perfect, Great, Good and Boo.
	TapNoteScore m_mapMarvelousTo = TNS_MARVELOUS, m_mapPerfectTo = TNS_PERFECT,
		m_mapGreatTo = TNS_GREAT, m_mapGoodTo = TNS_GOOD, m_mapBooTo = TNS_BOO;
	// Each note of a row is judged on its own rather than the row as a whole.
	bool m_bCountNotesSeparately = false;

	Game();

	// Case-insensitive; GAME_BUTTON_INVALID when the game has no such button.
	GameButton ButtonNameToIndex( const CStdString &sButtonName ) const;
	// "" for a button outside the game.
	CStdString GetButtonName( GameButton b ) const;

	// The player is the style's player of the controller when a style is
	// chosen, else the controller's number. Invalid when the button serves no
	// menu function.
	MenuInput GameInputToMenuInput( GameInput gi, const Style *pStyle = nullptr ) const;
	// The game inputs that serve the menu input: that player's controller, or
	// both when the style lets one player use both sides. Unfilled entries are
	// invalid. An invalid menu input is a programming error.
	void MenuInputToGameInput( MenuInput mi, GameInput GameIout[4], const Style *pStyle = nullptr ) const;
	// The name the note skin keys a column's graphics by: the style's own
	// name for the column, else the name of the game button it plays on.
	CStdString ColumnToButtonName( int iCol, const Style *pStyle ) const;

	TapNoteScore MapTapNoteScore( TapNoteScore tns ) const;
};

#endif
