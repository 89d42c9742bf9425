/*
 * Drives the editor with key presses and menu choices, then compares the files on disk, the
 * message shown and the notes in memory. Most tests call Start to load a song and open its Easy
 * chart, Change to leave an edit pending, and then save, wait, revert or exit. NotesInFile loads a
 * written file into a separate Song, so that what reached the disk can be compared with what the
 * editor holds. Where a file must stay untouched, its text is read before the action and compared
 * afterwards.
 */
#include "core/global.h"
#include "EditorHarness.h"
#include "FailingFileDriver.h"
#include "charts/TimingData.h"
#include "config/PrefsManager.h"
#include "editor/EditMenus.h"
#include "engine/QuitFlag.h"
#include "engine/Screen.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/Trail.h"
#include "themes/ThemeManager.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <sstream>

// Saving, autosave, the write on quitting, the reverts and the exports, on
// copies of Sunrise Walk (120 BPM, offset -0.5) and a small song at offset 0.
namespace
{
const char *const JX = "Sunrise Walk.jx";

// A missing file gives "<absent>", which a test can tell from an empty one. Binary mode keeps line
// ends as they are, so comparing two results compares the bytes.
std::string ReadHost( const std::string &sPath )
{
	std::ifstream in( sPath, std::ios::binary );
	if( !in )
		return "<absent>";
	std::ostringstream out;
	out << in.rdbuf();
	return out.str();
}

// The notes of a chart as a JX file on disk holds them.
std::string NotesInFile( const std::string &sHostPath, Difficulty dc )
{
	Song song;
	CStdString sText = ReadHost( sHostPath );
	TestDir dir;
	// The loader takes a virtual path, so the text is copied into a test folder of its own first.
	// The song under edit is not touched.
	dir.WriteFile( "song.jx", sText );
	// The file reader needs only the text; the song's folder is not read.
	if( !song.LoadFromJXFile( dir.VPath( "song.jx" ) ) )
		return "<unreadable>";
	for( Steps *p: song.GetAllSteps() )
		if( p->m_StepsType == STEPS_TYPE_DANCE_SINGLE && p->GetDifficulty() == dc )
		{
			NoteData nd;
			p->GetNoteData( nd );
			return EditorHarness::Notes( nd );
		}
	// The failure strings differ from each other and from a list of notes, so a failed comparison
	// shows which step went wrong.
	return "<no chart>";
}

// The memory-card save screens of edit mode 1 are the theme's: this one
// answers at once with the message its metric "Answer" names.
class ScreenSaveAnswer: public Screen
{
public:
	using Screen::Screen;
	void Update( float fDelta ) override
	{
		Screen::Update( fDelta );
		if( !m_bAnswered )
		{
			// Set before the pop, so the screen answers once however many more updates it gets.
			m_bAnswered = true;
			// The metric is looked up under the screen's own name, so a test sets the answer as
			// "<screen name>::Answer".
			SCREENMAN->PopTopScreen( THEME->GetMetricI( m_sName, "Answer" ) );
		}
	}

private:
	bool m_bAnswered = false;
};
// Registering the class lets a theme metric choose it by name, as the home mode test does with
// "Class=ScreenSaveAnswer".
REGISTER_SCREEN_CLASS( ScreenSaveAnswer );

struct EditorSave: public ::testing::Test
{
	std::unique_ptr<EditorHarness> h;
	// The edit mode is 2 for full, 1 for home and 0 for practice. Preferences come before metrics
	// here, but the harness constructor takes metrics first, so take care when passing them on.
	// The driver name selects the file driver under the song; "failwritedir" lets a test make
	// writes fail.
	void Start( int iEditMode = 2, const std::vector<std::string> &asPrefs = {}, const std::vector<std::string> &asMetrics = {},
		const std::string &sDriver = "dir" )
	{
		// One engine at a time: the last goes before the next starts.
		h.reset();
		h.reset( new EditorHarness( iEditMode, asMetrics, asPrefs ) );
		ASSERT_TRUE( h->LoadDemo( "Sunrise Walk", sDriver ) );
		h->Open( DIFFICULTY_EASY );
		ASSERT_NE( h->Edit(), nullptr );
	}
	// A tap added at beat 1, column 0 (the chart has none there).
	void Change()
	{
		h->SetBeat( 1 );
		h->Tap( '1' );
		// The tests that save, autosave or quit afterwards mean nothing unless the edit was
		// registered as a pending change.
		ASSERT_TRUE( h->Edit()->IsAutoSavePending() );
	}
	void Save() { h->Chord( { KB_LCTRL }, 's' ); }
	std::string File( const std::string &s ) { return ReadHost( h->SongFile( s ) ); }
};

TEST_F( EditorSave, FullModeSaveWritesTheEditAndKeepsThePreviousFileAsOld )
{
	Start( 2, { "EditorSaveOlds=1" } );
	const std::string sBefore = File( JX );
	Change();
	Save();
	EXPECT_EQ( h->Message(), "Saved as JX." );
	EXPECT_FALSE( h->Edit()->IsAutoSavePending() );
	EXPECT_EQ( h->SoundCount( "save" ), 1 );
	EXPECT_EQ( NotesInFile( h->SongFile( JX ), DIFFICULTY_EASY ), h->Notes() );
	EXPECT_EQ( File( std::string( JX ) + ".old" ), sBefore );
	// The ".new" file must not remain once the save is done.
	EXPECT_EQ( File( std::string( JX ) + ".new" ), "<absent>" );
}

TEST_F( EditorSave, TheMessageNamesTheDWIFileOnlyForDanceCharts )
{
	// Both charts are one measure with a single tap in the first column on the fourth row, which
	// is beat 3. They differ in width, four columns against five, and in the type that decides the
	// message.
	const struct { StepsType st; const char *szNotes; const char *szMessage; } cases[] = {
		{ STEPS_TYPE_DANCE_SINGLE, "0000\n0000\n0000\n1000\n", "Saved as JX and DWI." },
		{ STEPS_TYPE_PUMP_SINGLE, "00000\n00000\n00000\n10000\n", "Saved as JX." } };
	for( const auto &c: cases )
	{
		h.reset();
		h.reset( new EditorHarness( 2, {}, { "EditorSaveDWIs=1" } ) );
		const std::string sType = c.st == STEPS_TYPE_DANCE_SINGLE ? "dance-single" : "pump-single";
		ASSERT_TRUE( h->LoadJX( "#TITLE:Small;\n#MUSIC:music.ogg;\n#OFFSET:0;\n#BPMS:0=120;\n#NOTES:\n " + sType +
			":\n demo:\n Easy:\n 3:\n 0,0,0,0,0,0,0,0,0,0,0:\n" + c.szNotes + ";\n" ) );
		h->Open( DIFFICULTY_EASY, c.st );
		ASSERT_NE( h->Edit(), nullptr );
		// Saved without any edit: a save asked for by key goes through even with no change
		// pending.
		Save();
		EXPECT_EQ( h->Message(), c.szMessage ) << sType;
	}
}

TEST_F( EditorSave, PracticeModeSaveWritesNothingAndShowsNothingButPlaysTheSaveSound )
{
	Start( 0 );
	const std::string sBefore = File( JX );
	Change();
	Save();
	EXPECT_EQ( File( JX ), sBefore );
	EXPECT_EQ( h->Message(), "" );
	EXPECT_EQ( h->SoundCount( "save" ), 1 );
}

TEST_F( EditorSave, AFailedSaveAndExitStaysWithTheChangePendingAndALaterSaveWrites )
{
	Start( 2, {}, {}, "failwritedir" );
	const std::string sBefore = File( JX );
	Change();
	// A budget of 0 makes the writes fail and -1 lifts the limit again. The setting is static, so
	// it outlives the harness and must be lifted before the later save.
	FailingFileDriver::SetWriteBudget( 0 );
	h->Tap( KB_ESC );
	h->Frames( 20 );
	h->Choose( MAIN_EXIT );
	h->Answer( ANSWER_YES );
	FailingFileDriver::SetWriteBudget( -1 );
	EXPECT_EQ( h->Message(), "Save failed" );
	// A failed save cancels the exit: the editor stays on top, no transition is running and the
	// change is still pending, so the next save has something to write.
	EXPECT_EQ( h->Top(), "ScreenEdit" );
	EXPECT_FALSE( h->Edit()->IsTransitioning() );
	EXPECT_TRUE( h->Edit()->IsAutoSavePending() );
	EXPECT_EQ( File( JX ), sBefore );

	Save();
	EXPECT_EQ( h->Message(), "Saved as JX." );
	EXPECT_EQ( NotesInFile( h->SongFile( JX ), DIFFICULTY_EASY ), h->Notes() );
}

TEST_F( EditorSave, HomeModeSavesThroughTheCardScreenAndAFailedOneKeepsTheTempoChange )
{
	// 15 is the card screen's answer for a failed save and 14 the one for a successful save, as
	// the log lines below show.
	for( int iAnswer: { 15, 14 } )
	{
		Start( 1, {}, { "ScreenMemcardSaveEditsAfterSave::Class=ScreenSaveAnswer", "ScreenMemcardSaveEditsAfterSave::Answer=" + std::to_string( iAnswer ) } );
		LogCapture log;
		const std::string sBefore = File( JX );
		// F8 raises the tempo by 0.02, from 120 to 120.02 BPM. This is the change that must
		// survive both answers.
		h->Tap( KB_F8 );
		ASSERT_FLOAT_EQ( h->GetSong().m_Timing.GetBPMAtBeat( 0 ), 120.02f );
		Save();
		h->Frames( 10 );
		EXPECT_EQ( h->Top(), "ScreenEdit" );
		EXPECT_FLOAT_EQ( h->GetSong().m_Timing.GetBPMAtBeat( 0 ), 120.02f ) << iAnswer;
		EXPECT_EQ( File( JX ), sBefore ) << "the card screen stores the edit, not the editor";
		// Only the successful answer clears the pending flag; after 15 the change still counts as
		// unsaved.
		EXPECT_EQ( h->Edit()->IsAutoSavePending(), iAnswer == 15 );
		EXPECT_TRUE( log.Has( iAnswer == 15 ? "Save failed.  Changes uncommitted from memory." : "Save successful." ) ) << iAnswer;
	}
}

TEST_F( EditorSave, AutoSaveWritesOnTheSixtyFirstSecondOfEditingWithAChangePending )
{
	Start( 2, { "EditorAutoSave=1" } );
	const std::string sBefore = File( JX );
	h->Seconds( 70 );
	EXPECT_EQ( File( JX ), sBefore ) << "no change pending: no countdown";
	EXPECT_FLOAT_EQ( h->Edit()->GetAutoSaveCountdown(), 60 );

	Change();
	h->Tap( KB_ESC );
	h->Seconds( 70 );
	EXPECT_FLOAT_EQ( h->Edit()->GetAutoSaveCountdown(), 60 ) << "no countdown in a menu";
	h->Menu( MENU_BUTTON_BACK );
	ASSERT_EQ( h->Top(), "ScreenEdit" );

	// Closing the menu runs frames that may already have used some of the countdown, so the rest
	// is read here instead of assuming 60. Rounded up to whole seconds, that time passes without a
	// write, and the next second writes.
	const float fLeft = h->Edit()->GetAutoSaveCountdown();
	h->Seconds( (int) ceilf( fLeft ) );
	EXPECT_EQ( File( JX ), sBefore );
	h->Seconds( 1 );
	EXPECT_EQ( h->Message(), "Silently AutoSaved JX file" );
	EXPECT_EQ( NotesInFile( h->SongFile( JX ), DIFFICULTY_EASY ), h->Notes() );
	EXPECT_FALSE( h->Edit()->IsAutoSavePending() );
}

// The autosave does not depend on the edit mode.
TEST_F( EditorSave, AutoSaveToNewFileWritesOnlyTheAutoFileInEveryEditMode )
{
	for( int iMode: { 2, 1, 0 } )
	{
		Start( iMode, { "EditorAutoSave=1", "EditorAutoSaveToNewFile=1" } );
		const std::string sBefore = File( JX );
		Change();
		// 62 seconds cover the countdown of 60 and the second after it, in which the write
		// happens.
		h->Seconds( 62 );
		EXPECT_EQ( File( JX ), sBefore ) << iMode;
		EXPECT_EQ( h->Message(), "Silently AutoSaved JX auto file" ) << iMode;
		EXPECT_EQ( NotesInFile( h->SongFile( std::string( JX ) + ".auto" ), DIFFICULTY_EASY ), h->Notes() ) << iMode;
	}
}

TEST_F( EditorSave, QuittingWithAChangePendingWritesTheAutoFilesAndLeavesTheSongFile )
{
	Start( 2 );
	const std::string sBefore = File( JX );
	Change();
	// Taken now because the editor, and its notes with it, is gone after the screen change below.
	const std::string sNotes = h->Notes();
	// What the window's close message and SIGTERM do; then the shutdown
	// deletes the screens.
	RequestQuit();
	SCREENMAN->SetNewScreen( "ScreenHarnessIdle" );
	h->Frames( 2 );
	// The quit request is global, so it has to be cleared or it would still stand for the tests
	// that run after this one.
	ClearQuitRequest();
	EXPECT_EQ( File( JX ), sBefore );
	EXPECT_EQ( NotesInFile( h->SongFile( std::string( JX ) + ".auto" ), DIFFICULTY_EASY ), sNotes );
}

TEST_F( EditorSave, RevertToLastSaveReturnsToTheAutosavedState )
{
	Start( 2, { "EditorAutoSave=1" } );
	Change();
	h->Seconds( 62 );
	ASSERT_EQ( h->Message(), "Silently AutoSaved JX file" );
	const std::string sAutosaved = h->Notes();
	// Two unsaved changes of different kinds follow the autosave: a tempo step and a tap at beat
	// 2. The revert has to take back both, and it leaves nothing to undo.
	h->Tap( KB_F8 );
	h->SetBeat( 2 );
	h->Tap( '2' );
	ASSERT_NE( h->Notes(), sAutosaved );
	h->Tap( KB_ESC );
	h->Frames( 20 );
	h->Choose( MAIN_REVERT_TO_LAST_SAVE );
	h->Answer( ANSWER_YES );
	EXPECT_EQ( h->Notes(), sAutosaved );
	EXPECT_FLOAT_EQ( h->GetSong().m_Timing.GetBPMAtBeat( 1 ), 120 );
	EXPECT_FALSE( h->Edit()->HasUndo() );
}

TEST_F( EditorSave, RevertFromDiskReadsTheFileAndRefusesWhenTheChartIsNotInIt )
{
	Start( 2 );
	Change();
	Save();
	const std::string sSaved = h->Notes();
	h->SetBeat( 2 );
	h->Tap( '2' );
	h->Tap( KB_ESC );
	h->Frames( 20 );
	h->Choose( MAIN_REVERT_FROM_DISK );
	h->Answer( ANSWER_YES );
	EXPECT_EQ( h->Notes(), sSaved );
	// The game state's charts were read again, not left pointing at freed ones.
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), h->Edit()->GetSteps() );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get()->GetDifficulty(), DIFFICULTY_EASY );

	// The file loses its Easy chart: the revert is refused, the edit kept.
	std::string sText = File( JX );
	const size_t iEasy = sText.find( "Easy:" );
	ASSERT_NE( iEasy, std::string::npos );
	// The temporary stream closes at the end of this statement, so the whole text is on disk
	// before the editor reads it. The chart stays in the file but as Challenge, so no Easy chart
	// is found.
	std::ofstream( h->SongFile( JX ), std::ios::binary ) << sText.replace( iEasy, 5, "Challenge:" );
	h->Tap( '2' );
	const std::string sEdited = h->Notes();
	h->Tap( KB_ESC );
	h->Frames( 20 );
	h->Choose( MAIN_REVERT_FROM_DISK );
	h->Answer( ANSWER_YES );
	EXPECT_EQ( h->Message(), "Revert from Disk: this chart is not in the song file" );
	EXPECT_EQ( h->Notes(), sEdited );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), h->Edit()->GetSteps() );
}

