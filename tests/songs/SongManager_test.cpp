/*
 * Runs SongManager against real folders and checks what it loads, finds and refuses: groups,
 * courses, edits, colours, extra stages, banner copies and rescans. A test writes its files and
 * calls Load, then looks at the manager's lists and at the log. Songs come back in group order and
 * then title order, so the tests pick them by index from GetAllSongs. Files or metrics changed
 * after Load need their own step to be noticed, such as FlushDirCache, LoadGroupColorMetrics or
 * Reload.
 */
#include "SongManagerTest.h"
#include "charts/NoteData.h"
#include "charts/NoteDataUtil.h"
#include "charts/Steps.h"
#include "core/RageException.h"
#include "core/RageUtil.h"
#include "display/RageSurfaceUtils.h"
#include "files/RageFile.h"
#include "songs/CourseKey.h"
#include "songs/Song.h"
#include "songs/SongKey.h"
#include <filesystem>
#include <map>

TEST_F( SongManagerTest, GroupsLoadInCaseInsensitiveOrderAndOnlyWithASong )
{
	AddSong( "b", "S1" );
	AddSong( "C", "S2" );
	AddSong( "A", "S3" );
	AddSong( "F", "Broken", "", false );
	// This link is valid and would add a song to F if it were read, so the count below shows that
	// it was not.
	Write( "Songs/F/link.include", "#SONG:/Songs/A/S3/;\n" );
	AddSong( "B2", "S4" );
	Write( "Songs/B2/link.include", "#SONG:/Songs/A/S3/;\n" );
	Load();

	// Plain byte order would give A, B2, C, b.
	EXPECT_EQ( (std::vector<CStdString>{ "A", "b", "B2", "C" }), Groups() );
	// The failed group's include was not read; B2's made a second song.
	ASSERT_EQ( 5, m_pMan->GetNumSongs() );
	// The order is A/S3, b/S1, B2/S4, then the song linked into B2, then C/S2, so the linked one
	// has index 3. It takes the group of the include file, not that of the folder it points to,
	// and carries no charts or background changes, while the real A/S3 at index 0 keeps its
	// charts.
	const Song *pLinked = m_pMan->GetAllSongs()[3];
	EXPECT_EQ( "B2", pLinked->m_sGroupName );
	EXPECT_TRUE( pLinked->GetAllSteps().empty() );
	EXPECT_TRUE( pLinked->GetBackgroundChanges( BACKGROUND_LAYER_1 ).empty() );
	EXPECT_FALSE( m_pMan->GetAllSongs()[0]->GetAllSteps().empty() );
}

// An include file is the user's: a path that is no song folder of a group
// is skipped with a warning, and the library loads on.
TEST_F( SongManagerTest, IncludesNamingNoSongFolderInAGroupAreSkipped )
{
	AddSong( "A", "S3" );
	AddSong( "B", "S4" );
	// Two songs means that the include was skipped, three that it was taken. The path must name a
	// song folder below a group: the leading and the closing slash may each be missing, but "A/S3"
	// without "Songs" is refused, and so is a file inside the song folder.
	struct Case { const char *szPath; int iSongs; } cases[] = {
		{ "/", 2 }, { "/Songs", 2 }, { "/Songs/", 2 }, { "A/S3", 2 }, { "/Songs/A/S3/m.wav", 2 },
		{ "/Songs/A/Missing", 2 }, { "/Songs/A/S3", 3 }, { "Songs/A/S3/", 3 },
	};
	for( const Case &c: cases )
	{
		Write( "Songs/B/x.include", std::string( "#SONG:" ) + c.szPath + ";\n" );
		// The log keeps growing over the rounds, so each round compares with the count taken
		// before its own Load.
		const int iWarnings = m_Log->Count( "The include file \"/Songs/B/x.include\"" );
		Load();
		EXPECT_EQ( c.iSongs, m_pMan->GetNumSongs() ) << c.szPath;
		EXPECT_EQ( iWarnings + (c.iSongs == 2 ? 1 : 0), m_Log->Count( "The include file \"/Songs/B/x.include\"" ) ) << c.szPath;
		EXPECT_EQ( (std::vector<CStdString>{ "A", "B" }), Groups() ) << c.szPath;
	}

	// A group whose songs all fail is no group: its include files go unread.
	AddSong( "C", "Silent", "", false );
	// Reading this file would log a warning, since the folder it names does not exist; a count of
	// zero therefore proves that it was not read.
	Write( "Songs/C/y.include", "#SONG:/Songs/A/Missing;\n" );
	Load();
	EXPECT_EQ( 0, m_Log->Count( "The include file \"/Songs/C/y.include\"" ) );
}

