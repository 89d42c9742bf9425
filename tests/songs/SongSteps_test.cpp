/*
 * Covers the questions a song answers about its charts: searching by type, difficulty, meter,
 * description or hash, passing over locked charts, whether the song is listed, and whether it
 * counts as easy. Most charts come from the fixture's Add, which hands them to the song. From then
 * on the song frees them, and the tests keep the pointers only to compare results. The lock hook
 * is static to Song, so TearDown removes it.
 */
#include "core/global.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "SongTest.h"
#include "charts/Steps.h"

class SongStepsTest: public SongTest
{
protected:
	void SetUp() override
	{
		SongTest::SetUp();
		PREFSMAN = new PrefsManager;
	}
	void TearDown() override
	{
		Song::SetStepsLockedFn( nullptr );
		SAFE_DELETE( PREFSMAN );
		SongTest::TearDown();
	}
	// Adds a chart of as many measures as its meter, so no two meters share
	// a hash.
	static Steps *Add( Song &song, StepsType st, Difficulty dc, int iMeter, const char *szDescription = "" )
	{
		Steps *pSteps = new Steps;
		pSteps->m_StepsType = st;
		pSteps->SetDifficulty( dc );
		pSteps->SetMeter( iMeter );
		pSteps->SetDescription( szDescription );
		// The meter is used as an element count, so it must not be negative: it would convert to a
		// huge size.
		std::vector<CStdString> asMeasures( iMeter, "1000\n0000\n0000\n0000\n" );
		pSteps->SetNoteText( JoinStrings( ",", asMeasures ) );
		song.AddSteps( pSteps );
		return pSteps;
	}
};

TEST_F( SongStepsTest, Searches )
{
	Song song;
	Steps *pMedium = Add( song, STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_MEDIUM, 5 );
	Steps *pChallenge = Add( song, STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_CHALLENGE, 10 );
	Steps *pEdit = Add( song, STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EDIT, 7, "mine" );
	Steps *pDouble = Add( song, STEPS_TYPE_DANCE_DOUBLE, DIFFICULTY_HARD, 8 );
	Steps *pGenerated = new Steps;
	// The generated chart reports its parent's difficulty and meter, so it is found as Medium 5
	// under its own type.
	pGenerated->AutogenFrom( pMedium, STEPS_TYPE_DANCE_COUPLE );
	song.AddSteps( pGenerated );

	EXPECT_EQ( song.GetClosestSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD ), pMedium ); // equally near: listed first
	EXPECT_EQ( song.GetClosestSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EDIT ), pEdit );
	EXPECT_EQ( song.GetClosestSteps( STEPS_TYPE_PUMP_SINGLE, DIFFICULTY_HARD ), nullptr );

	// INVALID, -1 and an empty description each switch their filter off. The meter range includes
	// both ends, and results keep the order in which the charts were added. A limit of 0 means no
	// charts at all; only -1 means no limit.
	const struct { StepsType st; Difficulty dc; int iLow, iHigh; const char *szDescription; bool bAutogen; int iMax; std::vector<Steps *> want; } aCases[] = {
		{ STEPS_TYPE_INVALID, DIFFICULTY_INVALID, -1, -1, "", true, -1, { pMedium, pChallenge, pEdit, pDouble, pGenerated } },
		{ STEPS_TYPE_INVALID, DIFFICULTY_INVALID, -1, -1, "", false, -1, { pMedium, pChallenge, pEdit, pDouble } },
		{ STEPS_TYPE_INVALID, DIFFICULTY_INVALID, 6, 9, "", true, -1, { pEdit, pDouble } },
		{ STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_INVALID, -1, -1, "mine", true, -1, { pEdit } },
		{ STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_INVALID, -1, -1, "", true, 2, { pMedium, pChallenge } },
		{ STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_INVALID, -1, -1, "", true, 0, {} },
		{ STEPS_TYPE_DANCE_COUPLE, DIFFICULTY_MEDIUM, 5, 5, "", true, -1, { pGenerated } }, // the parent's values count
	};
	for( size_t i = 0; i < ARRAYLEN( aCases ); ++i )
	{
		const auto &c = aCases[i];
		std::vector<Steps *> v;
		// The 0 before the limit leaves the hash out of the search; the call after the loop passes
		// a real one there.
		song.GetSteps( v, c.st, c.dc, c.iLow, c.iHigh, c.szDescription, c.bAutogen, 0, c.iMax );
		EXPECT_EQ( v, c.want ) << "case " << i;
	}
	std::vector<Steps *> v;
	song.GetSteps( v, STEPS_TYPE_INVALID, DIFFICULTY_INVALID, -1, -1, "", true, pChallenge->GetHash() );
	EXPECT_EQ( v, std::vector<Steps *>{ pChallenge } );

	// The only couple chart is the generated one, and false leaves generated charts out.
	EXPECT_EQ( song.GetStepsByDifficulty( STEPS_TYPE_DANCE_COUPLE, DIFFICULTY_MEDIUM, false ), nullptr );
	// Meters 10 and 7 both lie within 6 to 12; the Challenge chart is returned because it was
	// added first.
	EXPECT_EQ( song.GetStepsByMeter( STEPS_TYPE_DANCE_SINGLE, 6, 12 ), pChallenge );
	EXPECT_EQ( song.GetStepsByDescription( STEPS_TYPE_DANCE_SINGLE, "mine" ), pEdit );
	EXPECT_TRUE( song.HasEdits( STEPS_TYPE_DANCE_SINGLE ) );
	EXPECT_FALSE( song.HasEdits( STEPS_TYPE_DANCE_DOUBLE ) );
	EXPECT_TRUE( song.HasStepsTypeAndDifficulty( STEPS_TYPE_DANCE_DOUBLE, DIFFICULTY_HARD ) );
	EXPECT_FALSE( song.HasStepsType( STEPS_TYPE_PUMP_SINGLE ) );
	EXPECT_EQ( song.GetStepsByStepsType( STEPS_TYPE_DANCE_SINGLE ).size(), 3u );
}

