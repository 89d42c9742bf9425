/*
 * Converts between song seconds and beats over a list of tempo changes and a list of stops, and
 * edits those lists. Both lists have to stay in row order, since the lookups and the table are
 * built on it. An edit ends in Rebuild, which only clears a flag; the next conversion calls
 * GetTable, which builds the points again under a lock. TimeFromBeat and BeatFromTime then search
 * that table by bisection in timing time, and the public conversions around them apply the two
 * offsets.
 */
#include "core/global.h"
#include "charts/TimingData.h"
#include "charts/NoteTypes.h"
#include "core/RageLog.h"
#include "config/PrefsManager.h"
#include <algorithm>
#include <cmath>
#include <limits>

// Without any tempo segment the chart runs at one beat per second (60 BPM),
// the tempo the chart readers supply for such files.
static const double DEFAULT_BPS = 1.0;

float TimingData::GetGlobalOffsetSeconds()
{
	return PREFSMAN ? PREFSMAN->m_fGlobalOffsetSeconds.Get() : 0.0f;
}

static bool IsUsableBPS( float fBPS )
{
	// Negative tempi pass, because the table can hold a span in which time runs backwards.
	return std::isfinite( fBPS ) && fBPS != 0;
}

bool TimingData::IsUsableBPM( float fBPM )
{
	// Tested after the division, in the unit the segments store, so a BPM so tiny that it becomes
	// 0 beats per second is refused as well.
	return IsUsableBPS( fBPM / 60.0f );
}

static bool IsUsableStop( float fSeconds )
{
	// Zero and negative stops pass here; only SetStopAtBeat gives 0 the meaning of removal.
	return std::isfinite( fSeconds );
}

template<class Seg>
static typename std::vector<Seg>::iterator FirstAfterRow( std::vector<Seg> &v, int iRow )
{
	// Lands behind any segments on the same row, so inserting there keeps the order of adding:
	// with rows 0, 48, 48, 96, row 48 gives index 3.
	return std::upper_bound( v.begin(), v.end(), iRow, []( int r, const Seg &s ) { return r < s.m_iStartRow; } );
}

template<class Seg>
static typename std::vector<Seg>::iterator FirstOnRow( std::vector<Seg> &v, int iRow )
{
	// Lands on the first segment of the row (index 1 for row 48 in 0, 48, 48, 96), or where one
	// would go if there is none, so callers must test for the end and compare the row.
	return std::lower_bound( v.begin(), v.end(), iRow, []( const Seg &s, int r ) { return s.m_iStartRow < r; } );
}

// Appends the usable segments and merges them in stably, so on one row the
// ones already there come first and the new ones keep their list order.
template<class Seg, class IsUsable, class Warn>
static size_t MergeSegments( std::vector<Seg> &v, const std::vector<Seg> &add, IsUsable usable, Warn warn )
{
	// An index rather than an iterator, since push_back may move the storage.
	const size_t iOld = v.size();
	size_t iRefused = 0;
	for( const Seg &seg : add )
	{
		if( usable( seg ) )
			v.push_back( seg );
		else
		{
			warn( seg );
			++iRefused;
		}
	}
	auto ByRow = []( const Seg &a, const Seg &b ) { return a.m_iStartRow < b.m_iStartRow; };
	// Only the new tail is sorted; the front must be in row order already for the merge to work.
	// Old rows 0, 96 and new rows 96, 48 become 0, 48, the old 96, the new 96.
	std::stable_sort( v.begin() + iOld, v.end(), ByRow );
	std::inplace_merge( v.begin(), v.begin() + iOld, v.end(), ByRow );
	return iRefused;
}

void TimingData::WarnUnusableBPM( const BPMSegment &seg ) const
{
	if( LOG )
		LOG->Warn( "Ignored the tempo %f BPM at beat %.3f in \"%s\": a tempo must be a nonzero number.",
			seg.GetBPM(), NoteRowToBeat( seg.m_iStartRow ), m_sFile.c_str() );
}

