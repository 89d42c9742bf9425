// The demo songs shipped in Songs/: every folder must load, play and show as
// the engine reads it. The files are made by scripts/make-demo-songs; these
// checks catch a regenerated file that the engine would not accept.
#include "core/global.h"
#include "charts/GameManager.h"
#include "config/MsdFile.h"
#include "charts/NoteData.h"
#include "charts/NoteTypes.h"
#include "songs/formats/NotesLoaderJX.h"
#include "charts/RadarValues.h"
#include "files/RageFileManager.h"
#include "sound/RageSoundReader_FileReader.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Load.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "charts/Steps.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <ostream>
#include <set>

namespace
{
// Mount point for the source tree's Songs folder; engine paths in these tests start here, while
// the play tool gets the real path on disk.
const char *const BUNDLED = "/bundled";
const CStdString GROUP = CStdString( BUNDLED ) + "/Trevalion Demos/";

// What the tests expect of one shipped song. Equal lowest and highest BPM mean a constant tempo,
// as with 150 and 150; Shifting Gears runs from 126 to 168. A new song folder needs a row here, or
// the group test at the end fails.
struct DemoSong
{
	const char *szFolder;
	const char *szTitle;
	float fMinBPM, fMaxBPM;
	bool bHasStops;
};
// Found by googletest through argument-dependent lookup, so it must stay in the same namespace as
// DemoSong. Failures then show the folder name instead of the raw bytes of the struct.
void PrintTo( const DemoSong &s, std::ostream *os ) { *os << s.szFolder; }
const DemoSong DEMO_SONGS[] = {
	{ "Neon Stride", "Neon Stride", 150, 150, false },
	{ "Shifting Gears", "Shifting Gears", 126, 168, true },
	{ "Sunrise Walk", "Sunrise Walk", 120, 120, false },
};

// The difficulties every song offers, each once.
const Difficulty DIFFICULTIES[] = { DIFFICULTY_BEGINNER, DIFFICULTY_EASY, DIFFICULTY_MEDIUM, DIFFICULTY_HARD };

// Runs each test once per song. The mount is shared by the whole suite, while each test loads a
// Song of its own, so no test depends on what another did to it.
class DemoSongs: public ::testing::TestWithParam<DemoSong>
{
protected:
	static void SetUpTestSuite()
	{
		// The file manager is a global that an earlier test may already have made; it is reused
		// then, and teardown removes only the mount.
		if( FILEMAN == nullptr )
			FILEMAN = new RageFileManager( "test" );
		ASSERT_TRUE( FILEMAN->Mount( "dirro", TREVALION_SOURCE_DIR "/Songs", BUNDLED ) );
	}
	static void TearDownTestSuite() { FILEMAN->Unmount( "dirro", TREVALION_SOURCE_DIR "/Songs", BUNDLED ); }

	CStdString Dir() const { return GROUP + GetParam().szFolder + "/"; }
	// Gives the path only when the folder holds exactly one .jx file. None and several both yield
	// an empty string, which the caller reports as a failure.
	CStdString ChartFile() const
	{
		std::vector<CStdString> asFiles;
		FILEMAN->GetDirListing( Dir() + "*.jx", asFiles, false, true );
		return asFiles.size() == 1 ? asFiles[0] : CStdString();
	}
	// The song as the engine's reader makes it, in its folder.
	void LoadSong( Song &out ) const
	{
		// The song is filled through a reference because ASSERT_TRUE can only be used in a
		// function returning void.
		out.m_sSongDir = Dir();
		ASSERT_TRUE( JXLoader().LoadFromDir( Dir(), out ) ) << Dir();
	}
};

// Cells of the note text of "#NOTES" as the chart format defines them, and
// that holds open in a column are closed before its next note.
void CheckNoteText( const CStdString &sText, int iTracks, const CStdString &sWhat )
{
	std::vector<CStdString> asMeasures;
	split( sText, ",", asMeasures, false );
	ASSERT_GT( asMeasures.size(), 1u ) << sWhat;
	// Kept outside the measure loop, so a hold may begin in one measure and end in a later one.
	std::vector<bool> abHeld( iTracks, false );
	for( size_t m = 0; m < asMeasures.size(); ++m )
	{
		std::vector<CStdString> asLines;
		split( asMeasures[m], "\n", asLines, true );
		// Trimming comes before the removal of empty lines, so that a line of nothing but spaces
		// or a carriage return is dropped and not counted as a row.
		for( CStdString &s : asLines )
			s.Trim();
		asLines.erase( std::remove( asLines.begin(), asLines.end(), CStdString() ), asLines.end() );
		const size_t iLines = asLines.size();
		// A measure's line count must divide 192: 4, 12 and 16 pass, while 5 leaves a remainder of
		// 2. Testing for zero first also keeps the remainder from dividing by zero.
		EXPECT_TRUE( iLines > 0 && 192 % iLines == 0 ) << sWhat << " measure " << m << ": " << iLines << " lines";
		for( const CStdString &sLine : asLines )
		{
			// Must be fatal, since the loop below indexes one character per track.
			ASSERT_EQ( (int) sLine.size(), iTracks ) << sWhat << " measure " << m << ": \"" << sLine << "\"";
			for( int t = 0; t < iTracks; ++t )
			{
				const char c = sLine[t];
				ASSERT_NE( CStdString( "0123" ).find( c ), CStdString::npos ) << sWhat << " measure " << m << ": \"" << sLine << "\"";
				// An empty cell leaves the column's state alone, so a hold stays open across it.
				if( c == '0' )
					continue;
				// One comparison covers both rules: '3' needs an open hold, '1' and '2' need a
				// closed column. The column "2", "0", "3" opens, stays open and closes; "2"
				// followed by "1" fails at the "1".
				EXPECT_EQ( abHeld[t], c == '3' ) << sWhat << " measure " << m << " column " << t << ": \"" << sLine << "\"";
				abHeld[t] = c == '2';
			}
		}
	}
	for( int t = 0; t < iTracks; ++t )
		EXPECT_FALSE( abHeld[t] ) << sWhat << ": hold left open in column " << t;
}
}

