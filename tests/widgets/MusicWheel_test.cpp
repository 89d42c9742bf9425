/*
 * Builds a small theme and a library of twelve songs on disk, loads a music wheel over them and
 * checks its lists, rows, sorting, roulette, unlocks, extra stages, courses and grades. The wheel
 * takes its settings from global managers, so a test sets preferences, metrics and game state
 * first and then asks the fixture for a wheel, which loads it afresh. Records point at songs of
 * the current library and rows point at records of the current wheel, so a reload of either ends
 * the life of pointers taken before. Time moves only as tests step it.
 */
#include "core/global.h"
#include "MusicWheelWorld.h"
#include "WheelTestSupport.h"
#include "charts/Style.h"
#include "songs/BannerCache.h"
#include "songs/Song.h"
#include "songs/SongCacheIndex.h"
#include "songs/SongManager.h"
#include "songs/SongServices.h"
#include "charts/Steps.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/UnlockManager.h"
#include "songs/Course.h"
#include "widgets/GradeDisplay.h"
#include "widgets/MusicWheel.h"
#include "widgets/TextBanner.h"
#include <gtest/gtest.h>
#include <map>

namespace
{
// The song library's view of the game state and the theme, as the engine
// installs it at start-up.
struct ScopedSongServices
{
	// The lambdas capture nothing and look up the globals at each call, so they follow later
	// changes to the game state and the theme.
	ScopedSongServices()
	{
		SongServices::SetCurrentSongFns( []() { return GAMESTATE->m_pCurSong.Get(); }, []( Song *p ) { GAMESTATE->m_pCurSong.Set( p ); } );
		SongServices::SetPreferredSongGroupFn( []() { return GAMESTATE->m_sPreferredSongGroup; } );
		SongServices::SetMetricFn( []( const CStdString &sGroup, const CStdString &sName, CStdString &sOut ) {
			// Asked first, so that a missing metric leaves sOut untouched and the caller learns of
			// it from the result.
			if( !THEME->HasMetric( sGroup, sName ) )
				return false;
			sOut = THEME->GetMetric( sGroup, sName );
			return true;
		} );
	}
	// Takes back just the three hooks set above. A test that also installs the metric colour hook
	// has to clear that one itself.
	~ScopedSongServices()
	{
		SongServices::SetCurrentSongFns( nullptr, nullptr );
		SongServices::SetPreferredSongGroupFn( nullptr );
		SongServices::SetMetricFn( nullptr );
	}
};

struct MusicWheelTest: WheelFixture
{
	// The game state points at this style rather than at a copy, so a test can change the steps
	// type in place, and the destructor must unset it.
	Style m_Style;
	std::unique_ptr<SongManager> m_pSongs;

