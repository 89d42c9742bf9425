#include "core/global.h"
#include "MenuScreenHarness.h"
#include "RecordingSoundDriver.h"
#include "actors/BitmapText.h"
#include "charts/Game.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "display/RageTextureManager.h"
#include "menus/ScreenSelectMaster.h"
#include "menus/ScreenSelectStyle.h"
#include "menus/ScreenTitleMenu.h"
#include <algorithm>

namespace
{
// A shared menu of three choices named a, b and c, leading to recording
// screens S1, S2 (and, with no screen, staying).
std::vector<std::string> Menu( const std::vector<std::string> &asExtra = {} )
{
	std::vector<std::string> v = { "ScreenM::Class=ScreenSelectMaster", "ScreenM::Fallback=ScreenSelectMaster",
		"ScreenM::ChoiceNames=a,,b,c", "ScreenM::Choicea=screen,S1", "ScreenM::Choiceb=screen,S2",
		"ScreenM::Choicec=name,c", "ScreenM::NextScreen1=N1", "ScreenM::NextScreen2=N2",
		"S1::Class=ScreenRecording", "S2::Class=ScreenRecording", "N1::Class=ScreenRecording" };
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}
}

TEST( ChoiceScreens, ChoicesSkipEmptyNamesAndKeepTheirIndex )
{
	MenuHarness h( Menu() );
	h.Show( "ScreenM" );
	ScreenSelectMaster *p = h.TopAs<ScreenSelectMaster>();
	ASSERT_NE( p, nullptr );
	ASSERT_EQ( p->GetChoices().size(), 3u );
	EXPECT_EQ( p->GetChoices()[0].m_sName, "a" );
	EXPECT_EQ( p->GetChoices()[1].m_sName, "b" );
	EXPECT_EQ( p->GetChoices()[1].m_iIndex, 1 );
	EXPECT_EQ( p->GetChoices()[1].m_sScreen, "S2" );
}

TEST( ChoiceScreensDeathTest, NoChoicesIsFatal )
{
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_DEATH( {
		MenuHarness h( { "ScreenM::Class=ScreenSelectMaster", "ScreenM::Fallback=ScreenSelectMaster", "ScreenM::ChoiceNames=" } );
		h.Show( "ScreenM" );
	}, "Screen \"ScreenM\" does not set any choices" );
}

// The next-choice table: defaults clamp or wrap, the theme's entries win,
// bad entries only warn.
TEST( ChoiceScreens, NextChoiceTable )
{
	{
		// A blank after the numbers is no error.
		MenuHarness h( Menu( { "ScreenM::OptionOrderRight=1:3,3:1,0:2,2:1 ,x" } ) );
		LogCapture log;
		h.Show( "ScreenM" );
		EXPECT_EQ( log.Count( "ScreenM::OptionOrderRight out of range" ), 1 );
		EXPECT_EQ( log.Count( "ScreenM::OptionOrderRight parse error" ), 1 );
		ScreenSelectMaster *p = h.TopAs<ScreenSelectMaster>();
		ASSERT_NE( p, nullptr );
		EXPECT_EQ( p->GetNextChoice( MENU_DIR_RIGHT, 0 ), 2 );
		EXPECT_EQ( p->GetNextChoice( MENU_DIR_RIGHT, 2 ), 0 );
		EXPECT_EQ( p->GetNextChoice( MENU_DIR_RIGHT, 1 ), 0 );
		EXPECT_EQ( p->GetNextChoice( MENU_DIR_UP, 0 ), 0 );  // clamped
		EXPECT_EQ( p->GetNextChoice( MENU_DIR_AUTO, 2 ), 0 ); // Auto always wraps
	}
	{
		MenuHarness h( Menu( { "ScreenM::WrapCursor=1" } ) );
		h.Show( "ScreenM" );
		ScreenSelectMaster *p = h.TopAs<ScreenSelectMaster>();
		ASSERT_NE( p, nullptr );
		EXPECT_EQ( p->GetNextChoice( MENU_DIR_UP, 0 ), 2 );
	}
}

