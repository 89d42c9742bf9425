/*
 * Answers what a course is from its fields (titles, type, play mode, sort keys, colour) and builds
 * courses from a song group or an artist. The type and entry queries go through m_vEntries and the
 * flags on each call, so they follow an edit at once; the total meter key holds what
 * UpdateSortKeys last worked out. The builders assign a fresh Course over this one, so old trails
 * and radar values go too, then set the flags and fill the entries.
 */
#include "core/global.h"
#include "songs/Course.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "files/RageFileHelpers.h"
#include "songs/Song.h"
#include "songs/SongCacheIndex.h"
#include "songs/SongLibrary.h"
#include "songs/SongServices.h"
#include <algorithm>
#include <climits>

static const char *const CourseEntryTypeNames[] = {
	"fixed", "random", "random_within_group", "best", "worst",
};

CStdString CourseEntryTypeToString( CourseEntryType cet )
{
	if( cet < 0 || cet >= NUM_COURSE_ENTRY_TYPES )
		RageFatalError( "Invalid Course entry type: '%i'", (int) cet );
	return CourseEntryTypeNames[cet];
}

Course::Course()
{
	Init();
}

// The two sort keys keep their values, as the caches do. The entries must go, because ReadTags
// appends to whatever is there.
void Course::Init()
{
	m_bAutogen = false;
	m_sFilePath = "";
	m_sTitle = m_sTitleTranslit = "";
	m_sSubtitle = m_sSubtitleTranslit = "";
	m_sBannerFile = m_sCdTitleFile = "";
	m_sGroup = "";
	m_bRepeat = m_bShuffle = m_bFromMemoryCard = m_bOrderByMeter = false;
	m_OwnerPlayer = PLAYER_INVALID;
	m_iLives = -1;
	for( int cd = 0; cd < NUM_COURSE_DIFFICULTIES; ++cd )
		m_iMeterOverride[cd] = -1;
	m_vEntries.clear();
	m_iTrailCacheRound = 0;
}

static bool ShowNativeLanguage()
{
	return PREFSMAN == nullptr || PREFSMAN->m_bShowNativeLanguage;
}

CStdString Course::GetDisplayMainTitle() const
{
	return ShowNativeLanguage() ? m_sTitle : GetTranslitMainTitle();
}

CStdString Course::GetDisplaySubTitle() const
{
	return ShowNativeLanguage() ? m_sSubtitle : GetTranslitSubTitle();
}

static CStdString JoinTitle( const CStdString &sMain, const CStdString &sSub )
{
	return sSub.empty() ? sMain : sMain + " " + sSub;
}

CStdString Course::GetDisplayFullTitle() const
{
	return JoinTitle( GetDisplayMainTitle(), GetDisplaySubTitle() );
}

CStdString Course::GetTranslitFullTitle() const
{
	return JoinTitle( GetTranslitMainTitle(), GetTranslitSubTitle() );
}

// The first match decides: a repeating course with 4 lives is endless, and one with lives is Oni
// even when its entries gain seconds. Lives of 0 or -1 go on to the gain test, and without a gain
// the course is nonstop.
CourseType Course::GetCourseType() const
{
	if( m_bRepeat )
		return COURSE_TYPE_ENDLESS;
	if( m_iLives > 0 )
		return COURSE_TYPE_ONI;
	for( const CourseEntry &e: m_vEntries )
		if( e.m_fGainSeconds > 0 )
			return COURSE_TYPE_SURVIVAL;
	return COURSE_TYPE_NONSTOP;
}

PlayMode Course::GetPlayMode() const
{
	const CourseType ct = GetCourseType();
	switch( ct )
	{
	case COURSE_TYPE_NONSTOP: return PLAY_MODE_NONSTOP;
	// Survival shares Oni's mode here, so only GetCourseType tells the two apart.
	case COURSE_TYPE_ONI:
	case COURSE_TYPE_SURVIVAL: return PLAY_MODE_ONI;
	case COURSE_TYPE_ENDLESS: return PLAY_MODE_ENDLESS;
	default: RageFatalError( "Invalid Course type: '%i'", (int) ct );
	}
}

