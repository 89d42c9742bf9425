#include "core/global.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "SongTest.h"
#include "charts/Steps.h"

class SongUpkeepTest: public SongTest
{
protected:
	void SetUp() override
	{
		SongTest::SetUp();
		PREFSMAN = new PrefsManager;
		m_Song.m_sSongDir = "/Songs/G/S/";
	}
	void TearDown() override
	{
		SAFE_DELETE( PREFSMAN );
		SongTest::TearDown();
	}
	Steps *Add( StepsType st, Difficulty dc, int iMeter, const CStdString &szDescription = "", const CStdString &szNotes = "1000\n0000\n0000\n0000\n" )
	{
		Steps *pSteps = new Steps;
		pSteps->m_StepsType = st;
		pSteps->SetDifficulty( dc );
		pSteps->SetMeter( iMeter );
		pSteps->SetDescription( szDescription );
		pSteps->SetNoteText( szNotes );
		m_Song.AddSteps( pSteps );
		return pSteps;
	}
	Song m_Song;
};

TEST_F( SongUpkeepTest, GeneratedChartsFillEveryTypeButLights )
{
	Add( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, 5 );
	PREFSMAN->m_bAutogenSteps.Set( false );
	m_Song.AddAutoGenNotes();
	EXPECT_EQ( 1u, m_Song.GetAllSteps().size() );

	PREFSMAN->m_bAutogenSteps.Set( true );
	m_Song.AddAutoGenNotes();
	// A search over every type sees every generated chart, in type order
	// after the real chart, whichever type was asked for first.
	m_Song.GetStepsByStepsType( STEPS_TYPE_DANCE_SOLO );
	std::vector<Steps *> vAny;
	m_Song.GetSteps( vAny );
	ASSERT_EQ( (size_t) NUM_STEPS_TYPES - 1, vAny.size() );
	for( size_t i = 1; i < vAny.size(); ++i )
		EXPECT_LT( vAny[i - 1]->m_StepsType, vAny[i]->m_StepsType );
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
	{
		const std::vector<Steps *> &v = m_Song.GetStepsByStepsType( (StepsType) st );
		EXPECT_EQ( st == STEPS_TYPE_LIGHTS_CABINET ? 0u : 1u, v.size() ) << st;
		if( st != STEPS_TYPE_DANCE_SINGLE && !v.empty() )
		{
			EXPECT_TRUE( v[0]->IsAutogen() );
			EXPECT_EQ( STEPS_TYPE_DANCE_SINGLE, v[0]->GetOriginal()->m_StepsType );
		}
	}
	m_Song.RemoveAutoGenNotes();
	EXPECT_EQ( 1u, m_Song.GetAllSteps().size() );
}

// Generated charts are those of the charts the song had when they were
// generated, whenever a type is first asked for: a player's edit loaded
// later gets no copies, and a chart added to a generated type comes after
// that type's generated charts.
TEST_F( SongUpkeepTest, ChartsAddedAfterGenerationAreNoSources )
{
	Steps *pHard = Add( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, 5 );
	m_Song.AddAutoGenNotes();
	Steps *pEdit = Add( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EDIT, 7, "Mine" );
	pEdit->SetLoadedFromProfile( PROFILE_SLOT_PLAYER_1 );
	const std::vector<Steps *> &vSolo = m_Song.GetStepsByStepsType( STEPS_TYPE_DANCE_SOLO );
	ASSERT_EQ( 1u, vSolo.size() );
	EXPECT_EQ( pHard, vSolo[0]->GetOriginal() );

	Steps *pDouble = Add( STEPS_TYPE_DANCE_DOUBLE, DIFFICULTY_EASY, 2 );
	const std::vector<Steps *> &vDouble = m_Song.GetStepsByStepsType( STEPS_TYPE_DANCE_DOUBLE );
	ASSERT_EQ( 2u, vDouble.size() );
	EXPECT_EQ( pHard, vDouble[0]->GetOriginal() );
	EXPECT_EQ( pDouble, vDouble[1] );
	// Over every type: the later charts follow all the generated ones.
	std::vector<Steps *> vAny;
	m_Song.GetSteps( vAny );
	ASSERT_EQ( (size_t) NUM_STEPS_TYPES + 1, vAny.size() );
	EXPECT_EQ( pEdit, vAny[vAny.size() - 2] );
	EXPECT_EQ( pDouble, vAny.back() );

	// Freeing the edit makes the generated charts again, from what is left.
	m_Song.FreeAllLoadedFromProfile( PROFILE_SLOT_PLAYER_1 );
	EXPECT_EQ( 1u, m_Song.GetStepsByStepsType( STEPS_TYPE_DANCE_SOLO ).size() );
	EXPECT_EQ( 1u, m_Song.GetStepsByStepsType( STEPS_TYPE_DANCE_DOUBLE ).size() );
}

