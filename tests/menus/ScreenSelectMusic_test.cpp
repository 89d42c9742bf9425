#include "core/global.h"
#include "SelectMusicTestSupport.h"
#include "CountingFileDriver.h"
#include "songs/BannerCache.h"
#include "songs/SongLibrary.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "menus/ScreenSelectMusic.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include "widgets/OptionIconRow.h"
#include "songs/Song.h"
#include "config/PrefsManager.h"
#include "display/RageTexture.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include "sound/GameSoundManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/Profile.h"
#include "gamestate/StatsManager.h"
#include <algorithm>
#include <set>

TEST( SelectMusic, LoadsOnTheDefaultTheme )
{
	SelectMusic s;
	ASSERT_NE( s.Screen(), nullptr ) << s.h.Top();
	EXPECT_NE( GAMESTATE->m_pCurSong.Get(), nullptr );
}

// The preview waits for the wheel to rest "SampleMusicDelay" on a song, then
// asks once for that song's sample, looping, faded as "FadePreviewMusic"
// says; moving the wheel never asks for one.
TEST( SelectMusic, PreviewAfterTheWheelRests )
{
	for( const bool bFade: { true, false } )
	{
		SCOPED_TRACE( bFade ? "FadePreviewMusic" : "no fade" );
		SelectMusic s( {}, false, PLAY_MODE_REGULAR, { bFade ? "FadePreviewMusic=1" : "FadePreviewMusic=0" } );
		ASSERT_NE( s.Screen(), nullptr );
		ASSERT_TRUE( SelectSong( s, "Neon Stride" ) );
		const Song *pSong = GAMESTATE->m_pCurSong.Get();
		MenuHarness::SoundRequests().clear();
		for( int i = 0; i < 5; ++i )
		{
			s.Step( MENU_BUTTON_RIGHT );
			s.h.Frames( 1 );
		}
		for( const std::string &r: MusicRequests() )
			EXPECT_EQ( r, "StopMusic" );
		EXPECT_TRUE( SelectSong( s, "Neon Stride" ) );
		MenuHarness::SoundRequests().clear();
		s.h.Frames( 5 ); // 25 frames since the last move: under half a second
		EXPECT_TRUE( MusicRequests().empty() ) << testing::PrintToString( MusicRequests() );
		s.h.Frames( 5 + 600 ); // past the delay, then ten seconds more
		const std::string sWant = "PlayMusic " + pSong->GetMusicPath() + " start 10.000 length 12.000 loop 1 fade " +
			( bFade ? "1.500" : "0.000" ) + " align 1";
		EXPECT_EQ( MusicRequests(), std::vector<std::string>{ sWant } );
		EXPECT_EQ( s.Screen()->GetPreviewPath(), pSong->GetMusicPath() );
		EXPECT_FALSE( ScreenSelectMusic::Pending().bPreview );
		EXPECT_FALSE( ScreenSelectMusic::Pending().bBanner );
	}
}

// A memory-card song is read from the card only once chosen: on the wheel it
// previews silence and shows the "custom" banner, unless the operator turns
// on "CustomSongPreviews".
TEST( SelectMusic, CardSongPreviewsOnlyWhenAllowed )
{
	for( const bool bAllow: { false, true } )
	{
		SCOPED_TRACE( bAllow ? "CustomSongPreviews" : "no card previews" );
		SelectMusic s( {}, false, PLAY_MODE_REGULAR, { bAllow ? "CustomSongPreviews=1" : "CustomSongPreviews=0" } );
		ASSERT_NE( s.Screen(), nullptr );
		ASSERT_TRUE( SelectSong( s, "Neon Stride" ) );
		Song *pSong = const_cast<Song *>( GAMESTATE->m_pCurSong.Get() );
		pSong->m_bIsCustomSong = true;
		s.Step( MENU_BUTTON_RIGHT );
		s.h.Frames( 1 );
		s.Step( MENU_BUTTON_LEFT );
		s.h.Frames( 60 );
		ASSERT_EQ( GAMESTATE->m_pCurSong.Get(), pSong );
		EXPECT_EQ( s.Screen()->GetPreviewPath(), bAllow ? pSong->GetMusicPath() : CStdString() );
		EXPECT_EQ( SOUND->GetMusicPath(), bAllow ? pSong->GetMusicPath() : CStdString() );
		const RageTexture *pBanner = s.Screen()->GetBanner().GetLatestBanner().GetTexture();
		ASSERT_NE( pBanner, nullptr );
		EXPECT_EQ( pBanner->GetID().filename, bAllow ? pSong->GetBannerPath() : THEME->GetPathG( "Banner custom" ) );
		pSong->m_bIsCustomSong = false;
	}
}

