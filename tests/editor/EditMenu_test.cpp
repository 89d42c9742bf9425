/*
 * Runs the edit menu in a real engine over a temporary song library and checks which charts and
 * actions it offers in edit modes 0, 1 and 2, and what Start then does. Start writes the songs and
 * creates the engine, Show puts a song and chart into GAMESTATE and opens the menu, and Choose
 * walks the rows with button presses. The tests then read the menu, or look at which screen has
 * come on top. GAMESTATE carries the choice between menu and editor, so Start must run before
 * Show, and Show before anything that reads the menu.
 */
#include "core/global.h"
#include "EditLibraryFixture.h"
#include "actors/BitmapText.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "editor/ScreenEdit.h"
#include "editor/ScreenEditMenu.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenPrompt.h"
#include "engine/ScreenTextEntry.h"
#include "gamestate/GameState.h"
#include "input/InputFilter.h"
#include "songs/BannerCache.h"
#include "songs/Song.h"
#include <gtest/gtest.h>

namespace
{
// Alpha: Easy, Hard and three edits ("Zeta", one without a name, "mine");
// Beta: Beginner only.
std::string Alpha()
{
	// Each string is difficulty, description and notes. The edits stand in the order Zeta,
	// unnamed, mine, so the lists expected below (unnamed, mine, Zeta) can only come from sorting
	// by name.
	return EditorHarness::SmallSong( { "Easy::1000 0000 0000 0000", "Hard::0100 0010 0000 0000", "Edit:Zeta:0001 0000 0000 0000",
		"Edit::0010 0000 0000 0000", "Edit:mine:1100 0000 0000 0000" } );
}

struct EditMenuTest: public ::testing::Test
{
	// A new library for each test, as gtest builds a new fixture every time. Its harness is
	// declared after its folder and is therefore destroyed first, so the engine is gone before the
	// files are.
	EditLibrary lib;
	void Start( int iEditMode, const std::vector<std::string> &asMetrics = {} )
	{
		// The songs have to be on disk before lib.Start, which creates the engine that loads them.
		lib.AddSong( "Alpha", Alpha() );
		lib.AddSong( "Beta", EditorHarness::SmallSong( { "Beginner::1000 0000 0000 0000" } ) );
		std::vector<std::string> v = asMetrics;
		v.push_back( "ScreenEditMenu::PrevScreen=SPrev" );
		v.push_back( "ScreenEdit::PrevScreen=ScreenEditMenu" );
		lib.Start( iEditMode, v );
	}
	// The menu with the song (and player 1's chart) of the game state.
	void Show( Song *pSong, Steps *pSteps = nullptr )
	{
		// The menu takes its first selection from the game state, so both are set before the
		// screen opens. A null chart leaves the choice of chart to the menu. The assertion below
		// ends only this helper, not the test that called it.
		GAMESTATE->m_pCurSong.Set( pSong );
		GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
		lib.H().Show( "ScreenEditMenu", 60 );
		ASSERT_NE( Screen(), nullptr );
	}
	// Null when another screen is on top, which the tests use to tell whether the menu is showing.
	// Menu() dereferences the result, so call it only while the menu is the top screen.
	ScreenEditMenu *Screen() { return lib.H().TopAs<ScreenEditMenu>(); }
	const EditMenu &Menu() { return Screen()->GetEditMenu(); }
	void Press( MenuButton mb, InputEventType type = IET_FIRST_PRESS )
	{
		// Sends the button as player 1 and runs two frames. Where a press opens another screen,
		// the tests follow it with Settle.
		lib.H().Press( PLAYER_1, mb, type );
		lib.H().Frames( 2 );
	}
	// Right on the row until its value reads s.
	void Choose( EditMenuRow row, const std::string &s )
	{
		// Rows are compared by their enum order. The menu may skip the source rows, so going down
		// can overshoot, and the second loop then comes back up. The row has to be one that the
		// menu visits at the moment.
		while( Menu().GetSelectedRow() < row )
			Press( MENU_BUTTON_DOWN );
		while( Menu().GetSelectedRow() > row )
			Press( MENU_BUTTON_UP );
		// Rewinding to the first value makes the search independent of the current one. It then
		// tries at most 20 steps to the right, so a text that isn't there fails the assertion
		// instead of looping forever.
		while( Menu().CanMoveLeft() )
			Press( MENU_BUTTON_LEFT );
		for( int i = 0; i < 20 && Menu().GetValue( row ).GetText() != s; ++i )
			Press( MENU_BUTTON_RIGHT );
		ASSERT_EQ( Menu().GetValue( row ).GetText(), s );
	}
	std::vector<std::string> Values( const std::vector<EditMenu::StepsAndDifficulty> &v )
	{
		// A colon marks an entry that has a chart: "Easy:" is a chart without a description,
		// "Edit:mine" a named edit, and plain "Hard" a slot with no chart. The Blank source gives
		// an empty string.
		std::vector<std::string> out;
		for( const auto &e: v )
			out.push_back( DifficultyToString( e.dc ) + ( e.pSteps ? ":" + e.pSteps->GetDescription() : "" ) );
		return out;
	}
	// A running total, so tests compare the counts before and after a press.
	int Invalids() { return SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_INVALID ); }
	void Key( int iKey )
	{
		// Unlike Press, this hands the screen a raw device input with empty game and menu inputs,
		// as text entry needs. The filter is updated before each event, so code that asks for held
		// keys agrees with the event being handled.
		const DeviceInput di( DEVICE_KEYBOARD, iKey, 1.0f, RageTimer() );
		INPUTFILTER->ButtonPressed( di, true );
		SCREENMAN->Input( di, IET_FIRST_PRESS, GameInput(), MenuInput(), StyleInput() );
		const DeviceInput up( DEVICE_KEYBOARD, iKey, 0.0f, RageTimer() );
		INPUTFILTER->ButtonPressed( up, false );
		SCREENMAN->Input( up, IET_RELEASE, GameInput(), MenuInput(), StyleInput() );
	}
	// Ctrl+Backspace empties the answer.
	void ClearAnswer()
	{
		// Ctrl is only marked as held in the filter; the screen gets no event for it. It has to
		// stay held across the whole Backspace press.
		INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, KB_LCTRL, 1.0f, RageTimer() ), true );
		Key( KB_BACK );
		INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, KB_LCTRL, 0.0f, RageTimer() ), false );
	}
	// Each character is used directly as the key code, so capitals need no Shift.
	void Type( const std::string &s )
	{
		for( char c: s )
			Key( c );
	}
	// Runs frames until a screen change is done. Opening the editor is given 120 frames instead of
	// the default 40.
	void Settle( int n = 40 ) { lib.H().Frames( n ); }
	CStdString PromptText()
	{
		// Gives an empty string when the top screen is not a prompt, so comparing with a message
		// also proves that a prompt is open.
		if( ScreenPrompt *p = lib.H().TopAs<ScreenPrompt>() )
			for( Actor *a: p->GetChildren() )
				if( a->GetName() == "Question" )
					return static_cast<BitmapText *>( a )->GetText();
		return "";
	}
};

