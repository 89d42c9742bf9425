// ThreadSanitizer: TimingDataThreads
#include "core/global.h"
#include "charts/TimingData.h"
#include "charts/NoteTypes.h"
#include "config/PrefsManager.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// 120 BPM from beat 0, no offsets.
class TimingDataTest: public ::testing::Test
{
protected:
	// PREFSMAN is a global that the conversions read the global offset through. Pointing it at the
	// fixture's own m_Prefs gives each test a fresh offset, so the 0.1 s set in one test can't
	// reach the next.
	void SetUp() override
	{
		PREFSMAN = &m_Prefs;
		ASSERT_TRUE( m_Timing.AddBPMSegment( BPMSegment( 0, 120 ) ) );
	}
	// Cleared here because m_Prefs dies with the fixture right after, and the global would then
	// dangle.
	void TearDown() override { PREFSMAN = nullptr; }

	// fBPS is in beats per second, so 120 BPM is expected as 2. The time is added to each message
	// because one test calls this for several moments.
	void ExpectBeatAndBPS( float fSeconds, float fBeat, float fBPS, bool bFreeze )
	{
		float fB, fS;
		bool bF;
		m_Timing.GetBeatAndBPSFromElapsedTime( fSeconds, fB, fS, bF );
		EXPECT_NEAR( fB, fBeat, 1e-4 ) << "at " << fSeconds << " s";
		EXPECT_NEAR( fS, fBPS, 1e-4 ) << "at " << fSeconds << " s";
		EXPECT_EQ( bF, bFreeze ) << "at " << fSeconds << " s";
	}
	PrefsManager m_Prefs;
	TimingData m_Timing;
};
}

TEST_F( TimingDataTest, ConstantTempo )
{
	// A beat lasts 0.5 s, so 1 s is beat 2 and beat 4 is at 2 s. Times and beats before zero carry
	// on at the first tempo instead of being clamped.
	EXPECT_FLOAT_EQ( m_Timing.GetBeatFromElapsedTime( 1.0f ), 2.0f );
	EXPECT_FLOAT_EQ( m_Timing.GetElapsedTimeFromBeat( 4 ), 2.0f );
	EXPECT_FLOAT_EQ( m_Timing.GetBeatFromElapsedTime( -0.5f ), -1.0f );
	EXPECT_FLOAT_EQ( m_Timing.GetElapsedTimeFromBeat( -1 ), -0.5f );
}

TEST_F( TimingDataTest, StopPausesAfterItsRowIsReached )
{
	// Beat 4 is reached at 2.0 s and held until 3.0 s. Beat 5 needs another 0.5 s, which gives the
	// 3.5 s below.
	m_Timing.AddStopSegment( StopSegment( BeatToNoteRow( 4 ), 1.0f ) );
	EXPECT_FLOAT_EQ( m_Timing.GetElapsedTimeFromBeat( 4 ), 2.0f ); // a note on the stop's row: before the pause
	EXPECT_FLOAT_EQ( m_Timing.GetElapsedTimeFromBeat( 5 ), 3.5f );
	// Inside the pause the beat stands at 4 and the freeze flag is set, yet the rate stays at the
	// tempo's 2 instead of dropping to 0. At 3.25 s the pause has been over for 0.25 s, half a
	// beat.
	ExpectBeatAndBPS( 2.5f, 4, 2, true );
	ExpectBeatAndBPS( 3.25f, 4.5f, 2, false );
	ExpectBeatAndBPS( 1.0f, 2, 2, false );
	EXPECT_TRUE( m_Timing.HasStops() );
}