// While the wheel moves the banner reads no file (cached copies or the old
// banner only); once it settles the song's full banner goes up and nothing
// is left pending.
TEST( SelectMusic, FullBannerOnlyOnceTheWheelSettles )
{
	SelectMusic s;
	ASSERT_NE( s.Screen(), nullptr );
	ASSERT_TRUE( SelectSong( s, "Neon Stride" ) );
	s.h.Frames( 60 );
	const Song *pSong = GAMESTATE->m_pCurSong.Get();
	ASSERT_FALSE( pSong->GetBannerPath().empty() );
	const auto Shown = [&]() {
		const RageTexture *p = s.Screen()->GetBanner().GetLatestBanner().GetTexture();
		return p ? p->GetID().filename : CStdString();
	};
	EXPECT_EQ( Shown(), pSong->GetBannerPath() );

	const int iLoaded = TEXTUREMAN->GetNumTexturesLoaded();
	for( const MenuButton mb: { MENU_BUTTON_RIGHT, MENU_BUTTON_RIGHT, MENU_BUTTON_RIGHT, MENU_BUTTON_LEFT, MENU_BUTTON_LEFT, MENU_BUTTON_LEFT } )
	{
		s.Step( mb );
		s.h.Frames( 1 );
		const Song *pPassed = GAMESTATE->m_pCurSong.Get();
		if( pPassed != nullptr && pPassed != pSong )
			EXPECT_NE( Shown(), pPassed->GetBannerPath() );
	}
	ASSERT_EQ( GAMESTATE->m_pCurSong.Get(), pSong );
	EXPECT_NE( Shown(), pSong->GetBannerPath() ) << "the full banner while moving";
	s.h.Frames( 60 );
	EXPECT_EQ( Shown(), pSong->GetBannerPath() );
	EXPECT_FALSE( ScreenSelectMusic::Pending().bBanner );
	EXPECT_GE( TEXTUREMAN->GetNumTexturesLoaded(), iLoaded + 1 );
}

// A wheel spinning under a held button reads no banner file (without the
// banner cache nothing else of the passing songs is in memory); the row it
// stops on shows its own banner once it settles.
TEST( SelectMusic, SpinningWheelReadsNoBannerFile )
{
	SelectMusic s( {}, false, PLAY_MODE_REGULAR, { "BannerCache=0" } );
	ASSERT_NE( s.Screen(), nullptr );
	MusicWheel &w = s.Screen()->GetWheel();
	s.h.Frames( 60 );
	const std::string sSongs = std::string( TREVALION_SOURCE_DIR ) + "/Songs";
	FILEMAN->Mount( "counting", sSongs, "/Songs" );
	const auto BannerReads = [] {
		std::vector<CStdString> v;
		for( const CStdString &sPath: CountingFileDriver::Opened() )
			if( sPath.Right( 7 ) == "-bn.png" )
				v.push_back( sPath );
		return v;
	};
	std::set<const Song *> apPassed;
	// The press itself moves one row at once, as a tap does; the spin
	// begins a quarter of a second later.
	s.h.Hold( PLAYER_1, MENU_BUTTON_RIGHT, true );
	s.h.Frames( 16 );
	ASSERT_TRUE( w.IsMoving() );
	CountingFileDriver::Clear();
	for( int i = 0; i < 90; ++i )
	{
		s.h.Frames( 1 );
		if( w.IsMoving() && GAMESTATE->m_pCurSong.Get() )
			apPassed.insert( GAMESTATE->m_pCurSong.Get() );
	}
	EXPECT_GE( apPassed.size(), 2u );
	EXPECT_EQ( BannerReads(), std::vector<CStdString>() );

	s.h.Hold( PLAYER_1, MENU_BUTTON_RIGHT, false );
	s.h.Frames( 60 );
	EXPECT_FALSE( w.IsMoving() );
	if( const Song *pSong = w.GetSelectedSong() )
	{
		const RageTexture *p = s.Screen()->GetBanner().GetLatestBanner().GetTexture();
		EXPECT_EQ( p ? p->GetID().filename : CStdString(), pSong->GetBannerPath() );
	}
	FILEMAN->Unmount( "counting", sSongs, "/Songs" );
}

