/*
 * Checks the editor's area, feature and information menus: what their answers do to notes, timing
 * and markers, and which rows they show or enable. Start opens the editor and empties its chart,
 * Tap writes notes straight into it, and Area passes an answer to the editor without opening the
 * menu. Tests of the menus themselves open them by key and read the rows the editor recorded.
 * Positions are in rows, 48 to a beat, and the song runs at 120 BPM, so a beat lasts half a
 * second.
 */
#include "core/global.h"
#include "EditorHarness.h"
#include "charts/TimingData.h"
#include "core/Sanitizers.h"
#include "editor/EditMenus.h"
#include "engine/ScreenPrompt.h"
#include "songs/BackgroundChange.h"
#include "songs/SongManager.h"
#include <gtest/gtest.h>
#ifdef TREVALION_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
std::string Charts( const std::vector<std::string> &asExtra = {} )
{
	// Four measures with a single note at the start of the last, which is row 3 * 4 * 48 = 576.
	const std::string s = "0000 0000 0000 0000 , 0000 0000 0000 0000 , 0000 0000 0000 0000 , 1000 0000 0000 0000";
	std::vector<std::string> v = { "Beginner:demo:" + s, "Easy:demo:" + s, "Medium:demo:" + s };
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return EditorHarness::SmallSong( v );
}

struct EditorAreaTest: public ::testing::Test
{
	std::unique_ptr<EditorHarness> h;
	void Start( int iEditMode = 2, Difficulty dc = DIFFICULTY_EASY, const std::vector<std::string> &asPrefs = {} )
	{
		h.reset( new EditorHarness( iEditMode, {}, asPrefs ) );
		ASSERT_TRUE( h->LoadJX( Charts( { "Edit:mine:0000 0000 0000 0000 , 1000 0000 0000 0000" } ) ) );
		h->Open( dc );
		ASSERT_NE( h->Edit(), nullptr );
		// With the loaded notes gone, the expected lists hold only what a test has put in.
		h->Edit()->GetNoteDataForEdit().ClearAll();
	}
	NoteData &Chart() { return h->Edit()->GetNoteDataForEdit(); }
	// Writes past the editor's commands, so it leaves no undo step and meets no limit check.
	void Tap( int iRow, int iTrack = 0 ) { Chart().SetTapNote( iTrack, iRow, TAP_ORIGINAL_TAP ); }
	// An area-menu answer as the menu gives it: one choice per row.
	void Area( int iCode, int iChoice = 0 )
	{
		// The list needs an entry for every row of the menu, since the handler gets all choices
		// along with the chosen code.
		std::vector<int> v( NUM_AREA_MENU_CHOICES, 0 );
		v[iCode] = iChoice;
		h->Edit()->HandleAreaMenuChoice( iCode, v, true );
	}
	// Needs at least one menu opened since the editor started. The reference is to the newest
	// entry.
	const ScreenEdit::OpenedMenu &LastMenu() { return h->Edit()->GetMenusOpened().back(); }
	std::vector<std::string> EnabledRows()
	{
		std::vector<std::string> v;
		for( size_t i = 0; i < LastMenu().asRows.size(); ++i )
			if( LastMenu().abEnabled[i] )
				v.push_back( LastMenu().asRows[i] );
		return v;
	}
	TimingData &Timing() { return h->GetSong().m_Timing; }
};