TEST_F( SongManagerTest, GroupBannerInsideTheFolderWinsOverOneBesideIt )
{
	AddSong( "G", "S" );
	WriteImage( "Songs/G/inner.png", 8, 8 );
	WriteImage( "Songs/G.jpg", 8, 8 );
	AddSong( "H", "S" );
	WriteImage( "Songs/H.png", 8, 8 );
	Load();
	// G has an image in both places and the inner one is taken although the types differ; H has
	// only the one beside it. A group that does not exist gives an empty path, not an error.
	EXPECT_EQ( "/Songs/G/inner.png", m_pMan->GetSongGroupBannerPath( "G" ) );
	EXPECT_EQ( "/Songs/H.png", m_pMan->GetSongGroupBannerPath( "H" ) );
	EXPECT_EQ( "", m_pMan->GetSongGroupBannerPath( "nope" ) );
}

TEST_F( SongManagerTest, MusicInAGroupFolderIsFatal )
{
	// With this style the child process starts the test program anew and runs this test from its
	// beginning, instead of forking in the middle of a process that may have threads.
	GTEST_FLAG_SET( death_test_style, "threadsafe" );
	AddSong( "G", "S" );
	WriteMusic( "Songs/G/stray.ogg", 1 );
	// The groups before it load first; the ones after it are never read.
	AddSong( "A", "S" );
	AddSong( "H", "S" );
	// The handler prints how many songs were loaded when the fatal error struck. Groups go in the
	// order A, G, H, so the count is 1: A's song is in, G stops the load, and H was never reached.
	EXPECT_DEATH( {
		SetFatalErrorHandler( []( const CStdString & ) { fprintf( stderr, "songs loaded: %d\n", (int) SONGMAN->GetDiskSongs().size() ); } );
		Load();
	}, "songs loaded: 1\n(.|\n)*The folder '/Songs/G' contains music files" );
}

TEST_F( SongManagerTest, CourseFoldersAndArtistCourses )
{
	// Three songs are enough for an artist course, so Trio gets one. Duo with two songs does not,
	// and "Unknown artist" gets none in spite of its three.
	for( const char *sz: { "A1", "A2", "A3" } )
		AddSong( "G", sz, "#ARTIST:Trio;\n" );
	for( const char *sz: { "D1", "D2" } )
		AddSong( "G", sz, "#ARTIST:Duo;\n" );
	for( const char *sz: { "U1", "U2", "U3" } )
		AddSong( "G", sz, "#ARTIST:Unknown artist;\n" );
	Write( "Courses/top.crs", "#COURSE:Top;\n#SONG:G/A1:Hard;\n" );
	Write( "Courses/Pack/p.crs", "#COURSE:Packed;\n#SONG:G/A2:Hard;\n" );
	Load();

	std::vector<CStdString> asGroups;
	m_pMan->GetCourseGroupNames( asGroups );
	// A course file lying directly in "Courses/" belongs to the group with the empty name.
	EXPECT_EQ( (std::vector<CStdString>{ "", "Pack" }), asGroups );
	std::vector<Course *> apFiles, apAll;
	m_pMan->GetAllCourses( apFiles, false );
	ASSERT_EQ( 2u, apFiles.size() );
	EXPECT_EQ( "Top", apFiles[0]->m_sTitle );
	EXPECT_EQ( "Packed", apFiles[1]->m_sTitle );

	// One group: endless and nonstop; all songs; one artist course.
	m_pMan->GetAllCourses( apAll, true );
	int iOni = 0;
	for( const Course *p: apAll )
		if( p->m_bAutogen && p->GetCourseType() == COURSE_TYPE_ONI )
			++iOni;
	// The two course files, three courses made from the group and the whole library, and Trio's:
	// six in all. The loop above counts only generated courses of the oni type, and Trio's is the
	// one.
	EXPECT_EQ( 2u + 3u + 1u, apAll.size() );
	EXPECT_EQ( 1, iOni );

	// A stored key finds its course by path first, though a course listed
	// before it has the key's title.
	CourseKey key;
	// The path matches although its case differs and the leading slash is missing.
	key.m_sPath = "courses/PACK/p.crs";
	key.m_sFullTitle = "Top";
	EXPECT_EQ( apFiles[1], key.ToCourse() );
	// No course has this path now, so the key falls back on its title and finds "Top".
	key.m_sPath = "Courses/gone.crs";
	EXPECT_EQ( apFiles[0], key.ToCourse() );
}

