/*
 * Checks the DWI reader and writer. Reader tests feed a fixture file or short texts through the
 * loader and compare the resulting notes as DumpSteps text, in which rows count 48 to a beat and
 * 192 to a measure. Writer tests send a Song through NotesWriterDWI and back through the loader,
 * so they depend on both halves agreeing. Warnings are checked in the log, where they name the
 * file and the tag.
 */
#include "core/global.h"
#include "FormatsTest.h"
#include "charts/GameManager.h"
#include "config/MsdFile.h"
#include "songs/formats/NotesLoaderDWI.h"
#include "songs/formats/NotesWriterDWI.h"
#include <gtest/gtest.h>

class DWITest: public FormatsTest
{
protected:
	// A DWI text read as the loader reads files.
	static void Load( const CStdString &sText, Song &out )
	{
		// The text is parsed in memory, without a file. The name test.dwi passed below is what the
		// warnings quote, so the log checks depend on it.
		MsdFile msd;
		msd.ReadFromString( sText, false );
		DWILoader::LoadFromMsd( msd, "test.dwi", out );
	}
	// Anything but exactly one chart gives the text "no chart", so a failed load shows up as a
	// readable mismatch instead of an index past the end of the list.
	static std::string LoadOneChart( const CStdString &sText )
	{
		Song song;
		Load( sText, song );
		return song.GetAllSteps().size() == 1 ? DumpSteps( song.GetAllSteps()[0] ) : "no chart";
	}
};

TEST_F( DWITest, FixtureLoadsAsItsReadmeSays )
{
	Song song;
	ASSERT_TRUE( DWILoader::LoadFromDWIFile( FormatFixture( "dwi/song.dwi" ), song ) );
	EXPECT_EQ( song.m_sMainTitle, "Caf\xC3\xA9 Song" );
	EXPECT_EQ( song.m_sSubTitle, "~Mix~" );
	EXPECT_EQ( song.m_sArtist, "Tester" );
	EXPECT_FLOAT_EQ( song.m_fMusicSampleStartSeconds, 12.5f );
	EXPECT_EQ( song.m_DisplayBpmKind, DISPLAY_BPM_SPECIFIED );
	EXPECT_EQ( song.m_fSpecifiedBpmMax, 240 );

	const TimingData &t = song.m_Timing;
	EXPECT_EQ( t.m_BPMSegments, (std::vector<BPMSegment>{ BPMSegment( 0, 120 ), BPMSegment( 384, 240 ) }) );
	EXPECT_EQ( t.m_StopSegments, (std::vector<StopSegment>{ StopSegment( 192, 0.25f ) }) );
	EXPECT_FLOAT_EQ( t.m_fBeat0OffsetInSeconds, -0.5f );
	// Beat 0 falls at 0.5 s because the offset is negated. Beat 4 is at 2.5 s, the moment its stop
	// begins, so the 0.25 s only shows from there on: beat 6 is 2.5 + 0.25 + 1 = 3.75. After beat
	// 8 a beat lasts 0.25 s, which puts beat 12 at 4.75 + 1 = 5.75.
	const float aBeatTimes[][2] = { { 0, 0.5f }, { 4, 2.5f }, { 6, 3.75f }, { 8, 4.75f }, { 12, 5.75f } };
	for( const auto &bt : aBeatTimes )
		EXPECT_NEAR( t.GetElapsedTimeFromBeat( bt[0] ), bt[1], 1e-4 ) << "beat " << bt[0];

	ASSERT_EQ( song.GetAllSteps().size(), 1u );
	const Steps *pSteps = song.GetAllSteps()[0];
	EXPECT_EQ( pSteps->m_StepsType, STEPS_TYPE_DANCE_SINGLE );
	EXPECT_EQ( pSteps->GetDifficulty(), DIFFICULTY_EASY );
	EXPECT_EQ( pSteps->GetMeter(), 3 );
	EXPECT_EQ( DumpSteps( pSteps ), "0:1 24:0 48:3 72:2 192:2-288 384:0 384:3 432:1 432:3 584:0 584:1" );
}

