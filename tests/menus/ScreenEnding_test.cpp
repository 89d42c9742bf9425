#include "core/global.h"
#include "MenuScreenHarness.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "menus/ScreenEnding.h"
#include "songs/SongManager.h"
#include "themes/MessageManager.h"

namespace
{
// Player 1 joined with a persistent local profile in the single style.
void JoinWithProfile( MenuHarness &h, PlayMode pm, const char *szStyle = "single" )
{
	ASSERT_TRUE( PROFILEMAN->CreateLocalProfile( "Ender" ) );
	PREFSMAN->m_sDefaultLocalProfileIDP1.Set( "00000000" );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	ASSERT_TRUE( PROFILEMAN->LoadLocalProfileFromMachine( PLAYER_1 ) );
	GAMESTATE->m_PlayMode = pm;
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), szStyle ) );
}

bool HasStatsChild( const ScreenEnding &s )
{
	for( const Actor *p: s.GetChildren() )
		if( p->GetName().Left( 5 ) == "Stats" || p->GetName().Left( 10 ) == "RemoveCard" )
			return true;
	return false;
}

ScreenEnding *ShowEnding( MenuHarness &h )
{
	SCREENMAN->SetNewScreen( "ScreenEnding" );
	h.Frames( 1 );
	return h.TopAs<ScreenEnding>();
}

std::vector<std::string> Ending( const std::vector<std::string> &asExtra = {} )
{
	std::vector<std::string> v = { "ScreenEnding::NextScreen=ScreenNext", "ScreenEnding::StartScreen=ScreenStart",
		"ScreenNext::Class=ScreenRecording", "ScreenStart::Class=ScreenRecording" };
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}
}

// The seven lines of a player with a persistent profile, in song and course
// mode: grouped digits, the mode's word, course difficulties the theme does
// not list left empty, and no percentage over nothing possible.
TEST( AttractLoop, EndingStatisticLines )
{
	struct Case
	{
		PlayMode pm;
		std::vector<std::pair<std::string, std::string>> vExpected; // line 1..7, "*" for any
	} aCases[] = {
		{ PLAY_MODE_REGULAR, { { "Calories Today", "12,345 Cal" }, { "Current Combo", "1,000" }, { "*", "*" },
			{ "Easy", "*" }, { "Medium", "*" }, { "Hard", "*" }, { "Challenge", "*" } } },
		{ PLAY_MODE_NONSTOP, { { "Calories Today", "12,345 Cal" }, { "Current Combo", "1,000" }, { "*", "*" },
			{ "Easy", "*" }, { "Regular", "*" }, { "Difficult", "*" }, { "", "" } } },
	};
	for( const Case &c: aCases )
	{
		MenuHarness h( Ending( { "Common::CourseDifficultiesToShow=easy,regular,difficult" } ) );
		JoinWithProfile( h, c.pm );
		Profile *pProfile = PROFILEMAN->GetProfile( PLAYER_1 );
		pProfile->m_mapDayToCaloriesBurned[DateTime::GetNowDate()] = 12345.8f;
		pProfile->m_iCurrentCombo = 1000;
		ScreenEnding *p = ShowEnding( h );
		ASSERT_NE( p, nullptr );
		for( int i = 0; i < ScreenEnding::NUM_LINES; ++i )
		{
			const auto &e = c.vExpected[i];
			if( e.first != "*" )
				EXPECT_EQ( p->GetTitle( PLAYER_1, i ).GetText(), e.first ) << c.pm << " line " << i + 1;
			if( e.second != "*" )
				EXPECT_EQ( p->GetValue( PLAYER_1, i ).GetText(), e.second ) << c.pm << " line " << i + 1;
			EXPECT_EQ( p->GetTitle( PLAYER_1, i ).GetName(), ssprintf( "StatsTitleP1Line%d", i + 1 ) );
		}
		const CStdString sLine3 = p->GetTitle( PLAYER_1, 2 ).GetText();
		EXPECT_EQ( sLine3, GameManager::StepsTypeToThemedString( STEPS_TYPE_DANCE_SINGLE ) + ( c.pm == PLAY_MODE_REGULAR ? " Songs %" : " Courses %" ) );
		// A percentage reads "dd.dd%", or "--.--%" over nothing possible.
		for( int i = 2; i < 6; ++i )
		{
			const CStdString s = p->GetValue( PLAYER_1, i ).GetText();
			EXPECT_TRUE( s == "--.--%" || ( s.size() >= 6 && s[2] == '.' && s.Right( 1 ) == "%" ) ) << s;
		}
		// No courses in the library: nothing possible.
		if( c.pm == PLAY_MODE_NONSTOP && SONGMAN->GetNumCourses() == 0 )
			EXPECT_EQ( p->GetValue( PLAYER_1, 2 ).GetText(), "--.--%" );
		// Player 2 played without a profile: no lines.
		EXPECT_EQ( p->GetTitle( PLAYER_2, 0 ).GetText(), "" );
		// The statistics were read; the game is over.
		EXPECT_FALSE( GAMESTATE->m_bSideIsJoined[PLAYER_1] );
		EXPECT_EQ( GAMESTATE->m_PlayMode, PLAY_MODE_INVALID );
	}
}

// A player whose card is out starts with the note hidden; a card taken out
// while the screen shows hides that player's note only.
TEST( AttractLoop, EndingRemoveCard )
{
	MenuHarness h( Ending() );
	JoinWithProfile( h, PLAY_MODE_REGULAR, "versus" );
	GAMESTATE->JoinPlayer( PLAYER_2 );
	PREFSMAN->m_sDefaultLocalProfileIDP2.Set( "00000000" );
	ASSERT_TRUE( PROFILEMAN->LoadLocalProfileFromMachine( PLAYER_2 ) );
	ScreenEnding *p = ShowEnding( h );
	ASSERT_NE( p, nullptr );
	// No card was ever in.
	EXPECT_FALSE( p->GetRemoveCard( PLAYER_1 ).GetVisible() );
	EXPECT_FALSE( p->GetRemoveCard( PLAYER_2 ).GetVisible() );
	for( PlayerNumber pn: { PLAYER_1, PLAYER_2 } )
		const_cast<Sprite &>( p->GetRemoveCard( pn ) ).SetVisible( true );
	MESSAGEMAN->Broadcast( "CardRemovedP1" );
	h.Frames( 1 );
	EXPECT_FALSE( p->GetRemoveCard( PLAYER_1 ).GetVisible() );
	EXPECT_TRUE( p->GetRemoveCard( PLAYER_2 ).GetVisible() );
}

// Without a persistent profile the screen is its frame alone; Start moves on
// to the next screen in pay mode without a credit, to the start screen with
// one, and once only.
TEST( AttractLoop, EndingStart )
{
	for( int iCoins: { 0, 1 } )
	{
		MenuHarness h( Ending(), { "CoinMode=1", "CoinsPerCredit=1" } );
		GAMESTATE->JoinPlayer( PLAYER_1 );
		ScreenEnding *p = ShowEnding( h );
		ASSERT_NE( p, nullptr );
		EXPECT_FALSE( HasStatsChild( *p ) );
		h.Frames( 60 );
		GAMESTATE->m_iCoins = iCoins;
		h.Press( PLAYER_1, MENU_BUTTON_START );
		h.Press( PLAYER_1, MENU_BUTTON_START );
		h.Frames( 120 );
		EXPECT_EQ( h.Top(), iCoins ? "ScreenStart" : "ScreenNext" ) << iCoins;
	}
}
