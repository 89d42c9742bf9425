// The music wheel's list of each sort order: which songs or courses take
// part, their order, the section headers with their colours, the special
// entries, the mode-menu entries and the flags of song records.

#include "core/global.h"
#include "widgets/MusicWheel.h"
#include "charts/DisplayBpms.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/UnlockManager.h"
#include "songs/Course.h"
#include "songs/CourseUtil.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongServices.h"
#include "songs/SongUtil.h"
#include "themes/Command.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <array>
#include <map>
#include <numeric>
#include <unordered_map>

namespace
{
const RageColor SPECIAL_COLOR( 1, 0, 0, 1 );

StepsType CurrentStepsType()
{
	const Style *p = GAMESTATE->GetCurrentStyle();
	return p ? p->m_StepsType : STEPS_TYPE_INVALID;
}
}

RageColor MusicWheel::NextSectionColor( int &iSectionColorIndex ) const
{
	const RageColor c = m_SectionColors[iSectionColorIndex];
	iSectionColorIndex = ( iSectionColorIndex + 1 ) % (int) m_SectionColors.size();
	return c;
}

// What every list's song record is made of.
struct MusicWheel::SongKeys
{
	Song *pSong = nullptr;
	SongRecordInfo info;
};

// What the lists of one Load share: the game state and preferences they
// depend on, as Load found them (a list built later is the one Load would
// have built); then, gathered for the first song sort, the records of the
// songs of the plain sorts and of the roulette, those lists as indexes into
// them (in the library's title order), and every sort key of those songs,
// gathered in one pass, each kind in an array of its own, so a sort reads
// only its key.
struct MusicWheel::BuildMemo
{
	StepsType st = STEPS_TYPE_INVALID;
	// The library's sorts read the steps type through its own seam.
	StepsType stSorts = STEPS_TYPE_INVALID;
	CStdString sPreferredGroup;
	int iMaxStages = INT_MAX;
	bool bExtra = false;
	// The extra stage's song, if it comes from the library; and the current
	// song, which an extra stage shows whatever else would leave it out.
	Song *pExtra = nullptr;
	const Song *pCurSong = nullptr;
	bool bByTaps = false, bPreferredSortUsesGroups = false, bAutogenCourses = false, bMoveRandomToEnd = false;
	PrefsManager::MusicWheelUsesSections usesSections = PrefsManager::WHEEL_SECTIONS_ALWAYS;
	int iCourseSortOrder = 0;

	bool bGathered = false;
	std::vector<SongKeys> records;
	std::vector<unsigned> plain, roulette;
	bool bPlainTitleOrdered = true;
	// Per record: ranks of the group name, artist sort text, genre, the
	// meter orders' keys and the grade counts (as the grade order compares
	// them); the highest display BPM and the music length.
	std::vector<unsigned> group, artist, genre, meter[4], gradeRank;
	std::vector<float> bpm, length;
	// Per record: where its song file's lower-case copy starts in sPaths
	// (the BPM order's ties compare them).
	std::vector<size_t> pathAt;
	std::string sPaths;
	// Per record: its grade counts and meter sections, as indexes into
	// tables of the distinct ones.
	std::vector<unsigned> gradeCounts;
	std::vector<std::array<int, NUM_GRADES>> gradeCountsTable;
	// Per record: its section names (of the Group, Title, Artist, Genre and
	// SongLength orders, then of the meter orders), as indexes into a table
	// of the distinct ones.
	std::vector<unsigned> section[5], meterSection[4], bpmSection, gradeSection;
	// The distinct section names, "" first, and the rank of each in the
	// section orders.
	std::vector<CStdString> sectionTable;
	std::vector<unsigned> sectionRank;
	// The records' copy of each: one per distinct name, shared by every
	// record of that section in every list.
	std::vector<WheelText> sectionTexts;
	std::unordered_map<std::string, RageColor> groupColors;
};

namespace
{
const Difficulty METER_DIFFICULTIES[4] = { DIFFICULTY_EASY, DIFFICULTY_MEDIUM, DIFFICULTY_HARD, DIFFICULTY_CHALLENGE };

// What the grade order's text key held per count: three octal digits.
void AppendOctalKey( CStdString &s, int iCount )
{
	const int i = iCount & 0x1FF;
	s += char( '0' + ( i >> 6 ) );
	s += char( '0' + ( ( i >> 3 ) & 7 ) );
	s += char( '0' + ( i & 7 ) );
}

// Stable, as the text orders they stand for. Ranks count distinct keys, so
// they are small: counted into place rather than compared.
void StableSortByRank( std::vector<unsigned> &order, const std::vector<unsigned> &rank )
{
	unsigned iMaxRank = 0;
	for( unsigned i: order )
		iMaxRank = std::max( iMaxRank, rank[i] );
	if( iMaxRank > 4 * order.size() + 1024 )
	{
		std::stable_sort( order.begin(), order.end(), [&rank]( unsigned a, unsigned b ) { return rank[a] < rank[b]; } );
		return;
	}
	std::vector<unsigned> aiStart( (size_t) iMaxRank + 2, 0 );
	for( unsigned i: order )
		++aiStart[rank[i] + 1];
	std::partial_sum( aiStart.begin(), aiStart.end(), aiStart.begin() );
	std::vector<unsigned> sorted( order.size() );
	for( unsigned i: order )
		sorted[aiStart[rank[i]]++] = i;
	order.swap( sorted );
}
}