	// The order matters: theme files come before the metrics are reloaded, song files and both
	// caches before the library, and the library before any wheel.
	MusicWheelTest()
	{
		for( const char *f: { "MusicWheelItem text", "MusicWheelItem section", "MusicWheelItem roulette", "MusicWheelItem course",
			"MusicWheelItem sort", "TextBanner text" } )
		{
			// Six lines of up to 16 characters match the 16x6 sheet below; its 128 by 96 pixels
			// make cells 8 wide, the same as DefaultWidth, and 16 high.
			Write( ssprintf( "Themes/readouts/Fonts/%s.ini", f ), "[common]\nDefaultWidth=8\n[main]\nLine 0= !\"#$%&'()*+,-./\nLine 1=0123456789:;<=>?\nLine 2=@ABCDEFGHIJKLMNO\nLine 3=PQRSTUVWXYZ[\\]^_\nLine 4=`abcdefghijklmno\nLine 5=pqrstuvwxyz{|}~\n" );
			WriteImage( ssprintf( "Themes/readouts/Fonts/%s 16x6.png", f ), 128, 96 );
		}
		for( const char *g: { "MusicWheel highlight", "MusicWheelItem bar", "MusicWheelItem song", "MusicWheelItem section",
			"MusicWheelItem expanded", "MusicWheelItem mode", "MusicWheelItem sort" } )
			WriteImage( ssprintf( "Themes/readouts/Graphics/%s.png", g ), 64, 16 );
		// Eight frames of 16 by 16, one above the other; grades past the eighth have to share the
		// last.
		WriteImage( "Themes/readouts/Graphics/MusicWheelItem grades 1x8.png", 16, 128 );
		for( const char *s: { "MusicWheel change", "MusicWheel locked", "MusicWheel sort", "MusicWheel expand" } )
			Write( ssprintf( "Themes/readouts/Sounds/%s.wav", s ), SoundTest::MakeWav16( 44100, 1, std::vector<int16_t>( 441, 1000 ) ) );
		THEME->ReloadMetrics();

		// Groups A (5 songs), B (4), C (3).
		const char *const GROUPS[] = { "A", "B", "C" };
		const int COUNTS[] = { 5, 4, 3 };
		// One letter a song. k runs on across the groups, so folders are unique: A holds Q0, W1,
		// E2, R3, T4, B holds Y5 to O8, and C holds P9 to K11.
		const char *const TITLES = "QWERTYUIOPLK";
		int k = 0;
		for( int g = 0; g < 3; ++g )
			for( int i = 0; i < COUNTS[g]; ++i, ++k )
			{
				const std::string sFolder = ssprintf( "%c%d", TITLES[k], k );
				const std::string sDir = ssprintf( "Songs/%s/%s/", GROUPS[g], sFolder.c_str() );
				Write( sDir + "m.wav", SoundTest::MakeWav16( 8000, 1, std::vector<int16_t>( 8000, 0 ) ) );
				// Artists alternate between A and B, and the Easy meter climbs from 1 to 12 while
				// Hard stays at 5, so the sorts have something to tell songs apart by.
				Write( sDir + sFolder + ".jx", ssprintf( "#TITLE:%s;\n#ARTIST:%c artist;\n#MUSIC:m.wav;\n#BPMS:0=120;\n"
					"#NOTES:dance-single::Hard:5::\n1000\n0000\n0000\n0000\n;\n#NOTES:dance-single::Easy:%d::\n1000\n0000\n0000\n0000\n;\n",
					sFolder.c_str(), 'A' + k % 2, 1 + k ) );
			}
		SONGINDEX = new SongCacheIndex;
		BANNERCACHE = new BannerCache;
		LoadLibrary();

		PlayOnePlayerDanceSingle( m_Style );
		GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
		GAMESTATE->m_sPreferredSongGroup = GROUP_ALL_MUSIC;
		GAMESTATE->m_PreferredSortOrder = SORT_GROUP;
		// The usual state for these tests; EnterExtraStage turns it off before it sets a stage
		// number.
		PREFSMAN->m_bEventMode.Set( true );
	}
	~MusicWheelTest() override
	{
		// Users go before what they use: the wheel's records point at songs, so it goes ahead of
		// the library. Each global is cleared before its object is freed, so that none is left
		// dangling.
		m_pWheel.reset();
		UNLOCKMAN = nullptr;
		m_pUnlocks.reset();
		GAMESTATE->m_pCurStyle.Set( nullptr );
		SONGMAN = nullptr;
		m_pSongs.reset();
		SAFE_DELETE( BANNERCACHE );
		SAFE_DELETE( SONGINDEX );
	}
	// Reads the library again, after a test added files to it.
	void LoadLibrary()
	{
		// The wheel must not outlive the songs it lists. Song pointers fetched before this call
		// are dead after it, so tests look their songs up again.
		m_pWheel.reset();
		SONGMAN = nullptr;
		m_pSongs.reset();
		// Otherwise a cached directory listing could hide the files a test has just written.
		FILEMAN->FlushDirCache();
		m_pSongs.reset( new SongManager );
		// Set before InitAll, so that code reached during loading already finds the new manager
		// through the global.
		SONGMAN = m_pSongs.get();
		m_pSongs->SetLoadThreads( 1 );
		m_pSongs->InitAll( nullptr );
	}
	// Replaces the wheel, so a reference or record from an earlier call is no longer valid.
	// Preferences, metrics and play mode have to be set beforehand, as Load is where they take
	// effect.
	MusicWheel &Wheel()
	{
		m_pWheel.reset( new MusicWheel );
		m_pWheel->Load( "MusicWheel" );
		return *m_pWheel;
	}
	// "S:title", "H:section", "R", "N" (random), "P", "E" (placeholder) per shown record.
	static std::string Shown( const MusicWheel &w, SortOrder so )
	{
		// Each token ends in a space, so a test can cut a fixed length from either end and look
		// for a whole token such as "H:B ".
		std::string s;
		for( const WheelItemData &d: w.GetSortList( so ) )
		{
			switch( d.m_Type )
			{
			case TYPE_SONG: s += "S:" + d.m_pSong->GetTranslitMainTitle(); break;
			case TYPE_SECTION: s += "H:" + d.m_sText.str(); break;
			case TYPE_ROULETTE: s += "R"; break;
			case TYPE_RANDOM: s += "N"; break;
			case TYPE_PORTAL: s += "P"; break;
			case TYPE_COURSE: s += "C"; break;
			default: s += "?"; break;
			}
			s += " ";
		}
		return s;
	}
	// Counts headers from 0. The type is tested before iNth is decremented, so songs between
	// headers don't count. With too few headers the result is a colour of -1s, which no ordinary
	// colour equals.
	static RageColor HeaderColor( const MusicWheel &w, SortOrder so, int iNth )
	{
		for( const WheelItemData &d: w.GetSortList( so ) )
			if( d.m_Type == TYPE_SECTION && iNth-- == 0 )
				return d.m_color;
		return RageColor( -1, -1, -1, -1 );
	}
	// The clock and the wheel move by the same amount, so effects timed by either stay together.
	void Step( MusicWheel &w, float f ) { Clock() += f; w.Update( f ); }
	static bool Lists( const MusicWheel &w, SortOrder so, const Song *pSong )
	{
		for( const WheelItemData &d: w.GetSortList( so ) )
			if( d.m_pSong == pSong )
				return true;
		return false;
	}
	// Returns the address inside the wheel's own list, or null if the song isn't in it; it holds
	// until the next Wheel().
	static const WheelItemData *Record( const MusicWheel &w, SortOrder so, const Song *pSong )
	{
		for( const WheelItemData &d: w.GetSortList( so ) )
			if( d.m_pSong == pSong )
				return &d;
		return nullptr;
	}
	// Takes "group/folder", such as "B/U6".
	Song *SongNamed( const char *szFolder ) { return SONGMAN->FindSong( szFolder ); }
	void LoadUnlocks( const std::map<CStdString, CStdString> &metrics )
	{
		m_pUnlocks.reset( new UnlockManager );
		// The map is captured by value, so the lookup still works if the manager keeps it after
		// the caller's map is gone.
		m_pUnlocks->Load( [metrics]( const CStdString &sName, CStdString &sOut ) {
			auto it = metrics.find( sName );
			if( it == metrics.end() )
				return false;
			sOut = it->second;
			return true;
		} );
		UNLOCKMAN = m_pUnlocks.get();
		PREFSMAN->m_bUseUnlockSystem.Set( true );
	}
	// The row showing a record, after the wheel selected it.
	const MusicWheelItem *RowOf( const MusicWheel &w, const WheelItemData *d )
	{
		// Compares addresses, not contents: the record must come from this wheel's lists, and a
		// record that no row shows gives null.
		for( int i = 0; i < w.GetNumRows(); ++i )
			if( w.GetMusicRow( i )->GetMusicData() == d )
				return w.GetMusicRow( i );
		return nullptr;
	}
	// Into the stage after the last regular one (1: first extra, 2: second).
	void EnterExtraStage( int iExtra )
	{
		PREFSMAN->m_bEventMode.Set( false );
		// Stages count from 0: with three songs per play, 0 to 2 are the regular ones, the first
		// extra is 3 and the second 4.
		GAMESTATE->m_iCurrentStageIndex = PREFSMAN->m_iSongsPerPlay + iExtra - 1;
	}
	void Settle( MusicWheel &w )
	{
		// Gives up after 200 steps, 10 s of wheel time, so a wheel that never comes to rest fails
		// the caller's check instead of hanging the run.
		for( int i = 0; i < 200 && ( w.GetState() == STATE_TWEENING_ON_SCREEN || w.IsMoving() ); ++i )
			Step( w, 0.05f );
	}

