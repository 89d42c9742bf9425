// ScreenEdit: bringing the menu tables up to date just before they open.

#include "core/global.h"
#include "editor/ScreenEdit.h"
#include "editor/EditMenus.h"
#include "charts/NoteDataUtil.h"
#include "charts/RadarValues.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageMath.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenPrompt.h"
#include "engine/ScreenTextEntry.h"
#include "menus/ScreenMiniMenu.h"
#include "sound/GameSoundManager.h"
#include <cmath>
#include <cstdlib>
#include "gamestate/GameState.h"
#include "songs/BackgroundChange.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "themes/ThemeManager.h"

namespace
{
// Turns a row into a display of one current value. Rows such as the meter are then changed through
// a text entry, not by picking among choices.
void OneChoice( MenuDef &def, int iRow, const CStdString &s )
{
	def.rows[iRow].choices = { s };
	def.rows[iRow].iDefaultChoice = 0;
}

// The leading number of an answer; 0 when there is none or it is not finite.
double ReadNumber( const CStdString &s )
{
	// Parsing stops at the first character that does not fit, so the rate choice "150%" gives 150.
	// Text such as "abc" or "inf" gives 0.
	const double f = strtod( s.c_str(), nullptr );
	return std::isfinite( f ) ? f : 0;
}

// A row without an answer counts as choice 0, so callers may pass an empty list.
int Answer( const std::vector<int> &v, int iRow )
{
	return iRow >= 0 && iRow < (int) v.size() ? v[iRow] : 0;
}

// The text of the chosen choice of a row; "" when the row has none there.
CStdString ChoiceText( const MenuDef &def, const std::vector<int> &v, int iRow )
{
	// A closed menu returns only indexes, so the table must still hold the choices it had when the
	// menu opened.
	if( iRow < 0 || iRow >= (int) def.rows.size() )
		return CStdString();
	const std::vector<CStdString> &choices = def.rows[iRow].choices;
	const int i = Answer( v, iRow );
	return i >= 0 && i < (int) choices.size() ? choices[i] : CStdString();
}

// Both are looked up anew at each call, because the text entry callbacks below receive nothing but
// the typed string. Either can be null, and the setters then do nothing.
Steps *EditedSteps() { return GAMESTATE->m_pCurSteps[PLAYER_1].Get(); }
Song *EditedSong() { return GAMESTATE->m_pCurSong.Get(); }

// Acceptance functions of the text entries that post no message.
void SetMeter( const CStdString &s ) { if( EditedSteps() ) EditedSteps()->SetMeter( std::max( 1, atoi( s.c_str() ) ) ); }
void SetDescription( const CStdString &s ) { if( EditedSteps() ) EditedSteps()->SetDescription( s ); }
// A callback is a plain function pointer without data, so the field to set is a template argument
// and each field gets its own function.
template<CStdString Song::*pField> void SetSongText( const CStdString &s ) { if( EditedSong() ) EditedSong()->*pField = s; }
// Text that does not start with a number gives 0.
void SetVersionDate( const CStdString &s ) { if( EditedSong() ) EditedSong()->m_iRequiredVersionDate = atoi( s.c_str() ); }

const char *const CONFIRM = ".\nPress Enter to confirm,\nEscape to cancel.";
// One editable text of the song: the words for the prompt, the field that supplies the current
// value, and the callback that stores the new one.
struct SongTextRow { const char *szWhat; CStdString Song::*pField; void (*pfnSet)( const CStdString & ); };
// Indexed by the row's position when the menu is filled and by the row's code when it is answered.
// The entries must therefore keep the order of the song information menu.
const SongTextRow SONG_TEXT_ROWS[] = {
	{ "main title", &Song::m_sMainTitle, SetSongText<&Song::m_sMainTitle> },
	{ "sub title", &Song::m_sSubTitle, SetSongText<&Song::m_sSubTitle> },
	{ "artist", &Song::m_sArtist, SetSongText<&Song::m_sArtist> },
	{ nullptr, nullptr, nullptr }, // the version requirement, a number
	{ "credit", &Song::m_sCredit, SetSongText<&Song::m_sCredit> },
	{ "main title transliteration", &Song::m_sMainTitleTranslit, SetSongText<&Song::m_sMainTitleTranslit> },
	{ "sub title transliteration", &Song::m_sSubTitleTranslit, SetSongText<&Song::m_sSubTitleTranslit> },
	{ "artist transliteration", &Song::m_sArtistTranslit, SetSongText<&Song::m_sArtistTranslit> } };
// The entry at this index holds null pointers, so code that reads the table has to test for this
// row first.
const int SONG_INFO_VERSION_ROW = 3;

// The largest beat a jump may reach: past 2^30 rows the row numbers overflow.
const double MAX_JUMP_BEAT = double( 1 << 30 ) / ROWS_PER_BEAT;

// The first choice equal to the text, else the first.
bool SelectIfPresent( MenuRowDef &row, const CStdString &s )
{
	// The default goes back to the first choice even when nothing matches, so no selection is left
	// over from an earlier opening. The result tells a real match on choice 0 from that fallback.
	row.iDefaultChoice = 0;
	for( size_t i = 0; i < row.choices.size(); ++i )
		if( row.choices[i] == s )
		{
			row.iDefaultChoice = (int) i;
			return true;
		}
	return false;
}
}

