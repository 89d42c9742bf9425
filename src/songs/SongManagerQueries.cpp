// The song manager's answers: lists and look-ups, group colours and names,
// random picks, the derived lists and the extra stages.
#include "core/global.h"
#include "songs/SongManager.h"
#include "charts/Steps.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFileManager.h"
#include "songs/CourseUtil.h"
#include "songs/Song.h"
#include "songs/SongServices.h"
#include "songs/SongUtil.h"
#include <algorithm>
#include <cstdlib>
#include <memory>

static const char *const METRICS = "SongManager";

// The text is passed as an argument of "%s", so a percent sign in a group or song name is not read
// as a format.
static void Warn( const CStdString &s )
{
	if( LOG )
		LOG->Warn( "%s", s.c_str() );
}

// Reads szCount, then the metrics szName1, szName2 and so on: a count of "3" for "SongGroupColor"
// reads SongGroupColor1 to SongGroupColor3. A missing count means 1, and text that is not a number
// gives 0 from atoi, which is raised to 1. The result is never empty, and GroupColor needs that.
static std::vector<RageColor> LoadColors( const char *szCount, const char *szName )
{
	CStdString sCount;
	int iCount = SongServices::GetMetric( METRICS, szCount, sCount ) ? atoi( sCount.c_str() ) : 1;
	// A theme that names no colour still colours every group.
	iCount = std::max( 1, iCount );
	std::vector<RageColor> v;
	for( int i = 1; i <= iCount; ++i )
		v.push_back( SongServices::GetMetricColor( METRICS, ssprintf( "%s%i", szName, i ) ) );
	return v;
}

// GroupColor divides by the size of these lists, so they must be filled before the colour of a
// registered group is asked for.
void SongManager::LoadGroupColorMetrics()
{
	m_SongGroupColors = LoadColors( "NumSongGroupColors", "SongGroupColor" );
	m_CourseGroupColors = LoadColors( "NumCourseGroupColors", "CourseGroupColor" );
}

// sUnknown is the report of a group that is not registered.
static RageColor GroupColor( const std::vector<CStdString> &asGroups, const std::vector<RageColor> &colors,
	const CStdString &sGroup, const CStdString &sUnknown )
{
	// Colours repeat by the group's position: with 3 colours, the group at index 4 gets colour 4 %
	// 3 = 1, the second one. Adding or removing a group in the middle therefore changes the
	// colours of those after it.
	for( size_t i = 0; i < asGroups.size(); ++i )
		if( asGroups[i] == sGroup )
			return colors[i % colors.size()];
	// A player group goes with the player's songs; whatever still shows one
	// gets white.
	Warn( sUnknown );
	return RageColor( 1, 1, 1, 1 );
}

RageColor SongManager::GetSongGroupColor( const CStdString &sGroup ) const
{
	return GroupColor( m_vsSongGroupNames, m_SongGroupColors, sGroup, sGroup );
}

RageColor SongManager::GetSongColor( const Song *pSong ) const
{
	ASSERT_M( pSong != nullptr, "pSong" );
	return GetSongGroupColor( pSong->m_sGroupName );
}

RageColor SongManager::GetCourseGroupColor( const CStdString &sGroup ) const
{
	return GroupColor( m_vsCourseGroupNames, m_CourseGroupColors, sGroup, "Course: '" + sGroup + "' is not a valid group." );
}

RageColor SongManager::GetCourseColor( const Course *pCourse ) const
{
	return GetCourseGroupColor( pCourse->m_sGroup );
}

RageColor SongManager::GetDifficultyColor( Difficulty dc )
{
	// Indexed by the Difficulty value, so the order here must match the enum. A difficulty added
	// to the enum without a name here would leave a null entry that the assertion below does not
	// catch.
	static const char *const NAMES[NUM_DIFFICULTIES] = { "BeginnerColor", "EasyColor", "MediumColor", "HardColor", "ChallengeColor", "EditColor" };
	ASSERT_M( dc >= 0 && dc < NUM_DIFFICULTIES, "0" );
	return SongServices::GetMetricColor( METRICS, NAMES[dc] );
}