TEST_F( SongUpkeepTest, SurplusChartsOfADifficultyBecomeEditsAndDuplicatesGo )
{
	Steps *pLow = Add( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, 8 );
	Steps *pHigh = Add( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, 10, "", "0100\n0000\n0000\n0000\n" );
	// Byte-identical to the first but for leading blanks.
	Steps *pCopy = Add( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, 8, "", "\n\t 1000\n0000\n0000\n0000\n" );
	m_Song.AdjustDuplicateSteps();
	ASSERT_EQ( 2u, m_Song.GetAllSteps().size() );
	EXPECT_TRUE( LogHas( ssprintf( "Removed %p duplicate steps in song \"/Songs/G/S/\" with description \"\" and meter \"8\"", (void *) pCopy ) ) );
	EXPECT_EQ( DIFFICULTY_HARD, pLow->GetDifficulty() );
	EXPECT_EQ( DIFFICULTY_EDIT, pHigh->GetDifficulty() );
	EXPECT_EQ( "Hard Edit", pHigh->GetDescription() );
}

TEST_F( SongUpkeepTest, OfEditsWithOneHashTheLaterStays )
{
	Add( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EDIT, 3, "first" );
	Steps *pLater = Add( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EDIT, 3, "second" );
	m_Song.AdjustDuplicateSteps();
	ASSERT_EQ( 1u, m_Song.GetAllSteps().size() );
	EXPECT_EQ( pLater, m_Song.GetAllSteps()[0] );
}

TEST_F( SongUpkeepTest, UniqueEditDescriptionsKeepTwelveCharacters )
{
	Add( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EDIT, 1, "ABCDEFGHIJKL", "1000\n" );
	for( int i = 1; i <= 9; ++i )
		Add( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EDIT, 1, ssprintf( "ABCDEFGHIJK%d", i ), ssprintf( "%d000\n", i % 4 + 1 ) );
	CStdString s = "ABCDEFGHIJKL";
	m_Song.MakeUniqueEditDescription( STEPS_TYPE_DANCE_SINGLE, s );
	EXPECT_EQ( "ABCDEFGHIJ10", s );
	s = "ABCDEFGHIJK5";
	EXPECT_FALSE( m_Song.IsEditDescriptionUnique( STEPS_TYPE_DANCE_SINGLE, s, nullptr ) );
	EXPECT_TRUE( m_Song.IsEditDescriptionUnique( STEPS_TYPE_DANCE_DOUBLE, s, nullptr ) );
	CStdString sFree = "free";
	m_Song.MakeUniqueEditDescription( STEPS_TYPE_DANCE_SINGLE, sFree );
	EXPECT_EQ( "free", sFree );

	Steps *pOne = m_Song.GetAllSteps()[0];
	CStdString sTaken = "ABCDEFGHIJKL";
	m_Song.DeleteSteps( pOne );
	m_Song.MakeUniqueEditDescription( STEPS_TYPE_DANCE_SINGLE, sTaken );
	EXPECT_EQ( "ABCDEFGHIJKL", sTaken );
}

TEST_F( SongUpkeepTest, ProfileChartsAreCountedAndFreedBySlot )
{
	// Deleting brackets the change with generated charts.
	PREFSMAN->m_bAutogenSteps.Set( false );
	Add( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, 5 );
	Add( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EDIT, 1, "p1", "1000\n" )->SetLoadedFromProfile( PROFILE_SLOT_PLAYER_1 );
	Add( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EDIT, 1, "p2", "0100\n" )->SetLoadedFromProfile( PROFILE_SLOT_PLAYER_2 );
	EXPECT_EQ( 1, m_Song.GetNumStepsLoadedFromProfile( PROFILE_SLOT_PLAYER_1 ) );
	Steps probe;
	probe.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	probe.SetDifficulty( DIFFICULTY_EDIT );
	probe.SetNoteText( "1000\n" );
	EXPECT_TRUE( m_Song.IsEditAlreadyLoaded( &probe ) );
	m_Song.FreeAllLoadedFromProfile( PROFILE_SLOT_PLAYER_1 );
	EXPECT_EQ( 2u, m_Song.GetAllSteps().size() );
	m_Song.FreeAllLoadedFromProfile();
	EXPECT_EQ( 1u, m_Song.GetAllSteps().size() );
	EXPECT_FALSE( m_Song.IsEditAlreadyLoaded( &probe ) );

	m_Song.m_sMainTitle = "T";
	m_Song.Reset();
	EXPECT_TRUE( m_Song.GetAllSteps().empty() );
	EXPECT_EQ( "", m_Song.m_sMainTitle );
	EXPECT_EQ( -1, m_Song.m_fFirstBeat );
}

// Charts generated from a lights chart are playable ones: a song whose only
// chart beyond Beginner is a lights chart is not beginner-only when some
// type is made from it, whether that type was asked for yet or not.
TEST_F( SongUpkeepTest, ChartsStillToBeGeneratedCountForOnlyBeginner )
{
	Add( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_BEGINNER, 1 );
	Steps *pLights = Add( STEPS_TYPE_LIGHTS_CABINET, DIFFICULTY_HARD, 5 );
	m_Song.AddAutoGenNotes();
	EXPECT_FALSE( m_Song.HasOnlyBeginnerSteps() );
	bool bFromLights = false;
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
		for( const Steps *p: m_Song.GetStepsByStepsType( (StepsType) st ) )
			bFromLights |= p->IsAutogen() && p->GetOriginal() == pLights;
	EXPECT_TRUE( bFromLights );
	EXPECT_FALSE( m_Song.HasOnlyBeginnerSteps() );

	m_Song.RemoveAutoGenNotes();
	pLights->SetDifficulty( DIFFICULTY_BEGINNER );
	m_Song.AddAutoGenNotes();
	EXPECT_TRUE( m_Song.HasOnlyBeginnerSteps() );
}
