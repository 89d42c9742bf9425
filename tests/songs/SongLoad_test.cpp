// ThreadSanitizer: SongLoadTest\.DifferentFoldersLoadAtOnce
#include "core/global.h"
#include "SongFolderTest.h"
#include "charts/NoteData.h"
#include "charts/Steps.h"
#include "core/RageUtil.h"
#include "files/RageFileManager.h"
#include <cmath>
#include <filesystem>
#include <thread>

// Exercises loading a song from a folder of files and checks the fields, log messages and cache
// that result. A test first writes music, charts and images through the fixture's helpers, which
// take relative paths, then hands the loader the path in the form SongDir() gives. Loads go into
// the fixture's shared song, or into a local Song where a second result is needed beside it.
// CardSongTest reuses the fixture for songs read from a mounted card folder. Preferences, the file
// manager and the banner cache are globals, so they must be set before the load they are meant to
// affect.
class SongLoadTest: public SongFolderTest
{
protected:
	Song m_Song;
	bool Load( const std::string &sRel = "Songs/G/S/" ) { return m_Song.LoadFromSongDir( SongDir( sRel ) ); }
};

TEST_F( SongLoadTest, MusicIsGuessedWithMp3sFirstAndIntrosSkipped )
{
	// In the first case the mp3 would win, but its name marks it as an intro, so b.ogg is
	// expected. In the second the intro is the sole candidate and is taken after all.
	struct Case { std::vector<std::string> asFiles; const char *szExpect; } cases[] = {
		{ { "Intro.mp3", "b.ogg" }, "b.ogg" },
		{ { "intro.ogg" }, "intro.ogg" },
	};
	int i = 0;
	for( const Case &c : cases )
	{
		// A folder per case (S0, S1) keeps one case's files from becoming candidates in the next.
		const std::string sDir = ssprintf( "Songs/G/S%d/", i++ );
		for( const std::string &sFile : c.asFiles )
			WriteMusic( sDir + sFile, 1 );
		// The header text passed is empty and names no music, so the loader has to choose from the
		// files.
		WriteJX( sDir + "s.jx", "" );
		Song song;
		song.LoadFromSongDir( SongDir( sDir ) );
		EXPECT_EQ( c.szExpect, song.m_sMusicFile );
	}
}

TEST_F( SongLoadTest, EmptyMusicWarnsAndThePreviewFallsBackToHalfTheLastBeat )
{
	WriteMusic( "Songs/G/S/music.wav", 0 );
	// 130 becomes the song's last beat, as the check below confirms. With no music length to go
	// by, the preview start has to come from the chart.
	WriteJX( "Songs/G/S/s.jx", "", 130 );
	Load();
	EXPECT_TRUE( LogHas( "is empty?" ) );
	EXPECT_EQ( 0, m_Song.m_fMusicLengthSeconds );
	EXPECT_FLOAT_EQ( 130, m_Song.m_fLastBeat );
	// Half of 130 is 65, but the expected start is the time of beat 64, which begins a four-beat
	// measure where 65 would not.
	EXPECT_FLOAT_EQ( m_Song.m_Timing.GetElapsedTimeFromBeat( 64 ), m_Song.m_fMusicSampleStartSeconds );
}

TEST_F( SongLoadTest, PreviewLengthAndImagesAreTidied )
{
	WriteMusic( "Songs/G/S/music.wav", 60 );
	WriteJX( "Songs/G/S/s.jx", "#SAMPLELENGTH:45;" );
	// None of the three names hints at a role, so the sizes must decide: 640x480 is the
	// background, 256x80 the banner and 64x40 the CD title.
	WriteImage( "Songs/G/S/one.png", 640, 480 );
	WriteImage( "Songs/G/S/two.png", 256, 80 );
	WriteImage( "Songs/G/S/three.png", 64, 40 );
	ASSERT_TRUE( Load() );
	// The 45 seconds asked for are replaced by 12, while the 3 seconds in the second folder below
	// are kept.
	EXPECT_EQ( 12, m_Song.m_fMusicSampleLengthSeconds );
	EXPECT_EQ( "one.png", m_Song.m_sBackgroundFile );
	EXPECT_EQ( "two.png", m_Song.m_sBannerFile );
	EXPECT_EQ( "three.png", m_Song.m_sCDTitleFile );
	EXPECT_TRUE( m_Song.m_bHasBanner );
	// An ordinary song plays straight from its own folder, unlike a card song, whose play path
	// lies under /@mem/.
	EXPECT_EQ( m_Song.GetMusicPath(), m_Song.m_sMusicPlayPath );

	WriteMusic( "Songs/G/T/music.wav", 60 );
	WriteJX( "Songs/G/T/t.jx", "#SAMPLELENGTH:3;" );
	Song three;
	ASSERT_TRUE( three.LoadFromSongDir( SongDir( "Songs/G/T/" ) ) );
	EXPECT_EQ( 3, three.m_fMusicSampleLengthSeconds );
}

