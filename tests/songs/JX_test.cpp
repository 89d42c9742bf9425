/*
 * Runs JX song files through the reader and the writer and checks what survives: fields, exact
 * numbers, escaped text and bytes. A typical test writes a small file into the test's own folder,
 * loads it into a fresh Song and compares fields, then turns the song back into text for a second
 * reading or a substring search. Malformed input is judged both by what still loads and by what
 * the log says. The last two tests do without the fixture and check title splitting and the
 * command-line tool.
 */
#include "core/global.h"
#include "songs/formats/NotesLoader.h"
#include "songs/formats/NotesLoaderJX.h"
#include "songs/formats/NotesWriterJX.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "SongTest.h"
#include "songs/SongUtil.h"
#include "charts/NoteData.h"
#include "charts/Steps.h"

class JXTest: public SongTest
{
protected:
	// The file's text through the reader and the writer.
	std::string ReadWrite( const CStdString &sPath, Song &song, bool bCache = false )
	{
		// EXPECT rather than ASSERT, because a fatal GoogleTest assertion returns without a value
		// and so cannot stand in a function that returns a string. After a failed load the writer
		// still runs on whatever the song holds.
		EXPECT_TRUE( JXLoader::LoadFromJXFile( sPath, song, bCache ) );
		return NotesWriterJX::GetJXText( song, bCache );
	}
};

// The bytes compared are those of the first and second writing, not of the fixture, so full.jx may
// be laid out differently. A field the reader loses would be missing from both writings, which is
// why the fields are checked against literal values first.
TEST_F( JXTest, FixtureRoundTripsFieldForFieldAndByteForByte )
{
	Song first;
	const std::string sFirst = ReadWrite( Fixture( "full.jx" ), first );
	EXPECT_EQ( first.m_sGenre, "Trance: Hard" );
	EXPECT_EQ( first.m_sCredit, "http://charts.example" );
	EXPECT_EQ( first.m_SelectionMode, SHOW_ROULETTE );
	EXPECT_EQ( first.m_DisplayBpmKind, DISPLAY_BPM_SPECIFIED );
	EXPECT_EQ( first.m_fSpecifiedBpmMax, 180 );
	ASSERT_EQ( first.m_Labels.size(), 2u );
	EXPECT_EQ( first.m_Labels[1].m_sName, "Break, part 2" );
	ASSERT_EQ( first.m_SpellCards.size(), 2u );
	EXPECT_EQ( first.m_SpellCards[1].m_Color, RageColor( 0, 0, 1, 1 ) );
	EXPECT_EQ( first.m_sStepsUnlockMethod[5], "edit" );
	ASSERT_EQ( first.m_Attacks.size(), 2u );
	EXPECT_EQ( first.m_Attacks[0].sModifiers, "2x,drunk" );
	EXPECT_FLOAT_EQ( first.m_Attacks[1].fSecsRemaining, 2.5f );
	EXPECT_EQ( first.m_Timing.m_BPMSegments.size(), 4u );
	// A negative tempo is kept as a segment, unlike the zero in 4=0, which the test of malformed
	// values expects to be dropped.
	EXPECT_FLOAT_EQ( first.m_Timing.m_BPMSegments[2].GetBPM(), -90 );
	EXPECT_EQ( first.m_Timing.m_StopSegments.size(), 2u );
	EXPECT_FLOAT_EQ( first.m_Timing.m_fBeat0OffsetInSeconds, -0.125f );
	const std::vector<BackgroundChange> &bg = first.GetBackgroundChanges( BACKGROUND_LAYER_1 );
	ASSERT_EQ( bg.size(), 2u );
	EXPECT_EQ( bg[1].m_def.m_sFile1, "pic=1.png" );
	EXPECT_EQ( bg[1].m_def.m_sColor2, "0^1^0" );
	EXPECT_EQ( bg[1].m_sTransition, "CrossFade" );
	EXPECT_EQ( first.GetForegroundChanges().size(), 2u );
	EXPECT_EQ( first.GetBetterBackgroundChanges()[0].m_def.m_sEffect, "StretchNormal" );
	EXPECT_EQ( first.m_vsKeysoundFile, (std::vector<CStdString>{ "kick.wav", "snare,2.wav" }) );

	// What the writer made reads back to the same song and writes the same bytes.
	const CStdString sCopy = Write( "copy.jx", sFirst );
	Song second;
	const std::string sSecond = ReadWrite( sCopy, second );
	// The result is text, empty when the songs match, so a failure prints what differs.
	EXPECT_EQ( SongUtil::GetFirstDifference( first, second ), "" );
	EXPECT_EQ( sFirst, sSecond );
}