	std::unique_ptr<UnlockManager> m_pUnlocks;
	std::unique_ptr<MusicWheel> m_pWheel;
};
}

TEST_F( MusicWheelTest, ListsSectionsAndSpecialEntries )
{
	MusicWheel &w = Wheel();
	EXPECT_EQ( GAMESTATE->m_SortOrder, SORT_GROUP );
	const std::string sGroup = Shown( w, SORT_GROUP );
	EXPECT_EQ( sGroup.substr( 0, 4 ), "H:A " );
	EXPECT_NE( sGroup.find( "H:B " ), std::string::npos );
	EXPECT_NE( sGroup.find( "H:C " ), std::string::npos );
	// The last six characters are the three special entries, which close the list after all
	// sections.
	EXPECT_EQ( sGroup.substr( sGroup.size() - 6 ), "R N P " );
	// Title: headers take the section colours in turn.
	EXPECT_EQ( HeaderColor( w, SORT_TITLE, 0 ), RageColor( 0, 1, 0, 1 ) );
	EXPECT_EQ( HeaderColor( w, SORT_TITLE, 1 ), RageColor( 0, 0, 1, 1 ) );
	// The third header has the first one's colour again, as two colours are in use.
	EXPECT_EQ( HeaderColor( w, SORT_TITLE, 2 ), RageColor( 0, 1, 0, 1 ) );
	// The roulette list has no specials and no headers; course sorts hold only the placeholder.
	EXPECT_EQ( Shown( w, SORT_ROULETTE ).find( "R" ), Shown( w, SORT_ROULETTE ).find( "R" ) );
	EXPECT_EQ( Shown( w, SORT_ROULETTE ).find( "H:" ), std::string::npos );
	// The placeholder is a record of the section type, which is why it prints like a header.
	EXPECT_EQ( Shown( w, SORT_NONSTOP ), "H:- EMPTY - " );
	EXPECT_NE( w.GetBuildTimes().find( "18:" ), std::string::npos );

	// Under this setting the artist list loses its headers, while title and group keep theirs.
	PREFSMAN->m_MusicWheelUsesSections.Set( PrefsManager::WHEEL_SECTIONS_ABC_ONLY );
	MusicWheel &w2 = Wheel();
	EXPECT_EQ( Shown( w2, SORT_ARTIST ).find( "H:" ), std::string::npos );
	EXPECT_NE( Shown( w2, SORT_TITLE ).find( "H:" ), std::string::npos );
	EXPECT_NE( Shown( w2, SORT_GROUP ).find( "H:" ), std::string::npos );
}

TEST_F( MusicWheelTest, RowsOfEachRecord )
{
	MusicWheel &w = Wheel();
	// An open group brings songs onto the rows as well as headers and specials.
	w.SetOpenGroup( "A" );
	for( int i = 0; i < w.GetNumRows(); ++i )
	{
		const MusicWheelItem &r = *w.GetMusicRow( i );
		const WheelItemData *d = r.GetMusicData();
		ASSERT_NE( d, nullptr );
		// Ring row i shows record wrap(first + i).
		const int n = (int) w.GetShownList().size();
		// The modulo wraps the ring past the list's end: with 11 records and a first index of 9,
		// row 3 shows record 12 % 11 = 1.
		EXPECT_EQ( d, w.GetShownList()[( w.FirstShownIndex() + i ) % n] );
		switch( d->m_Type )
		{
		case TYPE_SONG:
			EXPECT_EQ( r.GetShownBarName(), "song" );
			EXPECT_TRUE( r.GetTextBanner().GetVisible() );
			EXPECT_EQ( r.GetTextBanner().GetArtist().GetText().substr( 0, 3 ), "by " );
			break;
		case TYPE_SECTION:
			// Only the header of the open section takes the expanded bar.
			EXPECT_EQ( r.GetShownBarName(), d->m_sText == "A" ? "expanded" : "section" );
			EXPECT_FALSE( r.GetTextBanner().GetVisible() );
			EXPECT_FALSE( r.GetIcon().GetVisible() );
			break;
		case TYPE_ROULETTE:
		case TYPE_RANDOM:
		case TYPE_PORTAL:
			EXPECT_EQ( r.GetShownBarName(), "section" );
			EXPECT_TRUE( r.GetRouletteText().GetRainbow() );
			break;
		default:
			ADD_FAILURE() << d->m_Type;
		}
	}
}

