/*
 * Checks the Song record by filling its fields directly and asking its getters, so no song or
 * chart file is parsed. The cases cover paths, presence of files, titles, selection mode, length
 * classes, tempo display, change lists and label order. Several of those answers depend on
 * preferences, so the fixture gives every test a PrefsManager of its own, reached through the
 * global PREFSMAN. Only the presence test writes files, into the scratch tree of the base fixture.
 */
#include "core/global.h"
#include "charts/DisplayBpms.h"
#include "config/PrefsManager.h"
#include "songs/Song.h"
#include "SongTest.h"

class SongRecordTest: public SongTest
{
protected:
	// The preferences object lives inside the base fixture: made after its SetUp and deleted
	// before its TearDown. Keep that nesting when adding further state.
	void SetUp() override
	{
		SongTest::SetUp();
		// A new object per test keeps a Set() in one test from changing what the next one sees.
		PREFSMAN = new PrefsManager;
	}
	void TearDown() override
	{
		SAFE_DELETE( PREFSMAN );
		SongTest::TearDown();
	}
};

TEST_F( SongRecordTest, AssetPaths )
{
	Song song;
	song.m_sSongDir = "/Songs/Group/Title/";
	// The stored name is joined to the song folder and ".." is resolved. Five steps up from a
	// folder three deep would leave the root, so that case gives an empty path instead of a
	// clipped one.
	const struct { const char *szFile, *szPath; } aCases[] = {
		{ "", "" },
		{ "music.ogg", "/Songs/Group/Title/music.ogg" },
		{ "../shared.ogg", "/Songs/Group/shared.ogg" },
		{ "../../../../../up.ogg", "" },
		{ "Other/./x/../music.ogg", "Other/music.ogg" }, // a path from the root
	};
	for( const auto &c : aCases )
	{
		song.m_sMusicFile = c.szFile;
		EXPECT_EQ( song.GetMusicPath(), c.szPath ) << c.szFile;
	}
}

TEST_F( SongRecordTest, PresenceFollowsTheFiles )
{
	Write( "Songs/G/T/music.ogg", "ogg" );
	Write( "Songs/G/T/bn.png", "png" );
	Song song;
	song.m_sSongDir = m_Dir.VPath( "Songs/G/T/" );
	song.m_sMusicFile = "music.ogg";
	song.m_sBannerFile = "bn.png";
	// The name is set but no such file was written, so a name alone does not make an image
	// present.
	song.m_sCDTitleFile = "missing.png";
	EXPECT_TRUE( song.HasMusic() );
	EXPECT_TRUE( song.HasBanner() );
	EXPECT_FALSE( song.HasCDTitle() );
	EXPECT_FALSE( song.HasBackground() );

	// A path that climbs out of the file system is no music, even though a
	// file of that name lies in the song folder.
	song.m_sMusicFile = "../../../../../../../../../../music.ogg";
	EXPECT_FALSE( song.HasMusic() );
	// A keysound counts as music by its name alone: kick.wav is not on disk and the music path is
	// still the bad one.
	song.m_vsKeysoundFile.push_back( "kick.wav" );
	EXPECT_TRUE( song.HasMusic() );
}

TEST_F( SongRecordTest, Titles )
{
	Song song;
	song.m_sSongDir = "/Songs/Group/Folder Name/";
	song.m_sGroupName = "Group";
	song.m_sMainTitle = "Native";
	song.m_sMainTitleTranslit = "Latin";
	song.m_sArtist = "Artist";
	EXPECT_EQ( song.GetDisplayFullTitle(), "Native" ); // no trailing blank
	EXPECT_EQ( song.GetTranslitFullTitle(), "Latin" );
	// No transliterated artist was set, so the getter falls back to the native one. The subtitle
	// below does the same inside the full title.
	EXPECT_EQ( song.GetTranslitArtist(), "Artist" );
	song.m_sSubTitle = "Sub";
	EXPECT_EQ( song.GetDisplayFullTitle(), "Native Sub" );
	EXPECT_EQ( song.GetTranslitFullTitle(), "Latin Sub" );

	// With the preference off, the display getters answer with the transliterated fields.
	PREFSMAN->m_bShowNativeLanguage.Set( false );
	EXPECT_EQ( song.GetDisplayMainTitle(), "Latin" );
	EXPECT_EQ( song.GetDisplayFullTitle(), "Latin Sub" );

	// An empty group accepts any group, and both arguments ignore case. The title may be the
	// folder name or the transliterated full title; "Native" is neither, as the main title alone
	// does not count.
	EXPECT_TRUE( song.Matches( "", "folder name" ) );
	EXPECT_TRUE( song.Matches( "GROUP", "latin sub" ) );
	EXPECT_FALSE( song.Matches( "Other", "Folder Name" ) );
	EXPECT_FALSE( song.Matches( "", "Native" ) );
}

TEST_F( SongRecordTest, HiddenSongsDecidesWhetherTheSelectionModeCounts )
{
	Song song;
	song.m_SelectionMode = SHOW_NEVER;
	// While this preference is off the stored mode is ignored, so even SHOW_NEVER is reported as
	// SHOW_ALWAYS.
	PREFSMAN->m_bHiddenSongs.Set( false );
	EXPECT_EQ( song.GetEffectiveSelectionMode(), SHOW_ALWAYS );
	PREFSMAN->m_bHiddenSongs.Set( true );
	EXPECT_EQ( song.GetEffectiveSelectionMode(), SHOW_NEVER );
	EXPECT_FALSE( song.IsAlwaysShown() );
}

