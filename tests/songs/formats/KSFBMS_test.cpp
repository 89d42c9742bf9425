/*
 * Checks the KSF and BMS readers on fixtures, on short texts and on files cut short. Notes are
 * compared as DumpSteps text or by count, with 48 rows to a beat and 192 to a measure. Many cases
 * turn on how a position in the text becomes a row: a BMS line divides its measure evenly among
 * its two-character objects, and KSF lines divide a beat by the tick count. Bad values must leave
 * the rest of the chart readable and a warning in the log.
 */
#include "core/global.h"
#include "FormatsTest.h"
#include "config/MsdFile.h"
#include "songs/formats/NotesLoaderBMS.h"
#include "songs/formats/NotesLoaderKSF.h"
#include <gtest/gtest.h>

class KSFBMSTest: public FormatsTest
{
protected:
	// The tap count of NoteData includes hold heads, so the holds are taken off to leave plain
	// taps.
	static int CountTaps( const Steps *p )
	{
		NoteData nd;
		p->GetNoteData( nd );
		return nd.GetNumTapNotes() - nd.GetNumHoldNotes();
	}
	static int CountHolds( const Steps *p )
	{
		NoteData nd;
		p->GetNoteData( nd );
		return nd.GetNumHoldNotes();
	}
	// 20 cuts of a file, each read on its own: the reader keeps what it can
	// or fails with a warning naming the file; never more notes than whole.
	template<class F>
	void CheckTruncations( const std::string &sWhole, const char *szName, F fnLoad )
	{
		Song whole;
		ASSERT_TRUE( fnLoad( sWhole, whole ) );
		// The limit is taps plus holds, so a hold that is left as a tap once its end is cut away
		// does not upset the comparison.
		const int iWholeNotes = CountTaps( whole.GetAllSteps()[0] ) + CountHolds( whole.GetAllSteps()[0] );
		for( int i = 0; i < 20; ++i )
		{
			// The cuts run from an empty text at i = 0 to 19/20 of the file and fall at any byte,
			// so they may split a tag or a row of notes.
			const size_t iCut = sWhole.size() * i / 20;
			Song song;
			if( !fnLoad( sWhole.substr( 0, iCut ), song ) )
			{
				EXPECT_TRUE( LogHas( szName ) ) << "cut at " << iCut;
				// After a refused load only the warning matters; the half-filled song is not
				// looked at.
				continue;
			}
			ASSERT_EQ( song.GetAllSteps().size(), 1u );
			const Steps *p = song.GetAllSteps()[0];
			EXPECT_LE( CountTaps( p ) + CountHolds( p ), iWholeNotes ) << "cut at " << iCut;
		}
	}
};

TEST_F( KSFBMSTest, KSFFolderLoadsEachFileAsAChart )
{
	KSFLoader loader;
	Song song;
	ASSERT_TRUE( loader.LoadFromDir( FormatFixture( "ksf/" ), song ) );
	EXPECT_EQ( song.m_sArtist, "Tester" );
	EXPECT_EQ( song.m_sMainTitle, "Pump Song" );
	EXPECT_FLOAT_EQ( song.m_Timing.m_fBeat0OffsetInSeconds, -0.5f );
	EXPECT_EQ( song.m_Timing.m_BPMSegments, (std::vector<BPMSegment>{ BPMSegment( 0, 120 ) }) );

	const Steps *pEasy = song.GetStepsByDifficulty( STEPS_TYPE_PUMP_SINGLE, DIFFICULTY_EASY );
	ASSERT_NE( pEasy, nullptr );
	EXPECT_EQ( pEasy->GetMeter(), 4 );
	EXPECT_EQ( DumpSteps( pEasy ), "0:0 24:2 48:1 48:3 72:0-120 144:4-168 192:2" );
	EXPECT_EQ( CountTaps( pEasy ), 5 );
	EXPECT_EQ( CountHolds( pEasy ), 2 );

	const Steps *pDouble = song.GetStepsByDifficulty( STEPS_TYPE_PUMP_DOUBLE, DIFFICULTY_HARD );
	ASSERT_NE( pDouble, nullptr );
	EXPECT_EQ( pDouble->GetMeter(), 15 );
	EXPECT_EQ( DumpSteps( pDouble ), "0:0-24 0:9 12:5 12:6" );
}

