/*
 * Saves a one-chart song in its various formats and checks the files left in its folder, in the
 * cache and in the cache index. The fixture builds the song in memory and puts only its music on
 * disk, so a chart file found later came from a save or from the test itself. Written files are
 * compared with the text the writers give for the same song; that comparison must come after the
 * save, because saving may sort the labels and recalculate the beats.
 */
#include "core/global.h"
#include "songs/formats/NotesLoader.h"
#include "songs/formats/NotesWriterDWI.h"
#include "songs/formats/NotesWriterGMD.h"
#include "songs/formats/NotesWriterJX.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "songs/SongCacheIndex.h"
#include "SongCacheTest.h"
#include "charts/Steps.h"
#include <cfloat>
#include <functional>
#include <memory>

class SongSaveTest: public SongCacheTest
{
protected:
	void SetUp() override
	{
		SongCacheTest::SetUp();
		PREFSMAN = new PrefsManager;
		SONGINDEX = new SongCacheIndex;
		MakeSong();
	}
	void TearDown() override
	{
		// Taken down in the reverse order of SetUp, before the base class removes its own parts.
		SAFE_DELETE( SONGINDEX );
		SAFE_DELETE( PREFSMAN );
		SongCacheTest::TearDown();
	}

	// Adds the chart to the song, which keeps it: callers use the returned pointer for further
	// settings but never delete it.
	static Steps *AddChart( Song &song, StepsType st, Difficulty dc, const char *szNotes )
	{
		Steps *pSteps = new Steps;
		pSteps->m_StepsType = st;
		pSteps->SetDifficulty( dc );
		pSteps->SetMeter( 5 );
		pSteps->SetNoteText( szNotes );
		song.AddSteps( pSteps );
		return pSteps;
	}
	// Steps on beats 4 and 8.
	static constexpr const char *NOTES = "0000\n0000\n0000\n0000\n,1000\n0000\n0000\n0000\n,0001\n0000\n0000\n0000\n";

	// "Songs/G/T/" with music and one dance chart; the labels out of order.
	void MakeSong()
	{
		Write( "Songs/G/T/music.ogg", "ogg" );
		m_Song.m_sSongDir = m_Dir.VPath( "Songs/G/T/" );
		m_Song.m_sGroupName = "G";
		m_Song.m_sSongFileName = m_Song.m_sSongDir + "T.jx";
		m_Song.m_sMainTitle = "T";
		m_Song.m_sMusicFile = "music.ogg";
		m_Song.m_bHasMusic = true;
		m_Song.m_fMusicLengthSeconds = 90;
		m_Song.m_Timing.SetBPMAtBeat( 0, 120 );
		m_Song.m_Labels = { { 8, "b" }, { 4, "a" } };
		AddChart( m_Song, STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, NOTES );
	}

	std::string SongFile( const std::string &sName ) const { return m_Dir.ReadFile( "Songs/G/T/" + sName ); }
	bool HasSongFile( const std::string &sName ) const { return m_Dir.Exists( "Songs/G/T/" + sName ); }
	// The cache file is named by the CRC-32 of the song's folder path, printed as a decimal
	// number.
	std::string CacheHostPath() const
	{
		return "Cache/Songs/" + ssprintf( "%u", GetStringCRC32( m_Song.m_sSongDir ) );
	}

	// Constructed before SetUp and destroyed after TearDown, so its constructor and destructor run
	// outside the life of the PREFSMAN and SONGINDEX made here.
	Song m_Song;
};

