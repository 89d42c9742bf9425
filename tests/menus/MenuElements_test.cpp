#include "core/global.h"
#include "MenuScreenHarness.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "engine/ScreenWithMenuElements.h"
#include "menus/ScreenSelectMusic.h"
#include "themes/MessageManager.h"
#include "widgets/HelpDisplay.h"
#include "widgets/MenuTimer.h"
#include "widgets/OptionsList.h"

namespace
{
// A shared menu whose first choice leads to the recording screen S1.
std::vector<std::string> Menu( const std::vector<std::string> &asExtra = {} )
{
	std::vector<std::string> v = { "ScreenM::Class=ScreenSelectMaster", "ScreenM::Fallback=ScreenSelectMaster",
		"ScreenM::ChoiceNames=a,b", "ScreenM::Choicea=screen,S1", "ScreenM::Choiceb=screen,S1", "S1::Class=ScreenRecording" };
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}
ScreenWithMenuElements *Frame( MenuHarness &h ) { return h.TopAs<ScreenWithMenuElements>(); }
}

// The countdown runs out and presses Start for the joined player.
TEST( MenuElements, TimerRunsOutIntoStart )
{
	MenuHarness h( Menu( { "ScreenM::TimerSeconds=2" } ) );
	h.Show( "ScreenM", 1 );
	ASSERT_NE( Frame( h ), nullptr );
	MenuElementSeams::Timer *pTimer = Frame( h )->GetMenuTimer();
	ASSERT_NE( pTimer, nullptr );
	EXPECT_EQ( pTimer->GetActor().GetName(), "Timer" );
	h.Frames( 60 );
	EXPECT_EQ( h.Top(), "ScreenM" );
	EXPECT_LT( pTimer->GetSeconds(), 1.1f );
	h.Frames( 150 );
	EXPECT_EQ( h.Top(), "S1" );
}

// Whether the screen's timer runs, by its metrics and the preference.
TEST( MenuElements, TimerEnabledByMetricsAndPreference )
{
	struct Case { std::vector<std::string> asMetrics, asPrefs; bool bTimer, bRuns; };
	const Case aCases[] = {
		{ { "ScreenM::TimerSeconds=-1" }, {}, false, false },
		{ { "ScreenM::TimerSeconds=0" }, {}, true, false },
		{ { "ScreenM::TimerSeconds=5" }, { "MenuTimer=0" }, true, false },
		{ { "ScreenM::TimerSeconds=5", "ScreenM::ForceTimer=1" }, { "MenuTimer=0" }, true, true },
		{ { "ScreenM::TimerSeconds=5", "ScreenM::TimerStealth=1" }, {}, true, true },
	};
	for( const Case &c: aCases )
	{
		MenuHarness h( Menu( c.asMetrics ), c.asPrefs );
		h.Show( "ScreenM", 30 );
		MenuElementSeams::Timer *pTimer = Frame( h )->GetMenuTimer();
		EXPECT_EQ( pTimer != nullptr, c.bTimer ) << c.asMetrics[0];
		if( pTimer == nullptr )
			continue;
		EXPECT_EQ( pTimer->GetSeconds() < 5, c.bRuns ) << c.asMetrics.back();
		const MenuTimer *pMenuTimer = dynamic_cast<MenuTimer *>( pTimer );
		ASSERT_NE( pMenuTimer, nullptr );
		const bool bStealth = c.asMetrics.back() == "ScreenM::TimerStealth=1";
		EXPECT_EQ( pMenuTimer->GetText( 0 ).GetVisible(), !bStealth );
	}
}