// Reverting a library song from disk frees its charts: afterwards no course
// gives a trail holding the old ones, whether its entry names the song (Demo
// Tour) or the trail picked it from the group (the generated courses).
TEST_F( EditorSave, RevertFromDiskLeavesNoTrailWithTheOldCharts )
{
	// Start is not used: it loads a copy of the song, while the courses refer to the song in the
	// library.
	h.reset( new EditorHarness( 2 ) );
	Song *pSong = SONGMAN->FindSong( "Trevalion Demos", "Sunrise Walk" );
	ASSERT_NE( pSong, nullptr );
	std::vector<Course *> apCourses;
	SONGMAN->GetAllCourses( apCourses, true );
	// The trail entries of the song, and how many of them name a chart the
	// song has now (pointers compared only: a stale one is freed).
	const auto Entries = [&]( int &iLive ) {
		int iEntries = 0;
		iLive = 0;
		for( Course *pCourse: apCourses )
			if( const Trail *pTrail = pCourse->GetTrail( STEPS_TYPE_DANCE_SINGLE ) )
				for( const TrailEntry &e: pTrail->m_vEntries )
				{
					if( e.m_pSong != pSong )
						continue;
					++iEntries;
					const std::vector<Steps *> &v = pSong->GetAllSteps();
					// The search compares addresses and never follows e.m_pSteps, so it is valid
					// even for a chart that has been freed.
					iLive += std::find( v.begin(), v.end(), e.m_pSteps ) != v.end();
				}
		return iEntries;
	};
	int iLive = 0;
	const int iEntries = Entries( iLive );
	// Without at least one entry for the song the checks after the revert would pass without
	// testing anything.
	ASSERT_GE( iEntries, 1 );
	ASSERT_EQ( iLive, iEntries );

	h->OpenSong( pSong, DIFFICULTY_EASY );
	ASSERT_NE( h->Edit(), nullptr );
	h->Tap( KB_ESC );
	h->Frames( 20 );
	h->Choose( MAIN_REVERT_FROM_DISK );
	h->Answer( ANSWER_YES );
	ASSERT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), h->Edit()->GetSteps() );
	// This call also refreshes iLive for the next line. The same number of entries, all of them
	// live, means the trails kept the song and now name its new charts.
	EXPECT_EQ( Entries( iLive ), iEntries );
	EXPECT_EQ( iLive, iEntries );
}

