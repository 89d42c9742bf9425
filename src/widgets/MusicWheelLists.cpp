// The music wheel's list of each sort order: which songs or courses take
// part, their order, the section headers with their colours, the special
// entries, the mode-menu entries and the flags of song records.

#include "core/global.h"
#include "widgets/MusicWheel.h"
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
#include "songs/SongUtil.h"
#include "themes/Command.h"
#include "themes/ThemeManager.h"
#include <algorithm>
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

void MusicWheel::GetSongList( std::vector<Song *> &arraySongs, SortOrder so, const CStdString &sPreferredGroup )
{
	// Every sort but these two takes the same songs.
	const bool bPlain = so != SORT_POPULARITY && so != SORT_ROULETTE;
	if( bPlain && m_pBuildMemo != nullptr && m_pBuildMemo->bHavePlainSongs )
	{
		arraySongs.insert( arraySongs.end(), m_pBuildMemo->vpPlainSongs.begin(), m_pBuildMemo->vpPlainSongs.end() );
		return;
	}
	const size_t iFirst = arraySongs.size();
	std::vector<Song *> apAllSongs;
	const int iStagesLeft = GAMESTATE->GetNumStagesLeft();
	if( so == SORT_POPULARITY )
		SONGMAN->GetBestSongs( apAllSongs, sPreferredGroup, iStagesLeft, PROFILE_SLOT_MACHINE );
	else
		SONGMAN->GetSongs( apAllSongs, sPreferredGroup, iStagesLeft );

	const bool bExtra = IsExtraStage();
	const StepsType st = CurrentStepsType();
	for( Song *pSong: apAllSongs )
	{
		const bool bExtraSong = bExtra && pSong == GAMESTATE->m_pCurSong;
		if( !bExtraSong )
		{
			if( so == SORT_ROULETTE )
			{
				if( !pSong->IsShownInRoulette() )
					continue;
			}
			else
			{
				if( !pSong->IsAlwaysShown() )
					continue;
				if( UNLOCKMAN != nullptr && UNLOCKMAN->SongIsRoulette( pSong ) )
					continue;
			}
			const bool bLockedAllowed = so == SORT_ROULETTE && RANDOM_PICKS_LOCKED_SONGS;
			if( !bLockedAllowed && UNLOCKMAN != nullptr && UNLOCKMAN->SongIsLocked( pSong ) )
				continue;
		}
		if( !pSong->HasStepsType( st ) )
			continue;
		arraySongs.push_back( pSong );
	}

	if( bExtra )
	{
		Song *pSong;
		Steps *pSteps;
		if( GetExtraStageSong( pSong, pSteps ) && std::find( arraySongs.begin(), arraySongs.end(), pSong ) == arraySongs.end() )
			arraySongs.push_back( pSong );
	}
	if( bPlain && m_pBuildMemo != nullptr )
	{
		m_pBuildMemo->vpPlainSongs.assign( arraySongs.begin() + iFirst, arraySongs.end() );
		m_pBuildMemo->bHavePlainSongs = true;
	}
}

// A group's colour is a search over all groups: once per group and Load.
const RageColor &MusicWheel::GetGroupColor( BuildMemo &memo, const CStdString &sGroup ) const
{
	auto it = memo.groupColors.find( sGroup );
	if( it == memo.groupColors.end() )
		it = memo.groupColors.emplace( sGroup, SONGMAN->GetSongGroupColor( sGroup ) ).first;
	return it->second;
}

// A song's flags and colour are the same in every list: made once per Load.
const MusicWheel::SongRecordInfo &MusicWheel::GetSongRecordInfo( BuildMemo &memo, const Song *pSong ) const
{
	auto it = memo.songs.find( pSong );
	if( it != memo.songs.end() )
		return it->second;
	const StepsType st = CurrentStepsType();
	SongRecordInfo info;
	info.flags.bHasBeginnerOr1Meter = pSong->IsEasy( st );
	info.flags.bEdits = pSong->HasEdits( st );
	info.flags.iStagesForSong = SongLibrary::GetNumStagesForSong( pSong );
	info.color = GetGroupColor( memo, pSong->m_sGroupName );
	return memo.songs.emplace( pSong, info ).first->second;
}

void MusicWheel::BuildWheelItemDatas( std::vector<WheelItemData> &out, SortOrder so )
{
	out.clear();
	// Outside Load a list is built on a memo of its own.
	std::unique_ptr<BuildMemo> pOwnMemo;
	if( m_pBuildMemo == nullptr )
		pOwnMemo.reset( new BuildMemo );
	BuildMemo &memo = m_pBuildMemo != nullptr ? *m_pBuildMemo : *pOwnMemo;
	if( ( so >= 0 && so <= SORT_CHALLENGE_METER ) || so == SORT_ROULETTE )
		BuildSongSort( out, so, memo );
	else if( so == SORT_MODE_MENU )
		BuildModeMenu( out );
	else if( so >= SORT_ALL_COURSES && so <= SORT_ENDLESS )
		BuildCourseSort( out, so );

	if( so == SORT_POPULARITY )
		for( int i = 0; i < 3 && i < (int) out.size(); ++i )
			out[i].m_Flags.iPlayersBestNumber = i + 1;
	if( out.empty() )
		out.push_back( WheelItemData( TYPE_SECTION, nullptr, "- EMPTY -", nullptr, SPECIAL_COLOR ) );
}

