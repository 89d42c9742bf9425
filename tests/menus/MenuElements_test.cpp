#include "core/global.h"
#include "MenuScreenHarness.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "charts/TimingData.h"
#include "display/RageTexture.h"
#include "engine/ScreenWithMenuElements.h"
#include "input/LightsManager.h"
#include "menus/ScreenSelectMusic.h"
#include "themes/MessageManager.h"
#include "widgets/HelpDisplay.h"
#include "widgets/MenuTimer.h"
#include "widgets/OptionsList.h"
#include <fstream>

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

// Theme files of the test in the user's copy of the default theme, written
// before any screen looks for them.
void WriteThemeFiles( MenuHarness &h, const std::vector<std::pair<std::string, std::string>> &aFiles )
{
	for( const auto &f: aFiles )
		h.Home().WriteFile( "Themes/default/" + f.first, f.second );
	FILEMAN->FlushDirCache();
}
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

// With "StyleIcon" and "ShowStage" on, the frame shows the chosen style's
// icon at the master player's frame and only the current stage's graphic,
// which follows the stage when the current song changes; without a style
// neither is loaded.
TEST( MenuElements, StyleIconAndStageGraphic )
{
	for( bool bStyle: { false, true } )
	{
		MenuHarness h( Menu( { "ScreenM::StyleIcon=1", "ScreenM::ShowStage=1", "ScreenM::StyleIconX=123", "ScreenM::StageY=45" } ) );
		std::vector<std::pair<std::string, std::string>> aFiles = { { "Graphics/MenuElements icon single.redir", "HoldJudgment label 1x2" } };
		for( int s = 0; s < NUM_STAGES; ++s )
			aFiles.push_back( { "Graphics/ScreenM stage " + StageToString( (Stage) s ) + ".redir", "ScreenEvaluation stage " + StageToString( (Stage) s ) } );
		WriteThemeFiles( h, aFiles );
		GAMESTATE->JoinPlayer( PLAYER_2 );
		GAMESTATE->m_MasterPlayerNumber = PLAYER_2;
		if( bStyle )
			GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
		h.Show( "ScreenM", 5, false );
		ScreenWithMenuElements *pFrame = Frame( h );
		ASSERT_NE( pFrame, nullptr );
		if( !bStyle )
		{
			EXPECT_EQ( pFrame->GetStyleIcon(), nullptr );
			EXPECT_EQ( pFrame->GetStageGraphic( STAGE_1 ), nullptr );
			continue;
		}
		const Sprite *pIcon = pFrame->GetStyleIcon();
		ASSERT_NE( pIcon, nullptr );
		EXPECT_EQ( pIcon->GetName(), "StyleIcon" );
		EXPECT_EQ( pIcon->GetState(), 1 );
		EXPECT_FALSE( pIcon->IsAnimating() );
		EXPECT_EQ( pIcon->GetX(), 123 );
		ASSERT_NE( pIcon->GetTexture(), nullptr );
		EXPECT_NE( pIcon->GetTexture()->GetID().filename.find( "HoldJudgment label" ), std::string::npos );

		auto Visible = [&] {
			std::vector<int> v;
			for( int s = 0; s < NUM_STAGES; ++s )
				if( pFrame->GetStageGraphic( (Stage) s )->GetVisible() )
					v.push_back( s );
			return v;
		};
		EXPECT_EQ( Visible(), std::vector<int>( { GAMESTATE->GetCurrentStage() } ) );
		Actor *pStage = pFrame->GetStageGraphic( GAMESTATE->GetCurrentStage() );
		EXPECT_EQ( pStage->GetName(), "Stage" );
		EXPECT_EQ( pStage->GetY(), 45 );

		// The screen hears the song change once a message command of the
		// theme subscribes it.
		pFrame->AddCommand( "CurrentSongChangedMessage", apActorCommands( new ActorCommands( "%function(self) end" ) ) );
		GAMESTATE->m_PlayMode = PLAY_MODE_ONI;
		EXPECT_EQ( Visible(), std::vector<int>( { STAGE_1 } ) ) << "no song change yet";
		GAMESTATE->m_pCurSong.Set( nullptr );
		EXPECT_EQ( Visible(), std::vector<int>( { STAGE_ONI } ) );
	}
}