TEST_P( DemoSongs, ChartsFollowTheFormat )
{
	const CStdString sFile = ChartFile();
	ASSERT_FALSE( sFile.empty() ) << "no single .jx file in " << Dir();
	MsdFile msd;
	ASSERT_TRUE( msd.ReadFile( sFile, MsdFile::ESCAPES_KEPT ) ) << msd.GetError();

	// Tags go into a set, as only their presence matters, but difficulties into a multiset, so
	// that a chart given twice makes the comparison at the end fail.
	std::set<CStdString> asTags;
	std::multiset<Difficulty> aDifficulties;
	for( unsigned i = 0; i < msd.GetNumValues(); ++i )
	{
		CStdString sTag = msd.GetParam( i, 0 );
		// Upper case makes the comparisons below independent of how the file spells its tags.
		sTag.MakeUpper();
		asTags.insert( sTag );
		if( sTag != "NOTES" )
		{
			EXPECT_EQ( msd.GetNumParams( i ), 2u ) << "#" << sTag;
			continue;
		}
		// The tag and six parameters: type, description, difficulty, meter, radar, notes.
		ASSERT_EQ( msd.GetNumParams( i ), 7u ) << "#NOTES value " << i;
		// Trims a copy, because the parameters of a #NOTES value may have line breaks and
		// indentation around them.
		auto Param = [&]( unsigned p ) { CStdString s = msd.GetParam( i, p ); s.Trim(); return s; };
		const StepsType st = GameManager::StringToStepsTypeOrInvalid( Param( 1 ) );
		ASSERT_EQ( Param( 1 ), "dance-single" );
		// Checked before the type is used to look up the number of tracks.
		ASSERT_NE( st, STEPS_TYPE_INVALID );
		const Difficulty dc = StringToDifficulty( Param( 3 ) );
		aDifficulties.insert( dc );
		const CStdString sWhat = Param( 3 );
		int iMeter = 0;
		EXPECT_TRUE( NotesLoader::ParseInt( Param( 4 ), iMeter ) && iMeter >= 1 && iMeter <= 10 ) << sWhat << " meter " << Param( 4 );
		RadarValues rv;
		ASSERT_TRUE( rv.FromString( Param( 5 ) ) ) << sWhat << " radar " << Param( 5 );
		// Checks the raw text first; the same value then goes through the engine's own loader,
		// whose result is measured against the grid and the radar counts.
		CheckNoteText( msd.GetParam( i, 6 ), GameManager::StepsTypeToNumTracks( st ), sWhat );

		// Notes on the eighth-note grid of the music, and the counts the
		// file gives are those of its notes.
		std::unique_ptr<Steps> pSteps( JXLoader::LoadNotesTag( msd.GetValue( i ), sFile ) );
		ASSERT_TRUE( pSteps != nullptr );
		NoteData nd;
		pSteps->GetNoteData( nd );
		// Half a beat in rows is the step: a note at beat 2.5 passes, one at 2.25 does not. Only
		// the row where a note starts is tested, not the length of a hold.
		for( int t = 0; t < nd.GetNumTracks(); ++t )
			for( NoteData::const_iterator it = nd.begin( t ); it != nd.end( t ); ++it )
				EXPECT_EQ( it->first % (ROWS_PER_BEAT / 2), 0 ) << sWhat << " row " << it->first;
		pSteps->CalculateRadarValues( 60 );
		const RadarValues &counted = pSteps->GetRadarValues();
		// Starts at RADAR_TAPS, so a category with a lower number would not be compared with the
		// file.
		for( int rc = RADAR_TAPS; rc < NUM_RADAR_CATEGORIES; ++rc )
			EXPECT_EQ( rv[(RadarCategory) rc], counted[(RadarCategory) rc] ) << sWhat << " radar value " << rc;
	}
	EXPECT_EQ( aDifficulties, std::multiset<Difficulty>( std::begin( DIFFICULTIES ), std::end( DIFFICULTIES ) ) );
	for( const char *szTag : { "TITLE", "ARTIST", "CREDIT", "MUSIC", "OFFSET", "BPMS", "SAMPLESTART", "SAMPLELENGTH", "BANNER", "BACKGROUND" } )
		EXPECT_EQ( asTags.count( szTag ), 1u ) << "#" << szTag;
	// Works in both directions: a song marked as having stops needs the tag, and one without them
	// must not carry it.
	EXPECT_EQ( asTags.count( "STOPS" ) == 1, GetParam().bHasStops );
}