// With banner copies loaded on demand, the menu holds them while it shows,
// as the music selection does.
TEST_F( EditMenuTest, HoldsTheReducedBannersWhileShown )
{
	lib.AddSong( "Alpha", Alpha() );
	lib.Start( 2, { "ScreenEditMenu::PrevScreen=SPrev" }, { "BannerCache=2" } );
	// This song is in another group than the selected one, so its banner shows that the menu holds
	// more than the banner of its own selection.
	const Song *pDemo = SONGMAN->FindSong( "Trevalion Demos", "Sunrise Walk" );
	ASSERT_NE( pDemo, nullptr );
	ASSERT_TRUE( pDemo->HasBanner() );
	EXPECT_FALSE( BANNERCACHE->GetCachedImage( pDemo->GetBannerPath() ) );
	Show( lib.Find( "Alpha" ) );
	EXPECT_TRUE( BANNERCACHE->GetCachedImage( pDemo->GetBannerPath() ) );
	lib.H().Show( "SPrev", 10 );
	EXPECT_FALSE( BANNERCACHE->GetCachedImage( pDemo->GetBannerPath() ) );
}

TEST_F( EditMenuTest, PracticeModeListsOnlyExistingChartsAndOnlyEdits )
{
	Start( 0 );
	Show( lib.Find( "Alpha" ) );
	EXPECT_EQ( Menu().GetSelectedGroup(), "Edits" );
	EXPECT_EQ( Menu().GetSelectedSong(), lib.Find( "Alpha" ) );
	for( Song *p: Menu().GetSongs() )
		EXPECT_NE( p->m_sMainTitle, "Beta" ) << "a song of beginner charts only is left out";
	// Neither Beginner nor Medium appears, nor a closing "Edit" without a colon: this mode offers
	// no empty slots, and so only the Edit action.
	EXPECT_EQ( Values( Menu().GetStepsEntries() ), ( std::vector<std::string>{ "Easy:", "Hard:", "Edit:", "Edit:mine", "Edit:Zeta" } ) );
	EXPECT_EQ( Menu().GetActions(), std::vector<EditMenuAction>{ EDIT_MENU_ACTION_EDIT } );
	EXPECT_EQ( Menu().GetValue( ROW_STEPS ).GetText(), "Easy" );
	EXPECT_FALSE( Menu().GetValue( ROW_SOURCE_STEPS ).GetVisible() );
	Choose( ROW_STEPS, "-no name- (Edit)" );
	Choose( ROW_STEPS, "Zeta (Edit)" );
	EXPECT_EQ( Screen()->GetExplanation().GetText(), "Choose the chart to edit or create." );
}