TEST_F( TimingDataTest, TempoChange )
{
	// Beats 0 to 4 take 2 s, then each beat lasts a whole second: beat 6 is at 2 + 2 = 4 s.
	ASSERT_TRUE( m_Timing.SetBPMAtBeat( 4, 60 ) );
	EXPECT_FLOAT_EQ( m_Timing.GetElapsedTimeFromBeat( 6 ), 4.0f );
	EXPECT_FLOAT_EQ( m_Timing.GetBeatFromElapsedTime( 4.0f ), 6.0f );
	EXPECT_FLOAT_EQ( m_Timing.GetBPMAtBeat( 5 ), 60 );
	// With 48 rows to a beat, 3.98 is row 191.04 and rounds to 191, still before the change at row
	// 192. The next lookup, 3.995, is row 191.76 and rounds up to 192.
	EXPECT_FLOAT_EQ( m_Timing.GetBPMAtBeat( 3.98f ), 120 );
	EXPECT_FLOAT_EQ( m_Timing.GetBPMAtBeat( 4 - 0.005f ), 60 ); // rounds to the change's row
	ExpectBeatAndBPS( 3.0f, 5, 1, false );
	EXPECT_TRUE( m_Timing.HasBpmChanges() );
	float fMin, fMax;
	m_Timing.GetActualBPM( fMin, fMax );
	EXPECT_FLOAT_EQ( fMin, 60 );
	EXPECT_FLOAT_EQ( fMax, 120 );

	// Setting the tempo on an existing change replaces it.
	ASSERT_TRUE( m_Timing.SetBPMAtBeat( 4, 240 ) );
	// Still two segments: the one at beat 0 and the replaced one. Beats 4 to 8 now take 0.25 s
	// each, so beat 8 is at 2 + 1 = 3 s.
	EXPECT_EQ( m_Timing.m_BPMSegments.size(), 2u );
	EXPECT_FLOAT_EQ( m_Timing.GetElapsedTimeFromBeat( 8 ), 3.0f );
}

TEST_F( TimingDataTest, SetStopAtBeatAddsReplacesAndRemoves )
{
	// The second call replaces the first stop. Had the two added up, beat 5 would be at 2.5 + 1.5
	// = 4 s instead of 3.5 s.
	ASSERT_TRUE( m_Timing.SetStopAtBeat( 4, 0.5f ) );
	ASSERT_TRUE( m_Timing.SetStopAtBeat( 4, 1.0f ) );
	ASSERT_EQ( m_Timing.m_StopSegments.size(), 1u );
	EXPECT_FLOAT_EQ( m_Timing.GetElapsedTimeFromBeat( 5 ), 3.5f );
	// A length of zero removes the stop's segment instead of storing an empty one.
	ASSERT_TRUE( m_Timing.SetStopAtBeat( 4, 0 ) );
	EXPECT_FALSE( m_Timing.HasStops() );
	EXPECT_FLOAT_EQ( m_Timing.GetElapsedTimeFromBeat( 5 ), 2.5f );
}

TEST_F( TimingDataTest, GlobalOffsetAndBeat0Offset )
{
	// The global offset is added to the time before it becomes a beat, (1.0 + 0.1) * 2 = 2.2, and
	// taken off again on the way back, 2.0 - 0.1 = 1.9.
	PREFSMAN->m_fGlobalOffsetSeconds.Set( 0.1f );
	EXPECT_FLOAT_EQ( m_Timing.GetBeatFromElapsedTime( 1.0f ), 2.2f );
	EXPECT_FLOAT_EQ( m_Timing.GetElapsedTimeFromBeat( 4 ), 1.9f );

	// Back to zero first, since both offsets enter the conversion and the figures below count on
	// beat 0's alone.
	PREFSMAN->m_fGlobalOffsetSeconds.Set( 0 );
	m_Timing.m_fBeat0OffsetInSeconds = -0.5f; // beat 0 at 0.5 s
	EXPECT_FLOAT_EQ( m_Timing.GetBeatFromElapsedTime( 0.5f ), 0 );
	EXPECT_FLOAT_EQ( m_Timing.GetElapsedTimeFromBeat( 0 ), 0.5f );
}