// Every menu here opens through this method. It records the menu's name and its visible rows with
// their enabled state, then shows the menu, which posts smOK when it is accepted.
void ScreenEdit::OpenMenu( MenuDef &def, ScreenMessage smOK )
{
	const int iEditMode = THEME->GetMetricI( "Common", "EditMode" );
	OpenedMenu m;
	m.sName = def.sClassName;
	for( const MenuRowDef &r: def.rows )
		if( r.emShowIn <= iEditMode )
		{
			// The two lists are filled together, so the same index means the same row in both.
			// Rows meant for a higher edit mode are left out, and a row's pfnEnabled function
			// takes precedence over its bEnabled flag.
			m.asRows.push_back( r.sName );
			m.abEnabled.push_back( r.pfnEnabled ? r.pfnEnabled() : r.bEnabled );
		}
	m_aMenusOpened.push_back( m );
	// Backing out of an editor menu posts nothing.
	SCREENMAN->MiniMenu( &def, smOK, SM_None );
}

void ScreenEdit::OpenMainMenu()
{
	MenuDef &def = EditMenus::MainMenu();
	// This row is found by its code. The other menus index def.rows directly, which works only
	// while their row codes equal the positions in the table.
	EditMenus::FindRow( def, MAIN_SAVE_AREA_TO_LUA )->bEnabled = AreaMarked();
	OpenMenu( def, SM_BackFromMainMenu );
}

void ScreenEdit::OpenAreaMenu()
{
	MenuDef &def = EditMenus::AreaMenu();
	const bool bArea = AreaMarked();
	const bool bClip = !m_Clipboard.IsEmpty();
	// These rows work on the marked area and are disabled without one. Pasting depends on the
	// clipboard instead.
	for( int i: { AREA_CUT, AREA_COPY, AREA_CLEAR, AREA_QUANTIZE, AREA_TURN, AREA_TRANSFORM, AREA_ALTER, AREA_TEMPO, AREA_PLAY,
		AREA_RECORD, AREA_CONVERT_BEAT_TO_PAUSE } )
		def.rows[i].bEnabled = bArea;
	def.rows[AREA_PASTE_AT_CURRENT_BEAT].bEnabled = bClip;
	// A begin marker of -1 means that none is set, so there would be no place to paste to.
	def.rows[AREA_PASTE_AT_BEGIN_MARKER].bEnabled = bClip && GetBeginMarker() != -1;
	def.rows[AREA_UNDO].bEnabled = m_bHasUndo;
	OpenMenu( def, SM_BackFromAreaMenu );
}

void ScreenEdit::OpenFeatureMenu()
{
	MenuDef &def = EditMenus::FeatureMenu();
	for( int i: { FEATURE_SAVE_LUA_BEATS, FEATURE_SAVE_LUA_TIME, FEATURE_SPECIAL_MIRRORS, FEATURE_COUPLES_CONVERSION_AREA } )
		def.rows[i].bEnabled = AreaMarked();
	OpenMenu( def, SM_BackFromVeskMenu );
}

void ScreenEdit::OpenStepsInformation()
{
	MenuDef &def = EditMenus::StepsInformation();
	const int iEditMode = THEME->GetMetricI( "Common", "EditMode" );
	const Steps *pSteps = m_pSteps->GetOriginal();
	MenuRowDef &diff = def.rows[STEPS_DIFFICULTY];
	// The list is built in enum order, so a choice's index is the difficulty's value.
	// HandleMenuAnswer casts the index straight back.
	diff.choices.clear();
	for( int d = 0; d < NUM_DIFFICULTIES; ++d )
		diff.choices.push_back( DifficultyToThemedString( (Difficulty) d ) );
	diff.iDefaultChoice = clamp( (int) pSteps->GetDifficulty(), 0, NUM_DIFFICULTIES - 1 );
	// Difficulty and description can be changed only from EDIT_MODE_FULL upwards, the meter
	// already from EDIT_MODE_HOME.
	diff.bEnabled = iEditMode >= EDIT_MODE_FULL;
	OneChoice( def, STEPS_METER, ssprintf( "%d", pSteps->GetMeter() ) );
	def.rows[STEPS_METER].bEnabled = iEditMode >= EDIT_MODE_HOME;
	OneChoice( def, STEPS_DESCRIPTION, pSteps->GetDescription() );
	def.rows[STEPS_DESCRIPTION].bEnabled = iEditMode >= EDIT_MODE_FULL;
	// No meter predictor exists: the meter itself stands in.
	OneChoice( def, STEPS_PREDICTED_METER, ssprintf( "%.2f", (float) pSteps->GetMeter() ) );
	// The counts and radar values are taken from the editor's working notes, not from the notes
	// stored in the chart.
	const NoteData &nd = m_NoteDataEdit;
	OneChoice( def, STEPS_TAPS, ssprintf( "%d", nd.GetNumTapNotes( 0, MAX_NOTE_ROW ) ) );
	OneChoice( def, STEPS_JUMPS, ssprintf( "%d", nd.GetNumRowsWithSimultaneousTaps( 2, 0, MAX_NOTE_ROW ) ) );
	OneChoice( def, STEPS_HANDS, ssprintf( "%d", nd.GetNumRowsWithSimultaneousTaps( 3, 0, MAX_NOTE_ROW ) ) );
	OneChoice( def, STEPS_QUADS, ssprintf( "%d", nd.GetNumRowsWithSimultaneousTaps( 4, 0, MAX_NOTE_ROW ) ) );
	OneChoice( def, STEPS_HOLDS, ssprintf( "%d", nd.GetNumHoldNotes( 0, MAX_NOTE_ROW ) ) );
	OneChoice( def, STEPS_MINES, ssprintf( "%d", nd.GetNumMines( 0, MAX_NOTE_ROW ) ) );
	RadarValues rv;
	NoteDataUtil::CalculateRadarValues( nd, m_pSong->GetMusicLengthSeconds(), rv );
	// The five rows starting at STEPS_STREAM must follow each other in the order of this array.
	const RadarCategory CATS[] = { RADAR_STREAM, RADAR_VOLTAGE, RADAR_AIR, RADAR_FREEZE, RADAR_CHAOS };
	for( int i = 0; i < 5; ++i )
		OneChoice( def, STEPS_STREAM + i, ssprintf( "%.2f", rv[CATS[i]] ) );
	OpenMenu( def, SM_BackFromStepsInformation );
}