// The lights chart beside the screen's music blinks the cabinet lamps as
// the lights beat passes its notes: a chart of bass notes only leaves the
// marquee to the menu chase ("Menu (bass)"), a chart with marquee notes
// drives every lamp ("Menu (cabinet)"). Actors on a lamp's clock pulse with
// it. The last row played is shared by every menu screen, so the second
// chart lies after the first.
TEST( MenuElements, LightsChartBesideTheMusicBlinksTheLamps )
{
	struct Case { const char *szRows; LightsMode mode; float fFrom; CabinetLight first, second; };
	const Case aCases[] = {
		// Beats 1 and 2: BassLeft, BassRight.
		{ "00000000\n00000010\n00000001\n00000000\n", LIGHTSMODE_MENU_BASS, 0, LIGHT_BASS_LEFT, LIGHT_BASS_RIGHT },
		// Beats 5 and 6: MarqueeUpLeft, BassLeft.
		{ "00000000\n00000000\n00000000\n00000000\n,\n00000000\n10000000\n00000010\n00000000\n", LIGHTSMODE_MENU_CABINET, 4,
			LIGHT_MARQUEE_UP_LEFT, LIGHT_BASS_LEFT },
	};
	std::ifstream ogg( TREVALION_TEST_DATA "/menus/library/Songs/Fixtures/Twin Medium/fixture.ogg", std::ios::binary );
	const std::string sOgg( ( std::istreambuf_iterator<char>( ogg ) ), std::istreambuf_iterator<char>() );
	ASSERT_FALSE( sOgg.empty() );
	for( const Case &c: aCases )
	{
		MenuHarness h( Menu() );
		WriteThemeFiles( h, { { "Sounds/ScreenM music.ogg", sOgg },
			{ "Sounds/ScreenM music.jx", std::string( "#OFFSET:0;\n#BPMS:0=60;\n#NOTES:\n lights-cabinet:\n :\n Medium:\n 1:\n -1,-1,-1,-1,-1,0,0,0,0,0,0:\n" ) + c.szRows + ";\n" } } );
		LogCapture log;
		h.Show( "ScreenM", 2, false );
		GAMESTATE->JoinPlayer( PLAYER_1 );
		ASSERT_NE( Frame( h ), nullptr );
		EXPECT_TRUE( log.Has( "ScreenWithMenuElements::LoadLights()" ) );
		EXPECT_EQ( Frame( h )->GetMenuLights().GetNumTracks(), 8 );
		EXPECT_EQ( LIGHTSMAN->GetCurrentMode(), c.mode );

		TimingData timing;
		timing.AddBPMSegment( BPMSegment( 0, 60 ) );
		float fFirstLit[NUM_CABINET_LIGHTS];
		for( float &f: fFirstLit )
			f = -1;
		float fMaxActorLevel = 0;
		for( int i = 0; i < 3 * 60; ++i )
		{
			const float fSeconds = c.fFrom + i / 60.0f;
			GAMESTATE->UpdateSongPosition( fSeconds, timing );
			h.Frames( 1 );
			LIGHTSMAN->Update( 1 / 60.0f );
			for( int cl = 0; cl < NUM_CABINET_LIGHTS; ++cl )
				if( fFirstLit[cl] < 0 && LIGHTSMAN->GetState().m_bCabinetLamp[cl] )
					fFirstLit[cl] = fSeconds;
			fMaxActorLevel = std::max( fMaxActorLevel, LIGHTSMAN->GetActorLightLevel( c.first ) );
		}
		// The lights beat runs 0.05 s ahead of the music.
		EXPECT_NEAR( fFirstLit[c.first], c.fFrom + 1 - 0.05f, 0.02f ) << LightsModeName( c.mode );
		EXPECT_NEAR( fFirstLit[c.second], c.fFrom + 2 - 0.05f, 0.02f ) << LightsModeName( c.mode );
		EXPECT_GT( fMaxActorLevel, 0.5f );
		if( c.mode == LIGHTSMODE_MENU_BASS )
			EXPECT_NEAR( fFirstLit[LIGHT_MARQUEE_LR_RIGHT], c.fFrom + 1 - 0.05f, 0.02f ) << "the chase goes on";
		else
			EXPECT_LT( fFirstLit[LIGHT_MARQUEE_LR_RIGHT], 0 ) << "only the chart lights the marquee";
	}
}

// A screen that waits for its children holds its "Out" back by the time
// they still tween less the transition's length measured at load, so the
// two end together.
TEST( MenuElements, OutTransitionWaitsForTheSlowestChild )
{
	MenuHarness h( Menu( { "ScreenM::WaitForChildrenBeforeTweeningOut=1", "ScreenM::HeaderOffCommand=linear,5" } ) );
	WriteThemeFiles( h, { { "BGAnimations/ScreenM out.xml", "<Layer Type='Quad' OnCommand='linear,1'/>" } } );
	h.Show( "ScreenM", 30 );
	ASSERT_NE( Frame( h ), nullptr );
	Frame( h )->StartTransitioning( SM_None );
	Actor *pOut = Frame( h )->GetChild( "Out" );
	ASSERT_NE( pOut, nullptr );
	EXPECT_NEAR( pOut->GetHibernate(), 4, 0.01f );
}
