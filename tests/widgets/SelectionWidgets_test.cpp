/*
 * Drives the banner wheel, mode switcher, music list and group list through their public calls and
 * compares selection, texts and scroll position. The wheel tests use real song folders:
 * BannerWheelTest writes them under the test root, loads them with a SongManager and installs that
 * as SONGMAN, so songs must be made before a wheel is built. The other fixtures need less and make
 * styles, songs or names in memory. Much of the state is global, so the fixtures that set a style
 * clear it when they end, and a theme metric is changed before the widget that reads it is loaded.
 */
#include "core/global.h"
#include "MusicWheelWorld.h"
#include "BannerTestSupport.h"
#include "RecordingSoundDriver.h"
#include "../sound/SoundTestUtil.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "display/RageTexture.h"
#include "songs/BannerCache.h"
#include "songs/Song.h"
#include "songs/SongCacheIndex.h"
#include "songs/SongManager.h"
#include "sound/GameSoundManager.h"
#include "widgets/GroupList.h"
#include "widgets/ModeSwitcher.h"
#include "widgets/MusicBannerWheel.h"
#include "widgets/MusicList.h"
#include "widgets/MusicSortDisplay.h"
#include <memory>

namespace
{
// Songs S0 .. S(n-1), each with its own banner "bN.png" and music, the
// first five in group A, the rest in B.
struct BannerWheelTest: BannerFixture
{
	// A member, so it is in place before the constructor body creates SOUND and goes away after
	// the destructor body has deleted it.
	ScopedRecordingSound m_Sound;
	Style m_Style;
	std::unique_ptr<SongManager> m_pSongs;

	// Sets up one joined player on dance single with the whole song list preferred, then creates
	// the globals that the wheel and the song loading use. The destructor takes them down again.
	BannerWheelTest()
	{
		SOUND = new GameSoundManager;
		PlayOnePlayerDanceSingle( m_Style );
		GAMESTATE->m_sPreferredSongGroup = GROUP_ALL_MUSIC;
		PREFSMAN->m_bEventMode.Set( true );
		SONGINDEX = new SongCacheIndex;
		BANNERCACHE = new BannerCache;
	}
	// The order matters: music is stopped and the queue flushed while SOUND still exists,
	// GAMESTATE lets go of m_Style before that member dies, and SONGMAN is cleared before the
	// manager behind it is freed.
	~BannerWheelTest() override
	{
		SOUND->StopMusic();
		SOUND->Flush();
		SAFE_DELETE( SOUND );
		GAMESTATE->m_pCurStyle.Set( nullptr );
		SONGMAN = nullptr;
		m_pSongs.reset();
		SAFE_DELETE( BANNERCACHE );
		SAFE_DELETE( SONGINDEX );
	}
	// bDoubleOnly: the last song has dance-double charts only.
	void MakeSongs( int iCount, bool bDoubleOnly = false )
	{
		// Songs are written again from zero on each call, so a test may call this with growing
		// counts and get the old songs plus the new ones.
		for( int i = 0; i < iCount; ++i )
		{
			const std::string sDir = ssprintf( "Songs/%s/S%d/", i < 5 ? "A" : "B", i );
			// 8000 silent samples at 8000 a second give one second of music, enough for the
			// preview that starts at 0.25 and lasts 0.5.
			Write( sDir + "m.wav", SoundTest::MakeWav16( 8000, 1, std::vector<int16_t>( 8000, 0 ) ) );
			WriteImage( sDir + ssprintf( "b%d.png", i ), 64, 20, 0x100000 * i );
			const char *szType = bDoubleOnly && i == iCount - 1 ? "dance-double" : "dance-single";
			Write( sDir + ssprintf( "S%d.jx", i ), ssprintf( "#TITLE:S%d;\n#MUSIC:m.wav;\n#BANNER:b%d.png;\n#SAMPLESTART:0.25;\n"
				"#SAMPLELENGTH:0.5;\n#BPMS:0=120;\n#NOTES:%s::Easy:1::\n10001000\n00000000\n00000000\n00000000\n;\n", i, i, szType ) );
		}
		// The folders were just written, so a directory listing cached earlier would miss them.
		FILEMAN->FlushDirCache();
		// Cleared first, so that the global doesn't point at the old manager while reset replaces
		// and frees it.
		SONGMAN = nullptr;
		m_pSongs.reset( new SongManager );
		SONGMAN = m_pSongs.get();
		m_pSongs->SetLoadThreads( 1 );
		m_pSongs->InitAll( nullptr );
	}
	// The song each slot path belongs to, by its banner's number.
	static std::vector<int> Slots( const MusicBannerWheel &w )
	{
		std::vector<int> v;
		for( const CStdString &s: w.GetSlotPaths() )
		{
			// Searches from the end, because a directory earlier in the path might also begin with
			// b. For ".../S3/b3.png" the number starts two characters past the match and reads 3;
			// a path without a banner name gives -1.
			const size_t i = s.rfind( "/b" );
			v.push_back( i == CStdString::npos ? -1 : atoi( s.c_str() + i + 2 ) );
		}
		return v;
	}
	int Index( const MusicBannerWheel &w ) const
	{
		const Song *p = w.GetSelectedSong();
		// Titles are "S" and a number, so skipping one character leaves the song's index; -1 means
		// that nothing is selected.
		return p == nullptr ? -1 : atoi( p->GetTranslitMainTitle().c_str() + 1 );
	}
	// Reads the theme's metrics back and writes them out with one more section, so that the
	// fixture's own metrics are kept. It has to run before the wheel under test is built.
	void SetPreviewMode( int iMode )
	{
		std::ifstream f( m_Root.HostPath( "Themes/banners/metrics.ini" ) );
		std::string s( ( std::istreambuf_iterator<char>( f ) ), {} );
		Write( "Themes/banners/metrics.ini", s + ssprintf( "[ScreenEz2SelectMusic]\nPreviewMusicMode=%d\n", iMode ) );
		THEME->ReloadMetrics();
	}
};
}