// Preferred Challenge on a song up to Hard: Hard is chosen, the preference
// stays; Select+Right past the hardest does nothing and plays nothing,
// Select+Left goes to Medium with the "easier" sound.
TEST( SelectMusic, ClosestDifficultyAndSelectChanges )
{
	SelectMusic s;
	ASSERT_NE( s.Screen(), nullptr );
	GAMESTATE->m_PreferredDifficulty[PLAYER_1].Set( DIFFICULTY_CHALLENGE );
	ASSERT_TRUE( SelectSong( s, "Neon Stride" ) );
	s.h.Frames( 40 );
	ASSERT_NE( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), nullptr );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get()->GetDifficulty(), DIFFICULTY_HARD );
	EXPECT_EQ( GAMESTATE->m_PreferredDifficulty[PLAYER_1].Get(), DIFFICULTY_CHALLENGE );

	const std::vector<CStdString> &vSounds = s.Screen()->GetSoundsPlayed();
	s.h.Hold( PLAYER_1, MENU_BUTTON_SELECT, true );
	EXPECT_EQ( vSounds, std::vector<CStdString>{ "select down" } );
	s.h.Hold( PLAYER_1, MENU_BUTTON_RIGHT, true );
	s.h.Hold( PLAYER_1, MENU_BUTTON_RIGHT, false );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get()->GetDifficulty(), DIFFICULTY_HARD );
	EXPECT_EQ( vSounds, std::vector<CStdString>{ "select down" } );
	s.h.Hold( PLAYER_1, MENU_BUTTON_LEFT, true );
	s.h.Hold( PLAYER_1, MENU_BUTTON_LEFT, false );
	s.h.Hold( PLAYER_1, MENU_BUTTON_SELECT, false );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get()->GetDifficulty(), DIFFICULTY_MEDIUM );
	EXPECT_EQ( GAMESTATE->m_PreferredDifficulty[PLAYER_1].Get(), DIFFICULTY_MEDIUM );
	EXPECT_EQ( vSounds, ( std::vector<CStdString>{ "select down", "difficulty easier" } ) );
	s.h.Frames( 30 );
	Song *pSong = s.Screen()->GetWheel().GetSelectedSong();
	ASSERT_NE( pSong, nullptr );
	EXPECT_EQ( pSong->GetDisplayMainTitle(), "Neon Stride" ); // the wheel did not move
}

// Start on a song goes on to the next screen and stops the music; Back goes
// to the previous screen.
TEST( SelectMusic, StartAndBack )
{
	{
		SelectMusic s;
		ASSERT_NE( s.Screen(), nullptr );
		ASSERT_TRUE( SelectSong( s, "Neon Stride" ) );
		s.h.Frames( 40 );
		s.h.Press( PLAYER_1, MENU_BUTTON_START );
		s.h.Press( PLAYER_1, MENU_BUTTON_START, IET_RELEASE );
		EXPECT_TRUE( s.Screen()->IsChoiceMade() );
		s.h.Frames( 240 );
		EXPECT_EQ( s.h.Top(), "SNext" );
		SOUND->Flush();
		EXPECT_EQ( SOUND->GetMusicPath(), "" );
		ASSERT_NE( GAMESTATE->m_pCurSong.Get(), nullptr );
		EXPECT_EQ( GAMESTATE->m_pCurSong.Get()->GetDisplayMainTitle(), "Neon Stride" );
	}
	{
		SelectMusic s;
		ASSERT_NE( s.Screen(), nullptr );
		s.h.Press( PLAYER_1, MENU_BUTTON_BACK, IET_SLOW_REPEAT ); // a held Back, as delayed back needs
		s.h.Frames( 240 );
		EXPECT_EQ( s.h.Top(), "SPrev" );
	}
}