// Values closer together than a thousandth, or with more digits than three
// decimals hold, keep their exact value through a round trip.
TEST_F( JXTest, EveryFloatReadsBackExactly )
{
	Song song, back;
	// With three decimals 0.0001 would be written as 0.000 and fall on the change at 0. The tempo
	// and the stop lie close to whole rows of 1/48 beat: 0.0208333 * 48 is about 1, and 1.1458334
	// * 48 about 55.
	const std::string sText = ReadWrite( Write( "f.jx",
		"#BGCHANGES:0=a.png,0.0001=b.png;\n#OFFSET:0.009;\n#BPMS:0=123.4567,0.0208333=97.25;\n"
		"#STOPS:1.1458334=0.0123456;\n#SAMPLESTART:12.3456;\n#ATTACKS:TIME=0.0005:LEN=1.0625:MODS=2x;\n" ), song );
	ASSERT_EQ( song.GetBackgroundChanges( BACKGROUND_LAYER_1 ).size(), 2u );
	// Tempo positions are held as rows, so 0.0208333 comes back as 1 / 48, printed with enough
	// digits to name that float. Background changes keep their beat as written and gain the =1
	// that the input left out.
	for( const char *szWritten : { "#BGCHANGES:0=a.png=1,0.0001=b.png=1;", "#OFFSET:0.009;", "#BPMS:0=123.4567,0.020833334=97.25;",
		"#STOPS:1.1458334=0.0123456;", "#SAMPLESTART:12.3456;", "TIME=0.0005:LEN=1.0625:" } )
		EXPECT_NE( sText.find( szWritten ), std::string::npos ) << szWritten << "\n" << sText;
	ReadWrite( Write( "g.jx", sText ), back );
	EXPECT_EQ( SongUtil::GetFirstDifference( song, back ), "" );
}

TEST_F( JXTest, AnyTextSurvivesEscaping )
{
	// Mixes separators, the hash of a tag, the double slash of a comment and the escape character
	// itself. The writer puts a backslash before the second slash, giving /\/, so that the pair no
	// longer starts a comment.
	const CStdString sNasty = "a:b;c#d//e\\f,g=h";
	Song song;
	song.m_sMainTitle = sNasty;
	// The plain second entry shows that the comma between entries stays a separator while the one
	// inside the first is escaped.
	song.m_vsKeysoundFile = { sNasty, "plain.wav" };
	song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 4, sNasty, sNasty, 1, sNasty, sNasty ) );
	song.m_Labels.push_back( SongLabel{ 1, sNasty, true } );

	Song back;
	ASSERT_TRUE( NotesWriterJX::Write( m_Dir.VPath( "nasty.jx" ), song, false ) );
	ASSERT_TRUE( JXLoader::LoadFromJXFile( m_Dir.VPath( "nasty.jx" ), back ) );
	EXPECT_EQ( SongUtil::GetFirstDifference( song, back ), "" );
	// Each field escaped once, the list's own separators bare.
	const std::string sText = m_Dir.ReadFile( "nasty.jx" );
	EXPECT_NE( sText.find( "#KEYSOUNDS:a\\:b\\;c\\#d/\\/e\\\\f\\,g\\=h,plain.wav;" ), std::string::npos ) << sText;
}