TEST_F( EditorAreaTest, TempoExpandScalesNotesTimingAndMarkersAndUndoRestoresOnlyTheNotes )
{
	Start();
	Tap( 0 );
	Tap( 48, 1 );
	Tap( 144, 2 );
	h->Edit()->SetMarkers( 0, 96 );
	// Choice 5 doubles the area: row 48 moves to 96, the end marker from 96 to 192, and the note
	// at 144, behind the area, shifts by the 96 added rows to 240. The tempo doubles up to beat 4,
	// so the area still lasts one second.
	Area( AREA_TEMPO, 5 );
	EXPECT_EQ( h->Notes(), "0 0 tap\n96 1 tap\n240 2 tap\n" );
	EXPECT_EQ( h->Edit()->GetEndMarker(), 192 );
	EXPECT_FLOAT_EQ( Timing().GetBPMAtBeat( 0 ), 240 );
	EXPECT_FLOAT_EQ( Timing().GetBPMAtBeat( 4 ), 120 );
	h->Tap( 'u' );
	EXPECT_EQ( h->Notes(), "0 0 tap\n48 1 tap\n144 2 tap\n" );
	// One undo brings all three notes back, and then there is nothing left to undo.
	h->Tap( 'u' );
	EXPECT_EQ( h->Message(), "Can't undo - no undo data." );
	EXPECT_EQ( h->SoundCount( "invalid" ), 1 );
}

TEST_F( EditorAreaTest, PausesAndBeatsConvertIntoEachOther )
{
	Start();
	Tap( 96 );
	Timing().SetStopAtBeat( 1, 0.5f );
	h->SetBeat( 1 );
	// A stop of 0.5 seconds is one beat at 120 BPM, so 48 rows are inserted and the note moves
	// from 96 to 144. The reverse turns rows 48 to 96 into a stop at row 48 and clears the
	// markers, which read -1.
	Area( AREA_CONVERT_PAUSE_TO_BEAT );
	EXPECT_TRUE( Timing().m_StopSegments.empty() );
	EXPECT_EQ( h->Notes(), "144 0 tap\n" );

	h->Edit()->SetMarkers( 48, 96 );
	Area( AREA_CONVERT_BEAT_TO_PAUSE );
	EXPECT_EQ( h->Notes(), "96 0 tap\n" );
	ASSERT_EQ( Timing().m_StopSegments.size(), 1u );
	EXPECT_EQ( Timing().m_StopSegments[0].m_iStartRow, 48 );
	EXPECT_NEAR( Timing().m_StopSegments[0].m_fStopSeconds, 0.5f, 1e-4 );
	EXPECT_EQ( h->Edit()->GetEndMarker(), -1 );
}

TEST_F( EditorAreaTest, BeatKeysWorkWithoutAnAreaAndCouplesConversionIsIdempotent )
{
	Start();
	Tap( 96 );
	h->SetBeat( 1 );
	h->Tap( KB_INSERT );
	EXPECT_EQ( h->Notes(), "144 0 tap\n" );
	h->Tap( KB_DEL );
	EXPECT_EQ( h->Notes(), "96 0 tap\n" );
	EXPECT_EQ( h->SoundCount( "invalid" ), 2 ) << "the beat keys answer with the invalid sound";

	// A note one row after the other gives two stops of one row's length, 0.5 / 48 seconds. The
	// first is negative and the second positive, so together they add no time. Converting again
	// must find nothing more to add.
	Tap( 97, 1 );
	h->Edit()->HandleFeatureMenuChoice( FEATURE_COUPLES_CONVERSION, {}, true );
	const std::vector<StopSegment> once = Timing().m_StopSegments;
	ASSERT_EQ( once.size(), 2u );
	EXPECT_EQ( once[0].m_iStartRow, 96 );
	EXPECT_NEAR( once[0].m_fStopSeconds, -0.5f / 48, 1e-6 );
	EXPECT_NEAR( once[1].m_fStopSeconds, 0.5f / 48, 1e-6 );
	h->Edit()->HandleFeatureMenuChoice( FEATURE_COUPLES_CONVERSION, {}, true );
	EXPECT_EQ( Timing().m_StopSegments, once );
}

