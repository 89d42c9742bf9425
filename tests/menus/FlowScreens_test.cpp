#include "core/global.h"
#include "MenuScreenHarness.h"
#include "RecordingSoundDriver.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "archutils/SpawnProgram.h"
#include "charts/Style.h"
#include "engine/QuitFlag.h"
#include "menus/ScreenBranch.h"
#include "menus/ScreenSelectDifficulty.h"
#include "menus/ScreenSelectGroup.h"
#include "menus/ScreenSelectMode.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace
{
int Count( const std::vector<std::string> &v, const std::string &s )
{
	return (int) std::count( v.begin(), v.end(), s );
}

// A difficulty screen "ScreenD" over the default theme's look, with the
// choices a, b, c, ... of the given commands.
std::vector<std::string> DifficultyMetrics( const std::vector<std::string> &asCommands, int iOnPage1, const std::vector<std::string> &asExtra = {} )
{
	std::vector<std::string> v = { "ScreenD::Class=ScreenSelectDifficulty", "ScreenD::Fallback=ScreenSelectDifficulty",
		"ScreenD::NumChoicesOnPage1=" + std::to_string( iOnPage1 ), "ScreenD::LockInputSeconds=0" };
	std::string sNames;
	for( size_t i = 0; i < asCommands.size(); ++i )
	{
		const std::string sName( 1, char( 'a' + i ) );
		sNames += ( i ? "," : "" ) + sName;
		v.push_back( "ScreenD::Choice" + sName + "=" + asCommands[i] );
	}
	v.push_back( "ScreenD::ChoiceNames=" + sNames );
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}

// Battle in a style over both sides: never playable, and not a game-wide
// mode.
const char *const UNPLAYABLE = "playmode,battle;style,double";

struct DifficultyScreen
{
	MenuHarness h;
	DifficultyScreen( const std::vector<std::string> &asMetrics, bool bTwoPlayers, int iFrames = 60 ): h( asMetrics )
	{
		GAMESTATE->JoinPlayer( PLAYER_1 );
		if( bTwoPlayers )
			GAMESTATE->JoinPlayer( PLAYER_2 );
		h.Show( "ScreenD", iFrames );
	}
	ScreenSelectDifficulty *Screen() { return h.TopAs<ScreenSelectDifficulty>(); }
	int Index( PlayerNumber pn ) { return Screen()->GetSelectionIndex( pn ); }
};
}

// Pages: Right past page 1's last playable choice moves both cursors to page
// 2's first playable one and slides the pages a screen to the left; Left
// past it comes back to page 1's last playable choice.
TEST( FlowScreens, DifficultyPages )
{
	DifficultyScreen d( DifficultyMetrics( { "difficulty,beginner", "difficulty,easy", "difficulty,medium", UNPLAYABLE, UNPLAYABLE, "difficulty,hard" }, 4 ), true );
	ScreenSelectDifficulty *p = d.Screen();
	ASSERT_NE( p, nullptr ) << d.h.Top();
	EXPECT_EQ( p->GetNumChoicesOnPage( 0 ), 4 );
	EXPECT_EQ( p->GetNumChoicesOnPage( 1 ), 2 );
	d.h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	d.h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	EXPECT_EQ( d.Index( PLAYER_1 ), 2 );
	EXPECT_EQ( d.Index( PLAYER_2 ), 0 );
	d.h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	EXPECT_EQ( p->GetCurrentPage(), 1 );
	EXPECT_EQ( d.Index( PLAYER_1 ), 5 );
	EXPECT_EQ( d.Index( PLAYER_2 ), 5 );
	d.h.Frames( 20 );
	EXPECT_FLOAT_EQ( const_cast<ActorFrame &>( p->GetPagesFrame() ).GetX(), -640 );
	d.h.Press( PLAYER_2, MENU_BUTTON_LEFT );
	EXPECT_EQ( p->GetCurrentPage(), 0 );
	EXPECT_EQ( d.Index( PLAYER_1 ), 2 );
	EXPECT_EQ( d.Index( PLAYER_2 ), 2 );
	d.h.Frames( 20 );
	EXPECT_FLOAT_EQ( const_cast<ActorFrame &>( p->GetPagesFrame() ).GetX(), 0 );
}