TEST_F( TimingDataTest, NegativeStopsSkipAndACancellingPairChangesNothingLater )
{
	const float fRow = 0.5f / ROWS_PER_BEAT; // one row at 120 BPM, in seconds
	// Copied before the stops go in, as the reference to compare with.
	TimingData plain = m_Timing;
	const int r = 101; // an off-grid row, as the couples conversion pairs them
	// The negative stop takes away the time row r needs after row r-1, and the positive one on row
	// r gives it back. Later rows therefore keep their times.
	m_Timing.AddStopSegment( StopSegment( r - 1, -fRow ) );
	m_Timing.AddStopSegment( StopSegment( r, fRow ) );
	// Row 101 is just past beat 2.1, so these beats all lie after the pair.
	for( float fBeat: { 3.0f, 4.0f, 10.0f } )
		EXPECT_NEAR( m_Timing.GetElapsedTimeFromBeat( fBeat ), plain.GetElapsedTimeFromBeat( fBeat ), 1e-6 );
	for( float fSec: { 1.0f, 2.0f, 5.0f } )
		EXPECT_NEAR( m_Timing.GetBeatFromElapsedTime( fSec ), plain.GetBeatFromElapsedTime( fSec ), 1e-5 );
	// Rows r-1 and r are reached at the same moment.
	EXPECT_NEAR( m_Timing.GetElapsedTimeFromBeat( NoteRowToBeat( r ) ), m_Timing.GetElapsedTimeFromBeat( NoteRowToBeat( r - 1 ) ), 1e-6 );

	// A lone negative stop skips: 0.5 s at beat 4 jumps a beat at once.
	TimingData skip = plain;
	// Beat 5 would be at 2.5 s and comes 0.5 s early, at 2.0 s, the same moment as beat 4. From
	// there on times convert as if 0.5 s later: (2.1 + 0.5) * 2 = 5.2.
	skip.AddStopSegment( StopSegment( BeatToNoteRow( 4 ), -0.5f ) );
	EXPECT_FLOAT_EQ( skip.GetElapsedTimeFromBeat( 5 ), 2.0f );
	EXPECT_FLOAT_EQ( skip.GetBeatFromElapsedTime( 1.9f ), 3.8f );
	EXPECT_FLOAT_EQ( skip.GetBeatFromElapsedTime( 2.1f ), 5.2f );
}

TEST_F( TimingDataTest, NegativeTempoIsKeptAndConvertsWithoutLooping )
{
	// 120 BPM, -120 BPM over beats 4..5, 120 again: beats 4..6 are skipped.
	ASSERT_TRUE( m_Timing.SetBPMAtBeat( 4, -120 ) );
	ASSERT_TRUE( m_Timing.SetBPMAtBeat( 5, 120 ) );
	// Beat 4 is at 2.0 s, and the negative beat takes 0.5 s off, so beat 5 is at 1.5 s. Beat 6 is
	// then at 2.0 s again and beat 7 at 2.5 s.
	EXPECT_FLOAT_EQ( m_Timing.GetElapsedTimeFromBeat( 5 ), 1.5f );
	EXPECT_FLOAT_EQ( m_Timing.GetElapsedTimeFromBeat( 7 ), 2.5f );
	// Beat 5.8 falls on 1.9 s too; the earlier beat, before the skip, is the one returned.
	EXPECT_FLOAT_EQ( m_Timing.GetBeatFromElapsedTime( 1.9f ), 3.8f );
	EXPECT_FLOAT_EQ( m_Timing.GetBeatFromElapsedTime( 2.5f ), 7.0f );
	float fMin, fMax;
	m_Timing.GetActualBPM( fMin, fMax );
	EXPECT_FLOAT_EQ( fMin, -120 );

	// A chart that ends running backwards never gets further.
	TimingData back;
	back.AddBPMSegment( BPMSegment( 0, 120 ) );
	// Row 192 is beat 4. Time runs down after it, so no later beat ever reaches 100 s and the
	// answer stays at 4.
	back.AddBPMSegment( BPMSegment( 192, -60 ) );
	EXPECT_FLOAT_EQ( back.GetBeatFromElapsedTime( 100.0f ), 4.0f );
}

TEST_F( TimingDataTest, UnusableValuesAreRefused )
{
	// Kept to prove that a refused call leaves the segments as they were, including the tempo at
	// beat 0 that SetBPMAtBeat tries to replace with 0.
	const TimingData before = m_Timing;
	EXPECT_FALSE( m_Timing.AddBPMSegment( BPMSegment( 48, 0 ) ) );
	EXPECT_FALSE( m_Timing.AddBPMSegment( BPMSegment( 48, NAN ) ) );
	EXPECT_FALSE( m_Timing.AddBPMSegment( BPMSegment( 48, INFINITY ) ) );
	EXPECT_FALSE( m_Timing.SetBPMAtBeat( 0, 0 ) );
	EXPECT_FALSE( m_Timing.AddStopSegment( StopSegment( 48, NAN ) ) );
	EXPECT_FALSE( m_Timing.SetStopAtBeat( 1, INFINITY ) );
	EXPECT_EQ( m_Timing, before );
	EXPECT_TRUE( std::isfinite( m_Timing.GetElapsedTimeFromBeat( 3 ) ) );
}