TEST_F( SongSaveTest, FullSaveWritesTheSongAndItsCacheAndMovesOtherChartFilesAside )
{
	Write( "Songs/G/T/T.ksf", "ksf" );
	// The extension is matched in any case, and the file need not be named after the song.
	Write( "Songs/G/T/extra.KSF", "ksf2" );
	Write( "Songs/G/T/b.bms", "bms" );

	ASSERT_TRUE( m_Song.SaveToSongFile() );
	EXPECT_TRUE( LogHas( "Song::SaveToSongFile()" ) );
	// Recalculated and sorted before writing.
	EXPECT_EQ( m_Song.m_fFirstBeat, 4 );
	EXPECT_EQ( m_Song.m_fLastBeat, 8 );
	EXPECT_EQ( m_Song.m_Labels[0].m_sName, "a" );

	const std::string sJX = SongFile( "T.jx" );
	// The flag chooses the form: false gives the song file, true the cache file with its extra
	// tags.
	EXPECT_EQ( sJX, NotesWriterJX::GetJXText( m_Song, false ) );
	EXPECT_EQ( sJX.find( "// cache tags:" ), std::string::npos );
	EXPECT_FALSE( HasSongFile( "T.dwi" ) ); // "EditorSaveDWIs" is off
	EXPECT_FALSE( HasSongFile( "T.jx.old" ) ); // nothing was there to keep

	EXPECT_EQ( m_Dir.ReadFile( CacheHostPath() ), NotesWriterJX::GetJXText( m_Song, true ) );
	// Zero is what the index returns for a folder it has no entry for.
	EXPECT_NE( SONGINDEX->GetCacheHash( m_Song.m_sSongDir ), 0u );

	const struct { const char *szFile, *szText; } aMoved[] = { { "T.ksf", "ksf" }, { "extra.KSF", "ksf2" }, { "b.bms", "bms" } };
	for( const auto &c : aMoved )
	{
		EXPECT_FALSE( HasSongFile( c.szFile ) ) << c.szFile;
		// The old extension stays and ".old" is added after it, so that "T.ksf" becomes
		// "T.ksf.old" with its text unchanged.
		EXPECT_EQ( SongFile( std::string( c.szFile ) + ".old" ), c.szText ) << c.szFile;
	}
	// The folder now loads through its JX file.
	std::unique_ptr<NotesLoader> pLoader( NotesLoader::MakeLoader( m_Song.m_sSongDir ) );
	ASSERT_TRUE( pLoader );
	std::vector<CStdString> asFiles;
	pLoader->GetApplicableFiles( m_Song.m_sSongDir, asFiles );
	EXPECT_EQ( asFiles, std::vector<CStdString>{ m_Song.m_sSongDir + "T.jx" } );
}