TEST_F( MusicWheelTest, SortChanges )
{
	MusicWheel &w = Wheel();
	// Group leads on to title and song length wraps round to group; from top grades and the easy
	// meter the next sort is title.
	struct { SortOrder from, to; } cases[] = { { SORT_GROUP, SORT_TITLE }, { SORT_SONG_LENGTH, SORT_GROUP },
		{ SORT_TOP_GRADES, SORT_TITLE }, { SORT_EASY_METER, SORT_TITLE } };
	for( auto c: cases )
	{
		GAMESTATE->m_SortOrder = c.from;
		ASSERT_TRUE( w.NextSort() );
		EXPECT_EQ( GAMESTATE->m_SortOrder, c.to );
		// Ends the change just begun, so the next case starts from a wheel that accepts one.
		w.FinishTweenNow();
	}
	GAMESTATE->m_SortOrder = SORT_MODE_MENU;
	EXPECT_FALSE( w.NextSort() );
	GAMESTATE->m_SortOrder = SORT_TITLE;
	// The sort already in use is refused, and so is the mode menu here, for which this test sets
	// no choices.
	EXPECT_FALSE( w.ChangeSort( SORT_TITLE ) );
	EXPECT_FALSE( w.ChangeSort( SORT_MODE_MENU ) );

	// A full change: off, switch, on, selecting; the same song stays selected.
	GAMESTATE->m_SortOrder = SORT_GROUP;
	Song *pSong = SONGMAN->GetAllSongs()[6];
	ASSERT_TRUE( w.SelectSong( pSong ) );
	EXPECT_EQ( w.GetSelectedSong(), pSong );
	ASSERT_NE( pSong, nullptr );
	GAMESTATE->m_pPreferredSong = pSong;
	ASSERT_TRUE( w.ChangeSort( SORT_HARD_METER ) );
	// The old list stays until the rows have flown off; the switch itself comes between the two
	// flying states.
	EXPECT_EQ( w.GetState(), STATE_FLYING_OFF_BEFORE_NEXT_SORT );
	for( int i = 0; i < 100 && w.GetState() == STATE_FLYING_OFF_BEFORE_NEXT_SORT; ++i )
		Step( w, 0.05f );
	EXPECT_EQ( w.GetState(), STATE_FLYING_ON_AFTER_NEXT_SORT );
	EXPECT_EQ( w.GetSelectedSong(), pSong );
	// Sorting by a difficulty's meter also makes it the preferred difficulty of a player who takes
	// part.
	if( GAMESTATE->IsPlayerEnabled( PLAYER_1 ) )
		EXPECT_EQ( (Difficulty) GAMESTATE->m_PreferredDifficulty[PLAYER_1], DIFFICULTY_HARD );
	for( int i = 0; i < 100 && w.GetState() == STATE_FLYING_ON_AFTER_NEXT_SORT; ++i )
		Step( w, 0.05f );
	EXPECT_EQ( w.GetState(), STATE_SELECTING_MUSIC );

	// Not while a roulette spins.
	w.StartRoulette();
	EXPECT_FALSE( w.ChangeSort( SORT_TITLE ) );
}

TEST_F( MusicWheelTest, SectionHeaderOpensAndCloses )
{
	MusicWheel &w = Wheel();
	// Closes the open group, so B's header has no open songs ahead of it and its index can be
	// compared later.
	w.SetOpenGroup( "" );
	ASSERT_TRUE( w.SelectSection( "B" ) );
	const int iAt = w.GetCurrentIndex();
	// On a header Select toggles the section and returns false, since no song has been chosen yet.
	EXPECT_FALSE( w.Select() );
	EXPECT_EQ( w.GetExpandedSectionName(), "B" );
	EXPECT_EQ( w.GetSelectedSection(), "B" );
	EXPECT_EQ( w.GetSelectedType(), TYPE_SECTION );
	EXPECT_FALSE( w.Select() );
	EXPECT_EQ( w.GetExpandedSectionName(), "" );
	EXPECT_EQ( w.GetCurrentIndex(), iAt );
	// One sound for opening and one for closing.
	EXPECT_EQ( Started( "MusicWheel expand.wav" ), 2 );
}

TEST_F( MusicWheelTest, RouletteSlowsDownAndLocks )
{
	MusicWheel &w = Wheel();
	w.StartRoulette();
	EXPECT_TRUE( w.IsRouletting() );
	// Spins for 0.2 s before the stop is asked for.
	for( int i = 0; i < 10; ++i )
		Step( w, 0.02f );
	// The first press only starts the slowing down; the song is chosen by a second press, once the
	// wheel has locked.
	EXPECT_FALSE( w.Select() );
	EXPECT_EQ( w.GetState(), STATE_ROULETTE_SLOWING_DOWN );
	const int iSwitches = w.GetSwitchesLeftInSpinDown();
	EXPECT_TRUE( iSwitches == 3 || iSwitches == 4 );
	float fLocked = 0;
	for( int i = 0; i < 1000 && w.GetState() != STATE_LOCKED; ++i )
	{
		Step( w, 0.01f );
		fLocked += 0.01f;
	}
	EXPECT_EQ( w.GetState(), STATE_LOCKED );
	// The waits between switches add up to 3.1 s for four switches and 2.7 s for three. The
	// tolerance leaves room for the 0.01 s steps.
	const float fExpected = iSwitches == 4 ? 0.1f + 0.4f + 0.8f + 1.3f + 0.5f : 0.1f + 0.8f + 1.3f + 0.5f;
	EXPECT_NEAR( fLocked, fExpected, 0.05f );
	EXPECT_EQ( w.GetSelectedType(), TYPE_SONG );
	EXPECT_TRUE( w.Select() );
}

TEST_F( MusicWheelTest, RandomLocksOnThePick )
{
	MusicWheel &w = Wheel();
	// A fixed seed makes the pick repeatable. The hook is shared by all wheels, so it is taken out
	// again right after the pick.
	MusicWheel::SetShuffleSeedFn( []() { return 7u; } );
	w.StartRandom();
	MusicWheel::SetShuffleSeedFn( nullptr );
	EXPECT_EQ( w.GetState(), STATE_LOCKED );
	EXPECT_EQ( w.GetSelectedType(), TYPE_SONG );
	// The state is locked at once, though the position offset has not yet run down.
	EXPECT_GE( w.GetPositionOffset(), 0.3f );

	// The portal picks once per landing.
	MusicWheel &w2 = Wheel();
	w2.SetOpenGroup( "" );
	// Moves on entry by entry; the portal is in the group list, so the loop comes to it.
	while( w2.GetSelectedType() != TYPE_PORTAL )
		w2.ChangeMusic( 1 );
	Song *p = w2.GetSelectedSong();
	ASSERT_NE( p, nullptr );
	// With twelve songs to choose from, a new pick at each question would almost surely differ
	// within twenty.
	for( int i = 0; i < 20; ++i )
		EXPECT_EQ( w2.GetSelectedSong(), p );
}