TEST( MenuElements, HelpTextAndCardIcons )
{
	MenuHarness h( Menu( { "ScreenM::HelpText=Press Start::Back to leave::", "ScreenM::MemoryCardIcons=1" } ) );
	h.Show( "ScreenM", 5 );
	MenuElementSeams::Help *pHelp = Frame( h )->GetHelpDisplay();
	ASSERT_NE( pHelp, nullptr );
	const HelpDisplay *p = dynamic_cast<HelpDisplay *>( &pHelp->GetActor() );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( p->GetName(), "Help" );
	std::vector<CStdString> asTips, asAlt;
	p->GetTips( asTips, asAlt );
	EXPECT_EQ( asTips, std::vector<CStdString>( { "Press Start", "Back to leave" } ) );
	EXPECT_EQ( p->GetText(), "Press Start" );
	for( PlayerNumber pn: { PLAYER_1, PLAYER_2 } )
	{
		const Actor *pCard = Frame( h )->GetMemoryCardDisplay( pn );
		ASSERT_NE( pCard, nullptr );
		EXPECT_EQ( pCard->GetName(), ssprintf( "MemoryCardDisplayP%d", pn + 1 ) );
	}
}

namespace
{
struct MusicWithLists
{
	MenuHarness h;
	MusicWithLists(): h( { "ScreenSelectMusic::UseOptionsList=1", "ScreenSelectMusic::NextScreen=SNext", "SNext::Class=ScreenRecording",
		"ScreenSelectMusic::TimerSeconds=30" } )
	{
		h.ShowSelectMusic();
	}
	ScreenSelectMusic *Screen() { return h.TopAs<ScreenSelectMusic>(); }
};
}

// The music choice's lists take the player's input while open; Start on a
// list is the list's while the timer shows a second or more.
TEST( MenuElements, MusicChoiceOptionsLists )
{
	MusicWithLists s;
	ScreenSelectMusic *pScreen = s.Screen();
	ASSERT_NE( pScreen, nullptr ) << s.h.Top();
	OptionsList *pList = pScreen->GetOptionsList( PLAYER_1 );
	ASSERT_NE( pList, nullptr );
	ASSERT_NE( pScreen->GetOptionsList( PLAYER_2 ), nullptr );
	EXPECT_EQ( pList->GetName(), "OptionsListP1" );

	MessageRecorder rec( { "OptionsListOpenedP1", "OptionsListClosedP1", "OptionsListRightP1" } );
	pScreen->OpenPlayerOptionsList( PLAYER_1 );
	EXPECT_TRUE( pList->IsOpened() );
	const int iSelectedBefore = pScreen->GetWheel().GetCurrentIndex();
	s.h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	EXPECT_EQ( pList->GetMenuStackSelection(), 1 );
	EXPECT_EQ( pScreen->GetWheel().GetCurrentIndex(), iSelectedBefore );
	pScreen->MenuStart( PLAYER_1 );
	EXPECT_FALSE( pScreen->IsChoiceMade() );
	// Select released at the top menu closes the list.
	s.h.Press( PLAYER_1, MENU_BUTTON_SELECT, IET_RELEASE );
	EXPECT_FALSE( pList->IsOpened() );
	EXPECT_EQ( rec.m_asReceived, std::vector<std::string>( { "OptionsListOpenedP1", "OptionsListRightP1", "OptionsListClosedP1" } ) );

	// Under a second left, Start closes the list and chooses.
	pScreen->OpenPlayerOptionsList( PLAYER_1 );
	pScreen->GetMenuTimer()->SetSeconds( 0.5f );
	pScreen->MenuStart( PLAYER_1 );
	EXPECT_FALSE( pList->IsOpened() );
}

// The default theme's style choice counts down and takes the highlighted
// style when the time is up.
TEST( MenuElements, StyleChoiceTimesOut )
{
	MenuHarness h( { "ScreenSelectMusic::Class=ScreenRecording", "ScreenSelectStyle::TimerSeconds=2" } );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	h.Show( "ScreenSelectStyle", 30 );
	ASSERT_NE( Frame( h ), nullptr );
	ASSERT_NE( Frame( h )->GetMenuTimer(), nullptr );
	h.Frames( 240 );
	EXPECT_EQ( h.Top(), "ScreenSelectMusic" );
	ASSERT_NE( GAMESTATE->GetCurrentStyle(), nullptr );
	EXPECT_STREQ( GAMESTATE->GetCurrentStyle()->m_szName, "single" );
}