// Up on the first choice: nothing without wrapping, the last choice with it.
TEST( ChoiceScreens, WrapCursor )
{
	for( bool bWrap: { false, true } )
	{
		MenuHarness h( Menu( { bWrap ? "ScreenM::WrapCursor=1" : "ScreenM::WrapCursor=0" } ) );
		h.Show( "ScreenM" );
		MessageRecorder rec( { "MenuUpP1" } );
		h.Press( PLAYER_1, MENU_BUTTON_UP );
		ScreenSelectMaster *p = h.TopAs<ScreenSelectMaster>();
		ASSERT_NE( p, nullptr );
		EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), bWrap ? 2 : 0 );
		EXPECT_EQ( rec.m_asReceived.size(), bWrap ? 1u : 0u );
	}
}

// Start on a choice naming a screen goes there after the out transition; a
// choice without one is applied at once and the menu stays.
TEST( ChoiceScreens, StartGoesToTheChosenScreenOrStays )
{
	{
		// The shared cursor's "Choose" plays once, in the second player's part.
		MenuHarness h( Menu( { "ScreenM::NumCursorParts=1", "ScreenM::CursorPart1ChooseCommand=queuemessage,ChooseSeen" } ) );
		h.Show( "ScreenM" );
		h.Press( PLAYER_1, MENU_BUTTON_DOWN );
		MessageRecorder rec( { "MadeChoiceP1", "MadeChoiceP2", "ChooseSeen" } );
		h.Press( PLAYER_1, MENU_BUTTON_START );
		h.Frames( 2 );
		EXPECT_EQ( rec.m_asReceived, ( std::vector<std::string>{ "MadeChoiceP1", "MadeChoiceP2", "ChooseSeen" } ) );
		h.Frames( 120 );
		EXPECT_EQ( h.Top(), "S2" );
	}
	{
		MenuHarness h( Menu( { "ScreenM::DefaultChoice=c" } ) );
		h.Show( "ScreenM" );
		h.Press( PLAYER_1, MENU_BUTTON_START );
		h.Frames( 120 );
		EXPECT_EQ( h.Top(), "ScreenM" );
		EXPECT_FALSE( h.TopAs<ScreenSelectMaster>()->HasChosen( PLAYER_1 ) );
	}
}

// No chosen command names a screen, nobody is master: player 1's choice
// picks NextScreen1.
TEST( ChoiceScreens, NoScreenNamedUsesPlayerOnesNextScreen )
{
	MenuHarness h( Menu( { "ScreenM::Choicea=name,a", "ScreenM::Choiceb=name,b" } ) );
	h.Show( "ScreenM" );
	GAMESTATE->m_MasterPlayerNumber = PLAYER_INVALID;
	SCREENMAN->SendMessageToTopScreen( SM_ToNextScreen );
	h.Frames( 2 );
	EXPECT_EQ( h.Top(), "N1" );
}

TEST( ChoiceScreens, TitleTexts )
{
	EXPECT_EQ( ScreenTitleMenu::GetMaxStagesText( 1, "stage", false ), "1 stage max" );
	EXPECT_EQ( ScreenTitleMenu::GetMaxStagesText( 3, "stage", false ), "3 stages max" );
	EXPECT_EQ( ScreenTitleMenu::GetMaxStagesText( 3, "stage", true ), "event mode" );
	EXPECT_EQ( ScreenTitleMenu::GetLifeDifficulty( 1.0f ), 4 );
	EXPECT_EQ( ScreenTitleMenu::GetLifeDifficulty( 1.5f ), 2 );
}

TEST( ChoiceScreens, TitlePayModeWithoutCreditGoesBack )
{
	MenuHarness h( {}, { "CoinMode=1", "CoinsPerCredit=1" } );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	LogCapture log;
	h.Show( "ScreenTitleMenu", 3, false );
	EXPECT_EQ( h.Top(), "ScreenHarnessIdle" );
	EXPECT_EQ( log.Count( "Checkpoint 1: back to initial screen." ), 1 );
	// Not reset: the side stays joined.
	EXPECT_TRUE( GAMESTATE->m_bSideIsJoined[PLAYER_1] );
}

