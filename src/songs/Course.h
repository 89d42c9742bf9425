#ifndef COURSE_H
#define COURSE_H

// An ordered list of song entries played as one game (Nonstop, Oni,
// Endless). Each entry names a song or a rule that picks one, with the
// chart difficulty or meter range, modifiers, attacks and life seconds to
// gain. A course is resolved per steps type and course difficulty into a
// trail of concrete charts; the trails are cached here.

#include "core/global.h"
#include "charts/Attack.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/RadarValues.h"
#include "core/LiveObject.h"
#include "core/PlayerNumber.h"
#include "core/RageTypes.h"
#include "songs/Trail.h"
#include <map>
#include <vector>

class MsdFile;
class Song;

enum CourseEntryType
{
	COURSE_ENTRY_FIXED,
	COURSE_ENTRY_RANDOM,
	COURSE_ENTRY_RANDOM_WITHIN_GROUP,
	COURSE_ENTRY_BEST,  // by rank in the machine's most-played list
	COURSE_ENTRY_WORST, // by rank from the end of that list
	NUM_COURSE_ENTRY_TYPES
};
// "fixed", "random", "random_within_group", "best", "worst".
CStdString CourseEntryTypeToString( CourseEntryType cet );

enum CourseType
{
	COURSE_TYPE_NONSTOP,
	COURSE_TYPE_ONI,
	COURSE_TYPE_ENDLESS,
	COURSE_TYPE_SURVIVAL,
	NUM_COURSE_TYPES
};

struct CourseEntry
{
	CourseEntryType m_Type = COURSE_ENTRY_FIXED;
	bool m_bSecret = false;
	Song *m_pSong = nullptr;   // fixed entries
	CStdString m_sSongGroup;   // random-within-group entries
	Difficulty m_Difficulty = DIFFICULTY_INVALID; // invalid: by meter range
	bool m_bNoDifficult = false; // the Difficult course difficulty leaves it alone
	int m_iLowMeter = -1;
	int m_iHighMeter = -1;
	int m_iRankIndex = 0;      // best and worst: 0..500
	CStdString m_sModifiers;   // for the whole song, as the file writes them
	AttackArray m_Attacks;
	float m_fGainSeconds = 0;  // added to the life timer when reached

	bool IsRandom() const { return m_Type == COURSE_ENTRY_RANDOM || m_Type == COURSE_ENTRY_RANDOM_WITHIN_GROUP; }
};

struct lua_State;

// Lua may hold a course past its life: LiveObject lets the binding tell.
class Course: public LiveObject<Course>
{
public:
	Course();

	// As a Lua "Course" object (defined with the Lua binding).
	void PushSelf( lua_State *L );
	// Resets every field but the trail and radar caches.
	void Init();

	// Titles.
	CStdString GetTranslitMainTitle() const { return m_sTitleTranslit.empty() ? m_sTitle : m_sTitleTranslit; }
	CStdString GetTranslitSubTitle() const { return m_sSubtitleTranslit.empty() ? m_sSubtitle : m_sSubtitleTranslit; }
	CStdString GetDisplayMainTitle() const;
	CStdString GetDisplaySubTitle() const;
	CStdString GetDisplayFullTitle() const;
	CStdString GetTranslitFullTitle() const;

	CourseType GetCourseType() const;
	PlayMode GetPlayMode() const;
	bool IsNotEndless() const { return GetPlayMode() != PLAY_MODE_ENDLESS; }

	bool EveryEntryIsFixed() const;
	bool HasBestOrWorstEntry() const;
	bool HasModifiers() const;
	const CourseEntry *FindFixedEntry( const Song *pSong ) const;

	bool HasBanner() const;
	CStdString GetCacheFilePath() const;
	// Listed in the metric [ScreenRanking] "CoursesToShow", ignoring case.
	bool IsRankingCourse() const;