void MusicWheel::BuildMemoDeleter::operator()( BuildMemo *p ) const { delete p; }

namespace
{
bool IsSongSort( SortOrder so )
{
	return ( so >= 0 && so <= SORT_CHALLENGE_METER ) || so == SORT_ROULETTE;
}
}

void MusicWheel::ResetLists()
{
	// Swapped out rather than cleared: a list not built again holds nothing.
	for( int i = 0; i < NUM_SORT_ORDERS; ++i )
	{
		RecordList().swap( m_WheelItemDatas[i] );
		m_bListBuilt[i] = false;
	}
	m_sBuildTimes = "";
	m_pMemo.reset( new BuildMemo );
	BuildMemo &memo = *m_pMemo;
	memo.st = CurrentStepsType();
	memo.stSorts = SongServices::GetCurrentStepsType();
	memo.sPreferredGroup = GAMESTATE->m_sPreferredSongGroup;
	memo.iMaxStages = GAMESTATE->GetNumStagesLeft();
	memo.bExtra = IsExtraStage();
	Steps *pExtraSteps;
	GetExtraStageSong( memo.pExtra, pExtraSteps );
	memo.pCurSong = GAMESTATE->m_pCurSong.Get();
	memo.bByTaps = PREFSMAN->m_bSubSortByNumSteps;
	memo.bPreferredSortUsesGroups = PREFSMAN->m_bPreferredSortUsesGroups;
	memo.bAutogenCourses = PREFSMAN->m_bAutogenGroupCourses;
	memo.bMoveRandomToEnd = PREFSMAN->m_bMoveRandomToEnd;
	memo.usesSections = PREFSMAN->m_MusicWheelUsesSections.Get();
	memo.iCourseSortOrder = (int) PREFSMAN->m_CourseSortOrder.Get();
	if( memo.iCourseSortOrder < 0 || memo.iCourseSortOrder > 4 )
	{
		// A stored preference, not a broken program.
		LOG->Warn( "Preference \"CourseSortOrder\" is %d, not 0 to 4; sorting courses by number of songs", memo.iCourseSortOrder );
		memo.iCourseSortOrder = 0;
	}
}

MusicWheel::RecordList &MusicWheel::SortList( SortOrder so )
{
	ASSERT_M( so >= 0 && so < NUM_SORT_ORDERS, ssprintf( "MusicWheel: sort %d has no list", (int) so ) );
	// Before any Load there is nothing to build from.
	if( m_bListBuilt[so] || m_pMemo == nullptr )
		return m_WheelItemDatas[so];
	RageTimer timer;
	BuildMemo &memo = *m_pMemo;
	if( IsSongSort( so ) && !memo.bGathered )
	{
		GatherSongKeys( memo );
		memo.bGathered = true;
	}
	BuildWheelItemDatas( m_WheelItemDatas[so], so, memo );
	m_bListBuilt[so] = true;
	m_sBuildTimes += ssprintf( "%i:%.3f ", (int) so, timer.GetDeltaTime() );
	return m_WheelItemDatas[so];
}

// A question may build the list: what it answers is what Load would have
// built, whenever it is asked.
const MusicWheel::RecordList &MusicWheel::GetSortList( SortOrder so ) const
{
	return const_cast<MusicWheel *>( this )->SortList( so );
}

MusicWheel::SongRecordInfo MusicWheel::MakeSongRecordInfo( const Song *pSong, const DisplayBpms &bpms, const RageColor &groupColor, int iStages, StepsType st ) const
{
	SongRecordInfo info;
	info.flags.bHasBeginnerOr1Meter = pSong->IsEasy( st, bpms );
	info.flags.bEdits = pSong->HasEdits( st );
	info.flags.iStagesForSong = iStages;
	info.color = groupColor;
	return info;
}

namespace
{
// The sorts whose section names the gathering makes; the meter orders'
// follow them.
const SortOrder GATHERED_SECTIONS[] = { SORT_GROUP, SORT_TITLE, SORT_ARTIST, SORT_GENRE, SORT_SONG_LENGTH };
const int NUM_GATHERED_SECTIONS = sizeof( GATHERED_SECTIONS ) / sizeof( *GATHERED_SECTIONS );
}

