#ifndef CODE_DETECTOR_H
#define CODE_DETECTOR_H

// Button codes: short patterns of game-button presses, each defined by a
// theme metric ("Up,Down" a sequence, "MenuLeft-Start" hold and press,
// "Left+Right" a tap together), tested against the input queue.

#include "core/global.h"
#include "charts/GameInput.h"
#include <vector>

class Game;

class CodeItem
{
public:
	enum Type { sequence, hold_and_press, tap };

	// An empty or unreadable definition leaves the code disabled.
	bool Load( const CStdString &sButtonsNames );
	// Against the given game's buttons (the current game's in Load).
	bool Load( const Game *pGame, const CStdString &sButtonsNames );
	bool EnteredCode( GameController controller ) const;
	bool IsEnabled() const { return !m_aButtonsToPress.empty(); }

	std::vector<GameButton> m_aButtonsToPress;
	Type m_Type = sequence;
	float m_fMaxSecondsBack = -1;
};

class CodeDetector
{
public:
	enum Code
	{
		CODE_EASIER1, CODE_EASIER2, CODE_HARDER1, CODE_HARDER2,
		CODE_NEXT_SORT1, CODE_NEXT_SORT2, CODE_NEXT_SORT3, CODE_NEXT_SORT4,
		CODE_MODE_MENU1, CODE_MODE_MENU2,
		CODE_MIRROR, CODE_LEFT, CODE_RIGHT, CODE_SHUFFLE, CODE_SUPER_SHUFFLE,
		CODE_NEXT_TRANSFORM, CODE_NEXT_SCROLL_SPEED, CODE_PREVIOUS_SCROLL_SPEED,
		CODE_NEXT_ACCEL, CODE_NEXT_EFFECT, CODE_NEXT_APPEARANCE, CODE_NEXT_TURN,
		CODE_REVERSE, CODE_HOLDS, CODE_MINES, CODE_DARK, CODE_HIDDEN, CODE_RANDOMVANISH,
		CODE_CANCEL_ALL,
		CODE_NEXT_THEME, CODE_NEXT_THEME2, CODE_NEXT_ANNOUNCER, CODE_NEXT_ANNOUNCER2,
		CODE_NEXT_GAME, CODE_NEXT_GAME2, CODE_NEXT_BANNER_GROUP, CODE_NEXT_BANNER_GROUP2,
		CODE_SAVE_SCREENSHOT1, CODE_SAVE_SCREENSHOT2, CODE_CANCEL_ALL_PLAYER_OPTIONS,
		CODE_BACK_IN_EVENT_MODE,
		CODE_OPTIONS_LIST_OPEN1, CODE_OPTIONS_LIST_OPEN2,
		CODE_LINKED_MENU_SWITCH1, CODE_LINKED_MENU_SWITCH2,
		NUM_CODES
	};
	static CStdString CodeName( int iCode );

	// "" is the group "CodeDetector".
	static void LoadFromMetrics( const CStdString &sGroup );
	static bool EnteredCode( GameController controller, int iCode );
	static CodeItem &GetItem( int iCode );

	static bool EnteredEasierDifficulty( GameController controller );
	static bool EnteredHarderDifficulty( GameController controller );
	static bool EnteredNextSort( GameController controller );
	static bool EnteredModeMenu( GameController controller );
	static bool EnteredNextBannerGroup( GameController controller );
	// Applies the first entered player-option code to the controller's
	// player; false when none was entered or no style is chosen.
	static bool ApplyOptionCodes( GameController controller );
	// The effect of one option code on a player's options.
	static void ApplyOptionCode( int iCode, struct CodePlayerOptions &po );
};

#endif