TEST_F( SongManagerTest, EditsAreCappedPerSlotAndLargeOnesWarned )
{
	AddSong( "G", "S" );
	Load();
	Song *pSong = m_pMan->GetAllSongs()[0];
	// Fills the player 1 slot with 150 edits before the card is read, so that only part of the
	// card's 80 files still fits.
	for( int i = 0; i < 150; ++i )
	{
		Steps *p = new Steps;
		p->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
		p->SetDifficulty( DIFFICULTY_EDIT );
		p->SetLoadedFromProfile( PROFILE_SLOT_PLAYER_1 );
		pSong->AddSteps( p );
	}
	// The edits name a song that is not loaded, so each file that is read leaves one warning and
	// adds no chart. The warnings thus count the files read.
	for( int i = 0; i < 80; ++i )
		Write( ssprintf( "Card/card/Edits/e%02d.edit", i ), "#SONG:Nope/Nothing;\n#NOTES:dance-single:x:Edit:1::\n0000\n;\n" );
	Write( "Card/big/Edits/huge.edit", std::string( 30721, ' ' ) );
	// The card's files were written after Load, so old listings must go before the folder is
	// searched.
	FILEMAN->FlushDirCache();
	m_pMan->LoadEditsFromProfileDir( "/Card/card/", PROFILE_SLOT_PLAYER_1 );
	// 150 edits held plus 50 files read make 200, where reading stops; the other 30 files are left
	// alone. The number of loaded edits stays at 150.
	EXPECT_EQ( 50, m_Log->Count( "no song \"Nope/Nothing\" is loaded" ) );
	EXPECT_EQ( 150, m_pMan->CountStepsLoadedFromProfiles() );

	// The other slot holds no edits yet, so the cap does not come into play and the file is
	// refused for its size alone: 30721 bytes, which is 30 * 1024 + 1.
	m_pMan->LoadEditsFromProfileDir( "/Card/big/", PROFILE_SLOT_PLAYER_2 );
	EXPECT_TRUE( LogHas( "huge.edit' is unreasonably large.  It won't be loaded." ) );
}