TEST_F( SongLoadTest, OneMovieBecomesTheBackgroundTwoDoNot )
{
	WriteMusic( "Songs/G/S/music.wav", 10 );
	WriteJX( "Songs/G/S/s.jx", "" );
	// The content is three letters and no real movie, so the file counts by its extension.
	WriteFile( "Songs/G/S/clip.avi", "avi" );
	ASSERT_TRUE( Load() );
	const std::vector<BackgroundChange> &bg = m_Song.GetBackgroundChanges( BACKGROUND_LAYER_1 );
	ASSERT_EQ( 1u, bg.size() );
	EXPECT_EQ( 0, bg[0].m_fStartBeat );
	EXPECT_EQ( "clip.avi", bg[0].m_def.m_sFile1 );
	EXPECT_EQ( "StretchNoLoop", bg[0].m_def.m_sEffect );

	WriteMusic( "Songs/G/T/music.wav", 10 );
	WriteJX( "Songs/G/T/t.jx", "" );
	// With two movies there is no single candidate, so neither is used and the layer stays empty.
	WriteFile( "Songs/G/T/movie1.avi", "avi" );
	WriteFile( "Songs/G/T/b.mpg", "mpg" );
	Song two;
	ASSERT_TRUE( two.LoadFromSongDir( SongDir( "Songs/G/T/" ) ) );
	EXPECT_TRUE( two.GetBackgroundChanges( BACKGROUND_LAYER_1 ).empty() );
}

TEST_F( SongLoadTest, FolderWithoutChartOrMusicIsRejected )
{
	WriteMusic( "Songs/G/S/music.wav", 10 );
	EXPECT_FALSE( Load() );
	EXPECT_TRUE( LogHas( "Couldn't find any JX, DWI, BMS, or KSF files in '" + SongDir() + "'.  This is not a valid song directory." ) );

	// The reverse of the first half: a chart with no music beside it. The two failures are told
	// apart by their log messages, since both loads just return false.
	WriteJX( "Songs/G/N/n.jx", "" );
	Song silent;
	EXPECT_FALSE( silent.LoadFromSongDir( SongDir( "Songs/G/N/" ) ) );
	EXPECT_TRUE( LogHas( "Song \"" + SongDir( "Songs/G/N/" ) + "\" ignored (no music)" ) );
}

TEST_F( SongLoadTest, DwiOnlyFolderSavesToAJXFileOfTheSameName )
{
	WriteMusic( "Songs/G/S/music.wav", 10 );
	WriteFile( "Songs/G/S/chart.dwi", "#TITLE:D;\n#BPM:120;\n#SINGLE:BASIC:3:2468;\n" );
	ASSERT_TRUE( Load() );
	// No JX file exists yet; the name is built from chart.dwi by changing the extension.
	EXPECT_EQ( SongDir() + "chart.jx", m_Song.m_sSongFileName );
	// The group is the folder above the song's, and the artist missing from the DWI gets a default
	// text.
	EXPECT_EQ( "G", m_Song.m_sGroupName );
	EXPECT_EQ( "Unknown artist", m_Song.m_sArtist );
}

