/*
 * Keeps scores and counters in memory and answers questions about them. Songs, charts, courses and
 * trails are turned into keys, and those keys index nested maps of high-score lists, so the
 * records do not hang on object pointers. The reference getters create a missing list, while the
 * per-song, per-course and grade queries use find and leave the maps as they are. Completion
 * figures join these records with the installed library through SONGMAN and come out as 0 without
 * it. Whether the profile is the machine's decides how scores are added and how many recent ones
 * are kept.
 */
#include "core/global.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "crypto/CryptRand.h"
#include "core/RageUtil.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/Trail.h"
#include "themes/LuaManager.h"
#include "themes/LuaTable.h"
#include <algorithm>

Profile::Profile() { InitAll(); }
Profile::~Profile() {}

// Resets only what a user can edit, so it can run without touching counters or scores. A weight of
// 0 means not set, and GetCalculatedWeightPounds then uses 120.
void Profile::InitEditableData()
{
	m_sDisplayName = "";
	m_sLastUsedHighScoreName = "";
	m_iWeightPounds = 0;
	m_bUseCatalogXML = false;
	m_sAdditionalSpeedMods.clear();
}

void Profile::InitGeneralData()
{
	// Each call gives the profile a new identity, so this is not a way to zero the counters of a
	// profile that must keep its GUID.
	m_sGuid = MakeGuid();
	m_SortOrder = SORT_INVALID;
	m_LastDifficulty = DIFFICULTY_INVALID;
	m_LastCourseDifficulty = COURSE_DIFFICULTY_INVALID;
	m_lastSong = SongKey();
	m_lastCourse = CourseKey();
	m_iTotalPlays = m_iTotalPlaySeconds = m_iTotalGameplaySeconds = m_iCurrentCombo = 0;
	m_fTotalCaloriesBurned = 0;
	m_GoalType = (GoalType) 0;
	m_iGoalCalories = m_iGoalSeconds = m_iTotalDancePoints = 0;
	m_iNumExtraStagesPassed = m_iNumExtraStagesFailed = m_iNumToasties = 0;
	m_iTotalTapsAndHolds = m_iTotalJumps = m_iTotalHolds = m_iTotalRolls = m_iTotalMines = m_iTotalHands = 0;
	m_sDefaultModifiers.clear();
	m_UnlockedSongs.clear();
	m_sLastPlayedMachineGuid = "";
	m_LastPlayedDate.Init();
	std::fill( m_iNumSongsPlayedByPlayMode, m_iNumSongsPlayedByPlayMode + NUM_PLAY_MODES, 0 );
	m_iNumSongsPlayedByStyle.clear();
	std::fill( m_iNumSongsPlayedByDifficulty, m_iNumSongsPlayedByDifficulty + NUM_DIFFICULTIES, 0 );
	// The array has MAX_METER + 1 entries because meters 0 to 30 are all valid indices.
	std::fill( m_iNumSongsPlayedByMeter, m_iNumSongsPlayedByMeter + MAX_METER + 1, 0 );
	m_iNumTotalSongsPlayed = 0;
	std::fill( m_iNumStagesPassedByPlayMode, m_iNumStagesPassedByPlayMode + NUM_PLAY_MODES, 0 );
	std::fill( m_iNumStagesPassedByGrade, m_iNumStagesPassedByGrade + NUM_GRADES, 0 );
	// The theme's table is made on first use: a profile read off the main
	// thread (the card worker reads a card's name) makes no Lua objects,
	// which a Lua reset on the main thread would otherwise meet half made.
	m_pData.reset();
}

// Starts from nothing: both data groups, then every score list and history. The treat-as-machine
// mark is not part of this and survives, so a loader may set it before the profile is initialised.
void Profile::InitAll()
{
	InitEditableData();
	InitGeneralData();
	m_SongHighScores.clear();
	m_CourseHighScores.clear();
	for( auto &row: m_CategoryHighScores )
		for( HighScoreList &l: row )
			l.Init();
	m_vScreenshots.clear();
	m_mapDayToCaloriesBurned.clear();
	m_RecentSongScores.clear();
	m_RecentCourseScores.clear();
}

CStdString Profile::GetDisplayNameOrHighScoreName() const
{
	if( !m_sDisplayName.empty() )
		return m_sDisplayName;
	return m_sLastUsedHighScoreName;
}

bool Profile::IsMachine() const
{
	// The manager's profile is recognised by its address, so a copy of it does not count as the
	// machine unless the mark, which is copied along, was set.
	return m_bTreatAsMachine || (PROFILEMAN != nullptr && PROFILEMAN->GetMachineProfile() == this);
}