TEST_F( DWITest, StepCharactersBracketsGroupsAndHolds )
{
	// Digits name panels as on a number pad: 4, 2, 8 and 6 are tracks 0 to 3, and corners such as
	// 1 and 7 press two. A character advances 24 rows by default, 8 in square brackets, 3 in
	// braces and 1 between the quote marks. "!" turns the panels named after it into holds, which
	// end at the next step on the same panel: in "7!8048" the 8 in the fourth place, at row 72,
	// ends the hold on track 2.
	const struct { const char *szChart, *szSteps, *szExpect; } aCases[] = {
		{ "SINGLE", "`01'2", "1:0 1:1 2:1" },               // 192nds, then back to 8ths
		{ "SINGLE", "{0002}", "9:1" },                       // 64ths
		{ "SINGLE", "[02]", "8:1" },                         // 24ths
		{ "SINGLE", "2\r\n 2", "0:1 24:1" },                 // blanks and line ends do not count
		{ "SOLO", "CDEM", "0:1 24:4 48:0 48:1 72:1 72:4" },  // the six-panel letters
		{ "SINGLE", "C4", "24:0" },                          // a corner panel a pad of four has not
		{ "SINGLE", "<4!48!8>00<48>", "0:0-72 0:2-72" },     // holds inside a group, ended together
		{ "SINGLE", "7!8048", "0:0 0:2-72 48:0" },           // a jump of which one panel holds
		{ "SINGLE", "8!80", "0:2" },                         // a hold that never ends keeps its step
		{ "SINGLE", "2Z2", "0:1 48:1" },                     // an unknown character is a rest
		{ "SINGLE", "2!", "0:1" },                           // "!" with nothing after it
	};
	for( const auto &c : aCases )
		EXPECT_EQ( LoadOneChart( ssprintf( "#%s:BASIC:1:%s;", c.szChart, c.szSteps ) ), c.szExpect ) << c.szChart << " " << c.szSteps;
	// The log gathers the warnings of all cases above, so these two checks belong to the "2Z2" and
	// "8!80" rows.
	EXPECT_TRUE( LogHas( "test.dwi: #SINGLE: an unknown step 'Z'" ) );
	EXPECT_TRUE( LogHas( "never ends" ) );
}

TEST_F( DWITest, SecondPadOfDoubleAndCouple )
{
	// The second pad starts at track 4, so its 8 becomes 2 + 4 = 6. Both pads are read from row 0,
	// each with its own step string.
	EXPECT_EQ( LoadOneChart( "#DOUBLE:MANIAC:9:2:8;" ), "0:1 0:6" );
	EXPECT_EQ( LoadOneChart( "#COUPLE:ANOTHER:4:06:40;" ), "0:4 24:3" );
	// With the second pad missing, the first one is still loaded and a warning tells of the gap.
	EXPECT_EQ( LoadOneChart( "#DOUBLE:MANIAC:9:2;" ), "0:1" );
	EXPECT_TRUE( LogHas( "test.dwi: #DOUBLE: no steps for the second pad." ) );
}

TEST_F( DWITest, BadValuesAreSkippedWithAWarningNamingFileAndTag )
{
	Song song;
	// Each tag mixes bad entries with usable ones to show that a bad entry is dropped by itself:
	// 4=0 has no valid tempo and x=2 no valid position, but 8=150 from the same list is kept. Of
	// the four charts only the SMANIAC one survives.
	Load( "#BPM:fast;\n#CHANGEBPM:4=0,x=2,8=150;\n#FREEZE:2=-100;\n#GAP:soon;\n"
		"#SINGLE:BASIC:;\n#SINGLE:HARDEST:3:2222;\n#SOLO:MANIAC:x:2;\n#SINGLE:SMANIAC:10:2;", song );
	EXPECT_TRUE( LogHas( "test.dwi: #BPM: invalid value \"fast\"" ) );
	EXPECT_TRUE( LogHas( "test.dwi: #CHANGEBPM: invalid entry \"4=0\"" ) );
	EXPECT_TRUE( LogHas( "test.dwi: #CHANGEBPM: invalid entry \"x=2\"" ) );
	EXPECT_TRUE( LogHas( "test.dwi: #GAP: invalid value \"soon\"" ) );
	EXPECT_TRUE( LogHas( "test.dwi: #SOLO: a chart needs" ) );
	// The bad #BPM adds no segment, so the list holds nothing but the change.
	EXPECT_EQ( song.m_Timing.m_BPMSegments, (std::vector<BPMSegment>{ BPMSegment( 384, 150 ) }) );
	// Negative stops skip time and are kept as written.
	EXPECT_EQ( song.m_Timing.m_StopSegments, (std::vector<StopSegment>{ StopSegment( 96, -0.1f ) }) );
	ASSERT_EQ( song.GetAllSteps().size(), 1u );
	EXPECT_EQ( song.GetAllSteps()[0]->GetDifficulty(), DIFFICULTY_CHALLENGE );
}

namespace
{
// Taps are given as row, track but holds as track, start, end. The result is a plain new object;
// each caller passes it straight to Song::AddSteps and does not delete it.
Steps *MakeSteps( StepsType st, Difficulty dc, int iMeter, const std::vector<std::pair<int, int>> &aTaps,
	const std::vector<std::vector<int>> &aHolds )
{
	NoteData nd;
	// The track count comes first, as the notes below are placed on tracks by number.
	nd.SetNumTracks( GameManager::StepsTypeToNumTracks( st ) );
	for( const auto &tap : aTaps )
		nd.SetTapNote( tap.second, tap.first, TAP_ORIGINAL_TAP );
	for( const std::vector<int> &h : aHolds ) // track, start, end
		nd.AddHoldNote( h[0], h[1], h[2], TAP_ORIGINAL_HOLD_HEAD );
	Steps *p = new Steps;
	p->m_StepsType = st;
	p->SetDifficulty( dc );
	p->SetMeter( iMeter );
	p->SetNoteData( nd );
	return p;
}
}

