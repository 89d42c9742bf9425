/*
 * Exercises the ordering and grouping of songs: the sort functions in SongUtil, the section names
 * they group by, the SongServices hooks that supply grades and play counts, and the conversion of
 * a song's folder to a SongKey and back. The tests build songs mostly through the fixture, which
 * owns them, and then sort vectors of plain pointers to them. Hooks and PREFSMAN are global, so
 * each test starts from a known state only because TearDown clears them. Expected orders are
 * usually given to the sort scrambled, so that a sort that did nothing would fail.
 */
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
#include <algorithm>
#include <cstring>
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
		// Hooks outlive the fixture. Left in place, they would answer in later tests of the same
		// process, and SeamDefaults needs them gone.
		SongServices::SetGradesFn( nullptr );
		SongServices::SetIsPersistentProfileFn( nullptr );
		SongServices::SetNumTimesPlayedFn( nullptr );
		SAFE_DELETE( PREFSMAN );
		SongTest::TearDown();
	}
	// The pointer stays valid as m_apSongs grows, since only the unique_ptrs move, and the song is
	// freed with the fixture, after TearDown. Songs made with the default file share one path, so
	// the path cannot settle a tie between them.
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
	// One leading dot is dropped and letters become capitals. A text that then starts with neither
	// letter nor digit gets a "~" in front, which is above both in ASCII and so sorts last.
	EXPECT_EQ( "HACK", SongUtil::MakeSortString( ".hack" ) );
	EXPECT_EQ( "~\"Q\"", SongUtil::MakeSortString( "\"q\"" ) );
	EXPECT_EQ( "~", SongUtil::MakeSortString( "." ) );

	// "abc" and "ABC" have the same sort string, so the file path decides: a/a.jx goes before
	// b/b.jx although pB is listed first.
	Song *pQuote = Make( "\"Quoted\"" ), *pB = Make( "abc", "/Songs/G/b/b.jx" ), *pA = Make( "ABC", "/Songs/G/a/a.jx" );
	Song *pHack = Make( ".hack" );
	std::vector<Song *> v = { pQuote, pB, pA, pHack };
	SongUtil::SortSongPointerArrayByTitle( v );
	EXPECT_EQ( std::vector<Song *>( { pA, pB, pHack, pQuote } ), v );
	EXPECT_EQ( "OTHER", SongUtil::GetSectionNameFromSongAndSort( pQuote, SORT_TITLE ) );
	EXPECT_EQ( "H", SongUtil::GetSectionNameFromSongAndSort( pHack, SORT_TITLE ) );
}

// The title order compares titles in place: its answers must be those of
// comparing their sort strings, for every pair of a set of awkward titles.
TEST_F( SongSortTest, TitleOrderAnswersAsTheSortStringsCompare )
{
	// Several titles share a sort string on purpose: ".a", "A" and "a" all become "A", and only
	// their paths tell them apart.
	const char *aszTitles[] = { "", ".", "..", ".a", "A", "a", "ab", "B", "_x", "~x", "1", "9z", "zz", "ZZa", "\"q\"", "a.b" };
	std::vector<Song *> v;
	for( const char *sz: aszTitles )
		v.push_back( Make( sz, ssprintf( "/Songs/G/%d/s.jx", (int) v.size() ).c_str() ) );
	// Equal main titles compare their subtitles.
	Song *pSubA = Make( "Same", "/Songs/G/y/s.jx" ), *pSubB = Make( "Same", "/Songs/G/x/s.jx" );
	// The sort strings are "A" and "B", so pSubA goes first. Its path, under y, would put it
	// second, which shows that the subtitle is compared before the path.
	pSubA->m_sSubTitle = ".a";
	pSubB->m_sSubTitle = "b";
	v.push_back( pSubA );
	v.push_back( pSubB );
	for( const Song *pA: v )
		for( const Song *pB: v )
		{
			// This is exact equality: "A" and "a" count as different titles and go on to the path.
			// Subtitles decide only between the two "Same" songs; a song against itself ties
			// throughout and must answer false, as std::sort requires.
			const bool bSameMain = pA->m_sMainTitle == pB->m_sMainTitle;
			const int iText = strcmp( SongUtil::MakeSortString( bSameMain ? pA->m_sSubTitle : pA->m_sMainTitle ).c_str(),
				SongUtil::MakeSortString( bSameMain ? pB->m_sSubTitle : pB->m_sMainTitle ).c_str() );
			const bool bExpected = iText != 0 ? iText < 0 : CompareNoCaseASCII( pA->m_sSongFileName, pB->m_sSongFileName ) < 0;
			EXPECT_EQ( bExpected, SongUtil::CompareSongPointersByTitle( pA, pB ) ) << "\"" << pA->m_sMainTitle << "\" vs \"" << pB->m_sMainTitle << "\"";
		}
	// A list in that order is kept; one out of it is sorted.
	std::vector<Song *> vSorted = v;
	// Every path differs, so exactly one order is right and the two sorts can be compared element
	// by element, though std::sort is not stable.
	std::sort( vSorted.begin(), vSorted.end(), SongUtil::CompareSongPointersByTitle );
	std::vector<Song *> vAgain = vSorted;
	SongUtil::SortSongPointerArrayByTitle( vAgain );
	EXPECT_EQ( vSorted, vAgain );
	std::reverse( vAgain.begin(), vAgain.end() );
	SongUtil::SortSongPointerArrayByTitle( vAgain );
	EXPECT_EQ( vSorted, vAgain );
}