// Adds the play counters of the song's charts, not the number of saved scores, which can differ
// from the plays.
int Profile::HighScoresForASong::GetNumTimesPlayed() const
{
	int i = 0;
	for( const auto &e: m_StepsHighScores )
		i += e.second.iNumTimesPlayed;
	return i;
}

int Profile::HighScoresForACourse::GetNumTimesPlayed() const
{
	int i = 0;
	for( const auto &e: m_TrailHighScores )
		i += e.second.iNumTimesPlayed;
	return i;
}

static SongKey KeyOf( const Song *p ) { SongKey k; k.FromSong( p ); return k; }
static StepsKey KeyOf( const Steps *p ) { StepsKey k; k.FromSteps( p ); return k; }
static CourseKey KeyOf( const Course *p ) { CourseKey k; k.FromCourse( p ); return k; }
static TrailKey KeyOf( const Trail *p ) { TrailKey k; k.FromTrail( p ); return k; }

HighScoreList &Profile::GetStepsHighScoreList( const Song *pSong, const Steps *pSteps )
{
	// Both lookups insert what is missing, so the caller always gets a list it can write to. The
	// reference stays valid while other entries are added, but not once the maps are cleared, as
	// InitAll does.
	return m_SongHighScores[KeyOf( pSong )].m_StepsHighScores[KeyOf( pSteps )];
}

const HighScoreList &Profile::GetStepsHighScoreList( const Song *pSong, const Steps *pSteps ) const
{
	// Shares the inserting lookup, so even a read through a const profile can add an empty entry.
	// Use find, as GetGrades does, where the maps must not grow or are being walked.
	return const_cast<Profile *>( this )->GetStepsHighScoreList( pSong, pSteps );
}

int Profile::GetStepsNumTimesPlayed( const Song *pSong, const Steps *pSteps ) const
{
	return GetStepsHighScoreList( pSong, pSteps ).iNumTimesPlayed;
}

void Profile::AddStepsHighScore( const Song *pSong, const Steps *pSteps, const HighScore &hs, int &iIndexOut )
{
	GetStepsHighScoreList( pSong, pSteps ).AddHighScore( hs, iIndexOut, IsMachine() );
}

void Profile::IncrementStepsPlayCount( const Song *pSong, const Steps *pSteps )
{
	// Counting a play is a separate step from adding its score; a caller that wants both makes
	// both calls.
	GetStepsHighScoreList( pSong, pSteps ).IncrementPlayCount( DateTime::GetNowDate() );
}

// New scores are pushed at the back, so the oldest are at the front and go first. With a limit of
// 20 and 21 entries, one is erased from the front.
template<class T>
static void TrimRecent( std::deque<T> &d, bool bMachine )
{
	int iMax = bMachine ? 100 : 20;
	if( PREFSMAN )
		iMax = bMachine ? PREFSMAN->m_iMaxRecentScoresForMachine.Get() : PREFSMAN->m_iMaxRecentScoresForPlayer.Get();
	// A negative preference would make the erase below run past the end of the deque; clamped to 0
	// it simply empties the history.
	iMax = std::max( iMax, 0 );
	if( (int) d.size() > iMax )
		d.erase( d.begin(), d.begin() + ( d.size() - iMax ) );
}

void Profile::AddStepsRecentScore( const Song *pSong, const Steps *pSteps, const HighScore &hs )
{
	m_RecentSongScores.push_back( { KeyOf( pSong ), KeyOf( pSteps ), hs } );
	TrimRecent( m_RecentSongScores, IsMachine() );
}

HighScoreList &Profile::GetCourseHighScoreList( const Course *pCourse, const Trail *pTrail )
{
	return m_CourseHighScores[KeyOf( pCourse )].m_TrailHighScores[KeyOf( pTrail )];
}

const HighScoreList &Profile::GetCourseHighScoreList( const Course *pCourse, const Trail *pTrail ) const
{
	return const_cast<Profile *>( this )->GetCourseHighScoreList( pCourse, pTrail );
}

int Profile::GetCourseNumTimesPlayed( const Course *pCourse ) const { return GetCourseNumTimesPlayed( KeyOf( pCourse ) ); }

int Profile::GetCourseNumTimesPlayed( const CourseKey &key ) const
{
	// Uses find, so asking about a course never played gives 0 and leaves no empty entry behind.
	auto it = m_CourseHighScores.find( key );
	return it == m_CourseHighScores.end() ? 0 : it->second.GetNumTimesPlayed();
}