void TimingData::WarnUnusableStop( const StopSegment &seg ) const
{
	if( LOG )
		LOG->Warn( "Ignored the stop of %f seconds at beat %.3f in \"%s\": a stop must be a number.",
			seg.m_fStopSeconds, NoteRowToBeat( seg.m_iStartRow ), m_sFile.c_str() );
}

bool TimingData::AddBPMSegment( const BPMSegment &seg )
{
	if( !IsUsableBPS( seg.m_fBPS ) )
	{
		WarnUnusableBPM( seg );
		return false;
	}
	// Going behind a tempo on the same row makes the new one count, because BuildTable lets the
	// last on a row win.
	m_BPMSegments.insert( FirstAfterRow( m_BPMSegments, seg.m_iStartRow ), seg );
	Rebuild();
	return true;
}

bool TimingData::AddStopSegment( const StopSegment &seg )
{
	if( !IsUsableStop( seg.m_fStopSeconds ) )
	{
		WarnUnusableStop( seg );
		return false;
	}
	// A second stop on the same row does not replace the first: BuildTable adds their lengths
	// together.
	m_StopSegments.insert( FirstAfterRow( m_StopSegments, seg.m_iStartRow ), seg );
	Rebuild();
	return true;
}

size_t TimingData::AddBPMSegments( const std::vector<BPMSegment> &segs )
{
	const size_t iRefused = MergeSegments( m_BPMSegments, segs,
		[]( const BPMSegment &s ) { return IsUsableBPS( s.m_fBPS ); },
		[this]( const BPMSegment &s ) { WarnUnusableBPM( s ); } );
	Rebuild();
	return iRefused;
}

size_t TimingData::AddStopSegments( const std::vector<StopSegment> &segs )
{
	const size_t iRefused = MergeSegments( m_StopSegments, segs,
		[]( const StopSegment &s ) { return IsUsableStop( s.m_fStopSeconds ); },
		[this]( const StopSegment &s ) { WarnUnusableStop( s ); } );
	Rebuild();
	return iRefused;
}

int TimingData::GetBPMSegmentIndexAtBeat( float fBeat ) const
{
	if( m_BPMSegments.empty() )
		return -1;
	const int iRow = BeatToNoteRow( fBeat );
	auto it = std::upper_bound( m_BPMSegments.begin(), m_BPMSegments.end(), iRow,
		[]( int r, const BPMSegment &s ) { return r < s.m_iStartRow; } );
	// Before the first segment the first one is used, as in the table's fInitialBPS. With starts
	// at rows 0, 192 and 384, beat 5 is row 240, the search stops at index 2 and the answer is 1.
	return it == m_BPMSegments.begin() ? 0 : int( it - m_BPMSegments.begin() ) - 1;
}

float TimingData::GetBPMAtBeat( float fBeat ) const
{
	const int i = GetBPMSegmentIndexAtBeat( fBeat );
	return i == -1 ? float( DEFAULT_BPS * 60 ) : m_BPMSegments[i].GetBPM();
}

bool TimingData::SetBPMAtBeat( float fBeat, float fBPM )
{
	const BPMSegment seg( BeatToNoteRow( fBeat ), fBPM );
	auto it = FirstOnRow( m_BPMSegments, seg.m_iStartRow );
	// A segment is changed in place only if one starts on this very row; an earlier segment in
	// force here keeps its own tempo, and a new one begins.
	if( it == m_BPMSegments.end() || it->m_iStartRow != seg.m_iStartRow || !IsUsableBPS( seg.m_fBPS ) )
		return AddBPMSegment( seg ); // adds, or refuses with the warning
	it->m_fBPS = seg.m_fBPS;
	Rebuild();
	return true;
}