// The menu timer running out on a section row: a random pick that ends in
// a choice, or with "DoRouletteOnMenuTimer" the roulette; either way the
// timer runs 15 seconds again.
TEST( SelectMusic, MenuTimerOnASectionRow )
{
	for( bool bRoulette: { false, true } )
	{
		SelectMusic s( { std::string( "ScreenSelectMusic::DoRouletteOnMenuTimer=" ) + ( bRoulette ? "1" : "0" ) }, false,
			PLAY_MODE_REGULAR, { "MenuTimer=1" } );
		ASSERT_NE( s.Screen(), nullptr );
		MusicWheel &w = s.Screen()->GetWheel();
		for( int i = 0; i < 10 && w.GetSelectedType() != TYPE_SECTION; ++i )
		{
			s.Step( MENU_BUTTON_LEFT );
			s.h.Frames( 20 );
		}
		ASSERT_EQ( w.GetSelectedType(), TYPE_SECTION );
		MenuElementSeams::Timer *pTimer = s.Screen()->GetMenuTimer();
		ASSERT_NE( pTimer, nullptr );
		SCREENMAN->SendMessageToTopScreen( SM_MenuTimerExpired );
		EXPECT_FLOAT_EQ( pTimer->GetSeconds(), 15 ) << bRoulette;
		if( bRoulette )
		{
			EXPECT_TRUE( w.IsRouletting() );
			EXPECT_FALSE( s.Screen()->IsChoiceMade() );
			continue;
		}
		// The random pick lands at once and is chosen.
		EXPECT_TRUE( s.Screen()->IsChoiceMade() );
		s.h.Frames( 240 );
		EXPECT_EQ( s.h.Top(), "SNext" );
		EXPECT_NE( GAMESTATE->m_pCurSong.Get(), nullptr );
	}
}

// The statistics widgets follow the selection: the radar shows the chosen
// chart, the difficulty list lists the song's charts with the cursor on it,
// and the pane (with "ShowPanes") prints its note count.
TEST( SelectMusic, StatsWidgetsFollowTheChosenChart )
{
	SelectMusic s( { "ScreenSelectMusic::ShowPanes=1", "ScreenSelectMusic::ShowGraph=1" } );
	ASSERT_NE( s.Screen(), nullptr ) << s.h.Top();
	ASSERT_TRUE( SelectSong( s, "Neon Stride" ) );
	const Steps *pSteps = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
	ASSERT_NE( pSteps, nullptr );
	const ScreenSelectMusic &scr = *s.Screen();
	EXPECT_TRUE( scr.GetRadar().GetValueMap().IsShown( PLAYER_1 ) );
	const DifficultyList &list = scr.GetDifficultyList();
	ASSERT_EQ( list.GetRows().size(), scr.GetStepsList().size() );
	EXPECT_EQ( list.GetRows()[list.GetCurrentRowIndex( PLAYER_1 )].m_Steps, pSteps );
	EXPECT_EQ( scr.GetPane( PLAYER_1 ).GetText( SONG_NUM_STEPS ).GetText(),
		ssprintf( "%.0f", pSteps->GetOriginal()->GetRadarValues()[RADAR_TAPS] ) );
	EXPECT_TRUE( scr.GetGraph().IsMountainShown( RADAR_STREAM ) );
}