void MusicWheel::BuildSongSort( std::vector<WheelItemData> &out, SortOrder so, BuildMemo &memo )
{
	std::vector<Song *> arraySongs;
	GetSongList( arraySongs, so, GAMESTATE->m_sPreferredSongGroup );
	bool bUseSections = true;
	switch( so )
	{
	case SORT_PREFERRED: bUseSections = PREFSMAN->m_bPreferredSortUsesGroups; break;
	case SORT_GROUP: bUseSections = GAMESTATE->m_sPreferredSongGroup == GROUP_ALL_MUSIC; break;
	case SORT_POPULARITY:
	case SORT_ROULETTE: bUseSections = false; break;
	default: break;
	}
	switch( PREFSMAN->m_MusicWheelUsesSections.Get() )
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

	// Each song's section name, made once: by the grade and meter orders
	// while they read the song, else afterwards.
	std::vector<CStdString> asSections;
	std::vector<CStdString> *pSections = bUseSections ? &asSections : nullptr;
	switch( so )
	{
	case SORT_PREFERRED: break;
	case SORT_GROUP: SongUtil::SortSongPointerArrayByGroupAndTitle( arraySongs ); break;
	case SORT_TITLE: SongUtil::SortSongPointerArrayByTitle( arraySongs ); break;
	case SORT_BPM: SongUtil::SortSongPointerArrayByBPM( arraySongs ); break;
	case SORT_POPULARITY:
		if( (int) arraySongs.size() > MOST_PLAYED_SONGS_TO_SHOW )
			arraySongs.resize( std::max( 0, (int) MOST_PLAYED_SONGS_TO_SHOW ) );
		break;
	case SORT_TOP_GRADES: SongUtil::SortSongPointerArrayByGrade( arraySongs, pSections ); break;
	case SORT_ARTIST: SongUtil::SortSongPointerArrayByArtist( arraySongs ); break;
	case SORT_GENRE: SongUtil::SortSongPointerArrayByGenre( arraySongs ); break;
	case SORT_SONG_LENGTH: SongUtil::SortSongPointerArrayByMusicLength( arraySongs ); break;
	case SORT_EASY_METER: SongUtil::SortSongPointerArrayByMeter( arraySongs, DIFFICULTY_EASY, pSections ); break;
	case SORT_MEDIUM_METER: SongUtil::SortSongPointerArrayByMeter( arraySongs, DIFFICULTY_MEDIUM, pSections ); break;
	case SORT_HARD_METER: SongUtil::SortSongPointerArrayByMeter( arraySongs, DIFFICULTY_HARD, pSections ); break;
	case SORT_CHALLENGE_METER: SongUtil::SortSongPointerArrayByMeter( arraySongs, DIFFICULTY_CHALLENGE, pSections ); break;
	case SORT_ROULETTE:
		SongUtil::SortSongPointerArrayByMeter( arraySongs, DIFFICULTY_EASY );
		if( PREFSMAN->m_bPreferredSortUsesGroups )
			std::stable_sort( arraySongs.begin(), arraySongs.end(), SongUtil::CompareSongPointersByGroup );
		break;
	default:
		FAIL_M( ssprintf( "MusicWheel: sort %d is no song sort", (int) so ) );
	}

	// The grade order made its sections and is not regrouped; nor is BPM.
	const bool bMeterSort = so >= SORT_EASY_METER && so <= SORT_CHALLENGE_METER;
	if( bUseSections && so == SORT_BPM )
		for( Song *pSong: arraySongs )
			asSections.push_back( SongUtil::GetSectionNameFromSongAndSort( pSong, so ) );
	else if( bUseSections && bMeterSort )
		SongUtil::SortSongPointerArrayBySections( arraySongs, asSections );
	else if( bUseSections && so != SORT_TOP_GRADES )
		SongUtil::SortSongPointerArrayBySectionName( arraySongs, so, &asSections );

	out.reserve( arraySongs.size() * ( bUseSections ? 2 : 1 ) + 3 );
	CStdString sLastSection;
	int iSectionColorIndex = 0;
	bool bHasSong = false;
	for( size_t i = 0; i < arraySongs.size(); ++i )
	{
		Song *pSong = arraySongs[i];
		CStdString sThisSection;
		if( bUseSections )
		{
			sThisSection.swap( asSections[i] );
			if( sThisSection != sLastSection )
			{
				RageColor c = NextSectionColor( iSectionColorIndex );
				if( so == SORT_GROUP )
					c = GetGroupColor( memo, pSong->m_sGroupName );
				out.emplace_back( TYPE_SECTION, nullptr, sThisSection, nullptr, c );
				sLastSection = sThisSection;
			}
		}
		const SongRecordInfo &info = GetSongRecordInfo( memo, pSong );
		out.emplace_back( TYPE_SONG, pSong, sThisSection, nullptr, info.color );
		out.back().m_Flags = info.flags;
		bHasSong = true;
	}

	if( so != SORT_ROULETTE )
	{
		if( SHOW_ROULETTE )
			out.push_back( WheelItemData( TYPE_ROULETTE, nullptr, "", nullptr, SPECIAL_COLOR ) );
		if( bHasSong && SHOW_RANDOM )
			out.push_back( WheelItemData( TYPE_RANDOM, nullptr, "", nullptr, SPECIAL_COLOR ) );
		if( bHasSong && SHOW_PORTAL )
			out.push_back( WheelItemData( TYPE_PORTAL, nullptr, "", nullptr, SPECIAL_COLOR ) );
	}

	Song *pExtra;
	Steps *pSteps;
	if( GetExtraStageSong( pExtra, pSteps ) )
		for( WheelItemData &d: out )
			if( d.m_pSong == pExtra )
			{
				d.m_color = SONG_REAL_EXTRA_COLOR;
				break;
			}
}