TEST_F( SongLoadTest, UnchangedFolderLoadsFromItsCacheUntilTouched )
{
	WriteMusic( "Songs/G/S/music.wav", 10 );
	WriteJX( "Songs/G/S/s.jx", "#TITLE:Cached;" );
	ASSERT_TRUE( Load() );
	// Without a cache file the loads below would prove nothing about where the title came from.
	ASSERT_TRUE( IsAFile( m_Song.GetCacheFilePath() ) );

	// The chart file is changed behind the cache's back without touching the
	// folder hash (same size and time): the cache must be what is read.
	const std::string sJX = m_Dir.HostPath( "Songs/G/S/s.jx" );
	// Taken before the rewrite, which would otherwise leave a newer time on the file and make the
	// folder look changed.
	const auto tWritten = std::filesystem::last_write_time( sJX );
	std::string sText = m_Dir.ReadFile( "Songs/G/S/s.jx" );
	// Both words have six characters, so the file keeps its size.
	sText.replace( sText.find( "Cached" ), 6, "Chart!" );
	WriteFile( "Songs/G/S/s.jx", sText );
	std::filesystem::last_write_time( sJX, tWritten );
	FILEMAN->FlushDirCache( SongDir() );
	Song second;
	ASSERT_TRUE( second.LoadFromSongDir( SongDir() ) );
	EXPECT_EQ( "Cached", second.m_sMainTitle );
	ASSERT_FALSE( second.GetAllSteps().empty() );
	NoteData nd;
	second.GetAllSteps()[0]->GetNoteData( nd );
	EXPECT_FALSE( nd.IsEmpty() );

	// Touched: read again, unless "FastLoad" trusts the cache.
	std::filesystem::last_write_time( sJX, tWritten + std::chrono::seconds( 5 ) );
	// The time was changed directly on the host, so the file manager has to forget its earlier
	// listing to see it.
	FILEMAN->FlushDirCache( SongDir() );
	// The fast load has to come before the ordinary one. Once the folder is read again the cache
	// may hold the new title too, and the two sources could no longer be told apart.
	PREFSMAN->m_bFastLoad.Set( true );
	Song fast;
	ASSERT_TRUE( fast.LoadFromSongDir( SongDir() ) );
	EXPECT_EQ( "Cached", fast.m_sMainTitle );
	PREFSMAN->m_bFastLoad.Set( false );
	Song third;
	ASSERT_TRUE( third.LoadFromSongDir( SongDir() ) );
	EXPECT_EQ( "Chart!", third.m_sMainTitle );
}

// A song read from its cache makes no copy, yet mode 1 holds its banner's
// reduced copy from the load on; mode 2 holds nothing until acquired.
TEST_F( SongLoadTest, SongFromTheCacheHoldsItsBannerInModeOneOnly )
{
	WriteMusic( "Songs/G/S/music.wav", 10 );
	WriteJX( "Songs/G/S/s.jx", "#TITLE:Banner;" );
	const CStdString sBanner = WriteImage( "Songs/G/S/banner.png", 256, 80 );
	// The first load reads the chart file. It leaves behind the song's cache file and the banner's
	// reduced copy that the loop below depends on.
	BANNERCACHE = new BannerCache;
	ASSERT_TRUE( Load() );
	ASSERT_FALSE( m_Song.WasLoadedFromCache() );

	for( PrefsManager::BannerCache mode: { PrefsManager::BNCACHE_LOW_RES_PRELOAD, PrefsManager::BNCACHE_LOW_RES_LOAD_ON_DEMAND } )
	{
		PREFSMAN->m_BannerCache.Set( mode );
		// A new banner cache for each mode, made after the mode is set, so that an image held from
		// the previous round cannot count as a hit.
		SAFE_DELETE( BANNERCACHE );
		BANNERCACHE = new BannerCache;
		Song cached;
		ASSERT_TRUE( cached.LoadFromSongDir( SongDir() ) );
		ASSERT_TRUE( cached.WasLoadedFromCache() );
		ASSERT_EQ( sBanner, cached.GetBannerPath() );
		const std::shared_ptr<RageSurface> pHeld = BANNERCACHE->GetCachedImage( sBanner );
		EXPECT_EQ( mode == PrefsManager::BNCACHE_LOW_RES_PRELOAD, pHeld != nullptr ) << (int) mode;
		// The copy has half the written width, 256 to 128. In the second mode the pointer is
		// expected to be null, hence the guard.
		if( pHeld )
			EXPECT_EQ( 128, pHeld->w );
	}
}

// A chart whose text is not the one the cache file is written with (an
// empty measure at its end, which the cache leaves out) keeps its notes on
// the load that writes the cache, and on the load from the cache.
TEST_F( SongLoadTest, ChartEndingInAnEmptyMeasureKeepsItsNotesThroughTheCache )
{
	WriteMusic( "Songs/G/S/music.wav", 10 );
	WriteFile( "Songs/G/S/s.jx", "#BPMS:0=120;\n#NOTES:dance-single::Hard:5::\n1000\n0100\n0010\n0001\n,\n0000\n0000\n0000\n0000\n;\n" );
	// Round 0 reads the chart file and writes the cache; round 1 must find that cache. A fresh
	// Song each time means no notes carry over.
	for( int iLoad = 0; iLoad < 2; ++iLoad )
	{
		SCOPED_TRACE( iLoad == 0 ? "from the chart file" : "from the cache" );
		Song song;
		ASSERT_TRUE( song.LoadFromSongDir( SongDir() ) );
		EXPECT_EQ( iLoad == 1, song.WasLoadedFromCache() );
		ASSERT_EQ( 1u, song.GetAllSteps().size() );
		NoteData nd;
		song.GetAllSteps()[0]->GetNoteData( nd );
		// One tap in each of the first measure's four rows; the empty second measure adds none.
		EXPECT_EQ( 4, nd.GetNumTapNotes() );
	}
}