namespace
{
// Counts the broadcasts of one message while it lives.
struct MessageCounter: IMessageSubscriber
{
	CStdString m_sMessage;
	int &m_iCount;
	MessageCounter( const CStdString &sMessage, int &iCount ): m_sMessage( sMessage ), m_iCount( iCount ) { MESSAGEMAN->Subscribe( this, sMessage ); }
	~MessageCounter() override { MESSAGEMAN->Unsubscribe( this, m_sMessage ); }
	void HandleMessage( const CStdString & ) override { ++m_iCount; }
};

}

// Held buttons come from the input mapper: one side holding Left moves the
// wheel on; the other side holding Right as well stops it.
TEST( SelectMusic, OppositeHeldDirectionsStopTheWheel )
{
	SelectMusic s( {}, true );
	ASSERT_NE( s.Screen(), nullptr );
	MusicWheel &w = s.Screen()->GetWheel();
	s.h.Hold( PLAYER_1, MENU_BUTTON_LEFT, true );
	s.h.Frames( 40 );
	EXPECT_TRUE( w.IsMoving() );
	s.h.Hold( PLAYER_2, MENU_BUTTON_RIGHT, true );
	s.h.Frames( 40 );
	EXPECT_FALSE( w.IsMoving() );
	s.h.Hold( PLAYER_2, MENU_BUTTON_RIGHT, false );
	s.h.Hold( PLAYER_1, MENU_BUTTON_LEFT, false );

	// A direction let go starts the repeat of one still held anew.
	s.h.Hold( PLAYER_1, MENU_BUTTON_RIGHT, true );
	INPUTFILTER->Update( 1.0f );
	EXPECT_GT( INPUTMAPPER->GetSecsHeld( MenuInput( PLAYER_1, MENU_BUTTON_RIGHT ) ), 0.5f );
	s.h.Hold( PLAYER_2, MENU_BUTTON_LEFT, true );
	s.h.Hold( PLAYER_2, MENU_BUTTON_LEFT, false );
	EXPECT_LT( INPUTMAPPER->GetSecsHeld( MenuInput( PLAYER_1, MENU_BUTTON_RIGHT ) ), 0.5f );
	s.h.Hold( PLAYER_1, MENU_BUTTON_RIGHT, false );
}

// With the options prompt, Start held on from the choice repeats too early
// to count and leaves to the next screen, stopping the music; a fresh press
// while the prompt shows goes to the options screen and keeps the music.
TEST( SelectMusic, HeldStartIsNoOptionsChoiceButAFreshOneIs )
{
	for( const bool bFresh: { false, true } )
	{
		SCOPED_TRACE( bFresh ? "fresh press at 0.3 s" : "held 0.4 s" );
		SelectMusic s( { "ScreenSelectMusic::OptionsMenuAvailable=1", "ScreenSelectMusic::ShowOptionsMessageSeconds=1" } );
		ASSERT_NE( s.Screen(), nullptr );
		ASSERT_TRUE( SelectSong( s, "Neon Stride" ) );
		s.h.Frames( 40 );
		SOUND->Flush();
		ASSERT_NE( SOUND->GetMusicPath(), "" );
		s.h.Hold( PLAYER_1, MENU_BUTTON_START, true );
		ASSERT_TRUE( s.Screen()->IsChoiceMade() );
		for( int f = 0; f < 24; f += 6 )
		{
			s.h.Frames( 6 );
			if( bFresh && f == 12 )
			{
				s.h.Hold( PLAYER_1, MENU_BUTTON_START, false );
				s.h.Hold( PLAYER_1, MENU_BUTTON_START, true );
			}
			else
				s.h.Press( PLAYER_1, MENU_BUTTON_START, IET_FAST_REPEAT );
		}
		s.h.Hold( PLAYER_1, MENU_BUTTON_START, false );
		EXPECT_EQ( s.Screen()->IsOptionsChosen(), bFresh );
		s.h.Frames( 300 );
		EXPECT_EQ( s.h.Top(), bFresh ? "SOptions" : "SNext" );
		SOUND->Flush();
		EXPECT_EQ( SOUND->GetMusicPath() != "", bFresh ) << SOUND->GetMusicPath();
	}
}

