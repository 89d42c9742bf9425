/*
 * Checks how the computer player picks a tap score from a table of weights per skill. The fixture
 * writes Data/AI.ini and loads it with InitFromDisk; the table is shared static state, so a test
 * that rewrites the file has to load it again. The random source is replaced, either by one fixed
 * number, which makes a draw exact, or by a seeded generator for counting. Bad tables must be
 * reported in the log and still leave usable rows.
 */
#include "core/global.h"
#include "ScoringTestSupport.h"
#include "core/RandomGenerator.h"
#include "gamestate/PlayerAI.h"
#include "gamestate/ScoreKeeperServices.h"
#include <gtest/gtest.h>

namespace
{
// Kept global because the random hook is a plain function and has nowhere else to find its value.
float g_fNextDraw = 0;
RandomGenerator g_Seeded( 1 );
float FixedDraw() { return g_fNextDraw; }
float SeededDraw() { return g_Seeded(); }

// All rows but Skill1 hold a single score, so the score drawn tells which row was used. Skill1
// mixes 1 part Miss with 3 parts Marvelous.
const char *const TABLE =
	"[Skill0]\nMissWeight=1\n[Skill1]\nMissWeight=1\nMarvelousWeight=3\n[Skill2]\nGoodWeight=1\n"
	"[Skill3]\nGreatWeight=1\n[Skill4]\nPerfectWeight=1\n[Skill5]\nMarvelousWeight=1\n";

struct PlayerAITest: ScoringFixture, ::testing::Test
{
	PlayerAITest()
	{
		// The file must be in place before InitFromDisk reads it.
		Write( "Data/AI.ini", TABLE );
		PlayerAI::InitFromDisk();
		ps().m_PlayerController = PC_CPU;
	}
	~PlayerAITest() { ScoreKeeperServices::SetRandomFloatFn( nullptr ); }
	// Installs the fixed number on each call, so it also works after a test has used the seeded
	// generator.
	TapNoteScore Draw( float f )
	{
		ScoreKeeperServices::SetRandomFloatFn( FixedDraw );
		g_fNextDraw = f;
		return PlayerAI::GetTapNoteScore( &ps() );
	}
};
}

TEST_F( PlayerAITest, PlayerAISkillsAndAttacks )
{
	ps().m_iCpuSkill = 5;
	EXPECT_EQ( Draw( 0.5f ), TNS_MARVELOUS );
	// Attacks lower the skill while they last. A level sum of 2 brings skill 5 down to row 0, a
	// Miss, and a sum of 1 to row 2, a Good.
	ps().m_fSecondsUntilAttacksPhasedOut = 2;
	ps().m_iLastPositiveSumOfAttackLevels = 2;
	EXPECT_EQ( Draw( 0.5f ), TNS_MISS );
	ps().m_iLastPositiveSumOfAttackLevels = 1;
	EXPECT_EQ( Draw( 0.5f ), TNS_GOOD );
	// Demonstrations ignore attacks, so skill 5 counts in full although the attack time is still
	// running.
	m_pGS->m_bDemonstrationOrJukebox = true;
	EXPECT_EQ( Draw( 0.5f ), TNS_MARVELOUS );
	m_pGS->m_bDemonstrationOrJukebox = false;
	ps().m_fSecondsUntilAttacksPhasedOut = 0;
	EXPECT_EQ( Draw( 0.5f ), TNS_MARVELOUS );
	ps().m_PlayerController = PC_AUTOPLAY;
	// Row 0 would give a Miss. Autoplay doesn't look at the skill and stays Marvelous.
	ps().m_iCpuSkill = 0;
	EXPECT_EQ( Draw( 0.5f ), TNS_MARVELOUS );
}

TEST_F( PlayerAITest, PlayerAIDraws )
{
	ps().m_iCpuSkill = 1;
	// These draws sit at the edges: 0 must still find the first score, and a number just below 1
	// must find the last.
	EXPECT_EQ( Draw( 0.00005f ), TNS_MISS );
	EXPECT_EQ( Draw( 0 ), TNS_MISS );
	EXPECT_EQ( Draw( 0.99999f ), TNS_MARVELOUS );
	// The weight is a share of its row: 1 / (1 + 3) = 0.25.
	EXPECT_FLOAT_EQ( PlayerAI::GetWeight( 1, TNS_MISS ), 0.25f );

	ScoreKeeperServices::SetRandomFloatFn( SeededDraw );
	// The generator is shared, so seeding it here gives the same draws on each run.
	g_Seeded.Seed( 77 );
	int iMisses = 0;
	const int DRAWS = 100000;
	for( int i = 0; i < DRAWS; ++i )
		if( PlayerAI::GetTapNoteScore( &ps() ) == TNS_MISS )
			++iMisses;
	// With 100000 draws the usual spread is about 0.0014, so 0.01 leaves plenty of room.
	EXPECT_NEAR( iMisses / (double) DRAWS, 0.25, 0.01 );
}