// A page offers 15 choices at most: a theme's further ones are left out with
// a warning, and a choice on the next page is still the one its name gives.
TEST( FlowScreens, DifficultyPagesHoldFifteenChoicesAtMost )
{
	std::vector<std::string> asCommands( 17, "difficulty,easy" );
	asCommands.push_back( "difficulty,hard" );
	MenuHarness h( DifficultyMetrics( asCommands, 17 ) );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	LogCapture log;
	h.Show( "ScreenD", 60 );
	ScreenSelectDifficulty *p = h.TopAs<ScreenSelectDifficulty>();
	ASSERT_NE( p, nullptr ) << h.Top();
	EXPECT_EQ( log.Count( "ScreenD: page 1 has 17 choices; only the first 15 are offered" ), 1 );
	EXPECT_EQ( p->GetNumChoicesOnPage( 0 ), 15 );
	EXPECT_EQ( p->GetNumChoicesOnPage( 1 ), 1 );
	for( int i = 0; i < 15; ++i )
		h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	EXPECT_EQ( p->GetCurrentPage(), 1 );
	EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 17 );
}

// A whole-game choice is taken for the other player too, without a second
// comment; an ordinary one moves the other player off a whole-game choice,
// whose choices that player's moves then skip.
TEST( FlowScreens, DifficultyWholeGameChoices )
{
	{
		DifficultyScreen d( DifficultyMetrics( { "difficulty,easy", "playmode,oni" }, 2 ), true );
		ASSERT_NE( d.Screen(), nullptr );
		d.h.SoundRequests().clear();
		d.h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
		ScopedRecordingSound sound;
		d.h.Press( PLAYER_1, MENU_BUTTON_START );
		EXPECT_TRUE( d.Screen()->HasChosen( PLAYER_2 ) );
		EXPECT_EQ( d.Index( PLAYER_2 ), 1 );
		EXPECT_EQ( Count( d.h.SoundRequests(), "PlayOnceFromAnnouncer ScreenSelectDifficulty comment b" ), 1 );
		EXPECT_EQ( d.h.SoundRequests().size(), 1u );
		EXPECT_EQ( Count( sound->m_asEvents, "start Common start.wav" ), 1 ) << ::testing::PrintToString( sound->m_asEvents );
	}
	{
		DifficultyScreen d( DifficultyMetrics( { "difficulty,beginner", "difficulty,easy", "playmode,nonstop", "difficulty,hard" }, 4 ), true );
		ASSERT_NE( d.Screen(), nullptr );
		d.h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
		d.h.Press( PLAYER_2, MENU_BUTTON_RIGHT );
		d.h.Press( PLAYER_2, MENU_BUTTON_RIGHT );
		EXPECT_EQ( d.Index( PLAYER_2 ), 2 );
		d.h.Press( PLAYER_1, MENU_BUTTON_START );
		EXPECT_FALSE( d.Screen()->HasChosen( PLAYER_2 ) );
		EXPECT_EQ( d.Index( PLAYER_2 ), 3 );
		d.h.Press( PLAYER_2, MENU_BUTTON_LEFT );
		EXPECT_EQ( d.Index( PLAYER_2 ), 1 );
		d.h.Press( PLAYER_2, MENU_BUTTON_RIGHT );
		EXPECT_EQ( d.Index( PLAYER_2 ), 3 );
	}
	{
		// The choice taken is not playable and no other ordinary one is:
		// the other player stays on the whole-game choice.
		DifficultyScreen d( DifficultyMetrics( { UNPLAYABLE, "playmode,oni" }, 2 ), true );
		ASSERT_NE( d.Screen(), nullptr );
		d.h.Press( PLAYER_2, MENU_BUTTON_RIGHT );
		d.h.Press( PLAYER_1, MENU_BUTTON_START );
		EXPECT_TRUE( d.Screen()->HasChosen( PLAYER_1 ) );
		EXPECT_FALSE( d.Screen()->HasChosen( PLAYER_2 ) );
		EXPECT_EQ( d.Index( PLAYER_2 ), 1 );
		EXPECT_EQ( d.Screen()->GetChoiceOnPage( PLAYER_2 ), 1 );
	}
}