TEST_P( DemoSongs, LoadsAsASong )
{
	Song song;
	LoadSong( song );
	EXPECT_EQ( song.m_sMainTitle, GetParam().szTitle );
	EXPECT_FALSE( song.m_sArtist.empty() );
	EXPECT_FALSE( song.m_sCredit.empty() );
	float fMin, fMax;
	song.m_Timing.GetActualBPM( fMin, fMax );
	EXPECT_FLOAT_EQ( fMin, GetParam().fMinBPM );
	EXPECT_FLOAT_EQ( fMax, GetParam().fMaxBPM );
	EXPECT_EQ( song.m_Timing.HasStops(), GetParam().bHasStops );
	EXPECT_TRUE( song.HasMusic() && song.HasBanner() && song.HasBackground() ) << song.GetMusicPath();

	// One chart per difficulty, harder ones rated higher and holding more notes.
	const std::vector<Steps *> &apSteps = song.GetStepsByStepsType( GameManager::StringToStepsTypeOrInvalid( "dance-single" ) );
	// Fatal because the loop takes the steps type from the first entry.
	ASSERT_EQ( apSteps.size(), 4u );
	// Starting from zero means that even the easiest chart needs a meter and a note count of at
	// least 1.
	int iLastMeter = 0, iLastNotes = 0;
	for( Difficulty dc : DIFFICULTIES )
	{
		const Steps *pSteps = song.GetStepsByDifficulty( apSteps[0]->m_StepsType, dc, false );
		ASSERT_TRUE( pSteps != nullptr ) << DifficultyToString( dc );
		NoteData nd;
		pSteps->GetNoteData( nd );
		const int iNotes = nd.GetNumTapNotes();
		EXPECT_GT( pSteps->GetMeter(), iLastMeter ) << DifficultyToString( dc );
		EXPECT_GT( iNotes, iLastNotes ) << DifficultyToString( dc );
		iLastMeter = pSteps->GetMeter();
		iLastNotes = iNotes;
		// Relies on the order of the Difficulty values: medium and hard need both holds and jumps,
		// beginner and easy neither. A sum of zero is enough there, as neither count can be
		// negative.
		if( dc >= DIFFICULTY_MEDIUM )
			EXPECT_TRUE( nd.GetNumHoldNotes() > 0 && nd.GetNumJumps() > 0 ) << DifficultyToString( dc );
		else
			EXPECT_EQ( nd.GetNumHoldNotes() + nd.GetNumJumps(), 0 ) << DifficultyToString( dc );
	}
}