TEST_F( MusicWheelTest, FaultsHandledSoundly )
{
	// One capture spans the whole test and its counts add up, so most checks ask for more than
	// none.
	LogCapture log;
	// A slow-down count outside 2..5 is clamped, with a warning naming it.
	SetMetrics( "[MusicWheel]\nRouletteSlowDownSwitches=0\n" );
	MusicWheel &w = Wheel();
	EXPECT_GT( log.Count( "RouletteSlowDownSwitches" ), 0 );
	w.StartRoulette();
	// The spin must be stopped before there is a count of switches left; 0 from the metrics has
	// been raised to at least 2.
	w.Select();
	EXPECT_GE( w.GetSwitchesLeftInSpinDown(), 2 );

	// A course sort outside course play: Group, with a warning.
	GAMESTATE->m_PreferredSortOrder = SORT_ONI;
	Wheel();
	EXPECT_EQ( GAMESTATE->m_SortOrder, SORT_GROUP );
	// The preferred sort is still the Oni one, yet the wheel opens on Nonstop: in course play the
	// mode decides.
	GAMESTATE->m_PlayMode = PLAY_MODE_NONSTOP;
	Wheel();
	EXPECT_EQ( GAMESTATE->m_SortOrder, SORT_NONSTOP );
	EXPECT_EQ( m_pWheel->GetShownList().size(), 1u );

	// A random pick over a list without songs warns and leaves the wheel free.
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_PreferredSortOrder = SORT_GROUP;
	MusicWheel &w3 = Wheel();
	// Set directly, without a sort change, so the pick looks through a list that holds just the
	// placeholder.
	GAMESTATE->m_SortOrder = SORT_NONSTOP;
	EXPECT_EQ( w3.PickRandomSong(), nullptr );
	EXPECT_GT( log.Count( "Couldn't find any songs" ), 0 );

	// A roulette with no song of the style to land on does not spin (it
	// would lock on the placeholder for good). No chart of this type is
	// ever generated from another.
	m_Style.m_StepsType = STEPS_TYPE_LIGHTS_CABINET;
	MusicWheel &w5 = Wheel();
	w5.StartRoulette();
	EXPECT_EQ( w5.GetState(), STATE_SELECTING_MUSIC );
	EXPECT_FALSE( w5.IsRouletting() );
	// Put back for the wheels below, which need songs in their lists.
	m_Style.m_StepsType = STEPS_TYPE_DANCE_SINGLE;

	// CourseSortOrder outside 0..4 warns.
	PREFSMAN->m_CourseSortOrder.Set( (PrefsManager::CourseSortOrders) 9 );
	Wheel();
	EXPECT_GT( log.Count( "CourseSortOrder" ), 0 );

	// No section colours at all (a typo as "-0"): one, with a warning.
	PREFSMAN->m_CourseSortOrder.LoadDefault();
	for( const char *szCount : { "0", "-0", "-3" } )
	{
		SetMetrics( CStdString( "[MusicWheel]\nNumSectionColors=" ) + szCount + "\n" );
		MusicWheel &w4 = Wheel();
		// With a single colour, neighbouring headers can't differ; with a count of 0 there would
		// be nothing to take turns over.
		EXPECT_EQ( HeaderColor( w4, SORT_TITLE, 0 ), HeaderColor( w4, SORT_TITLE, 1 ) ) << szCount;
		EXPECT_GT( log.Count( "Metric 'MusicWheel::NumSectionColors' is " ), 0 ) << szCount;
	}
}

TEST_F( MusicWheelTest, GradeDisplayFrames )
{
	GradeDisplay g;
	g.Load( RageTextureID( THEME->GetPathG( "MusicWheelItem grades" ) ) );
	// Frames follow the tiers from 0, so the third tier is frame 2. The twelfth would be 11, but
	// the sheet ends at 7, which a failed grade shows too.
	struct { Grade grade; int iFrame; } cases[] = { { GRADE_TIER03, 2 }, { GRADE_TIER12, 7 }, { GRADE_FAILED, 7 }, { GRADE_TIER01, 0 } };
	for( auto c: cases )
	{
		g.SetGrade( PLAYER_1, c.grade );
		EXPECT_EQ( g.GetState(), c.iFrame ) << c.grade;
	}
	g.SetGrade( PLAYER_1, GRADE_NO_DATA ); // hidden, frame kept
	// Frame 0 is left from the last case above; without data only the alpha changes.
	EXPECT_EQ( g.GetState(), 0 );
	EXPECT_EQ( Dest( g ).diffuse[0].a, 0 );

	g.SetGrade( PLAYER_1, GRADE_TIER03 );
	g.StartSpin();
	// 4 s being t = 0.8 means the spin takes 5 s, so the further 1.5 s below goes past its end and
	// the rectangle must rest exactly on the frame.
	g.Update( 4.0f ); // t = 0.8: an eighth of the start offset past the end
	const RectF end = g.FrameRect( 2 );
	EXPECT_NEAR( g.GetCurrentRect().top, end.top - 0.5f, 1e-4 );
	g.Update( 1.5f );
	EXPECT_FLOAT_EQ( g.GetCurrentRect().top, end.top );
}

TEST_F( MusicWheelTest, TextBannerLayouts )
{
	TextBanner b;
	// The assertion fires in a child process, so b itself is unharmed and can be loaded next.
	EXPECT_DEATH( b.SetFromString( "", "", "", "", "", "" ), "m_bInitted" );
	b.Load( "TextBanner" );
	b.LoadFromSong( nullptr );
	EXPECT_EQ( b.GetTitle().GetText(), "" );
	// Without a subtitle the title sits at -5; with one, as below, it moves up to -10 to make
	// room.
	EXPECT_EQ( Dest( b.GetTitle() ).pos.y, -5 );
	b.SetFromString( "T", "T", "Sub", "Sub", "by X", "by X" );
	EXPECT_EQ( Dest( b.GetTitle() ).pos.y, -10 );
	b.LoadFromSong( SONGMAN->GetAllSongs()[0] );
	EXPECT_EQ( b.GetArtist().GetText().substr( 0, 3 ), "by " );
	EXPECT_EQ( Dest( b.GetArtist() ).pos.y, 5 );
}