// During the input lock cursors move but Start is ignored; afterwards Start
// takes even a choice that is not playable (the cursor rests on it).
TEST( FlowScreens, DifficultyInitialLock )
{
	DifficultyScreen d( DifficultyMetrics( { UNPLAYABLE, "difficulty,easy" }, 2, { "ScreenD::LockInputSeconds=2" } ), true, 30 );
	ASSERT_NE( d.Screen(), nullptr );
	d.h.Press( PLAYER_1, MENU_BUTTON_START );
	d.h.Press( PLAYER_2, MENU_BUTTON_RIGHT );
	EXPECT_FALSE( d.Screen()->HasChosen( PLAYER_1 ) );
	EXPECT_EQ( d.Index( PLAYER_2 ), 1 );
	d.h.Frames( 100 );
	d.h.Press( PLAYER_1, MENU_BUTTON_START );
	EXPECT_TRUE( d.Screen()->HasChosen( PLAYER_1 ) );
	EXPECT_EQ( d.Index( PLAYER_1 ), 0 );
}

// A side joining on the screen (its Start used up by the join) gets a cursor
// of its own on the first choice.
TEST( FlowScreens, DifficultyLateJoin )
{
	DifficultyScreen d( DifficultyMetrics( { "difficulty,easy", "difficulty,hard" }, 2 ), false );
	ASSERT_NE( d.Screen(), nullptr );
	EXPECT_EQ( d.Screen()->GetCursor( PLAYER_2 ), nullptr );
	d.h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	d.h.Press( PLAYER_2, MENU_BUTTON_START );
	ASSERT_TRUE( GAMESTATE->m_bSideIsJoined[PLAYER_2] );
	ASSERT_NE( d.Screen()->GetCursor( PLAYER_2 ), nullptr );
	EXPECT_FALSE( d.Screen()->HasChosen( PLAYER_2 ) );
	EXPECT_EQ( d.Index( PLAYER_2 ), 0 );
	d.h.Press( PLAYER_2, MENU_BUTTON_RIGHT );
	EXPECT_EQ( d.Index( PLAYER_2 ), 1 );
}

TEST( FlowScreensDeathTest, DifficultyPageWithoutPlayableChoice )
{
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_DEATH( {
		DifficultyScreen d( DifficultyMetrics( { "difficulty,easy", UNPLAYABLE }, 1 ), false );
		d.h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	}, "ScreenD has no selectable choices on page 1" );
}

// The default theme's difficulty screen: all chosen, it tweens off and
// leaves for the group choice with the difficulty applied.
TEST( FlowScreens, DefaultDifficultyLeaves )
{
	MenuHarness h( { "ScreenSelectGroup::Class=ScreenRecording" } );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	h.Show( "ScreenSelectDifficulty", 60 );
	h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	h.Press( PLAYER_1, MENU_BUTTON_START );
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "ScreenSelectGroup" );
	EXPECT_EQ( GAMESTATE->m_PreferredDifficulty[PLAYER_1].Get(), DIFFICULTY_MEDIUM );
}

namespace
{
struct ModeScreen
{
	MenuHarness h;
	explicit ModeScreen( const std::vector<std::string> &asExtra = {}, const std::vector<std::string> &asPrefs = {}, bool bTwoSides = false,
		const std::string &sScreen = "ScreenSelectMode", bool bShow = true ):
		h( Metrics( asExtra ), asPrefs ), m_sScreen( sScreen )
	{
		GAMESTATE->JoinPlayer( PLAYER_1 );
		if( bTwoSides )
			GAMESTATE->JoinPlayer( PLAYER_2 );
		if( bShow )
			Show();
	}
	void Show() { h.Show( m_sScreen, 60 ); }
	std::string m_sScreen;
	static std::vector<std::string> Metrics( std::vector<std::string> v )
	{
		v.push_back( "ScreenInstructions::Class=ScreenRecording" );
		return v;
	}
	ScreenSelectMode *Screen() { return h.TopAs<ScreenSelectMode>(); }
};
}

