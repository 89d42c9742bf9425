#include "core/global.h"
#include "MenuScreenHarness.h"
#include "actors/BitmapText.h"
#include "actors/Transition.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "engine/ScreenPrompt.h"
#include "gamestate/GameState.h"
#include "menus/ScreenEz2SelectMusic.h"
#include "menus/ScreenSelectMaster.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include <algorithm>

namespace
{
// The banner list in the single style, player 1 joined as master, leading
// to recording stand-ins for the stage, the options and the previous screen.
struct Ez2Music
{
	MenuHarness h;
	explicit Ez2Music( const std::vector<std::string> &asMetrics = {} ): h( With( asMetrics ) ) {}
	static std::vector<std::string> With( std::vector<std::string> v )
	{
		for( const char *sz: { "ScreenEz2SelectMusic::PrevScreen=ScreenPrev", "ScreenPrev::Class=ScreenRecording",
			"ScreenStage::Class=ScreenRecording", "ScreenPlayerOptions::Class=ScreenRecording" } )
			v.push_back( sz );
		return v;
	}
	ScreenEz2SelectMusic *Show()
	{
		GAMESTATE->JoinPlayer( PLAYER_1 );
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
		h.Show( "ScreenEz2SelectMusic", 0 );
		// Taken before a prompt may cover it.
		ScreenEz2SelectMusic *p = h.TopAs<ScreenEz2SelectMusic>();
		h.Frames( 60 );
		return p;
	}
};

CStdString Text( Screen *pScreen, const char *szName )
{
	BitmapText *p = dynamic_cast<BitmapText *>( pScreen->GetChild( szName ) );
	return p ? p->GetText() : CStdString( "(none)" );
}

int PromptsOnTop()
{
	return dynamic_cast<ScreenPrompt *>( SCREENMAN->GetTopScreen() ) != nullptr;
}

bool Requested( const std::string &sPrefix )
{
	const auto &v = MenuHarness::SoundRequests();
	return std::any_of( v.begin(), v.end(), [&]( const std::string &s ) { return s.rfind( sPrefix, 0 ) == 0; } );
}
}

// No song in the list: the prompt once, PrevScreen 5.5 s later; Start and
// Left find no song and do nothing, and the texts stay empty.
TEST( StageJukebox, Ez2MusicEmptyList )
{
	Ez2Music t;
	GAMESTATE->m_sPreferredSongGroup = "No Such Group";
	ScreenEz2SelectMusic *pScreen = t.Show();
	ASSERT_NE( pScreen, nullptr );
	EXPECT_EQ( pScreen->GetBannerWheel().CheckSongsExist(), 0 );
	// The prompt sits above the screen.
	EXPECT_EQ( PromptsOnTop(), 1 );
	pScreen->MenuStart( PLAYER_1 );
	pScreen->MenuLeft( PLAYER_1 );
	EXPECT_FALSE( pScreen->IsChosen() );
	EXPECT_EQ( Text( pScreen, "Title" ), "" );
	EXPECT_EQ( Text( pScreen, "GroupName" ), "" );
	EXPECT_EQ( GAMESTATE->m_pCurSong.Get(), nullptr );
	t.h.Frames( 60 * 4 ); // 5 s in
	EXPECT_EQ( t.h.Top(), "ScreenPrompt" );
	t.h.Frames( 60 );
	EXPECT_EQ( t.h.Top(), "ScreenPrev" );
}

// A held Left: one row a repeat at first, three once held over 5 s, four
// over 10 s; the first press moves one.
TEST( StageJukebox, Ez2MusicHeldLeft )
{
	Ez2Music t;
	ScreenEz2SelectMusic *pScreen = t.Show();
	ASSERT_NE( pScreen, nullptr );
	auto Pos = [&] { return pScreen->GetBannerWheel().GetScrollPosition(); };
	auto Moved = [&]( InputEventType type ) {
		const int iBefore = Pos();
		t.h.Press( PLAYER_1, MENU_BUTTON_LEFT, type );
		return ( iBefore - Pos() + 5 ) % 5;
	};
	EXPECT_EQ( Moved( IET_FIRST_PRESS ), 1 );
	EXPECT_EQ( Moved( IET_FAST_REPEAT ), 1 );
	std::map<int, int> aMovedAt; // seconds held -> rows on the repeat then
	for( int f = 1; f <= 60 * 12; ++f )
	{
		t.h.Frames( 1 );
		if( f % 6 == 0 )
		{
			const int iRows = Moved( IET_FAST_REPEAT );
			if( f == 60 * 4 || f == 60 * 6 || f == 60 * 11 )
				aMovedAt[f / 60] = iRows;
		}
	}
	EXPECT_EQ( aMovedAt[4], 1 );
	EXPECT_EQ( aMovedAt[6], 3 );
	EXPECT_EQ( aMovedAt[11], 4 );
	// A new first press starts over at one row.
	EXPECT_EQ( Moved( IET_FIRST_PRESS ), 1 );
}