TEST_F( EditorSave, LuaExportWritesTheNamedFileKeepsTheLastAsOldAndRefusesPaths )
{
	h.reset( new EditorHarness( 2, {}, { "EditorSaveOlds=1" } ) );
	ASSERT_TRUE( h->LoadJX( EditorHarness::SmallSong( { "Easy:demo:0000 0000 0000 0000" } ) ) );
	h->Open( DIFFICULTY_EASY );
	NoteData &nd = h->Edit()->GetNoteDataForEdit();
	nd.ClearAll();
	// A hold in column 1 from beat 4 to beat 6 is exported as an entry starting at 4.000 with
	// length=2.000.
	nd.AddHoldNote( 1, BeatToNoteRow( 4 ), BeatToNoteRow( 6 ), TAP_ORIGINAL_HOLD_HEAD );
	// The menu offers the export for a marked area.
	h->Edit()->SetMarkers( 0, BeatToNoteRow( 8 ) );
	// The first pass exports the hold alone, then a tap is added at row 0. The second pass writes
	// both notes and moves the first file to ".old", which therefore has the hold but not the tap.
	for( int i = 0; i < 2; ++i )
	{
		h->Tap( KB_ESC );
		h->Frames( 20 );
		h->Choose( MAIN_SAVE_AREA_TO_LUA );
		h->Type( "my song-1" );
		EXPECT_EQ( h->Message(), "Saved lua data in my song-1.xml" );
		if( i == 0 )
			nd.SetTapNote( 0, 0, TAP_ORIGINAL_TAP );
	}
	EXPECT_EQ( h->Edit()->GetLuaName(), "my song-1" );
	const std::string sText = File( "my song-1.xml" );
	// rfind from position 0 matches only at the very start of the text. The space and the hyphen
	// of the file name become underscores, since a Lua variable name can hold neither.
	EXPECT_EQ( sText.rfind( "<CODE Type=\"Quad\" OnCommand=\"hidden,1\"\nInitCommand=\"%function(self)\nmy_song_1 = {\n", 0 ), 0u ) << sText;
	EXPECT_NE( sText.find( "\t{0.000,0,1},\n\t{4.000,1,2,length=2.000},\n}\nend\"/>" ), std::string::npos ) << sText;
	EXPECT_EQ( File( "my song-1.xml.old" ).find( "{0.000,0,1}" ), std::string::npos );
	EXPECT_NE( File( "my song-1.xml.old" ).find( "\t{4.000,1,2,length=2.000},\n}" ), std::string::npos );

	for( const char *szBad: { "../x", "a/b", "c:d" } )
	{
		h->Tap( KB_ESC );
		h->Frames( 20 );
		h->Choose( MAIN_SAVE_AREA_TO_LUA );
		h->Type( szBad );
		EXPECT_EQ( h->Message(), "Error creating file. Bad filename?" ) << szBad;
		// A refused name does not replace the last good one.
		EXPECT_EQ( h->Edit()->GetLuaName(), "my song-1" );
	}
	EXPECT_FALSE( std::filesystem::exists( std::filesystem::path( h->SongFile( "" ) ).parent_path().parent_path() / "x.xml" ) );
}