CStdString SongManager::ShortenGroupNameStatic( const CStdString &sGroup )
{
	// The pairs are applied one after another, each to the result of the one before, and wherever
	// the text occurs in the name: "Dance Dance Revolution Extreme" becomes "DDR Extreme". Replace
	// respects case, hence the separate spellings; a name in some other mix of case stays as it
	// is.
	static const char *const REPLACEMENTS[][2] = {
		{ "Dance Dance Revolution", "DDR" }, { "dance dance revolution", "DDR" }, { "DANCE DANCE REVOLUTION", "DDR" },
		{ "Pump It Up", "PIU" }, { "pump it up", "PIU" }, { "PUMP IT UP", "PIU" },
		{ "ParaParaParadise", "PPP" }, { "paraparaparadise", "PPP" }, { "PARAPARAPARADISE", "PPP" },
		{ "Para Para Paradise", "PPP" }, { "para para paradise", "PPP" }, { "PARA PARA PARADISE", "PPP" },
		{ "Dancing Stage", "DS" }, { "dancing stage", "DS" }, { "DANCING STAGE", "DS" },
		{ "Ez2dancer", "EZ2" }, { "Ez 2 Dancer", "EZ2" },
		{ "Technomotion", "TM" }, { "Techno Motion", "TM" },
		{ "Dance Station 3DDX", "3DDX" }, { "DS3DDX", "3DDX" },
		{ "BeatMania", "BM" }, { "Beatmania", "BM" }, { "BEATMANIA", "BM" }, { "beatmania", "BM" },
	};
	CStdString s = sGroup;
	for( const auto &r: REPLACEMENTS )
		s.Replace( r[0], r[1] );
	return s;
}

// Appends to out and keeps what is already there, unlike GetSongs, which starts by clearing it.
void SongManager::GetSongGroupNames( std::vector<CStdString> &out ) const
{
	out.insert( out.end(), m_vsSongGroupNames.begin(), m_vsSongGroupNames.end() );
}

// Ignores case, so a group counts as existing when just its capitals differ.
// GetSongGroupBannerPath and GroupColor compare exactly.
bool SongManager::DoesSongGroupExist( const CStdString &sGroup ) const
{
	for( const CStdString &s: m_vsSongGroupNames )
		if( s.CompareNoCase( sGroup ) == 0 )
			return true;
	return false;
}

CStdString SongManager::GetSongGroupBannerPath( const CStdString &sGroup ) const
{
	// Names and banner paths are parallel lists: entry i of one belongs to entry i of the other,
	// so both must be changed together. A group that is not registered gives an empty path.
	for( size_t i = 0; i < m_vsSongGroupNames.size(); ++i )
		if( m_vsSongGroupNames[i] == sGroup )
			return m_vsSongGroupBannerPaths[i];
	return CStdString();
}

bool SongManager::IsInGroupAndStageLimit( const Song *pSong, const CStdString &sGroup, int iMaxStages )
{
	// Without a limit no stage count is read: it reads the song's length,
	// a cache miss per song on a large library.
	return ( sGroup == GROUP_ALL_MUSIC || pSong->m_sGroupName == sGroup ) &&
		( iMaxStages == INT_MAX || SongLibrary::GetNumStagesForSong( pSong ) <= iMaxStages );
}

// The vectors in and out must be different objects, because out is cleared before in is read. With
// all music and no stage limit nothing can be filtered out, so the list is copied whole without
// looking at the songs.
static void FilterSongs( const std::vector<Song *> &in, std::vector<Song *> &out, const CStdString &sGroup, int iMaxStages )
{
	out.clear();
	if( sGroup == GROUP_ALL_MUSIC && iMaxStages == INT_MAX )
	{
		out = in;
		return;
	}
	for( Song *p: in )
		if( SongManager::IsInGroupAndStageLimit( p, sGroup, iMaxStages ) )
			out.push_back( p );
}

void SongManager::GetSongs( std::vector<Song *> &out, const CStdString &sGroup, int iMaxStages ) const
{
	FilterSongs( m_vpSongs, out, sGroup, iMaxStages );
}