TEST_F( JXTest, HandWrittenEscapesReadToTheExactFields )
{
	// One level of escaping, as any tool that follows the format writes it:
	// a bare ":" in a text value is part of it too.
	const CStdString sFile = Write( "hand.jx",
		"#TITLE:Part 1\\: the start, see http:/\\/x;\n"
		"#LABELS:4=a\\,b\\=c=1,8=back\\\\slash=0;\n"
		"#BGCHANGES:2=pic\\,1.png=1.000=Cross\\=Fade;\n"
		"#KEYSOUNDS:kick.wav, snare\\,2.wav ,hat\\=3.wav;\n"
		"#ATTACKS:TIME=1:LEN=2:MODS=1.5x\\,dark;\n"
		"#NOTES:dance-single:Hard\\; really:Hard:9::\n1000\n0000\n0000\n0000\n;\n" );
	Song song;
	ASSERT_TRUE( JXLoader::LoadFromJXFile( sFile, song ) );
	EXPECT_EQ( song.m_sMainTitle, "Part 1: the start, see http://x" );
	ASSERT_EQ( song.m_Labels.size(), 2u );
	EXPECT_EQ( song.m_Labels[0].m_sName, "a,b=c" );
	EXPECT_TRUE( song.m_Labels[0].m_bIsSong );
	EXPECT_EQ( song.m_Labels[1].m_sName, "back\\slash" );
	const std::vector<BackgroundChange> &bg = song.GetBackgroundChanges( BACKGROUND_LAYER_1 );
	ASSERT_EQ( bg.size(), 1u );
	EXPECT_EQ( bg[0].m_def.m_sFile1, "pic,1.png" );
	EXPECT_EQ( bg[0].m_sTransition, "Cross=Fade" );
	// Blanks around an entry are trimmed, while an escaped comma or equals sign belongs to the
	// name.
	EXPECT_EQ( song.m_vsKeysoundFile, (std::vector<CStdString>{ "kick.wav", "snare,2.wav", "hat=3.wav" }) );
	ASSERT_EQ( song.m_Attacks.size(), 1u );
	EXPECT_EQ( song.m_Attacks[0].sModifiers, "1.5x,dark" );
	ASSERT_EQ( song.GetAllSteps().size(), 1u );
	EXPECT_EQ( song.GetAllSteps()[0]->GetDescription(), "Hard; really" );
	EXPECT_FALSE( LogHas( "WARNING" ) ) << Log();

	// Written back in the same form.
	const CStdString sText = NotesWriterJX::GetJXText( song, false );
	// The writer has one form whatever the input looked like: the title's bare comma and colon
	// come back escaped, the rate 1.000 as 1, and the blanks around the keysounds are gone.
	for( const char *szWritten : {
		"#TITLE:Part 1\\: the start\\, see http\\:/\\/x;", "#LABELS:4=a\\,b\\=c=1,8=back\\\\slash=0;",
		"#BGCHANGES:2=pic\\,1.png=1=Cross\\=Fade;", "#KEYSOUNDS:kick.wav,snare\\,2.wav,hat\\=3.wav;",
		"MODS=1.5x\\,dark;", "     Hard\\; really:\n" } )
		EXPECT_NE( sText.find( szWritten ), CStdString::npos ) << szWritten << "\n" << sText;
}

TEST_F( JXTest, DisplayBpmForms )
{
	// One number sets both ends of the range, so 150 gives 150 to 150. Text that is no number
	// falls back to the actual tempo with both ends 0.
	const struct { const char *szTag; DisplayBpmKind kind; float fMin, fMax; } aCases[] = {
		{ "#DISPLAYBPM:*;", DISPLAY_BPM_RANDOM, 0, 0 },
		{ "#DISPLAYBPM:150;", DISPLAY_BPM_SPECIFIED, 150, 150 },
		{ "#DISPLAYBPM:100:200;", DISPLAY_BPM_SPECIFIED, 100, 200 },
		{ "#DISPLAYBPM:fast;", DISPLAY_BPM_ACTUAL, 0, 0 },
	};
	for( const auto &c : aCases )
	{
		Song song, back;
		ReadWrite( Write( "bpm.jx", c.szTag ), song );
		EXPECT_EQ( song.m_DisplayBpmKind, c.kind ) << c.szTag;
		EXPECT_EQ( song.m_fSpecifiedBpmMin, c.fMin ) << c.szTag;
		EXPECT_EQ( song.m_fSpecifiedBpmMax, c.fMax ) << c.szTag;
		ReadWrite( Write( "bpm2.jx", NotesWriterJX::GetJXText( song, false ) ), back );
		EXPECT_EQ( SongUtil::GetFirstDifference( song, back ), "" ) << c.szTag;
	}
}

TEST_F( JXTest, CacheTagsAreWrittenInOrderOnlyForTheCache )
{
	Song song;
	song.m_fFirstBeat = 4;
	song.m_fLastBeat = 96.5f;
	song.m_sSongFileName = "/Songs/G/S/s.jx";
	song.m_bHasMusic = true;
	song.m_fMusicLengthSeconds = 101.25f;

	const CStdString sCache = NotesWriterJX::GetJXText( song, true );
	const size_t iStart = sCache.find( "// cache tags:\n" );
	ASSERT_NE( iStart, CStdString::npos );
	// Matched as one string, so a changed order or a missing or extra tag fails. HASBANNER appears
	// as 0 though the song never sets it: a flag is written even when false.
	EXPECT_NE( sCache.find( "// cache tags:\n#FIRSTBEAT:4;\n#LASTBEAT:96.5;\n#SONGFILENAME:/Songs/G/S/s.jx;\n"
		"#HASMUSIC:1;\n#HASBANNER:0;\n#MUSICLENGTH:101.25;\n// end cache tags\n" ), CStdString::npos );
	EXPECT_EQ( NotesWriterJX::GetJXText( song, false ).find( "cache tags" ), CStdString::npos );
}