TEST_F( EditorSave, BeatTimesTextListsEveryBeatOfTheChartAsSongTime )
{
	Start( 2 );
	h->Chord( { KB_LSHIFT }, 'n' );
	EXPECT_EQ( h->Message(), "Saved necrodancer data text file (beats only)" );
	std::istringstream in( File( "sunrise-walk.ogg.txt" ) );
	std::vector<std::string> asLines;
	for( std::string s; std::getline( in, s ); )
		asLines.push_back( s );
	// 73 lines are beats 0 to 72. With the offset of -0.5 beat 0 falls at 0.5 s, and at 120 BPM a
	// beat lasts 0.5 s, so beat 72 is at 0.5 + 36 = 36.5 s.
	ASSERT_EQ( asLines.size(), 73u );
	EXPECT_EQ( asLines[0], "0.500000" );
	EXPECT_EQ( asLines[1], "1.000000" );
	EXPECT_EQ( asLines[72], "36.500000" );
}

TEST_F( EditorSave, PracticeModeExportsWriteNothing )
{
	Start( 0 );
	h->Chord( { KB_LSHIFT }, 'n' );
	h->Chord( { KB_LCTRL }, 'n' );
	EXPECT_EQ( File( "sunrise-walk.ogg.txt" ), "<absent>" );
}

