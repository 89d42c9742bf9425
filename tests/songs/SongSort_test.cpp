#include "core/global.h"
#include "config/PrefsManager.h"
#include "config/XmlFile.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "songs/SongKey.h"
#include "songs/SongServices.h"
#include "songs/SongUtil.h"
#include "charts/Steps.h"
#include "SongTest.h"
#include <memory>

class SongSortTest: public SongTest
{
protected:
	void SetUp() override
	{
		SongTest::SetUp();
		PREFSMAN = new PrefsManager;
	}
	void TearDown() override
	{
		SongServices::SetGradesFn( nullptr );
		SongServices::SetIsPersistentProfileFn( nullptr );
		SongServices::SetNumTimesPlayedFn( nullptr );
		SAFE_DELETE( PREFSMAN );
		SongTest::TearDown();
	}
	Song *Make( const char *szTitle, const char *szFile = "/Songs/G/S/s.jx" )
	{
		m_apSongs.emplace_back( new Song );
		Song *p = m_apSongs.back().get();
		p->m_sMainTitle = szTitle;
		p->m_sSongFileName = szFile;
		p->m_sGroupName = "G";
		p->m_Timing.SetBPMAtBeat( 0, 120 );
		return p;
	}
	std::vector<std::unique_ptr<Song>> m_apSongs;
};

TEST_F( SongSortTest, SortStringsAndTitleOrder )
{
	EXPECT_EQ( "HACK", SongUtil::MakeSortString( ".hack" ) );
	EXPECT_EQ( "~\"Q\"", SongUtil::MakeSortString( "\"q\"" ) );
	EXPECT_EQ( "~", SongUtil::MakeSortString( "." ) );

	Song *pQuote = Make( "\"Quoted\"" ), *pB = Make( "abc", "/Songs/G/b/b.jx" ), *pA = Make( "ABC", "/Songs/G/a/a.jx" );
	Song *pHack = Make( ".hack" );
	std::vector<Song *> v = { pQuote, pB, pA, pHack };
	SongUtil::SortSongPointerArrayByTitle( v );
	EXPECT_EQ( std::vector<Song *>( { pA, pB, pHack, pQuote } ), v );
	EXPECT_EQ( "OTHER", SongUtil::GetSectionNameFromSongAndSort( pQuote, SORT_TITLE ) );
	EXPECT_EQ( "H", SongUtil::GetSectionNameFromSongAndSort( pHack, SORT_TITLE ) );
}

TEST_F( SongSortTest, SectionNamesAndTheirOrder )
{
	Song *p = Make( "T" );
	p->m_Timing.m_BPMSegments.clear();
	p->m_Timing.SetBPMAtBeat( 0, 159.9f );
	EXPECT_EQ( "140-159", SongUtil::GetSectionNameFromSongAndSort( p, SORT_BPM ) );
	p->m_Timing.m_BPMSegments.clear();
	p->m_Timing.SetBPMAtBeat( 0, 160 );
	EXPECT_EQ( "160-179", SongUtil::GetSectionNameFromSongAndSort( p, SORT_BPM ) );
	p->m_fMusicLengthSeconds = 94.7f;
	EXPECT_EQ( "01:30-01:34", SongUtil::GetSectionNameFromSongAndSort( p, SORT_SONG_LENGTH ) );
	EXPECT_EQ( "N/A", SongUtil::GetSectionNameFromSongAndSort( p, SORT_GENRE ) );
	EXPECT_EQ( "N/A", SongUtil::GetSectionNameFromSongAndSort( p, SORT_HARD_METER ) );
	EXPECT_EQ( "", SongUtil::GetSectionNameFromSongAndSort( nullptr, SORT_GROUP ) );

	Song *pOther = Make( "!bang" ), *pNum = Make( "9lives" ), *pZ = Make( "zed" ), *pA = Make( "apple" );
	std::vector<Song *> v = { pOther, pZ, pNum, pA };
	SongUtil::SortSongPointerArrayBySectionName( v, SORT_TITLE );
	EXPECT_EQ( std::vector<Song *>( { pNum, pA, pZ, pOther } ), v );
}

static void FakeGrades( const Song *pSong, StepsType, int aiCounts[NUM_GRADES] )
{
	// "top" has one chart of the best tier; "mid" two of the third.
	if( pSong->m_sMainTitle == "top" )
		aiCounts[GRADE_TIER01] = 1;
	else if( pSong->m_sMainTitle == "mid" )
		aiCounts[GRADE_TIER03] = 2;
}
static bool Persistent( ProfileSlot slot ) { return slot == PROFILE_SLOT_PLAYER_1; }
static int Plays( ProfileSlot, const Song *pSong ) { return (int) pSong->m_sMainTitle.size(); }

TEST_F( SongSortTest, ProfileSortsThroughTheirSeams )
{
	Song *pNone = Make( "none" ), *pMid = Make( "mid" ), *pTop = Make( "top" );
	std::vector<Song *> v = { pNone, pMid, pTop };
	SongServices::SetGradesFn( FakeGrades );
	SongUtil::SortSongPointerArrayByGrade( v );
	EXPECT_EQ( std::vector<Song *>( { pTop, pMid, pNone } ), v );

	std::vector<Song *> w = { pTop, Make( "longest" ), pNone };
	const std::vector<Song *> before = w;
	SongUtil::SortSongPointerArrayByNumPlays( w, PROFILE_SLOT_PLAYER_1, true );
	EXPECT_EQ( before, w ); // no persistent profile yet
	SongServices::SetIsPersistentProfileFn( Persistent );
	SongServices::SetNumTimesPlayedFn( Plays );
	SongUtil::SortSongPointerArrayByNumPlays( w, PROFILE_SLOT_PLAYER_1, true );
	EXPECT_EQ( "longest", w[0]->m_sMainTitle );
	EXPECT_EQ( pTop, w[2] );
}

TEST_F( SongSortTest, SeamDefaults )
{
	EXPECT_FALSE( SongServices::IsPersistentProfile( PROFILE_SLOT_PLAYER_1 ) );
	EXPECT_EQ( 0, SongServices::GetNumTimesPlayed( PROFILE_SLOT_MACHINE, nullptr ) );
	DateTime dt;
	EXPECT_FALSE( SongServices::GetLastPlayed( PROFILE_SLOT_MACHINE, nullptr, dt ) );
	int aiCounts[NUM_GRADES];
	SongServices::GetGrades( nullptr, STEPS_TYPE_DANCE_SINGLE, aiCounts );
	EXPECT_EQ( 0, aiCounts[0] );
	EXPECT_EQ( STEPS_TYPE_DANCE_SINGLE, SongServices::GetCurrentStepsType() );
	CStdString s = "&heart;";
	SongServices::ReplaceMarkers( s );
	EXPECT_EQ( "&heart;", s );
}

TEST_F( SongSortTest, SongKeysDropTheLeadingSlash )
{
	Song song;
	song.m_sSongDir = "/Songs/G/S/";
	SongKey key;
	key.FromSong( &song );
	EXPECT_EQ( "Songs/G/S/", key.ToString() );
	EXPECT_EQ( "/Songs/G/S/", key.GetSongDir() );
	std::unique_ptr<XmlNode> pNode( key.CreateNode() );
	EXPECT_EQ( "Song", pNode->m_sName );
	SongKey back;
	back.LoadFromNode( pNode.get() );
	EXPECT_EQ( key, back );
	key.FromSong( nullptr );
	EXPECT_FALSE( key.IsValid() );
}