// Builds charts that need every step width, writes them and compares what is read back with the
// originals, note by note and field by field.
TEST_F( DWITest, WriteThenReadKeepsNotesAndTimingOfEveryTypeWritten )
{
	Song song;
	song.m_sMainTitle = "Round";
	song.m_sSubTitle = "(Trip)";
	song.m_sArtist = "Writer";
	song.m_sMusicFile = "music.ogg";
	song.m_fMusicSampleStartSeconds = 20;
	song.m_DisplayBpmKind = DISPLAY_BPM_RANDOM;
	song.m_Timing.SetBPMAtBeat( 0, 150 );
	song.m_Timing.SetBPMAtBeat( 16, 75.5f );
	song.m_Timing.SetStopAtBeat( 8, 0.5f );
	song.m_Timing.m_fBeat0OffsetInSeconds = -0.125f;

	// Every grid, a three-panel row, holds across measures, a hold ending on the
	// row another starts, and empty measures.
	const std::vector<std::pair<int, int>> aTaps = { { 0, 0 }, { 0, 3 }, { 12, 1 }, { 200, 2 }, { 195, 0 }, { 385, 3 },
		{ 576, 0 }, { 576, 1 }, { 576, 2 }, { 1500, 1 } };
	// Rows 200, 195 and 385 lie 8, 3 and 1 rows into their measures, which forces 24ths, 64ths and
	// 192nds. The first hold spans two measure lines, at 192 and 384, and row 144 both ends one
	// hold and starts another.
	const std::vector<std::vector<int>> aHolds = { { 2, 24, 400 }, { 1, 96, 144 }, { 0, 144, 168 }, { 3, 1000, 1100 } };
	song.AddSteps( MakeSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, 8, aTaps, aHolds ) );
	song.AddSteps( MakeSteps( STEPS_TYPE_DANCE_DOUBLE, DIFFICULTY_BEGINNER, 2, { { 0, 0 }, { 24, 7 }, { 48, 4 }, { 48, 3 } }, { { 5, 0, 96 } } ) );
	song.AddSteps( MakeSteps( STEPS_TYPE_DANCE_COUPLE, DIFFICULTY_MEDIUM, 5, { { 0, 6 }, { 36, 1 } }, { { 0, 48, 96 } } ) );
	song.AddSteps( MakeSteps( STEPS_TYPE_DANCE_SOLO, DIFFICULTY_CHALLENGE, 12,
		{ { 0, 1 }, { 0, 4 }, { 24, 0 }, { 24, 1 }, { 48, 2 }, { 48, 4 }, { 72, 1 }, { 72, 2 }, { 72, 5 } }, { { 3, 96, 192 }, { 4, 96, 120 } } ) );
	// Not written: a type the format has not, and an edit.
	song.AddSteps( MakeSteps( STEPS_TYPE_PUMP_SINGLE, DIFFICULTY_EASY, 3, { { 0, 4 } }, {} ) );
	// The two charts that are not written must be added last: the comparison below pairs old and
	// new charts by index, and one in the middle would shift the rest.
	song.AddSteps( MakeSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EDIT, 3, { { 0, 1 } }, {} ) );

	const CStdString sPath = m_Dir.VPath( "round.dwi" );
	ASSERT_TRUE( NotesWriterDWI::Write( sPath, song ) );
	Song back;
	ASSERT_TRUE( DWILoader::LoadFromDWIFile( sPath, back ) );

	EXPECT_EQ( back.m_sMainTitle, "Round" );
	EXPECT_EQ( back.m_sSubTitle, "(Trip)" );
	EXPECT_EQ( back.m_sMusicFile, "music.ogg" );
	EXPECT_EQ( back.m_fMusicSampleStartSeconds, 20 );
	EXPECT_EQ( back.m_DisplayBpmKind, DISPLAY_BPM_RANDOM );
	EXPECT_EQ( back.m_Timing, song.m_Timing );
	// Six charts were added and four come back. The file's text is printed on failure, since the
	// count alone would not show which is missing.
	ASSERT_EQ( back.GetAllSteps().size(), 4u ) << m_Dir.ReadFile( "round.dwi" );
	for( size_t i = 0; i < 4; ++i )
	{
		const Steps *pOld = song.GetAllSteps()[i], *pNew = back.GetAllSteps()[i];
		EXPECT_EQ( pNew->m_StepsType, pOld->m_StepsType );
		EXPECT_EQ( pNew->GetDifficulty(), pOld->GetDifficulty() );
		EXPECT_EQ( pNew->GetMeter(), pOld->GetMeter() );
		EXPECT_EQ( DumpSteps( pNew ), DumpSteps( pOld ) ) << GameManager::StepsTypeToString( pOld->m_StepsType );
	}
}

TEST_F( DWITest, WriterKeepsValuesFromEndingEarly )
{
	Song song;
	song.m_sMainTitle = "A;B//C";
	Song back;
	// A ";" would end the value and "//" would start a comment, so the writer swaps them for ","
	// and "/". The title is therefore changed on purpose and does not come back as it was.
	Load( NotesWriterDWI::GetDWIText( song ), back );
	EXPECT_EQ( back.m_sMainTitle, "A,B/C" );
}