// With a confirm: Start selects, a move deselects and moves, Start selects
// again and the next Start leaves half a second later.
TEST( FlowScreens, ModeConfirm )
{
	ModeScreen m;
	ScreenSelectMode *p = m.Screen();
	ASSERT_NE( p, nullptr ) << m.h.Top();
	ScopedRecordingSound sound;
	m.h.Press( PLAYER_1, MENU_BUTTON_START );
	EXPECT_TRUE( p->GetCarousel().IsBouncing() );
	EXPECT_EQ( sound->m_asEvents, ( std::vector<std::string>{ "start ScreenSelectMode modeconfirm.wav" } ) );
	m.h.Press( PLAYER_1, MENU_BUTTON_LEFT );
	EXPECT_FALSE( p->GetCarousel().IsBouncing() );
	EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 1 );
	m.h.Press( PLAYER_1, MENU_BUTTON_START );
	EXPECT_TRUE( p->GetCarousel().IsBouncing() );
	m.h.Press( PLAYER_1, MENU_BUTTON_START );
	std::vector<std::string> asStarts;
	for( const std::string &s: sound->m_asEvents )
		if( s.compare( 0, 6, "start " ) == 0 )
			asStarts.push_back( s.substr( 6 ) );
	EXPECT_EQ( asStarts, ( std::vector<std::string>{ "ScreenSelectMode modeconfirm.wav", "ScreenSelectMode modechange.wav",
		"ScreenSelectMode modeconfirm.wav", "ScreenSelectMode menustart.wav" } ) );
	m.h.Frames( 29 );
	EXPECT_FALSE( p->IsTransitioning() );
	m.h.Frames( 2 );
	EXPECT_TRUE( p->IsTransitioning() );
	m.h.Frames( 60 );
	EXPECT_EQ( m.h.Top(), "ScreenInstructions" );
	EXPECT_STREQ( GAMESTATE->GetCurrentStyle()->m_szName, "versus" );
}

// A Coin re-evaluates the choices: the carousel starts again from its first
// entry, none selected.
TEST( FlowScreens, ModeReloadDropsTheSelection )
{
	ModeScreen m;
	ScreenSelectMode *p = m.Screen();
	ASSERT_NE( p, nullptr );
	m.h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	m.h.Press( PLAYER_1, MENU_BUTTON_START );
	ASSERT_TRUE( p->IsConfirmPending() );
	m.h.Press( PLAYER_1, MENU_BUTTON_COIN );
	EXPECT_FALSE( p->IsConfirmPending() );
	EXPECT_FALSE( p->GetCarousel().IsBouncing() );
	EXPECT_EQ( p->GetSelectionIndex( PLAYER_1 ), 0 );
}

// The menu timer's Start confirms at once.
TEST( FlowScreens, ModeMenuTimerLeavesAtOnce )
{
	ModeScreen m;
	ASSERT_NE( m.Screen(), nullptr );
	SCREENMAN->SendMessageToTopScreen( SM_MenuTimerExpired );
	EXPECT_FALSE( m.Screen()->IsConfirmPending() && m.Screen()->GetCarousel().IsBouncing() );
	m.h.Frames( 31 );
	EXPECT_TRUE( m.Screen()->IsTransitioning() );
}

// Another name: the look and layout of [ScreenSelectMode], the choices of
// its own group.
TEST( FlowScreens, ModeUnderAnotherName )
{
	ModeScreen m( { "ScreenSelectModeArcade::Class=ScreenSelectMode", "ScreenSelectModeArcade::Fallback=ScreenSelect",
		"ScreenSelectModeArcade::ChoiceNames=Versus", "ScreenSelectModeArcade::ChoiceVersus=style,versus",
		"ScreenSelectModeArcade::ScrollingListX=10" }, {}, false, "ScreenSelectModeArcade" );
	ScreenSelectMode *p = m.Screen();
	ASSERT_NE( p, nullptr ) << m.h.Top();
	ASSERT_EQ( p->GetVisibleChoices().size(), 1u );
	EXPECT_EQ( p->GetChoices()[0].m_sName, "Versus" );
	ASSERT_EQ( p->GetCarousel().GetNumElements(), 1 );
	EXPECT_NE( p->GetCarousel().GetElement( 0 )->GetTexturePath().find( "ScreenSelectMode Versus" ), std::string::npos );
	EXPECT_FLOAT_EQ( const_cast<ScrollingList &>( p->GetCarousel() ).GetX(), 320 );
}