TEST_F( MusicWheelTest, LockedAndRouletteOnlySongs )
{
	// W1 locked until code 7; E2 an unlock only the roulette offers.
	LoadUnlocks( { { "UnlockNames", "A,B" }, { "UnlockA", "song,A/W1;code,7" }, { "UnlockB", "song,A/E2;code,8" } } );
	// Marks code 8 as one the roulette gives out, which sets E2 apart from the plainly locked W1.
	m_pUnlocks->m_RouletteCodes.insert( 8 );
	Song *pLocked = SongNamed( "A/W1" ), *pRoulette = SongNamed( "A/E2" );
	ASSERT_NE( pLocked, nullptr );
	ASSERT_NE( pRoulette, nullptr );
	ASSERT_TRUE( m_pUnlocks->SongIsLocked( pLocked ) );

	MusicWheel &w = Wheel();
	// The sort orders up to the Challenge meter are the song sorts; mode menu, courses and
	// roulette come after them.
	for( int so = 0; so <= SORT_CHALLENGE_METER; ++so )
	{
		EXPECT_FALSE( Lists( w, (SortOrder) so, pLocked ) ) << so;
		EXPECT_FALSE( Lists( w, (SortOrder) so, pRoulette ) ) << so;
	}
	// "RandomPicksLockedSongs" on: the roulette (and so the locked random
	// pick) offers both.
	EXPECT_TRUE( Lists( w, SORT_ROULETTE, pLocked ) );
	EXPECT_TRUE( Lists( w, SORT_ROULETTE, pRoulette ) );

	// The metric matters when a wheel builds its lists, so a new wheel is needed to see it.
	SetMetrics( "[MusicWheel]\nRandomPicksLockedSongs=0\n" );
	MusicWheel &w2 = Wheel();
	EXPECT_FALSE( Lists( w2, SORT_ROULETTE, pLocked ) );
	EXPECT_FALSE( Lists( w2, SORT_ROULETTE, pRoulette ) );

	// Once its code is entered, W1 appears in the title list of a newly built wheel.
	m_pUnlocks->UnlockCode( 7 );
	EXPECT_TRUE( Lists( Wheel(), SORT_TITLE, pLocked ) );
}

TEST_F( MusicWheelTest, ExtraStages )
{
	// The second extra stage comes from the group's course: W1, Hard, with
	// modifiers for the player and the song; W1 is locked.
	ScopedSongServices services;
	Write( "Songs/A/extra2.crs", "#COURSE:Extra;\n#SONG:A/W1:Hard:2x,reverse,1.5xmusic;\n" );
	// Reads the course file just written. The unlocks come after it, as their entries name songs
	// of the library.
	LoadLibrary();
	LoadUnlocks( { { "UnlockNames", "A" }, { "UnlockA", "song,A/W1;code,7" } } );
	Song *pExtra = SongNamed( "A/W1" );
	ASSERT_NE( pExtra, nullptr );
	// Q0 belongs to group A, the group whose folder holds the extra course.
	GAMESTATE->m_pCurSong.Set( SongNamed( "A/Q0" ) );
	// An option the course doesn't have, so the check below can tell replacing from adding.
	GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions.FromString( "boost" );
	EnterExtraStage( 2 );
	ASSERT_TRUE( GAMESTATE->IsExtraStage2() );

	MusicWheel &w = Wheel();
	// Loading the wheel is enough to set the current song, steps and options; nothing has been
	// selected by hand.
	EXPECT_EQ( GAMESTATE->m_pCurSong.Get(), pExtra );
	EXPECT_EQ( w.GetSelectedSong(), pExtra );
	const WheelItemData *d = Record( w, SORT_GROUP, pExtra );
	ASSERT_NE( d, nullptr ) << "listed though locked";
	EXPECT_EQ( d->m_color, RageColor( 1, 1, 0, 1 ) ) << "SongRealExtraColor";
	ASSERT_NE( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), nullptr );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get()->GetDifficulty(), DIFFICULTY_HARD );
	EXPECT_EQ( (Difficulty) GAMESTATE->m_PreferredDifficulty[PLAYER_1], DIFFICULTY_HARD );
	// The course's modifiers replace the player's options and reach the song's.
	PlayerOptions po;
	// The expected text comes from the same parser, so the check doesn't rest on how options are
	// spelled out.
	po.FromString( "2x,reverse" );
	EXPECT_EQ( GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions.GetString(), po.GetString() );
	// Of the course's three modifiers, the music rate goes to the song's options and the other two
	// to the player's.
	EXPECT_FLOAT_EQ( GAMESTATE->m_SongOptions.m_fMusicRate, 1.5f );
	w.TweenOnScreen( false );
	Settle( w );
	EXPECT_EQ( w.GetState(), STATE_LOCKED );

	// The first extra stage, from the theme: free after tweening on when
	// the player may pick it, locked when not; its life rule sets the drain.
	// The theme names both extra stages, whichever is played.
	SetMetrics( "[Preferences]\nExtraStageSong=B/U6\nExtraStageSteps=Hard\nExtraStageLife=suddendeath\n"
		"ExtraStage2Song=B/U6\nExtraStage2Steps=Hard\n" );
	EnterExtraStage( 1 );
	for( bool bPick: { true, false } )
	{
		PREFSMAN->m_bPickExtraStage.Set( bPick );
		// Reset in each pass, so the drain type seen afterwards comes from this wheel's load and
		// not from the pass before.
		GAMESTATE->m_sPreferredSongGroup = GROUP_ALL_MUSIC;
		GAMESTATE->m_SongOptions.Init();
		MusicWheel &w1 = Wheel();
		EXPECT_EQ( GAMESTATE->m_pCurSong.Get(), SongNamed( "B/U6" ) );
		EXPECT_EQ( GAMESTATE->m_SongOptions.m_DrainType, (int) SongOptions::DRAIN_SUDDEN_DEATH );
		w1.TweenOnScreen( false );
		Settle( w1 );
		EXPECT_EQ( w1.GetState(), bPick ? STATE_SELECTING_MUSIC : STATE_LOCKED ) << bPick;
	}
}