TEST_F( SongStepsTest, LockedChartsArePassedOverWhenAsked )
{
	Song song;
	Steps *pHard = Add( song, STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, 8 );
	Steps *pEasy = Add( song, STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EASY, 2 );
	// The lambda captures nothing and reads the chart from this static. It is assigned separately
	// because a static's initialiser runs only once, and a repeated run would keep a pointer to a
	// freed chart.
	static const Steps *s_pLocked;
	s_pLocked = pHard;
	Song::SetStepsLockedFn( []( const Song *, const Steps *p ) { return p == s_pLocked; } );
	// The last argument decides whether locks matter: with false the locked Hard chart is still
	// returned, with true the search falls to Easy.
	EXPECT_EQ( song.GetClosestSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, false ), pHard );
	EXPECT_EQ( song.GetClosestSteps( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, true ), pEasy );
	std::vector<Steps *> v;
	song.GetUnlockedStepsByStepsType( v, STEPS_TYPE_DANCE_SINGLE );
	EXPECT_EQ( v, std::vector<Steps *>{ pEasy } );
}

TEST_F( SongStepsTest, SongsWithOnlyBeginnerChartsAreNotListed )
{
	Song none;
	EXPECT_FALSE( none.IsShownInList() );
	EXPECT_FALSE( none.IsShownInRoulette() );

	Song beginner;
	Add( beginner, STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_BEGINNER, 1 );
	Add( beginner, STEPS_TYPE_LIGHTS_CABINET, DIFFICULTY_HARD, 1 ); // lights do not count
	EXPECT_TRUE( beginner.HasOnlyBeginnerSteps() );
	EXPECT_FALSE( beginner.IsShownInList() );

	// The Easy chart ends the beginner-only state, so from here the selection mode and the
	// preference alone decide: the song leaves the list but stays in the roulette.
	Add( beginner, STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EASY, 2 );
	beginner.m_SelectionMode = SHOW_ROULETTE;
	PREFSMAN->m_bHiddenSongs.Set( true );
	EXPECT_FALSE( beginner.IsShownInList() );
	EXPECT_TRUE( beginner.IsShownInRoulette() );
}

TEST_F( SongStepsTest, IsEasy )
{
	// A Beginner chart passes even at meter 3, while an Easy one passes at 1 and fails at 2. The
	// highest tempo counts: 100-174 passes and 100-175 does not, however low the minimum.
	const struct { float fMinBpm, fMaxBpm; Difficulty dc; int iMeter; bool bEasy; } aCases[] = {
		{ 120, 120, DIFFICULTY_BEGINNER, 3, true },
		{ 120, 120, DIFFICULTY_EASY, 1, true },
		{ 120, 120, DIFFICULTY_EASY, 2, false },
		{ 250, 250, DIFFICULTY_BEGINNER, 1, false },
		{ 100, 175, DIFFICULTY_BEGINNER, 1, false },
		{ 100, 174, DIFFICULTY_BEGINNER, 1, true },
	};
	for( const auto &c : aCases )
	{
		Song song;
		// The song is given no timing, so the tempo has to come from the specified display range.
		song.m_DisplayBpmKind = DISPLAY_BPM_SPECIFIED;
		song.m_fSpecifiedBpmMin = c.fMinBpm;
		song.m_fSpecifiedBpmMax = c.fMaxBpm;
		Add( song, STEPS_TYPE_DANCE_SINGLE, c.dc, c.iMeter );
		EXPECT_EQ( song.IsEasy( STEPS_TYPE_DANCE_SINGLE ), c.bEasy ) << c.fMinBpm << "-" << c.fMaxBpm << " " << c.dc << " " << c.iMeter;
	}
}

TEST_F( SongStepsTest, ACopySharesTheChartsWithoutOwningThem )
{
	Song *pSong = new Song;
	Steps *pSteps = Add( *pSong, STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_HARD, 8 );
	{
		// The inner block destroys the copy before the song. If the copy owned the charts, pSteps
		// would dangle below and be freed again with pSong.
		Song snapshot( *pSong );
		EXPECT_EQ( snapshot.GetAllSteps(), std::vector<Steps *>{ pSteps } );
	}
	// Still alive after the snapshot went; the song itself frees it.
	EXPECT_EQ( pSteps->GetMeter(), 8 );
	delete pSong;
}
