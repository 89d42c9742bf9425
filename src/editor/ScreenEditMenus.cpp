// ScreenEdit: bringing the menu tables up to date just before they open.

#include "core/global.h"
#include "editor/ScreenEdit.h"
#include "editor/EditMenus.h"
#include "charts/NoteDataUtil.h"
#include "charts/RadarValues.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "songs/BackgroundChange.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "themes/ThemeManager.h"

namespace
{
void OneChoice( MenuDef &def, int iRow, const CStdString &s )
{
	def.rows[iRow].choices = { s };
	def.rows[iRow].iDefaultChoice = 0;
}

// The first choice equal to the text, else the first.
bool SelectIfPresent( MenuRowDef &row, const CStdString &s )
{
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

void ScreenEdit::OpenMenu( MenuDef &def, ScreenMessage smOK )
{
	const int iEditMode = THEME->GetMetricI( "Common", "EditMode" );
	OpenedMenu m;
	m.sName = def.sClassName;
	for( const MenuRowDef &r: def.rows )
		if( r.emShowIn <= iEditMode )
		{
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
	EditMenus::FindRow( def, MAIN_SAVE_AREA_TO_LUA )->bEnabled = AreaMarked();
	OpenMenu( def, SM_BackFromMainMenu );
}

void ScreenEdit::OpenAreaMenu()
{
	MenuDef &def = EditMenus::AreaMenu();
	const bool bArea = AreaMarked();
	const bool bClip = !m_Clipboard.IsEmpty();
	for( int i: { AREA_CUT, AREA_COPY, AREA_CLEAR, AREA_QUANTIZE, AREA_TURN, AREA_TRANSFORM, AREA_ALTER, AREA_TEMPO, AREA_PLAY,
		AREA_RECORD, AREA_CONVERT_BEAT_TO_PAUSE } )
		def.rows[i].bEnabled = bArea;
	def.rows[AREA_PASTE_AT_CURRENT_BEAT].bEnabled = bClip;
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
	diff.choices.clear();
	for( int d = 0; d < NUM_DIFFICULTIES; ++d )
		diff.choices.push_back( DifficultyToThemedString( (Difficulty) d ) );
	diff.iDefaultChoice = clamp( (int) pSteps->GetDifficulty(), 0, NUM_DIFFICULTIES - 1 );
	diff.bEnabled = iEditMode >= EDIT_MODE_FULL;
	OneChoice( def, STEPS_METER, ssprintf( "%d", pSteps->GetMeter() ) );
	def.rows[STEPS_METER].bEnabled = iEditMode >= EDIT_MODE_HOME;
	OneChoice( def, STEPS_DESCRIPTION, pSteps->GetDescription() );
	def.rows[STEPS_DESCRIPTION].bEnabled = iEditMode >= EDIT_MODE_FULL;
	// No meter predictor exists: the meter itself stands in.
	OneChoice( def, STEPS_PREDICTED_METER, ssprintf( "%.2f", (float) pSteps->GetMeter() ) );
	const NoteData &nd = m_NoteDataEdit;
	OneChoice( def, STEPS_TAPS, ssprintf( "%d", nd.GetNumTapNotes( 0, MAX_NOTE_ROW ) ) );
	OneChoice( def, STEPS_JUMPS, ssprintf( "%d", nd.GetNumRowsWithSimultaneousTaps( 2, 0, MAX_NOTE_ROW ) ) );
	OneChoice( def, STEPS_HANDS, ssprintf( "%d", nd.GetNumRowsWithSimultaneousTaps( 3, 0, MAX_NOTE_ROW ) ) );
	OneChoice( def, STEPS_QUADS, ssprintf( "%d", nd.GetNumRowsWithSimultaneousTaps( 4, 0, MAX_NOTE_ROW ) ) );
	OneChoice( def, STEPS_HOLDS, ssprintf( "%d", nd.GetNumHoldNotes( 0, MAX_NOTE_ROW ) ) );
	OneChoice( def, STEPS_MINES, ssprintf( "%d", nd.GetNumMines( 0, MAX_NOTE_ROW ) ) );
	RadarValues rv;
	NoteDataUtil::CalculateRadarValues( nd, m_pSong->GetMusicLengthSeconds(), rv );
	const RadarCategory CATS[] = { RADAR_STREAM, RADAR_VOLTAGE, RADAR_AIR, RADAR_FREEZE, RADAR_CHAOS };
	for( int i = 0; i < 5; ++i )
		OneChoice( def, STEPS_STREAM + i, ssprintf( "%.2f", rv[CATS[i]] ) );
	OpenMenu( def, SM_BackFromStepsInformation );
}

void ScreenEdit::OpenBackgroundChange()
{
	MenuDef &def = EditMenus::BackgroundChange();
	if( m_iCurrentBGLayer == 3 )
		m_iCurrentBGLayer = 0;
	OneChoice( def, BG_LAYER, ssprintf( "%d", m_iCurrentBGLayer ) );

	std::vector<CStdString> vsPaths, vsNames;
	GetBackgroundTransitions( "", vsPaths, vsNames );
	vsNames.insert( vsNames.begin(), "" );
	def.rows[BG_TRANSITION].choices = vsNames;
	GetBackgroundEffects( "", vsPaths, vsNames );
	vsNames.insert( vsNames.begin(), "" );
	def.rows[BG_EFFECT].choices = vsNames;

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
		def.rows[BG_FILE1_FIRST_LIST + k].choices = aLists[k];
		def.rows[BG_FILE2_FIRST_LIST + k].choices = aLists[k];
	}
	for( int i: { (int) BG_TRANSITION, (int) BG_EFFECT } )
		def.rows[i].bEnabled = !def.rows[i].choices.empty();

	const std::vector<BackgroundChange> &v = m_pSong->GetBackgroundChanges( (BackgroundLayer) m_iCurrentBGLayer );
	BackgroundChange change;
	change.m_fRate = 1;
	bool bExists = false;
	for( const BackgroundChange &c: v )
		if( c.m_fStartBeat == GAMESTATE->m_fSongBeat )
		{
			change = c;
			bExists = true;
			break;
		}
	def.rows[BG_REMOVE].bEnabled = bExists;
	SelectIfPresent( def.rows[BG_RATE], ssprintf( "%2.0f%%", change.m_fRate * 100 ) );
	SelectIfPresent( def.rows[BG_TRANSITION], change.m_sTransition );
	SelectIfPresent( def.rows[BG_EFFECT], change.m_def.m_sEffect );
	SelectIfPresent( def.rows[BG_COLOR1], change.m_def.m_sColor1 );
	SelectIfPresent( def.rows[BG_COLOR2], change.m_def.m_sColor2 );
	const struct { int iTypeRow; const CStdString &sFile; } sides[] = { { BG_FILE1_TYPE, change.m_def.m_sFile1 },
		{ BG_FILE2_TYPE, change.m_def.m_sFile2 } };
	for( const auto &side: sides )
	{
		MenuRowDef &type = def.rows[side.iTypeRow];
		type.iDefaultChoice = side.sFile == "-random-" ? BG_TYPE_DYNAMIC_RANDOM : BG_TYPE_NONE;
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
	row.choices = { "OFF" };
	row.iDefaultChoice = 0;
	std::vector<Course *> vpCourses;
	if( SONGMAN )
		SONGMAN->GetAllCourses( vpCourses, false );
	for( const Course *pCourse: vpCourses )
	{
		if( pCourse->FindFixedEntry( m_pSong ) == nullptr )
			continue;
		if( pCourse == m_pAttacksFromCourse )
			row.iDefaultChoice = (int) row.choices.size();
		row.choices.push_back( pCourse->GetDisplayFullTitle() );
	}
	OpenMenu( def, SM_BackFromCourseModeMenu );
}