// Ten songs split five and five, so group A starts at song 0 and group B at song 5. The test walks
// over both ends of the list and both group borders.
TEST_F( BannerWheelTest, SlotsMovesAndGroupJumps )
{
	MakeSongs( 10 );
	MusicBannerWheel w;
	ASSERT_EQ( w.CheckSongsExist(), 1 );
	ASSERT_EQ( Index( w ), 0 );
	w.BannersLeft();
	EXPECT_EQ( Index( w ), 9 ) << "left from song 0: the last";
	w.BannersRight();
	EXPECT_EQ( Index( w ), 0 );
	for( int i = 0; i < 2; ++i )
		w.BannersRight();
	ASSERT_EQ( Index( w ), 2 );
	// The jump goes from the middle of group A to the first song of group B, not to the same place
	// within it.
	w.ScanToNextGroup();
	EXPECT_EQ( Index( w ), 5 ) << "A to B";
	for( int i = 0; i < 3; ++i )
		w.BannersRight();
	ASSERT_EQ( Index( w ), 8 );
	w.ScanToNextGroup();
	EXPECT_EQ( Index( w ), 0 ) << "B wraps to A";
	for( int i = 0; i < 9; ++i )
		w.BannersRight();
	w.BannersRight();
	EXPECT_EQ( Index( w ), 0 ) << "right from the last: song 0";
}

TEST_F( BannerWheelTest, SevenSongsFillAWindowOfFive )
{
	MakeSongs( 7 );
	MusicBannerWheel w;
	// With song 0 selected, slots 0 to 2 hold it and the two songs ahead, while the last two slots
	// hold the songs behind it, 5 and 6.
	EXPECT_EQ( Slots( w ), ( std::vector<int>{ 0, 1, 2, 5, 6 } ) );
	w.BannersRight();
	// The slot two ahead of the new selection takes song 3.
	EXPECT_EQ( Slots( w ), ( std::vector<int>{ 0, 1, 2, 3, 6 } ) );
	// Moving right refills one slot and leaves the others alone: the window is now 6, 0, 1, 2, 3,
	// so song 5 gives up its slot to song 3.
	EXPECT_EQ( w.GetScrollingList().GetSelection(), 1 );
}