// A song without music: the error prompt, and the screen stays. With
// preview mode 1 the first Start previews, the second chooses; the out
// transition starts 2 s later and leads to the stage screen.
TEST( StageJukebox, Ez2MusicStartPreviewAndChoose )
{
	{
		Ez2Music t;
		ScreenEz2SelectMusic *pScreen = t.Show();
		ASSERT_NE( pScreen, nullptr );
		Song *pSong = pScreen->GetBannerWheel().GetSelectedSong();
		ASSERT_NE( pSong, nullptr );
		const CStdString sMusic = pSong->m_sMusicFile;
		pSong->m_sMusicFile = "";
		t.h.Press( PLAYER_1, MENU_BUTTON_START );
		EXPECT_EQ( PromptsOnTop(), 1 );
		EXPECT_FALSE( pScreen->IsPreviewing() );
		EXPECT_FALSE( pScreen->IsChosen() );
		pSong->m_sMusicFile = sMusic;
	}
	Ez2Music t( { "ScreenEz2SelectMusic::PreviewMusicMode=1" } );
	ScreenEz2SelectMusic *pScreen = t.Show();
	ASSERT_NE( pScreen, nullptr );
	const Song *pSong = pScreen->GetBannerWheel().GetSelectedSong();
	EXPECT_EQ( GAMESTATE->m_pCurSong.Get(), pSong );
	EXPECT_EQ( Text( pScreen, "Title" ), pSong->GetDisplayMainTitle() );
	EXPECT_FALSE( Requested( "PlayMusic " + pSong->GetMusicPath() ) ) << "mode 1 previews only on Start";
	t.h.Press( PLAYER_1, MENU_BUTTON_START );
	EXPECT_TRUE( pScreen->IsPreviewing() );
	EXPECT_FALSE( pScreen->IsChosen() );
	EXPECT_TRUE( Requested( "PlayMusic " + pSong->GetMusicPath() ) );
	t.h.Press( PLAYER_1, MENU_BUTTON_START );
	EXPECT_TRUE( pScreen->IsChosen() );
	Transition *pOut = dynamic_cast<Transition *>( pScreen->GetChild( "Out" ) );
	ASSERT_NE( pOut, nullptr );
	t.h.Frames( 114 ); // 1.9 s
	EXPECT_FALSE( pOut->IsTransitioning() );
	t.h.Frames( 12 );
	EXPECT_TRUE( pOut->IsTransitioning() );
	t.h.Frames( 120 );
	EXPECT_EQ( t.h.Top(), "ScreenStage" );
	EXPECT_EQ( GAMESTATE->m_pCurSong.Get(), pSong );
}

// After the choice a Start goes to the options instead; the "Mirror" code
// shows the mirror icon with the "options" sound.
TEST( StageJukebox, Ez2MusicOptionsAndCodes )
{
	{
		Ez2Music t( { "ScreenEz2SelectMusic::PreviewMusicMode=0" } );
		ScreenEz2SelectMusic *pScreen = t.Show();
		ASSERT_NE( pScreen, nullptr );
		t.h.Press( PLAYER_1, MENU_BUTTON_START );
		ASSERT_TRUE( pScreen->IsChosen() );
		t.h.Press( PLAYER_1, MENU_BUTTON_START );
		EXPECT_TRUE( pScreen->GoesToOptions() );
		EXPECT_EQ( pScreen->GetOptionsMessage().GetState(), 1 );
		t.h.Frames( 60 * 4 );
		EXPECT_EQ( t.h.Top(), "ScreenPlayerOptions" );
	}
	Ez2Music t( { "CodeDetector::Mirror=Up,Down,Up,Down" } );
	ScreenEz2SelectMusic *pScreen = t.Show();
	ASSERT_NE( pScreen, nullptr );
	EXPECT_FALSE( pScreen->GetOptionIcon( PLAYER_1, ScreenEz2SelectMusic::ICON_MIRROR ).GetVisible() );
	t.h.Buttons( PLAYER_1, { "Up", "Down", "Up", "Down" }, MENU_BUTTON_DOWN );
	EXPECT_TRUE( pScreen->GetOptionIcon( PLAYER_1, ScreenEz2SelectMusic::ICON_MIRROR ).GetVisible() );
	EXPECT_FALSE( pScreen->GetOptionIcon( PLAYER_1, ScreenEz2SelectMusic::ICON_HIDDEN ).GetVisible() );
	const auto &v = pScreen->GetSoundsPlayed();
	EXPECT_NE( std::find( v.begin(), v.end(), "options" ), v.end() );
}