void MusicWheel::BuildModeMenu( std::vector<WheelItemData> &out )
{
	for( unsigned k = 0; k < m_asModeMenuChoiceNames.size(); ++k )
	{
		WheelItemData wid( TYPE_SORT, nullptr, "", nullptr, SORT_MENU_COLOR );
		wid.m_sLabel = m_asModeMenuChoiceNames[k];
		wid.m_pAction = std::make_shared<GameCommand>();
		Commands cmds;
		ParseCommands( m_asModeMenuChoices[k], cmds );
		wid.m_pAction->Load( (int) k, cmds );
		wid.m_sLabel = wid.m_pAction->m_sName;
		if( wid.m_pAction->IsPlayable() )
			out.push_back( wid );
	}
}

void MusicWheel::BuildCourseSort( std::vector<WheelItemData> &out, SortOrder so )
{
	const bool bAutogen = PREFSMAN->m_bAutogenGroupCourses;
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

	int iOrder = (int) PREFSMAN->m_CourseSortOrder.Get();
	if( iOrder < 0 || iOrder > 4 )
	{
		// A stored preference, not a broken program.
		LOG->Warn( "Preference \"CourseSortOrder\" is %d, not 0 to 4; sorting courses by number of songs", iOrder );
		iOrder = 0;
	}
	switch( iOrder )
	{
	case 0: CourseUtil::SortCoursePointerArrayByEntryCount( apCourses ); break;
	case 1: CourseUtil::SortCoursePointerArrayByAverageMeter( apCourses ); break;
	case 2: CourseUtil::SortCoursePointerArrayByTotalMeter( apCourses ); break;
	case 3: CourseUtil::SortCoursePointerArrayByRanking( apCourses ); break;
	case 4: CourseUtil::SortCoursePointerArrayByName( apCourses ); break;
	}
	if( iOrder != 0 && PREFSMAN->m_bMoveRandomToEnd )
		CourseUtil::MoveRandomToEnd( apCourses );
	if( so == SORT_ALL_COURSES )
		CourseUtil::SortCoursePointerArrayByPlayMode( apCourses );

	const StepsType st = CurrentStepsType();
	CStdString sLastSection;
	int iSectionColorIndex = 0;
	for( Course *pCourse: apCourses )
	{
		if( UNLOCKMAN != nullptr && UNLOCKMAN->CourseIsLocked( pCourse ) )
			continue;
		CStdString sThisSection;
		if( so == SORT_ALL_COURSES )
			switch( pCourse->GetPlayMode() )
			{
			case PLAY_MODE_NONSTOP: sThisSection = "Nonstop"; break;
			case PLAY_MODE_ONI: sThisSection = "Oni"; break;
			case PLAY_MODE_ENDLESS: sThisSection = "Endless"; break;
			default: break;
			}
		if( !pCourse->IsPlayableIn( st ) )
			continue;
		if( sThisSection != sLastSection )
		{
			out.push_back( WheelItemData( TYPE_SECTION, nullptr, sThisSection, nullptr, NextSectionColor( iSectionColorIndex ) ) );
			sLastSection = sThisSection;
		}
		const RageColor c = pCourse->m_sGroup.empty() ? RageColor( 1, 1, 1, 1 ) : SONGMAN->GetCourseColor( pCourse );
		out.push_back( WheelItemData( TYPE_COURSE, nullptr, sThisSection, pCourse, c ) );
	}
}