bool TimingData::SetStopAtBeat( float fBeat, float fSeconds )
{
	const StopSegment seg( BeatToNoteRow( fBeat ), fSeconds );
	if( !IsUsableStop( fSeconds ) )
		return AddStopSegment( seg ); // refuses with the warning

	auto it = FirstOnRow( m_StopSegments, seg.m_iStartRow );
	// Removing a stop that is not there counts as success and leaves the table valid.
	if( it == m_StopSegments.end() || it->m_iStartRow != seg.m_iStartRow )
		return fSeconds == 0 || AddStopSegment( seg );
	if( fSeconds == 0 )
		m_StopSegments.erase( it );
	else
		it->m_fStopSeconds = fSeconds;
	Rebuild();
	return true;
}

void TimingData::GetActualBPM( float &fMinBPMOut, float &fMaxBPMOut ) const
{
	if( m_BPMSegments.empty() )
	{
		fMinBPMOut = fMaxBPMOut = float( DEFAULT_BPS * 60 );
		return;
	}
	// The limits start crossed over, so the first segment sets both; a single tempo of 120 gives
	// 120 twice. Negative tempi count with their sign, which is why the maximum starts at the
	// lowest float.
	fMinBPMOut = std::numeric_limits<float>::max();
	fMaxBPMOut = -std::numeric_limits<float>::max();
	for( const BPMSegment &s : m_BPMSegments )
	{
		fMinBPMOut = std::min( fMinBPMOut, s.GetBPM() );
		fMaxBPMOut = std::max( fMaxBPMOut, s.GetBPM() );
	}
}

void TimingData::TidyUpData()
{
	if( m_BPMSegments.empty() )
		m_BPMSegments.push_back( BPMSegment( 0, float( DEFAULT_BPS * 60 ) ) );
	// Moving a row in place leaves the list's size as it was, so GetTable's size check would not
	// notice it; the Rebuild below is what makes the change take effect.
	m_BPMSegments[0].m_iStartRow = 0;
	Rebuild();
}

void TimingData::ShiftRows( int iStartRow, int iRowsToShift )
{
	if( iRowsToShift < 0 )
	{
		// The closed rows are [iStartRow, iEndRow): starting at row 96 with a shift of -48 closes
		// rows 96 to 143, and iEndRow is 144.
		const int iEndRow = iStartRow - iRowsToShift;
		auto InClosedRows = [&]( int iRow ) { return iRow >= iStartRow && iRow < iEndRow; };

		const BPMSegment *pLast = nullptr;
		bool bChangeAtEnd = false;
		for( const BPMSegment &s : m_BPMSegments )
		{
			if( InClosedRows( s.m_iStartRow ) )
				pLast = &s;
			bChangeAtEnd |= s.m_iStartRow == iEndRow;
		}
		// Copied before the erase, because pLast points into the vector whose elements are about
		// to be moved.
		const float fCarriedBPS = pLast ? pLast->m_fBPS : 0;
		m_BPMSegments.erase( std::remove_if( m_BPMSegments.begin(), m_BPMSegments.end(),
			[&]( const BPMSegment &s ) { return InClosedRows( s.m_iStartRow ); } ), m_BPMSegments.end() );
		// The last tempo begun inside the closed rows still holds after them, unless another
		// starts exactly at iEndRow. In the example above, a change at row 120 is put back at row
		// 144, and the shift below brings it to row 96 with everything else. It must therefore be
		// inserted before the rows move.
		if( pLast && !bChangeAtEnd )
		{
			BPMSegment carried;
			carried.m_iStartRow = iEndRow;
			carried.m_fBPS = fCarriedBPS;
			m_BPMSegments.insert( FirstAfterRow( m_BPMSegments, iEndRow ), carried );
		}
		m_StopSegments.erase( std::remove_if( m_StopSegments.begin(), m_StopSegments.end(),
			[&]( const StopSegment &s ) { return InClosedRows( s.m_iStartRow ); } ), m_StopSegments.end() );
	}

	for( BPMSegment &s : m_BPMSegments )
		if( s.m_iStartRow >= iStartRow )
			s.m_iStartRow += iRowsToShift;
	for( StopSegment &s : m_StopSegments )
		if( s.m_iStartRow >= iStartRow )
			s.m_iStartRow += iRowsToShift;
	Rebuild();
}