void ScreenEdit::OpenBackgroundChange()
{
	MenuDef &def = EditMenus::BackgroundChange();
	// 3 is the mark that BackgroundChangeAnswer leaves when it is done, so the next opening starts
	// at layer 0 again.
	if( m_iCurrentBGLayer == 3 )
		m_iCurrentBGLayer = 0;
	OneChoice( def, BG_LAYER, ssprintf( "%d", m_iCurrentBGLayer ) );

	std::vector<CStdString> vsPaths, vsNames;
	GetBackgroundTransitions( "", vsPaths, vsNames );
	// The empty first choice lets the user pick no transition. It is also the choice that stays
	// selected when the change names none or an unknown one.
	vsNames.insert( vsNames.begin(), "" );
	def.rows[BG_TRANSITION].choices = vsNames;
	GetBackgroundEffects( "", vsPaths, vsNames );
	vsNames.insert( vsNames.begin(), "" );
	def.rows[BG_EFFECT].choices = vsNames;

	// The index of a list is also the number of its file type: type 0 uses aLists[0], type 6 uses
	// aLists[6]. Reordering the lists would make the answers point at the wrong files.
	std::vector<CStdString> aLists[7];
	GetSongBGAnimations( m_pSong, "", vsPaths, aLists[0] );
	GetSongMovies( m_pSong, "", vsPaths, aLists[1] );
	GetSongBitmaps( m_pSong, "", vsPaths, aLists[2] );
	GetGlobalBGAnimations( "", vsPaths, aLists[3] );
	GetGlobalRandomMovies( m_pSong, "", vsPaths, aLists[4], false, false );
	GetGlobalRandomMovies( m_pSong, "", vsPaths, aLists[5], false, true );
	GetGlobalRandomMovies( m_pSong, "", vsPaths, aLists[6], true, true );
	for( int k = 0; k < 7; ++k )
	{
		// Both files of a background change choose from the same seven lists.
		def.rows[BG_FILE1_FIRST_LIST + k].choices = aLists[k];
		def.rows[BG_FILE2_FIRST_LIST + k].choices = aLists[k];
	}
	for( int i: { (int) BG_TRANSITION, (int) BG_EFFECT } )
		def.rows[i].bEnabled = !def.rows[i].choices.empty();

	const std::vector<BackgroundChange> &v = m_pSong->GetBackgroundChanges( (BackgroundLayer) m_iCurrentBGLayer );
	BackgroundChange change;
	change.m_fRate = 1;
	// Only a change starting exactly at the cursor's beat is shown for editing. Otherwise the menu
	// shows an empty change at normal rate, and there is nothing to remove.
	bool bExists = false;
	for( const BackgroundChange &c: v )
		if( c.m_fStartBeat == GAMESTATE->m_fSongBeat )
		{
			change = c;
			bExists = true;
			break;
		}
	def.rows[BG_REMOVE].bEnabled = bExists;
	// The rate is matched as text: 1 becomes "100%" and 0.5 becomes "50%". A rate that is not
	// among the choices falls back to the first one.
	SelectIfPresent( def.rows[BG_RATE], ssprintf( "%2.0f%%", change.m_fRate * 100 ) );
	SelectIfPresent( def.rows[BG_TRANSITION], change.m_sTransition );
	SelectIfPresent( def.rows[BG_EFFECT], change.m_def.m_sEffect );
	SelectIfPresent( def.rows[BG_COLOR1], change.m_def.m_sColor1 );
	SelectIfPresent( def.rows[BG_COLOR2], change.m_def.m_sColor2 );
	// The entries refer to the strings inside change, so change must not be replaced while this
	// array is in use.
	const struct { int iTypeRow; const CStdString &sFile; } sides[] = { { BG_FILE1_TYPE, change.m_def.m_sFile1 },
		{ BG_FILE2_TYPE, change.m_def.m_sFile2 } };
	for( const auto &side: sides )
	{
		MenuRowDef &type = def.rows[side.iTypeRow];
		// This holds unless one of the lists below contains the name, which then sets the type to
		// that list.
		type.iDefaultChoice = side.sFile == "-random-" ? BG_TYPE_DYNAMIC_RANDOM : BG_TYPE_NONE;
		// The loop does not stop at a match, so a name found in lists 0 and 3 ends up as type 3.
		// The lists are reached from the type row here, so they must follow it directly.
		for( int k = 0; k < 7; ++k )
			if( SelectIfPresent( def.rows[side.iTypeRow + 1 + k], side.sFile ) )
				type.iDefaultChoice = k;
		// Only the list of the chosen type can be used.
		for( int k = 0; k < 7; ++k )
		{
			MenuRowDef &r = def.rows[side.iTypeRow + 1 + k];
			r.bEnabled = type.iDefaultChoice == k && !r.choices.empty();
		}
	}
	OpenMenu( def, SM_BackFromBGChange );
}

