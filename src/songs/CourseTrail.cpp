// Resolving a course into trails, and the trail cache.

#include "core/global.h"
#include "songs/Course.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "songs/Song.h"
#include "songs/SongLibrary.h"
#include "songs/SongServices.h"
#include <algorithm>
#include <climits>

namespace
{
// How far each course difficulty moves a chart's difficulty.
const int g_iDifficultyShift[NUM_COURSE_DIFFICULTIES] = { -1, -1, 0, 1, 1, 0 };

// Walks upward, swapping each element with one at or before its own place, itself included. Lists
// of zero or one element draw nothing from rnd, so their length affects later draws too.
template<class T>
void Shuffle( std::vector<T> &v, RandomGenerator &rnd )
{
	for( size_t i = 1; i < v.size(); ++i )
		std::swap( v[i], v[rnd( (int) i + 1 )] );
}

// Of the machine's most played songs, those that cost one stage and have
// both a Medium and a Hard chart of st: the iRank-th from the top (bWorst:
// from the bottom), or null. Only as many songs are tested as the rank
// needs: the list holds the whole library.
Song *GetFilteredBestSong( const std::vector<Song *> &vpBest, StepsType st, int iRank, bool bWorst )
{
	// A negative rank would never count down to zero, so it is turned away before the walk.
	if( iRank < 0 )
		return nullptr;
	const bool bAutogen = PREFSMAN && PREFSMAN->m_bAutogenSteps;
	for( size_t i = 0; i < vpBest.size(); ++i )
	{
		Song *pSong = vpBest[bWorst ? vpBest.size() - 1 - i : i];
		if( SongLibrary::GetNumStagesForSong( pSong ) >= 2 )
			continue;
		if( pSong->GetStepsByDifficulty( st, DIFFICULTY_MEDIUM, bAutogen ) == nullptr ||
			pSong->GetStepsByDifficulty( st, DIFFICULTY_HARD, bAutogen ) == nullptr )
			continue;
		// The rank counts only songs that passed the tests above: with iRank 2, the first two
		// lower it to 0 and the third is returned.
		if( iRank-- == 0 )
			return pSong;
	}
	return nullptr;
}

// An explicit difficulty wins over the entry's meter range. The result may be null, and callers
// handle that themselves: random entries try the next song, best and worst entries fall back to
// the chart closest to Medium.
Steps *StepsForPick( const Song *pSong, StepsType st, const CourseEntry &e )
{
	if( e.m_Difficulty != DIFFICULTY_INVALID )
		return pSong->GetStepsByDifficulty( st, e.m_Difficulty, true );
	return pSong->GetStepsByMeter( st, e.m_iLowMeter, e.m_iHighMeter );
}

int SaturateToInt( long long i )
{
	return (int) std::max<long long>( INT_MIN, std::min<long long>( INT_MAX, i ) );
}

// Moves [iLow, iHigh] so that it holds the meter m, keeping its bottom at 1
// or above and its top at 10 or below where it can. Done in 64 bits: the
// range comes from a file and may lie anywhere in the int range.
void MoveMeterRange( int m, int &iLow, int &iHigh, RandomGenerator &rnd )
{
	// For m = 9 and the range 3 to 5, minAdd is 4 and maxAdd is 5; adding 4 gives 7 to 9. For m =
	// 12 both come to 7, so nothing is drawn and the range becomes 10 to 12: holding the meter
	// matters more than the top of 10.
	const long long low = iLow, high = iHigh;
	const long long minAdd = std::min( std::max( m - high, 1 - low ), m - low );
	const long long maxAdd = std::max( std::min( m - low, 10 - high ), minAdd );
	long long add = minAdd;
	if( maxAdd != minAdd )
		add += rnd( SaturateToInt( maxAdd - minAdd ) );
	iLow = SaturateToInt( low + add );
	iHigh = SaturateToInt( high + add );
}
}