TEST_F( JXTest, CacheOnlyTagsApplyOnlyInCacheMode )
{
	const CStdString sFile = Write( "cache.jx",
		"#TITLE:T;\n#FIRSTBEAT:2;\n#LASTBEAT:80;\n#SONGFILENAME:/x/y.jx;\n#HASMUSIC:1;\n#HASBANNER:1;\n"
		"#MUSICLENGTH:90.5;\n#MUSICBYTES:12345;\n" );
	Song normal;
	ASSERT_TRUE( JXLoader::LoadFromJXFile( sFile, normal, false ) );
	EXPECT_EQ( normal.m_fFirstBeat, -1 );
	EXPECT_EQ( normal.m_fLastBeat, 80 ); // applied in both modes, traced outside the cache
	EXPECT_TRUE( LogHas( "Ignored #LASTBEAT (cache only)" ) );
	EXPECT_EQ( normal.m_sSongFileName, "" );
	EXPECT_FALSE( normal.m_bHasMusic );
	EXPECT_FALSE( normal.m_bHasBanner );
	EXPECT_EQ( normal.m_fMusicLengthSeconds, 0 );

	// A second new Song, so that no value can be left over from the load in normal mode.
	Song cached;
	ASSERT_TRUE( JXLoader::LoadFromJXFile( sFile, cached, true ) );
	EXPECT_EQ( cached.m_fFirstBeat, 2 );
	EXPECT_EQ( cached.m_fLastBeat, 80 );
	EXPECT_EQ( cached.m_sSongFileName, "/x/y.jx" );
	EXPECT_TRUE( cached.m_bHasMusic );
	EXPECT_TRUE( cached.m_bHasBanner );
	EXPECT_EQ( cached.m_fMusicLengthSeconds, 90.5f );
	EXPECT_FALSE( LogHas( "MUSICBYTES" ) );
}

TEST_F( JXTest, MalformedValuesWarnNamingFileAndTagAndTheRestLoads )
{
	// Only the smallest damaged unit is dropped. In #BPMS a zero tempo, a word, a huge beat and
	// nan go, which leaves 0=120; in #LABELS the entry after x=bad still loads. 1x shows that
	// trailing characters spoil a number.
	const CStdString sFile = Write( "bad.jx",
		"#TITLE:Still Here;\n#OFFSET:soon;\n#BPMS:0=120,4=0,8=abc,1e30=100,12=nan;\n#STOPS:4=;\n"
		"#SELECTABLE:MAYBE;\n#SAMPLESTART:1x;\n#LABELS:x=bad,4=good;\n#SPELLCARDS:1=2=n=3=red;\n"
		"#BGCHANGES:huh=a.png,2=b.png=fast;\n#NOTES:dance-single::Hard:5::1[0\n,\n0100\n;\n#TITLETRANSLIT:also here" );
	Song song;
	ASSERT_TRUE( JXLoader::LoadFromJXFile( sFile, song ) );
	EXPECT_EQ( song.m_sMainTitle, "Still Here" );
	EXPECT_EQ( song.m_sMainTitleTranslit, "also here" ); // an unterminated last value
	EXPECT_EQ( song.m_Timing.m_BPMSegments.size(), 1u );
	EXPECT_EQ( song.m_Timing.m_fBeat0OffsetInSeconds, 0 );
	EXPECT_EQ( song.m_SelectionMode, SHOW_ALWAYS );
	ASSERT_EQ( song.m_Labels.size(), 1u );
	EXPECT_EQ( song.m_Labels[0].m_sName, "good" );
	EXPECT_TRUE( song.m_SpellCards.empty() );
	// Both entries go: huh is no beat, and fast is no rate.
	EXPECT_TRUE( song.GetBackgroundChanges( BACKGROUND_LAYER_1 ).empty() );
	// The malformed row goes, the rest of the chart stays.
	ASSERT_EQ( song.GetAllSteps().size(), 1u );
	NoteData nd;
	song.GetAllSteps()[0]->GetNoteData( nd );
	EXPECT_EQ( nd.GetNumTapNotes(), 1 );
	// The bad row was alone in the first measure, but the comma still closes that measure, so 0100
	// opens the second at beat 4. At 48 rows to the beat that is row 4 * 48 = 192, with the tap in
	// track 1.
	EXPECT_EQ( nd.GetTapNote( 1, 192 ).type, TapNote::tap );
	EXPECT_TRUE( LogHas( sFile + ": #NOTES: a malformed row \"1[0\"" ) ) << Log();
	for( const char *szTag : { "OFFSET", "BPMS", "STOPS", "SELECTABLE", "SAMPLESTART", "LABELS", "SPELLCARDS", "BGCHANGES" } )
		EXPECT_TRUE( LogHas( ssprintf( "%s: #%s: ", sFile.c_str(), szTag ) ) ) << szTag;
}