void Profile::AddCourseHighScore( const Course *pCourse, const Trail *pTrail, const HighScore &hs, int &iIndexOut )
{
	GetCourseHighScoreList( pCourse, pTrail ).AddHighScore( hs, iIndexOut, IsMachine() );
}

void Profile::IncrementCoursePlayCount( const Course *pCourse, const Trail *pTrail )
{
	GetCourseHighScoreList( pCourse, pTrail ).IncrementPlayCount( DateTime::GetNowDate() );
}

void Profile::AddCourseRecentScore( const Course *pCourse, const Trail *pTrail, const HighScore &hs )
{
	m_RecentCourseScores.push_back( { KeyOf( pCourse ), KeyOf( pTrail ), hs } );
	TrimRecent( m_RecentCourseScores, IsMachine() );
}

HighScoreList &Profile::GetCategoryHighScoreList( StepsType st, RankingCategory rc )
{
	// The lists sit in a fixed array, so a bad index would reach outside it, where the song and
	// course maps would just grow.
	ASSERT( st >= 0 && st < NUM_STEPS_TYPES && rc >= 0 && rc < NUM_RANKING_CATEGORIES );
	return m_CategoryHighScores[st][rc];
}

const HighScoreList &Profile::GetCategoryHighScoreList( StepsType st, RankingCategory rc ) const
{
	return const_cast<Profile *>( this )->GetCategoryHighScoreList( st, rc );
}

int Profile::GetCategoryNumTimesPlayed( StepsType st ) const
{
	int i = 0;
	for( int rc = 0; rc < NUM_RANKING_CATEGORIES; ++rc )
		i += m_CategoryHighScores[st][rc].iNumTimesPlayed;
	return i;
}

void Profile::AddCategoryHighScore( StepsType st, RankingCategory rc, const HighScore &hs, int &iIndexOut )
{
	GetCategoryHighScoreList( st, rc ).AddHighScore( hs, iIndexOut, IsMachine() );
}

void Profile::IncrementCategoryPlayCount( StepsType st, RankingCategory rc )
{
	GetCategoryHighScoreList( st, rc ).IncrementPlayCount( DateTime::GetNowDate() );
}

int Profile::GetSongNumTimesPlayed( const Song *pSong ) const
{
	// Without scores no key is made: library-wide sorts ask for every song.
	return m_SongHighScores.empty() ? 0 : GetSongNumTimesPlayed( KeyOf( pSong ) );
}

int Profile::GetSongNumTimesPlayed( const SongKey &key ) const
{
	auto it = m_SongHighScores.find( key );
	return it == m_SongHighScores.end() ? 0 : it->second.GetNumTimesPlayed();
}

template<class M>
static DateTime LatestPlayed( const M &lists )
{
	DateTime dt;
	// Lists with a play count of 0 are passed over, so a date in one of them cannot win. Works for
	// chart and trail maps alike.
	for( const auto &e: lists )
		if( e.second.iNumTimesPlayed != 0 && dt < e.second.dtLastPlayed )
			dt = e.second.dtLastPlayed;
	return dt;
}

DateTime Profile::GetSongLastPlayedDateTime( const Song *pSong ) const
{
	auto it = m_SongHighScores.find( KeyOf( pSong ) );
	return it == m_SongHighScores.end() ? DateTime() : LatestPlayed( it->second.m_StepsHighScores );
}

DateTime Profile::GetCourseLastPlayedDateTime( const Course *pCourse ) const
{
	auto it = m_CourseHighScores.find( KeyOf( pCourse ) );
	return it == m_CourseHighScores.end() ? DateTime() : LatestPlayed( it->second.m_TrailHighScores );
}

void Profile::GetGrades( const Song *pSong, StepsType st, int iCountsOut[NUM_GRADES] ) const
{
	// Cleared before the early returns, so the caller gets valid counts even for a song without
	// scores.
	std::fill( iCountsOut, iCountsOut + NUM_GRADES, 0 );
	if( m_SongHighScores.empty() )
		return;
	auto it = m_SongHighScores.find( KeyOf( pSong ) );
	if( it == m_SongHighScores.end() )
		return;
	for( const auto &e: it->second.m_StepsHighScores )
	{
		// The emptiness check must come before the first score is read below. Each chart adds at
		// most one grade, that of the first score in its list, however many scores it holds.
		if( e.first.m_StepsType != st || e.second.vHighScores.empty() )
			continue;
		const Grade g = e.second.vHighScores[0].m_Grade;
		// A grade outside the array, such as an invalid one, is left uncounted instead of being
		// written out of bounds.
		if( g >= 0 && g < NUM_GRADES )
			++iCountsOut[g];
	}
}