TEST_F( BannerWheelTest, ShortListsRepeat )
{
	// Lists shorter than the window are repeated whole: 1 song five times, 2 four times, 3 three
	// times and 4 twice. Five songs fill the window without repeating.
	const int EXPECTED[] = { 5, 8, 9, 8, 5 };
	for( int n = 1; n <= 5; ++n )
	{
		SCOPED_TRACE( n );
		MakeSongs( n ); // adds the next song
		MusicBannerWheel w;
		EXPECT_EQ( (int) w.GetSlotPaths().size(), EXPECTED[n - 1] );
		EXPECT_EQ( w.GetScrollingList().GetNumElements(), EXPECTED[n - 1] );
	}
}

TEST_F( BannerWheelTest, PreviewMusic )
{
	MakeSongs( 3 );
	{
		MusicBannerWheel w;
		// Music requests are queued, so each check flushes them before reading the path or
		// counting loads.
		SOUND->Flush();
		const Song *p = w.GetSelectedSong();
		ASSERT_NE( p, nullptr );
		EXPECT_EQ( SOUND->GetMusicPath(), p->GetMusicPath() );
		// The count taken here is compared after a second request for the same song, which must
		// not load the sound again.
		const int iLoads = m_Log.Count( "RageSound::LoadSound" );
		w.SetScanning( false );
		SOUND->Flush();
		EXPECT_EQ( m_Log.Count( "RageSound::LoadSound" ), iLoads ) << "the same path is not restarted";
		w.BannersRight();
		// A move alone is followed by the end of scanning, the point at which the preview for the
		// new selection is asked for.
		w.SetScanning( false );
		SOUND->Flush();
		EXPECT_EQ( SOUND->GetMusicPath(), w.GetSelectedSong()->GetMusicPath() );
	}
	// Stops the preview left by the wheel above, so an empty path below shows that the new wheel
	// started nothing.
	SOUND->StopMusic();
	SOUND->Flush();
	for( int iMode: { 1, 2 } )
	{
		SetPreviewMode( iMode );
		MusicBannerWheel w;
		w.BannersRight();
		w.SetScanning( false );
		SOUND->Flush();
		EXPECT_EQ( SOUND->GetMusicPath(), "" ) << iMode;
	}
}

TEST_F( BannerWheelTest, AutogenOffAndNoSongs )
{
	// Under the dance single style, the last song could be played only through generated steps.
	// With those switched off the wheel drops it and keeps 2 of the 3.
	MakeSongs( 3, true );
	PREFSMAN->m_bAutogenSteps.Set( false );
	{
		MusicBannerWheel w;
		EXPECT_GT( m_Log.Count( "Removing all autogen songs from wheel." ), 0 );
		EXPECT_EQ( w.GetSongs().size(), 2u ) << "the double-only song goes";
	}
	// A preferred group without songs gives an empty wheel. Moves and group jumps must then do
	// nothing, with no index taken modulo zero, and drawing must produce no calls.
	GAMESTATE->m_sPreferredSongGroup = "NoSuchGroup";
	MusicBannerWheel w;
	EXPECT_EQ( w.CheckSongsExist(), 0 );
	EXPECT_EQ( w.GetSelectedSong(), nullptr );
	w.BannersLeft();
	w.BannersRight();
	w.ScanToNextGroup();
	EXPECT_EQ( w.GetCurrentPosition(), 0 );
	// Forgets draws recorded earlier, so that the check sees those of this wheel alone.
	m_Display->Clear();
	w.Draw();
	EXPECT_TRUE( m_Display->Draws().empty() );
}

namespace
{
struct ModeSwitcherTest: BannerFixture
{
	std::vector<const Style *> m_vStyles;
	// Selects a game and collects its styles. At least three are needed so that style 1, the
	// starting point, has a different neighbour on each side.
	void UseGame( const char *szGame )
	{
		GAMESTATE->m_pCurGame = GameManager::StringToGame( szGame );
		m_vStyles.clear();
		GameManager::GetStylesForGame( GAMESTATE->m_pCurGame, m_vStyles, false );
		ASSERT_GE( m_vStyles.size(), 3u );
		GAMESTATE->m_bSideIsJoined[PLAYER_1] = true;
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		GAMESTATE->m_pCurStyle.Set( m_vStyles[1] );
	}
	~ModeSwitcherTest() override { GAMESTATE->m_pCurStyle.Set( nullptr ); }
};
}

