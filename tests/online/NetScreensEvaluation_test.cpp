// Runs alone: the scripted peer answers in real time.
#include "NetScreensTestSupport.h"
#include "gamestate/StatsManager.h"
#include "online/ScreenNetEvaluation.h"
#include "widgets/GradeDisplay.h"
#include <gtest/gtest.h>

namespace
{
// Three users on the server, all in play.
const char *const USERS = "send 137 u8:3 u8:3 u8:1 nt:ann u8:1 nt:bob u8:1 nt:cat\n";

// The game-over statistics of three records, their player indexes given.
std::string Stats( int a, int b, int c )
{
	std::string s = ssprintf( "send 132 u8:3 u8:%d u8:%d u8:%d u32:111 u32:222 u32:333333 u8:0 u8:3 u8:12 u8:1 u8:2 u8:3", a, b, c );
	for( int i = 0; i < 8; ++i )
		s += ssprintf( " u16:%d u16:%d u16:%d", 10 + i, 20 + i, 30 + i );
	return s + " nt:o1 nt:o2 nt:o3\n";
}

std::vector<std::string> EvalMetrics()
{
	// (The options text belongs to the banner area, which needs a song.)
	return { "ScreenNetEvaluation::ShowBannerArea=0" };
}

ScreenNetEvaluation *ShowEval( NetScreensRun &r )
{
	GAMESTATE->JoinPlayer( PLAYER_1 );
	GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
	GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
	PlayerStageStats &pss = STATSMAN->m_CurStageStats.m_player[PLAYER_1];
	pss.iTapNoteScores[TNS_PERFECT] = 10;
	pss.iPossibleDancePoints = pss.iActualDancePoints = 20;
	pss.iSongsPlayed = pss.iSongsPassed = 1;
	// The user list first, so the screen lists the three.
	r.Until( [] { return NSMAN->m_iActivePlayers == 3; } );
	r.Show( "ScreenNetEvaluation", 30 );
	return r.h.TopAs<ScreenNetEvaluation>();
}

CStdString Text( const char *szName )
{
	BitmapText *p = dynamic_cast<BitmapText *>( SCREENMAN->GetTopScreen()->GetChild( szName ) );
	return p ? p->GetText() : CStdString( "<none>" );
}
}

TEST( NetScreensEvaluation, UsersAreNamedByTheStatisticsAndSteppedThrough )
{
	NetScreensRun r( PeerHello() + USERS + "expect 10\nexpect 99 1.0\n" + Stats( 0, 1, 2 ) + PEER_WAIT, EvalMetrics() );
	ScreenNetEvaluation *p = ShowEval( r );
	ASSERT_NE( nullptr, p );
	ASSERT_EQ( 3, p->GetNumUserTexts() );
	EXPECT_EQ( PLAYER_1, p->GetLocalSide() );
	EXPECT_FLOAT_EQ( THEME->GetMetricF( "ScreenNetEvaluation", "User2X" ), p->GetUserText( 0 ).GetX() );

	// Before the statistics the list does not move.
	const CStdString sScore = Text( "ScoreNumberP1" );
	r.Step( MENU_BUTTON_DOWN );
	EXPECT_EQ( 0, p->GetShownUser() );
	EXPECT_EQ( sScore, Text( "ScoreNumberP1" ) );

	ASSERT_TRUE( r.Until( [&] { return p->HasStats(); } ) );
	const char *const szNames[] = { "ann", "bob", "cat" };
	for( int i = 0; i < 3; ++i )
		EXPECT_EQ( szNames[i], p->GetUserText( i ).GetText() );
	EXPECT_TRUE( p->GetUserText( 0 ).GetRainbow() ); // grade code 0
	EXPECT_FALSE( p->GetUserText( 1 ).GetRainbow() );

	r.Step( MENU_BUTTON_UP ); // from the first to the third
	EXPECT_EQ( 2, p->GetShownUser() );
	EXPECT_EQ( "   333333", Text( "ScoreNumberP1" ) );
	EXPECT_EQ( "  30", Text( "MarvelousNumberP1" ) );
	EXPECT_EQ( "  36", Text( "OKNumberP1" ) );
	const GradeDisplay *pGrade = dynamic_cast<const GradeDisplay *>( SCREENMAN->GetTopScreen()->GetChild( "GradeP1" ) );
	ASSERT_NE( nullptr, pGrade );
	EXPECT_EQ( GRADE_NO_DATA, pGrade->GetGrade() ); // code 12 is no grade
	r.Step( MENU_BUTTON_RIGHT ); // and on round to the first
	EXPECT_EQ( 0, p->GetShownUser() );
	EXPECT_EQ( GRADE_TIER01, pGrade->GetGrade() );
	EXPECT_EQ( "      111", Text( "ScoreNumberP1" ) );

	const std::string s = r.Done();
	EXPECT_TRUE( NetScreensRun::Has( s, "[10, 5]" ) ) << s;
}

TEST( NetScreensEvaluation, ARecordOfAnUnknownPlayerEndsTheNaming )
{
	NetScreensRun r( PeerHello() + USERS + "expect 10\n" + Stats( 0, 7, 1 ) + PEER_WAIT, EvalMetrics() );
	ScreenNetEvaluation *p = ShowEval( r );
	ASSERT_NE( nullptr, p );
	ASSERT_TRUE( r.Until( [&] { return p->HasStats(); } ) );
	ASSERT_EQ( 3, p->GetNumUserTexts() );
	EXPECT_EQ( "ann", p->GetUserText( 0 ).GetText() );
	EXPECT_EQ( "", p->GetUserText( 1 ).GetText() );
	EXPECT_EQ( "", p->GetUserText( 2 ).GetText() );
	EXPECT_EQ( GRADE_NO_DATA, ScreenNetEvaluation::GradeOfCode( 8 ) );
	EXPECT_EQ( GRADE_TIER08, ScreenNetEvaluation::GradeOfCode( 7 ) );
}