// An edit whose notes the song already has as an edit (the same file on two
// cards, or copied twice onto one) is refused with a warning; other notes
// under the same description load.
TEST_F( SongManagerTest, DuplicateEditsAreRefused )
{
	AddSong( "G", "S" );
	Load();
	const std::string sEdit = "#SONG:G/S;\n#NOTES:dance-single:Mine:Edit:1::\n1000\n0100\n0010\n0001\n;\n";
	Write( "Card/one/Edits/a.edit", sEdit );
	Write( "Card/one/Edits/b.edit", sEdit );
	// Same song, chart type and description as the other files, but with the rows reversed, so
	// only the notes tell it apart.
	Write( "Card/one/Edits/c.edit", "#SONG:G/S;\n#NOTES:dance-single:Mine:Edit:1::\n0001\n0010\n0100\n1000\n;\n" );
	Write( "Card/two/Edits/a.edit", sEdit );
	FILEMAN->FlushDirCache();
	m_pMan->LoadEditsFromProfileDir( "/Card/one/", PROFILE_SLOT_PLAYER_1 );
	m_pMan->LoadEditsFromProfileDir( "/Card/two/", PROFILE_SLOT_PLAYER_2 );

	const Song *pSong = m_pMan->GetAllSongs()[0];
	std::vector<CStdString> asLoaded;
	// The first row of the notes is enough to tell the two patterns apart, "1000" or "0001"; the
	// slot shows whose card the edit came from.
	for( const Steps *p: pSong->GetAllSteps() )
		if( p->GetDifficulty() == DIFFICULTY_EDIT )
			asLoaded.push_back( ssprintf( "%s %d", p->GetNoteText().substr( 0, 4 ).c_str(), (int) p->GetLoadedFromProfileSlot() ) );
	// One pattern is kept from a.edit and b.edit, and c.edit follows with its own. Card two's copy
	// is refused although it is for another slot, so the warnings are two: one for the copy on
	// card one, one for card two.
	EXPECT_EQ( asLoaded, (std::vector<CStdString>{ ssprintf( "1000 %d", (int) PROFILE_SLOT_PLAYER_1 ),
		ssprintf( "0001 %d", (int) PROFILE_SLOT_PLAYER_1 ) }) );
	EXPECT_EQ( m_Log->Count( "the song already has this edit" ), 2 );
}

TEST_F( SongManagerTest, FindSongByPath )
{
	AddSong( "A", "B" );
	AddSong( "C", "D" );
	Load();
	const Song *pB = m_pMan->GetAllSongs()[0];
	// Either slash works, doubled and outer slashes are ignored, and the folder name alone is
	// enough. Three parts match nothing, and neither does a real folder named under the wrong
	// group, as in "C/B".
	EXPECT_EQ( pB, m_pMan->FindSong( "A\\B" ) );
	EXPECT_EQ( pB, m_pMan->FindSong( "B" ) );
	EXPECT_EQ( pB, m_pMan->FindSong( "/A//B/" ) );
	EXPECT_EQ( nullptr, m_pMan->FindSong( "a/b/c" ) );
	EXPECT_EQ( nullptr, m_pMan->FindSong( "C/B" ) );
	// This lookup takes the whole path from "Songs" down, here in another case and with
	// backslashes.
	EXPECT_EQ( pB, m_pMan->GetSongFromDir( "\\SONGS\\a\\b" ) );
	SongKey key;
	key.FromSong( pB );
	EXPECT_EQ( pB, key.ToSong() );
}

TEST_F( SongManagerTest, GroupColoursCycleAndUnknownGroupsAreWhite )
{
	// Set before Load, so that the colours are there when the manager first needs them.
	SetMetric( "SongManager", "NumSongGroupColors", "3" );
	for( int i = 1; i <= 3; ++i )
		SetMetric( "SongManager", ssprintf( "SongGroupColor%d", i ), ssprintf( "0.%d", i ) );
	for( const char *sz: { "G1", "G2", "G3", "G4", "G5" } )
		AddSong( sz, "S" );
	Load();
	// The colours repeat after the third. G5 has index 4 and 4 % 3 = 1, the second colour, 0.2;
	// the song at index 3 is G4's and 3 % 3 = 0, the first colour, 0.1.
	EXPECT_FLOAT_EQ( 0.2f, m_pMan->GetSongGroupColor( "G5" ).r );
	EXPECT_FLOAT_EQ( 0.1f, m_pMan->GetSongColor( m_pMan->GetAllSongs()[3] ).r );
	EXPECT_EQ( RageColor( 1, 1, 1, 1 ), m_pMan->GetSongGroupColor( "Player 1's Songs" ) );
	EXPECT_TRUE( LogHas( "WARNING: Player 1's Songs" ) );

	// A count below one still gives every group a colour.
	SetMetric( "SongManager", "NumCourseGroupColors", "0" );
	// The metric changed after Load, so the colours have to be read again by hand.
	m_pMan->LoadGroupColorMetrics();
	EXPECT_EQ( RageColor( 1, 1, 1, 1 ), m_pMan->GetCourseGroupColor( "" ) );
	EXPECT_EQ( RageColor( 1, 1, 1, 1 ), m_pMan->GetCourseGroupColor( "Pack" ) );
	EXPECT_TRUE( LogHas( "Course: 'Pack' is not a valid group." ) );
}