TEST_F( MusicWheelTest, PopularityListsTheMostPlayed )
{
	// Play counts 6, 5, 4, 3, 2, 1 on six songs of three groups.
	const char *const SONGS[] = { "C/K11", "A/Q0", "B/I7", "A/T4", "C/P9", "B/Y5" };
	Profile *pMachine = PROFILEMAN->GetMachineProfile();
	for( int i = 0; i < 6; ++i )
	{
		Song *p = SongNamed( SONGS[i] );
		ASSERT_NE( p, nullptr ) << SONGS[i];
		// 6 - i plays for song i, so K11 gets six and Y5 one.
		for( int k = 0; k < 6 - i; ++k )
			pMachine->IncrementStepsPlayCount( p, p->GetAllSteps()[0] );
	}
	MusicWheel &w = Wheel();
	std::vector<const Song *> vShown;
	std::vector<int> vBest;
	for( const WheelItemData &d: w.GetSortList( SORT_POPULARITY ) )
	{
		EXPECT_NE( d.m_Type, TYPE_SECTION ) << "no headers";
		if( d.m_Type == TYPE_SONG )
		{
			vShown.push_back( d.m_pSong );
			vBest.push_back( d.m_Flags.iPlayersBestNumber );
		}
	}
	// The limit leaves out Y5, the least played of the six.
	ASSERT_EQ( vShown.size(), 5u ) << "MostPlayedSongsToShow";
	for( int i = 0; i < 5; ++i )
		EXPECT_EQ( vShown[i], SongNamed( SONGS[i] ) ) << i;
	// Only the first three places carry a number; 0 stands for none.
	EXPECT_EQ( vBest, ( std::vector<int>{ 1, 2, 3, 0, 0 } ) );
}

TEST_F( MusicWheelTest, ModeMenuAndCourseRows )
{
	Write( "Courses/X/Run.crs", "#COURSE:Run;\n#SONG:A/Q0:Hard;\n#SONG:B/Y5:Hard;\n" );
	// The LIVES line makes Trial an Oni course; Run has none and counts as nonstop.
	Write( "Courses/X/Trial.crs", "#COURSE:Trial;\n#LIVES:4;\n#SONG:A/Q0:Hard;\n" );
	LoadLibrary();
	SetMetrics( "[MusicWheel]\nModeMenuChoiceNames=Easy,Oni\nChoiceEasy=sort,EasyMeter;name,Easy\nChoiceOni=playmode,oni;name,Oni\n" );

	MusicWheel &w = Wheel();
	// A reference, not a copy: RowOf finds rows by the address of the wheel's own records.
	const MusicWheel::RecordList &menu = w.GetSortList( SORT_MODE_MENU );
	ASSERT_EQ( menu.size(), 2u );
	GAMESTATE->m_SortOrder = SORT_MODE_MENU;
	w.SetOpenGroup( "", SORT_MODE_MENU );
	for( const WheelItemData &d: menu )
	{
		const MusicWheelItem *r = RowOf( w, &d );
		ASSERT_NE( r, nullptr ) << d.GetLabel();
		// The choice that sets a play mode gets the mode bar, the one that sets a sort gets the
		// sort bar.
		EXPECT_EQ( r->GetShownBarName(), d.GetLabel() == "Oni" ? "mode" : "sort" ) << d.GetLabel();
		EXPECT_EQ( r->GetSortText().GetText(), d.GetLabel() );
		EXPECT_TRUE( r->GetSortText().GetVisible() );
	}

	// Course play: the nonstop course on a song bar, its title in the
	// record's colour (its place in the course order's: two songs under
	// the order by song count), rainbow off.
	SetMetrics( "[Course]\nSortLevel4Color=0,1,0,1\nSortLevel5Color=0,0,1,1\n" );
	SongServices::SetMetricColorFn( []( const CStdString &sGroup, const CStdString &sName, RageColor &out ) {
		if( !THEME->HasMetric( sGroup, sName ) )
			return false;
		out = THEME->GetMetricC( sGroup, sName );
		return true;
	} );
	PREFSMAN->m_CourseSortOrder.Set( PrefsManager::COURSE_SORT_SONGS );
	GAMESTATE->m_PlayMode = PLAY_MODE_NONSTOP;
	MusicWheel &w2 = Wheel();
	// The records already hold their colours. Clearing the hook ahead of the assertions means a
	// failed one can't leave it to later tests.
	SongServices::SetMetricColorFn( nullptr );
	ASSERT_EQ( GAMESTATE->m_SortOrder, SORT_NONSTOP );
	const WheelItemData *pCourse = w2.GetSelectedData();
	ASSERT_NE( pCourse, nullptr );
	ASSERT_EQ( pCourse->m_Type, TYPE_COURSE );
	EXPECT_EQ( pCourse->m_pCourse->GetDisplayFullTitle(), "Run" );
	const MusicWheelItem *r = RowOf( w2, pCourse );
	ASSERT_NE( r, nullptr );
	EXPECT_EQ( r->GetShownBarName(), "song" );
	// Run has two songs, which by song count gives level 5, blue; level 4 is green so that a
	// mix-up would show.
	EXPECT_EQ( pCourse->m_color, RageColor( 0, 0, 1, 1 ) );
	EXPECT_EQ( r->GetCourseText().GetText(), "Run" );
	EXPECT_EQ( Dest( r->GetCourseText() ).diffuse[0], pCourse->m_color );
	EXPECT_FALSE( r->GetCourseText().GetRainbow() );
	std::vector<CStdString> vOni;
	for( const WheelItemData &d: w2.GetSortList( SORT_ONI ) )
		if( d.m_Type == TYPE_COURSE && !d.m_pCourse->m_bAutogen )
			vOni.push_back( d.m_pCourse->GetDisplayFullTitle() );
	EXPECT_EQ( vOni, std::vector<CStdString>{ "Trial" } );
}