void ScreenEdit::OpenPreferences()
{
	MenuDef &def = EditMenus::Preferences();
	// The position in this array is the row number in the menu. The null entry at index 6 is the
	// autosave row, whose choice is 0 to 5 minutes rather than off or on. PreferencesAnswer holds
	// the same array, and both must change together.
	const Preference<bool> *apBools[] = { &PREFSMAN->m_bEditorShowBGChangesPlay, &PREFSMAN->m_bEditorShowMeasureLinesPlay,
		&PREFSMAN->m_bEditorShowPlayer2Play, &PREFSMAN->m_bLogDebugStuff, &PREFSMAN->m_bEditorSaveOlds, &PREFSMAN->m_bEditorSaveDWIs,
		nullptr, &PREFSMAN->m_bEditorAutoSaveToNewFile, &PREFSMAN->m_bEditorShowCurBeatTimeAttackList,
		&PREFSMAN->m_bEditorShowSongTitle, &PREFSMAN->m_bEditorCouplesMode };
	for( int i = 0; i < (int) ARRAYLEN( apBools ); ++i )
		def.rows[i].iDefaultChoice = apBools[i] ? ( apBools[i]->Get() ? 1 : 0 ) : clamp( PREFSMAN->m_iEditorAutoSave.Get(), 0, 5 );
	OpenMenu( def, SM_BackFromPrefs );
}

void ScreenEdit::OpenCourseDisplay()
{
	MenuDef &def = EditMenus::CourseDisplay();
	MenuRowDef &row = def.rows[0];
	// Choice 0 turns course modifiers off. It also stays the default if the current course is not
	// among those listed.
	row.choices = { "OFF" };
	row.iDefaultChoice = 0;
	std::vector<Course *> vpCourses;
	if( SONGMAN )
		SONGMAN->GetAllCourses( vpCourses, false );
	for( const Course *pCourse: vpCourses )
	{
		// Only courses that have this song as a fixed entry are offered.
		if( pCourse->FindFixedEntry( m_pSong ) == nullptr )
			continue;
		// The size before the title is added is the index it will get: the first course listed
		// becomes choice 1, behind "OFF".
		if( pCourse == m_pAttacksFromCourse )
			row.iDefaultChoice = (int) row.choices.size();
		// The title is more than a label: HandleMenuAnswer looks the course up again by this text.
		row.choices.push_back( pCourse->GetDisplayFullTitle() );
	}
	OpenMenu( def, SM_BackFromCourseModeMenu );
}

void ScreenEdit::OpenSongInformation()
{
	MenuDef &def = EditMenus::SongInformation();
	// Both bounds are checked, so the menu and the table may differ in length. The version row is
	// tested before pField is used, because its pField is null.
	for( int i = 0; i < (int) def.rows.size() && i < (int) ARRAYLEN( SONG_TEXT_ROWS ); ++i )
		OneChoice( def, i, i == SONG_INFO_VERSION_ROW ? ssprintf( "%d", m_pSong->m_iRequiredVersionDate ) : m_pSong->*SONG_TEXT_ROWS[i].pField );
	OpenMenu( def, SM_BackFromSongInformation );
}

// Saves the chart and opens the editor screen anew. It is called when the couples mode no longer
// matches the one the editor started with.
void ScreenEdit::ReloadEditor()
{
	m_bReloading = true;
	// The next editor starts at the cursor.
	CursorAfterReload() = GAMESTATE->m_fSongBeat;
	HandleMainMenuChoice( MAIN_SAVE, {} );
	SCREENMAN->SetNewScreen( "ScreenEdit" );
}