TEST_F( SongManagerTest, ShortenGroupName )
{
	// Capitals matter: the third row is left as it is while the fourth, all in capitals, is
	// shortened. The last row has two names replaced within one string.
	const struct { const char *szIn, *szOut; } cases[] = {
		{ "Dance Dance Revolution 3rd Mix", "DDR 3rd Mix" },
		{ "Dance Station 3DDX", "3DDX" },
		{ "pump It Up", "pump It Up" },
		{ "PUMP IT UP Extra", "PIU Extra" },
		{ "Ez 2 Dancer and Technomotion", "EZ2 and TM" },
	};
	for( const auto &c: cases )
		EXPECT_EQ( c.szOut, SongManager::ShortenGroupNameStatic( c.szIn ) ) << c.szIn;
}

TEST_F( SongManagerTest, StageLimitsAndRandomPicks )
{
	for( const char *sz: { "Short", "Long", "Marathon" } )
		AddSong( "G", sz );
	Load();
	const std::vector<Song *> &v = m_pMan->GetAllSongs();
	// The songs are sorted by title, not in the order they were added: Long, Marathon, Short. One
	// second over a preference's limit is enough to move a song into the next length class.
	v[0]->m_fStepsLengthSeconds = PREFSMAN->m_fLongVerSongSeconds + 1; // "Long"
	v[1]->m_fStepsLengthSeconds = PREFSMAN->m_fMarathonVerSongSeconds + 1; // "Marathon"
	std::vector<Song *> out;
	// With one stage left only the short song fits; with two the long one fits as well, but not
	// the marathon. Without a limit all three are returned. Each call replaces what the list held
	// before.
	m_pMan->GetSongs( out, "G", 1 );
	EXPECT_EQ( (std::vector<Song *>{ v[2] }), out );
	m_pMan->GetSongs( out, "G", 2 );
	EXPECT_EQ( (std::vector<Song *>{ v[0], v[2] }), out );
	m_pMan->GetSongs( out, GROUP_ALL_MUSIC );
	EXPECT_EQ( 3u, out.size() );

	m_pMan->ReshuffleLists();
	EXPECT_NE( nullptr, m_pMan->GetRandomSong() );
	for( Song *p: v )
		for( Steps *pSteps: p->GetAllSteps() )
			pSteps->SetDifficulty( DIFFICULTY_BEGINNER );
	// With nothing but beginner charts left, no song qualifies for a random pick and the result is
	// null, which callers have to expect.
	EXPECT_EQ( nullptr, m_pMan->GetRandomSong() );
}