// In pump, ChangeMode first steps up the difficulty, whichever way the player presses. Once it is
// at Challenge, the direction picks the next or previous style and the difficulty starts over at
// Beginner.
TEST_F( ModeSwitcherTest, PumpRaisesTheDifficultyThenChangesStyle )
{
	UseGame( "pump" );
	ModeSwitcher m;
	for( int iDir: { -1, +1 } )
	{
		GAMESTATE->m_PreferredDifficulty[PLAYER_1].Set( DIFFICULTY_EASY );
		m.ChangeMode( PLAYER_1, iDir );
		EXPECT_EQ( (Difficulty) GAMESTATE->m_PreferredDifficulty[PLAYER_1], DIFFICULTY_MEDIUM ) << iDir;
		EXPECT_EQ( GAMESTATE->GetCurrentStyle(), m_vStyles[1] );
	}
	GAMESTATE->m_PreferredDifficulty[PLAYER_1].Set( DIFFICULTY_CHALLENGE );
	m.ChangeMode( PLAYER_1, +1 );
	EXPECT_EQ( GAMESTATE->GetCurrentStyle(), m_vStyles[2] );
	EXPECT_EQ( (Difficulty) GAMESTATE->m_PreferredDifficulty[PLAYER_1], DIFFICULTY_BEGINNER );
	// From the first style leftwards there is no neighbour, so the move has to land on the last
	// one.
	GAMESTATE->m_pCurStyle.Set( m_vStyles[0] );
	GAMESTATE->m_PreferredDifficulty[PLAYER_1].Set( DIFFICULTY_CHALLENGE );
	m.ChangeMode( PLAYER_1, -1 );
	EXPECT_EQ( GAMESTATE->GetCurrentStyle(), m_vStyles.back() ) << "left from the first wraps";
	EXPECT_EQ( (Difficulty) GAMESTATE->m_PreferredDifficulty[PLAYER_1], DIFFICULTY_BEGINNER );

	// One player: the other's label stays empty.
	GAMESTATE->m_pCurStyle.Set( m_vStyles[0] );
	ASSERT_FALSE( GAMESTATE->IsPlayerEnabled( PLAYER_2 ) );
	EXPECT_EQ( ModeSwitcher::GetDifficultyLabel( PLAYER_1, DIFFICULTY_EASY ), "Normal\n" );
	EXPECT_EQ( ModeSwitcher::GetDifficultyLabel( PLAYER_2, DIFFICULTY_EASY ), "" ) << "not playing";
	// Easy steps up to medium, so the current text is medium's label. The next and previous texts
	// show the difficulties on either side of it under the same style.
	GAMESTATE->m_PreferredDifficulty[PLAYER_1].Set( DIFFICULTY_EASY );
	m.ChangeMode( PLAYER_1, +1 );
	// The switcher prints the style's name in capitals, so the expected text is built the same
	// way.
	CStdString sStyle = GAMESTATE->GetCurrentStyle()->m_szName;
	sStyle.MakeUpper();
	EXPECT_EQ( m.GetCurrentModeText().GetText(), sStyle + "Hard\n" );
	EXPECT_EQ( m.GetNextModeText().GetText(), sStyle + "Crazy\n" );
	EXPECT_EQ( m.GetPrevModeText().GetText(), sStyle + "Normal\n" );
}

// In dance the call leaves both the style and the difficulty as they were and refreshes the texts.
// Labels depend on the game too: easy reads "Light" here and "Normal" in pump.
TEST_F( ModeSwitcherTest, OtherGamesOnlyChangeTheTexts )
{
	UseGame( "dance" );
	ModeSwitcher m;
	GAMESTATE->m_PreferredDifficulty[PLAYER_1].Set( DIFFICULTY_CHALLENGE );
	m.ChangeMode( PLAYER_1, +1 );
	EXPECT_EQ( GAMESTATE->GetCurrentStyle(), m_vStyles[1] );
	EXPECT_EQ( (Difficulty) GAMESTATE->m_PreferredDifficulty[PLAYER_1], DIFFICULTY_CHALLENGE );
	EXPECT_NE( m.GetCurrentModeText().GetText().find( "Challenge\n" ), CStdString::npos );
	EXPECT_EQ( ModeSwitcher::GetDifficultyLabel( PLAYER_1, DIFFICULTY_EASY ), "Light\n" );
}

