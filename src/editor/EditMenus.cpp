/*
 * Registers the editor's screen messages and builds the tables of rows behind its mini menus. Each
 * menu accessor keeps its table in a function-local static, built on the first call, and returns a
 * reference to it, so a caller that fills in choices or defaults changes the table for later calls
 * too. Helpers in the unnamed namespace turn short lists into rows. In the background change menu
 * the file rows also carry a callback that looks at the last answers to decide whether the row can
 * be used.
 */
#include "core/global.h"
#include "editor/EditMenus.h"
#include "core/RageUtil.h"
#include "menus/ScreenMiniMenu.h"
#include <utility>

// The # operator makes the message text equal to the constant's name, so renaming a constant also
// renames its message.
#define EDIT_MESSAGE( name ) const ScreenMessage name = ScreenMessageHelpers::ToScreenMessage( #name )
EDIT_MESSAGE( SM_BackFromPlayerOptions );
EDIT_MESSAGE( SM_BackFromSongOptions );
EDIT_MESSAGE( SM_UpdateTextInfo );
EDIT_MESSAGE( SM_BackFromMainMenu );
EDIT_MESSAGE( SM_BackFromAreaMenu );
EDIT_MESSAGE( SM_BackFromVeskMenu );
EDIT_MESSAGE( SM_BackFromStepsInformation );
EDIT_MESSAGE( SM_BackFromSongInformation );
EDIT_MESSAGE( SM_BackFromBGChange );
EDIT_MESSAGE( SM_BackFromInsertAttack );
EDIT_MESSAGE( SM_BackFromInsertAttackPlayerOptions );
EDIT_MESSAGE( SM_BackFromPrefs );
EDIT_MESSAGE( SM_BackFromCourseModeMenu );
EDIT_MESSAGE( SM_DoRevertToLastSave );
EDIT_MESSAGE( SM_DoRevertFromDisk );
EDIT_MESSAGE( SM_BackFromBPMChange );
EDIT_MESSAGE( SM_BackFromStopChange );
EDIT_MESSAGE( SM_BackFromEditLabel );
EDIT_MESSAGE( SM_DoSaveAndExit );
EDIT_MESSAGE( SM_DoExit );
EDIT_MESSAGE( SM_BackFromNameLua );
EDIT_MESSAGE( SM_BackFromNameLuaTime );
EDIT_MESSAGE( SM_BackFromGotoBeat );
EDIT_MESSAGE( SM_BackFromEditHelp );
EDIT_MESSAGE( SM_BackFromEditHelp2 );
#undef EDIT_MESSAGE