TEST_F( EditorSave, ExitLeavesAtOnceInPracticeModeAndElseAsks )
{
	Start( 0 );
	h->Tap( KB_ESC );
	h->Frames( 20 );
	h->Choose( MAIN_EXIT );
	h->Frames( 60 );
	EXPECT_EQ( h->Top(), "ScreenHarnessIdle" );

	// No leaves and drops the change, Cancel goes back to the editor with it; neither may write
	// the song file.
	for( PromptAnswer a: { ANSWER_NO, ANSWER_CANCEL } )
	{
		Start( 2 );
		const std::string sBefore = File( JX );
		Change();
		h->Tap( KB_ESC );
		h->Frames( 20 );
		h->Choose( MAIN_EXIT );
		h->Answer( a );
		h->Frames( 60 );
		EXPECT_EQ( h->Top(), a == ANSWER_NO ? "ScreenHarnessIdle" : "ScreenEdit" );
		EXPECT_EQ( File( JX ), sBefore );
	}
}

// Outside practice, Exit always asks to save: after a save, an autosave to
// the ".auto" files, a change, or nothing at all.
TEST_F( EditorSave, ExitAlwaysAsksOutsidePracticeMode )
{
	enum Before { NOTHING, SAVED, AUTOSAVED_TO_AUTO_FILE, CHANGED };
	const struct { int iMode; Before before; } cases[] = {
		{ 2, NOTHING }, { 2, SAVED }, { 2, AUTOSAVED_TO_AUTO_FILE }, { 2, CHANGED }, { 1, NOTHING },
	};
	for( const auto &c: cases )
	{
		Start( c.iMode, { "EditorAutoSave=1", "EditorAutoSaveToNewFile=1" } );
		// Saving and autosaving both need a pending change to start from, so only NOTHING skips
		// the edit.
		if( c.before != NOTHING )
			Change();
		if( c.before == SAVED )
			Save();
		if( c.before == AUTOSAVED_TO_AUTO_FILE )
		{
			h->Seconds( 62 );
			// Makes sure the autosave really ran, as otherwise this case would be the same as
			// CHANGED.
			ASSERT_EQ( h->Message(), "Silently AutoSaved JX auto file" );
		}
		h->Tap( KB_ESC );
		h->Frames( 20 );
		h->Choose( MAIN_EXIT );
		h->Frames( 60 );
		EXPECT_EQ( h->Top(), "ScreenPrompt" ) << c.iMode << " " << c.before;
	}
}
}
