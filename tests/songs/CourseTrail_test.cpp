/*
 * Asks courses for their trails and checks what each entry became: which song and chart were
 * chosen, when a trail is kept or built again, and when there is none. Songs go into the in-memory
 * library, a course is parsed from text or generated from a group or artist, and GetTrail resolves
 * its entries against that library. Random choice depends on a stage seed held in one static
 * integer, so a test starts a new stage by changing it. Further tests fill a trail by hand to
 * check its totals, turn one into a key and back, and read the service defaults with no hooks set.
 */
#include "core/global.h"
#include "songs/Course.h"
#include "songs/TrailKey.h"
#include "charts/DisplayBpms.h"
#include "config/XmlFile.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "core/DateTime.h"
#include "core/RageUtil.h"
#include "CourseTest.h"
#include <set>

// A static lets the seed hook be a lambda without captures. Raising it in the middle of a test is
// how a new stage begins.
static int g_iSeed = 0;

class CourseTrailTest: public CourseTest
{
protected:
	void SetUp() override
	{
		// The base must run first, as it installs the library and preferences. Its TearDown clears
		// the seed hook, so none is needed here.
		CourseTest::SetUp();
		// Set again for each test, since one of them leaves the value at 2.
		g_iSeed = 1;
		SongServices::SetStageSeedFn( []() { return g_iSeed; } );
	}
	// Songs "S0".."Sn-1" of group G, each with Medium 5 and Hard 9.
	void AddSongs( int n, const CStdString &sGroup = "G" )
	{
		// Song i is added i-th, so its index in the library can stand for its rank in the tests
		// below.
		for( int i = 0; i < n; ++i )
			AddSong( sGroup, ssprintf( "S%d", i ), { { DIFFICULTY_MEDIUM, 5 }, { DIFFICULTY_HARD, 9 } } );
	}
};

TEST_F( CourseTrailTest, WhichCourseDifficultiesHaveTrails )
{
	AddSong( "G", "MediumOnly", { { DIFFICULTY_MEDIUM, 5 } } );
	AddSong( "G", "Both", { { DIFFICULTY_MEDIUM, 5 }, { DIFFICULTY_HARD, 9 } } );

	// The entry asks for Medium. Regular plays it as it stands, while Difficult needs a harder
	// chart, which this song lacks.
	auto pFixed = Load( "#COURSE:A;\n#SONG:MediumOnly:Medium;\n" );
	EXPECT_NE( nullptr, pFixed->GetTrail( ST, COURSE_DIFFICULTY_REGULAR ) );
	EXPECT_EQ( nullptr, pFixed->GetTrail( ST, COURSE_DIFFICULTY_DIFFICULT ) );
	for( CourseDifficulty cd: { COURSE_DIFFICULTY_BEGINNER, COURSE_DIFFICULTY_CHALLENGE } )
	{
		EXPECT_EQ( nullptr, pFixed->GetTrail( ST, cd ) );
		// The miss itself is recorded in the cache, beyond the null result.
		EXPECT_TRUE( pFixed->m_TrailCache[Course::CacheKey( ST, cd )].bNoTrail );
	}

	// This song does have a Hard chart, so the null comes from the nodifficult word alone.
	auto pNoDifficult = Load( "#COURSE:B;\n#SONG:Both:Medium:nodifficult;\n" );
	EXPECT_EQ( nullptr, pNoDifficult->GetTrail( ST, COURSE_DIFFICULTY_DIFFICULT ) );

	// Medium 5 and Hard 9 in range 3..6: Difficult plays Hard in 6..9.
	auto pRange = Load( "#COURSE:C;\n#SONG:Both:3..6;\n" );
	// The range moves up by its own width of 3, from 3..6 to 6..9, which takes in Hard 9. The
	// entry chose by meter, so its difficulty stays invalid while the chart's own is Hard.
	const Trail *pTrail = pRange->GetTrail( ST, COURSE_DIFFICULTY_DIFFICULT );
	ASSERT_NE( nullptr, pTrail );
	ASSERT_EQ( 1u, pTrail->m_vEntries.size() );
	EXPECT_EQ( DIFFICULTY_HARD, pTrail->m_vEntries[0].m_pSteps->GetDifficulty() );
	EXPECT_EQ( DIFFICULTY_INVALID, pTrail->m_vEntries[0].m_Difficulty );
	EXPECT_EQ( 6, pTrail->m_vEntries[0].m_iLowMeter );
	EXPECT_EQ( 9, pTrail->m_vEntries[0].m_iHighMeter );
}