namespace
{
// Distinct keys, each given an id on first sight: what is made of a key
// (a section name, a sort text) is made once per distinct key, and texts
// are ranked once per distinct text rather than once per song. Looked up
// before inserting, so a key seen before costs no allocation.
template<class Key, class Hash = std::hash<Key>>
struct KeyIds
{
	std::unordered_map<Key, unsigned, Hash> ids;
	template<class Make>
	unsigned Id( const Key &key, Make make )
	{
		auto it = ids.find( key );
		if( it == ids.end() )
			it = ids.emplace( key, make() ).first;
		return it->second;
	}
};

// The same for numbers, which are mostly small (meters, BPMs, seconds):
// those are looked up in a table indexed by the number.
struct IntIds
{
	static const int DIRECT = 4096;
	std::vector<unsigned> direct;
	KeyIds<int> rest;
	template<class Make>
	unsigned Id( int iKey, Make make )
	{
		if( iKey < 0 || iKey >= DIRECT )
			return rest.Id( iKey, make );
		if( direct.empty() )
			direct.assign( DIRECT, UINT_MAX );
		unsigned &id = direct[iKey];
		if( id == UINT_MAX )
			id = make();
		return id;
	}
};

struct PairHash
{
	size_t operator()( const std::pair<uint64_t, uint32_t> &k ) const
	{
		return std::hash<uint64_t>()( k.first * 0x9E3779B97F4A7C15ull ^ k.second );
	}
};

// Ranks per id of a table of distinct texts.
std::vector<unsigned> RankTable( const std::vector<CStdString> &asTexts )
{
	std::vector<unsigned> aiRanks;
	SongUtil::RankTexts( asTexts, aiRanks );
	return aiRanks;
}

void RanksOfIds( const std::vector<unsigned> &aiIds, const std::vector<unsigned> &aiRankOfId, std::vector<unsigned> &out )
{
	out.resize( aiIds.size() );
	for( size_t i = 0; i < aiIds.size(); ++i )
		out[i] = aiRankOfId[aiIds[i]];
}
}

namespace
{
// What the plain sorts (and the popularity list drawn from them) show: songs
// always shown, neither roulette-only nor locked.
bool ShownInPlainSorts( const Song *pSong )
{
	return pSong->IsAlwaysShown() && !( UNLOCKMAN != nullptr && ( UNLOCKMAN->SongIsRoulette( pSong ) || UNLOCKMAN->SongIsLocked( pSong ) ) );
}
}