// Two song folders whose paths have the same CRC-32, and so one cache file.
static bool FindCrcCollision( const CStdString &sPrefix, CStdString &sA, CStdString &sB )
{
	// Maps each CRC to the name that produced it, so one pass finds a pair. If the values fell at
	// random, 400000 names over 2^32 values would give about 18 pairs, with the first after some
	// 80000 names.
	std::map<unsigned, CStdString> seen;
	for( unsigned i = 0; i < 400000; ++i )
	{
		// Spread over every character: the CRC of same-length texts is
		// affine, so names differing only in their last digits never meet.
		const CStdString sName = ssprintf( "%08x", i * 2654435761u );
		// The text hashed is the whole folder path with its closing slash, because the cache
		// file's name depends on the full path and not on the folder's name alone.
		const unsigned uCrc = GetStringCRC32( sPrefix + sName + "/" );
		auto it = seen.find( uCrc );
		// A hit is always two different names: the multiplier is odd, so distinct values of i stay
		// distinct modulo 2^32.
		if( it != seen.end() )
		{
			sA = it->second;
			sB = sName;
			return true;
		}
		seen[uCrc] = sName;
	}
	// The caller asserts on the result, as sA and sB are left untouched here.
	return false;
}

TEST_F( SongLoadTest, FoldersSharingACacheFileKeepTheirOwnSongs )
{
	CStdString sA, sB;
	ASSERT_TRUE( FindCrcCollision( SongDir( "Songs/G/" ), sA, sB ) );
	const std::string sDirA = "Songs/G/" + sA + "/", sDirB = "Songs/G/" + sB + "/";
	WriteMusic( sDirA + "music.wav", 10 );
	WriteJX( sDirA + "a.jx", "#TITLE:Song A;", 4 );
	WriteMusic( sDirB + "music.wav", 10 );
	// The notes stand in the last of four rows, so this chart is empty at row 0, where Song A's
	// has a note. Mixed-up notes show even if the titles are right.
	WriteFile( sDirB + "b.jx", "#TITLE:Song B;\n#BPMS:0=120;\n#NOTES:dance-single::Hard:5::\n0000\n0000\n0000\n1111\n;\n" );

	// The first run starts with no cache file. In the second, a file is already there that may
	// belong to the other folder.
	for( int iRun = 0; iRun < 2; ++iRun )
	{
		Song a, b;
		ASSERT_TRUE( a.LoadFromSongDir( SongDir( sDirA ) ) );
		ASSERT_TRUE( b.LoadFromSongDir( SongDir( sDirB ) ) );
		EXPECT_EQ( a.GetCacheFilePath(), b.GetCacheFilePath() );
		EXPECT_EQ( "Song A", a.m_sMainTitle ) << iRun;
		EXPECT_EQ( "Song B", b.m_sMainTitle ) << iRun;
		NoteData na, nb;
		// Notes are asked for after both songs are loaded, so A's must still be its own although
		// B's load used the same cache file later.
		a.GetAllSteps()[0]->GetNoteData( na );
		b.GetAllSteps()[0]->GetNoteData( nb );
		EXPECT_NE( TapNote::empty, na.GetTapNote( 0, 0 ).type ) << iRun;
		EXPECT_EQ( TapNote::empty, nb.GetTapNote( 0, 0 ).type ) << iRun;
		// Row 144 is the fourth beat: three beats of 48 rows come before it.
		EXPECT_NE( TapNote::empty, nb.GetTapNote( 0, 144 ).type ) << iRun;
	}
}