TEST_F( EditMenuTest, AStepsTypeWithoutChartsLeavesNothingToDo )
{
	Start( 0 );
	Show( lib.Find( "Alpha" ) );
	// Alpha has only single charts, so doubles leave this mode with an empty list and no action.
	Choose( ROW_STEPS_TYPE, GameManager::StepsTypeToThemedString( STEPS_TYPE_DANCE_DOUBLE ) );
	EXPECT_TRUE( Menu().GetStepsEntries().empty() );
	EXPECT_EQ( Menu().GetValue( ROW_STEPS ).GetText(), "" );
	EXPECT_TRUE( Menu().GetActions().empty() );
	// The number of presses is left open because the source rows are not skipped here, as the Up
	// press at the end shows.
	while( Menu().GetSelectedRow() != ROW_ACTION )
		Press( MENU_BUTTON_DOWN );
	const int iInvalids = Invalids();
	Press( MENU_BUTTON_START );
	Settle( 10 );
	EXPECT_EQ( Invalids(), iInvalids + 1 );
	EXPECT_NE( Screen(), nullptr );
	Press( MENU_BUTTON_UP );
	EXPECT_EQ( Menu().GetSelectedRow(), ROW_SOURCE_STEPS );
}

TEST_F( EditMenuTest, HomeModeOffersTheEditsAndANewOneWithItsSource )
{
	Start( 1 );
	Show( lib.Find( "Alpha" ) );
	// The last entry has no colon: it is the new edit still to be made. Easy and Hard are not
	// offered as targets, but they do appear among the sources below.
	EXPECT_EQ( Values( Menu().GetStepsEntries() ), ( std::vector<std::string>{ "Edit:", "Edit:mine", "Edit:Zeta", "Edit" } ) );
	Choose( ROW_STEPS, "New Edit" );
	EXPECT_EQ( Menu().GetActions(), std::vector<EditMenuAction>{ EDIT_MENU_ACTION_CREATE } );
	EXPECT_TRUE( Menu().GetValue( ROW_SOURCE_STEPS ).GetVisible() );
	EXPECT_TRUE( Menu().GetLabel( ROW_SOURCE_STEPS_TYPE ).GetVisible() );
	EXPECT_EQ( Menu().GetValue( ROW_SOURCE_STEPS ).GetText(), "Blank" );
	EXPECT_FALSE( Menu().GetSourceMeter().GetVisible() );
	// Blank, the five difficulties, then the edits by name.
	EXPECT_EQ( Values( Menu().GetSourceEntries() ),
		( std::vector<std::string>{ "", "Beginner", "Easy:", "Medium", "Hard:", "Challenge", "Edit:", "Edit:mine", "Edit:Zeta" } ) );
	// As a source the unnamed edit reads " (Edit)", while the steps row calls it "-no name-
	// (Edit)". Choosing a real chart brings up the source meter, which Blank hides.
	Choose( ROW_SOURCE_STEPS, " (Edit)" );
	EXPECT_TRUE( Menu().GetSourceMeter().GetVisible() );
	// Down on the steps row visits the source rows when creating.
	Choose( ROW_STEPS, "New Edit" );
	Press( MENU_BUTTON_DOWN );
	EXPECT_EQ( Menu().GetSelectedRow(), ROW_SOURCE_STEPS_TYPE );
}