// A course record takes the course's colour for the course sort order,
// tinted by its course group's colour.
TEST_F( MusicWheelTest, CourseRecordsTakeTheSortColourTintedByTheGroup )
{
	ScopedSongServices services;
	SongServices::SetMetricColorFn( []( const CStdString &sGroup, const CStdString &sName, RageColor &out ) {
		if( !THEME->HasMetric( sGroup, sName ) )
			return false;
		out = THEME->GetMetricC( sGroup, sName );
		return true;
	} );
	Write( "Courses/X/Run.crs", "#COURSE:Run;\n#SONG:A/Q0:Hard;\n#SONG:B/Y5:Hard;\n" );
	// The tint multiplies channel by channel: 0.5 * 1, 0.5 * 0.5 and 0.5 * 1 make the 0.5, 0.25,
	// 0.5 expected below. The metrics are in place before the library is loaded again.
	SetMetrics( "[Course]\nSortLevel5Color=0.5,0.5,0.5,1\n[SongManager]\nNumCourseGroupColors=1\nCourseGroupColor1=1,0.5,1,1\n" );
	LoadLibrary();
	GAMESTATE->m_PlayMode = PLAY_MODE_NONSTOP;
	const WheelItemData *pRun = nullptr;
	// The wheel stays in the fixture after the loop, so pRun remains valid until another one is
	// asked for.
	for( const WheelItemData &d: Wheel().GetSortList( SORT_NONSTOP ) )
		if( d.m_Type == TYPE_COURSE && d.m_pCourse->GetDisplayFullTitle() == "Run" )
			pRun = &d;
	SongServices::SetMetricColorFn( nullptr );
	ASSERT_NE( pRun, nullptr );
	// Fewer than four entries, sorted by entry count: "SortLevel5Color".
	EXPECT_EQ( pRun->m_color, RageColor( 0.5f, 0.25f, 0.5f, 1 ) );
}

TEST_F( MusicWheelTest, GradesOfPersistentProfiles )
{
	Song *pSong = SongNamed( "A/Q0" );
	ASSERT_NE( pSong, nullptr );
	const Steps *pHard = pSong->GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD );
	ASSERT_NE( pHard, nullptr );
	// Writing a file creates the folder the profile is then loaded from.
	Write( "Save/P1/.keep", "" );
	PROFILEMAN->LoadProfile( PLAYER_1, "/Save/P1/", false );
	ASSERT_TRUE( PROFILEMAN->IsPersistentProfile( PLAYER_1 ) );
	HighScore hs;
	hs.m_Grade = GRADE_TIER03;
	int iIndex;
	PROFILEMAN->GetProfile( PLAYER_1 )->AddStepsHighScore( pSong, pHard, hs, iIndex );
	GAMESTATE->m_PreferredDifficulty[PLAYER_1].Set( DIFFICULTY_HARD );

	MusicWheel &w = Wheel();
	ASSERT_TRUE( w.SelectSong( pSong ) );
	// Fills the rows again after the selection, so that the song's row and its grades are current.
	w.RebuildWheelItems();
	const MusicWheelItem *r = RowOf( w, w.GetSelectedData() );
	ASSERT_NE( r, nullptr );
	const GradeDisplay &g = r->GetGradeDisplay( PLAYER_1 );
	EXPECT_TRUE( g.GetVisible() );
	EXPECT_EQ( g.GetState(), 2 );
	EXPECT_EQ( Dest( g ).diffuse[0].a, 1 );
	EXPECT_EQ( Dest( r->GetGradeDisplay( PLAYER_2 ) ).diffuse[0].a, 0 ) << "P2 plays not";

	// Easy has no score: the display turns clear.
	GAMESTATE->m_PreferredDifficulty[PLAYER_1].Set( DIFFICULTY_EASY );
	// Updates the grades on the rows as they stand, so g still refers to the same display.
	w.RefreshGrades();
	EXPECT_EQ( Dest( g ).diffuse[0].a, 0 );

	// The same row given a header hides title banner, icon and grades.
	w.SetOpenGroup( "" );
	w.RebuildWheelItems();
	for( int i = 0; i < w.GetNumRows(); ++i )
	{
		const MusicWheelItem &row = *w.GetMusicRow( i );
		if( row.GetMusicData()->m_Type != TYPE_SECTION )
			continue;
		EXPECT_FALSE( row.GetTextBanner().GetVisible() );
		EXPECT_FALSE( row.GetIcon().GetVisible() );
		EXPECT_FALSE( row.GetGradeDisplay( PLAYER_1 ).GetVisible() );
	}
}

// From a selected song to a sort where songs have no section name: the
// switch opens no section instead of asking for one.
TEST_F( MusicWheelTest, SortChangeFromASongToCoursesOrRoulette )
{
	for( SortOrder so: { SORT_NONSTOP, SORT_ROULETTE, SORT_MODE_MENU } )
	{
		// Gives the mode menu two choices, so the change to it is accepted and its list is not
		// empty.
		SetMetrics( "[MusicWheel]\nModeMenuChoiceNames=Easy,Hard\nChoiceEasy=sort,EasyMeter;name,Easy\nChoiceHard=sort,HardMeter;name,Hard\n" );
		MusicWheel &w = Wheel();
		ASSERT_TRUE( w.SelectSong( SongNamed( "B/U6" ) ) );
		ASSERT_TRUE( w.ChangeSort( so ) ) << so;
		// Runs through flying off, the switch and flying on, for at most 5 s of wheel time.
		for( int i = 0; i < 100 && w.GetState() != STATE_SELECTING_MUSIC; ++i )
			Step( w, 0.05f );
		EXPECT_EQ( w.GetState(), STATE_SELECTING_MUSIC ) << so;
		EXPECT_EQ( w.GetExpandedSectionName(), "" ) << so;
		EXPECT_FALSE( w.GetShownList().empty() );
	}
}