TEST_F( PlayerAITest, PlayerAIBadTables )
{
	// A missing section and a row of zeros: the built-in rows, one warning each.
	Write( "Data/AI.ini", "[Skill0]\nMissWeight=0\n[Skill1]\nMissWeight=1\n[Skill2]\nGoodWeight=1\n"
		"[Skill4]\nPerfectWeight=1\n[Skill5]\nMarvelousWeight=1\n" );
	PlayerAI::InitFromDisk();
	EXPECT_EQ( m_Log.Count( "'Skill3' doesn't exist" ), 1 );
	EXPECT_EQ( m_Log.Count( "'Skill0' has no weight above 0" ), 1 );
	EXPECT_GT( PlayerAI::GetWeight( 3, TNS_GREAT ), 0 );
	// The file's row had no weight above 0. The built-in row in its place gives Miss more than
	// half.
	EXPECT_GT( PlayerAI::GetWeight( 0, TNS_MISS ), 0.5f );
	// Read again unchanged: no repeated warnings.
	PlayerAI::InitFromDisk();
	EXPECT_EQ( m_Log.Count( "'Skill3' doesn't exist" ), 1 );

	FILEMAN->Remove( "Data/AI.ini" );
	// Without the flush, the cached folder listing could still show the removed file.
	FILEMAN->FlushDirCache();
	PlayerAI::InitFromDisk();
	EXPECT_EQ( m_Log.Count( "could not be read" ), 1 );
	EXPECT_GT( PlayerAI::GetWeight( 5, TNS_MARVELOUS ), 0.5f );
	ps().m_iCpuSkill = 5;
	EXPECT_EQ( Draw( 0.5f ), TNS_MARVELOUS );
}

// Weights beyond float range are refused where they are read (the key keeps
// its last weight); weights near the float maximum still share the draw.
TEST_F( PlayerAITest, PlayerAIHugeWeights )
{
	// A key left out keeps its last weight, so the other scores have to be zeroed by name. The
	// real weights follow the zeros and override them.
	const std::string sZeros = "MissWeight=0\nBooWeight=0\nGoodWeight=0\nGreatWeight=0\nPerfectWeight=0\nMarvelousWeight=0\n";
	Write( "Data/AI.ini", "[Skill0]\nMissWeight=1\n[Skill1]\nMissWeight=1\n[Skill2]\n" + sZeros + "GoodWeight=1\n"
		"[Skill3]\nMissWeight=1\n[Skill4]\n" + sZeros + "GreatWeight=1\nPerfectWeight=1\n[Skill5]\nMarvelousWeight=1\n" );
	// This first load only sets the last weights for the second: Skill2 is all Good, and Skill4
	// has 0.5 each for Great and Perfect.
	PlayerAI::InitFromDisk();
	// 1e39 is above the largest float, about 3.4e38. 3e38 fits, but six of them add up to 1.8e39,
	// which a float sum couldn't hold.
	Write( "Data/AI.ini", "[Skill0]\nMissWeight=1\n[Skill1]\nMissWeight=1\n[Skill2]\nMissWeight=1e39\nGoodWeight=1\n"
		"[Skill3]\nMissWeight=3e38\nBooWeight=3e38\nGoodWeight=3e38\nGreatWeight=3e38\nPerfectWeight=3e38\nMarvelousWeight=3e38\n"
		"[Skill4]\nPerfectWeight=inf\nGreatWeight=1\n[Skill5]\nMarvelousWeight=1\n" );
	PlayerAI::InitFromDisk();
	EXPECT_EQ( m_Log.Count( "'Skill2' MissWeight \"1e39\" is not a number the table can hold" ), 1 ) << m_Log.Text();
	EXPECT_EQ( m_Log.Count( "'Skill4' PerfectWeight \"inf\" is not a number" ), 1 );
	EXPECT_FLOAT_EQ( PlayerAI::GetWeight( 2, TNS_GOOD ), 1 );
	EXPECT_FLOAT_EQ( PlayerAI::GetWeight( 3, TNS_MISS ), 1 / 6.0f );
	// The last weight is the share 0.5, not the 1 once written in the file, so Great gets 1 / (1 +
	// 0.5) = 2/3.
	EXPECT_FLOAT_EQ( PlayerAI::GetWeight( 4, TNS_GREAT ), 2 / 3.0f ); // Perfect keeps its last weight, 0.5

	// Skill 3 is split into sixths: 0.1 is in the first, 0.4 in the third (0.33 to 0.5) and 0.9 in
	// the last. For skill 4, 0.5 is below Great's 2/3.
	const struct { int iSkill; float fDraw; TapNoteScore tns; } aCases[] = {
		{ 2, 0.5f, TNS_GOOD }, { 3, 0.1f, TNS_MISS }, { 3, 0.4f, TNS_GOOD }, { 3, 0.9f, TNS_MARVELOUS }, { 4, 0.5f, TNS_GREAT },
	};
	for( const auto &c: aCases )
	{
		ps().m_iCpuSkill = c.iSkill;
		EXPECT_EQ( Draw( c.fDraw ), c.tns ) << c.iSkill << " " << c.fDraw;
	}
}