TEST_F( EditMenuTest, FullModeShowsEveryDifficultyALockedOneAsMissing )
{
	Start( 2 );
	// The lock function is static, shared by all songs, and has to be set before Show because the
	// menu builds its list while opening. It is cleared right after, so no later test sees Hard as
	// locked, and the list already built keeps its result.
	Song::SetStepsLockedFn( []( const Song *, const Steps *p ) { return p->GetDifficulty() == DIFFICULTY_HARD; } );
	Show( lib.Find( "Alpha" ) );
	Song::SetStepsLockedFn( nullptr );
	EXPECT_EQ( Values( Menu().GetStepsEntries() ), ( std::vector<std::string>{ "Beginner", "Easy:", "Medium", "Hard", "Challenge",
		"Edit:", "Edit:mine", "Edit:Zeta", "Edit" } ) );
	Choose( ROW_STEPS, "Hard" );
	EXPECT_EQ( Menu().GetSelectedSteps(), nullptr );
	EXPECT_EQ( Menu().GetActions(), std::vector<EditMenuAction>{ EDIT_MENU_ACTION_CREATE } );
	Choose( ROW_STEPS, "Easy" );
	EXPECT_EQ( Menu().GetActions(), ( std::vector<EditMenuAction>{ EDIT_MENU_ACTION_EDIT, EDIT_MENU_ACTION_DELETE } ) );
	// With a chart chosen the source rows are skipped both ways.
	Press( MENU_BUTTON_DOWN );
	EXPECT_EQ( Menu().GetSelectedRow(), ROW_ACTION );
	EXPECT_EQ( Screen()->GetExplanation().GetText(), "Press Start to carry out the action." );
	Press( MENU_BUTTON_UP );
	EXPECT_EQ( Menu().GetSelectedRow(), ROW_STEPS );
	// Left and Right repeat while held; Up and Down do not.
	Choose( ROW_STEPS, "Beginner" );
	Press( MENU_BUTTON_RIGHT, IET_FAST_REPEAT );
	Press( MENU_BUTTON_RIGHT, IET_SLOW_REPEAT );
	// From Beginner at index 0 the two repeats lead to Medium at index 2.
	EXPECT_EQ( Menu().GetSelection( ROW_STEPS ), 2 );
	Press( MENU_BUTTON_DOWN, IET_FAST_REPEAT );
	Press( MENU_BUTTON_UP, IET_FAST_REPEAT );
	EXPECT_EQ( Menu().GetSelectedRow(), ROW_STEPS );
	// The left arrow is white while there is something to the left and dimmed on the first entry.
	EXPECT_EQ( Menu().GetArrow( 0 ).GetDiffuse(), RageColor( 1, 1, 1, 1 ) );
	Choose( ROW_STEPS, "Beginner" );
	EXPECT_EQ( Menu().GetArrow( 0 ).GetDiffuse(), RageColor( 0.2f, 0.2f, 0.2f, 1 ) );
}