// Tweened off at once, the options message starts its own Off early enough
// to end with the screen's out-tween: a longer Off leaves sooner.
TEST( SelectMusic, OptionsMessageOffEndsWithTheOutTween )
{
	int aiFrames[2];
	for( const int i: { 0, 1 } )
	{
		SelectMusic s( { "ScreenSelectMusic::OptionsMenuAvailable=1", "ScreenSelectMusic::ShowOptionsMessageSeconds=5",
			"ScreenSelectMusic::TweenOptionsMessageOffImmediately=1",
			i == 0 ? "ScreenSelectMusic::OptionsMessageOffCommand=diffusealpha,0" : "ScreenSelectMusic::OptionsMessageOffCommand=linear,1;diffusealpha,0" } );
		ASSERT_NE( s.Screen(), nullptr );
		ASSERT_TRUE( SelectSong( s, "Neon Stride" ) );
		s.h.Frames( 40 );
		s.h.Hold( PLAYER_1, MENU_BUTTON_START, true );
		s.h.Hold( PLAYER_1, MENU_BUTTON_START, false );
		ASSERT_TRUE( s.Screen()->IsChoiceMade() );
		s.h.Hold( PLAYER_1, MENU_BUTTON_START, true );
		s.h.Hold( PLAYER_1, MENU_BUTTON_START, false );
		ASSERT_TRUE( s.Screen()->IsOptionsChosen() );
		aiFrames[i] = 0;
		while( s.h.Top() != "SOptions" && aiFrames[i] < 600 )
		{
			s.h.Frames( 1 );
			++aiFrames[i];
		}
	}
	EXPECT_LT( aiFrames[0], 600 );
	EXPECT_LT( aiFrames[1], aiFrames[0] ) << aiFrames[1] << " frames against " << aiFrames[0];
}

// A late join in pay mode takes coins only when there are enough, on a first
// press or a repeat alike; it then plays in the current game's "versus"
// style with the other side's steps.
TEST( SelectMusic, LateJoinNeedsTheCoinsAndTakesTheGamesVersusStyle )
{
	for( const char *szGame: { "dance", "pump" } )
	{
		SCOPED_TRACE( szGame );
		SelectMusic s;
		ASSERT_NE( s.Screen(), nullptr );
		const Game *pGame = GameManager::StringToGame( szGame );
		ASSERT_NE( pGame, nullptr );
		GAMESTATE->m_pCurGame = pGame;
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( pGame, "single" ) );
		PREFSMAN->m_bLateJoin.Set( true );
		PREFSMAN->m_CoinMode.Set( PrefsManager::COIN_MODE_PAY );
		PREFSMAN->m_iCoinsPerCredit.Set( 2 );
		GAMESTATE->m_iCoins = 1;
		int iJoined = 0, iCreditText = 0;
		MessageCounter joined( "PlayerJoined", iJoined );
		MessageCounter credits( "RefreshCreditText", iCreditText );
		s.h.Press( PLAYER_2, MENU_BUTTON_START );
		s.h.Press( PLAYER_2, MENU_BUTTON_START, IET_SLOW_REPEAT );
		EXPECT_FALSE( GAMESTATE->m_bSideIsJoined[PLAYER_2] );
		EXPECT_EQ( GAMESTATE->m_iCoins, 1 );
		EXPECT_EQ( iJoined, 0 );
		EXPECT_EQ( iCreditText, 0 );

		GAMESTATE->m_iCoins = 3;
		s.h.Press( PLAYER_2, MENU_BUTTON_START );
		EXPECT_TRUE( GAMESTATE->m_bSideIsJoined[PLAYER_2] );
		EXPECT_EQ( GAMESTATE->m_iCoins, 1 );
		EXPECT_EQ( iJoined, 1 );
		EXPECT_GE( iCreditText, 1 ); // the credits now name the joined side
		EXPECT_EQ( GAMESTATE->GetCurrentStyle(), GameManager::GameAndStringToStyle( pGame, "versus" ) );
		ASSERT_NE( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), nullptr );
		EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_2].Get(), GAMESTATE->m_pCurSteps[PLAYER_1].Get() );
		s.h.Frames( 30 ); // the joiner's elements draw and follow the wheel
		s.h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
		s.h.Frames( 30 );
		PREFSMAN->m_CoinMode.Set( PrefsManager::COIN_MODE_HOME );
	}
}