static bool IsHidden( const Song *pSong ) { return pSong->GetEffectiveSelectionMode() == SHOW_NEVER; }

// Every installed chart of this type and difficulty is worth 1, the most GetSongsActual is
// measured against. Hidden songs are left out on both sides, so they cannot hold completion down
// or push it up.
float Profile::GetSongsPossible( StepsType st, Difficulty dc ) const
{
	if( !SONGMAN )
		return 0;
	int i = 0;
	for( const Song *pSong: SONGMAN->GetAllSongs() )
	{
		if( IsHidden( pSong ) )
			continue;
		for( const Steps *pSteps: pSong->GetStepsByStepsType( st ) )
			if( pSteps->GetDifficulty() == dc )
				++i;
	}
	return (float) i;
}

// Walks the saved scores, not the library, and sums the top percentage of each matching chart.
// Keys that no longer lead to an installed song or chart are skipped, so scores of removed songs
// stay stored but add nothing.
float Profile::GetSongsActual( StepsType st, Difficulty dc ) const
{
	float f = 0;
	for( const auto &song: m_SongHighScores )
	{
		const Song *pSong = SONGMAN ? song.first.ToSong() : nullptr;
		if( pSong == nullptr || IsHidden( pSong ) )
			continue;
		for( const auto &steps: song.second.m_StepsHighScores )
		{
			const Steps *pSteps = steps.first.ToSteps( pSong, true );
			if( pSteps == nullptr || pSteps->m_StepsType != st || pSteps->GetDifficulty() != dc )
				continue;
			f += steps.second.GetTopScore().m_fPercentDP;
		}
	}
	return f;
}

// Complete of nothing is 0, not a division by zero.
static float CompletionOf( float fActual, float fPossible ) { return fPossible == 0 ? 0 : fActual / fPossible; }

float Profile::GetSongsPercentComplete( StepsType st, Difficulty dc ) const
{
	// With four charts possible and top scores of 0.9 and 0.6, this gives 1.5 / 4 = 0.375, a
	// fraction and not a number out of 100.
	return CompletionOf( GetSongsActual( st, dc ), GetSongsPossible( st, dc ) );
}

int Profile::GetTotalStepsWithTopGrade( StepsType st, Difficulty dc, Grade g ) const
{
	if( !SONGMAN )
		return 0;
	int i = 0;
	for( const Song *pSong: SONGMAN->GetAllSongs() )
	{
		if( IsHidden( pSong ) )
			continue;
		auto it = m_SongHighScores.find( KeyOf( pSong ) );
		if( it == m_SongHighScores.end() )
			continue;
		for( const Steps *pSteps: pSong->GetStepsByStepsType( st ) )
		{
			if( pSteps->GetDifficulty() != dc )
				continue;
			auto l = it->second.m_StepsHighScores.find( KeyOf( pSteps ) );
			// Only an exact match with the first score's grade counts; a better grade is not
			// included. Charts without a list or with an empty one are not counted.
			if( l != it->second.m_StepsHighScores.end() && !l->second.vHighScores.empty() && l->second.vHighScores[0].m_Grade == g )
				++i;
		}
	}
	return i;
}

// The courses completion counts over: installed, not generated, and made
// only of fixed songs, so their trails stay the same from play to play.
static void GetCountedCourses( std::vector<Course *> &vOut )
{
	vOut.clear();
	if( !SONGMAN )
		return;
	SONGMAN->GetAllCourses( vOut, false );
	vOut.erase( std::remove_if( vOut.begin(), vOut.end(), []( const Course *p ) { return !p->EveryEntryIsFixed(); } ), vOut.end() );
}

float Profile::GetCoursesPossible( StepsType st, CourseDifficulty cd ) const
{
	std::vector<Course *> vCourses;
	GetCountedCourses( vCourses );
	int i = 0;
	// A course without a trail for this type and difficulty cannot be played there, so it does not
	// add to the total.
	for( Course *pCourse: vCourses )
		if( pCourse->GetTrail( st, cd ) != nullptr )
			++i;
	return (float) i;
}

float Profile::GetCoursesActual( StepsType st, CourseDifficulty cd ) const
{
	float f = 0;
	for( const auto &course: m_CourseHighScores )
	{
		Course *pCourse = SONGMAN ? course.first.ToCourse() : nullptr;
		if( pCourse == nullptr || !pCourse->EveryEntryIsFixed() )
			continue;
		for( const auto &trail: course.second.m_TrailHighScores )
		{
			// The key itself holds type and difficulty, so trails that do not match are dropped
			// before any is looked up in the course.
			if( trail.first.m_StepsType != st || trail.first.m_CourseDifficulty != cd )
				continue;
			if( trail.first.ToTrail( pCourse, true ) == nullptr )
				continue;
			f += trail.second.GetTopScore().m_fPercentDP;
		}
	}
	return f;
}

