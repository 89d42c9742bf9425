/*
 * Tests the pane of chart figures, the difficulty list and the course contents by the text,
 * colour, position and visibility they end up with. The widgets take their data from the game
 * state: a test sets the current song, steps or trail there, then calls SetFromGameState or
 * ShowCurrentSong to bring the widget up to date. Metrics and sort order have to be in place
 * before a pane is loaded. Songs live as long as the fixture, but trails are local to a test and
 * are taken out of the game state again before they go.
 */
#include "core/global.h"
#include "StatsWidgetTestSupport.h"
#include "gamestate/HighScoreList.h"
#include "gamestate/Profile.h"
#include "songs/Trail.h"
#include "widgets/CourseContentsList.h"
#include "widgets/DifficultyList.h"
#include "widgets/PaneDisplay.h"
#include "charts/NoteData.h"
#include "widgets/PercentageDisplay.h"

namespace
{
struct StatsListsTest: StatsWidgetFixture
{
	// Load reads the level metrics and picks the pane in focus, so a test sets its metrics and
	// sort order before calling this.
	std::unique_ptr<PaneDisplay> Pane()
	{
		std::unique_ptr<PaneDisplay> p( new PaneDisplay );
		p->SetName( "PaneDisplayP1" );
		p->Load( "PaneDisplay", PLAYER_1 );
		return p;
	}
	// Changes a copy of the radar values and stores it back, which leaves the other categories as
	// they were.
	static void SetTaps( Steps *p, float fTaps )
	{
		RadarValues rv = p->GetRadarValues();
		rv[RADAR_TAPS] = fTaps;
		p->SetRadarValues( rv );
	}
	std::unique_ptr<DifficultyList> List()
	{
		std::unique_ptr<DifficultyList> p( new DifficultyList );
		p->SetName( "DifficultyList" );
		p->Load();
		return p;
	}
};

// The two tables share no entry. The focus test expects the items of one table to move together
// when their pane gains or loses focus.
const PaneContents SONG_ITEMS[] = { SONG_NUM_STEPS, SONG_JUMPS, SONG_HOLDS, SONG_ROLLS, SONG_MINES, SONG_HANDS,
	SONG_MACHINE_HIGH_SCORE, SONG_MACHINE_HIGH_NAME, SONG_PROFILE_HIGH_SCORE };
const PaneContents COURSE_ITEMS[] = { COURSE_MACHINE_HIGH_SCORE, COURSE_MACHINE_HIGH_NAME, COURSE_PROFILE_HIGH_SCORE,
	COURSE_NUM_STEPS, COURSE_JUMPS, COURSE_HOLDS, COURSE_MINES, COURSE_HANDS, COURSE_ROLLS };
}

TEST_F( StatsListsTest, PaneLevelsPickTheLastThresholdReached )
{
	// A level is a lowest value, a semicolon and a command. Red, green and blue mark the three
	// levels, so the colour tells which command ran.
	SetMetrics( "[PaneDisplay]\nSongNumStepsNumLevels=3\nSongNumStepsLevel1=0;diffuse,1,0,0,1\n"
		"SongNumStepsLevel2=100;diffuse,0,1,0,1\nSongNumStepsLevel3=200;diffuse,0,0,1,1\n" );
	Song *pSong = MakeSong();
	Steps *pSteps = AddSteps( pSong, DIFFICULTY_HARD );
	GAMESTATE->m_pCurSong.Set( pSong );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
	std::unique_ptr<PaneDisplay> pane = Pane();
	// 150 passes the thresholds 0 and 100 but not 200, which gives index 1. An unknown count of -1
	// passes none, yet takes level 0 and the text "?". The values go down as well as up, so a
	// level left over from the case before would show.
	const struct { float fTaps; int iLevel; const char *szText; } cases[] = {
		{ 150, 1, "150" }, { 250, 2, "250" }, { -1, 0, "?" }, { 321, 2, "321" }, { 0, 0, "0" } };
	for( const auto &c: cases )
	{
		SetTaps( pSteps, c.fTaps );
		pane->SetFromGameState( SORT_GROUP );
		EXPECT_EQ( pane->GetText( SONG_NUM_STEPS ).GetText(), c.szText ) << c.fTaps;
		EXPECT_EQ( pane->GetChosenLevel( SONG_NUM_STEPS ), c.iLevel ) << c.fTaps;
		const RageColor col = Dest( pane->GetText( SONG_NUM_STEPS ) ).diffuse[0];
		// The weights 1, 2 and 4 turn pure red, green and blue into 1, 2 and 4, the same as 1 <<
		// level, so one comparison covers the three channels.
		EXPECT_EQ( col.r + 2 * col.g + 4 * col.b, float( 1 << c.iLevel ) ) << c.fTaps;
	}
	EXPECT_EQ( pane->GetChosenLevel( SONG_JUMPS ), -1 ); // no levels
}