// Joint premium: one side sees every choice, two sides the ones that are
// not double styles; a filter that leaves nothing offers everything, with a
// warning.
TEST( FlowScreens, ModeJointPremium )
{
	const std::vector<std::string> asChoices = { "ScreenSelectMode::ChoiceNames=Single,Versus,Double,HalfDouble",
		"ScreenSelectMode::ChoiceDouble=style,double", "ScreenSelectMode::ChoiceHalfDouble=style,single" };
	const std::vector<std::string> asJoint = { "Premium=2" };
	struct Case
	{
		bool bTwoSides;
		int iInclude;
		std::vector<int> aVisible;
		int iWarnings;
	};
	for( const Case &c: { Case{ false, 0, { 0, 1, 2, 3 }, 0 }, Case{ true, 1, { 0, 1 }, 0 }, Case{ false, 2, { 0, 1, 2, 3 }, 1 } } )
	{
		std::vector<std::string> v = asChoices;
		v.push_back( "ScreenSelectMode::IncludeDoubleInJointPremium=" + std::to_string( c.iInclude ) );
		ModeScreen m( v, asJoint, c.bTwoSides, "ScreenSelectMode", false );
		LogCapture log;
		m.Show();
		ASSERT_NE( m.Screen(), nullptr );
		EXPECT_EQ( m.Screen()->GetVisibleChoices(), c.aVisible ) << c.iInclude;
		EXPECT_EQ( m.Screen()->GetCarousel().GetNumElements(), (int) c.aVisible.size() );
		EXPECT_EQ( log.Count( "ScreenSelectMode: the joint-premium filter leaves no choice" ), c.iWarnings );
	}
	EXPECT_FALSE( ScreenSelectMode::OfferedInJointPremium( "arcade-halfdouble", 2, 0 ) );
	EXPECT_TRUE( ScreenSelectMode::OfferedInJointPremium( "Double", 0, 0 ) );
	EXPECT_FALSE( ScreenSelectMode::OfferedInJointPremium( "Single", 0, 0 ) );
}

namespace
{
Song *MakeSong( const char *szGroup, const char *szTitle, StepsType st )
{
	Song *p = new Song;
	p->m_sGroupName = szGroup;
	p->m_sMainTitle = szTitle;
	Steps *s = new Steps;
	s->m_StepsType = st;
	p->AddSteps( s );
	return p;
}
}

// Groups in byte order after "ALL MUSIC", songs by title; a song without
// steps for the style is in none, and its group goes with it.
TEST( FlowScreens, GroupNames )
{
	MenuHarness h( {} );
	const Style *pStyle = GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" );
	ASSERT_NE( pStyle, nullptr );
	std::vector<Song *> vp = { MakeSong( "Zeta", "z", pStyle->m_StepsType ), MakeSong( "beta", "b2", pStyle->m_StepsType ),
		MakeSong( "Alpha", "a", pStyle->m_StepsType ), MakeSong( "beta", "b1", pStyle->m_StepsType ),
		MakeSong( "Omega", "o", GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "double" )->m_StepsType ) };
	std::vector<CStdString> asNames;
	std::vector<std::vector<Song *>> aSongs;
	ScreenSelectGroup::BuildGroups( vp, pStyle, asNames, aSongs );
	EXPECT_EQ( asNames, ( std::vector<CStdString>{ "ALL MUSIC", "Alpha", "Zeta", "beta" } ) );
	ASSERT_EQ( aSongs.size(), 4u );
	EXPECT_EQ( aSongs[0].size(), 4u );
	ASSERT_EQ( aSongs[3].size(), 2u );
	EXPECT_EQ( aSongs[3][0]->m_sMainTitle, "b1" );
	for( Song *p: vp )
		delete p;
}

namespace
{
struct GroupScreen
{
	MenuHarness h;
	explicit GroupScreen( const std::vector<std::string> &asPrefs = {}, std::vector<std::string> asMetrics = {} ):
		h( Metrics( asMetrics ), asPrefs )
	{
		GAMESTATE->JoinPlayer( PLAYER_1 );
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
		GAMESTATE->m_pCurSong.Set( SONGMAN->GetAllSongs().front() );
		h.Show( "ScreenSelectGroup", 60 );
	}
	ScreenSelectGroup *Screen() { return h.TopAs<ScreenSelectGroup>(); }
	static std::vector<std::string> Metrics( std::vector<std::string> v )
	{
		v.insert( v.end(), { "ScreenSelectGroup::NextScreen=SNext", "ScreenSelectGroup::PrevScreen=SPrev", "SNext::Class=ScreenRecording",
			"SPrev::Class=ScreenRecording" } );
		return v;
	}
};
}