TEST_F( SongLoadTest, DifferentFoldersLoadAtOnce )
{
	const int N = 6;
	for( int i = 0; i < N; ++i )
	{
		WriteMusic( ssprintf( "Songs/G/S%d/music.wav", i ), 5 );
		WriteJX( ssprintf( "Songs/G/S%d/s.jx", i ), ssprintf( "#TITLE:T%d;", i ) );
	}
	// Created before the threads start, since all of them share it.
	BANNERCACHE = new BannerCache;
	Song songs[N];
	// A plain array gives each thread its own element to write. A std::vector<bool> packs its
	// values into shared bytes, and the writes would race.
	bool bLoaded[N] = {};
	std::vector<std::thread> threads;
	// The index is captured by value because the loop goes on changing it; the arrays are captured
	// by reference and outlive the threads, which are joined below.
	for( int i = 0; i < N; ++i )
		threads.emplace_back( [&, i] { bLoaded[i] = songs[i].LoadFromSongDir( SongDir( ssprintf( "Songs/G/S%d/", i ) ) ); } );
	// Every thread must be finished before the results are read.
	for( std::thread &t : threads )
		t.join();
	for( int i = 0; i < N; ++i )
	{
		EXPECT_TRUE( bLoaded[i] );
		EXPECT_EQ( ssprintf( "T%d", i ), songs[i].m_sMainTitle );
		// Each folder must have its entry in the shared index, so none was lost to a concurrent
		// load.
		EXPECT_NE( 0u, SONGINDEX->GetCacheHash( songs[i].GetSongDir() ) );
	}
}

class CardSongTest: public SongLoadTest
{
protected:
	void SetUp() override
	{
		// The base is set up first and torn down last, so the card mount exists only while the
		// base fixture stands. The host folder is created before it is mounted.
		SongLoadTest::SetUp();
		std::filesystem::create_directories( m_Dir.HostPath( "card" ) );
		FILEMAN->Mount( "dir", m_Dir.HostPath( "card" ), "/@mc1" );
		// Turned on so that finding a single chart shows card songs get no generated ones.
		PREFSMAN->m_bAutogenSteps.Set( true );
	}
	void TearDown() override
	{
		FILEMAN->Unmount( "dir", m_Dir.HostPath( "card" ), "/@mc1" );
		SongLoadTest::TearDown();
	}
	bool LoadCard() { return m_Song.LoadFromCustomSongDir( "/@mc1/Song", "Card", PLAYER_1 ); }
};

TEST_F( CardSongTest, CardSongPlaysFromMemoryWithoutGeneratedCharts )
{
	// A decoy: the chart names x.wav, so this file must not be chosen although it is called music.
	WriteMusic( "card/Song/music.ogg", 1 );
	WriteMusic( "card/Song/x.wav", 1 );
	WriteJX( "card/Song/s.jx", "#MUSIC:x.wav;" );
	WriteImage( "card/Song/banner.png", 256, 80 );
	WriteImage( "card/Song/bg.png", 640, 480 );
	ASSERT_TRUE( LoadCard() );
	EXPECT_TRUE( m_Song.IsCustomSong() );
	EXPECT_EQ( PLAYER_1, m_Song.m_OwnerPlayer );
	EXPECT_EQ( 1u, m_Song.GetAllSteps().size() );
	// Both images are in the folder under telling names, yet a card song leaves these fields
	// empty.
	EXPECT_EQ( "", m_Song.m_sBannerFile );
	EXPECT_EQ( "", m_Song.m_sBackgroundFile );
	// The name is fixed but the extension follows the source: .wav shows that x.wav was used,
	// where the decoy would have given .ogg.
	EXPECT_EQ( "/@mem/music.wav", m_Song.m_sMusicPlayPath );
	EXPECT_FALSE( IsAFile( m_Song.GetCacheFilePath() ) );
}