	// The ".crs" file. Reading goes through the course cache while the file
	// is unchanged (or at once with "FastLoad"); false when the file could
	// not be read. An unreadable disk course is fatal; a card course only
	// warns, since the card may be gone.
	bool LoadFromCRSFile( const CStdString &sPath, bool bFromMemoryCard = false );
	// To sPath (empty: m_sFilePath), with the radar cache when bSavingCache.
	// Written beside the target and moved over it once complete, so a failed
	// write keeps the old file; false then, with the warning's text in
	// pWarningOut when given.
	bool Save( const CStdString &sPath = CStdString(), bool bSavingCache = false, CStdString *pWarningOut = nullptr );
	// The file's text, lines ended by CR LF.
	CStdString GetCRSText( bool bSavingCache = false ) const;
	// Reads the file again; a card course is never reread (its card is
	// unmounted once the profile is loaded).
	void RevertFromDisk();

	// Trails. The pointer stays valid until the cache entry goes: a new
	// stage seed for a course with random entries, ClearTrailCacheIfNotFixed,
	// InvalidateSong, or the course's end.
	Trail *GetTrail( StepsType st, CourseDifficulty cd = COURSE_DIFFICULTY_REGULAR );
	bool GetTrailSorted( StepsType st, CourseDifficulty cd, Trail &out ) const;
	bool GetTrailUnsorted( StepsType st, CourseDifficulty cd, Trail &out ) const;
	// Every shown course difficulty's trail, in order.
	void GetTrails( std::vector<Trail *> &out, StepsType st );
	// GetTrails for every steps type of the current game.
	void GetAllTrails( std::vector<Trail *> &out );
	bool IsPlayableIn( StepsType st ) { return GetTrail( st, COURSE_DIFFICULTY_REGULAR ) != nullptr; }
	// Only for a course of fixed entries whose Regular trail exists.
	bool GetTotalSeconds( StepsType st, float &fSecondsOut );
	void CalculateRadarCache();
	// Drops what depends on a song being reloaded.
	void InvalidateSong( const Song *pStaleSong );
	void ClearTrailCacheIfNotFixed();

	// Courses the program builds. An empty group means every song.
	void AutogenEndlessFromGroup( const CStdString &sGroup, Difficulty dc );
	void AutogenNonstopFromGroup( const CStdString &sGroup, Difficulty dc );
	void AutogenOniFromArtist( const CStdString &sArtist, const CStdString &sArtistTranslit,
		std::vector<Song *> aSongs, Difficulty dc );

	// Sorting.
	void UpdateSortKeys( StepsType st );
	// The theme's colour for the course under "CourseSortOrder".
	RageColor GetSortColor() const;

	bool m_bAutogen;
	CStdString m_sFilePath;
	CStdString m_sTitle, m_sTitleTranslit;
	CStdString m_sSubtitle, m_sSubtitleTranslit;
	CStdString m_sBannerFile;
	CStdString m_sCdTitleFile;
	CStdString m_sGroup;
	bool m_bRepeat;
	bool m_bShuffle;
	bool m_bFromMemoryCard;
	PlayerNumber m_OwnerPlayer;
	int m_iLives; // -1: the ordinary life bar
	int m_iMeterOverride[NUM_COURSE_DIFFICULTIES]; // -1: computed
	bool m_bOrderByMeter;
	std::vector<CourseEntry> m_vEntries;
	int m_iTotalMeterSortKey = 0;
	int m_iRankingSortKey = 0;

	typedef std::pair<StepsType, CourseDifficulty> CacheKey;
	struct TrailCacheEntry
	{
		Trail trail;
		bool bNoTrail = false;
	};
	std::map<CacheKey, TrailCacheEntry> m_TrailCache;
	int m_iTrailCacheRound;
	std::map<CacheKey, RadarValues> m_RadarCache;

private:
	void ReadTags( const MsdFile &msd, const CStdString &sPath, bool bFromCache );
};

#endif