TEST_F( EditorAreaTest, ChangesPastTheEndOfAnEditOrOverTheMeasureLimitAreRevertedWithAPrompt )
{
	Start( 1, DIFFICULTY_EDIT );
	Tap( 0 );
	h->Edit()->SetMarkers( 0, 48 );
	Area( AREA_COPY );
	// Beat 20 lies past the end allowed for an edit. The paste is taken back whole and its undo
	// step is dropped too.
	h->SetBeat( 20 );
	Area( AREA_PASTE_AT_CURRENT_BEAT );
	EXPECT_EQ( h->Notes(), "0 0 tap\n" );
	EXPECT_FALSE( h->Edit()->HasUndo() );
	h->Frames( 30 );
	EXPECT_EQ( h->Top(), "ScreenPrompt" );
	h->Menu( MENU_BUTTON_START, 60 );
	ASSERT_EQ( h->Top(), "ScreenEdit" );

	// No steps type reaches 9000 cells in a measure: a lower limit shows it.
	const int iOld = ScreenEdit::MaxNotesPerMeasure();
	// The limit is returned by reference and shared by all editors, so the old value goes back
	// right after the key press, before anything is checked.
	ScreenEdit::MaxNotesPerMeasure() = 3;
	h->SetBeat( 0 );
	Tap( 12, 1 );
	Tap( 24, 2 );
	h->Tap( '4' );
	ScreenEdit::MaxNotesPerMeasure() = iOld;
	EXPECT_EQ( h->Notes(), "0 0 tap\n12 1 tap\n24 2 tap\n" );
	EXPECT_FALSE( h->Edit()->HasUndo() );
	h->Frames( 5 );
	EXPECT_EQ( h->Top(), "ScreenPrompt" );
}

TEST_F( EditorAreaTest, MainMenuRowsFollowTheEditMode )
{
	const std::vector<std::string> asMode0 = { "Play Whole Song", "Play Current Beat to End", "Player Options", "Song Options",
		"Edit Steps Information", "Exit" };
	for( int iMode: { 0, 1 } )
	{
		Start( iMode );
		h->Tap( KB_ESC );
		h->Frames( 20 );
		EXPECT_EQ( h->Top(), "ScreenMiniMenuMainMenu" );
		std::vector<std::string> asExpect = asMode0;
		// Mode 1 adds three rows behind the two play rows, at index 2.
		if( iMode == 1 )
			asExpect.insert( asExpect.begin() + 2, { "Save", "Save Area to Lua", "Revert to Last Save" } );
		EXPECT_EQ( std::vector<std::string>( LastMenu().asRows.begin(), LastMenu().asRows.end() ), asExpect ) << iMode;
		// Start creates its harness before releasing the old one, so the first engine has to be
		// gone before the next round.
		h.reset();
	}
}

TEST_F( EditorAreaTest, StepsInformationShowsTenRowsBelowFullModeAndIsRebuiltEachTime )
{
	for( int iMode: { 0, 1 } )
	{
		Start( iMode );
		// The choices of both openings are collected. If the menu appended to its rows instead of
		// rebuilding them, the second list would be longer.
		std::vector<std::vector<CStdString>> aChoices;
		for( int iTimes = 0; iTimes < 2; ++iTimes )
		{
			h->Tap( KB_ESC );
			h->Frames( 20 );
			h->Choose( MAIN_EDIT_STEPS_INFORMATION );
			ASSERT_EQ( h->Top(), "ScreenMiniMenuStepsInformation" ) << iMode;
			const ScreenEdit::OpenedMenu &m = LastMenu();
			ASSERT_EQ( m.asRows.size(), 10u );
			EXPECT_FALSE( m.abEnabled[STEPS_DIFFICULTY] );
			EXPECT_FALSE( m.abEnabled[STEPS_DESCRIPTION] );
			EXPECT_EQ( m.abEnabled[STEPS_METER], iMode == 1 );
			std::vector<CStdString> v;
			for( const MenuRowDef &r: EditMenus::StepsInformation().rows )
				v.insert( v.end(), r.choices.begin(), r.choices.end() );
			aChoices.push_back( v );
			h->Menu( MENU_BUTTON_BACK );
		}
		EXPECT_EQ( aChoices[0], aChoices[1] );
		EXPECT_EQ( EditMenus::StepsInformation().rows[STEPS_METER].choices, std::vector<CStdString>{ "3" } );
		EXPECT_EQ( EditMenus::StepsInformation().rows[STEPS_PREDICTED_METER].choices, std::vector<CStdString>{ "3.00" } );
		h.reset();
	}
}