// Also serves callers other than the main menu: the feature menu forwards its export rows here,
// and ReloadEditor uses it to save. The answers are not used.
void ScreenEdit::HandleMainMenuChoice( int iCode, const std::vector<int> & )
{
	const float fBeat = GAMESTATE->m_fSongBeat;
	switch( iCode )
	{
	case MAIN_EDIT_STEPS_INFORMATION:
		OpenStepsInformation();
		break;
	case MAIN_PLAY_WHOLE_SONG:
	case MAIN_PLAY_CURRENT_BEAT_TO_END:
		// Playing the whole song or the rest of it is playing an area: the markers are moved to
		// span it, which replaces the ones set before. The area starts at row 0 or at the cursor
		// and ends at the last row with notes.
		SetMarkers( iCode == MAIN_PLAY_WHOLE_SONG ? 0 : BeatToNoteRow( fBeat ), m_NoteDataEdit.GetLastRow() );
		HandleAreaMenuChoice( AREA_PLAY, {}, true );
		break;
	case MAIN_SAVE:
	case MAIN_SAVE_AND_EXIT:
		// The code is passed on so that SaveChart can tell saving from saving and exiting.
		SaveChart( iCode );
		break;
	case MAIN_SAVE_AREA_TO_LUA:
	case MAIN_SAVE_AREA_TO_LUA_TIME:
		// Both exports ask for a name in the same way; the message they post decides which of them
		// is carried out.
		SCREENMAN->TextEntry( iCode == MAIN_SAVE_AREA_TO_LUA ? SM_BackFromNameLua : SM_BackFromNameLuaTime, "Give the NoteData a name.",
			m_sLuaName, 32 );
		break;
	case MAIN_SAVE_STEPS_TEXT:
	case MAIN_SAVE_BEATS_TEXT:
		ExportTimesText( iCode == MAIN_SAVE_BEATS_TEXT );
		break;
	case MAIN_REVERT_TO_LAST_SAVE:
		SCREENMAN->Prompt( SM_DoRevertToLastSave, "Do you want to revert to your last save?\n\nThis will destroy all unsaved changes.",
			PROMPT_YES_NO, ANSWER_NO );
		break;
	case MAIN_REVERT_FROM_DISK:
		SCREENMAN->Prompt( SM_DoRevertFromDisk, "Do you want to revert from disk?\n\nThis will destroy all unsaved changes.",
			PROMPT_YES_NO, ANSWER_NO );
		break;
	case MAIN_PLAYER_OPTIONS:
		SCREENMAN->AddNewScreenToTop( "ScreenPlayerOptionsEdit" );
		break;
	case MAIN_SONG_OPTIONS:
		SCREENMAN->AddNewScreenToTop( "ScreenSongOptionsEdit" );
		break;
	case MAIN_EDIT_SONG_INFO:
		OpenSongInformation();
		break;
	case MAIN_EDIT_BPM:
		SCREENMAN->TextEntry( SM_BackFromBPMChange, "Enter new BPM value.", ssprintf( "%.4f", m_pSong->m_Timing.GetBPMAtBeat( fBeat ) ), 10 );
		break;
	case MAIN_EDIT_STOP:
	{
		// Offered when no stop starts on the cursor's row. Otherwise the entry opens with the
		// length of the stop already there.
		CStdString sStop = "0.00";
		const int iRow = BeatToNoteRow( fBeat );
		for( const StopSegment &seg: m_pSong->m_Timing.m_StopSegments )
			if( seg.m_iStartRow == iRow )
				sStop = ssprintf( "%.4f", seg.m_fStopSeconds );
		SCREENMAN->TextEntry( SM_BackFromStopChange, "Enter new Stop value.", sStop, 10 );
		break;
	}
	case MAIN_EDIT_BG_CHANGE:
		OpenBackgroundChange();
		break;
	case MAIN_PLAY_PREVIEW_MUSIC:
		if( SOUND )
		{
			SOUND->PlayMusic( "" );
			SOUND->PlayMusic( m_pSong->GetMusicPath(), true, m_pSong->m_fMusicSampleStartSeconds, m_pSong->m_fMusicSampleLengthSeconds,
				PREFSMAN->m_bFadePreviewMusic ? 1.5f : 0.0f );
		}
		break;
	case MAIN_PREFERENCES:
		OpenPreferences();
		break;
	case MAIN_EXIT:
		// Practice has nothing to save; the other modes always ask.
		if( THEME->GetMetricI( "Common", "EditMode" ) == EDIT_MODE_PRACTICE )
			SCREENMAN->SendMessageToTopScreen( SM_DoExit );
		else
			SCREENMAN->Prompt( SM_DoSaveAndExit, "Do you want to save changes before exiting?", PROMPT_YES_NO_CANCEL, ANSWER_CANCEL );
		break;
	case MAIN_JUMP_TO_BEAT:
		m_bKeepBeatOnFocus = true;
		SCREENMAN->TextEntry( SM_BackFromGotoBeat, "Jump to beat", ssprintf( "%.3f", fBeat ), 10 );
		break;
	default:
		SCREENMAN->SystemMessage( ssprintf( "Main menu fall-through (%d)", iCode ) );
		break;
	}
}