// The step count is the chart's steps as they are judged: a tap, a jump or a
// hold's or roll's first step each count one.
TEST_F( StatsListsTest, PaneCountsEveryStepOfTheChart )
{
	Song *pSong = MakeSong();
	Steps *pSteps = AddSteps( pSong, DIFFICULTY_HARD );
	NoteData nd;
	nd.SetNumTracks( 4 );
	// The two taps in row 0 form one jump and count once. With two holds and two rolls that makes
	// 1 + 2 + 2 = 5. The mine shares row 336 with a roll's head and adds nothing to the steps.
	nd.SetTapNote( 0, 0, TAP_ORIGINAL_TAP );
	nd.SetTapNote( 1, 0, TAP_ORIGINAL_TAP );
	nd.AddHoldNote( 1, 48, 96, TAP_ORIGINAL_HOLD_HEAD );
	nd.AddHoldNote( 2, 144, 192, TAP_ORIGINAL_HOLD_HEAD );
	nd.AddHoldNote( 0, 240, 288, TAP_ORIGINAL_ROLL_HEAD );
	nd.AddHoldNote( 3, 336, 384, TAP_ORIGINAL_ROLL_HEAD );
	nd.SetTapNote( 2, 336, TAP_ORIGINAL_MINE );
	pSteps->SetNoteData( nd );
	// The pane reads the radar values, not the notes, so they are worked out again once the notes
	// are set. 60 is the song's length in seconds.
	pSteps->CalculateRadarValues( 60 );
	GAMESTATE->m_pCurSong.Set( pSong );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
	std::unique_ptr<PaneDisplay> pane = Pane();
	pane->SetFromGameState( SORT_GROUP );
	EXPECT_EQ( pane->GetText( SONG_NUM_STEPS ).GetText(), "5" );
	EXPECT_EQ( pane->GetText( SONG_JUMPS ).GetText(), "1" );
	EXPECT_EQ( pane->GetText( SONG_HOLDS ).GetText(), "2" );
	EXPECT_EQ( pane->GetText( SONG_ROLLS ).GetText(), "2" );
	EXPECT_EQ( pane->GetText( SONG_MINES ).GetText(), "1" );
}

TEST_F( StatsListsTest, PaneLevelOfOneCommandIsFatal )
{
	// The value lacks the threshold and its semicolon. EXPECT_DEATH runs Pane() in a child
	// process, so the abort does not end the test run.
	SetMetrics( "[PaneDisplay]\nSongJumpsNumLevels=1\nSongJumpsLevel1=diffuse,1,1,1,1\n" );
	EXPECT_DEATH( Pane(), "Metric 'diffuse,1,1,1,1' malformed" );
}