// A choice screen in pay mode: a Start without a credit, nobody joined,
// does nothing (it used to ask for the screen ""); with one it joins and
// leads on.
TEST( ChoiceScreens, PayModeStartWaitsForACredit )
{
	MenuHarness h( { "ScreenInit::ChoiceStart=screen,S1", "S1::Class=ScreenRecording" }, { "CoinMode=1", "CoinsPerCredit=1" } );
	LogCapture log;
	h.Show( "ScreenInit", 60, false );
	h.Press( PLAYER_1, MENU_BUTTON_START );
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "ScreenInit" );
	EXPECT_FALSE( log.Has( "empty Screen Name" ) ) << log.Text();
	GAMESTATE->m_iCoins = 1;
	h.Press( PLAYER_1, MENU_BUTTON_START );
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "S1" );
	EXPECT_TRUE( GAMESTATE->m_bSideIsJoined[PLAYER_1] );
	EXPECT_EQ( GAMESTATE->m_iCoins, 0 );
}

// The default theme: the title's Start joins, the next Start leads to the
// style choice.
TEST( ChoiceScreens, DefaultTitleLeadsToStyle )
{
	MenuHarness h( { "ScreenSelectMusic::Class=ScreenRecording" } );
	h.Show( "ScreenTitleMenu", 60 );
	EXPECT_EQ( h.Top(), "ScreenTitleMenu" );
	h.Press( PLAYER_1, MENU_BUTTON_START );
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "ScreenSelectStyle" );
}

// The clock follows the frames: the idle timeout fires its seconds after the
// last input, any press type counts, and never in pay mode.
TEST( ChoiceScreens, IdleTimeout )
{
	const std::vector<std::string> asIdle = { "ScreenM::IdleTimeoutSeconds=2", "ScreenM::IdleTimeoutScreen=S1" };
	{
		MenuHarness h( Menu( asIdle ) );
		h.Show( "ScreenM", 100 );
		h.Press( PLAYER_1, MENU_BUTTON_SELECT, IET_RELEASE );
		h.Frames( 115 );
		EXPECT_EQ( h.Top(), "ScreenM" );
		h.Frames( 10 );
		EXPECT_EQ( h.Top(), "S1" );
	}
	{
		MenuHarness h( Menu( asIdle ) );
		SCREENMAN->SetNewScreen( "ScreenM" );
		h.Frames( 118 );
		EXPECT_EQ( h.Top(), "ScreenM" );
		h.Frames( 4 );
		EXPECT_EQ( h.Top(), "S1" );
	}
	{
		MenuHarness h( Menu( { "ScreenM::IdleTimeoutSeconds=2", "ScreenM::IdleTimeoutScreen=S1", "ScreenM::IdleCommentSeconds=1" } ),
			{ "CoinMode=1" } );
		h.Show( "ScreenM", 300 );
		EXPECT_EQ( h.Top(), "ScreenM" );
		EXPECT_GE( std::count( h.SoundRequests().begin(), h.SoundRequests().end(), "PlayOnceFromAnnouncer ScreenM IdleComment" ), 2 );
	}
}

// The input lock (the screen's tween time, or an overridden 0) and the in
// transition end together: the first press after both is taken, none before.
TEST( ChoiceScreens, InitialLockAndInTransition )
{
	for( bool bZero: { false, true } )
	{
		MenuHarness h( Menu( bZero ? std::vector<std::string>{ "ScreenM::OverrideLockInputSeconds=1", "ScreenM::LockInputSeconds=0" } :
			std::vector<std::string>{} ) );
		SCREENMAN->SetNewScreen( "ScreenM" );
		h.Frames( 1 );
		GAMESTATE->JoinPlayer( PLAYER_1 );
		ScreenSelectMaster *p = h.TopAs<ScreenSelectMaster>();
		ASSERT_NE( p, nullptr );
		int iFrames = 1;
		while( p->GetSelectionIndex( PLAYER_1 ) == 0 && iFrames < 60 )
		{
			h.Press( PLAYER_1, MENU_BUTTON_DOWN );
			h.Frames( 1 );
			++iFrames;
		}
		// The default in transition lasts 0.3 s (18 frames after the first);
		// it ends, and sends its message, two frames after its tweens.
		EXPECT_EQ( iFrames, 22 ) << bZero;
	}
}