namespace
{
struct MusicListTest: BannerFixture
{
	std::vector<std::unique_ptr<Song>> m_Songs;
	// The fixture owns the songs and the returned pointers borrow them. They stay valid over later
	// calls, because a growing vector moves the unique_ptrs and not the songs. Titles start again
	// at Song1 on each call.
	std::vector<Song *> Songs( int n, const CStdString &sFirstTitle = "" )
	{
		std::vector<Song *> v;
		for( int i = 0; i < n; ++i )
		{
			m_Songs.emplace_back( new Song );
			m_Songs.back()->m_sMainTitle = i == 0 && !sFirstTitle.empty() ? sFirstTitle : ssprintf( "Song%d", i + 1 );
			v.push_back( m_Songs.back().get() );
		}
		return v;
	}
};
}

TEST_F( MusicListTest, ColumnsAndTheMoreLine )
{
	MusicList l;
	l.Load();
	ASSERT_EQ( l.GetNumColumns(), 2 );
	l.AddGroup();
	// Two columns of three rows hold six lines. Seven songs don't fit, so the sixth line is given
	// to the count of those left out: five titles, then "2 more.....". Six songs fit exactly and
	// need no such line.
	l.AddSongsToGroup( Songs( 7 ) );
	l.AddGroup();
	l.AddSongsToGroup( Songs( 6 ) );
	l.AddGroup();
	l.AddSongsToGroup( Songs( 1 ) );
	struct { int iGroup; const char *sz0, *sz1; } cases[] = {
		{ 0, "Song1\nSong2\nSong3\n", "Song4\nSong5\n2 more....." },
		{ 1, "Song1\nSong2\nSong3\n", "Song4\nSong5\nSong6\n" },
		{ 2, "Song1\n", "" },
	};
	for( auto c: cases )
	{
		l.SetGroupNo( c.iGroup );
		EXPECT_EQ( l.GetColumnText( c.iGroup, 0 ), c.sz0 ) << c.iGroup;
		EXPECT_EQ( l.GetColumnText( c.iGroup, 1 ), c.sz1 ) << c.iGroup;
		// GetColumnText gives the text kept for a group, while GetColumn is the text on screen,
		// which has to switch with SetGroupNo.
		EXPECT_EQ( l.GetColumn( 1 ).GetText(), c.sz1 ) << c.iGroup;
	}

	// 41 characters, the 37th and 38th of two bytes each.
	const CStdString sLong = std::string( 36, 'a' ) + "\xc3\xa9\xc3\xa9" + "bcd";
	// A title over 40 characters keeps 37 and adds three dots, which makes 40 again. Characters
	// are counted, not bytes: a cut after 37 bytes would split the first two-byte letter in half.
	EXPECT_EQ( MusicList::ShortenTitle( sLong ), std::string( 36, 'a' ) + "\xc3\xa9" + "..." );
	EXPECT_EQ( MusicList::ShortenTitle( std::string( 40, 'x' ) ), std::string( 40, 'x' ) );
}

TEST_F( MusicListTest, ColumnsAboveFiveAreClamped )
{
	Write( "Themes/banners/metrics.ini", std::string( "[MusicList]\nNumColumns=7\nNumRows=3\nStartX=0\nStartY=0\nSpacingX=100\n"
		"CropWidth=1000\nInitCommand=\n" ) );
	THEME->ReloadMetrics();
	MusicList l;
	l.Load();
	// The plus turns the constant into a plain value. EXPECT_EQ takes its arguments by reference,
	// which could otherwise require a definition of the constant.
	EXPECT_EQ( l.GetNumColumns(), +MusicList::MAX_COLUMNS );
	// The clamp isn't silent: the log names the metric that was too large.
	EXPECT_GT( m_Log.Count( "MusicList::NumColumns" ), 0 );
}