// One pass over the library: which songs the plain sorts and the roulette
// take, and each one's keys, read while the song is at hand.
void MusicWheel::GatherSongKeys( BuildMemo &memo )
{
	// The stage limit is applied below, where each song's stage count is
	// read once for its flags too.
	std::vector<Song *> apAllSongs;
	SONGMAN->GetSongs( apAllSongs, memo.sPreferredGroup );
	const int iMaxStages = memo.iMaxStages;

	const bool bExtra = memo.bExtra;
	const StepsType st = memo.st;
	const StepsType stSorts = memo.stSorts;
	const bool bLockedInRoulette = RANDOM_PICKS_LOCKED_SONGS;
	const bool bByTaps = memo.bByTaps;
	const auto Locked = []( const Song *p ) { return UNLOCKMAN != nullptr && UNLOCKMAN->SongIsLocked( p ); };

	const size_t iMax = apAllSongs.size() + 1;
	memo.records.reserve( iMax );
	memo.bpm.reserve( iMax );
	memo.length.reserve( iMax );
	memo.gradeCounts.reserve( iMax );
	memo.pathAt.reserve( iMax );
	// Song files are short: a guess that spares most regrowth.
	memo.sPaths.reserve( iMax * 32 );
	memo.bpmSection.reserve( iMax );
	std::vector<unsigned> aiGroup, aiArtist, aiGenre, aiMeterKey[4];
	for( std::vector<unsigned> *p: { &aiGroup, &aiArtist, &aiGenre } )
		p->reserve( iMax );
	for( int d = 0; d < 4; ++d )
	{
		aiMeterKey[d].reserve( iMax );
		memo.meterSection[d].reserve( iMax );
	}
	for( int k = 0; k < NUM_GATHERED_SECTIONS; ++k )
		memo.section[k].reserve( iMax );

	// Section names repeat: each distinct one is kept once.
	KeyIds<std::string> sectionIds;
	const auto SectionId = [&]( const CStdString &sSection ) {
		return sectionIds.Id( sSection, [&]() {
			memo.sectionTable.push_back( sSection );
			return (unsigned) memo.sectionTable.size() - 1;
		} );
	};
	SectionId( CStdString() );

	// What is made of a group, a genre or an artist, once per distinct one.
	struct GroupInfo
	{
		unsigned iSection;
		RageColor color;
	};
	std::vector<GroupInfo> groups;
	std::vector<CStdString> asGroupNames, asGenres, asArtistKeys;
	std::vector<unsigned> aiGenreSection, aiArtistSection;
	KeyIds<std::string> groupIds, genreIds, artistIds;
	// Sections that depend on a number only: made once per number.
	IntIds meterSectionIds, bpmSectionIds, lengthSectionIds;
	// The meter orders' texts, per difficulty, made once per distinct
	// meter, difficulty, beginner-only test and number of taps.
	std::vector<CStdString> asMeterKeys[4];
	KeyIds<std::pair<uint64_t, uint32_t>, PairHash> meterKeyIds[4];
	// The title order brings equal first letters together.
	CStdString sLastTitleSection;
	unsigned iLastTitleSection = 0;
	std::map<std::array<int, NUM_GRADES>, unsigned> gradeIds;
	std::array<int, NUM_GRADES> lastGrades{};
	unsigned iLastGradesId = 0;

	const auto Gather = [&]( Song *pSong, bool bOnlyBeginner, int iStages ) {
		const unsigned iRecord = (unsigned) memo.records.size();
		memo.records.emplace_back();
		SongKeys &k = memo.records.back();
		k.pSong = pSong;
		DisplayBpms bpms;
		pSong->GetDisplayBpms( bpms );

		const unsigned iGroup = groupIds.Id( pSong->m_sGroupName, [&]() {
			groups.push_back( { SectionId( pSong->m_sGroupName ), SONGMAN->GetSongGroupColor( pSong->m_sGroupName ) } );
			asGroupNames.push_back( pSong->m_sGroupName );
			return (unsigned) groups.size() - 1;
		} );
		k.info = MakeSongRecordInfo( pSong, bpms, groups[iGroup].color, iStages, st );
		aiGroup.push_back( iGroup );

		const float fMaxBpm = bpms.GetMax();
		memo.bpm.push_back( fMaxBpm );
		memo.bpmSection.push_back( bpmSectionIds.Id( (int) fMaxBpm, [&]() { return SectionId( SongUtil::BpmSectionName( fMaxBpm ) ); } ) );
		memo.length.push_back( pSong->m_fMusicLengthSeconds );
		const unsigned iLengthSection = lengthSectionIds.Id( (int) pSong->m_fMusicLengthSeconds, [&]() {
			return SectionId( SongUtil::GetSectionNameFromSongAndSort( pSong, SORT_SONG_LENGTH ) );
		} );
		{
			// Grown once per song, not per character.
			const CStdString &sFile = pSong->m_sSongFileName;
			const size_t iAt = memo.sPaths.size();
			memo.pathAt.push_back( iAt );
			memo.sPaths.resize( iAt + sFile.size() + 1 );
			char *pOut = &memo.sPaths[iAt];
			for( size_t c = 0; c < sFile.size(); ++c )
				pOut[c] = CStdString::ToLowerASCII( sFile[c] );
		}
		std::array<int, NUM_GRADES> grades;
		SongServices::GetGrades( pSong, stSorts, grades.data() );
		// Most songs have the counts of the song before (none at all, as a
		// rule): those skip the table.
		if( memo.gradeCounts.empty() || grades != lastGrades )
		{
			lastGrades = grades;
			iLastGradesId = gradeIds.try_emplace( grades, (unsigned) gradeIds.size() ).first->second;
		}
		memo.gradeCounts.push_back( iLastGradesId );

		const CStdString &sArtist = pSong->m_sArtistTranslit.empty() ? pSong->m_sArtist : pSong->m_sArtistTranslit;
		const unsigned iArtist = artistIds.Id( sArtist, [&]() {
			asArtistKeys.push_back( SongUtil::MakeSortString( sArtist ) );
			aiArtistSection.push_back( SectionId( SongUtil::GetSectionNameFromSongAndSort( pSong, SORT_ARTIST ) ) );
			return (unsigned) asArtistKeys.size() - 1;
		} );
		aiArtist.push_back( iArtist );
		const unsigned iGenre = genreIds.Id( pSong->m_sGenre, [&]() {
			asGenres.push_back( pSong->m_sGenre );
			aiGenreSection.push_back( SectionId( SongUtil::GetSectionNameFromSongAndSort( pSong, SORT_GENRE ) ) );
			return (unsigned) asGenres.size() - 1;
		} );
		aiGenre.push_back( iGenre );

		for( int d = 0; d < 4; ++d )
		{
			const int iMeter = SongUtil::MeterSectionMeter( pSong, stSorts, METER_DIFFICULTIES[d] );
			memo.meterSection[d].push_back( meterSectionIds.Id( iMeter, [&]() { return SectionId( SongUtil::MeterSectionNameOf( iMeter ) ); } ) );
			const SongUtil::MeterSortParts parts = SongUtil::GetMeterSortParts( pSong, stSorts, METER_DIFFICULTIES[d], bByTaps, bOnlyBeginner );
			uint32_t iTapBits;
			memcpy( &iTapBits, &parts.fTaps, sizeof( iTapBits ) );
			const uint64_t iKey = ( (uint64_t) (uint32_t) parts.iMeter << 32 ) | ( (uint64_t) (uint32_t) parts.iDifficulty << 1 ) | ( parts.bOnlyBeginner ? 1 : 0 );
			aiMeterKey[d].push_back( meterKeyIds[d].Id( { iKey, iTapBits }, [&]() {
				asMeterKeys[d].push_back( SongUtil::MeterSortKeyOf( parts ) );
				return (unsigned) asMeterKeys[d].size() - 1;
			} ) );
		}

		const CStdString sTitleSection = SongUtil::GetSectionNameFromSongAndSort( pSong, SORT_TITLE );
		if( memo.records.size() == 1 || sTitleSection != sLastTitleSection )
		{
			iLastTitleSection = SectionId( sTitleSection );
			sLastTitleSection = sTitleSection;
		}
		for( int s = 0; s < NUM_GATHERED_SECTIONS; ++s )
		{
			unsigned iSection = 0;
			switch( GATHERED_SECTIONS[s] )
			{
			case SORT_GROUP: iSection = groups[iGroup].iSection; break;
			case SORT_TITLE: iSection = iLastTitleSection; break;
			case SORT_ARTIST: iSection = aiArtistSection[iArtist]; break;
			case SORT_GENRE: iSection = aiGenreSection[iGenre]; break;
			case SORT_SONG_LENGTH: iSection = iLengthSection; break;
			default: FAIL_M( "MusicWheel: no gathered section" );
			}
			memo.section[s].push_back( iSection );
		}
		return iRecord;
	};

	for( size_t i = 0; i < apAllSongs.size(); ++i )
	{
		// The songs lie apart in memory: what the keys read of the next
		// ones is asked for early, then, once those are at hand, what they
		// point to (texts, charts, BPM changes) of the nearer ones.
		if( i + 12 < apAllSongs.size() )
		{
			const Song *pNext = apAllSongs[i + 12];
			__builtin_prefetch( pNext );
			__builtin_prefetch( &pNext->m_sSongFileName );
			__builtin_prefetch( &pNext->m_sGroupName );
			__builtin_prefetch( &pNext->m_sArtistTranslit );
			__builtin_prefetch( &pNext->m_sGenre );
			__builtin_prefetch( &pNext->m_DisplayBpmKind );
			__builtin_prefetch( &pNext->m_Timing.m_BPMSegments );
			__builtin_prefetch( &pNext->GetAllSteps() );
		}
		if( i + 6 < apAllSongs.size() )
		{
			const Song *pNear = apAllSongs[i + 6];
			__builtin_prefetch( pNear->m_sSongFileName.data() );
			__builtin_prefetch( pNear->m_sGroupName.data() );
			__builtin_prefetch( ( pNear->m_sArtistTranslit.empty() ? pNear->m_sArtist : pNear->m_sArtistTranslit ).data() );
			__builtin_prefetch( pNear->m_sGenre.data() );
			__builtin_prefetch( pNear->m_Timing.m_BPMSegments.data() );
			__builtin_prefetch( pNear->GetAllSteps().data() );
		}
		if( i + 3 < apAllSongs.size() )
		{
			const std::vector<Steps *> &vpSteps = apAllSongs[i + 3]->GetAllSteps();
			for( size_t j = 0; j < vpSteps.size() && j < 4; ++j )
				__builtin_prefetch( vpSteps[j] );
		}
		Song *pSong = apAllSongs[i];
		// As the library's GetSongs reads the limit: none is no limit.
		const int iStages = SongLibrary::GetNumStagesForSong( pSong );
		if( iMaxStages != INT_MAX && iStages > iMaxStages )
			continue;
		if( !pSong->HasStepsType( st ) )
			continue;
		const bool bOnlyBeginner = pSong->HasOnlyBeginnerSteps();
		bool bPlain = true, bRoulette = true;
		if( !( bExtra && pSong == memo.pCurSong ) )
		{
			bRoulette = pSong->IsShownInRoulette() && ( bLockedInRoulette || !Locked( pSong ) );
			bPlain = ShownInPlainSorts( pSong );
		}
		if( !bPlain && !bRoulette )
			continue;
		const unsigned iRecord = Gather( pSong, bOnlyBeginner, iStages );
		if( bPlain )
			memo.plain.push_back( iRecord );
		if( bRoulette )
			memo.roulette.push_back( iRecord );
	}

	// The extra stage's song ends both lists, wherever it was left out.
	Song *pExtra = memo.pExtra;
	if( bExtra && pExtra != nullptr )
	{
		unsigned iRecord = 0;
		while( iRecord < memo.records.size() && memo.records[iRecord].pSong != pExtra )
			++iRecord;
		if( iRecord == memo.records.size() )
			Gather( pExtra, pExtra->HasOnlyBeginnerSteps(), SongLibrary::GetNumStagesForSong( pExtra ) );
		for( std::vector<unsigned> *pList: { &memo.plain, &memo.roulette } )
			if( std::find( pList->begin(), pList->end(), iRecord ) == pList->end() )
			{
				pList->push_back( iRecord );
				if( pList == &memo.plain )
					memo.bPlainTitleOrdered = false;
			}
	}

	RanksOfIds( aiGroup, RankTable( asGroupNames ), memo.group );
	RanksOfIds( aiArtist, RankTable( asArtistKeys ), memo.artist );
	RanksOfIds( aiGenre, RankTable( asGenres ), memo.genre );
	for( int d = 0; d < 4; ++d )
		RanksOfIds( aiMeterKey[d], RankTable( asMeterKeys[d] ), memo.meter[d] );

	// The grade order compares the counts as keys of three octal digits
	// each: ranked once per distinct set of counts.
	memo.gradeCountsTable.resize( gradeIds.size() );
	for( const auto &e: gradeIds )
		memo.gradeCountsTable[e.second] = e.first;
	std::vector<CStdString> asGradeKeys( gradeIds.size() );
	for( size_t id = 0; id < asGradeKeys.size(); ++id )
		for( int iCount: memo.gradeCountsTable[id] )
			AppendOctalKey( asGradeKeys[id], iCount );
	const std::vector<unsigned> aiGradeRanks = RankTable( asGradeKeys );
	std::vector<unsigned> aiGradeSections( gradeIds.size() );
	for( size_t id = 0; id < aiGradeSections.size(); ++id )
		aiGradeSections[id] = SectionId( SongUtil::GradeSectionName( memo.gradeCountsTable[id].data() ) );
	RanksOfIds( memo.gradeCounts, aiGradeRanks, memo.gradeRank );
	RanksOfIds( memo.gradeCounts, aiGradeSections, memo.gradeSection );
	SongUtil::RankTexts( memo.sectionTable, memo.sectionRank, SongUtil::SectionSortKey );
	memo.sectionTexts.assign( memo.sectionTable.begin(), memo.sectionTable.end() );
}