TEST_F( SongManagerTest, ExtraStageFromTheThemeSetsTheDrain )
{
	AddSong( "G", "S" );
	Load();
	// The metrics are set after Load and still count, since they are looked up when the extra
	// stage is asked for. The song may be given as "group/folder" or as the folder alone.
	SetMetric( "Preferences", "ExtraStageSong", "G/S" );
	SetMetric( "Preferences", "ExtraStageSteps", "Hard" );
	SetMetric( "Preferences", "ExtraStage2Song", "S" );
	SetMetric( "Preferences", "ExtraStage2Steps", "Hard" );
	SongServices::SetCurrentSong( m_pMan->GetAllSongs()[0] );
	// The words are matched with their exact case: "SuddenDeath" gives 1, but "suddendeath" is an
	// unknown word like "anything" and falls to 2.
	const struct { bool bExtra2; const char *szLife; int iDrain; } cases[] = {
		{ false, "SuddenDeath", 1 }, { false, "suddendeath", 2 }, { false, "normal", 0 }, { false, "none", -1 },
		{ true, "norecover", 1 }, { true, "anything", 2 }, { true, "normal", 0 },
	};
	for( const auto &c: cases )
	{
		SetMetric( "Preferences", c.bExtra2 ? "ExtraStage2Life" : "ExtraStageLife", c.szLife );
		Song *pSong = nullptr;
		Steps *pSteps = nullptr;
		ExtraStageOptions opts;
		ASSERT_TRUE( m_pMan->GetExtraStageInfo( c.bExtra2, pSong, pSteps, opts ) );
		EXPECT_EQ( m_pMan->GetAllSongs()[0], pSong );
		EXPECT_EQ( DIFFICULTY_HARD, pSteps->GetDifficulty() );
		EXPECT_FALSE( opts.bApplyModifiers );
		EXPECT_EQ( c.iDrain, opts.iDrainType ) << c.szLife;
	}

	// A theme song or chart that is not there, of either extra stage: no
	// extra stage at all, and a warning.
	const struct { const char *szMetric, *szValue; } missing[] = {
		{ "ExtraStageSong", "G/Missing" }, { "ExtraStage2Song", "Missing" }, { "ExtraStage2Steps", "Challenge" },
	};
	for( const auto &c: missing )
		for( bool bExtra2: { false, true } )
		{
			// Good values are put back first, so that exactly one metric is wrong in each round.
			// The song S has only a Hard chart, which is why "Challenge" counts as missing.
			SetMetric( "Preferences", "ExtraStageSong", "G/S" );
			SetMetric( "Preferences", "ExtraStage2Song", "S" );
			SetMetric( "Preferences", "ExtraStage2Steps", "Hard" );
			SetMetric( "Preferences", c.szMetric, c.szValue );
			Song *pSong = nullptr;
			Steps *pSteps = nullptr;
			ExtraStageOptions opts;
			// One bad metric refuses both stages: with only "ExtraStage2Song" wrong, asking for
			// the first extra stage fails too. The song pointer stays null on failure.
			EXPECT_FALSE( m_pMan->GetExtraStageInfo( bExtra2, pSong, pSteps, opts ) ) << c.szMetric << " " << bExtra2;
			EXPECT_EQ( nullptr, pSong );
		}
	EXPECT_TRUE( LogHas( "is missing; no extra stage" ) );
	// The song belongs to the manager, so the pointer is taken back before TearDown destroys it.
	SongServices::SetCurrentSong( nullptr );
}

TEST_F( SongManagerTest, ExtraStageFromTheGroupCourse )
{
	AddSong( "G", "S" );
	// No theme metrics are set in this test, so the extra stage can come only from this course
	// file in the group's folder.
	Write( "Songs/G/extra1.crs", "#COURSE:Extra;\n#SONG:G/S:Hard:2x,reverse;\n" );
	Load();
	SongServices::SetCurrentSong( m_pMan->GetAllSongs()[0] );
	Song *pSong = nullptr;
	Steps *pSteps = nullptr;
	ExtraStageOptions opts;
	ASSERT_TRUE( m_pMan->GetExtraStageInfo( false, pSong, pSteps, opts ) );
	EXPECT_EQ( m_pMan->GetAllSongs()[0], pSong );
	ASSERT_NE( nullptr, pSteps );
	EXPECT_TRUE( opts.bApplyModifiers );
	// The modifiers are the last field of the course's #SONG line, passed on as text. The drain
	// stays at -1, unlike in the theme's case, where the life metric sets it and no modifiers
	// apply.
	EXPECT_EQ( "2x,reverse", opts.sModifiers );
	EXPECT_EQ( -1, opts.iDrainType );
	SongServices::SetCurrentSong( nullptr );
}