TEST_F( SongRecordTest, LengthClasses )
{
	PREFSMAN->m_fLongVerSongSeconds.Set( 150 );
	PREFSMAN->m_fMarathonVerSongSeconds.Set( 300 );
	// The long limit is exclusive and the marathon limit inclusive: 150 is not yet long, while 300
	// is a marathon and no longer long. A song is thus in at most one of the two classes.
	const struct { float fSeconds; bool bLong, bMarathon; } aCases[] = {
		{ 150, false, false }, { 150.5f, true, false }, { 299, true, false }, { 300, false, true },
	};
	for( const auto &c : aCases )
	{
		Song song;
		song.m_fStepsLengthSeconds = c.fSeconds;
		EXPECT_EQ( song.IsLong(), c.bLong ) << c.fSeconds;
		EXPECT_EQ( song.IsMarathon(), c.bMarathon ) << c.fSeconds;
	}
}

TEST_F( SongRecordTest, DisplayBpmsAndSignificantChanges )
{
	Song song;
	song.m_Timing.AddBPMSegment( BPMSegment( 0, 120 ) );
	// Segments start at rows, 48 to a beat, so this one begins at beat 4.
	song.m_Timing.AddBPMSegment( BPMSegment( 192, 150 ) );
	DisplayBpms actual;
	song.GetDisplayBpms( actual );
	EXPECT_FLOAT_EQ( actual.GetMin(), 120 );
	EXPECT_FLOAT_EQ( actual.GetMax(), 150 );
	EXPECT_TRUE( song.HasSignificantBpmChangesOrStops() );

	// A specified display tempo hides the real segments: 120 and 150 are still in the timing, yet
	// equal limits of 135 mean no significant change. A stop, added next, counts regardless of
	// what is displayed.
	song.m_DisplayBpmKind = DISPLAY_BPM_SPECIFIED;
	song.m_fSpecifiedBpmMin = song.m_fSpecifiedBpmMax = 135;
	DisplayBpms specified;
	song.GetDisplayBpms( specified );
	EXPECT_EQ( specified.vfBpms, (std::vector<float>{ 135, 135 }) );
	EXPECT_FALSE( song.HasSignificantBpmChangesOrStops() );
	song.m_Timing.AddStopSegment( StopSegment( 48, 1 ) );
	EXPECT_TRUE( song.HasSignificantBpmChangesOrStops() );

	DisplayBpms secret;
	secret.Add( 200 );
	// -1 marks a secret entry. Minimum and maximum skip it as long as a real tempo exists; with
	// nothing else in the list, -1 itself comes back.
	secret.Add( -1 );
	secret.Add( 100 );
	EXPECT_TRUE( secret.IsSecret() );
	EXPECT_EQ( secret.GetMin(), 100 );
	EXPECT_EQ( secret.GetMax(), 200 );
	DisplayBpms hidden;
	hidden.Add( -1 );
	EXPECT_EQ( hidden.GetMax(), -1 );
	EXPECT_FALSE( specified.IsSecret() );
}

TEST_F( SongRecordTest, BackgroundChangeInsertion )
{
	Song song;
	// Background changes are kept sorted by start beat with one per beat and layer, so these three
	// calls leave a at 0 and c at 8.
	song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 8, "b.png" ) );
	song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 0, "a.png" ) );
	song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 8, "c.png" ) ); // replaces b
	const std::vector<BackgroundChange> &bg = song.GetBackgroundChanges( BACKGROUND_LAYER_1 );
	ASSERT_EQ( bg.size(), 2u );
	EXPECT_EQ( bg[0].m_def.m_sFile1, "a.png" );
	EXPECT_EQ( bg[1].m_def.m_sFile1, "c.png" );
	EXPECT_TRUE( song.HasBackgroundChanges() );

	song.AddForegroundChange( BackgroundChange( 4, "x" ) );
	song.AddForegroundChange( BackgroundChange( 2, "y" ) );
	song.AddForegroundChange( BackgroundChange( 4, "z" ) ); // both kept, in insertion order
	std::vector<CStdString> asFiles;
	for( const BackgroundChange &c : song.GetForegroundChanges() )
		asFiles.push_back( c.m_def.m_sFile1 );
	EXPECT_EQ( asFiles, (std::vector<CStdString>{ "y", "x", "z" }) );
}

TEST_F( SongRecordTest, CopiesShareChangeListsUntilOneWrites )
{
	Song song;
	song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 0, "a.png" ) );
	Song copy( song );
	// Reading through const references picks the const overloads, so that looking at a list cannot
	// count as writing to it.
	const Song &cCopy = copy, &cSong = song;
	// The addresses are compared, not the contents: right after copying, both songs use the very
	// same list.
	EXPECT_EQ( &cCopy.GetBackgroundChanges( BACKGROUND_LAYER_1 ), &cSong.GetBackgroundChanges( BACKGROUND_LAYER_1 ) );

	// Writing must first give the copy its own list; otherwise the original would grow to two
	// entries as well.
	copy.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 4, "b.png" ) );
	EXPECT_EQ( cSong.GetBackgroundChanges( BACKGROUND_LAYER_1 ).size(), 1u );
	EXPECT_EQ( cCopy.GetBackgroundChanges( BACKGROUND_LAYER_1 ).size(), 2u );
}

TEST_F( SongRecordTest, SortLabels )
{
	Song song;
	// b and c share the value 8 and must come out in the order they went in.
	song.m_Labels = { SongLabel{ 8, "b", false }, SongLabel{ 2, "a", true }, SongLabel{ 8, "c", false } };
	song.SortLabels();
	EXPECT_EQ( song.m_Labels[0].m_sName, "a" );
	EXPECT_EQ( song.m_Labels[1].m_sName, "b" );
	EXPECT_EQ( song.m_Labels[2].m_sName, "c" );
}