TEST_F( CourseTrailTest, RandomPicksBestRanksAndTheCache )
{
	AddSongs( 3 );
	// The list order is the ranking: S0 is first and S2 last.
	m_Library.SetMachineBestSongs( m_Library.GetAllSongs() );
	// BEST4 means index 3, one past the last of three songs, so that entry yields nothing and the
	// rest of the trail survives.
	auto pRandom = Load( "#COURSE:R;\n#SONG:*:Medium;\n#SONG:*:Medium;\n#SONG:BEST4:Medium;\n" );
	Trail *pTrail = pRandom->GetTrail( ST );
	ASSERT_NE( nullptr, pTrail );
	ASSERT_EQ( 2u, pTrail->m_vEntries.size() ); // rank 3 of 3 songs is skipped
	// Two random entries in one course get different songs while enough are left to choose from.
	EXPECT_NE( pTrail->m_vEntries[0].m_pSong, pTrail->m_vEntries[1].m_pSong );
	// With the seed unchanged the very same object comes back, so the pointers can be compared.
	EXPECT_EQ( pTrail, pRandom->GetTrail( ST ) );

	// BEST3 is index 2 from the top and WORST1 is index 0 from the bottom, so with three songs
	// both land on S2. Ranked entries may repeat a song.
	auto pBest = Load( "#COURSE:B;\n#SONG:BEST3:Medium;\n#SONG:WORST1:Medium;\n" );
	const Trail *pBestTrail = pBest->GetTrail( ST );
	ASSERT_NE( nullptr, pBestTrail );
	ASSERT_EQ( 2u, pBestTrail->m_vEntries.size() );
	EXPECT_EQ( m_Library.GetAllSongs()[2], pBestTrail->m_vEntries[0].m_pSong );
	EXPECT_EQ( m_Library.GetAllSongs()[2], pBestTrail->m_vEntries[1].m_pSong );

	// A new stage: the random course picks again, the fixed one keeps its trail.
	auto pFixed = Load( "#COURSE:F;\n#SONG:S0:Medium;\n" );
	const Trail *pFixedTrail = pFixed->GetTrail( ST );
	g_iSeed = 2;
	EXPECT_EQ( pFixedTrail, pFixed->GetTrail( ST ) );
	// The result is not compared with pTrail: the old trail may be gone from the cache, and a new
	// pick could match the old by chance. The recorded round shows the rebuild instead.
	pRandom->GetTrail( ST );
	EXPECT_EQ( g_iSeed, pRandom->m_iTrailCacheRound );
	EXPECT_EQ( 1u, pRandom->m_TrailCache.size() ); // built anew, not kept
}

TEST_F( CourseTrailTest, LockedSongsAreNotPicked )
{
	AddSongs( 2 );
	// With S0 locked, S1 is the one song either random entry can use.
	SongServices::SetSongLockedFn( []( const Song *pSong ) { return pSong->m_sMainTitle == "S0"; } );
	auto p = Load( "#COURSE:R;\n#SONG:*:Medium;\n#SONG:*:Medium;\n" );
	const Trail *pTrail = p->GetTrail( ST );
	ASSERT_NE( nullptr, pTrail );
	for( const TrailEntry &e: pTrail->m_vEntries )
		EXPECT_EQ( "S1", e.m_pSong->m_sMainTitle );
}