// Returns a pointer into m_TrailCache, or null when the course has no such trail. Clearing or
// erasing the cache entry invalidates the pointer, so callers must not hold it across a new stage
// seed, InvalidateSong or ClearTrailCacheIfNotFixed.
Trail *Course::GetTrail( StepsType st, CourseDifficulty cd )
{
	if( cd < 0 || cd >= NUM_COURSE_DIFFICULTIES )
		RageFatalError( "Invalid CourseDifficulty provided: '%i'", (int) cd );

	const int iSeed = SongServices::GetStageSeed();
	// Random picks depend on the stage seed, so a new seed drops the cached trails if an entry is
	// random. Otherwise the cache survives and only the remembered seed moves on.
	if( m_iTrailCacheRound != iSeed )
	{
		for( const CourseEntry &e: m_vEntries )
			if( e.IsRandom() )
			{
				m_TrailCache.clear();
				break;
			}
		m_iTrailCacheRound = iSeed;
	}

	const CacheKey key( st, cd );
	auto it = m_TrailCache.find( key );
	if( it != m_TrailCache.end() )
		return it->second.bNoTrail ? nullptr : &it->second.trail;

	// The entry is created before resolving, so that a failure is remembered as well: the next
	// call finds bNoTrail and returns null without resolving again.
	TrailCacheEntry &entry = m_TrailCache[key];
	if( !GetTrailSorted( st, cd, entry.trail ) || entry.trail.m_vEntries.empty() )
	{
		entry.bNoTrail = true;
		return nullptr;
	}
	// Stored radar values replace those the freshly built trail would give by itself.
	auto rc = m_RadarCache.find( key );
	if( rc != m_RadarCache.end() )
		entry.trail.SetRadarValues( rc->second );
	entry.bNoTrail = false;
	return &entry.trail;
}

// Orders the trail by the meters of the Regular trail, whichever difficulty is asked for, so
// harder charts do not reorder the songs by their own meters. Regular meters of 7, 3 and 5 put the
// second entry first, then the third, then the first.
bool Course::GetTrailSorted( StepsType st, CourseDifficulty cd, Trail &out ) const
{
	if( !GetTrailUnsorted( st, cd, out ) )
		return false;
	if( !m_bOrderByMeter )
		return true;

	Trail regular;
	const Trail *pRef = &out;
	if( cd != COURSE_DIFFICULTY_REGULAR )
	{
		if( !GetTrailUnsorted( st, COURSE_DIFFICULTY_REGULAR, regular ) )
			RageFatalError( "'Medium' difficulty trail is missing!" );
		pRef = &regular;
	}
	// Entries are paired by position below, so both trails need the same length.
	if( pRef->m_vEntries.size() != out.m_vEntries.size() )
		RageFatalError( "%i %i", (int) pRef->m_vEntries.size(), (int) out.m_vEntries.size() );

	std::vector<std::pair<int, TrailEntry>> vPairs;
	for( size_t i = 0; i < out.m_vEntries.size(); ++i )
		vPairs.emplace_back( pRef->m_vEntries[i].m_pSteps->GetMeter(), out.m_vEntries[i] );
	// Stable, so entries with equal meters keep the order they were resolved in.
	std::stable_sort( vPairs.begin(), vPairs.end(),
		[]( const std::pair<int, TrailEntry> &a, const std::pair<int, TrailEntry> &b ) { return a.first < b.first; } );
	for( size_t i = 0; i < vPairs.size(); ++i )
		out.m_vEntries[i] = vPairs[i].second;
	return true;
}