TEST_F( EditMenuTest, NewEditNameIsCheckedAndCancellingRemovesTheChart )
{
	Start( 1 );
	Song *pAlpha = lib.Find( "Alpha" );
	Show( pAlpha );
	Choose( ROW_STEPS, "New Edit" );
	Choose( ROW_ACTION, "Create" );
	// The chart joins the song as soon as Create is carried out, before its name is known, so the
	// count is one higher while the text entry is open. Cancelling must take it out again.
	const size_t iCharts = pAlpha->GetAllSteps().size();
	Press( MENU_BUTTON_START );
	Settle();
	ASSERT_NE( lib.H().TopAs<ScreenTextEntry>(), nullptr );
	EXPECT_EQ( pAlpha->GetAllSteps().size(), iCharts + 1 );
	// The unnamed edit's name is taken: the new one starts as "1".
	EXPECT_EQ( lib.H().TopAs<ScreenTextEntry>()->GetAnswer().GetUtf8(), "1" );
	// A refused name does not end the dialogue: closing the prompt brings the text entry back,
	// still for the same new chart.
	ClearAnswer();
	Key( KB_ENTER );
	Settle();
	EXPECT_EQ( PromptText(), "You must supply a name for your new edit." );
	lib.H().Press( PLAYER_1, MENU_BUTTON_START );
	Settle();
	ASSERT_NE( lib.H().TopAs<ScreenTextEntry>(), nullptr );
	ClearAnswer();
	Type( "Zeta" );
	Key( KB_ENTER );
	Settle();
	EXPECT_EQ( PromptText(), "The supplied name supplied conflicts with another edit.\n\nPlease use a different name." );
	lib.H().Press( PLAYER_1, MENU_BUTTON_START );
	Settle();
	ASSERT_NE( lib.H().TopAs<ScreenTextEntry>(), nullptr );
	Key( KB_ESC );
	Settle();
	ASSERT_NE( Screen(), nullptr );
	// Escape restores the count and leaves no current chart for player 1, so the game state does
	// not point at the removed one. The menu stays on the action row with New Edit chosen, and the
	// next Start tries again.
	EXPECT_EQ( pAlpha->GetAllSteps().size(), iCharts );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), nullptr );
	EXPECT_EQ( Menu().GetValue( ROW_STEPS ).GetText(), "New Edit" );
	EXPECT_EQ( Menu().GetSelectedRow(), ROW_ACTION );

	// A free name opens the editor on the new edit.
	Press( MENU_BUTTON_START );
	Settle();
	ClearAnswer();
	Type( "fresh" );
	Key( KB_ENTER );
	Settle( 120 );
	ASSERT_NE( lib.H().TopAs<ScreenEdit>(), nullptr );
	ASSERT_NE( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), nullptr );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get()->GetDescription(), "fresh" );
}