TEST_F( JXTest, FirstTempoIsExtendedBackToBeatZero )
{
	Song song;
	ReadWrite( Write( "late.jx", "#BPMS:8=150,16=75;" ), song );
	ASSERT_EQ( song.m_Timing.m_BPMSegments.size(), 2u );
	// The segment from beat 8 is itself moved to row 0 and no third one is added; the second keeps
	// its place at 16 * 48 = 768.
	EXPECT_EQ( song.m_Timing.m_BPMSegments[0].m_iStartRow, 0 );
	EXPECT_EQ( song.m_Timing.m_BPMSegments[1].m_iStartRow, 16 * 48 );
}

TEST_F( JXTest, LoadTimingFromFile )
{
	TimingData timing;
	EXPECT_FALSE( JXLoader::LoadTimingFromFile( "missing.jx", timing ) );
	EXPECT_TRUE( LogHas( "Couldn't load missing.jx, \"" ) );

	const CStdString sFile = Write( "music.jx", "#TITLE:x;\n#OFFSET:0.5;\n#BPMS:0=120;\n#STOPS:4=1;\n" );
	ASSERT_TRUE( JXLoader::LoadTimingFromFile( sFile, timing ) );
	EXPECT_EQ( timing.m_sFile, sFile );
	EXPECT_EQ( timing.m_fBeat0OffsetInSeconds, 0.5f );
	EXPECT_EQ( timing.m_BPMSegments.size(), 1u );
	EXPECT_EQ( timing.m_StopSegments.size(), 1u );
}

TEST_F( JXTest, FailedWriteLeavesTheOldFileAndSaysWhy )
{
	// A file where the folder should be: nothing can be created inside it.
	Write( "notadir", "x" );
	Song song;
	EXPECT_FALSE( NotesWriterJX::Write( m_Dir.VPath( "notadir/song.jx" ), song, false ) );
	// The match stops before the reason, so its wording is left open.
	EXPECT_TRUE( LogHas( "Error opening song file '" + m_Dir.VPath( "notadir/song.jx" ) + "' for writing: " ) );

	// A good save replaces the old file whole and leaves no temporary behind.
	const CStdString sFile = Write( "keep.jx", "#TITLE:Old;" );
	song.m_sMainTitle = "New";
	ASSERT_TRUE( NotesWriterJX::Write( sFile, song, false ) );
	EXPECT_NE( m_Dir.ReadFile( "keep.jx" ).find( "#TITLE:New;" ), std::string::npos );
	EXPECT_FALSE( m_Dir.Exists( "keep.jx.new" ) );
}

TEST_F( JXTest, TidyUpEndsLayerOneWithTheSongBackground )
{
	// The content is no real image, so tidying up must not depend on decoding it.
	Write( "S/bg.png", "png" );
	Song song;
	song.m_sSongDir = m_Dir.VPath( "S/" );
	song.m_sBackgroundFile = "bg.png";
	song.m_fLastBeat = 100;
	JXLoader loader;

	loader.TidyUpData( song, false ); // no changes: the background shows anyway
	EXPECT_TRUE( song.GetBackgroundChanges( BACKGROUND_LAYER_1 ).empty() );

	song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 0, "movie.avi" ) );
	loader.TidyUpData( song, true );
	EXPECT_EQ( song.GetBackgroundChanges( BACKGROUND_LAYER_1 ).size(), 1u );
	loader.TidyUpData( song, false );
	// Called twice on purpose: the first call appends the song background at the last beat, 100,
	// and the second must add no other.
	loader.TidyUpData( song, false );
	ASSERT_EQ( song.GetBackgroundChanges( BACKGROUND_LAYER_1 ).size(), 2u );
	EXPECT_EQ( song.GetBackgroundChanges( BACKGROUND_LAYER_1 )[1], BackgroundChange( 100, "bg.png" ) );

	Song marked;
	marked.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 0, "movie.avi" ) );
	marked.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 50, "-nosongbg-" ) );
	// The entry named -nosongbg- is a marker, not a picture: it is taken out even with true, which
	// leaves the movie alone.
	loader.TidyUpData( marked, true );
	ASSERT_EQ( marked.GetBackgroundChanges( BACKGROUND_LAYER_1 ).size(), 1u );
	EXPECT_EQ( marked.GetBackgroundChanges( BACKGROUND_LAYER_1 )[0].m_def.m_sFile1, "movie.avi" );
}