// Easier and harder codes walk the song's charts for the style, clamped at
// both ends, and the master player's level shows as "Lv.N".
TEST( StageJukebox, Ez2MusicDifficultyCodes )
{
	Ez2Music t( { "CodeDetector::Easier1=Left,Left", "CodeDetector::Harder1=Right,Right" } );
	ScreenEz2SelectMusic *pScreen = t.Show();
	ASSERT_NE( pScreen, nullptr );
	const Song *pSong = pScreen->GetBannerWheel().GetSelectedSong();
	std::vector<Steps *> vSteps;
	pSong->GetSteps( vSteps, GAMESTATE->GetCurrentStyle()->m_StepsType );
	ASSERT_GE( vSteps.size(), 2u );
	for( size_t i = 0; i < vSteps.size() + 1; ++i )
		t.h.Buttons( PLAYER_1, { "Right", "Right" }, MENU_BUTTON_RIGHT );
	const Steps *pHardest = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
	ASSERT_NE( pHardest, nullptr );
	for( const Steps *p: vSteps )
		EXPECT_LE( p->GetDifficulty(), pHardest->GetDifficulty() );
	EXPECT_EQ( GAMESTATE->m_PreferredDifficulty[PLAYER_1].Get(), pHardest->GetDifficulty() );
	EXPECT_EQ( Text( pScreen, "PumpDifficulty" ), ssprintf( "Lv.%d", pHardest->GetMeter() ) );
	EXPECT_EQ( pSong, pScreen->GetBannerWheel().GetSelectedSong() ) << "codes do not move the list";
	t.h.Buttons( PLAYER_1, { "Left", "Left" }, MENU_BUTTON_LEFT );
	EXPECT_LT( GAMESTATE->m_pCurSteps[PLAYER_1].Get()->GetDifficulty(), pHardest->GetDifficulty() );
}

// The title's Jukebox and Banner Select, chosen by a side that has not
// joined yet: its Start joins it and pays for the style. In pay mode
// without coins (spent after the title was built) the side could not join,
// so the cursor passes the Jukebox.
TEST( StageJukebox, TitleJukeboxAndBannerSelect )
{
	// Choices: GameStart, ArcadeStart, Jukebox, BannerSelect, ...
	struct Case { int iDowns, iCoins; bool bPay; int iChoice; const char *szScreen; };
	for( const Case &c: { Case{ 2, 0, false, 2, "ScreenJukebox" }, Case{ 3, 0, false, 3, "ScreenEz2SelectPlayer" },
		Case{ 2, 1, true, 2, "ScreenJukebox" }, Case{ 2, 0, true, 3, nullptr } } )
	{
		SCOPED_TRACE( ssprintf( "%d downs, %d coins%s", c.iDowns, c.iCoins, c.bPay ? ", pay" : "" ) );
		MenuHarness h( { "ScreenJukebox::Class=ScreenRecording", "ScreenEz2SelectPlayer::Class=ScreenRecording" },
			{ "CoinsPerCredit=1" } );
		if( c.bPay )
			PREFSMAN->m_CoinMode.Set( PrefsManager::COIN_MODE_PAY );
		// The title in pay mode is built only with a credit in the machine.
		GAMESTATE->m_iCoins = 1;
		h.Show( "ScreenTitleMenu", 90, false );
		ASSERT_EQ( h.Top(), "ScreenTitleMenu" );
		GAMESTATE->m_iCoins = c.iCoins;
		for( int i = 0; i < c.iDowns; ++i )
			h.Press( PLAYER_1, MENU_BUTTON_DOWN );
		EXPECT_EQ( h.TopAs<ScreenSelectMaster>()->GetSelectionIndex( PLAYER_1 ), c.iChoice );
		// Quick moves still take the cursor all the way.
		Actor *pCursor = SCREENMAN->GetTopScreen()->GetChild( "CursorPart1" );
		ASSERT_NE( pCursor, nullptr );
		EXPECT_FLOAT_EQ( pCursor->DestTweenState().pos.y, c.iChoice == 2 ? 278 : 304 );
		if( c.szScreen == nullptr )
			continue;
		h.Press( PLAYER_1, MENU_BUTTON_START );
		h.Frames( 180 );
		EXPECT_EQ( h.Top(), c.szScreen );
		if( std::string( c.szScreen ) == "ScreenJukebox" )
		{
			EXPECT_TRUE( GAMESTATE->m_bSideIsJoined[PLAYER_1] );
			ASSERT_NE( GAMESTATE->GetCurrentStyle(), nullptr );
			EXPECT_STREQ( GAMESTATE->GetCurrentStyle()->m_szName, "single" );
			EXPECT_EQ( GAMESTATE->m_PlayMode, PLAY_MODE_REGULAR );
			EXPECT_EQ( GAMESTATE->m_iCoins, 0 );
		}
	}
}