// Returns true for a row it has dealt with. On false nothing was done, and the row is left to the
// caller.
bool ScreenEdit::HandleFeatureMenuRow( int iCode, const std::vector<int> &aiAnswers, bool bAllowUndo )
{
	switch( iCode )
	{
	case FEATURE_SAVE_LUA_BEATS: HandleMainMenuChoice( MAIN_SAVE_AREA_TO_LUA, {} ); return true;
	case FEATURE_SAVE_LUA_TIME: HandleMainMenuChoice( MAIN_SAVE_AREA_TO_LUA_TIME, {} ); return true;
	case FEATURE_SAVE_STEPS_TEXT: HandleMainMenuChoice( MAIN_SAVE_STEPS_TEXT, {} ); return true;
	case FEATURE_SAVE_BEATS_TEXT: HandleMainMenuChoice( MAIN_SAVE_BEATS_TEXT, {} ); return true;
	case FEATURE_EDIT_LABEL:
	{
		// The undo state is taken before the entry opens, while the labels are still unchanged.
		if( bAllowUndo )
			SaveUndo();
		CStdString sLabel;
		// An existing label on exactly this beat is offered for renaming; otherwise the entry
		// starts empty.
		for( const SongLabel &l: m_pSong->m_Labels )
			if( l.m_fBeat == GAMESTATE->m_fSongBeat )
			{
				sLabel = l.m_sName;
				break;
			}
		SCREENMAN->TextEntry( SM_BackFromEditLabel, "Enter Label/phase name", sLabel, 32 );
		return true;
	}
	case FEATURE_TOGGLE_COUPLES:
		PREFSMAN->m_bEditorCouplesMode.Set( Answer( aiAnswers, FEATURE_TOGGLE_COUPLES ) == 1 );
		PREFSMAN->SavePrefsToDisk();
		// Compared with the mode at the editor's start, not with the previous setting, so
		// switching back to the starting mode needs no reload.
		if( PREFSMAN->m_bEditorCouplesMode.Get() != m_bCouplesModeAtStart )
			ReloadEditor();
		return true;
	default:
		return false;
	}
}