// Each player's modifiers show in a row of option icons, refreshed when a
// code changes them.
TEST( SelectMusic, OptionIconsFollowTheOptionCodes )
{
	SelectMusic s;
	ASSERT_NE( s.Screen(), nullptr );
	const OptionIconRow *pRow = dynamic_cast<const OptionIconRow *>( s.Screen()->GetChild( "OptionIconsP1" ) );
	ASSERT_NE( pRow, nullptr );
	EXPECT_EQ( s.Screen()->GetChild( "OptionIconsP2" ), nullptr );
	const auto Shown = [&]() {
		CStdString sAll;
		for( int i = 0; i < OptionIconRow::NUM_OPTION_ICONS; ++i )
			sAll += pRow->GetIcon( i ).GetText().GetText() + "|";
		sAll.MakeUpper();
		return sAll;
	};
	EXPECT_EQ( Shown().find( "MIRROR" ), std::string::npos ) << Shown();
	s.h.Buttons( PLAYER_1, { "Up", "Left", "Right", "Left", "Up" }, MENU_BUTTON_UP );
	ASSERT_EQ( s.Screen()->GetSoundsPlayed(), std::vector<CStdString>{ "options" } );
	EXPECT_NE( Shown().find( "MIRROR" ), std::string::npos ) << Shown();
}

// F9 flips the native-language preference and rebuilds the rows; other
// press types of F9 do nothing.
TEST( SelectMusic, F9TogglesNativeLanguage )
{
	SelectMusic s;
	ASSERT_NE( s.Screen(), nullptr );
	const bool bBefore = PREFSMAN->m_bShowNativeLanguage;
	DeviceInput f9( DEVICE_KEYBOARD, (DeviceButton) 141 );
	s.Screen()->Input( f9, IET_FIRST_PRESS, GameInput(), MenuInput(), StyleInput() );
	EXPECT_NE( (bool) PREFSMAN->m_bShowNativeLanguage, bBefore );
	s.Screen()->Input( f9, IET_SLOW_REPEAT, GameInput(), MenuInput(), StyleInput() );
	EXPECT_NE( (bool) PREFSMAN->m_bShowNativeLanguage, bBefore );
	PREFSMAN->m_bShowNativeLanguage.Set( bBefore );
}

// In Rave difficulties are locked: one player's change moves both.
TEST( SelectMusic, RaveDifficultyChangeMovesBothPlayers )
{
	SelectMusic s( {}, true, PLAY_MODE_RAVE );
	ASSERT_NE( s.Screen(), nullptr );
	ASSERT_TRUE( SelectSong( s, "Neon Stride" ) );
	s.Screen()->ChangeDifficulty( PLAYER_1, -1 );
	ASSERT_NE( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), nullptr );
	EXPECT_EQ( s.Screen()->GetSelectedIndex( PLAYER_2 ), s.Screen()->GetSelectedIndex( PLAYER_1 ) );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_2].Get(), GAMESTATE->m_pCurSteps[PLAYER_1].Get() );
	EXPECT_EQ( GAMESTATE->m_PreferredDifficulty[PLAYER_2].Get(), GAMESTATE->m_PreferredDifficulty[PLAYER_1].Get() );
}