// The slot is used as an array index, hence the range check. The result keeps the order that
// UpdateBestLists gave to that profile's list.
void SongManager::GetBestSongs( std::vector<Song *> &out, const CStdString &sGroup, int iMaxStages, ProfileSlot slot ) const
{
	ASSERT( slot >= 0 && slot < NUM_PROFILE_SLOTS );
	FilterSongs( m_vpBestSongs[slot], out, sGroup, iMaxStages );
}

// Needed whenever songs are freed. GetSongsOfGroup notices changes by comparing pointers, and a
// new song at an old address would look like the old one.
void SongManager::ForgetSongsOfGroup()
{
	std::lock_guard<std::mutex> lock( m_SongsOfGroupMutex );
	m_vpSongsOfGroupBasis.clear();
	m_SongsOfGroup.clear();
}

void SongManager::GetSongsOfGroup( const CStdString &sGroup, std::vector<Song *> &out ) const
{
	std::lock_guard<std::mutex> lock( m_SongsOfGroupMutex );
	// The table of songs by group is rebuilt when the library's pointers differ from those it was
	// made from, in content or in order; a new sort of m_vpSongs thus counts as a change. A
	// changed m_sGroupName in a song that stays in place is not noticed by this test. The empty
	// check catches a table that ForgetSongsOfGroup has cleared.
	if( m_vpSongsOfGroupBasis != m_vpSongs || m_SongsOfGroup.empty() )
	{
		m_vpSongsOfGroupBasis = m_vpSongs;
		m_SongsOfGroup.clear();
		m_SongsOfGroup[CStdString()]; // the table is made, even with no songs
		for( Song *p: m_vpSongs )
			m_SongsOfGroup[p->m_sGroupName].push_back( p );
	}
	// Uses find and not operator[], so that asking for an unknown group does not add an empty
	// entry to the table.
	auto it = m_SongsOfGroup.find( sGroup );
	if( it == m_SongsOfGroup.end() )
		out.clear();
	else
		out = it->second;
}

Song *SongManager::FindSong( const CStdString &sGroup, const CStdString &sFolder ) const
{
	for( Song *p: m_vpSongs )
		if( p->Matches( sGroup, sFolder ) )
			return p;
	return nullptr;
}

// The path is taken by value because it is adapted here before the comparison: "Songs/A/B" gets
// its final slash, as song folders are compared with one. Case is ignored, and the first match in
// library order is returned.
Song *SongManager::GetSongFromDir( CStdString sDir ) const
{
	if( sDir.empty() || sDir[sDir.size() - 1] != '/' )
		sDir += '/';
	sDir.Replace( "\\", "/" );
	for( Song *p: m_vpSongs )
		if( sDir.CompareNoCase( p->GetSongDir() ) == 0 )
			return p;
	return nullptr;
}

// Appends to out without clearing it, as does GetCoursesOfType. Callers that want just these
// courses must pass an empty vector.
void SongManager::GetAllCourses( std::vector<Course *> &out, bool bIncludeAutogen ) const
{
	for( Course *p: m_vpCourses )
		if( bIncludeAutogen || !p->m_bAutogen )
			out.push_back( p );
}

void SongManager::GetCoursesOfType( CourseType ct, std::vector<Course *> &out, bool bIncludeAutogen ) const
{
	for( Course *p: m_vpCourses )
		if( p->GetCourseType() == ct && (bIncludeAutogen || !p->m_bAutogen) )
			out.push_back( p );
}

void SongManager::GetBestCourses( CourseType ct, ProfileSlot slot, std::vector<Course *> &out ) const
{
	ASSERT( slot >= 0 && slot < NUM_PROFILE_SLOTS && ct >= 0 && ct < NUM_COURSE_TYPES );
	out = m_vpBestCourses[slot][ct];
}

Course *SongManager::GetCourseFromPath( const CStdString &sPath ) const
{
	// Without this test an empty path would match the first course whose m_sFilePath is empty.
	if( sPath.empty() )
		return nullptr;
	for( Course *p: m_vpCourses )
		if( sPath.CompareNoCase( p->m_sFilePath ) == 0 )
			return p;
	return nullptr;
}