// Copy names are CRC-32s of the banner path, and these two songs' banner
// paths share one. Loaded side by side on the loader threads, each banner
// gets a copy of its own; a later start finds the same copies again.
TEST_F( SongManagerTest, BannersSharingACopyNameKeepCopiesOfTheirOwn )
{
	PREFSMAN->m_BannerCache.Set( PrefsManager::BNCACHE_LOW_RES_PRELOAD );
	const std::string asFolders[] = { "Song29685295", "Song32060020" };
	CStdString asBanners[2];
	for( int i = 0; i < 2; ++i )
	{
		AddSong( "Group", asFolders[i], "#BANNER:banner.png;\n" );
		// The heights differ, 80 and 128, so that a copy made from the wrong banner can be
		// recognised.
		WriteImage( "Songs/Group/" + asFolders[i] + "/banner.png", 256, 80 + 48 * i );
		asBanners[i] = "/Songs/Group/" + asFolders[i] + "/banner.png";
	}
	// Other songs with banners keep the loader threads busy alongside.
	for( int i = 0; i < 12; ++i )
	{
		const std::string sFolder = ssprintf( "Other%02d", i );
		AddSong( "Group", sFolder, "#BANNER:banner.png;\n" );
		WriteImage( "Songs/Group/" + sFolder + "/banner.png", 128, 40 );
	}
	// Guards the premise: if the two paths did not share a name, the rest of the test would prove
	// nothing.
	ASSERT_EQ( BannerCache::GetBannerCachePath( asBanners[0] ), BannerCache::GetBannerCachePath( asBanners[1] ) );

	Load( 4 );
	BannerCache::Entry aFirst[2];
	for( int i = 0; i < 2; ++i )
	{
		ASSERT_TRUE( BANNERCACHE->GetEntry( asBanners[i], aFirst[i] ) ) << asBanners[i];
		// The entry records the height of the source image, 80 or 128, while the stored copy is
		// smaller, 32 or 64 high. Checking both catches an entry that belongs to one banner but
		// points to the copy of the other.
		EXPECT_EQ( 80 + 48 * i, aFirst[i].iHeight );
		std::unique_ptr<RageSurface> pCopy( RageSurfaceUtils::LoadRawSurface( aFirst[i].sPath ) );
		ASSERT_NE( nullptr, pCopy );
		EXPECT_EQ( i == 0 ? 32 : 64, pCopy->h );
		const std::shared_ptr<RageSurface> pHeld = BANNERCACHE->GetCachedImage( asBanners[i] );
		ASSERT_NE( nullptr, pHeld );
		EXPECT_EQ( pCopy->h, pHeld->h );
	}
	EXPECT_NE( aFirst[0].sPath, aFirst[1].sPath );

	// A new cache object stands for a restart: images held in memory are gone and only what is on
	// disk can be found. It has to exist before Load, which uses it for the banners.
	delete BANNERCACHE;
	BANNERCACHE = new BannerCache;
	Load( 4 );
	for( int i = 0; i < 2; ++i )
	{
		BannerCache::Entry e;
		ASSERT_TRUE( BANNERCACHE->GetEntry( asBanners[i], e ) );
		EXPECT_EQ( aFirst[i].sPath, e.sPath );
		EXPECT_EQ( aFirst[i].iHeight, e.iHeight );
		// A warm start reads a copy when its banner is first shown.
		BANNERCACHE->LoadBanner( asBanners[i] );
		const std::shared_ptr<RageSurface> pHeld = BANNERCACHE->GetCachedImage( asBanners[i] );
		ASSERT_NE( nullptr, pHeld );
		EXPECT_EQ( i == 0 ? 32 : 64, pHeld->h );
	}
}