TEST_F( EditMenuTest, CreateFromBlankOrAsACopyOpensTheEditorOnTheNewChart )
{
	Start( 2 );
	Song *pAlpha = lib.Find( "Alpha" );
	Show( pAlpha );
	// Alpha has no Challenge chart, so this slot offers Create. A blank chart starts with meter 1
	// and no notes.
	Choose( ROW_STEPS, "Challenge" );
	Choose( ROW_SOURCE_STEPS, "Blank" );
	Choose( ROW_ACTION, "Create" );
	Press( MENU_BUTTON_START );
	Settle( 120 );
	ASSERT_NE( lib.H().TopAs<ScreenEdit>(), nullptr );
	Steps *pNew = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
	ASSERT_NE( pNew, nullptr );
	EXPECT_EQ( pNew->GetDifficulty(), DIFFICULTY_CHALLENGE );
	EXPECT_EQ( pNew->GetMeter(), 1 );
	NoteData nd;
	pNew->GetNoteData( nd );
	EXPECT_TRUE( nd.IsEmpty() );
	EXPECT_EQ( GAMESTATE->GetCurrentStyle(), GameManager::GetEditorStyleForStepsType( STEPS_TYPE_DANCE_SINGLE ) );
	EXPECT_EQ( GAMESTATE->m_fSongBeat, 0 );
	// No file holds the new chart yet: leaving would ask to save it.
	EXPECT_TRUE( lib.H().TopAs<ScreenEdit>()->HasUnsavedChanges() );

	// Back in the menu the new chart is selected; then a double chart made
	// from the single Hard.
	lib.H().Show( "ScreenEditMenu", 60 );
	ASSERT_NE( Screen(), nullptr );
	EXPECT_EQ( Menu().GetValue( ROW_STEPS ).GetText(), "Challenge" );
	// The same object as before: the unsaved chart belongs to the song and outlives the editor
	// screen.
	EXPECT_EQ( Menu().GetSelectedSteps(), pNew );
	EXPECT_EQ( Menu().GetActions(), ( std::vector<EditMenuAction>{ EDIT_MENU_ACTION_EDIT, EDIT_MENU_ACTION_DELETE } ) );
	Choose( ROW_STEPS_TYPE, GameManager::StepsTypeToThemedString( STEPS_TYPE_DANCE_DOUBLE ) );
	Choose( ROW_STEPS, "Hard" );
	// The source type is set explicitly because both types have a Hard entry, and only the single
	// one has a chart behind it.
	Choose( ROW_SOURCE_STEPS_TYPE, GameManager::StepsTypeToThemedString( STEPS_TYPE_DANCE_SINGLE ) );
	Choose( ROW_SOURCE_STEPS, "Hard" );
	Steps *pSource = pAlpha->GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD );
	Choose( ROW_ACTION, "Create" );
	Press( MENU_BUTTON_START );
	Settle( 120 );
	ASSERT_NE( lib.H().TopAs<ScreenEdit>(), nullptr );
	Steps *pDouble = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
	ASSERT_NE( pDouble, nullptr );
	EXPECT_EQ( pDouble->m_StepsType, STEPS_TYPE_DANCE_DOUBLE );
	EXPECT_EQ( pDouble->GetDifficulty(), DIFFICULTY_HARD );
	EXPECT_EQ( GAMESTATE->GetCurrentStyle(), GameManager::GetEditorStyleForStepsType( STEPS_TYPE_DANCE_DOUBLE ) );
	// The expected notes come from the same conversion called directly. The last check rules out
	// that the two sides agree only because both are empty.
	Steps expected;
	expected.CopyFrom( pSource, STEPS_TYPE_DANCE_DOUBLE, pAlpha->GetMusicLengthSeconds() );
	NoteData a, b;
	pDouble->GetNoteData( a );
	expected.GetNoteData( b );
	EXPECT_EQ( EditorHarness::Notes( a ), EditorHarness::Notes( b ) );
	EXPECT_FALSE( EditorHarness::Notes( a ).empty() );
}

TEST_F( EditMenuTest, SongWithoutMusicCannotBeOpened )
{
	Start( 2 );
	Song *pAlpha = lib.Find( "Alpha" );
	// Cleared in memory only; the music file stays on disk. The menu still offers Edit and refuses
	// when Start is pressed.
	pAlpha->m_sMusicFile = "";
	Show( pAlpha );
	Choose( ROW_STEPS, "Easy" );
	Choose( ROW_ACTION, "Edit" );
	Press( MENU_BUTTON_START );
	Settle();
	EXPECT_EQ( PromptText(), "This song is missing a music file and cannot be edited" );
	lib.H().Press( PLAYER_1, MENU_BUTTON_START );
	Settle( 60 );
	EXPECT_NE( Screen(), nullptr );
}