void MusicWheel::GetPopularSongs( std::vector<Song *> &arraySongs, const BuildMemo &memo ) const
{
	// The machine's most played songs that the plain sorts show; only the
	// first "MostPlayedSongsToShow" are wanted. The group and stage limit
	// are tested here, on the songs read, rather than by the library on all
	// of them (a stage count reads the song's length: a cache miss a song).
	std::vector<Song *> apBest;
	SONGMAN->GetBestSongs( apBest, GROUP_ALL_MUSIC, INT_MAX, PROFILE_SLOT_MACHINE );
	const CStdString &sGroup = memo.sPreferredGroup;
	const int iMaxStages = memo.iMaxStages;
	const bool bExtra = memo.bExtra;
	const StepsType st = memo.st;
	const size_t iWanted = (size_t) std::max( 0, (int) MOST_PLAYED_SONGS_TO_SHOW );
	for( Song *pSong: apBest )
	{
		// Outside an extra stage nothing is added after these: the first
		// songs found are the list.
		if( !bExtra && arraySongs.size() >= iWanted )
			break;
		if( !SongManager::IsInGroupAndStageLimit( pSong, sGroup, iMaxStages ) )
			continue;
		if( !( bExtra && pSong == memo.pCurSong ) && !ShownInPlainSorts( pSong ) )
			continue;
		if( pSong->HasStepsType( st ) )
			arraySongs.push_back( pSong );
	}
	Song *pExtra = memo.pExtra;
	if( bExtra && pExtra != nullptr && std::find( arraySongs.begin(), arraySongs.end(), pExtra ) == arraySongs.end() )
		arraySongs.push_back( pExtra );
	if( arraySongs.size() > iWanted )
		arraySongs.resize( iWanted );
}