Course *SongManager::FindCourseByTitle( const CStdString &sTitle ) const
{
	// An empty title is refused here, while GetCourseFromName would compare it and could return a
	// course that has no title.
	return sTitle.empty() ? nullptr : GetCourseFromName( sTitle );
}

Course *SongManager::GetCourseFromName( const CStdString &sTitle ) const
{
	for( Course *p: m_vpCourses )
		if( sTitle.CompareNoCase( p->GetDisplayFullTitle() ) == 0 )
			return p;
	return nullptr;
}

// Walks a list that ReshuffleLists has already shuffled; the randomness comes from there, not from
// this function. The index lives in the manager between calls, so successive picks move on through
// the list and repeat after it wraps: with 3 items, index 2 is followed by 0. The modulo also
// brings an index back into range after the list has shrunk.
template<class T, class Skip>
static T *PickRandom( const std::vector<T *> &v, int &iIndex, Skip skip )
{
	if( v.empty() )
		return nullptr;
	// The limit of 100 tries ends the search when everything is skipped. In a longer list it also
	// returns null after 100 skipped items in a row, even if a later one would do, so callers must
	// handle null.
	for( int i = 0; i < 100; ++i )
	{
		iIndex = (iIndex + 1) % (int) v.size();
		T *p = v[iIndex];
		if( !skip( p ) )
			return p;
	}
	return nullptr;
}

Song *SongManager::GetRandomSong()
{
	return PickRandom( m_vpShuffledSongs, m_iRandomSongIndex,
		[]( const Song *p ) { return p->HasOnlyBeginnerSteps() || SongServices::IsSongLocked( p ); } );
}

Course *SongManager::GetRandomCourse()
{
	// Endless and locked courses are passed over, and generated ones too unless the preference
	// allows them.
	return PickRandom( m_vpShuffledCourses, m_iRandomCourseIndex, []( const Course *p ) {
		return (p->m_bAutogen && !PREFSMAN->m_bAutogenGroupCourses) || p->GetCourseType() == COURSE_TYPE_ENDLESS ||
			SongServices::IsCourseLocked( p );
	} );
}

void SongManager::UpdateBestLists()
{
	UpdateBestLists( false );
}

void SongManager::SortSongsByTitleAndUpdateBestLists()
{
	// The sort must come first: passing true tells UpdateBestLists that m_vpSongs is in title
	// order, and it then skips its own sort.
	SortSongsByTitle();
	UpdateBestLists( true );
}

void SongManager::UpdateBestLists( bool bSongsInTitleOrder )
{
	// What takes part, and its title order, is the same for every profile:
	// made once, then each profile orders its copy by its own plays.
	// The songs keep the library's order, mostly the title order already,
	// which the sort then finds as it is; songs just sorted by title are not
	// checked again, as what is picked from them keeps their (total) order.
	std::vector<Song *> vTitled;
	vTitled.reserve( m_vpSongs.size() );
	for( Song *p: m_vpSongs )
		if( p->GetEffectiveSelectionMode() == SHOW_ALWAYS && !SongServices::IsSongLocked( p ) )
			vTitled.push_back( p );
	if( !bSongsInTitleOrder )
		SongUtil::SortSongPointerArrayByTitle( vTitled );
	// One list per course type, sorted by name. Each starts out empty, which matters because
	// GetCoursesOfType appends.
	std::vector<Course *> avNamed[NUM_COURSE_TYPES];
	for( int ct = 0; ct < NUM_COURSE_TYPES; ++ct )
	{
		GetCoursesOfType( (CourseType) ct, avNamed[ct], PREFSMAN->m_bAutogenGroupCourses );
		CourseUtil::SortCoursePointerArrayByName( avNamed[ct] );
	}

	for( int slot = 0; slot < NUM_PROFILE_SLOTS; ++slot )
	{
		std::vector<Song *> &v = m_vpBestSongs[slot];
		v = vTitled;
		SongUtil::SortSongPointerArrayByNumPlays( v, (ProfileSlot) slot, true );
		// Each profile slot gets the same course lists in name order; unlike the songs, they are
		// not ordered by plays here.
		for( int ct = 0; ct < NUM_COURSE_TYPES; ++ct )
			m_vpBestCourses[slot][ct] = avNamed[ct];
	}
}