TEST_F( JXTest, LoadFromDirInsistsOnOneFile )
{
	Write( "One/a.jx", "#TITLE:A;" );
	Write( "Two/a.jx", "#TITLE:A;" );
	Write( "Two/b.jx", "#TITLE:B;" );
	JXLoader loader;
	Song one, two;
	EXPECT_TRUE( loader.LoadFromDir( m_Dir.VPath( "One/" ), one ) );
	EXPECT_EQ( one.m_sMainTitle, "A" );
	// With two chart files the load is refused instead of one being picked, and the log names the
	// folder.
	EXPECT_FALSE( loader.LoadFromDir( m_Dir.VPath( "Two/" ), two ) );
	EXPECT_TRUE( LogHas( m_Dir.VPath( "Two/" ) ) );

	// The caller owns the loader it gets back. Nothing was written to Empty/, so the result there
	// is null.
	NotesLoader *pLoader = NotesLoader::MakeLoader( m_Dir.VPath( "One/" ) );
	EXPECT_NE( dynamic_cast<JXLoader *>( pLoader ), nullptr );
	delete pLoader;
	EXPECT_EQ( NotesLoader::MakeLoader( m_Dir.VPath( "Empty/" ) ), nullptr );
}

TEST( NotesLoader, MainAndSubTitles )
{
	// A separator counts only with a blank before it, which neither half keeps, so Tilde~NoBlank
	// stays whole. The subtitle runs from the separator to the end: Song (Long) [Edit] splits
	// once, at the round bracket. In A (b) - c the dash wins although the bracket stands earlier
	// in the text.
	const struct { const char *szFull, *szMain, *szSub; } aCases[] = {
		{ "Song ~Mix~", "Song", "~Mix~" },
		{ "Song - Remix", "Song", "- Remix" },
		{ "Song (Long) [Edit]", "Song", "(Long) [Edit]" },
		{ "A (b) - c", "A (b)", "- c" }, // the separators are tried in their order
		{ "Plain", "Plain", "" },
		{ "Tilde~NoBlank", "Tilde~NoBlank", "" },
	};
	for( const auto &c : aCases )
	{
		CStdString sMain, sSub;
		NotesLoader::GetMainAndSubTitlesFromFullTitle( c.szFull, sMain, sSub );
		EXPECT_EQ( sMain, c.szMain ) << c.szFull;
		EXPECT_EQ( sSub, c.szSub ) << c.szFull;
	}
}

TEST( ChartToolJx, RoundTripOfTheFixture )
{
	int iExit;
	// Quoted because the path goes into a shell command and may hold blanks.
	const std::string sFixture = ShellQuote( std::string( TREVALION_TEST_DATA ) + "/song/full.jx" );
	EXPECT_EQ( RunTool( "charttool", "jx roundtrip " + sFixture, &iExit ), "equal\n" );
	EXPECT_EQ( iExit, 0 );
	EXPECT_EQ( RunTool( "charttool", "jx roundtrip " + sFixture + " --cache", &iExit ), "equal\n" );
	const std::string sMalformed = ShellQuote( std::string( TREVALION_TEST_DATA ) + "/song/malformed-row.jx" );
	EXPECT_EQ( RunTool( "charttool", "jx roundtrip " + sMalformed, &iExit ), "equal\n" );
	EXPECT_EQ( iExit, 0 );
	// Without a file the tool must end with code 2, distinct from the 0 of a successful
	// comparison.
	RunTool( "charttool", "jx roundtrip", &iExit );
	EXPECT_EQ( iExit, 2 );
}