TEST_F( KSFBMSTest, KSFTempoChangesAndFileNames )
{
	Song song;
	// Read alone, this file brings a change to 60 at row 192. Loaded with its folder above, the
	// song ended up with the tempo of 120 only.
	ASSERT_TRUE( KSFLoader::LoadFromKSFFile( FormatFixture( "ksf/easy_1.ksf" ), song, true ) );
	EXPECT_EQ( song.m_Timing.m_BPMSegments, (std::vector<BPMSegment>{ BPMSegment( 0, 120 ), BPMSegment( 192, 60 ) }) );

	// The difficulty comes from a word in the file name, whatever its case and with any number
	// after it. Both double names count as hard and differ only in the half flag, and a name
	// without a known word, such as song.ksf, is medium.
	const struct { const char *szName; Difficulty dc; bool bHalf; } aNames[] = {
		{ "Crazy_2.ksf", DIFFICULTY_CHALLENGE, false }, { "hard.ksf", DIFFICULTY_HARD, false },
		{ "normal_1.ksf", DIFFICULTY_MEDIUM, false }, { "easy.ksf", DIFFICULTY_EASY, false },
		{ "double.ksf", DIFFICULTY_HARD, false }, { "HalfDouble.ksf", DIFFICULTY_HARD, true },
		{ "song.ksf", DIFFICULTY_MEDIUM, false },
	};
	for( const auto &n : aNames )
	{
		// Left unset on purpose, so the function has to write it for every name and not just for
		// half doubles.
		bool bHalf;
		EXPECT_EQ( KSFLoader::FileNameToDifficulty( CStdString( "/x/" ) + n.szName, bHalf ), n.dc ) << n.szName;
		EXPECT_EQ( bHalf, n.bHalf ) << n.szName;
	}

	// A half double chart plays the middle six of ten columns.
	MsdFile msd;
	// Columns 2 to 7 become tracks 0 to 5. In the first row only column 2 of the three marks is
	// inside, giving 0:0; columns 4 and 5 of the second give tracks 2 and 3. The row of twos ends
	// the chart. Without a tick count a line lasts 12 rows.
	msd.ReadFromString( "#STEP:\n0110000001\n0000110000\n2222222222;", false );
	Song half;
	ASSERT_TRUE( KSFLoader::LoadFromMsd( msd, "/x/halfdouble.ksf", half, true ) );
	EXPECT_EQ( half.GetAllSteps()[0]->m_StepsType, STEPS_TYPE_PUMP_HALFDOUBLE );
	EXPECT_EQ( DumpSteps( half.GetAllSteps()[0] ), "0:0 12:2 12:3" );
}