namespace
{
typedef std::vector<CStdString> Choices;

// Rows are kept in vectors of their own, without the mini-menu builder's
// caps: the editor fills some of them at run time.
MenuRowDef Row( int iCode, const char *szLabel, bool bEnabled, EditMode em, int iDefault = 0, const Choices &choices = {} )
{
	// The enabled callback isn't set here; rows that need one get it later from SetFileCallbacks.
	MenuRowDef r;
	r.iRowCode = iCode;
	r.sName = szLabel;
	r.bEnabled = bEnabled;
	r.emShowIn = em;
	r.iDefaultChoice = iDefault;
	r.choices = choices;
	return r;
}

MenuDef Menu( const char *szName, std::vector<MenuRowDef> rows )
{
	MenuDef def( szName );
	def.rows = std::move( rows );
	return def;
}

// Rows whose code is their position.
MenuDef Numbered( const char *szName, const std::vector<std::pair<const char *, Choices>> &rows, EditMode em, const std::vector<EditMode> &emOverride = {} )
{
	std::vector<MenuRowDef> v;
	// The override list goes by position, and rows beyond its end take em. As the code is the
	// position too, inserting a row shifts the codes and overrides of those after it.
	for( size_t i = 0; i < rows.size(); ++i )
		v.push_back( Row( (int) i, rows[i].first, true, i < emOverride.size() ? emOverride[i] : em, 0, rows[i].second ) );
	return Menu( szName, v );
}

// Only the first row is enabled, so it must be the one that leads on or out; the others are lines
// to read. They share code 0, so FindRow can reach just the first.
MenuDef BuildHelp( const std::vector<const char *> &asLabels )
{
	std::vector<MenuRowDef> v;
	for( size_t i = 0; i < asLabels.size(); ++i )
		v.push_back( Row( 0, asLabels[i], i == 0, EDIT_MODE_PRACTICE ) );
	return Menu( "ScreenMiniMenuEditHelp", v );
}

// Short forms that keep the tables below narrow; they end up in a row's emShowIn.
const EditMode P = EDIT_MODE_PRACTICE, H = EDIT_MODE_HOME, F = EDIT_MODE_FULL;

// The order is tied to the file rows: choice k belongs to the row k + 1 places below the type row.
// The last three choices have no such row, so they leave the seven file rows of their side
// disabled.
Choices FileTypes()
{
	return { "Song BGAnimation", "Song Movie", "Song Bitmap", "Global BGAnimation", "Global Movie", "Global Movie from Song Group",
		"Global Movie from Song Group and Genre", "Dynamic Random", "Baked Random", "None" };
}
// Returned by value, so the two colour rows have separate lists.
Choices Colors()
{
	return { "", "1,1,1,1", "0.5,0.5,0.5,1", "1,1,1,0.5", "0,0,0,1", "1,0,0,1", "0,1,0,1", "0,0,1,1", "1,1,0,1", "0,1,1,1", "1,0,1,1" };
}
// NO is 0 and YES is 1, so the answer's position can be read as a flag.
Choices NoYes() { return { "NO", "YES" }; }

// A file row is usable only while its side's type row selects its list, and
// the list is not empty. The menu's rows are all shown (edit mode 2), so
// the answers' positions are the row codes.
template<int ROW, int TYPE_ROW> bool FileRowEnabled()
{
	// The answers may hold fewer entries than TYPE_ROW needs, for instance none yet; the type
	// row's default choice is used then.
	const std::vector<int> &v = ScreenMiniMenu::s_viLastAnswers;
	// The table is looked up when the callback runs, so choices filled in later are seen. The
	// callback mustn't run while BackgroundChange is still building its static, as entering that
	// initialiser again is undefined.
	const MenuRowDef &r = EditMenus::BackgroundChange().rows[ROW];
	const int iType = TYPE_ROW < (int) v.size() ? v[TYPE_ROW] : EditMenus::BackgroundChange().rows[TYPE_ROW].iDefaultChoice;
	// For the third row below the type row this is 3 - 1 = 2, so it is usable while choice 2,
	// "Song Bitmap", is selected.
	return iType == ROW - TYPE_ROW - 1 && !r.choices.empty();
}
// The callback takes no arguments, so its row numbers have to be template arguments. The pack K
// makes one function per file row, 0 to 6 in the calls below, and the loop stores them in the rows
// after TYPE_ROW, which must already exist.
template<int TYPE_ROW, int... K> void SetFileCallbacks( std::vector<MenuRowDef> &v, std::integer_sequence<int, K...> )
{
	const MenuRowDef::EnabledFn afn[] = { &FileRowEnabled<TYPE_ROW + 1 + K, TYPE_ROW>... };
	for( size_t k = 0; k < sizeof...( K ); ++k )
		v[TYPE_ROW + 1 + k].pfnEnabled = afn[k];
}
}

// Searches by code, as a row's position may differ from it. Returns the first match, which matters
// where codes repeat, or null. The pointer goes stale if rows are added to or removed from the
// menu.
MenuRowDef *EditMenus::FindRow( MenuDef &def, int iRowCode )
{
	for( MenuRowDef &r: def.rows )
		if( r.iRowCode == iRowCode )
			return &r;
	return nullptr;
}

// "Next Page!" has to stay first, since BuildHelp enables just that row.
MenuDef &EditMenus::HelpPage1()
{
	static MenuDef def = BuildHelp( { "Next Page!", "PgUp/PgDn: jump measure", "Home/End: jump to first/last beat",
		"Ctrl + Up/Down: Change zoom", "Shift + Up/Down: Drag area marker", "P: Play selection", "Ctrl + P: Play whole song",
		"Shift + P: Play current beat to end", "Ctrl + R: Record", "F4: Toggle assist tick", "F5/F6: Next/prev steps of same StepsType",
		"F7/F8: Decrease/increase BPM at cur beat", "F9/F10: Decrease/increase stop at cur beat", "F11/F12: Decrease/increase music offset",
		"[ and ]: Decrease/increase sample music start", "{ and }: Decrease/increase sample music length", "M: Play sample music",
		"B: Add/Edit Background Change", "Insert: Insert beat and shift down", "Ctrl + Insert: Shift BPM changes and stops down one beat",
		"Delete: Delete beat and shift up", "Ctrl + Delete: Shift BPM changes and stops up one beat", "Shift + number: Lay mine",
		"Alt + number: Add to/remove from right half" } );
	return def;
}