// Copies the library's lists and shuffles the copies, leaving m_vpSongs and m_vpCourses in their
// order. Songs or courses added later are not picked by GetRandomSong or GetRandomCourse until
// this has run again.
void SongManager::ReshuffleLists()
{
	m_vpShuffledSongs = m_vpSongs;
	m_vpShuffledCourses = m_vpCourses;
	auto rnd = []( ptrdiff_t n ) { return (ptrdiff_t) (rand() % n); };
	// Walks from the end and swaps each item with one at or before its own place: 4 songs draw
	// from 4, then 3, then 2 positions. The index is signed so that an empty list starts at -1 and
	// skips the loop; an unsigned size would wrap to a huge number.
	for( ptrdiff_t i = (ptrdiff_t) m_vpShuffledSongs.size() - 1; i > 0; --i )
		std::swap( m_vpShuffledSongs[i], m_vpShuffledSongs[rnd( i + 1 )] );
	for( ptrdiff_t i = (ptrdiff_t) m_vpShuffledCourses.size() - 1; i > 0; --i )
		std::swap( m_vpShuffledCourses[i], m_vpShuffledCourses[rnd( i + 1 )] );
}

void SongManager::SortSongsByTitle()
{
	SongUtil::SortSongPointerArrayByTitle( m_vpSongs );
}

void SongManager::UpdateRankingCourses()
{
	CStdString sList;
	SongServices::GetMetric( "ScreenRanking", "CoursesToShow", sList );
	std::vector<CStdString> asNames;
	SplitString( sList, ",", asNames );
	for( Course *p: m_vpCourses )
	{
		// Key 1 is for courses whose file path is in the metric's comma-separated list, whatever
		// their length. The others get 2 with up to 7 entries and 3 from 8 on. The key is set anew
		// on each run, so a course no longer listed loses its 1.
		p->m_iRankingSortKey = p->m_vEntries.size() > 7 ? 3 : 2;
		for( const CStdString &s: asNames )
			if( s.CompareNoCase( p->m_sFilePath ) == 0 )
				p->m_iRankingSortKey = 1;
	}
}

void SongManager::RefreshNonFixedCourses()
{
	for( Course *p: m_vpCourses )
		p->ClearTrailCacheIfNotFixed();
}

// The group's "extra1.crs" or "extra2.crs": its first entry's song, chart
// and modifiers; false when the file or its first entry gives none.
static bool GetExtraStageInfoFromCourse( bool bExtra2, const CStdString &sGroup, Song *&pSongOut, Steps *&pStepsOut,
	ExtraStageOptions &optionsOut )
{
	const CStdString sPath = "/" + (SONGS_DIR + sGroup) + "/" + (bExtra2 ? "extra2" : "extra1") + ".crs";
	if( !DoesFileExist( sPath ) )
		return false;
	Course course;
	// Read as a card course would be: a bad file here only warns.
	course.LoadFromCRSFile( sPath, true );
	if( course.m_vEntries.empty() )
		return false;
	const Trail *pTrail = course.GetTrail( SongServices::GetCurrentStepsType(), COURSE_DIFFICULTY_REGULAR );
	if( pTrail == nullptr || pTrail->m_vEntries.empty() )
		return false;
	// The entry belongs to a trail of the local course, which is destroyed on return. The values
	// the caller needs are therefore copied out here.
	const TrailEntry &e = pTrail->m_vEntries[0];
	pSongOut = e.m_pSong;
	pStepsOut = e.m_pSteps;
	optionsOut.bApplyModifiers = true;
	optionsOut.sModifiers = e.m_sModifiers;
	return true;
}