// The music decodes to its end, and ends just after the last note of every
// chart: the final chord rings out briefly, nothing is cut off.
TEST_P( DemoSongs, MusicLastsAsLongAsTheCharts )
{
	Song song;
	LoadSong( song );
	CStdString sError;
	std::unique_ptr<SoundReader> pReader( SoundReader_FileReader::OpenFile( song.GetMusicPath(), sError ) );
	ASSERT_TRUE( pReader != nullptr ) << song.GetMusicPath() << ": " << sError;

	// Samples are taken as two bytes each, so a stereo frame is 4 bytes and a full buffer of 16384
	// holds 4096 frames.
	const unsigned iFrameBytes = 2 * pReader->GetNumChannels();
	long long iFrames = 0;
	char buf[16384];
	// Zero ends the loop, and a negative result is an error. The assertion runs before the loop's
	// increment, so a negative count never reaches the division by an unsigned number.
	for( int iGot; (iGot = pReader->Read( buf, sizeof(buf) )) != 0; iFrames += iGot / iFrameBytes )
		ASSERT_GT( iGot, 0 ) << pReader->GetError();
	const float fMusicSeconds = float( iFrames ) / pReader->GetSampleRate();
	EXPECT_GE( fMusicSeconds, 30 );
	EXPECT_LE( fMusicSeconds, 60 );

	for( const Steps *pSteps : song.GetAllSteps() )
	{
		NoteData nd;
		pSteps->GetNoteData( nd );
		const float fLastNote = song.GetElapsedTimeFromBeat( nd.GetLastBeat() );
		// Together the two checks put the last note in the half second before the end: with 42
		// seconds of music, 41.6 passes, while 41.4 and 42.1 fail.
		EXPECT_LT( fLastNote, fMusicSeconds ) << DifficultyToString( pSteps->GetDifficulty() );
		EXPECT_NEAR( fLastNote, fMusicSeconds, 0.5f ) << DifficultyToString( pSteps->GetDifficulty() );
	}
}

// Every note of every chart pressed on time, through the play tool: all
// Marvelous and held, which is exactly the possible total of dance points.
TEST_P( DemoSongs, APerfectPlayScoresEveryPossiblePoint )
{
	Song song;
	LoadSong( song );
	TestDir dir;
	for( const Steps *pSteps : song.GetStepsByStepsType( GameManager::StringToStepsTypeOrInvalid( "dance-single" ) ) )
	{
		const std::string sDifficulty = DifficultyToString( pSteps->GetDifficulty() );
		NoteData nd;
		pSteps->GetNoteData( nd );
		std::vector<std::pair<float, std::string>> aLines;
		int iRows = 0, iHolds = 0;
		// Goes column by column, so the events are not in time order until they are sorted below.
		// Each note yields one press and one release.
		for( int t = 0; t < nd.GetNumTracks(); ++t )
			for( NoteData::const_iterator it = nd.begin( t ); it != nd.end( t ); ++it )
			{
				const TapNote &tn = it->second;
				if( tn.type != TapNote::tap && tn.type != TapNote::hold_head )
					continue;
				// A tap ends on its own row; a hold ends at its head plus its duration.
				const int iEnd = it->first + ( tn.type == TapNote::hold_head ? tn.iDuration : 0 );
				iHolds += tn.type == TapNote::hold_head;
				const float fPress = song.GetElapsedTimeFromBeat( NoteRowToBeat( it->first ) );
				// The release comes 0.03 seconds after the end, so a hold is still pressed when it
				// finishes and a tap has a press of some length.
				const float fRelease = song.GetElapsedTimeFromBeat( NoteRowToBeat( iEnd ) ) + 0.03f;
				aLines.push_back( { fPress, ssprintf( "%.4f %d press", fPress, t ) } );
				aLines.push_back( { fRelease, ssprintf( "%.4f %d release", fRelease, t ) } );
			}
		// Counts rows, not notes: a jump of two arrows adds 1, which is what the tool's Marvelous
		// and RadarTaps figures are compared with.
		iRows = nd.GetNumRowsWithTapOrHoldHead();
		// Being stable, the sort leaves events with equal times in the order they were added.
		std::stable_sort( aLines.begin(), aLines.end(),
			[]( const auto &a, const auto &b ) { return a.first < b.first; } );
		std::string sScript;
		for( const auto &l : aLines )
			sScript += l.second + "\n";
		dir.WriteFile( "script", sScript );

		int iCode = -1;
		// Quoted because the path contains spaces. The script file is overwritten for each chart,
		// so the tool has to finish before the next one is written.
		const std::string sOut = RunTool( "gametool", "play " + ShellQuote( TREVALION_SOURCE_DIR "/Songs/Trevalion Demos/" +
			std::string( GetParam().szFolder ) ) + " --steps " + sDifficulty + " --script " + ShellQuote( dir.HostPath( "script" ) ), &iCode );
		ASSERT_EQ( iCode, 0 ) << sOut;
		// Returns the rest of the line that starts with the name and a space, or an empty string
		// when there is none, which then fails the comparison. In "x\nHoldOK 12\n" the match is at
		// 1, the value starts at 1 + 6 + 2 = 9 and the line ends at 11, leaving the two characters
		// "12".
		const auto Stat = [&sOut]( const std::string &sName ) {
			const size_t i = sOut.find( "\n" + sName + " " );
			return i == std::string::npos ? std::string() : sOut.substr( i + sName.size() + 2, sOut.find( '\n', i + 1 ) - i - sName.size() - 2 );
		};
		EXPECT_EQ( Stat( "Marvelous" ), std::to_string( iRows ) ) << sDifficulty << sOut;
		EXPECT_EQ( Stat( "HoldOK" ), std::to_string( iHolds ) ) << sDifficulty;
		// The value has the form reached/possible, so a perfect play shows the same text on both
		// sides of the slash.
		const std::string sPoints = Stat( "DancePoints" );
		const size_t iSlash = sPoints.find( '/' );
		ASSERT_NE( iSlash, std::string::npos ) << sOut;
		EXPECT_EQ( sPoints.substr( 0, iSlash ), sPoints.substr( iSlash + 1 ) ) << sDifficulty;
		EXPECT_EQ( Stat( "RadarTaps" ), ssprintf( "%d.0000/%d.0000", iRows, iRows ) ) << sDifficulty;
	}
}