void MusicWheel::BuildWheelItemDatas( RecordList &out, SortOrder so, BuildMemo &memo )
{
	out.clear();
	if( IsSongSort( so ) )
		BuildSongSort( out, so, memo );
	else if( so == SORT_MODE_MENU )
		BuildModeMenu( out );
	else if( so >= SORT_ALL_COURSES && so <= SORT_ENDLESS )
		BuildCourseSort( out, so, memo );

	if( so == SORT_POPULARITY )
		for( int i = 0; i < 3 && i < (int) out.size(); ++i )
			out[i].m_Flags.iPlayersBestNumber = i + 1;
	if( out.empty() )
		out.push_back( WheelItemData( TYPE_SECTION, nullptr, "- EMPTY -", nullptr, SPECIAL_COLOR ) );
}

// Orders the records of a song sort, from the plain songs in title order
// (the roulette's in the same order), and gives each its section (an index
// into the table) when pSections is given.
void MusicWheel::OrderSongs( std::vector<unsigned> &order, std::vector<unsigned> *pSections, SortOrder so, BuildMemo &memo )
{
	const std::vector<SongKeys> &r = memo.records;
	int iMeter = -1;
	switch( so )
	{
	case SORT_PREFERRED: break;
	case SORT_TITLE:
		// The plain songs come in the library's title order, which Load made
		// just before; the order is total, so sorting them again would keep it.
		if( !memo.bPlainTitleOrdered )
			std::sort( order.begin(), order.end(), [&r]( unsigned a, unsigned b ) {
				return SongUtil::CompareSongPointersByTitle( r[a].pSong, r[b].pSong );
			} );
		break;
	case SORT_GROUP:
		OrderSongs( order, nullptr, SORT_TITLE, memo );
		StableSortByRank( order, memo.group );
		break;
	case SORT_BPM:
	{
		// By BPM, then each run of one BPM by song file ignoring case: the
		// order is total, so this is the order of comparing both at once.
		const char *pPaths = memo.sPaths.c_str();
		const std::vector<size_t> &aiPathAt = memo.pathAt;
		const std::vector<float> &bpm = memo.bpm;
		std::sort( order.begin(), order.end(), [&bpm]( unsigned a, unsigned b ) { return bpm[a] < bpm[b]; } );
		for( size_t i = 0; i < order.size(); )
		{
			size_t j = i + 1;
			while( j < order.size() && bpm[order[j]] == bpm[order[i]] )
				++j;
			if( j - i > 1 )
				std::sort( order.begin() + i, order.begin() + j, [pPaths, &aiPathAt]( unsigned a, unsigned b ) {
					return strcmp( pPaths + aiPathAt[a], pPaths + aiPathAt[b] ) < 0;
				} );
			i = j;
		}
		break;
	}
	case SORT_TOP_GRADES:
	{
		const std::vector<unsigned> &rank = memo.gradeRank;
		std::sort( order.begin(), order.end(), [&rank]( unsigned a, unsigned b ) { return rank[b] < rank[a]; } );
		break;
	}
	case SORT_ARTIST: StableSortByRank( order, memo.artist ); break;
	case SORT_GENRE: StableSortByRank( order, memo.genre ); break;
	case SORT_SONG_LENGTH:
	{
		const std::vector<float> &length = memo.length;
		std::sort( order.begin(), order.end(), [&length]( unsigned a, unsigned b ) { return length[a] < length[b]; } );
		break;
	}
	case SORT_EASY_METER: iMeter = 0; break;
	case SORT_MEDIUM_METER: iMeter = 1; break;
	case SORT_HARD_METER: iMeter = 2; break;
	case SORT_CHALLENGE_METER: iMeter = 3; break;
	case SORT_ROULETTE:
		StableSortByRank( order, memo.meter[0] );
		if( memo.bPreferredSortUsesGroups )
			StableSortByRank( order, memo.group );
		return;
	default:
		FAIL_M( ssprintf( "MusicWheel: sort %d is no song sort", (int) so ) );
	}
	if( iMeter >= 0 )
		StableSortByRank( order, memo.meter[iMeter] );
	if( pSections == nullptr )
		return;

	// Each record's section, as an index into the table.
	const std::vector<unsigned> *pIds = nullptr;
	switch( so )
	{
	case SORT_BPM: pIds = &memo.bpmSection; break;
	case SORT_TOP_GRADES: pIds = &memo.gradeSection; break;
	default:
		if( iMeter >= 0 )
			pIds = &memo.meterSection[iMeter];
		for( int k = 0; k < NUM_GATHERED_SECTIONS; ++k )
			if( GATHERED_SECTIONS[k] == so )
				pIds = &memo.section[k];
		break;
	}
	std::vector<unsigned> &ids = *pSections;
	ids.assign( order.size(), 0 );
	if( pIds != nullptr )
		for( size_t i = 0; i < order.size(); ++i )
			ids[i] = ( *pIds )[order[i]];
	// The BPM ranges are in order already; the grade order is its own
	// grouping. The rest are regrouped by section, stably.
	if( so == SORT_BPM || so == SORT_TOP_GRADES )
		return;
	std::vector<unsigned> ranks( ids.size() );
	for( size_t i = 0; i < ids.size(); ++i )
		ranks[i] = memo.sectionRank[ids[i]];
	if( std::is_sorted( ranks.begin(), ranks.end() ) )
		return;
	std::vector<unsigned> positions( ids.size() );
	std::iota( positions.begin(), positions.end(), 0u );
	StableSortByRank( positions, ranks );
	std::vector<unsigned> newOrder( order.size() ), newIds( ids.size() );
	for( size_t i = 0; i < positions.size(); ++i )
	{
		newOrder[i] = order[positions[i]];
		newIds[i] = ids[positions[i]];
	}
	order.swap( newOrder );
	ids.swap( newIds );
}