TEST_F( EditorAreaTest, AreaMenuWithoutAreaOrClipboardEnablesOnlyTheCursorOperations )
{
	Start( 2 );
	h->Tap( KB_ENTER );
	h->Frames( 20 );
	EXPECT_EQ( EnabledRows(), ( std::vector<std::string>{ "Insert beat and shift down", "Delete beat and shift up",
		"Shift pauses and BPM changes down", "Shift pauses and BPM changes up", "Convert pause to beats" } ) );
	h->Menu( MENU_BUTTON_BACK );
	// Adding a note creates an undo step, which enables the Undo row.
	h->Tap( '1' );
	h->Tap( KB_ENTER );
	h->Frames( 20 );
	EXPECT_EQ( EnabledRows().back(), "Undo" );
}

// With the feature menu stacked on the editor, every block the engine made
// (the overlay screens' texts among them) is still reached from what it
// holds, as the leak checker sees it while the engine runs; shut down with
// the menu open, nothing is left behind.
TEST_F( EditorAreaTest, NothingIsLostWithTheFeatureMenuOpenOrAtShutdown )
{
#ifndef TREVALION_ASAN
	GTEST_SKIP() << "no leak checker in this build";
#else
	Start( 2 );
	h->Tap( 'f' );
	h->Frames( 20 );
	ASSERT_NE( h->Top(), "ScreenEdit" );
	ASSERT_EQ( LastMenu().asRows.front(), "Save Area to Lua (Beats)" );
	// The recoverable check reports leaks through its return value and lets the process go on, so
	// it can run again after the shutdown.
	EXPECT_EQ( __lsan_do_recoverable_leak_check(), 0 );
	h.reset();
	EXPECT_EQ( __lsan_do_recoverable_leak_check(), 0 );
#endif
}

TEST_F( EditorAreaTest, BackgroundChangeMenuFallsBackForUnknownFilesAndColours )
{
	Start( 2 );
	// The file is in none of the lists and the colour is not among the choices, so the menu shows
	// type none with all seven file lists disabled, and the first colour. The change itself
	// exists, so it can still be removed.
	BackgroundChange c( 0, "not-in-any-list.png" );
	c.m_def.m_sColor1 = "0.3,0.3,0.3,1";
	h->GetSong().AddBackgroundChange( BACKGROUND_LAYER_1, c );
	h->Tap( 'b' );
	h->Frames( 20 );
	ASSERT_EQ( h->Top(), "ScreenMiniMenuBackgroundChange" );
	const MenuDef &def = EditMenus::BackgroundChange();
	EXPECT_EQ( def.rows[BG_FILE1_TYPE].iDefaultChoice, BG_TYPE_NONE );
	for( int k = 0; k < 7; ++k )
		EXPECT_FALSE( LastMenu().abEnabled[BG_FILE1_FIRST_LIST + k] ) << k;
	EXPECT_EQ( def.rows[BG_COLOR1].iDefaultChoice, 0 );
	EXPECT_EQ( def.rows[BG_RATE].iDefaultChoice, 10 );
	EXPECT_TRUE( LastMenu().abEnabled[BG_REMOVE] );
	EXPECT_EQ( def.rows[BG_LAYER].choices, std::vector<CStdString>{ "0" } );
}