TEST_P( DemoSongs, PicturesLoad )
{
	Song song;
	LoadSong( song );
	// Sizes are matched exactly, so a regenerated picture of another size fails even if it still
	// decodes.
	const struct { CStdString sPath; int iWidth, iHeight; } aPictures[] = {
		{ song.GetBannerPath(), 256, 80 },
		{ song.GetBackgroundPath(), 640, 480 },
	};
	for( const auto &pic : aPictures )
	{
		CStdString sError;
		std::unique_ptr<RageSurface> pImg( LoadSurface( pic.sPath, sError ) );
		ASSERT_TRUE( pImg != nullptr ) << pic.sPath << ": " << sError;
		EXPECT_EQ( pImg->w, pic.iWidth ) << pic.sPath;
		EXPECT_EQ( pImg->h, pic.iHeight ) << pic.sPath;
	}
}

INSTANTIATE_TEST_SUITE_P( Bundled, DemoSongs, ::testing::ValuesIn( DEMO_SONGS ),
	[]( const ::testing::TestParamInfo<DemoSong> &info )
	{
		// Googletest accepts only letters, digits and underscores in these names, so spaces are
		// removed: "Neon Stride" runs as NeonStride.
		CStdString s = info.param.szFolder;
		s.Replace( " ", "" );
		return std::string( s );
	} );

// The group holds the songs above and nothing the song list would refuse:
// music lying in a group folder outside a song folder stops the engine.
TEST( DemoSongGroup, HoldsOnlySongFolders )
{
	if( FILEMAN == nullptr )
		FILEMAN = new RageFileManager( "test" );
	// This test does not use the fixture above, so it makes and removes the mount itself.
	ASSERT_TRUE( FILEMAN->Mount( "dirro", TREVALION_SOURCE_DIR "/Songs", BUNDLED ) );
	std::vector<CStdString> asEntries, asFolders;
	FILEMAN->GetDirListing( GROUP + "*", asEntries, false, false );
	FILEMAN->GetDirListing( GROUP + "*", asFolders, true, false );
	std::set<CStdString> asExpected;
	for( const DemoSong &s : DEMO_SONGS )
		asExpected.insert( s.szFolder );
	// The first listing takes everything, the second folders only. A loose file appears in the
	// first alone and fails it; a missing or extra song folder fails both. Sets are compared
	// because the order of a listing does not matter.
	EXPECT_EQ( std::set<CStdString>( asEntries.begin(), asEntries.end() ), asExpected );
	EXPECT_EQ( std::set<CStdString>( asFolders.begin(), asFolders.end() ), asExpected );

	// Bundled with the source: the whole library stays small.
	long long iBytes = 0;
	for( const DemoSong &s : DEMO_SONGS )
	{
		std::vector<CStdString> asFiles;
		FILEMAN->GetDirListing( GROUP + s.szFolder + "/*", asFiles, false, true );
		for( const CStdString &sFile : asFiles )
			iBytes += FILEMAN->GetFileSizeInBytes( sFile );
	}
	// The bound is 2,097,152 bytes for all the songs together, not for each.
	EXPECT_LT( iBytes, 2 * 1024 * 1024 );
	FILEMAN->Unmount( "dirro", TREVALION_SOURCE_DIR "/Songs", BUNDLED );
}