// The announcer after a choice: a song played this game, one the machine
// never played, a played one at meter 10, any other.
TEST( SelectMusic, ChoiceComments )
{
	enum Played { NEVER, THIS_GAME, BEFORE, BEFORE_HARD };
	const struct { Played played; const char *szComment; } cases[] = {
		{ THIS_GAME, "select music comment repeat" },
		{ NEVER, "select music comment new" },
		{ BEFORE_HARD, "select music comment hard" },
		{ BEFORE, "select music comment general" },
	};
	for( const auto &c: cases )
	{
		SCOPED_TRACE( c.szComment );
		SelectMusic s;
		ASSERT_NE( s.Screen(), nullptr );
		ASSERT_TRUE( SelectSong( s, "Neon Stride" ) );
		Song *pSong = GAMESTATE->m_pCurSong.Get();
		Steps *pSteps = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
		ASSERT_NE( pSteps, nullptr );
		const int iMeter = pSteps->GetMeter();
		if( c.played != NEVER )
			PROFILEMAN->GetMachineProfile()->IncrementStepsPlayCount( pSong, pSteps );
		if( c.played == THIS_GAME )
		{
			StageStats ss;
			ss.vpPlayedSongs.push_back( pSong );
			STATSMAN->m_vPlayedStageStats.push_back( ss );
		}
		if( c.played == BEFORE_HARD )
			pSteps->SetMeter( 10 );
		s.h.Press( PLAYER_1, MENU_BUTTON_START );
		EXPECT_EQ( s.Screen()->GetLastAnnouncerComment(), c.szComment );
		EXPECT_NE( std::find( MenuHarness::SoundRequests().begin(), MenuHarness::SoundRequests().end(),
			std::string( "PlayOnceFromAnnouncer " ) + c.szComment ), MenuHarness::SoundRequests().end() );
		pSteps->SetMeter( iMeter );
	}
}

// Without a style or a play mode the screen refuses to start, naming what
// the theme must set.
TEST( SelectMusicDeathTest, NoStyleOrPlayMode )
{
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_DEATH( {
		MenuHarness h( Metrics() );
		GAMESTATE->JoinPlayer( PLAYER_1 );
		GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
		h.Show( "ScreenSelectMusic" );
	}, "The Style has not been set.  A theme must set the Style before loading ScreenSelectMusic." );
	EXPECT_DEATH( {
		MenuHarness h( Metrics() );
		GAMESTATE->JoinPlayer( PLAYER_1 );
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
		h.Show( "ScreenSelectMusic" );
	}, "The PlayMode has not been set.  A theme must set the PlayMode before loading ScreenSelectMusic." );
}

// In screen test mode the screen sets up a game of its own: regular play in
// the default game's versus style, P1 joined and the master player.
TEST( SelectMusic, ScreenTestModeSetsUpItsOwnGame )
{
	MenuHarness h( Metrics(), { "ScreenTestMode=1" } );
	h.Show( "ScreenSelectMusic" );
	ASSERT_NE( h.TopAs<ScreenSelectMusic>(), nullptr ) << h.Top();
	ASSERT_NE( GAMESTATE->m_pCurStyle.Get(), nullptr );
	EXPECT_STREQ( GAMESTATE->m_pCurStyle.Get()->m_szName, "versus" );
	EXPECT_EQ( GAMESTATE->m_PlayMode, PLAY_MODE_REGULAR );
	EXPECT_TRUE( GAMESTATE->IsHumanPlayer( PLAYER_1 ) );
	EXPECT_EQ( GAMESTATE->m_MasterPlayerNumber, PLAYER_1 );
}

// Banners cached for loading on demand are in memory while the screen is,
// and freed once it is gone.
TEST( SelectMusic, HoldsTheOnDemandBannersWhileShown )
{
	SelectMusic s( {}, false, PLAY_MODE_REGULAR, { "BannerCache=2" } );
	ASSERT_NE( s.Screen(), nullptr );
	CStdString sBanner;
	for( const Song *p: SongLibrary::Get().GetAllSongs() )
		if( p->HasBanner() )
			sBanner = p->GetBannerPath();
	ASSERT_FALSE( sBanner.empty() );
	EXPECT_NE( BANNERCACHE->GetCachedImage( sBanner ), nullptr );
	SCREENMAN->SetNewScreen( "SPrev" );
	s.h.Frames( 5 );
	EXPECT_EQ( BANNERCACHE->GetCachedImage( sBanner ), nullptr );
}