// A lock of 0 is kept until the first update: a move before it is ignored,
// one after it taken (given to the screen itself, past the in transition).
TEST( ChoiceScreens, InitialLockZero )
{
	MenuHarness h( Menu( { "ScreenM::OverrideLockInputSeconds=1", "ScreenM::LockInputSeconds=0" } ) );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	SCREENMAN->SetNewScreen( "ScreenM" );
	ScreenSelectMaster *p = h.TopAs<ScreenSelectMaster>();
	ASSERT_NE( p, nullptr );
	EXPECT_GT( p->GetInputLock(), 0 );
	p->MenuDown( PLAYER_1, IET_FIRST_PRESS );
	EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 0 );
	// The updates right after a load run with no time (the screen manager
	// zeroes them); the first one with time clears the lock.
	h.Frames( 1 );
	EXPECT_GT( p->GetInputLock(), 0 );
	int iFrames = 1;
	while( p->GetInputLock() > 0 && iFrames < 10 )
	{
		h.Frames( 1 );
		++iFrames;
	}
	EXPECT_LE( iFrames, 3 );
	p->MenuDown( PLAYER_1, IET_FIRST_PRESS );
	EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 1 );
}

// A side not taking part reaches no button; its Start is used up joining.
TEST( ChoiceScreens, DisabledPlayerInput )
{
	MenuHarness h( Menu() );
	h.Show( "ScreenM" );
	ScreenSelectMaster *p = h.TopAs<ScreenSelectMaster>();
	ASSERT_NE( p, nullptr );
	h.Press( PLAYER_2, MENU_BUTTON_DOWN );
	EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 0 );
	h.Press( PLAYER_2, MENU_BUTTON_START );
	EXPECT_TRUE( GAMESTATE->m_bSideIsJoined[PLAYER_2] );
	EXPECT_FALSE( p->HasChosen( PLAYER_2 ) );
	h.Press( PLAYER_2, MENU_BUTTON_DOWN );
	EXPECT_EQ( p->GetSelectionIndex( PLAYER_2 ), 1 );
}

// Unplayable choices (a two-side style with one side joined) are stepped
// over; with no playable choice at all nothing moves or starts.
TEST( ChoiceScreens, UnplayableChoices )
{
	{
		MenuHarness h( Menu( { "ScreenM::Choiceb=style,versus", "ScreenM::Choicec=style,versus" } ) );
		h.Show( "ScreenM" );
		ScreenSelectMaster *p = h.TopAs<ScreenSelectMaster>();
		ASSERT_NE( p, nullptr );
		MessageRecorder rec( { "MenuDownP1" } );
		h.Press( PLAYER_1, MENU_BUTTON_DOWN );
		EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 0 );
		EXPECT_TRUE( rec.m_asReceived.empty() );
	}
	{
		MenuHarness h( Menu( { "ScreenM::Choicea=style,versus", "ScreenM::Choiceb=style,versus", "ScreenM::Choicec=style,versus" } ) );
		h.Show( "ScreenM" );
		ScreenSelectMaster *p = h.TopAs<ScreenSelectMaster>();
		ASSERT_NE( p, nullptr );
		h.Press( PLAYER_1, MENU_BUTTON_DOWN );
		h.Press( PLAYER_1, MENU_BUTTON_START );
		h.Frames( 120 );
		EXPECT_EQ( h.Top(), "ScreenM" );
		EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 0 );
		EXPECT_FALSE( p->HasChosen( PLAYER_1 ) );
	}
}

// Per-player cursors: each Start chooses for its own player, the screen
// leaves only after the second, and the first player's screen wins.
TEST( ChoiceScreens, PerPlayerStart )
{
	MenuHarness h( Menu( { "ScreenM::SharedPreviewAndCursor=0" } ) );
	h.Show( "ScreenM" );
	GAMESTATE->JoinPlayer( PLAYER_2 );
	MessageRecorder rec( { "MadeChoiceP1", "MadeChoiceP2" } );
	h.Press( PLAYER_2, MENU_BUTTON_DOWN );
	h.Press( PLAYER_1, MENU_BUTTON_START );
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "ScreenM" );
	EXPECT_EQ( rec.m_asReceived, ( std::vector<std::string>{ "MadeChoiceP1" } ) );
	h.Press( PLAYER_2, MENU_BUTTON_START );
	EXPECT_EQ( rec.m_asReceived, ( std::vector<std::string>{ "MadeChoiceP1", "MadeChoiceP2" } ) );
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "S1" );
}