TEST_F( SongSortTest, SectionNamesAndTheirOrder )
{
	Song *p = Make( "T" );
	// Make set 120 BPM; clearing leaves the tested tempo alone. Sections span 20 BPM and the
	// fraction is cut off, so 159.9 stays in 140-159 where rounding would move it to 160-179.
	p->m_Timing.m_BPMSegments.clear();
	p->m_Timing.SetBPMAtBeat( 0, 159.9f );
	EXPECT_EQ( "140-159", SongUtil::GetSectionNameFromSongAndSort( p, SORT_BPM ) );
	p->m_Timing.m_BPMSegments.clear();
	p->m_Timing.SetBPMAtBeat( 0, 160 );
	EXPECT_EQ( "160-179", SongUtil::GetSectionNameFromSongAndSort( p, SORT_BPM ) );
	// Lengths go in steps of five seconds: 94.7 is cut to 94, which lies in 90 to 94, or
	// 01:30-01:34.
	p->m_fMusicLengthSeconds = 94.7f;
	EXPECT_EQ( "01:30-01:34", SongUtil::GetSectionNameFromSongAndSort( p, SORT_SONG_LENGTH ) );
	EXPECT_EQ( "N/A", SongUtil::GetSectionNameFromSongAndSort( p, SORT_GENRE ) );
	EXPECT_EQ( "N/A", SongUtil::GetSectionNameFromSongAndSort( p, SORT_HARD_METER ) );
	EXPECT_EQ( "", SongUtil::GetSectionNameFromSongAndSort( nullptr, SORT_GROUP ) );

	Song *pOther = Make( "!bang" ), *pNum = Make( "9lives" ), *pZ = Make( "zed" ), *pA = Make( "apple" );
	std::vector<Song *> v = { pOther, pZ, pNum, pA };
	SongUtil::SortSongPointerArrayBySectionName( v, SORT_TITLE );
	// Numbers come first, then letters, then the rest. Comparing the names as plain text would put
	// "NUM" and "OTHER" between "A" and "Z".
	EXPECT_EQ( std::vector<Song *>( { pNum, pA, pZ, pOther } ), v );
}

// Writes only the counts that are not zero, so the caller has to hand in a cleared array.
static void FakeGrades( const Song *pSong, StepsType, int aiCounts[NUM_GRADES] )
{
	// "top" has one chart of the best tier; "mid" two of the third.
	if( pSong->m_sMainTitle == "top" )
		aiCounts[GRADE_TIER01] = 1;
	else if( pSong->m_sMainTitle == "mid" )
		aiCounts[GRADE_TIER03] = 2;
}
static bool Persistent( ProfileSlot slot ) { return slot == PROFILE_SLOT_PLAYER_1; }
// Title length stands in for the play count: "longest" has 7 plays, "none" 4 and "top" 3.
static int Plays( ProfileSlot, const Song *pSong ) { return (int) pSong->m_sMainTitle.size(); }

TEST_F( SongSortTest, ProfileSortsThroughTheirSeams )
{
	Song *pNone = Make( "none" ), *pMid = Make( "mid" ), *pTop = Make( "top" );
	std::vector<Song *> v = { pNone, pMid, pTop };
	SongServices::SetGradesFn( FakeGrades );
	// One grade of the best tier outranks two of the third, so the total number of grades does not
	// decide.
	SongUtil::SortSongPointerArrayByGrade( v );
	EXPECT_EQ( std::vector<Song *>( { pTop, pMid, pNone } ), v );

	// By plays this list reads 3, 7, 4, which is out of order either way, so finding it unchanged
	// proves that the sort was skipped.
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
	// Left uninitialised, so that the zero below has to come from GetGrades.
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
	// The key must survive being written to XML and read back.
	back.LoadFromNode( pNode.get() );
	EXPECT_EQ( key, back );
	// The key still holds a folder here; a null song has to clear it.
	key.FromSong( nullptr );
	EXPECT_FALSE( key.IsValid() );
}

