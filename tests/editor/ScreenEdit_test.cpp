/*
 * Drives the chart editor with simulated key presses and checks the cursor, notes, markers,
 * timing, messages and sounds that follow. The fixture's Start loads a small song, opens one chart
 * and empties it; the transition test and the demo song test set up a harness themselves. Notes
 * are placed by key or straight into the edited note data, then read back as text, one line a
 * note: row, track, kind and, for a hold or roll, the end row. Rows count 48 to a beat. Order
 * matters inside a test, since cursor, markers, undo and sound counts carry over from step to
 * step.
 */
#include "core/global.h"
#include "EditorHarness.h"
#include "charts/TimingData.h"
#include "config/PrefsManager.h"
#include <gtest/gtest.h>

namespace
{
// Four beats of empty rows per measure.
const char *const EMPTY_MEASURE = "0000 0000 0000 0000";

// Joins n - 1 empty measures and sLast with commas, so sLast is the n-th measure; with n of 1 or
// less only sLast comes back.
std::string Measures( int n, const std::string &sLast = "0000 0000 0000 0000" )
{
	std::string s;
	for( int i = 0; i < n - 1; ++i )
		s += std::string( EMPTY_MEASURE ) + " , ";
	return s + sLast;
}

// A 120 BPM song whose charts end on beat 12 (a tap there).
std::string ThreeCharts()
{
	// Three empty measures take up beats 0 to 11, so the first row of the fourth lies on beat 12.
	const std::string sNotes = Measures( 3 ) + " , 1000 0000 0000 0000";
	return EditorHarness::SmallSong( { "Beginner:demo:" + sNotes, "Easy:demo:" + sNotes, "Medium:demo:" + sNotes } );
}

struct EditorTest: public ::testing::Test
{
	// Null until Start or the test itself sets it; gtest makes a new fixture object for each test,
	// so no editor state passes between tests.
	std::unique_ptr<EditorHarness> h;
	void Start( int iEditMode = 2, Difficulty dc = DIFFICULTY_EASY, const std::vector<std::string> &asPrefs = {} )
	{
		h.reset( new EditorHarness( iEditMode, {}, asPrefs ) );
		ASSERT_TRUE( h->LoadJX( ThreeCharts() ) );
		h->Open( dc );
		ASSERT_NE( h->Edit(), nullptr );
		// Removes the beat 12 tap from the edited notes, so the expected note strings hold just
		// what the test places. The song's last beat remains 12, which the cursor limits rely on.
		h->Edit()->GetNoteDataForEdit().ClearAll();
	}
};

TEST_F( EditorTest, CursorStopsAMeasurePastTheSongBelowFullEditModeAndAtTheChartsLastNote )
{
	Start( 1 );
	ASSERT_FLOAT_EQ( h->GetSong().m_fLastBeat, 12 );
	// Each press moves a measure of 4 beats: four of them reach 16, which is the song's last beat
	// 12 plus one measure.
	for( int i = 0; i < 4; ++i )
		h->Tap( KB_PGDN );
	EXPECT_FLOAT_EQ( h->Beat(), 16 );
	const size_t iSounds = h->NumSounds();
	h->Tap( KB_PGDN );
	EXPECT_FLOAT_EQ( h->Beat(), 16 );
	EXPECT_EQ( h->NumSounds(), iSounds ) << "no line sound when the cursor cannot move";

	// A note beyond the limit of 16 extends the range, but only up to the note: Page Down at 24
	// does not go on to 28.
	h->Edit()->GetNoteDataForEdit().SetTapNote( 0, BeatToNoteRow( 24 ), TAP_ORIGINAL_TAP );
	h->Tap( KB_END );
	EXPECT_FLOAT_EQ( h->Beat(), 24 );
	h->Tap( KB_PGDN );
	EXPECT_FLOAT_EQ( h->Beat(), 24 );
}

TEST_F( EditorTest, FullEditModeMovesPastTheSongAndUpAtBeatZeroIsSilent )
{
	// The same song as in mode 1, but the fifth press now passes 16 and reaches 20.
	Start( 2 );
	for( int i = 0; i < 5; ++i )
		h->Tap( KB_PGDN );
	EXPECT_FLOAT_EQ( h->Beat(), 20 );
	h->Tap( KB_HOME );
	const size_t iSounds = h->NumSounds();
	h->Tap( KB_UP );
	EXPECT_FLOAT_EQ( h->Beat(), 0 );
	EXPECT_EQ( h->NumSounds(), iSounds );
}

TEST_F( EditorTest, KeysDuringTheInTransitionDoNothingAndACancelledMenuKeepsTheCursor )
{
	// Start is not used here because the screen must still be in its transition when the first
	// keys arrive. The chart thus keeps its tap, so the notes are compared with sBefore and not
	// with an empty string.
	h.reset( new EditorHarness( 2 ) );
	ASSERT_TRUE( h->LoadJX( ThreeCharts() ) );
	h->Open( DIFFICULTY_EASY, STEPS_TYPE_DANCE_SINGLE, 0 );
	ASSERT_NE( h->Edit(), nullptr );
	ASSERT_TRUE( h->Edit()->IsTransitioning() );
	const std::string sBefore = h->Notes();
	h->Tap( '1' );
	h->Tap( KB_DOWN );
	EXPECT_EQ( h->Notes(), sBefore );
	EXPECT_FLOAT_EQ( h->Beat(), 0 );
	// Lets the transition finish, or the Enter below would be ignored like the keys before it.
	h->Frames( 60 );

	h->SetBeat( 3 );
	h->Tap( KB_ENTER );
	h->Frames( 20 );
	ASSERT_EQ( h->Top(), "ScreenMiniMenuAreaMenu" );
	h->Menu( MENU_BUTTON_BACK );
	EXPECT_EQ( h->Top(), "ScreenEdit" );
	EXPECT_FLOAT_EQ( h->Beat(), 3 );
}

TEST_F( EditorTest, HoldingAColumnWhileMovingDrawsAHoldOrWithLeftShiftARollAndTheArea )
{
	Start();
	h->Tap( KB_RIGHT );
	h->Tap( KB_RIGHT );
	h->Tap( KB_RIGHT );
	ASSERT_EQ( h->Edit()->GetSnapNoteType(), NOTE_TYPE_16TH );
	// The column key stays down while the cursor moves four 16ths of 12 rows, so the hold runs
	// from row 0 to row 48. Without Shift the markers stay unset, which is -1.
	h->Hold( '1', true );
	for( int i = 0; i < 4; ++i )
		h->Tap( KB_DOWN );
	h->Hold( '1', false );
	EXPECT_EQ( h->Notes(), "0 0 hold 48\n" );
	EXPECT_EQ( h->Edit()->GetBeginMarker(), -1 );

	h->Edit()->GetNoteDataForEdit().ClearAll();
	h->Tap( KB_HOME );
	h->Hold( KB_LSHIFT, true );
	h->Hold( '1', true );
	for( int i = 0; i < 4; ++i )
		h->Tap( KB_DOWN );
	h->Hold( '1', false );
	h->Hold( KB_LSHIFT, false );
	EXPECT_EQ( h->Notes(), "0 0 roll 48\n" );
	EXPECT_EQ( h->Edit()->GetBeginMarker(), 0 );
	EXPECT_EQ( h->Edit()->GetEndMarker(), 48 );
}

TEST_F( EditorTest, AColumnKeyTogglesATapAndRemovesAHoldItFallsInside )
{
	Start();
	h->Tap( '2' );
	EXPECT_EQ( h->Notes(), "0 1 tap\n" );
	h->Tap( '2' );
	EXPECT_EQ( h->Notes(), "" );
	// A hold on track 2 over rows 0 to 96. Key 3 at beat 1, row 48, falls inside it and removes
	// the whole hold without leaving a tap; with the second press of 2 that makes two RemoveNote
	// sounds.
	h->Edit()->GetNoteDataForEdit().AddHoldNote( 2, 0, 96, TAP_ORIGINAL_HOLD_HEAD );
	h->SetBeat( 1 );
	h->Tap( '3' );
	EXPECT_EQ( h->Notes(), "" );
	EXPECT_EQ( h->SoundCount( "RemoveNote" ), 2 );
}

TEST_F( EditorTest, TwentiethsSnapStepsOnItsOwnGridAndTurnsOffToWholeBeats )
{
	Start();
	h->SetBeat( 2 );
	h->Chord( { KB_LCTRL }, '5' );
	EXPECT_EQ( h->Edit()->GetSnapMode(), ScreenEdit::SNAP_20THS );
	EXPECT_EQ( h->Edit()->GetSnapModeLabel( 0 ).GetText(), "20ths" );
	EXPECT_EQ( h->Notes(), "" ) << "Ctrl+5 places no note";
	// A 20th is 192 / 20 = 9.6 rows. From row 96 the next grid line is 105.6, rounded to 106, and
	// the one before is 86.4, rounded to 86.
	h->Tap( KB_DOWN );
	EXPECT_EQ( h->Row(), 106 );
	h->SetBeat( 2 );
	h->Tap( KB_UP );
	EXPECT_EQ( h->Row(), 86 );
	// Starts off the beat, so that turning the snap off has to move the cursor: row 106 is about
	// beat 2.2 and goes to 2.
	h->SetBeat( NoteRowToBeat( 106 ) );
	h->Chord( { KB_LCTRL }, '5' );
	EXPECT_FLOAT_EQ( h->Beat(), 2 );
	EXPECT_EQ( h->Edit()->GetSnapModeLabel( 1 ).GetText(), "" );
	// 5 alone is column 4, which a four-column chart lacks.
	h->Tap( '5' );
	EXPECT_EQ( h->Notes(), "" );
}

TEST_F( EditorTest, SpaceSetsBeginThenTheAreaThenStartsAgain )
{
	Start();
	h->SetBeat( 2 );
	h->Tap( KB_SPACE );
	// The second marker is set before the first, yet the area comes out in order, as 48 to 96.
	h->SetBeat( 1 );
	h->Tap( KB_SPACE );
	EXPECT_EQ( h->Edit()->GetBeginMarker(), 48 );
	EXPECT_EQ( h->Edit()->GetEndMarker(), 96 );
	h->SetBeat( 3 );
	h->Tap( KB_SPACE );
	EXPECT_EQ( h->Edit()->GetBeginMarker(), 144 );
	EXPECT_EQ( h->Edit()->GetEndMarker(), -1 );
	EXPECT_EQ( h->SoundCount( "marker" ), 3 );
}

TEST_F( EditorTest, TimingKeysScaleWithRepeatsAndTheFineModifier )
{
	Start();
	TimingData &t = h->GetSong().m_Timing;
	// The cases build on each other, so their order matters. From 120 a first press adds 0.02, a
	// slow repeat 0.2 and a fast repeat 0.8, giving 121.02; either Alt halves the first press to
	// 0.01, up with F8 and down with F7.
	struct Case { std::vector<int> mods; int key; InputEventType type; float fBPM; } cases[] = {
		{ {}, KB_F8, IET_FIRST_PRESS, 120.02f }, { {}, KB_F8, IET_SLOW_REPEAT, 120.22f }, { {}, KB_F8, IET_FAST_REPEAT, 121.02f },
		{ { KB_LALT }, KB_F8, IET_FIRST_PRESS, 121.03f }, { { KB_RALT }, KB_F7, IET_FIRST_PRESS, 121.02f } };
	for( const Case &c: cases )
	{
		for( int m: c.mods )
			h->Hold( m, true );
		h->Tap( c.key, c.type );
		for( int m: c.mods )
			h->Hold( m, false );
		EXPECT_NEAR( t.GetBPMAtBeat( 0 ), c.fBPM, 1e-3 ) << c.key << " " << c.type;
	}
	h->SetBeat( 1 );
	// With no stop at the cursor, lowering must not create one. F10 then makes a stop of 0.02 s,
	// and F9 brings it back to zero, which deletes the segment instead of keeping an empty one.
	h->Tap( KB_F9 );
	EXPECT_TRUE( t.m_StopSegments.empty() );
	h->Tap( KB_F10 );
	ASSERT_EQ( t.m_StopSegments.size(), 1u );
	EXPECT_EQ( t.m_StopSegments[0].m_iStartRow, 48 );
	EXPECT_NEAR( t.m_StopSegments[0].m_fStopSeconds, 0.02f, 1e-6 );
	h->Tap( KB_F9 );
	EXPECT_TRUE( t.m_StopSegments.empty() );
}

TEST_F( EditorTest, PreviewStartStopsAtZero )
{
	Start();
	h->GetSong().m_fMusicSampleStartSeconds = 0.01f;
	h->Tap( '[' );
	EXPECT_FLOAT_EQ( h->GetSong().m_fMusicSampleStartSeconds, 0 );
	h->Chord( { KB_RSHIFT }, ']' );
	EXPECT_NEAR( h->GetSong().m_fMusicSampleLengthSeconds, 12.02f, 1e-4 );
}

TEST_F( EditorTest, ChartSwitchKeepsTheLeftChartsEditsDropsUndoAndStopsAtTheEnds )
{
	Start( 2, DIFFICULTY_EASY );
	h->Tap( '1' );
	ASSERT_TRUE( h->Edit()->HasUndo() );
	// Taken before the switch, to check below that leaving the chart wrote the edited notes back
	// into its Steps.
	Steps *pEasy = h->Edit()->GetSteps();
	h->Tap( KB_F6 );
	EXPECT_EQ( h->Message(), "Switched to dance-single Medium 'demo'" );
	EXPECT_FALSE( h->Edit()->HasUndo() );
	EXPECT_EQ( h->Edit()->GetSteps()->GetDifficulty(), DIFFICULTY_MEDIUM );
	NoteData nd;
	pEasy->GetNoteData( nd );
	EXPECT_EQ( EditorHarness::Notes( nd ), "0 0 tap\n" );
	EXPECT_EQ( h->SoundCount( "switch" ), 1 );
	// Medium to Easy, then Easy to Beginner; the third press finds no easier chart, so it plays
	// the invalid sound and stays.
	h->Tap( KB_F5 );
	h->Tap( KB_F5 );
	EXPECT_EQ( h->Edit()->GetSteps()->GetDifficulty(), DIFFICULTY_BEGINNER );
	h->Tap( KB_F5 );
	EXPECT_EQ( h->SoundCount( "invalid" ), 1 );
	EXPECT_EQ( h->Edit()->GetSteps()->GetDifficulty(), DIFFICULTY_BEGINNER );
}

TEST_F( EditorTest, ClipboardCopyPasteAndUndoTwice )
{
	Start();
	NoteData &nd = h->Edit()->GetNoteDataForEdit();
	nd.SetTapNote( 0, 96, TAP_ORIGINAL_TAP );
	nd.SetTapNote( 1, 120, TAP_ORIGINAL_TAP );
	h->Chord( { KB_LCTRL }, 'c' );
	EXPECT_EQ( h->Message(), "Cut/copy area must not be empty" );
	h->Edit()->SetMarkers( 96, 144 );
	h->Chord( { KB_LCTRL }, 'c' );
	// The cursor is still at row 0, so the paste shifts the area by -96: rows 96 and 120 land on 0
	// and 24.
	h->Chord( { KB_RCTRL }, 'v' );
	EXPECT_EQ( h->Notes(), "0 0 tap\n24 1 tap\n96 0 tap\n120 1 tap\n" );
	h->Tap( 'u' );
	EXPECT_EQ( h->Notes(), "96 0 tap\n120 1 tap\n" );
	EXPECT_EQ( h->Message(), "Undo" );
	// Undo holds a single step, so a second press changes nothing and says so.
	h->Tap( 'u' );
	EXPECT_EQ( h->Message(), "Can't undo - no undo data." );
	EXPECT_EQ( h->SoundCount( "invalid" ), 1 );
}
}