TEST_F( StatsListsTest, PaneShowsWhatThePlayerHas )
{
	Song *pSong = MakeSong();
	// The kinds of absence read differently: "?" without a chart, "N/A" without a persistent
	// profile, and a score of 0 with "NO-ONE" for a chart nobody has played.
	GAMESTATE->m_pCurSong.Set( pSong );
	std::unique_ptr<PaneDisplay> pane = Pane();
	EXPECT_EQ( pane->GetCurMode(), PANE_SONG ); // no sort yet: the song pane
	for( PaneContents c: SONG_ITEMS )
		EXPECT_EQ( pane->GetText( c ).GetText(), "?" ) << PaneContentsToString( c );

	// Steps, no persistent profile; nobody has played the chart.
	Steps *pSteps = AddSteps( pSong, DIFFICULTY_HARD );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
	pane->SetFromGameState( SORT_GROUP );
	EXPECT_EQ( pane->GetText( SONG_PROFILE_HIGH_SCORE ).GetText(), "N/A" );
	EXPECT_EQ( pane->GetText( SONG_MACHINE_HIGH_NAME ).GetText(), "NO-ONE" );
	EXPECT_EQ( pane->GetText( SONG_MACHINE_HIGH_SCORE ).GetText(), FormatPercentScore( 0.0f ) );

	// A top score without a name; a persistent profile with no score.
	HighScore hs;
	hs.m_fPercentDP = 0.5f;
	PROFILEMAN->GetMachineProfile()->GetStepsHighScoreList( pSong, pSteps ).vHighScores.push_back( hs );
	TestDir profile;
	// LoadProfile is given a path in the mounted file system, so the mount comes first. The
	// profile counts as persistent although it holds no score, which is why its score reads 0
	// below and no longer "N/A".
	FILEMAN->Mount( "dir", profile.HostPath(), "/TestProfile" );
	PROFILEMAN->LoadProfile( PLAYER_1, "/TestProfile/", false );
	ASSERT_TRUE( PROFILEMAN->IsPersistentProfile( PLAYER_1 ) );
	pane->SetFromGameState( SORT_GROUP );
	EXPECT_EQ( pane->GetText( SONG_MACHINE_HIGH_NAME ).GetText(), "????" );
	EXPECT_EQ( pane->GetText( SONG_MACHINE_HIGH_SCORE ).GetText(), FormatPercentScore( 0.5f ) );
	EXPECT_EQ( pane->GetText( SONG_PROFILE_HIGH_SCORE ).GetText(), FormatPercentScore( 0.0f ) );

	// A player's edit hides the machine's score.
	Steps *pEdit = AddSteps( pSong, DIFFICULTY_EDIT );
	pEdit->SetLoadedFromProfile( PROFILE_SLOT_PLAYER_1 );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pEdit );
	pane->SetFromGameState( SORT_GROUP );
	EXPECT_EQ( pane->GetText( SONG_MACHINE_HIGH_SCORE ).GetText(), "N/A" );
	// The mount is removed while the directory object behind it still exists.
	FILEMAN->Unmount( "dir", profile.HostPath(), "/TestProfile" );
}

TEST_F( StatsListsTest, PaneFocusFollowsTheSort )
{
	// The focus commands add to the position, which makes it a counter: x counts the gains and y
	// the losses.
	std::unique_ptr<PaneDisplay> pane = Pane();
	// Loading: "LoseFocus" on all (y 1), then "GainFocus" on the song pane (x 1).
	for( PaneContents c: SONG_ITEMS )
		EXPECT_EQ( Dest( pane->GetText( c ) ).pos, RageVector3( 1, 1, 0 ) ) << PaneContentsToString( c );
	for( PaneContents c: COURSE_ITEMS )
		EXPECT_EQ( Dest( pane->GetLabel( c ) ).pos, RageVector3( 0, 1, 0 ) ) << PaneContentsToString( c );

	// The first pass moves the focus to the course pane, taking the song items to (1, 2) and the
	// course items to (1, 1). The mode menu keeps the pane that has the focus, so the second pass
	// has to find the same counts; a repeated command would raise them.
	for( SortOrder so: { SORT_NONSTOP, SORT_MODE_MENU } )
	{
		pane->SetFromGameState( so );
		EXPECT_EQ( pane->GetCurMode(), PANE_COURSE );
		for( PaneContents c: SONG_ITEMS )
			EXPECT_EQ( Dest( pane->GetLabel( c ) ).pos, RageVector3( 1, 2, 0 ) ) << PaneContentsToString( c );
		for( PaneContents c: COURSE_ITEMS )
			EXPECT_EQ( Dest( pane->GetText( c ) ).pos, RageVector3( 1, 1, 0 ) ) << PaneContentsToString( c );
	}
	EXPECT_EQ( pane->GetText( COURSE_NUM_STEPS ).GetText(), "?" ); // no trail
}

// Loaded under the mode menu's sort nothing is in focus, and the same sort
// from the game state keeps it so; the next real sort focuses its pane.
TEST_F( StatsListsTest, PaneUnderTheModeMenuStartsWithNothingInFocus )
{
	// Set ahead of Pane(), because the sort order at loading decides which pane gets the focus.
	GAMESTATE->m_SortOrder = SORT_MODE_MENU;
	std::unique_ptr<PaneDisplay> pane = Pane();
	EXPECT_EQ( pane->GetCurMode(), PANE_NONE );
	pane->SetFromGameState( SORT_MODE_MENU );
	EXPECT_EQ( pane->GetCurMode(), PANE_NONE );
	pane->SetFromGameState( SORT_GROUP );
	EXPECT_EQ( pane->GetCurMode(), PANE_SONG );
	EXPECT_EQ( pane->GetText( SONG_NUM_STEPS ).GetText(), "?" );
}