TEST_F( CourseTrailTest, AutogenCourses )
{
	AddSongs( 12 );
	// The second group gives the group filter something to leave out, and makes the total 12 + 3 =
	// 15.
	AddSongs( 3, "Other" );
	Course endless, nonstop, all;
	endless.AutogenEndlessFromGroup( "G", DIFFICULTY_MEDIUM );
	nonstop.AutogenNonstopFromGroup( "G", DIFFICULTY_MEDIUM );
	// An empty group name stands for the whole library.
	all.AutogenEndlessFromGroup( "", DIFFICULTY_MEDIUM );
	EXPECT_EQ( 12u, endless.m_vEntries.size() );
	EXPECT_EQ( COURSE_TYPE_ENDLESS, endless.GetCourseType() );
	// Nonstop takes four entries however many songs the group has, where endless makes one for
	// each of the 12.
	EXPECT_EQ( 4u, nonstop.m_vEntries.size() );
	EXPECT_EQ( "G Random", nonstop.m_sTitle );
	EXPECT_EQ( 15u, all.m_vEntries.size() );
	EXPECT_EQ( "All Songs", all.m_sTitle );
	const Trail *pTrail = endless.GetTrail( ST );
	ASSERT_NE( nullptr, pTrail );
	for( const TrailEntry &e: pTrail->m_vEntries )
		EXPECT_EQ( "G", e.m_pSong->m_sGroupName );

	std::vector<Song *> vpSongs = m_Library.GetAllSongs();
	// Two courses made from the same artist and songs must agree entry by entry, so the choice has
	// to be repeatable.
	Course oni1, oni2;
	oni1.AutogenOniFromArtist( "Artist", "Artist", vpSongs, DIFFICULTY_MEDIUM );
	oni2.AutogenOniFromArtist( "Artist", "Artist", vpSongs, DIFFICULTY_MEDIUM );
	ASSERT_EQ( 4u, oni1.m_vEntries.size() );
	for( int i = 0; i < 4; ++i )
		EXPECT_EQ( oni1.m_vEntries[i].m_pSong, oni2.m_vEntries[i].m_pSong );
	EXPECT_EQ( "by Artist", oni1.m_sTitle );
	EXPECT_EQ( 4, oni1.m_iLives );

	// An empty artist name leaves the course without entries and logs why, even though songs were
	// passed.
	Course empty;
	empty.AutogenOniFromArtist( "", "", vpSongs, DIFFICULTY_MEDIUM );
	EXPECT_TRUE( empty.m_vEntries.empty() );
	EXPECT_TRUE( LogHas( "Course::AutogenOniFromArtist(): Empty artist name provided!" ) );
}

// The trail record.

TEST_F( CourseTrailTest, MetersLengthsAndSecretValues )
{
	// The meter is the rounded average: 17 / 3 = 5.67 gives 6, and 5.5 rounds up to 6. An override
	// of -1 means none, any other value here replaces the average, and a trail without entries
	// gives 0.
	const struct { std::vector<int> aiMeters; int iOverride, iMeter; } aCases[] = {
		{ { 5, 6, 6 }, -1, 6 },
		{ { 5, 6 }, -1, 6 },
		{ { 5, 6 }, 12, 12 },
		{ {}, -1, 0 },
	};
	for( const auto &c: aCases )
	{
		Trail t;
		for( int iMeter: c.aiMeters )
		{
			Song *pSong = AddSong( "G", ssprintf( "M%d", iMeter ), { { DIFFICULTY_MEDIUM, iMeter } } );
			TrailEntry e;
			e.m_pSong = pSong;
			e.m_pSteps = pSong->GetAllSteps()[0];
			t.m_vEntries.push_back( e );
		}
		t.m_iMeterOverride = c.iOverride;
		EXPECT_EQ( c.iMeter, t.GetMeter() ) << c.aiMeters.size() << " " << c.iOverride;
		// AddSong makes every song 100 seconds long, so three entries give 300.
		EXPECT_EQ( 100.0f * c.aiMeters.size(), t.GetLengthSeconds() );
	}

	Song *pSong = AddSong( "G", "Sec", { { DIFFICULTY_MEDIUM, 5 } } );
	Trail t;
	TrailEntry e;
	e.m_pSong = pSong;
	e.m_pSteps = pSong->GetAllSteps()[0];
	t.m_vEntries.push_back( e );
	// AddSong stores the meter as the taps value, hence 5.
	EXPECT_EQ( 5, t.GetRadarValues()[RADAR_TAPS] ); // the chart's own values, summed
	// The call above cached its sums, which would hide the secret flag set next.
	t.m_bRadarCached = false;
	t.m_vEntries[0].m_bSecret = true;
	// Asked twice, because the first call must not cache the -1 values as if they were real sums.
	for( int i = 0; i < 2; ++i )
		for( int rc = 0; rc < NUM_RADAR_CATEGORIES; ++rc )
			EXPECT_EQ( -1, t.GetRadarValues()[(RadarCategory) rc] );
	EXPECT_FALSE( t.m_bRadarCached );
	DisplayBpms bpms;
	t.GetDisplayBpms( bpms );
	EXPECT_EQ( std::vector<float>( { -1 } ), bpms.vfBpms );
}