TEST_F( EditorAreaTest, CourseDisplayOffersOffAndAnOutOfRangeAutosaveReadsAsOff )
{
	h.reset( new EditorHarness( 2, {}, { "EditorAutoSave=9" } ) );
	ASSERT_TRUE( h->LoadJX( Charts() ) );
	{
		// The capture is in place only while the editor opens, where the warning must appear
		// exactly once. The interval then reads -1, which means off.
		LogCapture log;
		h->Open( DIFFICULTY_EASY );
		EXPECT_EQ( log.Count( "EditorAutoSave 9 is not 0 to 5 minutes" ), 1 );
	}
	EXPECT_EQ( h->Edit()->GetAutoSaveInterval(), -1 );
	h->Tap( 'c' );
	h->Frames( 20 );
	EXPECT_EQ( h->Top(), "ScreenMiniMenuCourseDisplay" );
	EXPECT_EQ( EditMenus::CourseDisplay().rows[0].choices, std::vector<CStdString>{ "OFF" } );
}

TEST_F( EditorAreaTest, HelpPagesAndTheSelfRepeatingPanelRefresh )
{
	Start( 2 );
	const CStdString &s = EditMenus::HelpText();
	EXPECT_EQ( std::count( s.begin(), s.end(), '\n' ), 20 );
	EXPECT_EQ( s.substr( 0, 25 ), "Up/Down:\n     change beat" );
	EXPECT_EQ( h->Edit()->GetInputTips().GetText(), s );

	const int iBefore = h->Edit()->GetTimesTextInfoUpdated();
	// About one refresh in six frames. The tolerance of one allows for where in its period the
	// count begins.
	h->Frames( 60 );
	EXPECT_NEAR( h->Edit()->GetTimesTextInfoUpdated() - iBefore, 10, 1 );

	h->Tap( KB_F1 );
	h->Frames( 20 );
	EXPECT_EQ( LastMenu().asRows[0], "Next Page!" );
	h->Menu( MENU_BUTTON_START );
	h->Frames( 20 );
	EXPECT_EQ( h->Top(), "ScreenMiniMenuEditHelp" );
	EXPECT_EQ( LastMenu().asRows[0], "Leave Help Menu" );
	// Leaving the help with Back must play no sound, so the total stays the same.
	const size_t iSounds = h->NumSounds();
	h->Menu( MENU_BUTTON_BACK );
	EXPECT_EQ( h->Top(), "ScreenEdit" );
	EXPECT_EQ( h->NumSounds(), iSounds );
}
}

namespace
{
// Courses of the library that name the song in a fixed entry are offered;
// one that reaches it only through a group entry is not.
TEST( EditorCourses, CourseDisplayListsCoursesWithAFixedEntryOfTheSong )
{
	EditorHarness h( 2 );
	TestDir courses;
	// The song is the second entry here, so its position in the course does not matter. The other
	// course reaches it only through the whole group.
	courses.WriteFile( "Walk.crs", "#COURSE:Walk Course;\n#SONG:Trevalion Demos/Neon Stride:Easy;\n#SONG:Trevalion Demos/Sunrise Walk:Easy;\n" );
	courses.WriteFile( "Group.crs", "#COURSE:Group Course;\n#SONG:Trevalion Demos/*:Easy;\n" );
	FILEMAN->Mount( "dir", courses.HostPath(), "/Courses/" );
	// The engine has already loaded its courses, so they are dropped and read again once the
	// folder is mounted.
	SONGMAN->FreeCourses();
	SONGMAN->InitCoursesFromDisk( nullptr );
	h.OpenSong( SONGMAN->FindSong( "Trevalion Demos", "Sunrise Walk" ), DIFFICULTY_EASY );
	ASSERT_NE( h.Edit(), nullptr );
	h.Tap( 'c' );
	h.Frames( 20 );
	EXPECT_EQ( h.Top(), "ScreenMiniMenuCourseDisplay" );
	// The bundled demo course plays Sunrise Walk too.
	EXPECT_EQ( EditMenus::CourseDisplay().rows[0].choices, ( std::vector<CStdString>{ "OFF", "Walk Course", "Demo Tour" } ) );
	h.Menu( MENU_BUTTON_BACK );
}
}