// Left and Right move like Up and Down; Start on "ALL MUSIC" picks every
// song, says so and clears the current song.
TEST( FlowScreens, GroupChoice )
{
	GroupScreen g;
	ScreenSelectGroup *p = g.Screen();
	ASSERT_NE( p, nullptr ) << g.h.Top();
	ASSERT_EQ( p->GetGroupNames().size(), 2u );
	g.h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	EXPECT_EQ( p->GetGroupList().GetSelection(), 1 );
	g.h.Press( PLAYER_1, MENU_BUTTON_LEFT );
	EXPECT_EQ( p->GetGroupList().GetSelection(), 0 );
	g.h.Press( PLAYER_1, MENU_BUTTON_DOWN );
	g.h.Press( PLAYER_1, MENU_BUTTON_UP );
	EXPECT_EQ( p->GetGroupList().GetSelection(), 0 );
	g.h.SoundRequests().clear();
	g.h.Press( PLAYER_1, MENU_BUTTON_START );
	EXPECT_EQ( GAMESTATE->m_sPreferredSongGroup, "--ALL MUSIC--" );
	EXPECT_EQ( GAMESTATE->m_pCurSong.Get(), nullptr );
	EXPECT_EQ( Count( g.h.SoundRequests(), "PlayOnceFromAnnouncer select group comment all music" ), 1 );
	g.h.Press( PLAYER_1, MENU_BUTTON_DOWN );
	EXPECT_EQ( p->GetGroupList().GetSelection(), 0 );
	g.h.Frames( 120 );
	EXPECT_EQ( g.h.Top(), "SNext" );
}

// A choice stops the running menu timer: the time left shows 0 and never
// runs out to press Start again.
TEST( FlowScreens, ChoosingStopsTheMenuTimer )
{
	{
		GroupScreen g( { "MenuTimer=1" }, { "ScreenSelectGroup::TimerSeconds=30" } );
		ASSERT_NE( g.Screen(), nullptr );
		MenuElementSeams::Timer *pTimer = g.Screen()->GetMenuTimer();
		ASSERT_NE( pTimer, nullptr );
		g.h.Frames( 30 );
		EXPECT_LT( pTimer->GetSeconds(), 30 );
		g.h.Press( PLAYER_1, MENU_BUTTON_START );
		EXPECT_EQ( pTimer->GetSeconds(), 0 );
	}
	{
		DifficultyScreen d( DifficultyMetrics( { "difficulty,easy", "difficulty,medium" }, 2, { "ScreenD::TimerSeconds=30",
			"ScreenD::ForceTimer=1", "ScreenD::NextScreen=SNext", "SNext::Class=ScreenRecording" } ), false );
		ASSERT_NE( d.Screen(), nullptr ) << d.h.Top();
		MenuElementSeams::Timer *pTimer = d.Screen()->GetMenuTimer();
		ASSERT_NE( pTimer, nullptr );
		d.h.Frames( 30 );
		const float fLeft = pTimer->GetSeconds();
		EXPECT_GT( fLeft, 1 );
		EXPECT_LT( fLeft, 30 );
		d.h.Press( PLAYER_1, MENU_BUTTON_START );
		for( int i = 0; i < 240 && pTimer->GetSeconds() != 0 && d.h.Top() == "ScreenD"; ++i )
			d.h.Frames( 1 );
		EXPECT_EQ( d.h.Top(), "ScreenD" );
		EXPECT_EQ( pTimer->GetSeconds(), 0 );
	}
}

TEST( FlowScreens, GroupChoiceOff )
{
	GroupScreen g( { "ShowSelectGroup=0" } );
	EXPECT_EQ( GAMESTATE->m_sPreferredSongGroup, "--ALL MUSIC--" );
	EXPECT_EQ( g.h.Top(), "SNext" );
}

namespace
{
std::vector<std::string> Branch( const std::vector<std::string> &asExtra )
{
	std::vector<std::string> v = { "ScreenB::Class=ScreenBranch", "ScreenB::Choices=easy,,hard", "ScreenB::NextScreenEasy=screen,SEasy",
		"ScreenB::NextScreenHard=screen,SHard", "SEasy::Class=ScreenRecording", "SHard::Class=ScreenRecording", "S::Class=ScreenRecording" };
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}
}