TEST_F( CourseTrailTest, TrailKeys )
{
	AddSong( "G", "S", { { DIFFICULTY_MEDIUM, 5 } } );
	auto p = Load( "#COURSE:Keyed;\n#SONG:S:Medium;\n" );
	TrailKey key;
	key.FromTrail( p->GetTrail( ST ) );
	EXPECT_EQ( "dance-single Regular", key.ToString() );
	std::unique_ptr<XmlNode> pNode( key.CreateNode() );
	TrailKey back;
	back.LoadFromNode( pNode.get() );
	EXPECT_EQ( key, back );
	// The key finds the trail through the course, so it returns the cached object itself.
	EXPECT_EQ( p->GetTrail( ST ), back.ToTrail( p.get(), false ) );

	TrailKey easy;
	easy.m_StepsType = ST;
	easy.m_CourseDifficulty = COURSE_DIFFICULTY_EASY;
	// The course has no Easy trail. The second argument decides whether that is an allowed null or
	// a fatal error naming the course.
	EXPECT_EQ( nullptr, easy.ToTrail( p.get(), true ) );
	EXPECT_DEATH( easy.ToTrail( p.get(), false ), "0, 1, \"Keyed\"" );
}

TEST_F( CourseTrailTest, SeamDefaults )
{
	// The comma operator removes the hook from SetUp before the seed is read, so 0 is the built-in
	// default and not g_iSeed.
	EXPECT_EQ( 0, ( SongServices::SetStageSeedFn( nullptr ), SongServices::GetStageSeed() ) );
	EXPECT_EQ( GameManager::GetDefaultGame(), SongServices::GetCurrentGame() );
	for( int cd = 0; cd < NUM_COURSE_DIFFICULTIES; ++cd )
		EXPECT_TRUE( SongServices::IsCourseDifficultyShown( (CourseDifficulty) cd ) );
	EXPECT_FALSE( SongServices::IsSongLocked( nullptr ) );
	EXPECT_FALSE( SongServices::IsCourseLocked( nullptr ) );
	CStdString s;
	EXPECT_FALSE( SongServices::GetMetric( "ScreenRanking", "CoursesToShow", s ) );
	EXPECT_EQ( RageColor( 1, 1, 1, 1 ), SongServices::GetMetricColor( "Course", "SortLevel1Color" ) );
	EXPECT_FALSE( SongServices::CourseHasMachineScores( nullptr ) );
	DateTime dt;
	EXPECT_FALSE( SongServices::GetCourseLastPlayed( nullptr, dt ) );
	NoteData nd;
	EXPECT_FALSE( SongServices::ApplyModifiers( "mirror", nd, ST, 0, 100 ) );

	// No library: an empty one.
	SongLibrary::SetLibrary( nullptr );
	// Get still hands out a usable library, so callers need no null test.
	EXPECT_TRUE( SongLibrary::Get().GetAllSongs().empty() );
	EXPECT_EQ( nullptr, SongLibrary::Get().FindSongByPath( "G/S" ) );
	EXPECT_FALSE( SongLibrary::Get().DoesSongGroupExist( "G" ) );
}