// Resolves the entries in order into out, leaving out those for which no song or chart is found.
// The result tells whether the trail is worth offering: Regular is, while another difficulty needs
// at least one entry whose chart really changed. On false, out may still hold entries, so callers
// go by the result.
bool Course::GetTrailUnsorted( StepsType st, CourseDifficulty cd, Trail &out ) const
{
	out.Init();
	if( cd == COURSE_DIFFICULTY_BEGINNER || cd == COURSE_DIFFICULTY_CHALLENGE )
		return false;

	// Seeding from the title and the stage seed makes repeated calls within a stage draw the same
	// sequence, while differently titled courses usually get different ones. The sum is unsigned,
	// so it wraps without harm. Adding or moving a draw below changes what later draws yield.
	RandomGenerator rnd( (int) (GetStringCRC32( m_sTitle ) + (unsigned) SongServices::GetStageSeed()) );

	std::vector<CourseEntry> vShuffled;
	const std::vector<CourseEntry> *pEntries = &m_vEntries;
	if( m_bShuffle )
	{
		vShuffled = m_vEntries;
		Shuffle( vShuffled, rnd );
		pEntries = &vShuffled;
	}

	out.m_StepsType = st;
	out.m_CourseDifficulty = cd;
	bool bSignificant = cd == COURSE_DIFFICULTY_REGULAR;

	const SongLibrary &lib = SongLibrary::Get();
	bool bHaveBest = false, bHaveShuffled = false;
	std::vector<Song *> vpBest, vpShuffled;
	// Shared by the random entries: each goes on where the last one stopped, so a song comes up
	// again only after the walk has wrapped round the list.
	size_t iNextRandom = 0;

	for( const CourseEntry &e: *pEntries )
	{
		const CourseDifficulty cdEntry =
			(e.m_bNoDifficult && cd == COURSE_DIFFICULTY_DIFFICULT) ? COURSE_DIFFICULTY_REGULAR : cd;
		int iLow = e.m_iLowMeter, iHigh = e.m_iHighMeter;
		Song *pSong = nullptr;
		Steps *pSteps = nullptr;

		switch( e.m_Type )
		{
		case COURSE_ENTRY_FIXED:
			pSong = e.m_pSong;
			if( pSong == nullptr )
				continue;
			// An explicit difficulty comes first; without one, a bound of -1 on either side means
			// no range was given, and the Medium chart is taken.
			if( e.m_Difficulty != DIFFICULTY_INVALID )
				pSteps = pSong->GetStepsByDifficulty( st, e.m_Difficulty, true );
			else if( iLow == -1 || iHigh == -1 )
				pSteps = pSong->GetStepsByDifficulty( st, DIFFICULTY_MEDIUM, true );
			else
				pSteps = pSong->GetStepsByMeter( st, iLow, iHigh );
			break;
		case COURSE_ENTRY_RANDOM:
		case COURSE_ENTRY_RANDOM_WITHIN_GROUP:
			if( !bHaveShuffled )
			{
				vpShuffled = lib.GetAllSongs();
				Shuffle( vpShuffled, rnd );
				bHaveShuffled = true;
			}
			// A group without songs would walk the whole library to come
			// back where it started, picking nothing.
			if( e.m_Type == COURSE_ENTRY_RANDOM_WITHIN_GROUP && !lib.DoesSongGroupExist( e.m_sSongGroup ) )
				break;
			// One pass over the list at most, ending at the first candidate with a fitting chart.
			// An empty library skips the loop, and with it the remainder by zero.
			for( size_t iTry = 0; iTry < vpShuffled.size() && pSteps == nullptr; ++iTry )
			{
				Song *pCandidate = vpShuffled[iNextRandom];
				iNextRandom = (iNextRandom + 1) % vpShuffled.size();
				// The group first: it turns most candidates away, and the
				// lock may run a script.
				if( e.m_Type == COURSE_ENTRY_RANDOM_WITHIN_GROUP && pCandidate->m_sGroupName.CompareNoCase( e.m_sSongGroup ) != 0 )
					continue;
				if( pCandidate->HasOnlyBeginnerSteps() || SongServices::IsSongLocked( pCandidate ) )
					continue;
				pSteps = StepsForPick( pCandidate, st, e );
				if( pSteps )
					pSong = pCandidate;
			}
			break;
		case COURSE_ENTRY_BEST:
		case COURSE_ENTRY_WORST:
			// The list is fetched once, at the first entry that needs it, and then serves both the
			// best and the worst ranks.
			if( !bHaveBest )
			{
				lib.GetMachineBestSongs( vpBest );
				bHaveBest = true;
			}
			pSong = GetFilteredBestSong( vpBest, st, e.m_iRankIndex, e.m_Type == COURSE_ENTRY_WORST );
			if( pSong == nullptr )
				continue;
			pSteps = StepsForPick( pSong, st, e );
			if( pSteps == nullptr )
				pSteps = pSong->GetClosestSteps( st, DIFFICULTY_MEDIUM );
			break;
		default:
			RageFatalError( "Invalid course entry type provided: '%i'", (int) e.m_Type );
		}
		if( pSong == nullptr || pSteps == nullptr )
			continue;

		Difficulty dc = pSteps->GetDifficulty();
		if( cdEntry != COURSE_DIFFICULTY_REGULAR )
		{
			// The shift is clamped to Beginner through Challenge: Medium moved by 1 asks for Hard,
			// while Challenge moved by 1 stays put and needs no lookup. If the song lacks the
			// target chart, the one already picked stays and the entry does not count as changed.
			const int iTarget = clamp( (int) dc + g_iDifficultyShift[cdEntry], (int) DIFFICULTY_BEGINNER, (int) DIFFICULTY_CHALLENGE );
			Steps *pNew = iTarget != (int) dc ? pSong->GetStepsByDifficulty( st, (Difficulty) iTarget, true ) : nullptr;
			if( pNew )
			{
				pSteps = pNew;
				dc = (Difficulty) iTarget;
				bSignificant = true;
				// An entry picked by meter gets its range moved along, so that the range still
				// holds the new chart's meter.
				if( e.m_Difficulty == DIFFICULTY_INVALID )
					MoveMeterRange( pSteps->GetMeter(), iLow, iHigh, rnd );
			}
		}

		TrailEntry te;
		te.m_pSong = pSong;
		te.m_pSteps = pSteps;
		te.m_sModifiers = e.m_sModifiers;
		te.m_Attacks = e.m_Attacks;
		te.m_bSecret = e.m_bSecret;
		te.m_iLowMeter = iLow;
		te.m_iHighMeter = iHigh;
		// The difficulty is recorded only if the entry named one, and then as the one actually
		// reached after the shift.
		te.m_Difficulty = e.m_Difficulty == DIFFICULTY_INVALID ? DIFFICULTY_INVALID : dc;
		out.m_vEntries.push_back( te );
	}

	// The picks change from stage to stage: no radar values to show.
	if( !EveryEntryIsFixed() || m_bShuffle )
	{
		RadarValues rv;
		rv.MakeUnknown();
		out.SetRadarValues( rv );
	}
	// -1 stands for no override, leaving the trail's own setting from Init.
	if( m_iMeterOverride[cd] != -1 )
		out.m_iMeterOverride = m_iMeterOverride[cd];
	return bSignificant;
}