// A rescan reads again only the song whose folder changed; the others come
// from their cache files with every fact and chart as before.
TEST_F( SongManagerTest, ARescanReadsAgainOnlyTheChangedSong )
{
	AddSong( "G", "Kept", "#ARTIST:Someone;\n#OFFSET:0.25;\n" );
	AddSong( "G", "Edited" );
	AddSong( "H", "Other" );
	Load( 4 );
	// Turns a song into one string of its facts, chart values and decoded notes, so that a single
	// comparison covers them all and a mismatch prints both sides.
	auto Facts = []( const Song *p ) {
		std::string s = p->GetSongDir() + "|" + p->m_sMainTitle + "|" + p->m_sArtist +
			ssprintf( "|%g|%g|%g", p->m_fMusicLengthSeconds, p->m_fLastBeat, p->m_Timing.m_fBeat0OffsetInSeconds );
		for( const Steps *pSteps: p->GetAllSteps() )
		{
			NoteData nd;
			pSteps->GetNoteData( nd );
			s += ssprintf( "|%d %d %u %s %s", (int) pSteps->GetDifficulty(), pSteps->GetMeter(), pSteps->GetHash(),
				pSteps->GetRadarValues().ToString().c_str(), NoteDataUtil::GetNoteText( nd ).c_str() );
		}
		return s;
	};
	// Keyed by folder and holding text instead of pointers, because a reload may replace the Song
	// objects.
	std::map<CStdString, std::string> mBefore;
	for( const Song *p: m_pMan->GetAllSongs() )
		mBefore[p->GetSongDir()] = Facts( p );
	ASSERT_EQ( 3u, mBefore.size() );

	const std::string sJX = m_Dir.HostPath( "Songs/G/Edited/Edited.jx" );
	const auto tWritten = std::filesystem::last_write_time( sJX );
	std::string sText = m_Dir.ReadFile( "Songs/G/Edited/Edited.jx" );
	// 13 is the length of "#TITLE:Edited", so only the title changes.
	sText.replace( sText.find( "#TITLE:Edited" ), 13, "#TITLE:Edited again" );
	WriteFile( "Songs/G/Edited/Edited.jx", sText );
	// The rewrite may fall so close to the first write that the file times are equal; five seconds
	// on makes them differ for certain.
	std::filesystem::last_write_time( sJX, tWritten + std::chrono::seconds( 5 ) );

	m_pMan->Reload( nullptr );
	ASSERT_EQ( 3, m_pMan->GetNumSongs() );
	for( const Song *p: m_pMan->GetAllSongs() )
	{
		const bool bEdited = p->GetSongDir() == "/Songs/G/Edited/";
		// The neighbour "Kept" in the same group must come from its cache too: the change counts
		// for one song folder, not for the whole group.
		EXPECT_EQ( !bEdited, p->WasLoadedFromCache() ) << p->GetSongDir();
		if( bEdited )
			EXPECT_EQ( "Edited again", p->m_sMainTitle );
		else
			EXPECT_EQ( mBefore[p->GetSongDir()], Facts( p ) );
	}
}

// Each screen change packs the charts again; one decoded since the last
// packing is packed again, whatever else stood still.
TEST_F( SongManagerTest, AChartDecodedAfterAScreenChangeIsPackedAtTheNext )
{
	AddSong( "G", "A" );
	AddSong( "G", "B" );
	SongManager &man = Load();
	man.CompressAllSteps();
	// The second call finds nothing new to pack. That is the state in which a shortcut could
	// wrongly skip the chart decoded next.
	man.CompressAllSteps();
	const Steps *pSteps = man.GetAllSongs()[0]->GetAllSteps()[0];
	NoteData nd;
	pSteps->Decompress();
	man.CompressAllSteps();
	// Packed: the notes come again from the file, which no longer has them.
	RageFile f;
	// Opening for writing empties the file, and the text put in has no notes.
	ASSERT_TRUE( f.Open( pSteps->GetFilename(), RageFile::WRITE ) ) << pSteps->GetFilename();
	f.Write( "#TITLE:x;\n" );
	f.Close();
	pSteps->GetNoteData( nd );
	// A chart that was still decoded would return its notes from memory, so empty notes prove that
	// it had been packed.
	EXPECT_TRUE( nd.IsEmpty() ) << pSteps->GetFilename();
}