TEST_F( StatsListsTest, DifficultyListWindowsAroundTheCursors )
{
	// A whole slot is a visible place and a half one a hidden row: -0.5 waits before the first
	// slot, 2.5 between two windows of three, and 5.5 after the last of six. A cursor of -1 stands
	// for a player who is not taking part.
	const struct { int n, iTotal, p1, p2; std::vector<float> slots; } cases[] = {
		// One player, 5 shown, 8 rows, on row 6: rows 3-7 in slots 0-4.
		{ 8, 5, 6, -1, { -0.5f, -0.5f, -0.5f, 0, 1, 2, 3, 4 } },
		// Two players, 6 shown, 10 rows, on 1 and 8: rows 3-6 wait between.
		{ 10, 6, 1, 8, { 0, 1, 2, 2.5f, 2.5f, 2.5f, 2.5f, 3, 4, 5 } },
		// Both on one row: the windows join.
		{ 10, 6, 4, 4, { -0.5f, -0.5f, -0.5f, 0, 1, 2, 3, 4, 5, 5.5f } },
		// Fewer rows than slots: all shown.
		{ 3, 5, 2, -1, { 0, 1, 2 } },
	};
	for( const auto &c: cases )
	{
		std::vector<float> vSlots;
		std::vector<bool> vHidden;
		DifficultyList::PositionRows( c.n, c.iTotal, c.p1, c.p2, vSlots, vHidden );
		// Exact comparison works here because halves and small whole numbers have exact float
		// values.
		EXPECT_EQ( vSlots, c.slots ) << c.n << " " << c.p1 << " " << c.p2;
		for( int i = 0; i < c.n; ++i )
			EXPECT_EQ( vHidden[i], c.slots[i] != std::floor( c.slots[i] ) ) << i;
	}
}

TEST_F( StatsListsTest, DifficultyListRowsFollowTheSong )
{
	std::unique_ptr<DifficultyList> list = List();
	// No song: the theme's difficulties at meter 0.
	list->ShowCurrentSong();
	ASSERT_EQ( list->GetRows().size(), 5u );
	EXPECT_EQ( list->GetRows()[2].m_dc, DIFFICULTY_MEDIUM );
	EXPECT_EQ( list->GetLine( 2 ).GetMeter().GetText(), "?" ); // "ZeroMeterString"
	EXPECT_FALSE( list->GetLine( 5 ).GetVisible() );

	Song *pSong = MakeSong();
	Steps *apSteps[4];
	int i = 0;
	// The charts go in out of order, so only sorting can bring the rows into order of difficulty.
	// The Hard chart, apSteps[0], has to end in row 3.
	for( Difficulty dc: { DIFFICULTY_HARD, DIFFICULTY_BEGINNER, DIFFICULTY_EASY, DIFFICULTY_MEDIUM } )
		apSteps[i++] = AddSteps( pSong, dc, {}, 3 + i );
	GAMESTATE->m_pCurSong.Set( pSong );
	list->ShowCurrentSong();
	ASSERT_EQ( list->GetRows().size(), 4u );
	EXPECT_EQ( list->GetRows()[0].m_dc, DIFFICULTY_BEGINNER ); // sorted
	EXPECT_EQ( list->GetRows()[3].m_Steps, apSteps[0] );
	for( int r = 0; r < 4; ++r )
		EXPECT_EQ( list->GetLine( r ).GetTweenTimeLeft(), 0 ) << "a new song finishes the tweens";
	EXPECT_EQ( Dest( list->GetLine( 3 ) ).pos.y, 60 );

	// The same song again: the lines are moved, not reset.
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( apSteps[0] );
	list->ShowCurrentSong();
	EXPECT_NEAR( list->GetCursorFrame( PLAYER_1 ).GetTweenTimeLeft(), 0, 1e-6 );
	EXPECT_EQ( Dest( list->GetCursorFrame( PLAYER_1 ) ).pos.y, 60 );
	EXPECT_EQ( list->GetCurrentRowIndex( PLAYER_1 ), 3 );

	list->HideList();
	// No Update runs between these calls, so the checks read the end of the fade and its full 0.1
	// s.
	EXPECT_EQ( Dest( list->GetLine( 0 ) ).diffuse[0].a, 0 );
	EXPECT_NEAR( list->GetLine( 0 ).GetTweenTimeLeft(), 0.1f, 1e-5 ); // "MoveCommand"
	EXPECT_EQ( Dest( list->GetCursor( PLAYER_1 ) ).pos.x, -1 );
	list->ShowList();
	EXPECT_EQ( Dest( list->GetLine( 0 ) ).diffuse[0].a, 1 );
	EXPECT_EQ( Dest( list->GetCursor( PLAYER_1 ) ).pos.x, 0 );

	// Reselecting the song leaves the lines' fades running; another song
	// rebuilds the lines and finishes them.
	list->HideList();
	list->ShowCurrentSong();
	EXPECT_GT( list->GetLine( 0 ).GetTweenTimeLeft(), 0 );
	EXPECT_EQ( list->GetLine( 3 ).GetMeter().GetText(), ssprintf( "%d", list->GetRows()[3].m_Steps->GetMeter() ) );
	Song *pOther = MakeSong();
	AddSteps( pOther, DIFFICULTY_EASY, {}, 2 );
	// Cleared ahead of the song, because the old chart belongs to the song being left and has no
	// row in the new list.
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( nullptr );
	GAMESTATE->m_pCurSong.Set( pOther );
	list->ShowCurrentSong();
	EXPECT_EQ( list->GetRows().size(), 1u );
	EXPECT_EQ( list->GetLine( 0 ).GetTweenTimeLeft(), 0 );
	EXPECT_FALSE( list->GetLine( 1 ).GetVisible() );
}