// Which backups and targets each save makes, by "EditorSaveOlds" and
// autosave. The file being saved exists beforehand with the text "old".
TEST_F( SongSaveTest, BackupsAndAutosaveTargets )
{
	typedef std::function<bool( Song & )> SaveFn;
	// The last argument is the autosave flag; the other savers take it as their only one.
	const SaveFn jx = []( Song &s ) { return s.SaveToJXFile( s.GetSongFilePath(), false, false ); };
	const SaveFn jxAuto = []( Song &s ) { return s.SaveToJXFile( s.GetSongFilePath(), false, true ); };
	const SaveFn dwi = []( Song &s ) { return s.SaveToDWIFile( false ); };
	const SaveFn dwiAuto = []( Song &s ) { return s.SaveToDWIFile( true ); };
	const SaveFn gmd = []( Song &s ) { return s.SaveToGMDFile( false ); };
	const SaveFn gmdAuto = []( Song &s ) { return s.SaveToGMDFile( true ); };
	const SaveFn segmentedAuto = []( Song &s ) { return s.SaveToSegmentedGMDFile( true ); };
	const SaveFn skeletonAuto = []( Song &s ) { return s.SaveToSkeletonGMDFile( true ); };
	// bBackup is the expected result. JX makes a backup only with "EditorSaveOlds" on and no
	// autosave; DWI makes one on each real save, whatever the preference; the GMD forms follow the
	// preference even when autosaving. szTrace is the expected log line with %s for the full path,
	// or null where none is checked.
	const struct { const char *szName; SaveFn save; const char *szFile; bool bSaveOlds, bAutosave, bBackup; const char *szTrace; } aCases[] = {
		{ "jx", jx, "T.jx", true, false, true, "Song::SaveToJXFile('%s')" },
		{ "jx, no olds", jx, "T.jx", false, false, false, nullptr },
		{ "jx autosave", jxAuto, "T.jx", true, true, false, nullptr },
		{ "dwi, no olds", dwi, "T.dwi", false, false, true, "Song::SaveToDWIFile(%s)" },
		{ "dwi autosave", dwiAuto, "T.dwi", true, true, false, nullptr },
		{ "gmd", gmd, "T.gmd", true, false, true, "Song::SaveToGMDFile('%s')" },
		{ "gmd, no olds", gmd, "T.gmd", false, false, false, nullptr },
		{ "gmd autosave", gmdAuto, "T.gmd", true, true, true, nullptr },
		{ "gmd autosave, no olds", gmdAuto, "T.gmd", false, true, false, nullptr },
		{ "segmented autosave", segmentedAuto, "T.gmd", true, true, true, "Song::SaveToSegmentedGMDFile('%s')" },
		{ "skeleton autosave", skeletonAuto, "T.gmd", true, true, true, "Song::SaveToSkeletonGMDFile('%s')" },
	};
	// Only the GMD saves sort the labels; the texts compared below need them
	// in one order throughout.
	m_Song.SortLabels();
	for( const auto &c : aCases )
	{
		SCOPED_TRACE( c.szName );
		const std::string sFile = c.szFile;
		// Clears what earlier rounds left, so that a backup or autosave found below was made by
		// this one. Removing a file that is not there does no harm.
		std::filesystem::remove( m_Dir.HostPath( "Songs/G/T/" + sFile + ".old" ) );
		std::filesystem::remove( m_Dir.HostPath( "Songs/G/T/" + sFile + ".auto" ) );
		Write( "Songs/G/T/" + sFile, "old" );
		PREFSMAN->m_bEditorSaveOlds.Set( c.bSaveOlds );

		EXPECT_TRUE( c.save( m_Song ) );
		EXPECT_EQ( HasSongFile( sFile + ".old" ), c.bBackup );
		if( c.bBackup )
		{
			EXPECT_EQ( SongFile( sFile + ".old" ), "old" );
		}
		// An autosave leaves the real file alone.
		EXPECT_EQ( SongFile( sFile ) == "old", c.bAutosave );
		const std::string sWritten = SongFile( c.bAutosave ? sFile + ".auto" : sFile );
		EXPECT_FALSE( sWritten.empty() || sWritten == "old" );
		if( c.szTrace )
		{
			CStdString sTrace = c.szTrace;
			sTrace.Replace( "%s", m_Song.m_sSongDir + sFile );
			EXPECT_TRUE( LogHas( sTrace ) ) << sTrace;
		}
	}
	// An autosave writes what a save would.
	EXPECT_EQ( SongFile( "T.jx.auto" ), NotesWriterJX::GetJXText( m_Song, false ) );
	// Several rounds write this file; the skeleton save is the last row of the table, so its form
	// is the one left. New GMD autosave rows must go above it.
	EXPECT_EQ( SongFile( "T.gmd.auto" ), NotesWriterGMD::GetGMDText( m_Song, NotesWriterGMD::FORM_SKELETON ) );
}