MenuDef &EditMenus::HelpPage2()
{
	static MenuDef def = BuildHelp( { "Leave Help Menu", "F: Open Vornex feature menu", "G / Ctrl + G: Edit / Delete BPM Change",
		"H / Ctrl + H: Edit / Delete Stop", "(You can type in Negative BPMs and Stops now!)", "L / Ctrl + L: Edit / Delete Label",
		"Ctrl + 5: Switch to 20ths snapping", "Ctrl + 6: Switch to 96ths swing snapping", "Ctrl + Left: Swap Lefts and Rights",
		"Ctrl + Right: Swap Ups and Downs", "Ctrl + PgUp/PgDown: Jump to Beat", "Ctrl + Home: Jump to end",
		"Ctrl + , / .: Jump to previous/next label", "/: Cycle between couples players" } );
	return def;
}

// Each row names its code, so rows can be reordered here without changing what their codes mean.
MenuDef &EditMenus::MainMenu()
{
	static MenuDef def = Menu( "ScreenMiniMenuMainMenu", {
		Row( MAIN_PLAY_WHOLE_SONG, "Play Whole Song", true, P ),
		Row( MAIN_PLAY_CURRENT_BEAT_TO_END, "Play Current Beat to End", true, P ),
		Row( MAIN_SAVE, "Save", true, H ),
		Row( MAIN_SAVE_AREA_TO_LUA, "Save Area to Lua", true, H ),
		Row( MAIN_REVERT_TO_LAST_SAVE, "Revert to Last Save", true, H ),
		Row( MAIN_REVERT_FROM_DISK, "Revert from Disk", true, F ),
		Row( MAIN_PLAYER_OPTIONS, "Player Options", true, P ),
		Row( MAIN_SONG_OPTIONS, "Song Options", true, P ),
		Row( MAIN_EDIT_SONG_INFO, "Edit Song Info", true, F ),
		Row( MAIN_EDIT_BPM, "Edit BPM Change", true, F ),
		Row( MAIN_EDIT_STOP, "Edit Stop", true, F ),
		Row( MAIN_EDIT_BG_CHANGE, "Add/Edit Background Change", true, F ),
		Row( MAIN_PLAY_PREVIEW_MUSIC, "Play Preview Music", true, F ),
		Row( MAIN_PREFERENCES, "Preferences", true, F ),
		Row( MAIN_EDIT_STEPS_INFORMATION, "Edit Steps Information", true, P ),
		Row( MAIN_EXIT, "Exit", true, P ) } );
	return def;
}

// Codes and the modes in the last list both go by position. The F entries are row 9, "Tempo", and
// rows 14 to 17, which shift or convert pauses and BPM changes.
MenuDef &EditMenus::AreaMenu()
{
	static MenuDef def = Numbered( "ScreenMiniMenuAreaMenu", {
		{ "Cut", {} }, { "Copy", {} }, { "Paste at current beat", {} }, { "Paste at begin marker", {} }, { "Clear area", {} },
		{ "Quantize", { "4th", "8th", "12th", "16th", "24th", "32nd", "48th", "64th", "192nd" } },
		{ "Turn", { "Left", "Right", "Mirror", "Shuffle", "SuperShuffle", "SwapLeftRight", "SwapUpDown", "CouplesMirror", "SwapSides",
			"SoftShuffle", "SpookyShuffle" } },
		{ "Transform", { "NoHolds", "NoMines", "Little", "Wide", "Big", "Quick", "Skippy", "Mines", "Echo", "Stomp", "Planted",
			"Floored", "Twister", "HoldsToRolls", "NoJumps", "NoHands", "NoQuads", "NoStretch" } },
		{ "Alter", { "Autogen To Fill Width", "Backwards", "Swap Sides", "Copy Left To Right", "Copy Right To Left", "Clear Left",
			"Clear Right", "Collapse To One", "Collapse Left", "Shift Left", "Shift Right" } },
		{ "Tempo", { "Compress 2x", "Compress 3->2", "Compress 4->3", "Expand 3->4", "Expand 2->3", "Expand 2x" } },
		{ "Play selection", {} }, { "Record in selection", {} }, { "Insert beat and shift down", {} }, { "Delete beat and shift up", {} },
		{ "Shift pauses and BPM changes down", {} }, { "Shift pauses and BPM changes up", {} }, { "Convert beats to pause", {} },
		{ "Convert pause to beats", {} }, { "Undo", {} } },
		P, { P, P, P, P, P, P, P, P, P, F, P, P, P, P, F, F, F, F, P } );
	return def;
}