void MusicWheel::BuildSongSort( RecordList &out, SortOrder so, BuildMemo &memo )
{
	bool bUseSections = true;
	switch( so )
	{
	case SORT_PREFERRED: bUseSections = memo.bPreferredSortUsesGroups; break;
	case SORT_GROUP: bUseSections = memo.sPreferredGroup == GROUP_ALL_MUSIC; break;
	case SORT_POPULARITY:
	case SORT_ROULETTE: bUseSections = false; break;
	default: break;
	}
	switch( memo.usesSections )
	{
	case PrefsManager::WHEEL_SECTIONS_NEVER:
		bUseSections = false;
		break;
	case PrefsManager::WHEEL_SECTIONS_ABC_ONLY:
		if( so != SORT_TITLE && so != SORT_GROUP )
			bUseSections = false;
		break;
	default:
		break;
	}

	std::vector<unsigned> order, sections;
	if( so == SORT_POPULARITY )
	{
		// Its few songs get records of their own.
		std::vector<Song *> apSongs;
		GetPopularSongs( apSongs, memo );
		for( Song *pSong: apSongs )
		{
			order.push_back( (unsigned) memo.records.size() );
			memo.records.emplace_back();
			memo.records.back().pSong = pSong;
			DisplayBpms bpms;
			pSong->GetDisplayBpms( bpms );
			auto it = memo.groupColors.find( pSong->m_sGroupName );
			if( it == memo.groupColors.end() )
				it = memo.groupColors.emplace( pSong->m_sGroupName, SONGMAN->GetSongGroupColor( pSong->m_sGroupName ) ).first;
			memo.records.back().info = MakeSongRecordInfo( pSong, bpms, it->second, SongLibrary::GetNumStagesForSong( pSong ), memo.st );
		}
	}
	else
	{
		order = so == SORT_ROULETTE ? memo.roulette : memo.plain;
		OrderSongs( order, bUseSections ? &sections : nullptr, so, memo );
	}

	out.reserve( order.size() * ( bUseSections ? 2 : 1 ) + 3 );
	// Section 0 is "": no header before it.
	unsigned iLastSection = 0;
	int iSectionColorIndex = 0;
	for( size_t i = 0; i < order.size(); ++i )
	{
		const SongKeys &k = memo.records[order[i]];
		const unsigned iSection = bUseSections ? sections[i] : 0;
		const WheelText &sThisSection = memo.sectionTexts[iSection];
		if( iSection != iLastSection )
		{
			RageColor c = NextSectionColor( iSectionColorIndex );
			if( so == SORT_GROUP )
				c = k.info.color;
			out.emplace_back( TYPE_SECTION, nullptr, sThisSection, nullptr, c );
			iLastSection = iSection;
		}
		out.emplace_back( TYPE_SONG, k.pSong, sThisSection, nullptr, k.info.color );
		out.back().m_Flags = k.info.flags;
	}
	const bool bHasSong = !order.empty();

	if( so != SORT_ROULETTE )
	{
		if( SHOW_ROULETTE )
			out.push_back( WheelItemData( TYPE_ROULETTE, nullptr, "", nullptr, SPECIAL_COLOR ) );
		if( bHasSong && SHOW_RANDOM )
			out.push_back( WheelItemData( TYPE_RANDOM, nullptr, "", nullptr, SPECIAL_COLOR ) );
		if( bHasSong && SHOW_PORTAL )
			out.push_back( WheelItemData( TYPE_PORTAL, nullptr, "", nullptr, SPECIAL_COLOR ) );
	}

	if( Song *pExtra = memo.pExtra )
		for( WheelItemData &d: out )
			if( d.m_pSong == pExtra )
			{
				d.m_color = SONG_REAL_EXTRA_COLOR;
				break;
			}
}