TEST_F( KSFBMSTest, BMSFixtureLoadsKeysTimingAndKeysounds )
{
	BMSLoader loader;
	Song song;
	ASSERT_TRUE( loader.LoadFromDir( FormatFixture( "bms/" ), song ) );
	EXPECT_EQ( song.m_sMainTitle, "BMS Song" );
	EXPECT_EQ( song.m_sSubTitle, "[Another]" );
	EXPECT_EQ( song.m_sArtist, "Beat Maker" );
	EXPECT_EQ( song.m_sGenre, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88" );
	EXPECT_EQ( song.m_vsKeysoundFile, (std::vector<CStdString>{ "kick.wav", "snare.wav", "bgm.ogg" }) );
	// The loader keeps this list from its last load, so the same object must be asked.
	EXPECT_EQ( loader.GetBlacklistedImages(), (std::set<CStdString>{ "bga.bmp" }) );

	const TimingData &t = song.m_Timing;
	EXPECT_EQ( t.m_BPMSegments, (std::vector<BPMSegment>{ BPMSegment( 0, 120 ), BPMSegment( 240, 180 ), BPMSegment( 288, 180.5f ) }) );
	ASSERT_EQ( t.m_StopSegments.size(), 1u );
	EXPECT_EQ( t.m_StopSegments[0].m_iStartRow, 384 );
	// The stop lasts two beats at the tempo in force there: 2 * 60 / 180.5 = 0.66482 s.
	EXPECT_NEAR( t.m_StopSegments[0].m_fStopSeconds, 0.664820f, 1e-5 );

	ASSERT_EQ( song.GetAllSteps().size(), 1u );
	const Steps *p = song.GetAllSteps()[0];
	EXPECT_EQ( p->m_StepsType, STEPS_TYPE_BM_SINGLE7 );
	EXPECT_EQ( p->GetDifficulty(), DIFFICULTY_MEDIUM );
	EXPECT_EQ( p->GetMeter(), 7 );
	EXPECT_EQ( p->GetDescription(), "[Another]" );
	// The number after K is an index into the keysound list, so K0 is kick.wav and K1 snare.wav.
	// The entry with A is an automatic keysound.
	EXPECT_EQ( DumpSteps( p ), "0:0A 0:1K0 0:6K0 48:1K1 96:1K0 144:0K0 144:1K1 192:1K0 192:3-240K0 288:7-384K0" );
	// Seven, not eight: the automatic keysound at row 0 is not a tap.
	EXPECT_EQ( CountTaps( p ), 7 );
	EXPECT_EQ( CountHolds( p ), 2 );
}

TEST_F( KSFBMSTest, BMSLayoutsChooseTheStepsType )
{
	// The digits after "#" are a three-digit measure and a two-digit channel. Channel 19 or 29
	// makes it seven keys, and any channel of the second side makes it a double, as does #PLAYER 3
	// with nothing on that side. Channel 16 is the first track, but 26 is the last, 11 or 15. On
	// the long-note channels two objects form one hold, here from row 0 to the half measure at 96.
	const struct { const char *szLines; StepsType st; const char *szExpect; } aCases[] = {
		{ "#00011:01\n#00016:01", STEPS_TYPE_BM_SINGLE5, "0:0 0:1" },
		{ "#00019:01", STEPS_TYPE_BM_SINGLE7, "0:7" },
		{ "#00021:01\n#00026:01\n#00011:01", STEPS_TYPE_BM_DOUBLE5, "0:1 0:6 0:11" },
		{ "#00029:01\n#00026:01", STEPS_TYPE_BM_DOUBLE7, "0:14 0:15" },
		{ "#PLAYER 3\n#00011:01", STEPS_TYPE_BM_DOUBLE5, "0:1" },
		// Long-note channel: an open one at the end stays a note.
		{ "#00051:0101\n#00052:01", STEPS_TYPE_BM_SINGLE5, "0:1-96 0:2" },
	};
	for( const auto &c : aCases )
	{
		BMSLoader loader;
		Song song;
		ASSERT_TRUE( loader.LoadFromBMSText( c.szLines, "test.bms", song, true ) );
		ASSERT_EQ( song.GetAllSteps().size(), 1u );
		EXPECT_EQ( song.GetAllSteps()[0]->m_StepsType, c.st ) << c.szLines;
		EXPECT_EQ( DumpSteps( song.GetAllSteps()[0] ), c.szExpect ) << c.szLines;
	}
}

// A position between rows goes to the nearest row, never the one before:
// seven objects in a measure at 180 BPM once put the third 5.95 ms early.
TEST_F( KSFBMSTest, PositionsOffTheRowGridRoundToTheNearestRow )
{
	// Seven objects lie 192 / 7 = 27.43 rows apart: the third is at 54.86 and goes to 55, where
	// cutting off would give 54. Measure lengths of 0.7 are 134.4 rows each; rounding every one
	// would put the last note at 670 instead of 672.
	const struct { const char *szLines; const char *szExpect; } aCases[] = {
		{ "#BPM 180\n#00011:01010101010101", "0:1 27:1 55:1 82:1 110:1 137:1 165:1" },
		{ "#00011:00010000000000\n#00051:00000000000101", "27:1 137:1-165" },
		// Measure lengths add up exactly: five of 0.7 measures end at row 672.
		{ "#00002:0.7\n#00102:0.7\n#00202:0.7\n#00302:0.7\n#00402:0.7\n#00511:01", "672:1" },
	};
	for( const auto &c : aCases )
	{
		BMSLoader loader;
		Song song;
		ASSERT_TRUE( loader.LoadFromBMSText( c.szLines, "grid.bms", song, true ) );
		EXPECT_EQ( DumpSteps( song.GetAllSteps()[0] ), c.szExpect ) << c.szLines;
	}

	// Tempo changes and stops the same way; on one row the last one wins.
	BMSLoader loader;
	Song song;
	// Channel 03 holds tempos in hex, B4 for 180 and F0 for 240, both as the third of seven
	// objects and so on row 55. The stop is the sixth, at 137.14, and is timed with the 240 that
	// won; the starting 120 would give 0.5 s.
	ASSERT_TRUE( loader.LoadFromBMSText( "#BPM 120\n#STOP01 48\n#00003:0000B400000000\n#00003:0000F000000000\n"
		"#00009:00000000000100\n#00011:01", "tempo.bms", song, true ) );
	EXPECT_EQ( song.m_Timing.m_BPMSegments, (std::vector<BPMSegment>{ BPMSegment( 0, 120 ), BPMSegment( 55, 240 ) }) );
	ASSERT_EQ( song.m_Timing.m_StopSegments.size(), 1u );
	EXPECT_EQ( song.m_Timing.m_StopSegments[0].m_iStartRow, 137 );
	EXPECT_FLOAT_EQ( song.m_Timing.m_StopSegments[0].m_fStopSeconds, 0.25f ); // a quarter measure at 240 BPM

	// KSF ticks that do not divide a beat's rows: five a beat.
	MsdFile msd;
	// Five ticks a beat are 9.6 rows each, so lines fall at 9.6, 19.2, 28.8 and 38.4 and are
	// rounded one by one. Adding up a rounded 10 would drift to 50 by the sixth line.
	msd.ReadFromString( "#TICKCOUNT:5;\n#STEP:\n10000\n10000\n10000\n10000\n10000\n10000\n2222222222;", false );
	Song ksf;
	ASSERT_TRUE( KSFLoader::LoadFromMsd( msd, "/x/ticks.ksf", ksf, true ) );
	EXPECT_EQ( DumpSteps( ksf.GetAllSteps()[0] ), "0:0 10:0 19:0 29:0 38:0 48:0" );
}

TEST_F( KSFBMSTest, BMSBadValuesAreSkippedWithAWarning )
{
	BMSLoader loader;
	Song song;
	// The two bad lengths leave measures 1 and 2 at full size, so measure 2 still starts at row
	// 384. In "0!01" only the first pair is dropped; the second keeps its place at half the
	// measure, 192 + 96 = 288.
	ASSERT_TRUE( loader.LoadFromBMSText( "#BPM fast\n#00102:-1\n#00202:1e9\n#00111:0!01\n#00108:05\n#00103:00\n#00211:01",
		"bad.bms", song, true ) );
	EXPECT_TRUE( LogHas( "bad.bms: #BPM: invalid value \"fast\"" ) );
	EXPECT_TRUE( LogHas( "bad.bms: #00102: invalid measure length \"-1\"" ) );
	EXPECT_TRUE( LogHas( "bad.bms: #00202: invalid measure length" ) );
	EXPECT_TRUE( LogHas( "bad.bms: #channels: objects that are no base-36 pair" ) );
	EXPECT_TRUE( LogHas( "bad.bms: #00108: refers to no valid #BPM05" ) );
	EXPECT_EQ( DumpSteps( song.GetAllSteps()[0] ), "288:1 384:1" );
}

TEST_F( KSFBMSTest, TruncatedFilesNeverCrash )
{
	// The raw bytes are needed here, as the cuts are made in the text before any reader sees it.
	const std::string sKSF = ReadHostFile( "ksf/easy_1.ksf" );
	// The name given here must be part of the one the loader gets, since a refused cut is checked
	// by looking for it in the log.
	CheckTruncations( sKSF, "cut.ksf", []( const std::string &s, Song &out ) {
		MsdFile msd;
		msd.ReadFromString( s, false );
		return KSFLoader::LoadFromMsd( msd, "/x/cut.ksf", out, true );
	} );
	const std::string sBMS = ReadHostFile( "bms/song.bme" );
	CheckTruncations( sBMS, "cut.bme", []( const std::string &s, Song &out ) {
		// A new loader for each cut keeps anything remembered from the previous one out of the
		// result.
		BMSLoader loader;
		return loader.LoadFromBMSText( s, "cut.bme", out, true );
	} );
}