TEST_F( MusicListTest, SortDisplayGraphic )
{
	MusicSortDisplay d;
	d.Set( SORT_EASY_METER );
	EXPECT_EQ( d.GetTexturePath(), Graphic( "MusicSortDisplay EasyMeter" ) );
}

namespace
{
struct GroupListTest: BannerFixture
{
	static std::vector<CStdString> Names( int n )
	{
		std::vector<CStdString> v;
		for( int i = 0; i < n; ++i )
			v.push_back( ssprintf( "G%d", i ) );
		return v;
	}
};
}

TEST_F( GroupListTest, ScrollsToKeepTheSelectionShown )
{
	GroupList l;
	l.Load( Names( 10 ) );
	// Seven rows are shown and the selection is kept on the fourth, so the top is the selection
	// less 3, held between 0 and 10 - 7 = 3. Selection 4 gives 1, and selection 9 would give 6 but
	// stops at 3.
	const int TOPS[] = { 0, 0, 0, 0, 1, 2, 3, 3, 3, 3 };
	for( int i = 0; i < 10; ++i )
	{
		l.SetSelection( i );
		EXPECT_EQ( l.GetTop(), TOPS[i] ) << i;
		for( int k = 0; k < 10; ++k )
			EXPECT_EQ( l.IsHidden( k ), k < TOPS[i] || k >= TOPS[i] + 7 ) << i << " " << k;
	}
	l.SetSelection( 0 );
	l.Up();
	EXPECT_EQ( l.GetSelection(), 9 );
	EXPECT_EQ( l.GetTop(), 3 ) << "the bottom page";
	l.Down();
	EXPECT_EQ( l.GetSelection(), 0 );

	GroupList s;
	// Exactly as many groups as rows: there is nothing to scroll, so the top stays at 0 and no row
	// is hidden.
	s.Load( Names( 7 ) );
	for( int i = 0; i < 7; ++i )
	{
		s.SetSelection( i );
		EXPECT_EQ( s.GetTop(), 0 );
		EXPECT_FALSE( s.IsHidden( i ) );
	}
}

TEST_F( GroupListTest, LabelsTweensAndNoGroups )
{
	std::vector<CStdString> v = Names( 3 );
	v[1] = std::string( 64, 'L' ); // 512 wide on a bar of 256
	GroupList l;
	l.Load( v );
	EXPECT_TRUE( l.GetLabel( 0 ).GetRainbow() );
	EXPECT_FALSE( l.GetLabel( 1 ).GetRainbow() );
	BitmapText &long_ = const_cast<BitmapText &>( l.GetLabel( 1 ) );
	// At the normal zoom of 0.8 the label would be 409.6 wide, so it is narrowed to 256 / 512 =
	// 0.5. The short label below keeps 0.8 both ways.
	EXPECT_LT( long_.GetZoomX(), 0.8f );
	EXPECT_FLOAT_EQ( long_.GetUnzoomedWidth() * long_.GetZoomX(), 256 ) << "squeezed into its bar";
	EXPECT_FLOAT_EQ( const_cast<BitmapText &>( l.GetLabel( 2 ) ).GetZoomX(), 0.8f );
	EXPECT_FLOAT_EQ( const_cast<BitmapText &>( l.GetLabel( 2 ) ).GetZoomY(), 0.8f );
	l.TweenOnScreen();
	for( int i = 0; i < 3; ++i )
		EXPECT_FLOAT_EQ( l.GetBar( i ).GetX(), 400 ) << "starts off screen";
	// Two seconds in small steps, long enough for the bars and labels to come to rest at 0.
	for( int k = 0; k < 20; ++k )
		l.Update( 0.1f );
	for( int i = 0; i < 3; ++i )
	{
		EXPECT_FLOAT_EQ( l.GetBar( i ).GetX(), 0 ) << i;
		EXPECT_FLOAT_EQ( l.GetLabel( i ).GetX(), 0 ) << i;
	}

	GroupList e;
	// With no groups, moving and selecting must leave the selection at 0 and not wrap around a
	// count of zero.
	e.Load( {} );
	e.Up();
	e.Down();
	e.SetSelection( 3 );
	EXPECT_EQ( e.GetSelection(), 0 );
	EXPECT_EQ( e.GetNumGroups(), 0 );
}