// Per-player previews are made for the players joined when the screen
// starts: one who joins on the screen itself has none, and leaving plays
// the off commands on the previews there are.
TEST( ChoiceScreens, PlayerJoiningOnTheScreenHasNoPreviews )
{
	const std::vector<std::string> asPreviews = { "ScreenM::SharedPreviewAndCursor=0", "ScreenM::NumPreviewParts=1",
		"ScreenM::PreviewPart1P1OffFocusedCommand=queuemessage,P1PreviewOff" };
	{
		// Nobody joined yet: player 1's Start joins and chooses.
		MenuHarness h( Menu( asPreviews ) );
		h.Show( "ScreenM", 90, false );
		h.Press( PLAYER_1, MENU_BUTTON_START );
		h.Press( PLAYER_1, MENU_BUTTON_START );
		h.Frames( 120 );
		EXPECT_EQ( h.Top(), "S1" );
	}
	{
		MenuHarness h( Menu( asPreviews ) );
		GAMESTATE->JoinPlayer( PLAYER_1 );
		h.Show( "ScreenM" );
		MessageRecorder rec( { "P1PreviewOff" } );
		// The first Start joins, the second chooses.
		h.Press( PLAYER_2, MENU_BUTTON_START );
		ASSERT_TRUE( GAMESTATE->m_bSideIsJoined[PLAYER_2] );
		h.Press( PLAYER_2, MENU_BUTTON_START );
		h.Press( PLAYER_1, MENU_BUTTON_START );
		h.Frames( 120 );
		EXPECT_EQ( h.Top(), "S1" );
		EXPECT_EQ( rec.m_asReceived, ( std::vector<std::string>{ "P1PreviewOff" } ) );
	}
}

// Moving onto page 2 moves both players and locks input for the switch;
// once a player has chosen the switch is refused.
TEST( ChoiceScreens, PageTwo )
{
	const std::vector<std::string> asPages = { "ScreenM::SharedPreviewAndCursor=0", "ScreenM::NumChoicesOnPage1=2",
		"ScreenM::PreSwitchPageSeconds=0.5", "ScreenM::PostSwitchPageSeconds=0.5" };
	{
		std::vector<std::string> v = asPages;
		v.push_back( "ScreenM::ExplanationPage1SwitchToPage2Command=queuemessage,SwitchToPage2Seen" );
		MenuHarness h( Menu( v ) );
		h.Show( "ScreenM" );
		GAMESTATE->JoinPlayer( PLAYER_2 );
		ScreenSelectMaster *p = h.TopAs<ScreenSelectMaster>();
		ASSERT_NE( p, nullptr );
		MessageRecorder rec( { "SwitchToPage2Seen" } );
		h.Press( PLAYER_1, MENU_BUTTON_DOWN );
		h.Press( PLAYER_1, MENU_BUTTON_DOWN );
		h.Frames( 1 );
		EXPECT_EQ( rec.m_asReceived.size(), 1u );
		EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 2 );
		EXPECT_EQ( p->GetSelectionIndex( PLAYER_2 ), 2 );
		// Locked through the pre and post switch times.
		h.Frames( 40 );
		h.Press( PLAYER_1, MENU_BUTTON_UP );
		EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 2 );
		h.Frames( 40 );
		h.Press( PLAYER_1, MENU_BUTTON_UP );
		EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 1 );
	}
	{
		MenuHarness h( Menu( asPages ) );
		h.Show( "ScreenM" );
		GAMESTATE->JoinPlayer( PLAYER_2 );
		ScreenSelectMaster *p = h.TopAs<ScreenSelectMaster>();
		ASSERT_NE( p, nullptr );
		h.Press( PLAYER_1, MENU_BUTTON_START );
		h.Press( PLAYER_2, MENU_BUTTON_DOWN );
		h.Press( PLAYER_2, MENU_BUTTON_DOWN );
		EXPECT_EQ( p->GetSelectionIndex( PLAYER_2 ), 1 );
	}
}

