#include "core/global.h"
#include "MenuScreenHarness.h"
#include "menus/ScreenSelectMaster.h"
#include "menus/ScreenSelectStyle.h"
#include "menus/ScreenTitleMenu.h"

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
		MenuHarness h( Menu( { "ScreenM::OptionOrderRight=1:3,3:1,0:2,x" } ) );
		h.Show( "ScreenM" );
		ScreenSelectMaster *p = h.TopAs<ScreenSelectMaster>();
		ASSERT_NE( p, nullptr );
		EXPECT_EQ( p->GetNextChoice( MENU_DIR_RIGHT, 0 ), 2 );
		EXPECT_EQ( p->GetNextChoice( MENU_DIR_RIGHT, 2 ), 0 );
		EXPECT_EQ( p->GetNextChoice( MENU_DIR_RIGHT, 1 ), 2 );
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
		MenuHarness h( Menu() );
		h.Show( "ScreenM" );
		h.Press( PLAYER_1, MENU_BUTTON_DOWN );
		MessageRecorder rec( { "MadeChoiceP1", "MadeChoiceP2" } );
		h.Press( PLAYER_1, MENU_BUTTON_START );
		EXPECT_EQ( rec.m_asReceived, ( std::vector<std::string>{ "MadeChoiceP1", "MadeChoiceP2" } ) );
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
	h.Show( "ScreenTitleMenu", 3 );
	EXPECT_EQ( h.Top(), "ScreenHarnessIdle" );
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
