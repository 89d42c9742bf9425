#ifndef TIMING_DATA_H
#define TIMING_DATA_H

// A song's tempo map: tempo changes and stops on rows, and the offset of
// beat 0. Converts between song seconds and beats.
//
// The beat at song time s is found at timing time t = s + the global offset
// + the beat-0 offset: beats run piecewise linearly over the tempo segments
// from beat 0 at t = 0. A stop at row r pauses once beat r/48 is reached, so
// a note on the stop's row is reached before the pause; a negative stop skips
// that much time instead; a negative tempo runs time backwards over its
// segment, which plays as a skip. Time from beat is the exact inverse for
// every beat that is not skipped.

#include "core/global.h"
#include <atomic>
#include <mutex>
#include <vector>

struct BPMSegment
{
	int m_iStartRow = 0;
	float m_fBPS = 0; // beats per second

	BPMSegment() = default;
	BPMSegment( int iStartRow, float fBPM ): m_iStartRow( iStartRow ), m_fBPS( fBPM / 60.0f ) { }
	void SetBPM( float fBPM ) { m_fBPS = fBPM / 60.0f; }
	float GetBPM() const { return m_fBPS * 60.0f; }

	// A value that is not a number is never equal.
	bool operator==( const BPMSegment &other ) const { return m_iStartRow == other.m_iStartRow && m_fBPS == other.m_fBPS; }
	bool operator!=( const BPMSegment &other ) const { return !(*this == other); }
};

struct StopSegment
{
	int m_iStartRow = 0;
	float m_fStopSeconds = 0;

	StopSegment() = default;
	StopSegment( int iStartRow, float fStopSeconds ): m_iStartRow( iStartRow ), m_fStopSeconds( fStopSeconds ) { }

	bool operator==( const StopSegment &other ) const { return m_iStartRow == other.m_iStartRow && m_fStopSeconds == other.m_fStopSeconds; }
	bool operator!=( const StopSegment &other ) const { return !(*this == other); }
};

class TimingData
{
public:
	TimingData() = default;

	// The preference "GlobalOffsetSeconds" (0 before the preferences exist),
	// added to song time in every conversion.
	static float GetGlobalOffsetSeconds();

	// Zero and non-finite tempi and non-finite stops are refused with a
	// warning (false), so no conversion can divide by zero. Segments go in
	// row order; a segment on the row of an earlier one comes after it.
	bool AddBPMSegment( const BPMSegment &seg );
	bool AddStopSegment( const StopSegment &seg );
	// The same for a whole list at once, in n log n, as the chart readers
	// need: each usable segment goes where AddBPMSegment would have put it
	// had the list been added one by one. Returns how many were refused.
	size_t AddBPMSegments( const std::vector<BPMSegment> &segs );
	size_t AddStopSegments( const std::vector<StopSegment> &segs );
	static bool IsUsableBPM( float fBPM );

	float GetBPMAtBeat( float fBeat ) const;
	// The tempo from that beat on; refused like AddBPMSegment.
	bool SetBPMAtBeat( float fBeat, float fBPM );
	// 0 removes the stop on that row; negative stops are kept.
	bool SetStopAtBeat( float fBeat, float fSeconds );
	// The segment in force at a beat: the last one whose start row is at or
	// below round(beat * 48); the first one before that. -1 when there is none.
	int GetBPMSegmentIndexAtBeat( float fBeat ) const;

	void GetActualBPM( float &fMinBPMOut, float &fMaxBPMOut ) const;
	bool HasStops() const { return !m_StopSegments.empty(); }
	bool HasBpmChanges() const { return m_BPMSegments.size() > 1; }
	// After loading: a 60 BPM segment when there is none, and the first
	// segment starts at row 0.
	void TidyUpData();

	float GetBeatFromElapsedTime( float fElapsedTime ) const;
	void GetBeatAndBPSFromElapsedTime( float fElapsedTime, float &fBeatOut, float &fBPSOut, bool &bFreezeOut ) const;
	float GetElapsedTimeFromBeat( float fBeat ) const;

	// Moves tempo changes and stops from iStartRow on by iRowsToShift. Closing
	// up rows (negative) drops the stops on them, and the tempo that was in
	// force at the end of them continues from iStartRow.
	void ShiftRows( int iStartRow, int iRowsToShift );
	// Scales the rows in [iStartRow, iEndRow) by fScale and moves later ones by
	// the change of the region's length.
	void ScaleRegion( float fScale, int iStartRow, int iEndRow );

	// The file name is not compared.
	bool operator==( const TimingData &other ) const;
	bool operator!=( const TimingData &other ) const { return !(*this == other); }

	CStdString m_sFile;
	// Read freely; change them through the functions above, which mark the
	// conversion table for rebuilding on the next conversion (appending
	// directly is noticed, but edits in place are not).
	std::vector<BPMSegment> m_BPMSegments;
	std::vector<StopSegment> m_StopSegments;
	float m_fBeat0OffsetInSeconds = 0; // written directly by the music manager and autosync

private:
	// One row where the tempo changes or a stop lies, with the timing time at
	// which the row is reached.
	struct Point
	{
		int iRow;
		double fBeat;
		double fArrive;   // timing time when the row is reached
		double fDepart;   // after the stop on the row
		double fBPS;      // tempo from the row on
		double fMaxTime;  // the latest timing time reached up to the next point
	};
	struct Table
	{
		std::vector<Point> aPoints;
		double fInitialBPS = 1;
		size_t iNumBPMs = 0, iNumStops = 0;
	};
	// The table is built on the first conversion after a change, so loading
	// n segments costs one build, not n. Conversions are const and may run on
	// several threads at once; the first of them builds under the lock.
	struct TableCache
	{
		Table table;
		std::atomic<bool> bBuilt{ false };
		mutable std::mutex lock;
		TableCache() = default;
		TableCache( const TableCache &other ) { *this = other; }
		TableCache &operator=( const TableCache &other );
	};
	void WarnUnusableBPM( const BPMSegment &seg ) const;
	void WarnUnusableStop( const StopSegment &seg ) const;
	void Rebuild() { m_Cache.bBuilt.store( false, std::memory_order_release ); }
	const Table &GetTable() const;
	static void BuildTable( const std::vector<BPMSegment> &bpms, const std::vector<StopSegment> &stops, Table &out );
	static double TimeFromBeat( const Table &t, double fBeat );
	static void BeatFromTime( const Table &t, double fTime, double &fBeatOut, double &fBPSOut, bool &bFreezeOut );

	mutable TableCache m_Cache;
};

#endif