void TimingData::ScaleRegion( float fScale, int iStartRow, int iEndRow )
{
	// A scale of zero or less would pile rows up or reverse them, and the lists would lose their
	// order.
	ASSERT( fScale > 0 );
	if( iEndRow < iStartRow )
		return;
	// The difference is taken in 64 bits, since two int rows can lie further apart than an int can
	// hold.
	const int64_t iLength = int64_t( iEndRow ) - iStartRow;
	const int64_t iNewLength = llround( iLength * double( fScale ) );
	auto Scale = [&]( int &iRow )
	{
		int64_t iNew = iRow;
		// Scaling rows 48 to 96 by 2 makes the length 96 instead of 48: a segment at row 72 goes
		// to 48 + 24 * 2 = 96, one at row 96 goes to 144, and one at row 0 stays.
		if( iRow >= iEndRow )
			iNew += iNewLength - iLength;
		else if( iRow >= iStartRow )
			iNew = iStartRow + llround( (iRow - iStartRow) * double( fScale ) );
		// Rows pushed beyond the int range stop at its maximum instead of wrapping to negative
		// ones, which would break the row order.
		iRow = (int) std::min<int64_t>( iNew, std::numeric_limits<int>::max() );
	};
	for( BPMSegment &s : m_BPMSegments )
		Scale( s.m_iStartRow );
	for( StopSegment &s : m_StopSegments )
		Scale( s.m_iStartRow );
	Rebuild();
}

bool TimingData::operator==( const TimingData &other ) const
{
	// The order of segments sharing a row counts here, while the state of the cached table does
	// not.
	return m_BPMSegments == other.m_BPMSegments &&
		m_StopSegments == other.m_StopSegments &&
		m_fBeat0OffsetInSeconds == other.m_fBeat0OffsetInSeconds;
}

// The conversion table: every row with a tempo change or a stop, the timing
// time at which it is reached and the running maximum of timing time, which
// never decreases, so a time is found by binary search even when negative
// stops or tempi make the song skip.
void TimingData::BuildTable( const std::vector<BPMSegment> &bpms, const std::vector<StopSegment> &stops, Table &out )
{
	out.aPoints.clear();
	// The counts are kept so that GetTable can tell when a list has grown or shrunk without a call
	// to Rebuild.
	out.iNumBPMs = bpms.size();
	out.iNumStops = stops.size();
	out.fInitialBPS = bpms.empty() ? DEFAULT_BPS : bpms[0].m_fBPS;

	// Merge the two row-ordered lists; on one row the last tempo wins and
	// stops add up.
	size_t b = 0, s = 0;
	double fBPS = out.fInitialBPS;
	// Each pass takes the smaller of the two next rows and uses up everything on it from both
	// lists, so there is one point per distinct row. fBPS lives outside the loop so that a row
	// with only a stop keeps the tempo of the rows before it.
	while( b < bpms.size() || s < stops.size() )
	{
		int iRow = std::numeric_limits<int>::max();
		if( b < bpms.size() )
			iRow = bpms[b].m_iStartRow;
		if( s < stops.size() )
			iRow = std::min( iRow, stops[s].m_iStartRow );
		double fStop = 0;
		for( ; b < bpms.size() && bpms[b].m_iStartRow == iRow; ++b )
			fBPS = bpms[b].m_fBPS;
		for( ; s < stops.size() && stops[s].m_iStartRow == iRow; ++s )
			fStop += stops[s].m_fStopSeconds;

		Point p;
		p.iRow = iRow;
		p.fBeat = iRow / double( ROWS_PER_BEAT );
		// Time ahead of the first point runs forward even if the first tempo is negative, hence
		// the absolute value here and in both conversions.
		if( out.aPoints.empty() )
			p.fArrive = p.fBeat / std::fabs( out.fInitialBPS );
		else
		{
			const Point &prev = out.aPoints.back();
			// At 120 BPM (2 beats per second) from row 0, with a one-second stop at row 96, the
			// second point has beat 2, arrives at 0 + 2 / 2 = 1 and departs at 2.
			p.fArrive = prev.fDepart + (p.fBeat - prev.fBeat) / prev.fBPS;
		}
		p.fDepart = p.fArrive + fStop;
		p.fBPS = fBPS;
		out.aPoints.push_back( p );
	}
	if( out.aPoints.empty() )
		return;

	// Beat 0 is at timing time 0.
	const double fShift = TimeFromBeat( out, 0 );
	// The shift can differ from 0 only when the first point lies before row 0, where stops and
	// tempo changes move the time at which beat 0 comes.
	for( Point &p : out.aPoints )
	{
		p.fArrive -= fShift;
		p.fDepart -= fShift;
	}

	double fMax = -std::numeric_limits<double>::infinity();
	for( size_t i = 0; i < out.aPoints.size(); ++i )
	{
		Point &p = out.aPoints[i];
		// A negative stop makes the departure earlier than the arrival, and a negative tempo makes
		// the next arrival earlier than the departure, so all three times are needed for the
		// maximum. A last span running forward has no end, and its infinity lets every later time
		// find a span.
		fMax = std::max( fMax, std::max( p.fArrive, p.fDepart ) );
		if( i + 1 < out.aPoints.size() )
			fMax = std::max( fMax, out.aPoints[i + 1].fArrive );
		else if( p.fBPS > 0 )
			fMax = std::numeric_limits<double>::infinity();
		p.fMaxTime = fMax;
	}
}