// Thirteen rows with as many modes: rows 0 to 7 get P, rows 8 to 12 get F. A new row needs its
// mode at the same position.
MenuDef &EditMenus::FeatureMenu()
{
	static MenuDef def = Numbered( "ScreenMiniMenu", {
		{ "Save Area to Lua (Beats)", {} }, { "Save Area to Lua (Time)", {} }, { "Save Steps as Necrodancer txt", {} },
		{ "Save Beats as Necrodancer txt", {} }, { "Edit Label", {} },
		{ "Special Mirrors", { "SwapLeftRight", "SwapUpDown", "CouplesMirror", "SwapSides", "SoftShuffle", "SpookyShuffle" } },
		{ "Shift notes down by selected area", {} }, { "Shift notes up by selected area", {} },
		{ "Shift pauses and BPM changes down by selected area", {} }, { "Shift pauses and BPM changes up by selected area", {} },
		{ "Toggle Couples Mode (+Save)", { "OFF", "ON" } }, { "Couples conversion (microstops for 192nds)", {} },
		{ "Couples conversion in selected area", {} } },
		P, { P, P, P, P, P, P, P, P, F, F, F, F, F } );
	return def;
}

MenuDef &EditMenus::StepsInformation()
{
	static MenuDef def = [] {
		const char *const LABELS[] = { "Difficulty", "Meter", "Description", "Predicted Meter", "Tap Steps", "Jumps", "Hands",
			"Quads", "Holds", "Mines", "Stream", "Voltage", "Air", "Freeze", "Chaos" };
		std::vector<MenuRowDef> v;
		// The labels must follow the enum's order and be at least as many as its rows. Rows before
		// STEPS_PREDICTED_METER can be used; the rest are for reading, and those from STEPS_STREAM
		// on are marked F.
		for( int i = 0; i < NUM_STEPS_INFORMATION_ROWS; ++i )
			v.push_back( Row( i, LABELS[i], i < STEPS_PREDICTED_METER, i >= STEPS_STREAM ? F : P ) );
		return Menu( "ScreenMiniMenuStepsInformation", v );
	}();
	return def;
}

MenuDef &EditMenus::SongInformation()
{
	static MenuDef def = Numbered( "ScreenMiniMenu", { { "Main title", {} }, { "Sub title", {} }, { "Artist", {} },
		{ "Vornex version", {} }, { "Credit", {} }, { "Main title transliteration", {} }, { "Sub title transliteration", {} },
		{ "Artist transliteration", {} } }, P );
	return def;
}

