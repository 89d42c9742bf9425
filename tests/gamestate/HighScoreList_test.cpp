/*
 * Checks how high scores are ordered, limited, stripped of repeated names and read from XML, and
 * how a profile trims its recent scores. The fixture sets the preferences pointer because the list
 * limits are read through it. Scores come from one small builder, so a test states only the score,
 * grade or name it is about.
 */
#include "core/global.h"
#include "TestSupport.h"
#include "config/PrefsManager.h"
#include "config/XmlFile.h"
#include "gamestate/HighScoreList.h"
#include "gamestate/Profile.h"
#include <gtest/gtest.h>

namespace
{
struct HighScoreListTest: public ::testing::Test
{
	LogCapture m_Log;
	PrefsManager m_Prefs;
	HighScoreListTest() { PREFSMAN = &m_Prefs; }
	~HighScoreListTest() { PREFSMAN = nullptr; }
	// Defaults give each score the same grade and name, so the order depends on the score alone
	// unless a test says otherwise.
	static HighScore Score( int iScore, Grade g = GRADE_TIER02, const char *szName = "AB" )
	{
		HighScore hs;
		hs.m_iScore = iScore;
		hs.m_Grade = g;
		hs.m_sName = szName;
		return hs;
	}
};
}

TEST_F( HighScoreListTest, InsertionAndLimits )
{
	HighScoreList l;
	// AddHighScore writes the position of the new entry here. The odd start value shows whether it
	// did.
	int i = 99;
	for( int s: { 300, 200, 100 } )
		l.AddHighScore( Score( s ), i, false );
	l.AddHighScore( Score( 250 ), i, false );
	// 250 goes in behind 300, at index 1. The player's list holds three, so 100 drops off and 200
	// becomes the last.
	EXPECT_EQ( i, 1 );
	ASSERT_EQ( l.vHighScores.size(), 3u );
	EXPECT_EQ( l.vHighScores[2].m_iScore, 200 );

	HighScoreList m;
	// The last argument picks the machine's longer list. These ten scores, 100 down to 10, fill
	// it.
	for( int s = 10; s >= 1; --s )
		m.AddHighScore( Score( s * 10 ), i, true );
	// A score of 5 is below all ten and isn't kept, so the index stays at the 42 set here.
	i = 42;
	m.AddHighScore( Score( 5 ), i, true );
	EXPECT_EQ( i, 42 );
	EXPECT_EQ( m.vHighScores.size(), 10u );

	// Equal score and grade: the new one first; equal score: the better grade first.
	HighScoreList t;
	t.AddHighScore( Score( 100, GRADE_TIER02, "OLD" ), i, true );
	t.AddHighScore( Score( 100, GRADE_TIER02, "NEW" ), i, true );
	EXPECT_EQ( t.vHighScores[0].m_sName, "NEW" );
	HighScoreList g;
	g.AddHighScore( Score( 100, GRADE_FAILED ), i, true );
	g.AddHighScore( Score( 100, GRADE_TIER03 ), i, true );
	EXPECT_EQ( g.vHighScores[0].m_Grade, GRADE_TIER03 );
	// Being new only helps between equal grades. This failed score is the latest, but stays behind
	// the tier 3 entry.
	g.AddHighScore( Score( 100, GRADE_FAILED ), i, true );
	EXPECT_EQ( g.vHighScores[0].m_Grade, GRADE_TIER03 );
}

TEST_F( HighScoreListTest, DeduplicationKeepsNamelessEntries )
{
	HighScoreList l;
	for( const char *sz: { "AB", "", "AB", "#P1#", "" } )
		l.vHighScores.push_back( Score( 100, GRADE_TIER02, sz ) );
	l.RemoveAllButOneOfEachName();
	std::vector<CStdString> vs;
	for( const HighScore &hs: l.vHighScores )
		vs.push_back( hs.m_sName );
	// The second "AB" goes. Both nameless entries stay, since an empty name doesn't identify a
	// player, and the "#P1#" marker stays too.
	EXPECT_EQ( vs, std::vector<CStdString>( { "AB", "", "#P1#", "" } ) );
}

TEST_F( HighScoreListTest, GradesAndZeroScoresFromXml )
{
	XmlNode list;
	ASSERT_TRUE( list.LoadFromString(
		"<HighScoreList><NumTimesPlayed>3</NumTimesPlayed>"
		"<HighScore><Score>10</Score><Grade>3</Grade></HighScore>"
		"<HighScore><Score>0</Score><Grade>Tier01</Grade></HighScore>"
		"<HighScore><Score>9</Score><Grade>NoData</Grade></HighScore>"
		"<HighScore><Score>8</Score><Grade>99</Grade></HighScore>"
		"<HighScore><Score>7</Score></HighScore>"
		"<HighScore><Score>99999999999999</Score><PercentDP>nan</PercentDP><Grade>Tier02</Grade></HighScore>"
		"</HighScoreList>" ) );
	HighScoreList l;
	l.LoadFromNode( &list );
	ASSERT_EQ( l.vHighScores.size(), 4u ); // the zero and the out-of-range score are dropped
	// A bare number counts grades from 0, so 3 is the fourth tier.
	EXPECT_EQ( l.vHighScores[0].m_Grade, GRADE_TIER04 );
	// These are the entries with "NoData", with 99 and with no grade at all. None names a usable
	// grade, so each is read as failed.
	for( int i = 1; i < 4; ++i )
		EXPECT_EQ( l.vHighScores[i].m_Grade, GRADE_FAILED );
	EXPECT_EQ( l.iNumTimesPlayed, 3 );

	// A marker never reaches a file.
	HighScore hs = Score( 5, GRADE_TIER01, "#P2#" );
	// CreateNode hands over a new node, which the pointer here has to free.
	std::unique_ptr<XmlNode> pNode( hs.CreateNode() );
	EXPECT_EQ( pNode->GetChild( "Name" )->m_sValue, "" );
}

TEST_F( HighScoreListTest, RecentScoresAreTrimmed )
{
	Profile player, machine;
	// Trimming happens as scores are added, so the profile must be marked as the machine's before
	// the loop.
	machine.SetTreatAsMachine( true );
	// 101 is one more than the machine keeps, so both limits are exceeded.
	for( int i = 0; i < 101; ++i )
	{
		player.AddStepsRecentScore( nullptr, nullptr, Score( i + 1 ) );
		machine.AddStepsRecentScore( nullptr, nullptr, Score( i + 1 ) );
	}
	EXPECT_EQ( player.m_RecentSongScores.size(), 20u );
	// Scores 1 to 101 were added and the newest 20 stay, so the oldest one left is 101 - 19 = 82.
	EXPECT_EQ( player.m_RecentSongScores.front().hs.m_iScore, 82 );
	EXPECT_EQ( machine.m_RecentSongScores.size(), 100u );
	EXPECT_EQ( player.GetSongsPercentComplete( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EASY ), 0.0f );
}