TEST_F( SongSaveTest, AutoSaveWritesOnlyTheAutoFiles )
{
	Write( "Songs/G/T/T.jx", "old" );
	Write( "Songs/G/T/T.ksf", "ksf" );
	PREFSMAN->m_bEditorSaveDWIs.Set( true );

	ASSERT_TRUE( m_Song.AutoSaveToSongFile() );
	EXPECT_TRUE( LogHas( "Song::AutoSaveToSongFile()" ) );
	EXPECT_EQ( SongFile( "T.jx" ), "old" );
	EXPECT_FALSE( HasSongFile( "T.jx.old" ) ); // "EditorSaveOlds" is on, but this is an autosave
	EXPECT_EQ( m_Song.m_Labels[0].m_sName, "a" );
	EXPECT_EQ( SongFile( "T.jx.auto" ), NotesWriterJX::GetJXText( m_Song, false ) );
	EXPECT_TRUE( HasSongFile( "T.dwi.auto" ) );
	EXPECT_FALSE( HasSongFile( "T.dwi" ) );
	// No recalculation, no cache, the other chart files stay.
	EXPECT_EQ( m_Song.m_fLastBeat, -1 );
	EXPECT_FALSE( m_Dir.Exists( CacheHostPath() ) );
	// With no entry in the index, an autosave cannot be taken for a finished save at the next
	// start.
	EXPECT_EQ( SONGINDEX->GetCacheHash( m_Song.m_sSongDir ), 0u );
	EXPECT_TRUE( HasSongFile( "T.ksf" ) );
}

TEST_F( SongSaveTest, DwiFormFollowsEditorSaveDWIs )
{
	ASSERT_TRUE( m_Song.SaveToSongFile() );
	EXPECT_FALSE( HasSongFile( "T.dwi" ) );

	// Its backup is made whatever "EditorSaveOlds" says.
	Write( "Songs/G/T/T.dwi", "old" );
	PREFSMAN->m_bEditorSaveDWIs.Set( true );
	PREFSMAN->m_bEditorSaveOlds.Set( false );
	ASSERT_TRUE( m_Song.SaveToSongFile() );
	EXPECT_EQ( SongFile( "T.dwi.old" ), "old" );
	EXPECT_EQ( SongFile( "T.dwi" ), NotesWriterDWI::GetDWIText( m_Song ) );
	// The first save left a T.jx behind, so there was a file to back up here; only the preference
	// kept that from happening.
	EXPECT_FALSE( HasSongFile( "T.jx.old" ) );
}

TEST_F( SongSaveTest, CacheFileReadsBackWithWhatLoadingWorkedOut )
{
	// SaveToCacheFile is called directly here, so the beats must be worked out first or the cache
	// would store the starting values.
	m_Song.ReCalculateRadarValuesAndLastBeat( -1 );
	ASSERT_TRUE( m_Song.SaveToCacheFile() );
	EXPECT_EQ( m_Song.GetCacheFilePath(), SongCacheIndex::GetCacheFilePath( "Songs", m_Song.m_sSongDir ) );
	// The folder is unchanged, so the next start-up takes the cache.
	EXPECT_EQ( SONGINDEX->GetCacheHash( m_Song.m_sSongDir ), GetHashForDirectory( m_Song.m_sSongDir ) );

	Song cached;
	// The second argument says that the file is a cache file, whose extra tags bring back the
	// beats and the music length without looking at the music.
	ASSERT_TRUE( cached.LoadFromJXFile( m_Song.GetCacheFilePath(), true ) );
	EXPECT_EQ( cached.m_fFirstBeat, 4 );
	EXPECT_EQ( cached.m_fLastBeat, 8 );
	// The name comes from the cache's tags: it must point to the song's T.jx and not to the cache
	// file just read.
	EXPECT_EQ( cached.m_sSongFileName, m_Song.m_sSongFileName );
	EXPECT_TRUE( cached.m_bHasMusic );
	EXPECT_EQ( cached.m_fMusicLengthSeconds, 90 );
	EXPECT_EQ( cached.GetAllSteps().size(), 1u );
}

TEST_F( SongSaveTest, FailedCacheWriteLeavesTheIndexAlone )
{
	// 7 is only a marker that a real folder hash would overwrite.
	SONGINDEX->AddCacheIndex( m_Song.m_sSongDir, 7 );
	// A folder where the cache file should go: the new file cannot replace it.
	m_Dir.WriteFile( CacheHostPath() + "/x", "x" );
	EXPECT_FALSE( m_Song.SaveToCacheFile() );
	// A new hash without a new file would tell the next start that an up-to-date cache exists.
	EXPECT_EQ( SONGINDEX->GetCacheHash( m_Song.m_sSongDir ), 7u );
}