float Profile::GetCoursesPercentComplete( StepsType st, CourseDifficulty cd ) const
{
	return CompletionOf( GetCoursesActual( st, cd ), GetCoursesPossible( st, cd ) );
}

int Profile::GetTotalTrailsWithTopGrade( StepsType st, CourseDifficulty cd, Grade g ) const
{
	std::vector<Course *> vCourses;
	GetCountedCourses( vCourses );
	int i = 0;
	for( Course *pCourse: vCourses )
	{
		// The trail is fetched first because its key is needed to find the scores; a course
		// lacking it cannot have a grade here.
		const Trail *pTrail = pCourse->GetTrail( st, cd );
		if( pTrail == nullptr )
			continue;
		auto it = m_CourseHighScores.find( KeyOf( pCourse ) );
		if( it == m_CourseHighScores.end() )
			continue;
		auto l = it->second.m_TrailHighScores.find( KeyOf( pTrail ) );
		if( l != it->second.m_TrailHighScores.end() && !l->second.vHighScores.empty() && l->second.vHighScores[0].m_Grade == g )
			++i;
	}
	return i;
}

void Profile::AddStepTotals( int iTotalTapsAndHolds, int iTotalJumps, int iTotalHolds, int iTotalRolls, int iTotalMines, int iTotalHands, float fCaloriesBurned )
{
	m_iTotalTapsAndHolds += iTotalTapsAndHolds;
	m_iTotalJumps += iTotalJumps;
	m_iTotalHolds += iTotalHolds;
	m_iTotalRolls += iTotalRolls;
	m_iTotalMines += iTotalMines;
	m_iTotalHands += iTotalHands;
	m_fTotalCaloriesBurned += fCaloriesBurned;
	// Calories are booked twice, in the lifetime total and under today's date. A day's first entry
	// starts from 0, and later plays that day add to it.
	m_mapDayToCaloriesBurned[DateTime::GetNowDate()] += fCaloriesBurned;
}

float Profile::GetCaloriesBurnedForDay( DateTime day ) const
{
	// The map is keyed by date alone and the lookup is exact, so a time of day left in the
	// argument would miss the entry.
	day.StripTime();
	auto it = m_mapDayToCaloriesBurned.find( day );
	return it == m_mapDayToCaloriesBurned.end() ? 0 : it->second;
}

CStdString Profile::GetDisplayTotalCaloriesBurnedToday() const
{
	const long long i = (long long) GetCaloriesBurnedToday();
	// The sign is taken off first so that it is not counted as a digit; otherwise -123 would come
	// out as "-,123". The fraction was already cut off, not rounded.
	CStdString sDigits = ssprintf( "%lld", i < 0 ? -i : i ), s;
	for( size_t n = 0; n < sDigits.size(); ++n )
	{
		// A comma goes in wherever the digits still to come form whole groups of three. For
		// 1234567 that is before the 2 (six left) and before the 5 (three left), giving "1,234,567
		// Cal".
		if( n != 0 && (sDigits.size() - n) % 3 == 0 )
			s += ",";
		s += sDigits[n];
	}
	return (i < 0 ? "-" : "") + s + " Cal";
}

bool Profile::GetDefaultModifiers( const CStdString &sGame, CStdString &sModifiersOut ) const
{
	// When the game has no entry the output is left untouched, so the caller must check the result
	// or set a default beforehand.
	auto it = m_sDefaultModifiers.find( sGame );
	if( it == m_sDefaultModifiers.end() )
		return false;
	sModifiersOut = it->second;
	return true;
}

void Profile::SetDefaultModifiers( const CStdString &sGame, const CStdString &sModifiers )
{
	// Empty modifiers remove the entry, so GetDefaultModifiers then returns false instead of
	// handing back an empty string.
	if( sModifiers.empty() )
		m_sDefaultModifiers.erase( sGame );
	else
		m_sDefaultModifiers[sGame] = sModifiers;
}

// Sums the counts by play mode; the counts by grade are a separate tally and are not consulted.
int Profile::GetTotalNumStagesPassed() const
{
	int i = 0;
	for( int pm = 0; pm < NUM_PLAY_MODES; ++pm )
		i += m_iNumStagesPassedByPlayMode[pm];
	return i;
}