// The first true condition in list order wins; its NextScreen text is
// carried out, play mode and all.
TEST( FlowScreens, Branch )
{
	struct Case
	{
		std::vector<std::string> asMetrics;
		std::string sScreen, sLog;
	};
	const Case aCases[] = {
		{ { "ScreenB::ConditionEasy=false", "ScreenB::ConditionHard=1 == 1" }, "SHard", "Branching to 'screen,SHard'" },
		{ { "ScreenB::ConditionEasy=true", "ScreenB::ConditionHard=true" }, "SEasy", "Branching to 'screen,SEasy'" },
		{ { "ScreenB::ConditionEasy=true", "ScreenB::ConditionHard=true", "ScreenB::NextScreenEasy=playmode,oni;screen,S" }, "S", "" },
	};
	for( const Case &c: aCases )
	{
		MenuHarness h( Branch( c.asMetrics ) );
		LogCapture log;
		h.Show( "ScreenB", 2 );
		EXPECT_EQ( h.Top(), c.sScreen );
		if( !c.sLog.empty() )
		{
			EXPECT_EQ( log.Count( c.sLog ), 1 ) << log.Text();
		}
		if( c.sScreen == "S" )
		{
			EXPECT_EQ( GAMESTATE->m_PlayMode, PLAY_MODE_ONI );
		}
	}
	// A first byte past ASCII is kept as it is.
	EXPECT_EQ( ScreenBranch::MetricName( "\xC3\xA9t\xC3\xA9" ), "\xC3\xA9t\xC3\xA9" );
	EXPECT_EQ( ScreenBranch::MetricName( "easy" ), "Easy" );
}

TEST( FlowScreensDeathTest, BranchFaults )
{
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_DEATH( {
		MenuHarness h( Branch( { "ScreenB::ConditionEasy=true", "ScreenB::NextScreenEasy=playmode,oni" } ) );
		h.Show( "ScreenB", 2 );
	}, "Metric ScreenB::NextScreenEasy must set \"screen\"" );
	EXPECT_DEATH( {
		MenuHarness h( Branch( { "ScreenB::ConditionEasy=false", "ScreenB::ConditionHard=false" } ) );
		h.Show( "ScreenB", 2 );
	}, "On screen 'ScreenB' no conditions are true" );
}

// A branch name with a non-ASCII first byte reads its metrics unchanged.
TEST( FlowScreens, BranchNonAsciiName )
{
	MenuHarness h( { "ScreenB::Class=ScreenBranch", "ScreenB::Choices=\xC3\xA9t\xC3\xA9", "ScreenB::Condition\xC3\xA9t\xC3\xA9=true",
		"ScreenB::NextScreen\xC3\xA9t\xC3\xA9=screen,S", "S::Class=ScreenRecording" } );
	h.Show( "ScreenB", 2 );
	EXPECT_EQ( h.Top(), "S" );
}

// Start and Back during the in transition do nothing; two Starts after it
// lead to NextScreen once.
TEST( FlowScreens, Instructions )
{
	MenuHarness h( { "ScreenI::Class=ScreenInstructions", "ScreenI::Fallback=ScreenInstructions", "ScreenI::NextScreen=SNext",
		"ScreenI::PrevScreen=SPrev", "SNext::Class=ScreenRecording", "SPrev::Class=ScreenRecording" } );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	SCREENMAN->SetNewScreen( "ScreenI" );
	h.Frames( 2 );
	h.Press( PLAYER_1, MENU_BUTTON_START );
	h.Press( PLAYER_1, MENU_BUTTON_BACK );
	h.Frames( 60 );
	EXPECT_EQ( h.Top(), "ScreenI" );
	LogCapture log;
	h.Press( PLAYER_1, MENU_BUTTON_START );
	h.Frames( 2 );
	h.Press( PLAYER_1, MENU_BUTTON_START );
	h.Frames( 60 );
	EXPECT_EQ( h.Top(), "SNext" );
	EXPECT_EQ( log.Count( "SetNewScreen( SNext )" ), 1 );
}

namespace
{
// A program that writes its arguments, one a line, to a marker file beside
// it.
struct TestProgram
{
	TestDir dir;
	TestProgram()
	{
		dir.WriteFile( "prog", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + dir.HostPath( "marker.tmp" ) +
			"\"\nmv \"" + dir.HostPath( "marker.tmp" ) + "\" \"" + dir.HostPath( "marker" ) + "\"\n" );
		chmod( dir.HostPath( "prog" ).c_str(), 0755 );
	}
	std::string Path() const { return dir.HostPath( "prog" ); }
	// The program runs on its own; wait for its marker.
	std::string WaitForMarker() const
	{
		for( int i = 0; i < 1000 && !dir.Exists( "marker" ); ++i )
			std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
		return dir.Exists( "marker" ) ? dir.ReadFile( "marker" ) : std::string();
	}
};

std::vector<std::string> ExitCommand( const std::string &sPath )
{
	return { "ScreenX::Class=ScreenExitCommand", "ScreenX::ExecPath=" + sPath, "ScreenX::ExecParams=a \"b c\" ;x" };
}
}

