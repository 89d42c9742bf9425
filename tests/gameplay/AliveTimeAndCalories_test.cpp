/*
 * Checks the two read-outs that show how long a player has stayed alive and the calories burned.
 * The fixture builds a read-out from XML, and each test feeds it through the players' current and
 * accumulated stage statistics. The time is picked up by an Update alone, while the calories also
 * need the player's step message before new statistics count.
 */
#include "core/global.h"
#include "../widgets/ReadoutTestSupport.h"
#include "gameplay/ScoreDisplayAliveTime.h"
#include "gameplay/ScoreDisplayCalories.h"
#include "themes/MessageManager.h"

namespace
{
struct ReadOutsTest: ReadoutFixture
{
	LogCapture m_Log;
	std::unique_ptr<Actor> Load( const std::string &sClass, const std::string &sPlayer )
	{
		// An empty sPlayer leaves the PlayerNumber attribute out altogether, so "" stands for a
		// node without a player, not for an empty value.
		return MakeXml( "readout/" + sClass + ".xml", "<" + sClass + " Font='ScoreDisplayNormal numbers' ApproachSeconds='0.5'" +
			( sPlayer.empty() ? "" : " PlayerNumber='" + sPlayer + "'" ) + "/>" );
	}
	PlayerStageStats &Cur( PlayerNumber pn ) { return STATSMAN->m_CurStageStats.m_player[pn]; }
	PlayerStageStats &Accum( PlayerNumber pn ) { return STATSMAN->m_AccumPlayedStageStats.m_player[pn]; }
};
}

TEST_F( ReadOutsTest, AliveTimeSumsTheStagesAndADisabledPlayerReadsZero )
{
	GAMESTATE->m_bSideIsJoined[PLAYER_1] = true;
	std::unique_ptr<Actor> p1 = Load( "ScoreDisplayAliveTime", "PLAYER_1" ), p2 = Load( "ScoreDisplayAliveTime", "PLAYER_2" );
	ASSERT_NE( dynamic_cast<ScoreDisplayAliveTime *>( p1.get() ), nullptr );
	Accum( PLAYER_1 ).fAliveSeconds = 60;
	Cur( PLAYER_1 ).fAliveSeconds = 15.5f;
	Cur( PLAYER_2 ).fAliveSeconds = 20;
	p1->Update( 0.1f );
	p2->Update( 0.1f );
	// 60 s from earlier stages plus 15.5 s of this one is 75.5 s, or 01:15.50. Player 2 has 20 s
	// but never joined, so reads zero.
	EXPECT_EQ( static_cast<BitmapText *>( p1.get() )->GetText(), "01:15.50" );
	EXPECT_EQ( static_cast<BitmapText *>( p2.get() )->GetText(), "00:00.00" );
}

TEST_F( ReadOutsTest, CaloriesStartFromEarlierStagesAndRollOnTheirPlayersSteps )
{
	Accum( PLAYER_2 ).fCaloriesBurned = 10;
	std::unique_ptr<Actor> p = Load( "ScoreDisplayCalories", "PLAYER_2" );
	ScoreDisplayCalories *pCal = dynamic_cast<ScoreDisplayCalories *>( p.get() );
	ASSERT_NE( pCal, nullptr );
	// ApproachSeconds is 0.5, so an update of a whole second lets the number finish rolling before
	// it is compared.
	p->Update( 1 );
	EXPECT_FLOAT_EQ( pCal->GetCurrent(), 10 ); // before the first step of this stage
	// What the player adds for one press at 120 lb.
	Cur( PLAYER_2 ).fCaloriesBurned = 0.0336f;
	MESSAGEMAN->Broadcast( "StepP1" );
	p->Update( 1 );
	EXPECT_FLOAT_EQ( pCal->GetCurrent(), 10 ); // player 1's step is not heard
	MESSAGEMAN->Broadcast( "StepP2" );
	p->Update( 1 );
	EXPECT_NEAR( pCal->GetCurrent(), 10.0336f, 1e-4 );
}

// A node without a player, or with a player the statistics do not have, is
// a theme error naming the file; the read-out stays empty.
TEST_F( ReadOutsTest, AMissingOrUnknownPlayerNumberIsAThemeErrorAndShowsNothing )
{
	for( const char *sz: { "", "7" } )
		for( const char *szClass: { "ScoreDisplayAliveTime", "ScoreDisplayCalories" } )
		{
			std::unique_ptr<Actor> p = Load( szClass, sz );
			ASSERT_NE( p, nullptr );
			p->Update( 1 );
			EXPECT_TRUE( m_Log.Has( std::string( szClass ) + " in '" ) ) << szClass << " '" << sz << "'";
			EXPECT_TRUE( m_Log.Has( "readout/" ) );
			// Passes for an empty text as well as for one of blanks and zeros.
			EXPECT_EQ( static_cast<BitmapText *>( p.get() )->GetText().find_first_not_of( " 0" ), std::string::npos ) << szClass;
		}
}