TEST_F( EditMenuTest, DeleteRewritesTheSongFileAndClearsEveryPlayersChart )
{
	Start( 2 );
	Song *pAlpha = lib.Find( "Alpha" );
	Steps *pHard = pAlpha->GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD );
	Show( pAlpha );
	// Show sets player 1 only. Player 2 is pointed at the same chart so that the deletion has two
	// references to clear; pHard must not be used after it.
	GAMESTATE->m_pCurSteps[PLAYER_2].Set( pHard );
	Choose( ROW_STEPS, "Hard" );
	Choose( ROW_ACTION, "Delete" );
	Press( MENU_BUTTON_START );
	Settle();
	EXPECT_EQ( PromptText(), "These steps will be lost permanently.\n\nContinue with delete?" );
	// No is preselected.
	lib.H().Press( PLAYER_1, MENU_BUTTON_LEFT );
	lib.H().Press( PLAYER_1, MENU_BUTTON_START );
	Settle( 60 );
	ASSERT_NE( Screen(), nullptr );
	EXPECT_EQ( pAlpha->GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD ), nullptr );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), nullptr );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_2].Get(), nullptr );
	// Rebuilt from the game state: the song's Hard slot, now to create.
	EXPECT_EQ( Menu().GetValue( ROW_STEPS ).GetText(), "Hard" );
	EXPECT_EQ( Menu().GetSelectedSteps(), nullptr );
	EXPECT_EQ( Menu().GetActions(), std::vector<EditMenuAction>{ EDIT_MENU_ACTION_CREATE } );

	// A second Song read from the folder shows what is in the file, not what is in memory. Hard
	// has to be gone, and Easy proves that the rest was written too.
	Song reread;
	ASSERT_TRUE( reread.LoadFromSongDir( pAlpha->GetSongDir() ) );
	EXPECT_EQ( reread.GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD ), nullptr );
	EXPECT_NE( reread.GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EASY ), nullptr );
}

TEST_F( EditMenuTest, HomeModeDeleteFollowsTheDeleteScreensAnswer )
{
	// With this class the delete screen gives no answer by itself, so the test supplies it by
	// popping the screen with a message number.
	Start( 1, { "ScreenEditMenuDeleteSteps::Class=ScreenRecording" } );
	Song *pAlpha = lib.Find( "Alpha" );
	Show( pAlpha );
	Choose( ROW_STEPS, "mine (Edit)" );
	Choose( ROW_ACTION, "Delete" );
	Steps *pMine = Menu().GetSelectedSteps();
	Press( MENU_BUTTON_START );
	Settle( 5 );
	EXPECT_EQ( lib.H().Top(), "ScreenEditMenuDeleteSteps" );
	// Message 15 keeps the chart and message 14, sent further down, deletes it. Until then the
	// song must still return the same pointer.
	SCREENMAN->PopTopScreen( 15 );
	Settle( 5 );
	ASSERT_NE( Screen(), nullptr );
	EXPECT_EQ( pAlpha->GetStepsByDescription( STEPS_TYPE_DANCE_SINGLE, "mine" ), pMine );

	Press( MENU_BUTTON_START );
	Settle( 5 );
	SCREENMAN->PopTopScreen( 14 );
	Settle( 5 );
	ASSERT_NE( Screen(), nullptr );
	EXPECT_EQ( pAlpha->GetStepsByDescription( STEPS_TYPE_DANCE_SINGLE, "mine" ), nullptr );
}

TEST_F( EditMenuTest, BackLeavesForThePreviousScreen )
{
	Start( 2 );
	Show( lib.Find( "Alpha" ) );
	lib.H().Press( PLAYER_1, MENU_BUTTON_BACK );
	// A repeat of Back arrives while the menu is already leaving, and must not disturb the change
	// to SPrev.
	lib.H().Press( PLAYER_1, MENU_BUTTON_BACK, IET_SLOW_REPEAT );
	Settle( 120 );
	EXPECT_EQ( lib.H().Top(), "SPrev" );
}
} // namespace