// The coin mode changing twice sends the title to its screen once; after a
// press it may again.
TEST( ChoiceScreens, TitleCoinModeChanged )
{
	// Screens change at the next update, so the title still takes the press.
	MenuHarness h( { "ScreenTitleMenu::CoinModeChangeScreen=S1", "S1::Class=ScreenRecording" }, { "DelayedScreenLoad=1" } );
	h.Show( "ScreenTitleMenu", 60 );
	LogCapture log;
	MESSAGEMAN->Broadcast( "CoinModeChanged" );
	MESSAGEMAN->Broadcast( "CoinModeChanged" );
	EXPECT_EQ( log.Count( "Checkpoint 3: handled message CoinModeChanged" ), 1 );
	EXPECT_EQ( log.Count( "SetNewScreen( S1 )" ), 1 );
	// A first press allows it once more (given to the title itself: the
	// screen manager keeps input from a screen on its way out).
	ScreenTitleMenu *pTitle = h.TopAs<ScreenTitleMenu>();
	ASSERT_NE( pTitle, nullptr );
	MenuInput mi;
	mi.player = PLAYER_1;
	mi.button = MENU_BUTTON_SELECT;
	pTitle->Input( DeviceInput(), IET_FIRST_PRESS, GameInput(), mi, StyleInput() );
	MESSAGEMAN->Broadcast( "CoinModeChanged" );
	EXPECT_EQ( log.Count( "Checkpoint 3: handled message CoinModeChanged" ), 2 );
	EXPECT_EQ( log.Count( "SetNewScreen( S1 )" ), 2 );
}

namespace
{
std::vector<std::string> Styles( const std::vector<std::string> &asCommands )
{
	std::vector<std::string> v = { "ScreenS::Class=ScreenSelectStyle", "ScreenS::Fallback=ScreenSelectStyle", "ScreenS::ChoiceNames=a,b,c" };
	for( size_t i = 0; i < asCommands.size(); ++i )
		v.push_back( std::string( "ScreenS::Choice" ) + char( 'a' + i ) + "=" + asCommands[i] );
	return v;
}
}

// Left and Right step over unplayable choices without wrapping; a Coin puts
// the selection back on the first playable one.
TEST( ChoiceScreens, StyleMovesOverPlayableChoices )
{
	MenuHarness h( Styles( { "name,a", "style,versus", "name,c" } ) );
	h.Show( "ScreenS" );
	ScreenSelectStyle *p = h.TopAs<ScreenSelectStyle>();
	ASSERT_NE( p, nullptr );
	h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 2 );
	{
		// Blocked at the end: no move, no sound.
		ScopedRecordingSound sound;
		h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
		EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 2 );
		EXPECT_EQ( sound->Count( "start" ), 0 );
		h.Press( PLAYER_1, MENU_BUTTON_LEFT );
		EXPECT_EQ( sound->Count( "start" ), 1 );
		h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	}
	h.Press( PLAYER_1, MENU_BUTTON_LEFT );
	EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 0 );
	h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	h.Press( PLAYER_1, MENU_BUTTON_COIN );
	EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 0 );
}

// A Start from a side taking no part, nobody master: player 1's choice names
// the next screen.
TEST( ChoiceScreens, RealStartWithoutMasterUsesNextScreen1 )
{
	std::vector<std::string> v = Styles( { "name,a", "name,b", "name,c" } );
	v.insert( v.end(), { "ScreenS::AllowDisabledPlayerInput=1", "ScreenS::NextScreen1=N1", "N1::Class=ScreenRecording" } );
	MenuHarness h( v );
	h.Show( "ScreenS", 60, false );
	GAMESTATE->m_MasterPlayerNumber = PLAYER_INVALID;
	h.Press( PLAYER_2, MENU_BUTTON_START );
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "N1" );
}

// A choice without an icon shows its name as text; without a premium the
// empty premium actor is still placed.
TEST( ChoiceScreens, StyleTextIconAndEmptyPremium )
{
	std::vector<std::string> v = Styles( { "name,a", "name,b", "name,c" } );
	v.push_back( "ScreenS::PremiumX=123" );
	MenuHarness h( v );
	h.Show( "ScreenS" );
	ScreenSelectStyle *p = h.TopAs<ScreenSelectStyle>();
	ASSERT_NE( p, nullptr );
	const BitmapText *pText = dynamic_cast<const BitmapText *>( p->GetChild( "Icon3" ) );
	ASSERT_NE( pText, nullptr );
	EXPECT_EQ( pText->GetText(), "c" );
	EXPECT_FLOAT_EQ( const_cast<BitmapText *>( pText )->GetZoom(), 0.5f );
	EXPECT_EQ( pText->GetDiffuse(), RageColor( 0.5f, 0.5f, 0.5f, 1 ) );
	ASSERT_NE( p->GetPremiumActor(), nullptr );
	EXPECT_FLOAT_EQ( p->GetPremiumActor()->GetX(), 123 );
}