// Looks first for a course file in the group's folder, then falls back on the songs named in the
// theme. The outputs are reset at the start, so a caller that gets false finds null pointers and
// default options unless a course file supplied values.
bool SongManager::GetExtraStageInfo( bool bExtra2, Song *&pSongOut, Steps *&pStepsOut, ExtraStageOptions &optionsOut )
{
	optionsOut = ExtraStageOptions();
	pSongOut = nullptr;
	pStepsOut = nullptr;

	CStdString sGroup = SongServices::GetPreferredSongGroup();
	// "All music" is not a folder, so the current song's group stands in for it. If there is no
	// current song, a random one is made current, a change that remains after this call.
	// GetRandomSong may return null, which leads to the empty group handled below.
	if( sGroup == GROUP_ALL_MUSIC )
	{
		if( SongServices::GetCurrentSong() == nullptr )
		{
			Warn( "GetExtraStageInfo() called in GROUP_ALL_MUSIC, but GAMESTATE->m_pCurSong == NULL" );
			SongServices::SetCurrentSong( GetRandomSong() );
		}
		const Song *pCur = SongServices::GetCurrentSong();
		sGroup = pCur ? pCur->m_sGroupName : CStdString();
	}
	// No group follows from the library and the game state (no song to
	// pick at all): no extra stage, rather than a stopped program.
	if( sGroup.empty() )
	{
		const Song *pCur = SongServices::GetCurrentSong();
		Warn( ssprintf( "%p '%s' '%s'", (const void *) pCur,
			pCur ? pCur->GetSongDir().c_str() : "", pCur ? pCur->m_sGroupName.c_str() : "" ) );
		return false;
	}

	if( GetExtraStageInfoFromCourse( bExtra2, sGroup, pSongOut, pStepsOut, optionsOut ) )
		return true;

	// Both extra stages' songs and charts are looked up, whichever is asked
	// for: the theme names all four.
	const StepsType st = SongServices::GetCurrentStepsType();
	Song *apSong[2];
	Steps *apSteps[2];
	CStdString asSong[2], asSteps[2];
	for( int i = 0; i < 2; ++i )
	{
		SongServices::GetMetric( "Preferences", i ? "ExtraStage2Song" : "ExtraStageSong", asSong[i] );
		SongServices::GetMetric( "Preferences", i ? "ExtraStage2Steps" : "ExtraStageSteps", asSteps[i] );
		apSong[i] = FindSong( asSong[i] );
		// A song that was not found gives a null chart instead of a call through a null pointer.
		// The chart must exist for the current steps type in the difficulty the theme names.
		apSteps[i] = apSong[i] ? apSong[i]->GetStepsByDifficulty( st, StringToDifficulty( asSteps[i] ) ) : nullptr;
	}
	// The songs and charts are the theme's choice, not the program's: one
	// missing means no extra stage, warned, not a failed assertion.
	for( int i = 0; i < 2; ++i )
		if( apSong[i] == nullptr || apSteps[i] == nullptr )
		{
			Warn( ssprintf( "pExtra2Song && pExtra1Song && pExtra2Notes && pExtra1Notes: the theme's extra stage %d \"%s\" (%s) is missing; no extra stage.",
				i + 1, asSong[i].c_str(), asSteps[i].c_str() ) );
			return false;
		}
	// The bool serves as the index: false is 0, the first extra stage, and true is 1, the second.
	pSongOut = apSong[bExtra2];
	pStepsOut = apSteps[bExtra2];

	CStdString sLife;
	SongServices::GetMetric( "Preferences", bExtra2 ? "ExtraStage2Life" : "ExtraStageLife", sLife );
	enum { NORMAL = 0, NO_RECOVER = 1, SUDDEN_DEATH = 2 };
	// "none" and "normal" mean the same for both stages; any other text falls to a default that
	// depends on the stage. For the first, anything but "suddendeath" gives NO_RECOVER; for the
	// second, anything but "norecover" gives SUDDEN_DEATH. A missing metric leaves sLife empty, so
	// the second stage then gets 2.
	if( sLife == "none" )
		optionsOut.iDrainType = -1;
	else if( sLife == "normal" )
		optionsOut.iDrainType = NORMAL;
	else if( !bExtra2 )
		optionsOut.iDrainType = sLife == "suddendeath" ? SUDDEN_DEATH : NO_RECOVER;
	else
		optionsOut.iDrainType = sLife == "norecover" ? NO_RECOVER : SUDDEN_DEATH;
	return true;
}