void MusicWheel::BuildModeMenu( RecordList &out )
{
	for( unsigned k = 0; k < m_asModeMenuChoiceNames.size(); ++k )
	{
		WheelItemData wid( TYPE_SORT, nullptr, "", nullptr, SORT_MENU_COLOR );
		wid.m_pAction = std::make_shared<GameCommand>();
		Commands cmds;
		ParseCommands( m_asModeMenuChoices[k], cmds );
		wid.m_pAction->Load( (int) k, cmds );
		if( wid.m_pAction->IsPlayable() )
			out.push_back( wid );
	}
}

void MusicWheel::BuildCourseSort( RecordList &out, SortOrder so, const BuildMemo &memo )
{
	const bool bAutogen = memo.bAutogenCourses;
	std::vector<Course *> apCourses;
	switch( so )
	{
	case SORT_ALL_COURSES: SONGMAN->GetAllCourses( apCourses, bAutogen ); break;
	case SORT_NONSTOP: SONGMAN->GetCoursesOfType( COURSE_TYPE_NONSTOP, apCourses, bAutogen ); break;
	case SORT_ONI:
		SONGMAN->GetCoursesOfType( COURSE_TYPE_ONI, apCourses, bAutogen );
		SONGMAN->GetCoursesOfType( COURSE_TYPE_SURVIVAL, apCourses, bAutogen );
		break;
	case SORT_ENDLESS: SONGMAN->GetCoursesOfType( COURSE_TYPE_ENDLESS, apCourses, bAutogen ); break;
	default: FAIL_M( ssprintf( "MusicWheel: sort %d is no course sort", (int) so ) );
	}

	const int iOrder = memo.iCourseSortOrder;
	switch( iOrder )
	{
	case 0: CourseUtil::SortCoursePointerArrayByEntryCount( apCourses ); break;
	case 1: CourseUtil::SortCoursePointerArrayByAverageMeter( apCourses ); break;
	case 2: CourseUtil::SortCoursePointerArrayByTotalMeter( apCourses ); break;
	case 3: CourseUtil::SortCoursePointerArrayByRanking( apCourses ); break;
	case 4: CourseUtil::SortCoursePointerArrayByName( apCourses ); break;
	}
	if( iOrder != 0 && memo.bMoveRandomToEnd )
		CourseUtil::MoveRandomToEnd( apCourses );
	if( so == SORT_ALL_COURSES )
		CourseUtil::SortCoursePointerArrayByPlayMode( apCourses );

	const StepsType st = memo.st;
	WheelText sLastSection;
	int iSectionColorIndex = 0;
	for( Course *pCourse: apCourses )
	{
		if( UNLOCKMAN != nullptr && UNLOCKMAN->CourseIsLocked( pCourse ) )
			continue;
		const char *szThisSection = "";
		if( so == SORT_ALL_COURSES )
			switch( pCourse->GetPlayMode() )
			{
			case PLAY_MODE_NONSTOP: szThisSection = "Nonstop"; break;
			case PLAY_MODE_ONI: szThisSection = "Oni"; break;
			case PLAY_MODE_ENDLESS: szThisSection = "Endless"; break;
			default: break;
			}
		if( !pCourse->IsPlayableIn( st ) )
			continue;
		if( sLastSection != szThisSection )
		{
			sLastSection = szThisSection;
			out.push_back( WheelItemData( TYPE_SECTION, nullptr, sLastSection, nullptr, NextSectionColor( iSectionColorIndex ) ) );
		}
		const WheelText &sThisSection = sLastSection;
		// The course's colour for the course sort order, tinted by its group's.
		RageColor c = pCourse->GetSortColor();
		if( !pCourse->m_sGroup.empty() )
			c = c * SONGMAN->GetCourseColor( pCourse );
		out.push_back( WheelItemData( TYPE_COURSE, nullptr, sThisSection, pCourse, c ) );
	}
}