// The allowed program gets its arguments as they stand, no shell between.
TEST( FlowScreens, ExitCommandStartsAnAllowedProgram )
{
	TestProgram prog;
	MenuHarness h( ExitCommand( prog.Path() ), { "AllowedExitCommands=/bin/false, " + prog.Path() } );
	h.Show( "ScreenX", 2, false );
	EXPECT_TRUE( IsQuitRequested() );
	EXPECT_EQ( prog.WaitForMarker(), "a\nb c\n;x\n" );
}

// A program not allowed, and an allowed one that does not exist: a warning
// naming the path, nothing started, and the program still quits.
TEST( FlowScreens, ExitCommandRefusals )
{
	TestProgram prog;
	const std::string sMissing = prog.dir.HostPath( "missing" );
	struct Case
	{
		std::string sPath, sAllowed, sWarning;
	};
	for( const Case &c: { Case{ prog.Path(), "", "\"" + prog.Path() + "\" is not in AllowedExitCommands" },
			 Case{ "prog", "prog", "\"prog\" is not in AllowedExitCommands" },
			 Case{ sMissing, sMissing, "could not start \"" + sMissing + "\"" } } )
	{
		MenuHarness h( ExitCommand( c.sPath ), { "AllowedExitCommands=" + c.sAllowed } );
		LogCapture log;
		h.Show( "ScreenX", 2, false );
		EXPECT_TRUE( IsQuitRequested() );
		EXPECT_EQ( log.Count( c.sWarning ), 1 ) << log.Text();
	}
	std::this_thread::sleep_for( std::chrono::milliseconds( 200 ) );
	EXPECT_FALSE( prog.dir.Exists( "marker" ) );
}

// Quotes group words and are dropped; nothing else is special.
TEST( FlowScreens, ExitCommandArguments )
{
	EXPECT_EQ( SpawnProgram::SplitArguments( "  a \"b c\" ;x $HOME 'q r' \"say \\\"hi\\\"\"" ),
		( std::vector<CStdString>{ "a", "b c", ";x", "$HOME", "'q", "r'", "say \"hi\"" } ) );
	EXPECT_EQ( SpawnProgram::SplitArguments( "\"\"" ), ( std::vector<CStdString>{ "" } ) );
}

// A theme's preference section cannot allow programs.
TEST( FlowScreens, ThemeCannotAllowExitCommands )
{
	MenuHarness h( { "ThemePrefs::AllowedExitCommands=/bin/sh", "ThemePrefs::ShowSelectGroup=0" } );
	LogCapture log;
	THEME->ReadPrefsSection( "ThemePrefs" );
	EXPECT_EQ( PREFSMAN->m_sAllowedExitCommands.Get(), "" );
	EXPECT_FALSE( PREFSMAN->m_bShowSelectGroup.Get() );
	EXPECT_EQ( log.Count( "A theme cannot set the preference AllowedExitCommands" ), 1 );
}

// The tool shows the branch taken and every difficulty cursor move.
TEST( FlowScreens, MenuToolPrintsBranchAndCursorMoves )
{
	int iExit = -1;
	std::string sOut = RunTool( "menutool", "run --screen ScreenB --metric ScreenB::Class=ScreenBranch --metric ScreenB::Choices=a,b "
		"--metric ScreenB::ConditionA=false --metric ScreenB::ConditionB=true --metric 'ScreenB::NextScreenB=screen,ScreenTitleMenu' --frames 3", &iExit );
	EXPECT_EQ( iExit, 0 ) << sOut;
	EXPECT_NE( sOut.find( "0: Branching to 'screen,ScreenTitleMenu'" ), std::string::npos ) << sOut;
	sOut = RunTool( "menutool", "run --screen ScreenSelectDifficulty --frames 40 --input '30 P1 Start' --input '32 P1 Right' --input '34 P1 Left'", &iExit );
	EXPECT_EQ( iExit, 0 ) << sOut;
	EXPECT_NE( sOut.find( "32: ScreenSelectDifficulty: P1 to page 1 choice 2 (Easy)" ), std::string::npos ) << sOut;
	EXPECT_NE( sOut.find( "34: ScreenSelectDifficulty: P1 to page 1 choice 1 (Beginner)" ), std::string::npos ) << sOut;
}