namespace
{
// The demo song as shipped: jumps between its note rows set the snap from
// the row, and End reaches the chart's last note.
TEST( EditorDemoSong, NoteRowJumpsTakeTheRowsSnapOnSunriseWalk )
{
	EditorHarness h( 2 );
	ASSERT_TRUE( h.LoadDemo( "Sunrise Walk" ) );
	h.Open( DIFFICULTY_EASY );
	ASSERT_NE( h.Edit(), nullptr );
	const NoteData &nd = h.Edit()->GetNoteData();
	// Starting from -1 lets the search find a note on row 0 as well.
	int iFirst = -1;
	ASSERT_TRUE( nd.GetNextRowInAllTracks( iFirst ) );
	h.Tap( '.' );
	EXPECT_EQ( h.Row(), iFirst );
	EXPECT_EQ( h.Edit()->GetSnapNoteType(), GetNoteType( iFirst ) );
	h.Tap( ',' );
	EXPECT_EQ( h.Row(), iFirst ) << "no earlier note row: the cursor stays";
	h.Tap( KB_END );
	EXPECT_EQ( h.Row(), nd.GetLastRow() );
	h.Tap( '.' );
	EXPECT_EQ( h.Row(), nd.GetLastRow() );
}
}

namespace
{
TEST_F( EditorTest, MirrorKeysTurnTheAreaAsOneUndoableChangeAndKeepTheClipboard )
{
	Start();
	NoteData &nd = h->Edit()->GetNoteDataForEdit();
	nd.SetTapNote( 0, 0, TAP_ORIGINAL_TAP );
	nd.SetTapNote( 1, 48, TAP_ORIGINAL_TAP );
	nd.SetTapNote( 0, 200, TAP_ORIGINAL_TAP );
	// The area leaves out the tap at row 200, which must stay on track 0. Inside it the turn swaps
	// left and right: track 0 goes to 3, while track 1 stays.
	h->Edit()->SetMarkers( 0, 96 );
	h->Chord( { KB_LCTRL }, KB_LEFT );
	EXPECT_EQ( h->Notes(), "0 3 tap\n48 1 tap\n200 0 tap\n" );
	EXPECT_TRUE( h->Edit()->GetClipboard().IsEmpty() ) << "the user's clipboard is kept";
	h->Tap( 'u' );
	EXPECT_EQ( h->Notes(), "0 0 tap\n48 1 tap\n200 0 tap\n" ) << "undo goes back to before the whole turn";
	h->Edit()->SetMarkers( -1, -1 );
	const size_t iSounds = h->NumSounds();
	h->Chord( { KB_LCTRL }, KB_RIGHT );
	EXPECT_EQ( h->NumSounds(), iSounds ) << "no area: nothing";
}

TEST_F( EditorTest, KeysWithoutTheirPrerequisitesDoNothingOrSayWhy )
{
	Start();
	const size_t iSounds = h->NumSounds();
	h->Tap( '/' );
	h->Tap( 'q' );
	EXPECT_EQ( h->NumSounds(), iSounds ) << "couples mode off; an unbound key";
	h->Chord( { KB_LALT }, 'b' );
	EXPECT_EQ( h->Message(), "No backgrounds available" );
	EXPECT_EQ( h->SoundCount( "invalid" ), 1 );
	// Ctrl+Down at the lowest speed makes no sound, so the single marker sound comes from Ctrl+Up.
	h->Chord( { KB_LCTRL }, KB_DOWN );
	h->Chord( { KB_LCTRL }, KB_UP );
	EXPECT_EQ( h->SoundCount( "marker" ), 1 ) << "scroll speed 1 does not go lower, and goes up to 1.5";
}
}
