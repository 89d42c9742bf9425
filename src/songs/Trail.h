#ifndef TRAIL_H
#define TRAIL_H

// A course resolved for one steps type and one course difficulty: the songs
// and charts in play order, with each one's modifiers and attacks. Courses
// build and own their trails.

#include "core/global.h"
#include "charts/Attack.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/RadarValues.h"
#include "core/LiveObject.h"
#include <vector>

class Song;
class Steps;
struct DisplayBpms;

struct TrailEntry
{
	Song *m_pSong = nullptr;
	Steps *m_pSteps = nullptr;
	CStdString m_sModifiers;  // for the whole song
	AttackArray m_Attacks;    // timed, during the song
	bool m_bSecret = false;   // hidden until played
	int m_iLowMeter = -1;     // the course entry's range after adjustment
	int m_iHighMeter = -1;
	Difficulty m_Difficulty = DIFFICULTY_INVALID; // invalid: chosen by meter

	// The modifier text as one global attack for the whole song, then the
	// entry's own attacks.
	void GetAttackArray( AttackArray &out ) const;
	bool ContainsTransformOrTurn() const;

	bool operator==( const TrailEntry &o ) const;
	bool operator!=( const TrailEntry &o ) const { return !(*this == o); }
};

struct lua_State;

// Lua may hold a trail past its life: LiveObject lets the binding tell.
class Trail: public LiveObject<Trail>
{
public:
	Trail() { Init(); }

	// As a Lua "Trail" object (defined with the Lua binding).
	void PushSelf( lua_State *L );
	// Leaves the cached radar values alone; only their flag is cleared.
	void Init();

	StepsType m_StepsType;
	CourseDifficulty m_CourseDifficulty;
	std::vector<TrailEntry> m_vEntries;
	int m_iMeterOverride; // -1: computed from the charts
	// GetRadarValues fills these on first use.
	mutable bool m_bRadarCached;
	mutable RadarValues m_CachedRadarValues;

	int GetTotalMeter() const;
	// The override, else the average meter rounded halves away from zero;
	// 0 when empty.
	int GetMeter() const;
	float GetLengthSeconds() const;
	// -1 for a secret entry and for a song whose BPM shows at random.
	void GetDisplayBpms( DisplayBpms &out ) const;
	bool IsSecret() const;
	bool ContainsSong( const Song *pSong ) const;
	// Unknown (every value -1, not kept) while an entry is secret; else the
	// sum over the entries, computed once. Charts whose modifiers transform
	// the notes are measured transformed.
	const RadarValues &GetRadarValues() const;
	void SetRadarValues( const RadarValues &rv );

private:
	mutable RadarValues m_UnknownRadarValues;
};

#endif