TEST_F( TimingDataTest, ShiftAndScaleMoveSegments )
{
	m_Timing.AddStopSegment( StopSegment( 48, 1.0f ) );
	m_Timing.AddBPMSegment( BPMSegment( 96, 60 ) );
	// The start row itself moves: the stop on row 48 goes to 96 and the tempo on 96 to 144, while
	// row 0 stays.
	m_Timing.ShiftRows( 48, 48 );
	EXPECT_EQ( m_Timing.m_StopSegments[0].m_iStartRow, 96 );
	EXPECT_EQ( m_Timing.m_BPMSegments[1].m_iStartRow, 144 );
	EXPECT_EQ( m_Timing.m_BPMSegments[0].m_iStartRow, 0 );
	EXPECT_FLOAT_EQ( m_Timing.GetElapsedTimeFromBeat( 3 ), 2.5f ); // the table follows

	// Closing rows up drops their stops; the tempo reached there goes on.
	m_Timing.ShiftRows( 48, -120 ); // rows 48..167 go
	EXPECT_FALSE( m_Timing.HasStops() );
	ASSERT_EQ( m_Timing.m_BPMSegments.size(), 2u );
	EXPECT_EQ( m_Timing.m_BPMSegments[1].m_iStartRow, 48 );
	EXPECT_FLOAT_EQ( m_Timing.m_BPMSegments[1].GetBPM(), 60 );

	TimingData scaled;
	scaled.AddBPMSegment( BPMSegment( 0, 120 ) );
	scaled.AddBPMSegment( BPMSegment( 96, 60 ) );
	scaled.AddStopSegment( StopSegment( 48, 1 ) );
	// The region's end row is moved as well: the tempo on row 96 goes to 192.
	scaled.ScaleRegion( 2, 0, 96 );
	EXPECT_EQ( scaled.m_BPMSegments[1].m_iStartRow, 192 );
	EXPECT_EQ( scaled.m_StopSegments[0].m_iStartRow, 96 );
	scaled.ScaleRegion( 0.5f, 0, MAX_NOTE_ROW ); // the whole chart
	EXPECT_EQ( scaled.m_BPMSegments[1].m_iStartRow, 96 );
}

TEST_F( TimingDataTest, Equality )
{
	// The file name takes no part in the comparison, but the beat 0 offset does.
	TimingData other = m_Timing;
	other.m_sFile = "elsewhere.jx";
	EXPECT_EQ( other, m_Timing );
	other.m_fBeat0OffsetInSeconds = 0.01f;
	EXPECT_NE( other, m_Timing );

	// A NaN read from a file into the vector directly is never equal.
	TimingData a, b;
	// AddBPMSegment would refuse the NaN, hence the push_back.
	a.m_BPMSegments.push_back( BPMSegment( 0, NAN ) );
	b.m_BPMSegments.push_back( BPMSegment( 0, NAN ) );
	EXPECT_NE( a, b );
}

TEST( TimingData, EmptyAndTidiedUp )
{
	TimingData t;
	EXPECT_FLOAT_EQ( t.GetBeatFromElapsedTime( 2 ), 2 ); // one beat per second
	t.AddBPMSegment( BPMSegment( 96, 120 ) );
	EXPECT_FLOAT_EQ( t.GetElapsedTimeFromBeat( 1 ), 0.5f ); // the first tempo reaches back
	t.TidyUpData();
	EXPECT_EQ( t.m_BPMSegments[0].m_iStartRow, 0 );

	// With no tempo at all, tidying adds 60 BPM, the same one beat per second that the empty
	// object converted by.
	TimingData none;
	none.TidyUpData();
	ASSERT_EQ( none.m_BPMSegments.size(), 1u );
	EXPECT_FLOAT_EQ( none.m_BPMSegments[0].GetBPM(), 60 );
}

TEST( TimingData, SegmentsAppendedDirectlyAreSeen )
{
	TimingData t;
	t.m_BPMSegments.push_back( BPMSegment( 0, 120 ) );
	EXPECT_FLOAT_EQ( t.GetElapsedTimeFromBeat( 4 ), 2.0f );
}