TEST_F( SongSaveTest, UnwritableSongFileKeepsTheOtherChartFiles )
{
	Write( "Songs/G/T/T.ksf", "ksf" );
	// Only the song file's path is broken. The folder path is still good, and the cache file is
	// named after that, so the cache can be written even though the save returns false.
	m_Song.m_sSongFileName = "/@nowhere/T.jx";
	EXPECT_FALSE( m_Song.SaveToSongFile() );
	EXPECT_TRUE( LogHas( "Error opening song file '/@nowhere/T.jx' for writing" ) );
	// The rest of the save still runs, but the folder's only chart stays.
	EXPECT_TRUE( m_Dir.Exists( CacheHostPath() ) );
	EXPECT_EQ( SongFile( "T.ksf" ), "ksf" );
	EXPECT_FALSE( HasSongFile( "T.ksf.old" ) );
}

TEST_F( SongSaveTest, FailedChartBackupLeavesThatFile )
{
	Write( "Songs/G/T/a.ksf", "a" );
	Write( "Songs/G/T/b.ksf", "b" );
	// Writing a file below it turns "a.ksf.old" into a folder, which the backup cannot replace.
	Write( "Songs/G/T/a.ksf.old/x", "in the way" );
	// A failed backup of another chart file is logged but does not fail the save, nor does it stop
	// the files after it from being moved.
	ASSERT_TRUE( m_Song.SaveToSongFile() );
	EXPECT_TRUE( LogHas( ssprintf( "Backup of \"%sa.ksf\" failed", m_Song.m_sSongDir.c_str() ) ) );
	EXPECT_EQ( SongFile( "a.ksf" ), "a" );
	EXPECT_FALSE( HasSongFile( "b.ksf" ) );
	EXPECT_EQ( SongFile( "b.ksf.old" ), "b" );
}

TEST_F( SongSaveTest, FirstAndLastBeatCountOnlyPlayedCharts )
{
	// Steps on beats 0 and 15: the last is row 3 of the fourth measure, 3 * 4 + 3 = 15. This
	// reaches past the hard chart's 4 to 8 at both ends.
	const char *szWide = "1000\n0000\n0000\n0000\n,0000\n0000\n0000\n0000\n,0000\n0000\n0000\n0000\n,0000\n0000\n0000\n1000\n";
	AddChart( m_Song, STEPS_TYPE_LIGHTS_CABINET, DIFFICULTY_MEDIUM, szWide );
	// The slot is set after the chart was added, so the song has to check it during the
	// recalculation and not when adding.
	AddChart( m_Song, STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EDIT, szWide )->SetLoadedFromProfile( PROFILE_SLOT_PLAYER_1 );
	AddChart( m_Song, STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EASY, "0000\n0000\n0000\n0000\n" ); // empty
	Steps *pGenerated = new Steps;
	pGenerated->AutogenFrom( AddChart( m_Song, STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EDIT, szWide ), STEPS_TYPE_DANCE_DOUBLE );
	m_Song.AddSteps( pGenerated );
	m_Song.ReCalculateRadarValuesAndLastBeat( -1 );
	// Only the song's own charts count: the hard chart and the edit that is
	// not a player's (its generated copy adds nothing new).
	EXPECT_EQ( m_Song.m_fFirstBeat, 0 );
	EXPECT_EQ( m_Song.m_fLastBeat, 15 );

	Song empty;
	AddChart( empty, STEPS_TYPE_LIGHTS_CABINET, DIFFICULTY_MEDIUM, NOTES );
	empty.ReCalculateRadarValuesAndLastBeat( -1 );
	// A song with only a lights chart has nothing to count: the first beat ends at FLT_MAX and the
	// last at 0, so first is greater than last, and code using the pair must allow for that.
	EXPECT_EQ( empty.m_fFirstBeat, FLT_MAX );
	EXPECT_EQ( empty.m_fLastBeat, 0 );
}