// Takes the messages posted by menus and text entries when they are accepted. It returns true once
// a message is handled, even if the answer changed nothing, and false for a message it does not
// know.
bool ScreenEdit::HandleMenuAnswer( ScreenMessage sm )
{
	// Both references lead to statics shared by all menus and entries, so they hold the latest
	// answer and can change once another one opens.
	const std::vector<int> &aiAnswers = ScreenMiniMenu::s_viLastAnswers;
	const CStdString &sAnswer = ScreenTextEntry::s_sLastAnswer;
	const float fBeat = GAMESTATE->m_fSongBeat;
	if( sm == SM_BackFromStepsInformation )
	{
		MarkChanged();
		Steps *pSteps = EditedSteps();
		const int iDifficulty = Answer( aiAnswers, STEPS_DIFFICULTY );
		if( pSteps && iDifficulty >= 0 && iDifficulty < NUM_DIFFICULTIES )
			pSteps->SetDifficulty( (Difficulty) iDifficulty );
		// The last row code tells on which row the menu was accepted. Meter and description need a
		// second step: a text entry that posts no message and stores its result through the
		// callback.
		if( ScreenMiniMenu::s_iLastRowCode == STEPS_METER )
			SCREENMAN->TextEntry( SM_None, "Enter a new meter.", ssprintf( "%d", m_pSteps->GetOriginal()->GetMeter() ), 4, nullptr, SetMeter );
		else if( ScreenMiniMenu::s_iLastRowCode == STEPS_DESCRIPTION )
			SCREENMAN->TextEntry( SM_None, "Enter a description.", m_pSteps->GetDescription(),
				iDifficulty == DIFFICULTY_EDIT ? 12 : 255, nullptr, SetDescription );
	}
	else if( sm == SM_BackFromSongInformation )
	{
		MarkChanged();
		const int iRow = ScreenMiniMenu::s_iLastRowCode;
		// This has to come before the table lookup, since the version row's entry has a null name,
		// field and setter.
		if( iRow == SONG_INFO_VERSION_ROW )
			SCREENMAN->TextEntry( SM_None, "Edit VRNX version date requirement.\n(format = YYYYMMDD)",
				ssprintf( "%i", m_pSong->m_iRequiredVersionDate ), 8, nullptr, SetVersionDate );
		else if( iRow >= 0 && iRow < (int) ARRAYLEN( SONG_TEXT_ROWS ) )
		{
			const SongTextRow &r = SONG_TEXT_ROWS[iRow];
			SCREENMAN->TextEntry( SM_None, CStdString( "Edit " ) + r.szWhat + CONFIRM, m_pSong->*r.pField, 100, nullptr, r.pfnSet );
		}
		else
			SCREENMAN->SystemMessage( ssprintf( "Song info menu fall-through (%d)", iRow ) );
	}
	else if( sm == SM_BackFromBPMChange )
	{
		MarkChanged();
		const float fBPM = (float) ReadNumber( sAnswer );
		// 0 stands for an answer without a usable number, so typing "abc" leaves the tempo alone.
		// The invalid sound is played when the timing data refuses the value.
		if( fBPM != 0 && !m_pSong->m_Timing.SetBPMAtBeat( fBeat, fBPM ) )
			PlayInvalid();
	}
	else if( sm == SM_BackFromStopChange )
	{
		MarkChanged();
		const float fStop = (float) ReadNumber( sAnswer );
		if( fStop != 0 )
			m_pSong->m_Timing.SetStopAtBeat( fBeat, fStop );
	}
	else if( sm == SM_BackFromEditLabel )
	{
		// An empty answer leaves an existing label in place and does not mark the song as changed.
		if( sAnswer.empty() )
			return true;
		MarkChanged();
		std::vector<SongLabel> &v = m_pSong->m_Labels;
		// Removing the old label first keeps one label per beat. The new one is added at the end,
		// so the list is sorted afterwards.
		v.erase( std::remove_if( v.begin(), v.end(), [fBeat]( const SongLabel &l ) { return l.m_fBeat == fBeat; } ), v.end() );
		SongLabel l;
		l.m_fBeat = fBeat;
		l.m_sName = sAnswer;
		v.push_back( l );
		m_pSong->SortLabels();
	}
	else if( sm == SM_BackFromGotoBeat )
	{
		// ReadNumber is not used here because it would turn infinity into 0 and so jump to the
		// start. An empty answer also parses as 0, which is why it is tested separately below.
		const double t = strtod( sAnswer.c_str(), nullptr );
		if( t < 0 )
			SCREENMAN->SystemMessage( "Beat must be greater than or equal to 0" );
		// An answer that is no beat at all (not finite, past the last row
		// there can be) is ignored like an empty one.
		else if( !sAnswer.empty() && std::isfinite( t ) && t <= MAX_JUMP_BEAT )
		{
			const int iRow = BeatToNoteRow( (float) t );
			m_SnapMode = SNAP_NOTE_TYPE;
			// The snap follows the target, so that the grid is fine enough to reach the beat that
			// was asked for.
			m_SnapDisplay.SetNoteType( GetNoteType( iRow ) );
			SnapCursorToGrid();
			SetSnapModeLabels();
			// The smallest step is 1 row, which keeps the division below from dividing by zero.
			const int iStep = std::max( 1, (int) lround( NoteTypeToBeat( m_SnapDisplay.GetNoteType() ) * ROWS_PER_BEAT ) );
			// Rounds the target to the nearest grid row. With 48 rows per beat, beat 1.5 is row
			// 72; a step of 24 rows gives 3 steps and stays at row 72. The beat is set last, so
			// the target decides where the cursor ends up.
			GAMESTATE->m_fSongBeat = NoteRowToBeat( iStep * (int) lround( (double) iRow / iStep ) );
		}
	}
	else if( sm == SM_BackFromInsertAttack )
		m_fAttackDurationSeconds = (float) ReadNumber( ChoiceText( EditMenus::InsertAttack(), aiAnswers, 0 ) );
	else if( sm == SM_BackFromCourseModeMenu )
	{
		const int iChoice = Answer( aiAnswers, 0 );
		// Cleared first, so that "OFF" needs no further handling.
		m_pAttacksFromCourse = nullptr;
		if( iChoice != 0 )
		{
			const CStdString sName = ChoiceText( EditMenus::CourseDisplay(), aiAnswers, 0 );
			m_pAttacksFromCourse = SONGMAN ? SONGMAN->GetCourseFromName( sName ) : nullptr;
			// The names come from the course files; one that no longer leads
			// to its course (the library reloaded meanwhile) is no reason to
			// stop the editor and lose the chart.
			if( m_pAttacksFromCourse == nullptr )
				LOG->Warn( "The course \"%s\" was not found; no course modifiers are played", sName.c_str() );
		}
	}
	else if( sm == SM_BackFromPlayerOptions )
	{
		// The options are stored before they are read, so the copy below takes the ones just
		// chosen.
		GAMESTATE->StoreSelectedOptions();
		const PlayerOptions po = GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions;
		// The other players get player 1's options, both as the chosen and as the current ones.
		for( PlayerState *p: GAMESTATE->m_pPlayerState )
			if( p && p != GAMESTATE->m_pPlayerState[PLAYER_1] )
				p->m_PlayerOptions = p->m_CurrentPlayerOptions = po;
		if( SOUND )
			SOUND->StopMusic();
	}
	else if( sm == SM_BackFromSongOptions )
	{
		GAMESTATE->StoreSelectedOptions();
		if( SOUND )
			SOUND->StopMusic();
	}
	else if( sm == SM_BackFromBGChange )
		BackgroundChangeAnswer( aiAnswers );
	else if( sm == SM_BackFromPrefs )
		PreferencesAnswer( aiAnswers );
	else
		return false;
	return true;
}