TEST( ChoiceScreens, StyleNonePlayableGoesBack )
{
	MenuHarness h( Styles( { "style,versus", "style,versus", "style,versus" } ) );
	h.Show( "ScreenS", 10 );
	EXPECT_EQ( SCREENMAN->GetCurrentSystemMessage(), "No Styles are selectable." );
	EXPECT_EQ( h.Top(), "ScreenHarnessIdle" );
}

// The default theme's style choice: Versus needs the second side, which
// joins with its Start; a Start then goes on to the music selection.
TEST( ChoiceScreens, DefaultStyleChoice )
{
	MenuHarness h( { "ScreenSelectMusic::Class=ScreenRecording" } );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	h.Show( "ScreenSelectStyle", 60 );
	ScreenSelectStyle *p = h.TopAs<ScreenSelectStyle>();
	ASSERT_NE( p, nullptr );
	h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 0 );
	h.Press( PLAYER_2, MENU_BUTTON_START );
	EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 1 );
	h.Press( PLAYER_1, MENU_BUTTON_START );
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "ScreenSelectMusic" );
	ASSERT_NE( GAMESTATE->GetCurrentStyle(), nullptr );
	EXPECT_STREQ( GAMESTATE->GetCurrentStyle()->m_szName, "versus" );
}

// A code that does not load is skipped with its action (the next keeps its
// place in CodeNames as its index); entered codes apply their actions.
TEST( ChoiceScreens, Codes )
{
	MenuHarness h( Menu( { "ScreenM::CodeNames=x,y,z", "ScreenM::Codex=", "ScreenM::Codey=Left+Up", "ScreenM::CodeyAction=difficulty,easy",
		"ScreenM::Codez=Left,Up", "ScreenM::CodezAction=difficulty,hard" } ) );
	h.Show( "ScreenM" );
	ScreenSelectMaster *p = h.TopAs<ScreenSelectMaster>();
	ASSERT_NE( p, nullptr );
	ASSERT_EQ( p->GetCodeActions().size(), 2u );
	EXPECT_EQ( p->GetCodeActions()[0].m_iIndex, 1 );
	EXPECT_EQ( p->GetCodeActions()[1].m_iIndex, 2 );

	// Both codes end on the same press: both apply, in their order.
	LogCapture log;
	h.Buttons( PLAYER_1, { "Left", "Up" }, MENU_BUTTON_UP );
	const std::string sLog = log.Text();
	ASSERT_EQ( log.Count( "entered code for index 0" ), 1 ) << sLog;
	ASSERT_EQ( log.Count( "entered code for index 1" ), 1 ) << sLog;
	EXPECT_LT( sLog.find( "entered code for index 0" ), sLog.find( "entered code for index 1" ) );
	EXPECT_EQ( GAMESTATE->m_PreferredDifficulty[PLAYER_1].Get(), DIFFICULTY_HARD );
	// The presses are used up.
	h.Press( PLAYER_1, MENU_BUTTON_UP );
	EXPECT_EQ( log.Count( "entered code for index" ), 2 );
}