TEST_F( StatsListsTest, DifficultyListKeepsToItsLines )
{
	Song *pSong = MakeSong();
	for( int i = 0; i < 25; ++i )
		AddSteps( pSong, i < 5 ? Difficulty( i ) : DIFFICULTY_EDIT, {}, i + 1 );
	GAMESTATE->m_pCurSong.Set( pSong );
	std::unique_ptr<DifficultyList> list = List();
	list->ShowCurrentSong();
	EXPECT_EQ( list->GetRows().size(), size_t( DifficultyList::MAX_METERS ) );
	EXPECT_TRUE( list->GetLine( 20 ).GetVisible() );
}

namespace
{
// A low and high meter of -1 stand for no range. The entry stores the two pointers as given, so
// song and chart have to outlive it.
TrailEntry Entry( Song *pSong, Steps *pSteps, bool bSecret = false, int iLow = -1, int iHigh = -1 )
{
	TrailEntry e;
	e.m_pSong = pSong;
	e.m_pSteps = pSteps;
	e.m_bSecret = bSecret;
	e.m_iLowMeter = iLow;
	e.m_iHighMeter = iHigh;
	e.m_sModifiers = "1.5x";
	return e;
}
}

TEST_F( StatsListsTest, CourseContentsFillsSevenRowsAndLoopsPastThem )
{
	CourseContentsList list;
	list.Load();
	list.SetFromGameState();
	EXPECT_EQ( list.GetNumChildren(), 0 ); // no trail

	Song *pSong = MakeSong();
	Steps *pSteps = AddSteps( pSong, DIFFICULTY_HARD, {}, 7 );
	// Three entries fit into the seven rows and twelve do not. The short list stands still, with
	// its destination equal to its current item 2; the long one waits 1.5 s and then heads for
	// item 8.
	for( int n: { 3, 12 } )
	{
		Trail trail;
		for( int i = 0; i < n; ++i )
			trail.m_vEntries.push_back( Entry( pSong, pSteps ) );
		GAMESTATE->m_pCurTrail[PLAYER_1].Set( &trail );
		list.SetFromGameState();
		EXPECT_EQ( list.GetNumChildren(), std::min( n, 7 ) );
		EXPECT_EQ( list.GetLoop(), n > 7 );
		EXPECT_EQ( list.GetCurrentItem(), 2 );
		EXPECT_EQ( list.GetDestinationItem(), n > 7 ? 8 : 2 );
		EXPECT_EQ( list.GetPauseCountdownSeconds(), n > 7 ? 1.5f : 0 );
		EXPECT_EQ( list.GetSecondsPerItem(), 0.7f );
		EXPECT_EQ( list.GetRow( 2 ).GetNumber().GetText(), "3" );
		EXPECT_EQ( list.GetRow( 0 ).GetDifficulty( PLAYER_1 ).GetText(), "7" );
		EXPECT_EQ( list.GetRow( 0 ).GetModifiers().GetText(), "1.5x" );
		// The trail ends with this pass of the loop, so the game state has to let go of it first.
		GAMESTATE->m_pCurTrail[PLAYER_1].Set( nullptr );
	}
}

