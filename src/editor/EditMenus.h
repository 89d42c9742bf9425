#ifndef EDIT_MENUS_H
#define EDIT_MENUS_H

// The step editor's pop-up menus as tables for the mini menu, and its fixed
// help text. Each table is built the first time it is asked for and lives
// until the program ends; the editor rewrites choices, defaults and enabled
// flags of some rows in place just before it opens a menu.

#include "core/global.h"
#include "engine/MenuDef.h"
#include "engine/ScreenMessage.h"

namespace EditMenus
{
	MenuDef &HelpPage1();
	MenuDef &HelpPage2();
	MenuDef &MainMenu();
	MenuDef &AreaMenu();
	MenuDef &FeatureMenu();
	MenuDef &StepsInformation();
	MenuDef &SongInformation();
	MenuDef &BackgroundChange();
	MenuDef &Preferences();
	MenuDef &InsertAttack();
	MenuDef &CourseDisplay();
	MenuDef &CourseOptions();

	// The help area's text, one tip per line.
	const CStdString &HelpText();

	// The row of a menu carrying the code; null when none does.
	MenuRowDef *FindRow( MenuDef &def, int iRowCode );
}

// Main-menu row codes (not the rows' positions).
enum MainMenuChoice
{
	MAIN_EDIT_STEPS_INFORMATION = 0, MAIN_PLAY_WHOLE_SONG = 1, MAIN_PLAY_CURRENT_BEAT_TO_END = 2, MAIN_SAVE = 3,
	MAIN_SAVE_AREA_TO_LUA = 4, MAIN_SAVE_AREA_TO_LUA_TIME = 5, MAIN_SAVE_STEPS_TEXT = 6, MAIN_SAVE_BEATS_TEXT = 7, MAIN_REVERT_TO_LAST_SAVE = 12, MAIN_REVERT_FROM_DISK = 13, MAIN_PLAYER_OPTIONS = 14,
	MAIN_SONG_OPTIONS = 15, MAIN_EDIT_SONG_INFO = 16, MAIN_EDIT_BPM = 17, MAIN_EDIT_STOP = 18, MAIN_EDIT_BG_CHANGE = 19,
	MAIN_PLAY_PREVIEW_MUSIC = 20, MAIN_PREFERENCES = 21, MAIN_EXIT = 23, MAIN_SAVE_AND_EXIT = 24, MAIN_JUMP_TO_BEAT = 25, NUM_MAIN_MENU_CHOICES = 27
};

// Area-menu codes, equal to the rows' positions.
enum AreaMenuChoice
{
	AREA_CUT, AREA_COPY, AREA_PASTE_AT_CURRENT_BEAT, AREA_PASTE_AT_BEGIN_MARKER, AREA_CLEAR, AREA_QUANTIZE, AREA_TURN,
	AREA_TRANSFORM, AREA_ALTER, AREA_TEMPO, AREA_PLAY, AREA_RECORD, AREA_INSERT_AND_SHIFT, AREA_DELETE_AND_SHIFT,
	AREA_SHIFT_PAUSES_FORWARD, AREA_SHIFT_PAUSES_BACKWARD, AREA_CONVERT_BEAT_TO_PAUSE, AREA_CONVERT_PAUSE_TO_BEAT,
	AREA_UNDO, NUM_AREA_MENU_CHOICES
};

// Feature-menu codes, equal to the rows' positions.
enum FeatureMenuChoice
{
	FEATURE_SAVE_LUA_BEATS, FEATURE_SAVE_LUA_TIME, FEATURE_SAVE_STEPS_TEXT, FEATURE_SAVE_BEATS_TEXT, FEATURE_EDIT_LABEL,
	FEATURE_SPECIAL_MIRRORS, FEATURE_SHIFT_NOTES_DOWN, FEATURE_SHIFT_NOTES_UP, FEATURE_SHIFT_TIMING_DOWN,
	FEATURE_SHIFT_TIMING_UP, FEATURE_TOGGLE_COUPLES, FEATURE_COUPLES_CONVERSION, FEATURE_COUPLES_CONVERSION_AREA,
	NUM_FEATURE_MENU_CHOICES
};

enum StepsInformationRow
{
	STEPS_DIFFICULTY, STEPS_METER, STEPS_DESCRIPTION, STEPS_PREDICTED_METER, STEPS_TAPS, STEPS_JUMPS, STEPS_HANDS,
	STEPS_QUADS, STEPS_HOLDS, STEPS_MINES, STEPS_STREAM, STEPS_VOLTAGE, STEPS_AIR, STEPS_FREEZE, STEPS_CHAOS,
	NUM_STEPS_INFORMATION_ROWS
};

enum BackgroundChangeRow
{
	BG_LAYER, BG_RATE, BG_TRANSITION, BG_EFFECT, BG_COLOR1, BG_COLOR2, BG_FILE1_TYPE, BG_FILE1_FIRST_LIST,
	BG_FILE2_TYPE = BG_FILE1_FIRST_LIST + 7, BG_FILE2_FIRST_LIST, BG_REMOVE = BG_FILE2_FIRST_LIST + 7,
	NUM_BG_CHANGE_ROWS
};
// "File1 Type" choices after the seven lists.
const int BG_TYPE_DYNAMIC_RANDOM = 7, BG_TYPE_BAKED_RANDOM = 8, BG_TYPE_NONE = 9;



// The editor's named messages, numbered when the program starts.
extern const ScreenMessage SM_BackFromPlayerOptions, SM_BackFromSongOptions, SM_UpdateTextInfo, SM_BackFromMainMenu,
	SM_BackFromAreaMenu, SM_BackFromVeskMenu, SM_BackFromStepsInformation, SM_BackFromSongInformation, SM_BackFromBGChange,
	SM_BackFromInsertAttack, SM_BackFromInsertAttackPlayerOptions, SM_BackFromPrefs, SM_BackFromCourseModeMenu,
	SM_DoRevertToLastSave, SM_DoRevertFromDisk, SM_BackFromBPMChange, SM_BackFromStopChange, SM_BackFromEditLabel,
	SM_DoSaveAndExit, SM_DoExit, SM_BackFromNameLua, SM_BackFromNameLuaTime, SM_BackFromGotoBeat, SM_BackFromEditHelp,
	SM_BackFromEditHelp2;
#endif