// Section names are made by hand rather than by the formatter: the odd
// values (no letter, a leading dot, negative or wide numbers) name as the
// formatter's patterns do.
TEST_F( SongSortTest, SectionNamesOfOddValues )
{
	struct Case
	{
		const char *szTitle;
		float fBpm, fLength;
		const char *szTitleSection, *szBpmSection, *szLengthSection;
	};
	// Only one leading dot is dropped: ".5ive" is filed by its 5, while "..dots" still starts with
	// a dot and goes to OTHER. An empty title gets an empty section. Minutes are not split into
	// hours, so 6000 seconds give 100:00.
	const Case cases[] = {
		{ "", 1, 0, "", "000-019", "00:00-00:04" },
		{ ".", 19.5f, 4.9f, "OTHER", "000-019", "00:00-00:04" },
		{ ".5ive", 20, 5, "NUM", "020-039", "00:05-00:09" },
		{ "..dots", 999, 3599, "OTHER", "980-999", "59:55-59:59" },
		{ "b side", 510, 6000, "B", "500-519", "100:00-100:04" },
		{ "\xc3\xa9t\xc3\xa9", 150, 61, "OTHER", "140-159", "01:00-01:04" },
	};
	for( const Case &c: cases )
	{
		SCOPED_TRACE( c.szTitle );
		Song *p = Make( c.szTitle );
		p->m_Timing.m_BPMSegments.clear();
		p->m_Timing.SetBPMAtBeat( 0, c.fBpm );
		p->m_fMusicLengthSeconds = c.fLength;
		EXPECT_EQ( c.szTitleSection, SongUtil::GetSectionNameFromSongAndSort( p, SORT_TITLE ) );
		EXPECT_EQ( c.szBpmSection, SongUtil::GetSectionNameFromSongAndSort( p, SORT_BPM ) );
		EXPECT_EQ( c.szLengthSection, SongUtil::GetSectionNameFromSongAndSort( p, SORT_SONG_LENGTH ) );
	}

	// Meters: "%02d", wider numbers kept whole.
	Song *p = Make( "m" );
	for( int iMeter: { -1, 0, 7, 12, 100 } )
	{
		Steps *pSteps = new Steps;
		pSteps->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
		pSteps->SetDifficulty( DIFFICULTY_HARD );
		pSteps->SetMeter( iMeter );
		p->AddSteps( pSteps );
		EXPECT_EQ( ssprintf( "%02d", iMeter ), SongUtil::GetSectionNameFromSongAndSort( p, SORT_HARD_METER ) );
		// Takes the chart out again, so that the next round's meter is the song's only Hard one.
		p->DeleteSteps( pSteps );
	}
}

// Sections whose keys tie (genres apart only in case) keep the songs' order
// among them; the rest go by key.
TEST_F( SongSortTest, SectionOrderIsStableAmongEqualKeys )
{
	Song *pLowB = Make( "1" ), *pA = Make( "2" ), *pUpB = Make( "3" ), *pLowB2 = Make( "4" ), *pNone = Make( "5" );
	pLowB->m_sGenre = "b";
	pA->m_sGenre = "A";
	pUpB->m_sGenre = "B";
	pLowB2->m_sGenre = "b";
	std::vector<Song *> v = { pLowB, pNone, pA, pUpB, pLowB2 };
	std::vector<CStdString> asSections;
	SongUtil::SortSongPointerArrayBySectionName( v, SORT_GENRE, &asSections );
	// The three "b" genres keep their order in v. Breaking the tie by exact text would move pUpB
	// to the front, since "B" is below "b" in ASCII.
	EXPECT_EQ( std::vector<Song *>( { pA, pLowB, pUpB, pLowB2, pNone } ), v );
	EXPECT_EQ( std::vector<CStdString>( { "A", "b", "B", "b", "N/A" } ), asSections );
}

// The grade and meter orders hand back each song's section as the section
// naming gives it, following the songs into their new order.
TEST_F( SongSortTest, OrdersHandBackSectionsInTheirNewOrder )
{
	std::vector<Song *> v;
	for( int iMeter: { 9, 3, 12, 3, 1 } )
	{
		Song *p = Make( "s" );
		Steps *pSteps = new Steps;
		pSteps->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
		pSteps->SetDifficulty( DIFFICULTY_HARD );
		pSteps->SetMeter( iMeter );
		p->AddSteps( pSteps );
		v.push_back( p );
	}
	// Without a Hard chart the section is "N/A", which this sort puts ahead of the lowest meter.
	v.push_back( Make( "no charts" ) );
	std::vector<CStdString> asSections;
	SongUtil::SortSongPointerArrayByMeter( v, DIFFICULTY_HARD, &asSections );
	ASSERT_EQ( v.size(), asSections.size() );
	for( size_t i = 0; i < v.size(); ++i )
		EXPECT_EQ( SongUtil::GetSectionNameFromSongAndSort( v[i], SORT_HARD_METER ), asSections[i] ) << i;
	EXPECT_EQ( "N/A", asSections[0] );
	EXPECT_EQ( "12", asSections.back() );

	std::vector<Song *> w = { Make( "none" ), Make( "mid" ), Make( "top" ) };
	SongServices::SetGradesFn( FakeGrades );
	// asSections still holds six names from the sort above, so the size check also shows that the
	// list is replaced and not added to.
	SongUtil::SortSongPointerArrayByGrade( w, &asSections );
	ASSERT_EQ( w.size(), asSections.size() );
	EXPECT_EQ( "top", w[0]->m_sMainTitle );
	for( size_t i = 0; i < w.size(); ++i )
		EXPECT_EQ( SongUtil::GetSectionNameFromSongAndSort( w[i], SORT_TOP_GRADES ), asSections[i] ) << i;
}