// Appends to out without clearing it, which lets GetAllTrails gather several steps types in one
// list.
void Course::GetTrails( std::vector<Trail *> &out, StepsType st )
{
	for( int cd = 0; cd < NUM_COURSE_DIFFICULTIES; ++cd )
	{
		if( !SongServices::IsCourseDifficultyShown( (CourseDifficulty) cd ) )
			continue;
		Trail *pTrail = GetTrail( st, (CourseDifficulty) cd );
		if( pTrail )
			out.push_back( pTrail );
	}
}

void Course::GetAllTrails( std::vector<Trail *> &out )
{
	std::vector<StepsType> vst;
	GameManager::GetStepsTypesForGame( SongServices::GetCurrentGame(), vst );
	for( StepsType st: vst )
		GetTrails( out, st );
}

// Needs fixed entries and a Regular trail; otherwise fSecondsOut is left untouched.
bool Course::GetTotalSeconds( StepsType st, float &fSecondsOut )
{
	if( !EveryEntryIsFixed() )
		return false;
	const Trail *pTrail = GetTrail( st, COURSE_DIFFICULTY_REGULAR );
	if( pTrail == nullptr )
		return false;
	fSecondsOut = pTrail->GetLengthSeconds();
	return true;
}

// Fills the table GetTrail reads its radar values from. A course with any entry that is not fixed
// gets unknown values under every key, without resolving trails; a fixed one gets no value where
// it has no trail.
void Course::CalculateRadarCache()
{
	const bool bFixed = EveryEntryIsFixed();
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
		for( int cd = 0; cd < NUM_COURSE_DIFFICULTIES; ++cd )
		{
			const CacheKey key( (StepsType) st, (CourseDifficulty) cd );
			if( !bFixed )
			{
				RadarValues rv;
				rv.MakeUnknown();
				m_RadarCache[key] = rv;
				continue;
			}
			const Trail *pTrail = GetTrail( key.first, key.second );
			if( pTrail )
				m_RadarCache[key] = pTrail->GetRadarValues();
		}
}

void Course::InvalidateSong( const Song *pStaleSong )
{
	for( const CourseEntry &e: m_vEntries )
		if( e.m_pSong == pStaleSong )
		{
			// A card course or a generated one cannot be read again: its
			// entries stay, only the charts picked from the stale song go.
			if( m_bFromMemoryCard || m_bAutogen )
			{
				m_TrailCache.clear();
				return;
			}
			// Reading the file again keeps the trail cache, whose trails
			// still hold the stale charts: they go below.
			RevertFromDisk();
			// The reread may have replaced the entries being walked, so the loop must not go on.
			break;
		}

	// Runs even if no entry names the song, since a random or ranked entry may have picked it.
	// Trails without the song stay cached.
	for( int st = 0; st < NUM_STEPS_TYPES; ++st )
		for( int cd = 0; cd < NUM_COURSE_DIFFICULTIES; ++cd )
		{
			if( !SongServices::IsCourseDifficultyShown( (CourseDifficulty) cd ) )
				continue;
			auto it = m_TrailCache.find( CacheKey( (StepsType) st, (CourseDifficulty) cd ) );
			if( it != m_TrailCache.end() && !it->second.bNoTrail && it->second.trail.ContainsSong( pStaleSong ) )
				m_TrailCache.erase( it );
		}
}

void Course::ClearTrailCacheIfNotFixed()
{
	if( !EveryEntryIsFixed() )
		m_TrailCache.clear();
}