TEST_F( StatsListsTest, CourseEntriesShowSecretsAndMeters )
{
	Song *pSong = MakeSong();
	Steps *pSteps = AddSteps( pSong, DIFFICULTY_HARD, {}, 6 );
	Trail trail;
	// A range of 5 to 7 reads "5-7", 6 to 6 shrinks to "6", and no range reads "?". The chart's
	// own meter is 6, so the first and third rows would read "6" if a secret entry gave it away.
	trail.m_vEntries = { Entry( pSong, pSteps, true, 5, 7 ), Entry( pSong, pSteps, true, 6, 6 ), Entry( pSong, pSteps, true ) };
	trail.m_vEntries[2].m_Difficulty = DIFFICULTY_EASY;
	GAMESTATE->m_pCurTrail[PLAYER_1].Set( &trail );
	CourseContentsList list;
	list.Load();
	list.SetFromGameState();
	const char *const texts[] = { "5-7", "6", "?" };
	for( int i = 0; i < 3; ++i )
	{
		const CourseEntryDisplay &row = list.GetRow( i );
		EXPECT_EQ( row.GetDifficulty( PLAYER_1 ).GetText(), texts[i] );
		EXPECT_EQ( row.GetFoot( PLAYER_1 ).GetText(), "1" );
		EXPECT_EQ( row.GetNumber().GetText(), ssprintf( "%d", i + 1 ) );
		// The entries have a real song, but a secret one shows question marks in place of its
		// title.
		EXPECT_EQ( row.GetTextBanner().GetTitle().GetText(), "??????????" );
		EXPECT_EQ( Dest( row.GetTextBanner() ).diffuse[0], RageColor( 1, 1, 1, 1 ) );
	}
	// A resolved range takes the chart's colour; a named difficulty its own.
	EXPECT_EQ( Dest( list.GetRow( 0 ).GetDifficulty( PLAYER_1 ) ).diffuse[0], RageColor( 1, 0, 0, 1 ) );
	// This entry holds the Hard chart but is marked Easy. Without a range the entry's own
	// difficulty gives the colour, so the row is green and not red.
	EXPECT_EQ( Dest( list.GetRow( 2 ).GetDifficulty( PLAYER_1 ) ).diffuse[0], RageColor( 0, 1, 0, 1 ) );
	GAMESTATE->m_pCurTrail[PLAYER_1].Set( nullptr );
}

TEST_F( StatsListsTest, CourseEntriesWithoutSeparateMetersServeTheMaster )
{
	// The metric, the second player and the master are set before Load, which makes texts for the
	// master alone when the meters are not separate.
	SetMetrics( "[CourseEntryDisplay]\nSeparateCourseMeters=0\n" );
	TwoPlayers();
	GAMESTATE->m_MasterPlayerNumber = PLAYER_2;
	CourseEntryDisplay row;
	row.SetName( "CourseEntryDisplay" );
	row.Load();
	EXPECT_FALSE( row.HasPlayerTexts( PLAYER_1 ) );
	EXPECT_TRUE( row.HasPlayerTexts( PLAYER_2 ) );
	EXPECT_EQ( row.GetFoot( PLAYER_2 ).GetName(), "Foot" );
	Song *pSong = MakeSong();
	Steps *pSteps = AddSteps( pSong, DIFFICULTY_HARD, {}, 9 );
	const TrailEntry e = Entry( pSong, pSteps );
	// Both players have an entry, so player 1's empty text comes from the row's set-up and not
	// from missing data.
	const TrailEntry *entries[NUM_PLAYERS] = { &e, &e };
	row.ShowEntries( 4, entries );
	EXPECT_EQ( row.GetDifficulty( PLAYER_2 ).GetText(), "9" );
	EXPECT_EQ( row.GetDifficulty( PLAYER_1 ).GetText(), "" );
	// ShowEntries prints the number as it is given, without adding one.
	EXPECT_EQ( row.GetNumber().GetText(), "4" );
}