// The title's switch codes: nothing during the in transition; after it the
// theme or game switches and the title is built again.
TEST( ChoiceScreens, TitleSwitchCodes )
{
	MenuHarness h( { "CodeDetector::NextTheme=Left,Right", "CodeDetector::NextGame=Right,Left" }, { "DelayedTextureDelete=1" } );
	SCREENMAN->SetNewScreen( "ScreenTitleMenu" );
	h.Frames( 2 );
	LogCapture log;
	h.Buttons( PLAYER_1, { "Left", "Right" }, MENU_BUTTON_RIGHT );
	h.Frames( 2 );
	EXPECT_EQ( SCREENMAN->GetCurrentSystemMessage(), "" );
	EXPECT_EQ( log.Count( "SetNewScreen( ScreenTitleMenu )" ), 0 );

	h.Frames( 60 );
	// With deletion delayed, a released texture outlives screen changes;
	// the theme switch frees it all the same.
	const RageTextureID idOld( "Themes/default/Graphics/Banner custom.png" );
	TEXTUREMAN->UnloadTexture( TEXTUREMAN->LoadTexture( idOld ) );
	ASSERT_TRUE( TEXTUREMAN->IsTextureRegistered( idOld ) );
	h.Buttons( PLAYER_1, { "Left", "Right" }, MENU_BUTTON_RIGHT );
	h.Frames( 2 );
	EXPECT_EQ( SCREENMAN->GetCurrentSystemMessage(), "Theme: default" );
	EXPECT_EQ( log.Count( "SetNewScreen( ScreenTitleMenu )" ), 1 );
	EXPECT_FALSE( TEXTUREMAN->IsTextureRegistered( idOld ) );

	h.Frames( 60 );
	h.Buttons( PLAYER_1, { "Right", "Left" }, MENU_BUTTON_LEFT );
	h.Frames( 2 );
	// The next enabled game after dance.
	const std::string sGame = GAMESTATE->GetCurrentGame()->m_szName;
	EXPECT_NE( sGame, "dance" );
	EXPECT_EQ( SCREENMAN->GetCurrentSystemMessage(), "Game: " + sGame );
	EXPECT_EQ( log.Count( "Checkpoint 2: game changing" ), 1 );
	EXPECT_EQ( log.Count( "SetNewScreen( ScreenTitleMenu )" ), 2 );
}

// The out transition does not stop the switch codes; with one game enabled
// NextGame stays on it and still rebuilds the title.
TEST( ChoiceScreens, TitleSwitchCodesLeavingAndWithOneGame )
{
	MenuHarness h( { "CodeDetector::NextTheme=Left,Right", "CodeDetector::NextGame=Right,Left", "ScreenSelectStyle::Class=ScreenRecording" } );
	h.Show( "ScreenTitleMenu", 60 );
	ScreenTitleMenu *p = h.TopAs<ScreenTitleMenu>();
	ASSERT_NE( p, nullptr );
	h.Press( PLAYER_1, MENU_BUTTON_START );
	for( int i = 0; i < 120 && !p->IsTransitioning(); ++i )
		h.Frames( 1 );
	ASSERT_TRUE( p->IsTransitioning() );
	LogCapture log;
	h.Buttons( PLAYER_1, { "Left", "Right" }, MENU_BUTTON_RIGHT );
	h.Frames( 2 );
	EXPECT_EQ( SCREENMAN->GetCurrentSystemMessage(), "Theme: default" );
	EXPECT_EQ( log.Count( "SetNewScreen( ScreenTitleMenu )" ), 1 );

	GAMEMAN->SetGameEnabledFn( []( const Game *pGame ) { return CStdString( pGame->m_szName ) == "dance"; } );
	h.Frames( 60 );
	h.Buttons( PLAYER_1, { "Right", "Left" }, MENU_BUTTON_LEFT );
	h.Frames( 2 );
	EXPECT_STREQ( GAMESTATE->GetCurrentGame()->m_szName, "dance" );
	EXPECT_EQ( SCREENMAN->GetCurrentSystemMessage(), "Game: dance" );
	EXPECT_EQ( log.Count( "SetNewScreen( ScreenTitleMenu )" ), 2 );
}

// The tool prints the title's texts for the demo library.
TEST( ChoiceScreens, MenuToolRunsTheTitle )
{
	int iExit = -1;
	const std::string sOut = RunTool( "menutool", "run --screen ScreenTitleMenu --frames 30 --input '20 P1 Down'", &iExit );
	EXPECT_EQ( iExit, 0 ) << sOut;
	EXPECT_NE( sOut.find( "0: screen ScreenTitleMenu" ), std::string::npos ) << sOut;
	EXPECT_NE( sOut.find( "text Songs \"3 songs in 1 group, 5 courses\"" ), std::string::npos ) << sOut;
	EXPECT_NE( sOut.find( "20: input P1 " ), std::string::npos ) << sOut;
}