// True for a course without entries, so UpdateSortKeys goes on to ask for its trail.
bool Course::EveryEntryIsFixed() const
{
	for( const CourseEntry &e: m_vEntries )
		if( e.m_Type != COURSE_ENTRY_FIXED )
			return false;
	return true;
}

bool Course::HasBestOrWorstEntry() const
{
	for( const CourseEntry &e: m_vEntries )
		if( e.m_Type == COURSE_ENTRY_BEST || e.m_Type == COURSE_ENTRY_WORST )
			return true;
	return false;
}

bool Course::HasModifiers() const
{
	for( const CourseEntry &e: m_vEntries )
		if( !e.m_sModifiers.empty() || !e.m_Attacks.empty() )
			return true;
	return false;
}

// Gives the first match when the song is listed twice. The pointer goes into m_vEntries, so adding
// or removing entries may leave it dangling.
const CourseEntry *Course::FindFixedEntry( const Song *pSong ) const
{
	for( const CourseEntry &e: m_vEntries )
		if( e.m_Type == COURSE_ENTRY_FIXED && e.m_pSong == pSong )
			return &e;
	return nullptr;
}

bool Course::HasBanner() const
{
	return !m_sBannerFile.empty() && IsAFile( m_sBannerFile );
}

CStdString Course::GetCacheFilePath() const
{
	return SongCacheIndex::GetCacheFilePath( "Courses", m_sFilePath );
}

bool Course::IsRankingCourse() const
{
	CStdString sList;
	SongServices::GetMetric( "ScreenRanking", "CoursesToShow", sList );
	std::vector<CStdString> asPaths;
	SplitString( sList, ",", asPaths, true );
	for( const CStdString &s: asPaths )
		if( s.CompareNoCase( m_sFilePath ) == 0 )
			return true;
	return false;
}

void Course::AutogenEndlessFromGroup( const CStdString &sGroup, Difficulty dc )
{
	*this = Course();
	m_bAutogen = true;
	m_bRepeat = true;
	m_bShuffle = true;
	const SongLibrary &lib = SongLibrary::Get();

	CourseEntry e;
	e.m_sSongGroup = sGroup;
	e.m_Difficulty = dc;
	e.m_bSecret = true;
	std::vector<Song *> vpSongs;
	if( sGroup.empty() )
	{
		m_sTitle = "All Songs";
		e.m_Type = COURSE_ENTRY_RANDOM;
		vpSongs = lib.GetAllSongs();
	}
	else
	{
		m_sTitle = lib.ShortenGroupName( sGroup );
		m_sBannerFile = lib.GetSongGroupBannerPath( sGroup );
		e.m_Type = COURSE_ENTRY_RANDOM_WITHIN_GROUP;
		lib.GetSongsOfGroup( sGroup, vpSongs );
	}
	// The song list is only counted: 30 songs give 30 equal copies of the rule above, none of them
	// naming a song.
	m_vEntries.assign( vpSongs.size(), e );
}

void Course::AutogenNonstopFromGroup( const CStdString &sGroup, Difficulty dc )
{
	AutogenEndlessFromGroup( sGroup, dc );
	m_bRepeat = false;
	m_sTitle += " Random";
	// Ten songs are cut to 4 entries, and two are filled up to 4 with copies of the first, which
	// is like all the others. An empty group stays without entries.
	const size_t NUM = 4;
	if( m_vEntries.size() > NUM )
		m_vEntries.resize( NUM );
	else if( !m_vEntries.empty() )
		m_vEntries.resize( NUM, m_vEntries.front() );
}