// The batch adders put every segment where adding them one by one would,
// refuse the same values, and convert identically.
TEST( TimingData, BatchAddsMatchAddingOneByOne )
{
	// Out of order on purpose, with two tempos on row 192, where a segment already stands, and
	// values that must be refused: 0, NaN and an infinite stop.
	const std::vector<BPMSegment> aBPMs = { BPMSegment( 192, 150 ), BPMSegment( 0, 120 ), BPMSegment( 96, 0 ),
		BPMSegment( 192, 90 ), BPMSegment( 48, -60 ), BPMSegment( 384, NAN ) };
	const std::vector<StopSegment> aStops = { StopSegment( 240, 0.5f ), StopSegment( 48, -0.25f ),
		StopSegment( 240, 0.125f ), StopSegment( 1, INFINITY ) };
	TimingData one, batch;
	one.AddBPMSegment( BPMSegment( 192, 100 ) );
	batch.AddBPMSegment( BPMSegment( 192, 100 ) );
	for( const BPMSegment &s : aBPMs )
		one.AddBPMSegment( s );
	for( const StopSegment &s : aStops )
		one.AddStopSegment( s );
	// The batch adders return how many values they refused.
	EXPECT_EQ( batch.AddBPMSegments( aBPMs ), 2u );
	EXPECT_EQ( batch.AddStopSegments( aStops ), 1u );
	EXPECT_EQ( batch.m_BPMSegments, one.m_BPMSegments );
	EXPECT_EQ( batch.m_StopSegments, one.m_StopSegments );
	for( float f = -2; f < 12; f += 0.37f )
	{
		// Compared exactly, without a tolerance: equal segments must go through the same
		// arithmetic. The range starts below zero to cover the time before beat 0.
		EXPECT_EQ( batch.GetElapsedTimeFromBeat( f ), one.GetElapsedTimeFromBeat( f ) ) << f;
		EXPECT_EQ( batch.GetBeatFromElapsedTime( f ), one.GetBeatFromElapsedTime( f ) ) << f;
	}
}

// The conversion table is built on demand: a copy, an assignment and a
// change after a conversion all convert by their own segments.
TEST( TimingData, CopiesAndChangesAfterAConversionConvertByTheirSegments )
{
	TimingData a;
	a.AddBPMSegment( BPMSegment( 0, 120 ) );
	// Converting before the copy matters: a's table exists by then, and b must not go on using it
	// after its own change.
	EXPECT_FLOAT_EQ( a.GetElapsedTimeFromBeat( 8 ), 4.0f );
	TimingData b = a;
	b.SetBPMAtBeat( 0, 60 );
	EXPECT_FLOAT_EQ( b.GetElapsedTimeFromBeat( 8 ), 8.0f );
	EXPECT_FLOAT_EQ( a.GetElapsedTimeFromBeat( 8 ), 4.0f );
	a = b;
	EXPECT_FLOAT_EQ( a.GetElapsedTimeFromBeat( 8 ), 8.0f );
	a.SetStopAtBeat( 1, 2 );
	EXPECT_FLOAT_EQ( a.GetElapsedTimeFromBeat( 8 ), 10.0f );
	EXPECT_FLOAT_EQ( b.GetElapsedTimeFromBeat( 8 ), 8.0f );
}

// The first conversions after a change may come from several threads at once.
TEST( TimingDataThreads, FirstConversionsOnSeveralThreadsAgree )
{
	TimingData t;
	std::vector<BPMSegment> aBPMs;
	for( int i = 0; i < 2000; ++i )
		aBPMs.push_back( BPMSegment( i * 48, 120.0f + i % 5 ) );
	t.AddBPMSegments( aBPMs );
	// Converts a copy, so that t's own table is still unbuilt when the threads start.
	const float fExpect = TimingData( t ).GetElapsedTimeFromBeat( 1500.5f );
	std::vector<std::thread> aThreads;
	std::atomic<int> iWrong{ 0 };
	for( int i = 0; i < 4; ++i )
		aThreads.emplace_back( [&] {
			// Mismatches are counted in an atomic and checked after the joins.
			if( t.GetElapsedTimeFromBeat( 1500.5f ) != fExpect )
				++iWrong;
		} );
	for( std::thread &th : aThreads )
		th.join();
	EXPECT_EQ( iWrong.load(), 0 );
}