TimingData::TableCache &TimingData::TableCache::operator=( const TableCache &other )
{
	// Without this test, assigning an object to itself would go on to copy its table onto itself.
	if( this == &other )
		return *this;
	// The source is locked because a conversion on another thread may be building its table. The
	// target is not, so nobody else may use it during the assignment. A table not yet built is not
	// copied; the target builds its own when needed.
	std::lock_guard<std::mutex> guard( other.lock );
	const bool bBuilt = other.bBuilt.load( std::memory_order_acquire );
	if( bBuilt )
		table = other.table;
	this->bBuilt.store( bBuilt, std::memory_order_release );
	return *this;
}

const TimingData::Table &TimingData::GetTable() const
{
	auto InStep = [this]() {
		return m_Cache.table.iNumBPMs == m_BPMSegments.size() && m_Cache.table.iNumStops == m_StopSegments.size();
	};
	// The usual path takes no lock: this acquire pairs with the release after BuildTable, so a
	// thread that sees the flag set also sees the finished table.
	if( m_Cache.bBuilt.load( std::memory_order_acquire ) && InStep() )
		return m_Cache.table;
	std::lock_guard<std::mutex> guard( m_Cache.lock );
	// Tested again because another thread may have built the table while this one waited. The lock
	// already orders the two, so a relaxed load is enough.
	if( !m_Cache.bBuilt.load( std::memory_order_relaxed ) || !InStep() )
	{
		BuildTable( m_BPMSegments, m_StopSegments, m_Cache.table );
		m_Cache.bBuilt.store( true, std::memory_order_release );
	}
	return m_Cache.table;
}