// The songs come by value, so shuffling and cutting them leaves the caller's list alone. An empty
// artist leaves a course with flags and lives but no title or entries; empty songs only warn and
// give a titled course without entries.
void Course::AutogenOniFromArtist( const CStdString &sArtist, const CStdString &sArtistTranslit,
	std::vector<Song *> aSongs, Difficulty dc )
{
	*this = Course();
	m_bAutogen = true;
	m_bShuffle = true;
	m_bOrderByMeter = true;
	m_iLives = 4;
	if( sArtist.empty() )
	{
		{ if( LOG ) LOG->Warn( "Course::AutogenOniFromArtist(): Empty artist name provided!" ); }
		return;
	}
	if( aSongs.empty() )
		{ if( LOG ) LOG->Warn( "Course::AutogenOniFromArtist(): Empty songs vector provided!" ); }

	m_sTitle = "by " + sArtist;
	if( sArtistTranslit != sArtist )
		m_sTitleTranslit = "by " + sArtistTranslit;

	// The same pick on every run while the song set is the same.
	RandomGenerator rnd( (int) (GetStringCRC32( sArtist ) + (unsigned) aSongs.size()) );
	// Each song swaps with one at or before its place, and the first four of the result stay. The
	// pick therefore also hangs on the order the songs arrive in.
	for( size_t i = 1; i < aSongs.size(); ++i )
		std::swap( aSongs[i], aSongs[rnd( (int) i + 1 )] );
	if( aSongs.size() > 4 )
		aSongs.resize( 4 );
	for( Song *pSong: aSongs )
	{
		CourseEntry e;
		e.m_Type = COURSE_ENTRY_FIXED;
		e.m_pSong = pSong;
		e.m_Difficulty = dc;
		m_vEntries.push_back( e );
	}
}

void Course::UpdateSortKeys( StepsType st )
{
	m_iTotalMeterSortKey = 0;
	if( !EveryEntryIsFixed() )
	{
		if( m_iRankingSortKey == 2 )
			m_iRankingSortKey = 3;
		// Compares above the total of any fixed course, whose meters are summed below.
		m_iTotalMeterSortKey = INT_MAX;
		return;
	}
	const Trail *pTrail = GetTrail( st, COURSE_DIFFICULTY_REGULAR );
	m_iTotalMeterSortKey = pTrail ? pTrail->GetTotalMeter() : 0;
	{ if( LOG ) LOG->Trace( "%s: Total feet: %d", m_sTitle.c_str(), m_iTotalMeterSortKey ); }
}

RageColor Course::GetSortColor() const
{
	const int iOrder = PREFSMAN ? (int) PREFSMAN->m_CourseSortOrder.Get() : 0;
	int iLevel = 0;
	switch( iOrder )
	{
	case PrefsManager::COURSE_SORT_SONGS:
	{
		const size_t n = m_vEntries.size();
		iLevel = n >= 7 ? 2 : n >= 4 ? 4 : 5;
		break;
	}
	case PrefsManager::COURSE_SORT_METER:
		iLevel = EveryEntryIsFixed() ? 4 : 1;
		break;
	case PrefsManager::COURSE_SORT_METER_SUM:
		if( !EveryEntryIsFixed() )
			iLevel = 1;
		else
		{
			// Needs UpdateSortKeys first. Totals of 40, 35, 20 and 19 give levels 2, 3, 4 and 5.
			// The test for fixed entries stands before this because INT_MAX would pass for 40 or
			// more.
			const int k = m_iTotalMeterSortKey;
			iLevel = k >= 40 ? 2 : k >= 30 ? 3 : k >= 20 ? 4 : 5;
		}
		break;
	case PrefsManager::COURSE_SORT_RANK:
		iLevel = m_iRankingSortKey == 3 ? 1 : m_iRankingSortKey == 2 ? 3 : m_iRankingSortKey == 1 ? 5 : 4;
		break;
	case PrefsManager::COURSE_SORT_TITLE:
		iLevel = 1;
		break;
	default:
		{ if( LOG ) LOG->Warn( "Invalid CourseSortOrder preference value!" ); }
		return RageColor( 1, 1, 1, 1 );
	}
	return SongServices::GetMetricColor( "Course", ssprintf( "SortLevel%dColor", iLevel ) );
}
