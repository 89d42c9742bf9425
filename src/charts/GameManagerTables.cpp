/*
 * Holds the games, steps types and styles as compact rows of text and numbers, and expands the
 * game and style rows into Game and Style objects on first use. GetGames runs BuildGame over the
 * game rows; GetStyles runs BuildStyle over the style rows, which fetches the games through
 * FindGame. Table owns the results and keeps them in row order, and the look-ups that return a
 * first match depend on that order. Button names in the rows are resolved to indices during
 * building, and assertions stop the program on a name or column count that does not fit.
 */
#include "core/global.h"
#include "charts/GameManagerTables.h"
#include "charts/Game.h"
#include "charts/Style.h"
#include "core/RageUtil.h"
#include <deque>
#include <memory>

// The tables are data. Where the engine's documents give a value it is kept
// exactly: the steps-type numbers, the "dance-single", "dance-double",
// "dance-couple", "dance-solo", "pump-single" and "lights-cabinet" rows, the
// "dance" buttons and the "dance" and "pump" default keys, the "pump" pad
// buttons 9-13, the "ez2" judgment mapping, the note-counting flag of "bm"
// and "pnm", and the "versus" style. Everything marked "choice:" below is
// ours.

namespace
{

// Keyboard key codes of the engine's own numbering.
enum
{
	// Keys that type a character are written as character literals in the lists below; these
	// constants cover the rest.
	KEY_DEL = 127, KEY_ENTER = 130, KEY_ESC = 132, KEY_F1 = 133,
	KEY_RSHIFT = 152, KEY_NUMLOCK = 160, KEY_SCRLLOCK = 161,
	KEY_UP = 164, KEY_DOWN = 165, KEY_LEFT = 166, KEY_RIGHT = 167,
	KEY_HOME = 169, KEY_END = 170, KEY_PGDN = 172,
	// The keypad digits take ten codes in a row, 173 to 182, which is why the slash follows at
	// 183.
	KEY_KP_0 = 173, KEY_KP_SLASH = 183, KEY_KP_ASTERISK = 184,
	KEY_KP_HYPHEN = 185, KEY_KP_PLUS = 186, KEY_KP_ENTER = 189,
};
// Code of a keypad digit, for i from 0 to 9: KP(4) is 173 + 4 = 177.
inline int KP( int i ) { return KEY_KP_0 + i; }

// One default key binding. A list of these has no stored length and ends at an entry whose button
// is null; without it BuildGame would read past the array.
struct KeyDef
{
	// Must be one of the button names of each game that uses the list, or building that game
	// fails.
	const char *szButton;
	// Either one of the KEY_ constants or a character such as 'q'.
	int iKey;
};

// One row of the game table in source form, turned into a Game by BuildGame.
struct GameDef
{
	const char *szName;
	// ","-separated, the nine menu buttons first in menu-button order.
	const char *szButtons;
	// The pad buttons that also serve as menu buttons: "Left=MenuLeft,...".
	const char *szSecondaryMenu;
	// One list per controller. The pointers are followed without a null test, so a controller with
	// no keys gets g_NoKeys.
	const KeyDef *pMenuKeys[MAX_GAME_CONTROLLERS];
	const KeyDef *pPadKeys[MAX_GAME_CONTROLLERS];
	// What each judgment is turned into for this game, from best to worst. JUDGE_AS_IS fills these
	// five fields in the same order.
	TapNoteScore mapMarvelous, mapPerfect, mapGreat, mapGood, mapBoo;
	bool bCountNotesSeparately;
};

// The order must follow the MenuButton enum, because BuildGame gives menu button n the button
// index n. The coin entry is called "Insert Coin" here, and key lists must use that name, although
// the enum calls it "Coin". Being a literal, it is joined to the pad names that follow, so those
// start with a comma.
#define MENU_BUTTONS "MenuLeft,MenuRight,MenuUp,MenuDown,Start,Select,Back,Insert Coin,Operator"
// Expands to five initialisers, one for each judgment field, leaving every judgment unchanged.
#define JUDGE_AS_IS TNS_MARVELOUS, TNS_PERFECT, TNS_GREAT, TNS_GOOD, TNS_BOO

// Shared by several games through DANCE_MENU_KEYS, so it may name menu buttons but no pad buttons.
const KeyDef g_DanceMenuKeys1[] = {
	{ "MenuLeft", KEY_DEL }, { "MenuRight", KEY_PGDN }, { "MenuUp", KEY_HOME }, { "MenuDown", KEY_END },
	{ "Start", KEY_ENTER }, { "Select", KEY_RSHIFT }, { "Back", KEY_ESC }, { "Insert Coin", KEY_F1 },
	{ "Operator", KEY_SCRLLOCK }, { nullptr, 0 } };
// Controller 2 gets no coin or operator key; its menu keys sit on and around the keypad.
const KeyDef g_DanceMenuKeys2[] = {
	{ "MenuLeft", KEY_KP_SLASH }, { "MenuRight", KEY_KP_ASTERISK }, { "MenuUp", KEY_KP_HYPHEN },
	{ "MenuDown", KEY_KP_PLUS }, { "Start", KEY_KP_ENTER }, { "Select", KP(0) }, { "Back", KEY_NUMLOCK },
	{ nullptr, 0 } };
// UpLeft, UpRight and the four directional Action buttons get no default key on this controller.
const KeyDef g_DancePadKeys1[] = {
	{ "Left", KEY_LEFT }, { "Right", KEY_RIGHT }, { "Up", KEY_UP }, { "Down", KEY_DOWN },
	{ "Action1", '1' }, { "Action2", '2' }, { "Action3", '3' }, { "Action4", '4' },
	{ "Action5", '5' }, { "Action6", '6' }, { "Action7", '7' }, { "Action8", '8' }, { nullptr, 0 } };
const KeyDef g_DancePadKeys2[] = {
	{ "Left", KP(4) }, { "Right", KP(6) }, { "Up", KP(8) }, { "Down", KP(2) }, { "UpLeft", KP(7) },
	{ "UpRight", KP(9) }, { nullptr, 0 } };
// The pump pad sits on letters, which leaves the arrow keys free for the menus.
const KeyDef g_PumpMenuKeys1[] = {
	{ "MenuLeft", KEY_LEFT }, { "MenuRight", KEY_RIGHT }, { "MenuUp", KEY_UP }, { "MenuDown", KEY_DOWN },
	{ "Start", KEY_ENTER }, { "Back", KEY_ESC }, { "Insert Coin", KEY_F1 }, { "Operator", KEY_SCRLLOCK },
	{ nullptr, 0 } };
const KeyDef g_PumpMenuKeys2[] = { { "Start", KEY_KP_ENTER }, { "Back", KEY_NUMLOCK }, { nullptr, 0 } };
// The letters lie on the keyboard as the panels lie on the pad: q and e above, s in the middle, z
// and c below.
const KeyDef g_PumpPadKeys1[] = {
	{ "UpLeft", 'q' }, { "UpRight", 'e' }, { "Center", 's' }, { "DownLeft", 'z' }, { "DownRight", 'c' },
	{ nullptr, 0 } };
// The same shape on the keypad: 7 and 9 above, 5 in the middle, 1 and 3 below.
const KeyDef g_PumpPadKeys2[] = {
	{ "UpLeft", KP(7) }, { "UpRight", KP(9) }, { "Center", KP(5) }, { "DownLeft", KP(1) },
	{ "DownRight", KP(3) }, { nullptr, 0 } };

// choice: the other games take the "dance" menu keys, pads on the letter
// block for controller 1 and, for "techno", the keypad for controller 2.
const KeyDef g_TechnoPadKeys1[] = {
	{ "Left", 'a' }, { "Right", 'd' }, { "Up", 'w' }, { "Down", 'x' }, { "UpLeft", 'q' }, { "UpRight", 'e' },
	{ "Center", 's' }, { "DownLeft", 'z' }, { "DownRight", 'c' }, { nullptr, 0 } };
const KeyDef g_TechnoPadKeys2[] = {
	{ "Left", KP(4) }, { "Right", KP(6) }, { "Up", KP(8) }, { "Down", KP(2) }, { "UpLeft", KP(7) },
	{ "UpRight", KP(9) }, { "Center", KP(5) }, { "DownLeft", KP(1) }, { "DownRight", KP(3) }, { nullptr, 0 } };
// The bottom row z x c v b follows the column order of the "single" style; s and f add the two
// HandLr sensors used by "real".
const KeyDef g_Ez2PadKeys1[] = {
	{ "FootUpLeft", 'z' }, { "FootUpRight", 'b' }, { "FootDown", 'c' }, { "HandUpLeft", 'x' },
	{ "HandUpRight", 'v' }, { "HandLrLeft", 's' }, { "HandLrRight", 'f' }, { nullptr, 0 } };
// Odd keys are on the bottom letter row and even keys on the row above, so z s x d c f v plays
// keys 1 to 7 from left to right.
const KeyDef g_BmPadKeys1[] = {
	{ "Key1", 'z' }, { "Key2", 's' }, { "Key3", 'x' }, { "Key4", 'd' }, { "Key5", 'c' }, { "Key6", 'f' },
	{ "Key7", 'v' }, { "ScratchUp", 'a' }, { "ScratchDown", 'q' }, { nullptr, 0 } };
const KeyDef g_PnmPadKeys1[] = {
	{ "Button1", 'z' }, { "Button2", 's' }, { "Button3", 'x' }, { "Button4", 'd' }, { "Button5", 'c' },
	{ "Button6", 'f' }, { "Button7", 'v' }, { "Button8", 'g' }, { "Button9", 'b' }, { nullptr, 0 } };
const KeyDef g_ParaPadKeys1[] = {
	{ "Left", 'z' }, { "UpLeft", 'x' }, { "Up", 'c' }, { "UpRight", 'v' }, { "Right", 'b' }, { nullptr, 0 } };
// Holds just the end marker, so the key loop in BuildGame does nothing for it.
const KeyDef g_NoKeys[] = { { nullptr, 0 } };

#define DANCE_MENU_KEYS { g_DanceMenuKeys1, g_DanceMenuKeys2 }

// Row order is the order in which games are listed, and the first row is the default game. The
// "ez2" row folds Marvelous, Perfect and Great into Perfect, keeps Good and turns Boo into Miss.
const GameDef g_GameDefs[] = {
	{ "dance", MENU_BUTTONS ",Left,Right,Up,Down,UpLeft,UpRight,ActionLeft,ActionRight,ActionUp,ActionDown,"
		"Action1,Action2,Action3,Action4,Action5,Action6,Action7,Action8",
		"Left=MenuLeft,Right=MenuRight,Up=MenuUp,Down=MenuDown",
		DANCE_MENU_KEYS, { g_DancePadKeys1, g_DancePadKeys2 }, JUDGE_AS_IS, false },
	// choice: the outer upper panels turn the menus and the centre starts.
	{ "pump", MENU_BUTTONS ",UpLeft,UpRight,Center,DownLeft,DownRight",
		"UpLeft=MenuLeft,UpRight=MenuRight,Center=Start",
		{ g_PumpMenuKeys1, g_PumpMenuKeys2 }, { g_PumpPadKeys1, g_PumpPadKeys2 }, JUDGE_AS_IS, false },
	// choice: a nine-panel pad.
	{ "techno", MENU_BUTTONS ",Left,Right,Up,Down,UpLeft,UpRight,Center,DownLeft,DownRight",
		"Left=MenuLeft,Right=MenuRight,Up=MenuUp,Down=MenuDown,Center=Start",
		DANCE_MENU_KEYS, { g_TechnoPadKeys1, g_TechnoPadKeys2 }, JUDGE_AS_IS, false },
	// choice: three foot panels and four hand sensors.
	{ "ez2", MENU_BUTTONS ",FootUpLeft,FootUpRight,FootDown,HandUpLeft,HandUpRight,HandLrLeft,HandLrRight",
		"FootUpLeft=MenuLeft,FootUpRight=MenuRight,FootDown=Start",
		DANCE_MENU_KEYS, { g_Ez2PadKeys1, g_NoKeys }, TNS_PERFECT, TNS_PERFECT, TNS_PERFECT, TNS_GOOD, TNS_MISS, false },
	// choice: seven keys and a turntable that turns both ways.
	{ "bm", MENU_BUTTONS ",Key1,Key2,Key3,Key4,Key5,Key6,Key7,ScratchUp,ScratchDown",
		"Key1=MenuLeft,Key3=MenuRight,ScratchUp=MenuUp,ScratchDown=MenuDown,Key2=Start",
		DANCE_MENU_KEYS, { g_BmPadKeys1, g_NoKeys }, JUDGE_AS_IS, true },
	// choice: nine buttons in a row.
	{ "pnm", MENU_BUTTONS ",Button1,Button2,Button3,Button4,Button5,Button6,Button7,Button8,Button9",
		"Button4=MenuLeft,Button6=MenuRight,Button5=Start",
		DANCE_MENU_KEYS, { g_PnmPadKeys1, g_NoKeys }, JUDGE_AS_IS, true },
	// choice: the para controller's five sensors.
	{ "para", MENU_BUTTONS ",Left,UpLeft,Up,UpRight,Right",
		"Left=MenuLeft,Right=MenuRight,Up=Start",
		DANCE_MENU_KEYS, { g_ParaPadKeys1, g_NoKeys }, JUDGE_AS_IS, false },
};

// choice: every steps-type name without a documented one is "<game>-<style>".
const GameManagerTables::StepsTypeInfo g_StepsTypeInfos[NUM_STEPS_TYPES] = {
	{ "dance-single", 4 },
	{ "dance-double", 8 },
	{ "dance-couple", 8 },
	{ "dance-solo", 6 },
	{ "dance-routine", 8 },
	{ "pump-single", 5 },
	{ "pump-halfdouble", 6 },
	{ "pump-double", 10 },
	{ "pump-couple", 10 },
	{ "techno-single4", 4 },
	{ "techno-single5", 5 },
	{ "techno-single8", 8 },
	{ "techno-double4", 8 },
	{ "techno-double5", 10 },
	{ "ez2-single", 5 },
	{ "ez2-double", 10 },
	{ "ez2-real", 7 },
	{ "bm-single5", 6 },  // the turntable and five keys
	{ "bm-double5", 12 },
	{ "bm-single7", 8 },
	{ "bm-double7", 16 },
	{ "pnm-five", 5 },
	{ "pnm-nine", 9 },
	{ "para-single", 5 },
	{ "dance-threepanel", 3 },
	{ "techno-double8", 16 },
	{ "pump-routine", 10 },
	{ "lights-cabinet", 8 },
};

// Separate bits, so that a row can combine them: PLAY|DEMO is 5, which BuildStyle splits back into
// three flags.
enum { PLAY = 1, EDIT = 2, DEMO = 4 };

// One row of the style table in source form, turned into a Style by BuildStyle.
struct StyleDef
{
	// Compared exactly, case included, with the names in the game table.
	const char *szGame;
	const char *szName;
	// Its track count must equal the row's column count, or twice that count for a two-player
	// style.
	StepsType st;
	StyleType type;
	// A combination of PLAY, EDIT and DEMO.
	unsigned uUse;
	// The buttons of one player's columns, left to right, ","-separated;
	// where one player uses both sides, "|" starts the second controller's.
	const char *szColumns;
	// The note skin's names for the columns, when the buttons' will not do.
	const char *szColumnNames;
};

#define ONE STYLE_TYPE_ONE_PLAYER_ONE_SIDE
#define TWO STYLE_TYPE_TWO_PLAYERS_TWO_SIDES
// The one type whose column text needs a "|", as BuildStyle asserts.
#define BOTH STYLE_TYPE_ONE_PLAYER_TWO_SIDES
// A literal, so DANCE4 "|" DANCE4 joins into one text of eight columns, four for each controller.
#define DANCE4 "Left,Down,Up,Right"
#define PUMP5 "DownLeft,UpLeft,Center,UpRight,DownRight"

// choice: the style names past "versus", which styles are shown in
// demonstrations, and the "-edit" styles that let one player edit both
// halves of a two-player chart. A chart of two players' columns (couple,
// routine) gives player 2 the tracks after player 1's.
const StyleDef g_StyleDefs[] = {
	{ "dance", "single", STEPS_TYPE_DANCE_SINGLE, ONE, PLAY|EDIT|DEMO, DANCE4, nullptr },
	{ "dance", "versus", STEPS_TYPE_DANCE_SINGLE, TWO, PLAY|DEMO, DANCE4, nullptr },
	{ "dance", "double", STEPS_TYPE_DANCE_DOUBLE, BOTH, PLAY|EDIT|DEMO, DANCE4 "|" DANCE4, nullptr },
	{ "dance", "couple", STEPS_TYPE_DANCE_COUPLE, TWO, PLAY|DEMO, DANCE4, nullptr },
	{ "dance", "solo", STEPS_TYPE_DANCE_SOLO, ONE, PLAY|EDIT|DEMO, "Left,UpLeft,Down,Up,UpRight,Right", nullptr },
	{ "dance", "couple-edit", STEPS_TYPE_DANCE_COUPLE, BOTH, EDIT, DANCE4 "|" DANCE4, nullptr },
	{ "dance", "routine", STEPS_TYPE_DANCE_ROUTINE, TWO, PLAY, DANCE4, nullptr },
	{ "dance", "routine-edit", STEPS_TYPE_DANCE_ROUTINE, BOTH, EDIT, DANCE4 "|" DANCE4, nullptr },
	{ "dance", "threepanel", STEPS_TYPE_DANCE_THREEPANEL, ONE, PLAY|EDIT, "Left,Down,Right", nullptr },
	// choice: the cabinet lights are edited with the dance pads.
	{ "dance", "lights-cabinet", STEPS_TYPE_LIGHTS_CABINET, BOTH, EDIT, DANCE4 "|" DANCE4,
		"MarqueeUpLeft,MarqueeUpRight,MarqueeLrLeft,MarqueeLrRight,ButtonsLeft,ButtonsRight,BassLeft,BassRight" },

	{ "pump", "single", STEPS_TYPE_PUMP_SINGLE, ONE, PLAY|EDIT|DEMO, PUMP5, nullptr },
	{ "pump", "versus", STEPS_TYPE_PUMP_SINGLE, TWO, PLAY|DEMO, PUMP5, nullptr },
	{ "pump", "halfdouble", STEPS_TYPE_PUMP_HALFDOUBLE, BOTH, PLAY|EDIT|DEMO, "Center,UpRight,DownRight|DownLeft,UpLeft,Center", nullptr },
	{ "pump", "double", STEPS_TYPE_PUMP_DOUBLE, BOTH, PLAY|EDIT|DEMO, PUMP5 "|" PUMP5, nullptr },
	{ "pump", "couple", STEPS_TYPE_PUMP_COUPLE, TWO, PLAY|DEMO, PUMP5, nullptr },
	{ "pump", "couple-edit", STEPS_TYPE_PUMP_COUPLE, BOTH, EDIT, PUMP5 "|" PUMP5, nullptr },
	{ "pump", "routine", STEPS_TYPE_PUMP_ROUTINE, TWO, PLAY, PUMP5, nullptr },
	{ "pump", "routine-edit", STEPS_TYPE_PUMP_ROUTINE, BOTH, EDIT, PUMP5 "|" PUMP5, nullptr },

	{ "techno", "single4", STEPS_TYPE_TECHNO_SINGLE4, ONE, PLAY|EDIT|DEMO, DANCE4, nullptr },
	{ "techno", "single5", STEPS_TYPE_TECHNO_SINGLE5, ONE, PLAY|EDIT|DEMO, PUMP5, nullptr },
	{ "techno", "single8", STEPS_TYPE_TECHNO_SINGLE8, ONE, PLAY|EDIT|DEMO, "DownLeft,Left,UpLeft,Down,Up,UpRight,Right,DownRight", nullptr },
	{ "techno", "versus4", STEPS_TYPE_TECHNO_SINGLE4, TWO, PLAY|DEMO, DANCE4, nullptr },
	{ "techno", "versus5", STEPS_TYPE_TECHNO_SINGLE5, TWO, PLAY|DEMO, PUMP5, nullptr },
	{ "techno", "versus8", STEPS_TYPE_TECHNO_SINGLE8, TWO, PLAY|DEMO, "DownLeft,Left,UpLeft,Down,Up,UpRight,Right,DownRight", nullptr },
	{ "techno", "double4", STEPS_TYPE_TECHNO_DOUBLE4, BOTH, PLAY|EDIT|DEMO, DANCE4 "|" DANCE4, nullptr },
	{ "techno", "double5", STEPS_TYPE_TECHNO_DOUBLE5, BOTH, PLAY|EDIT|DEMO, PUMP5 "|" PUMP5, nullptr },
	{ "techno", "double8", STEPS_TYPE_TECHNO_DOUBLE8, BOTH, PLAY|EDIT, "DownLeft,Left,UpLeft,Down,Up,UpRight,Right,DownRight|"
		"DownLeft,Left,UpLeft,Down,Up,UpRight,Right,DownRight", nullptr },

	{ "ez2", "single", STEPS_TYPE_EZ2_SINGLE, ONE, PLAY|EDIT|DEMO, "FootUpLeft,HandUpLeft,FootDown,HandUpRight,FootUpRight", nullptr },
	{ "ez2", "real", STEPS_TYPE_EZ2_REAL, ONE, PLAY|EDIT|DEMO, "FootUpLeft,HandLrLeft,HandUpLeft,FootDown,HandUpRight,HandLrRight,FootUpRight", nullptr },
	{ "ez2", "versus", STEPS_TYPE_EZ2_SINGLE, TWO, PLAY|DEMO, "FootUpLeft,HandUpLeft,FootDown,HandUpRight,FootUpRight", nullptr },
	{ "ez2", "versusReal", STEPS_TYPE_EZ2_REAL, TWO, PLAY|DEMO, "FootUpLeft,HandLrLeft,HandUpLeft,FootDown,HandUpRight,HandLrRight,FootUpRight", nullptr },
	{ "ez2", "double", STEPS_TYPE_EZ2_DOUBLE, BOTH, PLAY|EDIT|DEMO, "FootUpLeft,HandUpLeft,FootDown,HandUpRight,FootUpRight|"
		"FootUpLeft,HandUpLeft,FootDown,HandUpRight,FootUpRight", nullptr },

	// The turntable column plays on either scratch direction.
	{ "bm", "single5", STEPS_TYPE_BM_SINGLE5, ONE, PLAY|EDIT|DEMO, "ScratchUp,Key1,Key2,Key3,Key4,Key5", "scratch,Key1,Key2,Key3,Key4,Key5" },
	{ "bm", "versus5", STEPS_TYPE_BM_SINGLE5, TWO, PLAY|DEMO, "ScratchUp,Key1,Key2,Key3,Key4,Key5", "scratch,Key1,Key2,Key3,Key4,Key5" },
	{ "bm", "double5", STEPS_TYPE_BM_DOUBLE5, BOTH, PLAY|EDIT|DEMO, "ScratchUp,Key1,Key2,Key3,Key4,Key5|Key1,Key2,Key3,Key4,Key5,ScratchUp",
		"scratch,Key1,Key2,Key3,Key4,Key5,Key1,Key2,Key3,Key4,Key5,scratch" },
	{ "bm", "single7", STEPS_TYPE_BM_SINGLE7, ONE, PLAY|EDIT|DEMO, "ScratchUp,Key1,Key2,Key3,Key4,Key5,Key6,Key7", "scratch,Key1,Key2,Key3,Key4,Key5,Key6,Key7" },
	{ "bm", "versus7", STEPS_TYPE_BM_SINGLE7, TWO, PLAY|DEMO, "ScratchUp,Key1,Key2,Key3,Key4,Key5,Key6,Key7", "scratch,Key1,Key2,Key3,Key4,Key5,Key6,Key7" },
	{ "bm", "double7", STEPS_TYPE_BM_DOUBLE7, BOTH, PLAY|EDIT|DEMO, "ScratchUp,Key1,Key2,Key3,Key4,Key5,Key6,Key7|Key1,Key2,Key3,Key4,Key5,Key6,Key7,ScratchUp",
		"scratch,Key1,Key2,Key3,Key4,Key5,Key6,Key7,Key1,Key2,Key3,Key4,Key5,Key6,Key7,scratch" },

	{ "pnm", "five", STEPS_TYPE_PNM_FIVE, ONE, PLAY|EDIT|DEMO, "Button3,Button4,Button5,Button6,Button7", nullptr },
	{ "pnm", "nine", STEPS_TYPE_PNM_NINE, ONE, PLAY|EDIT|DEMO, "Button1,Button2,Button3,Button4,Button5,Button6,Button7,Button8,Button9", nullptr },

	{ "para", "single", STEPS_TYPE_PARA_SINGLE, ONE, PLAY|EDIT|DEMO, "Left,UpLeft,Up,UpRight,Right", nullptr },
	{ "para", "versus", STEPS_TYPE_PARA_SINGLE, TWO, PLAY|DEMO, "Left,UpLeft,Up,UpRight,Right", nullptr },
};

// Names in the tables are fixed data: a name that does not resolve is a
// fault of this file.
GameButton ResolveButton( const Game &game, const CStdString &sName )
{
	// Looks the name up in the game's own list, so BuildGame has to store the button names before
	// it resolves any.
	const GameButton gb = game.ButtonNameToIndex( sName );
	ASSERT_M( gb != GAME_BUTTON_INVALID, ssprintf( "Game \"%s\" has no button \"%s\"", game.m_szName, sName.c_str() ) );
	return gb;
}

// Expands one row into a new Game, which the caller must take ownership of. The steps depend on
// their order: names first, then the menu links and keys that refer to them.
Game *BuildGame( const GameDef &def )
{
	Game *pGame = new Game;
	pGame->m_szName = def.szName;
	std::vector<CStdString> asButtons;
	SplitString( def.szButtons, ",", asButtons );
	// Checked before the names are stored. "dance" comes closest to the limit of 28, with 9 menu
	// buttons and 18 pad buttons making 27.
	ASSERT( asButtons.size() <= MAX_GAME_BUTTONS );
	pGame->m_iButtonsPerController = (int) asButtons.size();
	for( unsigned b = 0; b < asButtons.size(); ++b )
		pGame->m_sButtonNames[b] = asButtons[b];

	// The nine menu buttons lead every game's button list.
	for( int mb = 0; mb < NUM_MENU_BUTTONS; ++mb )
		pGame->m_DedicatedMenuButton[mb] = mb;

	// Each pair reads pad button, "=", menu button. For "dance", "Left=MenuLeft" stores index 9,
	// the first after the menu buttons, in the MENU_BUTTON_LEFT slot.
	std::vector<CStdString> asPairs;
	SplitString( def.szSecondaryMenu, ",", asPairs );
	for( const CStdString &sPair : asPairs )
	{
		std::vector<CStdString> asParts;
		SplitString( sPair, "=", asParts );
		ASSERT( asParts.size() == 2 );
		// The right side uses the enum's names, so a coin link would be written "Coin" here, not
		// "Insert Coin".
		const MenuButton mb = StringToMenuButton( asParts[1] );
		ASSERT( mb != MENU_BUTTON_INVALID );
		pGame->m_SecondaryMenuButton[mb] = ResolveButton( *pGame, asParts[0] );
	}

	// Menu keys are stored before pad keys, so a button named in both lists would end up with its
	// pad key. Buttons in neither list are not touched.
	for( int gc = 0; gc < MAX_GAME_CONTROLLERS; ++gc )
		for( const KeyDef *pList : { def.pMenuKeys[gc], def.pPadKeys[gc] } )
			for( const KeyDef *pKey = pList; pKey->szButton != nullptr; ++pKey )
				pGame->m_iDefaultKeyboardKey[gc][ResolveButton( *pGame, pKey->szButton )] = pKey->iKey;

	pGame->m_mapMarvelousTo = def.mapMarvelous;
	pGame->m_mapPerfectTo = def.mapPerfect;
	pGame->m_mapGreatTo = def.mapGreat;
	pGame->m_mapGoodTo = def.mapGood;
	pGame->m_mapBooTo = def.mapBoo;
	pGame->m_bCountNotesSeparately = def.bCountNotesSeparately;
	return pGame;
}

// Returns the very object held in the games table, which is what lets GameManager match styles to
// games by pointer. Calling GetGames also makes sure the games exist before the first style needs
// one.
const Game *FindGame( const char *szName )
{
	for( const Game *pGame : GameManagerTables::GetGames() )
		if( !strcmp( pGame->m_szName, szName ) )
			return pGame;
	FAIL_M( ssprintf( "The style table names the unknown game \"%s\"", szName ) );
}

// The column names live as long as the styles.
const char *KeepName( const CStdString &sName )
{
	// A deque does not move its elements when it grows at the end, so the pointers handed out
	// earlier stay valid. In a vector, growth could move short strings and leave those pointers
	// dangling.
	static std::deque<CStdString> s_asNames;
	s_asNames.push_back( sName );
	return s_asNames.back().c_str();
}

// choice: 64-pixel columns centred on the player's field.
const float COLUMN_WIDTH = 64;

// Expands one row into a new Style, owned by the caller. It parses the columns, checks them
// against the steps type's tracks, then fills the layout of each player and the map from buttons
// to columns. The two-player zoom flag is left off for BOTH styles and otherwise starts at six
// columns: 5 * 64 = 320 is not over the limit, 6 * 64 = 384 is.
Style *BuildStyle( const StyleDef &def )
{
	Style *pStyle = new Style;
	const Game *pGame = FindGame( def.szGame );
	pStyle->m_pGame = pGame;
	pStyle->m_szName = def.szName;
	pStyle->m_StepsType = def.st;
	pStyle->m_StyleType = def.type;
	pStyle->m_bUsedForGameplay = (def.uUse & PLAY) != 0;
	pStyle->m_bUsedForEdit = (def.uUse & EDIT) != 0;
	pStyle->m_bUsedForDemonstration = (def.uUse & DEMO) != 0;

	// The controller of each column, and its button.
	std::vector<CStdString> asSides;
	SplitString( def.szColumns, "|", asSides );
	// A style using both controllers must have exactly one "|", and other styles none.
	ASSERT( asSides.size() == (def.type == BOTH ? 2u : 1u) );
	// The position in this list is the column number, counted on across both controllers. In
	// "dance" "double", Left on the first controller is column 0 and Left on the second is column
	// 4.
	std::vector<std::pair<int,GameButton>> aColumns;
	for( unsigned side = 0; side < asSides.size(); ++side )
	{
		std::vector<CStdString> asButtons;
		SplitString( asSides[side], ",", asButtons );
		for( const CStdString &sButton : asButtons )
			aColumns.push_back( std::make_pair( (int) side, ResolveButton( *pGame, sButton ) ) );
	}
	const int iCols = (int) aColumns.size();
	// Has to hold before the column arrays of the style are filled below.
	ASSERT( iCols <= Style::MAX_COLS_PER_PLAYER );
	pStyle->m_iColsPerPlayer = iCols;

	std::vector<CStdString> asNames;
	if( def.szColumnNames != nullptr )
		SplitString( def.szColumnNames, ",", asNames );
	// Names are given for all columns or for none; a partial list would be read past its end.
	ASSERT( asNames.empty() || (int) asNames.size() == iCols );

	const int iNumTracks = GameManagerTables::GetStepsTypeInfo( def.st ).iNumTracks;
	// "versus" has 4 columns on 4 tracks, while "couple" has 4 columns for each player on 8
	// tracks. Any other ratio means that the row and the steps type disagree.
	ASSERT( iNumTracks == iCols || (def.type == TWO && iNumTracks == 2 * iCols) );
	for( int pn = 0; pn < NUM_PLAYERS; ++pn )
	{
		for( int c = 0; c < iCols; ++c )
		{
			Style::ColumnInfo &ci = pStyle->m_ColumnInfo[pn][c];
			// In "couple" player 2's column 0 plays track 4; in "versus" both players read tracks
			// 0 to 3.
			ci.track = (pn == PLAYER_2 && iNumTracks == 2 * iCols) ? c + iCols : c;
			// Dividing by 2.0f keeps the half column of an even count. Four columns lie at -96,
			// -32, 32 and 96, and five have their middle one at 0.
			ci.fXOffset = (c - (iCols - 1) / 2.0f) * COLUMN_WIDTH;
			// asNames is gone when this function returns, so the style points at a kept copy. Null
			// stands for having no special name.
			ci.pzName = asNames.empty() ? nullptr : KeepName( asNames[c] );
		}
	}

	// With BOTH, a button counts on its own side: in "pump" "halfdouble", Center is column 0 on
	// controller 1 and column 5 on controller 2. In other styles the same button gives the same
	// column on either controller.
	for( int c = 0; c < iCols; ++c )
	{
		const int iSide = aColumns[c].first;
		const GameButton gb = aColumns[c].second;
		if( def.type == BOTH )
			pStyle->m_iInputColumn[iSide][gb] = c;
		else
			for( int gc = 0; gc < MAX_GAME_CONTROLLERS; ++gc )
				pStyle->m_iInputColumn[gc][gb] = c;
	}
	// The turntable plays on both of its directions.
	if( pGame->ButtonNameToIndex( "ScratchDown" ) != GAME_BUTTON_INVALID )
	{
		// Copies what the loop above stored for ScratchUp, so it must come after it. In "double5"
		// that gives column 0 on controller 1 and column 11 on controller 2.
		const GameButton up = pGame->ButtonNameToIndex( "ScratchUp" ), down = pGame->ButtonNameToIndex( "ScratchDown" );
		for( int gc = 0; gc < MAX_GAME_CONTROLLERS; ++gc )
			pStyle->m_iInputColumn[gc][down] = pStyle->m_iInputColumn[gc][up];
	}

	// choice: wide fields shrink when another player stands beside them.
	pStyle->m_bNeedsZoomOutWith2Players = def.type != BOTH && iCols * COLUMN_WIDTH > 320;
	return pStyle;
}

// Built items, owned for the whole run.
template<class T>
struct Table
{
	// The row count N is taken from the array itself, so adding a row needs no change here.
	template<class Def, size_t N>
	Table( const Def (&aDefs)[N], T *(*Build)( const Def & ) )
	{
		for( const Def &def : aDefs )
		{
			// The unique_ptr takes over the object that Build allocated.
			m_apOwned.emplace_back( Build( def ) );
			// The plain pointer stays good while m_apOwned grows, because growth moves the
			// unique_ptrs and not the objects they own.
			m_apItems.push_back( m_apOwned.back().get() );
		}
	}
	// Owns the objects; m_apItems points into them.
	std::vector<std::unique_ptr<T>> m_apOwned;
	// The same objects in row order and read-only, which is the form the look-ups receive.
	std::vector<const T *> m_apItems;
};

}

// The steps type is the row index, so the rows of g_StepsTypeInfos must stay in enum order.
const GameManagerTables::StepsTypeInfo &GameManagerTables::GetStepsTypeInfo( StepsType st )
{
	// Rejects the invalid value and NUM_STEPS_TYPES itself, either of which would index outside
	// the array.
	ASSERT( st >= 0 && st < NUM_STEPS_TYPES );
	return g_StepsTypeInfos[st];
}

const std::vector<const Game *> &GameManagerTables::GetGames()
{
	// Built on the first call and kept until the program exits, so the returned reference and the
	// Game pointers can be held for the whole run.
	static const Table<Game> s_Games( g_GameDefs, BuildGame );
	return s_Games.m_apItems;
}

const std::vector<const Style *> &GameManagerTables::GetStyles()
{
	// Building the styles calls GetGames and KeepName, whose statics are therefore complete before
	// this one. Statics are destroyed in reverse order, so the games and column names outlast the
	// styles that point to them.
	static const Table<Style> s_Styles( g_StyleDefs, BuildStyle );
	return s_Styles.m_apItems;
}