double TimingData::TimeFromBeat( const Table &t, double fBeat )
{
	// A row's beat as a float is inexact; snap it back onto the row, so a
	// note on a stop's row is never taken for one just after it.
	const double fRow = fBeat * ROWS_PER_BEAT, fNearestRow = std::round( fRow );
	// The tolerance is a thousandth of a row: beat 1/3 as a float is row 16.0000005, which becomes
	// row 16 exactly and can equal a point's beat below.
	if( std::fabs( fRow - fNearestRow ) < 1e-3 )
		fBeat = fNearestRow / ROWS_PER_BEAT;

	const std::vector<Point> &a = t.aPoints;
	if( a.empty() )
		return fBeat / t.fInitialBPS;
	auto it = std::upper_bound( a.begin(), a.end(), fBeat, []( double f, const Point &p ) { return f < p.fBeat; } );
	if( it == a.begin() )
		return a[0].fArrive - (a[0].fBeat - fBeat) / std::fabs( t.fInitialBPS );
	const Point &p = *(it - 1);
	// Exactly on the row means before its stop. With the one-second stop at beat 2 at 120 BPM,
	// beat 2 gives 1 second, but beat 2.5 gives 2 + 0.5 / 2 = 2.25.
	if( p.fBeat == fBeat )
		return p.fArrive;
	return p.fDepart + (fBeat - p.fBeat) / p.fBPS;
}

void TimingData::BeatFromTime( const Table &t, double fTime, double &fBeatOut, double &fBPSOut, bool &bFreezeOut )
{
	const std::vector<Point> &a = t.aPoints;
	bFreezeOut = false;
	if( a.empty() )
	{
		fBeatOut = fTime * t.fInitialBPS;
		fBPSOut = t.fInitialBPS;
		return;
	}
	if( fTime < a[0].fArrive )
	{
		fBeatOut = a[0].fBeat - (a[0].fArrive - fTime) * std::fabs( t.fInitialBPS );
		fBPSOut = t.fInitialBPS;
		return;
	}

	// The first span in which the song reaches this time.
	auto it = std::lower_bound( a.begin(), a.end(), fTime, []( const Point &p, double f ) { return p.fMaxTime < f; } );
	if( it == a.end() )
		--it; // past the end of a chart that ends running backwards: it never gets further
	// A skip shows here as a jump. With a stop of -1 second at beat 2 at 120 BPM, the first span
	// reaches up to time 1 and ends at beat 2; time 1.25 falls in the next, which departed at 0,
	// and gives 2 + 1.25 * 2 = 4.5.
	const Point &p = *it;
	fBPSOut = p.fBPS;
	// The spans before this one cover the arrival, so the time cannot be earlier than p.fArrive
	// and must lie within the pause. A backwards tempo gets no later than its departure, so the
	// last branch stays on the point's beat.
	if( fTime < p.fDepart )
	{
		fBeatOut = p.fBeat;
		bFreezeOut = true;
	}
	else if( p.fBPS > 0 )
		fBeatOut = p.fBeat + (fTime - p.fDepart) * p.fBPS;
	else
		fBeatOut = p.fBeat;
}

float TimingData::GetElapsedTimeFromBeat( float fBeat ) const
{
	const double fTime = TimeFromBeat( GetTable(), fBeat );
	// The offsets come off here and go on in GetBeatAndBPSFromElapsedTime; the two must stay
	// mirrored. With a beat-0 offset of -0.5 and no global offset, beat 0 is at 0.5 seconds.
	return float( fTime - m_fBeat0OffsetInSeconds - GetGlobalOffsetSeconds() );
}

void TimingData::GetBeatAndBPSFromElapsedTime( float fElapsedTime, float &fBeatOut, float &fBPSOut, bool &bFreezeOut ) const
{
	double fBeat, fBPS;
	// Summed in double and narrowed only at the end, so rounding does not build up on the way.
	const double fTime = double( fElapsedTime ) + GetGlobalOffsetSeconds() + m_fBeat0OffsetInSeconds;
	BeatFromTime( GetTable(), fTime, fBeat, fBPS, bFreezeOut );
	fBeatOut = float( fBeat );
	fBPSOut = float( fBPS );
}

float TimingData::GetBeatFromElapsedTime( float fElapsedTime ) const
{
	float fBeat, fBPS;
	bool bFreeze;
	GetBeatAndBPSFromElapsedTime( fElapsedTime, fBeat, fBPS, bFreeze );
	return fBeat;
}