TEST_F( CardSongTest, FileNamesLeavingTheCardFolderAreCleared )
{
	// Puts a file where the bad names point, so that a refusal is about the place and not about a
	// missing file.
	WriteFile( "Data/x.ogg", "not read" );
	for( const char *szMusic : { "../../../Data/x.ogg", "/Data/x.ogg" } )
	{
		// The same song is used again, so whatever the previous round left must go first.
		m_Song.Reset();
		WriteJX( "card/Song/s.jx", ssprintf( "#MUSIC:%s;\n#LYRICSPATH:../../x.lrc;", szMusic ) );
		// Clearing the name leaves no music at all, as the folder holds none of its own, and the
		// load then fails for that reason.
		EXPECT_FALSE( LoadCard() ) << szMusic;
		EXPECT_EQ( "", m_Song.m_sMusicFile ) << szMusic;
		EXPECT_EQ( "", m_Song.m_sLyricsFile ) << szMusic;
		EXPECT_TRUE( LogHas( ssprintf( "the music file \"%s\" lies outside the song folder; ignored.", szMusic ) ) );
		EXPECT_TRUE( LogHas( "Song \"/@mc1/Song/\" ignored (no music)" ) );
	}
	// Keysounds count as music; a cleared one keeps its place.
	m_Song.Reset();
	// k.wav is never written: its name in the list is enough for the song to count as having
	// music.
	WriteJX( "card/Song/s.jx", "#KEYSOUNDS:k.wav,/Data/x.ogg,../../x.wav;\n#BGCHANGES:0=../../x.avi=1;" );
	EXPECT_TRUE( LoadCard() );
	EXPECT_EQ( std::vector<CStdString>( { "k.wav", "", "" } ), m_Song.m_vsKeysoundFile );
	ASSERT_FALSE( m_Song.GetBackgroundChanges( BACKGROUND_LAYER_1 ).empty() );
	// The change at beat 0 stays in the list and loses just its file name.
	EXPECT_EQ( "", m_Song.GetBackgroundChanges( BACKGROUND_LAYER_1 )[0].m_def.m_sFile1 );
	for( const char *szName : { "../x.ogg", "a/../../x.ogg", "/Data/x.ogg", "sub/../m.ogg" } )
		EXPECT_TRUE( m_Song.GetAssetPath( szName ).empty() || BeginsWith( m_Song.GetAssetPath( szName ), "/@mc1/Song/" ) ) << szName;
}

TEST_F( CardSongTest, CustomSongLimitsInOrder )
{
	WriteMusic( "card/Song/music.wav", 20 );
	// 256 beats last 128 seconds at 120 BPM, far longer than the 20 seconds of music, so the
	// length reported below comes from the chart.
	WriteJX( "card/Song/s.jx", "", 256 ); // 128 s, above 1 KB
	ASSERT_TRUE( LoadCard() );
	CStdString sReason;
	PREFSMAN->m_bSongEdits.Set( false );
	EXPECT_FALSE( m_Song.CheckCustomSongLimits( sReason ) );
	EXPECT_EQ( "Custom songs have been disabled.", sReason );
	PREFSMAN->m_bSongEdits.Set( true );

	// Zero switches a limit off, so each row tests one limit alone. The chart's 128 seconds fail
	// against 100 and pass against 200.
	struct Case { int iMB, iKB, iSeconds; const char *szReason; } cases[] = {
		{ 1, 0, 0, "" },
		{ 0, 1, 0, "The .JX file is too big.\nMaximum size is 1 KB." },
		{ 0, 0, 100, "This file is 128 seconds long.\nThe maximum play length is 100 seconds." },
		{ 0, 0, 200, "" },
	};
	for( const Case &c : cases )
	{
		PREFSMAN->m_iCustomMaxSizeMB.Set( c.iMB );
		PREFSMAN->m_iCustomMaxStepSizeKB.Set( c.iKB );
		PREFSMAN->m_iCustomMaxSeconds.Set( c.iSeconds );
		sReason = "";
		// An empty expected reason stands for success, so the return value and the text are
		// checked from one field.
		EXPECT_EQ( *c.szReason == 0, m_Song.CheckCustomSongLimits( sReason ) ) << c.szReason;
		EXPECT_EQ( c.szReason, sReason );
	}
	// Replaced after the load: the check looks at the file as it is now, 2 MB against a limit of 1
	// MB.
	WriteFile( "card/Song/music.wav", std::string( 2 * 1048576, 'x' ) );
	PREFSMAN->m_iCustomMaxSizeMB.Set( 1 );
	EXPECT_FALSE( m_Song.CheckCustomSongLimits( sReason ) );
	EXPECT_EQ( "This song is too big.\nThe maximum size is 1 MB.", sReason );
	// With the size limit off, the chart limit at 0 and the 200 seconds left from the last case,
	// nothing but the music itself can fail: a run of x characters is no readable WAV.
	PREFSMAN->m_iCustomMaxSizeMB.Set( 0 );
	EXPECT_FALSE( m_Song.CheckCustomSongLimits( sReason ) );
	EXPECT_TRUE( BeginsWith( sReason, "Error loading song: " ) ) << sReason;

	// A chart file above the limit is refused before it is read.
	PREFSMAN->m_iCustomMaxStepSizeKB.Set( 1 );
	Song big;
	EXPECT_FALSE( big.LoadFromCustomSongDir( "/@mc1/Song", "Card", PLAYER_2 ) );
	// The load returns just a bool, so the reason has to be looked up in the log.
	EXPECT_TRUE( LogHas( "The .JX file is too big." ) );
}