// Replaces the change at the cursor's beat: the old one is taken out of the list, updated from the
// answers and added again. Removing a change is the same path without the last step.
void ScreenEdit::BackgroundChangeAnswer( const std::vector<int> &aiAnswers )
{
	MarkChanged();
	const MenuDef &def = EditMenus::BackgroundChange();
	const BackgroundLayer layer = (BackgroundLayer) clamp( m_iCurrentBGLayer, 0, 1 );
	const float fBeat = GAMESTATE->m_fSongBeat;
	std::vector<BackgroundChange> &v = m_pSong->GetBackgroundChanges( layer );
	BackgroundChange change;
	bool bFound = false;
	for( auto it = v.begin(); it != v.end(); ++it )
		if( it->m_fStartBeat == fBeat )
		{
			// Starting from a copy keeps whatever the change holds beyond the fields set below.
			change = *it;
			v.erase( it );
			bFound = true;
			break;
		}
	if( !bFound )
		change = BackgroundChange();
	change.m_fStartBeat = fBeat;
	// The choices are percentages, so "150%" is stored as 1.5.
	change.m_fRate = (float) ReadNumber( ChoiceText( def, aiAnswers, BG_RATE ) ) / 100;
	change.m_sTransition = ChoiceText( def, aiAnswers, BG_TRANSITION );
	change.m_def.m_sEffect = ChoiceText( def, aiAnswers, BG_EFFECT );
	change.m_def.m_sColor1 = ChoiceText( def, aiAnswers, BG_COLOR1 );
	change.m_def.m_sColor2 = ChoiceText( def, aiAnswers, BG_COLOR2 );
	// Finds a file name from the type row and, for types 0 to 6, from the list with that number.
	// It mirrors the way OpenBackgroundChange laid out the rows.
	auto File = [&]( int iTypeRow, int iFirstList ) {
		const int iType = Answer( aiAnswers, iTypeRow );
		if( iType >= 0 && iType < 7 )
			// An empty list leaves the name empty.
			return ChoiceText( def, aiAnswers, iFirstList + iType );
		// Stored as it is, so OpenBackgroundChange can recognise the type again by this text.
		if( iType == BG_TYPE_DYNAMIC_RANDOM )
			return CStdString( "-random-" );
		if( iType == BG_TYPE_BAKED_RANDOM )
		{
			// The movie is drawn now and its name stored, so the change later looks like any other
			// with a fixed file. Without movies the name stays empty.
			std::vector<CStdString> vsPaths, vsNames;
			GetGlobalRandomMovies( m_pSong, "", vsPaths, vsNames, true, true );
			return vsNames.empty() ? CStdString() : vsNames[g_RandomNumberGenerator( (int) vsNames.size() )];
		}
		ASSERT_M( iType == BG_TYPE_NONE, ssprintf( "File type %d", iType ) );
		return CStdString();
	};
	change.m_def.m_sFile1 = File( BG_FILE1_TYPE, BG_FILE1_FIRST_LIST );
	change.m_def.m_sFile2 = File( BG_FILE2_TYPE, BG_FILE2_FIRST_LIST );
	// The old change is already out of the list, so skipping this deletes it. That happens on the
	// remove row and also when the first file is empty, whatever the second one is.
	if( ScreenMiniMenu::s_iLastRowCode != BG_REMOVE && !change.m_def.m_sFile1.empty() )
		m_pSong->AddBackgroundChange( layer, change );
	// Marks that no layer is being edited; OpenBackgroundChange turns it back into layer 0.
	m_iCurrentBGLayer = 3;
}

void ScreenEdit::PreferencesAnswer( const std::vector<int> &aiAnswers )
{
	// The order must match the menu rows and the array in OpenPreferences, with the null again
	// standing for the autosave row.
	Preference<bool> *apBools[] = { &PREFSMAN->m_bEditorShowBGChangesPlay, &PREFSMAN->m_bEditorShowMeasureLinesPlay,
		&PREFSMAN->m_bEditorShowPlayer2Play, &PREFSMAN->m_bLogDebugStuff, &PREFSMAN->m_bEditorSaveOlds, &PREFSMAN->m_bEditorSaveDWIs,
		nullptr, &PREFSMAN->m_bEditorAutoSaveToNewFile, &PREFSMAN->m_bEditorShowCurBeatTimeAttackList,
		&PREFSMAN->m_bEditorShowSongTitle, &PREFSMAN->m_bEditorCouplesMode };
	for( int i = 0; i < (int) ARRAYLEN( apBools ); ++i )
	{
		if( apBools[i] )
		{
			apBools[i]->Set( Answer( aiAnswers, i ) == 1 );
			continue;
		}
		// The choice is the number of minutes: 5 gives an interval of 300 seconds, and 0 gives -1
		// instead of an interval. The countdown restarts at once with the new value.
		const int iMinutes = clamp( Answer( aiAnswers, i ), 0, 5 );
		PREFSMAN->m_iEditorAutoSave.Set( iMinutes );
		m_fAutoSaveInterval = iMinutes == 0 ? -1.0f : iMinutes * 60.0f;
		m_fAutoSaveCountdown = m_fAutoSaveInterval;
	}
	// The preferences are written before a possible reload, which replaces this screen.
	PREFSMAN->SavePrefsToDisk();
	if( PREFSMAN->m_bEditorCouplesMode.Get() != m_bCouplesModeAtStart )
		ReloadEditor();
}