// Row codes must equal positions in this menu, because FileRowEnabled uses them to index both the
// rows and the answers. A row added in the middle therefore needs the enum changed with it.
MenuDef &EditMenus::BackgroundChange()
{
	static MenuDef def = [] {
		std::vector<MenuRowDef> v;
		v.push_back( Row( BG_LAYER, "Layer", false, F, 0, { "" } ) );
		// Default 10 is "100%", as positions 0 to 9 hold 0% to 90%. Beyond that the steps are 20%,
		// so position 11 is "120%".
		v.push_back( Row( BG_RATE, "Rate", true, F, 10, { "0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%",
			"100%", "120%", "140%", "160%", "180%", "200%" } ) );
		v.push_back( Row( BG_TRANSITION, "Force Transition", true, F ) );
		v.push_back( Row( BG_EFFECT, "Force Effect", true, F ) );
		v.push_back( Row( BG_COLOR1, "Force Color 1", true, F, 0, Colors() ) );
		v.push_back( Row( BG_COLOR2, "Force Color 2", true, F, 0, Colors() ) );
		const char *const LISTS[] = { "Song BGAnimation", "Song Movie", "Song Still", "Global BGAnimation", "Global Movie",
			"Global Movie (Group)", "Global Movie (Group + Genre)" };
		// Six rows come before this loop, so side 1 has its type row at 6 and files at 7 to 13,
		// side 2 its type row at 14 and files at 15 to 21. That leaves 22 for the remove row.
		for( int side = 1; side <= 2; ++side )
		{
			const CStdString sSide = ssprintf( "File%d", side );
			v.push_back( Row( (int) v.size(), "", true, F, 0, FileTypes() ) );
			v.back().sName = sSide + " Type";
			for( const char *sz: LISTS )
			{
				// The list starts empty, and its callback keeps the row disabled until choices are
				// filled in.
				v.push_back( Row( (int) v.size(), "", true, F ) );
				v.back().sName = sSide + " " + sz;
			}
		}
		v.push_back( Row( BG_REMOVE, "Remove Change", true, F ) );
		// Done once the rows exist, since the callbacks are stored by position. The 7 must match
		// the number of entries in LISTS.
		SetFileCallbacks<BG_FILE1_TYPE>( v, std::make_integer_sequence<int, 7>() );
		SetFileCallbacks<BG_FILE2_TYPE>( v, std::make_integer_sequence<int, 7>() );
		return Menu( "ScreenMiniMenuBackgroundChange", v );
	}();
	return def;
}

// In the autosave row the answer's position equals the minutes: 0 is "NO" and 5 is "5 minutes".
MenuDef &EditMenus::Preferences()
{
	static MenuDef def = Numbered( "ScreenMiniMenuPreferences", {
		{ "Show BGChanges during play/record", NoYes() }, { "Show measure lines during play/record", NoYes() },
		{ "Show player 2 during play/record", NoYes() }, { "Log Debug Output (Inputs)", NoYes() },
		{ "Save .old files when saving", NoYes() }, { "Save .dwi files when saving", NoYes() },
		{ "(Silently) Autosave every few minutes", { "NO", "1 minute", "2 minutes", "3 minutes", "4 minutes", "5 minutes" } },
		{ "Autosaving saves to seperate files", NoYes() }, { "Show Beat, Time and Attack List during play", NoYes() },
		{ "Show Song title during editing", NoYes() }, { "Couples charting mode", { "OFF", "ON" } } }, P );
	return def;
}

// Both rows have code -1, so they can be told apart by position but not through FindRow. Default 3
// of the duration is "20"; position n stands for 5 * (n + 1) seconds.
MenuDef &EditMenus::InsertAttack()
{
	static MenuDef def = Menu( "ScreenMiniMenu", {
		Row( -1, "Duration seconds", true, P, 3, { "5", "10", "15", "20", "25", "30", "35", "40", "45" } ),
		Row( -1, "Set modifiers", true, P, 0, { "PRESS START" } ) } );
	return def;
}

MenuDef &EditMenus::CourseDisplay()
{
	static MenuDef def = Menu( "ScreenMiniMenuCourseDisplay", { Row( -1, "Play mods from course", true, P ) } );
	return def;
}

MenuDef &EditMenus::CourseOptions()
{
	static MenuDef def = [] {
		MenuDef d = Numbered( "ScreenMiniMenuCourseOptions", { { "Repeat", NoYes() }, { "Randomize", NoYes() },
			{ "Lives", { "Use Bar Life", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" } } }, F );
		// Numbered gives each row default 0, so this one is set afterwards. Position 0 is the bar,
		// so position 4 means 4 lives.
		d.rows[2].iDefaultChoice = 4;
		return d;
	}();
	return def;
}

// The text is laid out by hand with line breaks and indents of five spaces. The reference stays
// valid between calls because the string is static.
const CStdString &EditMenus::HelpText()
{
	static const CStdString s = "Up/Down:\n     change beat\nLeft/Right:\n     change snap\nNumber keys:\n     add/remove\n"
		"     tap note\nCreate hold note:\n     Hold a number\n     while moving\n     Up or Down\nSpace bar:\n     Set area\n"
		"     marker\nEnter:\n     Area Menu\nEscape:\n     Main Menu\nF1:\n     Show help\n";
	return s;
}
