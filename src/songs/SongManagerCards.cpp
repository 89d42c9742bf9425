// Players' songs and courses from the profile folders of their memory cards.
#include "core/global.h"
#include "songs/SongManager.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "files/RageFileManager.h"
#include "songs/Song.h"
#include "songs/SongServices.h"
#include <algorithm>

// Names that differ only in case compare as equal, and the stable sort leaves them in the order
// the listing gave them. The loaders below depend on this order: it decides which songs come
// before a limit is hit and which of two courses with the same title is kept.
static void SortNoCase( std::vector<CStdString> &v )
{
	std::stable_sort( v.begin(), v.end(), []( const CStdString &a, const CStdString &b ) { return a.CompareNoCase( b ) < 0; } );
}

static ProfileSlot SlotOf( PlayerNumber pn )
{
	return pn == PLAYER_1 ? PROFILE_SLOT_PLAYER_1 : PROFILE_SLOT_PLAYER_2;
}

// Joins the profile folder and a subfolder with one slash between them: "Card" and "Card/" both
// give "Card/" plus szSub. The callers test IsPersistentProfile first, because an empty profile
// folder would turn into a path starting at "/".
static CStdString CardFolder( PlayerNumber pn, const char *szSub )
{
	CStdString sDir = SongServices::GetProfileDir( SlotOf( pn ) );
	if( sDir.empty() || sDir[sDir.size() - 1] != '/' )
		sDir += '/';
	return sDir + szSub;
}

CStdString SongManager::GetPlayerGroupName( PlayerNumber pn )
{
	// An empty name falls back to the player's number counted from one, so the enum value 0 gives
	// "Player 1". Slashes of both kinds then become underscores: "A/B" ends up as "A_B".
	CStdString sName = SongServices::GetPlayerName( pn );
	if( sName.empty() )
		sName = ssprintf( "Player %d", (int) pn + 1 );
	// The name comes from the card: it must not steer a path built from it.
	sName.Replace( "/", "_" );
	sName.Replace( "\\", "_" );
	return sName;
}

// Loads the songs on one player's card into the library, under a group named after the player.
// Nothing here removes songs from an earlier load; FreeAllLoadedPlayerSongs does that, so it
// belongs before a second load of the same card.
void SongManager::LoadPlayerSongs( PlayerNumber pn )
{
	ASSERT( pn == PLAYER_1 || pn == PLAYER_2 );
	if( !SongServices::IsPersistentProfile( SlotOf( pn ) ) || !PREFSMAN->m_bSongEdits )
		return;
	if( LOG )
		LOG->Trace( "SongManager::LoadPlayerSongs( %i )", (int) pn );

	const CStdString sRoot = CardFolder( pn, SONGS_DIR );
	const CStdString sGroup = GetPlayerGroupName( pn ) + "'s Songs";

	CStdString sRootNoSlash = sRoot;
	sRootNoSlash.erase( sRootNoSlash.size() - 1 );
	std::vector<CStdString> asTop, asSub;
	GetDirListing( sRootNoSlash + "/*", asTop, true, true );
	SortNoCase( asTop );
	// The listings of all top folders gather in the one asSub vector, and the sort that follows
	// therefore orders them by full path.
	for( const CStdString &s: asTop )
		GetDirListing( s + "/*", asSub, true, true );
	SortNoCase( asSub );

	// Folders at both depths are tried as songs, since nothing here tells a song folder from a
	// folder that groups songs. The deeper ones go first, so they are the first to use up the time
	// and count limits. A candidate that does not load is dropped in the loop below.
	std::vector<CStdString> asCandidates = asSub;
	asCandidates.insert( asCandidates.end(), asTop.begin(), asTop.end() );
	if( LOG )
		LOG->Trace( "Attempting to load %i songs and %i subdirectory songs from \"%s\"", (int) asTop.size(),
			(int) asSub.size(), sRoot.c_str() );

	const int iMax = PREFSMAN->m_iCustomsLoadMax;
	const float fTimeout = PREFSMAN->m_fCustomsLoadTimeout;
	RageTimer tm;
	int iLoaded = 0;
	for( const CStdString &sCandidate: asCandidates )
	{
		// The time is checked between songs, so a slow song is finished before the limit takes
		// effect. What was loaded up to then stays in the library.
		const float fSeconds = tm.Ago();
		if( fSeconds > fTimeout )
		{
			if( LOG )
				LOG->Warn( "Loading interrupted after %i songs. Timer reached %f, with a %f second limit.", iLoaded, fSeconds, fTimeout );
			break;
		}
		// A maximum of zero or less means no limit. Failed candidates do not count: with a maximum
		// of 2 and the results good, bad, good, the loop stops before the fourth candidate.
		if( iMax > 0 && iLoaded >= iMax )
		{
			if( LOG )
				LOG->Warn( "Loading interrupted. Limit of %i songs was reached, after %f seconds.", iMax, fSeconds );
			break;
		}
		Song *pSong = new Song;
		if( !pSong->LoadFromCustomSongDir( sCandidate, sGroup, pn ) )
		{
			if( LOG )
				LOG->Warn( "Loading %s from \"%s\" failed", sCandidate.c_str(), sGroup.c_str() );
			delete pSong;
			continue;
		}
		if( LOG )
			LOG->Trace( "Loading custom song '%s'...", pSong->m_sMainTitle.c_str() );
		// The song goes into two lists: m_vpSongs makes it visible to look-ups, and
		// m_vpPlayerSongs marks it for deletion in FreeAllLoadedPlayerSongs.
		m_vpPlayerSongs.push_back( pSong );
		m_vpSongs.push_back( pSong );
		++iLoaded;
	}
	if( LOG )
		LOG->Trace( "%i songs loaded from %s in %f seconds.", iLoaded, sRoot.c_str(), tm.Ago() );

	// The name is noted in m_vsPlayerSongGroups only when this load added the group. A group that
	// was there before, from disk or from another player with the same name, is thus not noted a
	// second time. The test ignores case.
	if( iLoaded > 0 && !DoesSongGroupExist( sGroup ) )
	{
		AddSongGroup( sRoot, sGroup );
		m_vsPlayerSongGroups.push_back( sGroup );
	}
}

void SongManager::LoadPlayerCourses( PlayerNumber pn )
{
	ASSERT( pn == PLAYER_1 || pn == PLAYER_2 );
	if( LOG )
		LOG->Trace( "SongManager::LoadPlayerCourses( %i )", (int) pn );
	if( !SongServices::IsPersistentProfile( SlotOf( pn ) ) || !PREFSMAN->m_bCourseEdits )
		return;

	CStdString sFolder = CardFolder( pn, COURSES_DIR );
	sFolder.erase( sFolder.size() - 1 );
	std::vector<CStdString> asFiles;
	GetDirListing( sFolder + "/*.crs", asFiles, false, true );
	SortNoCase( asFiles );

	CStdString sName = GetPlayerGroupName( pn );
	TrimLeft( sName, "\r\n\t " );
	TrimRight( sName, "\r\n\t " );
	const CStdString sGroup = sName + "'s Courses";

	// The flags must be set on the course before it joins m_vpCourses: m_bFromMemoryCard is what
	// FreeAllLoadedPlayerCourses later selects by.
	for( const CStdString &sFile: asFiles )
	{
		Course *pCourse = new Course;
		// An unreadable card file only warns; it is checked like the rest.
		pCourse->LoadFromCRSFile( sFile, true );
		pCourse->m_sGroup = sGroup;
		pCourse->m_bFromMemoryCard = true;
		pCourse->m_OwnerPlayer = pn;
		// A title already in the library, in any case, is refused. Accepted courses join
		// m_vpCourses at once, so of two card files with the same title the first in sorted order
		// wins. Only nonstop courses pass, with 5 entries at most; 6 are too many.
		if( GetCourseFromName( pCourse->GetDisplayFullTitle() ) != nullptr || pCourse->GetCourseType() != COURSE_TYPE_NONSTOP ||
			pCourse->m_vEntries.size() > 5 )
		{
			delete pCourse;
			continue;
		}
		if( LOG )
			LOG->Trace( "SongManager::LoadPlayerCourses(): Adding custom course \"%s\"", pCourse->GetDisplayFullTitle().c_str() );
		m_vpCourses.push_back( pCourse );
	}

	if( !asFiles.empty() &&
		std::find( m_vsCourseGroupNames.begin(), m_vsCourseGroupNames.end(), sGroup ) == m_vsCourseGroupNames.end() )
	{
		m_vsCourseGroupNames.push_back( sGroup );
		m_vsPlayerCourseGroups.push_back( sGroup );
	}
}

void SongManager::FreeAllLoadedPlayerSongs()
{
	// The groups go with their songs, so repeated loads do not grow the list.
	for( const CStdString &s: m_vsPlayerSongGroups )
		RemoveSongGroup( s );
	m_vsPlayerSongGroups.clear();
	// The groups above are cleared even when there are no player songs to free.
	if( m_vpPlayerSongs.empty() )
		return;
	if( LOG )
		LOG->Trace( "SongManager::FreeAllLoadedPlayerSongs()" );
	for( Song *p: m_vpPlayerSongs )
	{
		// The pointer leaves the shuffled list and the best list of each profile slot before the
		// song is deleted, so that neither GetRandomSong nor GetBestSongs can return a freed song.
		m_vpShuffledSongs.erase( std::remove( m_vpShuffledSongs.begin(), m_vpShuffledSongs.end(), p ), m_vpShuffledSongs.end() );
		for( auto &v: m_vpBestSongs )
			v.erase( std::remove( v.begin(), v.end(), p ), v.end() );
		delete p;
	}
	m_vpPlayerSongs.clear();
	m_vpSongs = m_vpDiskSongs;
	ForgetSongsOfGroup(); // a new song may take a freed one's address
}

// Courses are freed in two steps. This call takes the card courses out of the lists but keeps the
// objects in m_vpOldPlayerCourses, so a pointer still held to one stays valid; the next call
// deletes them. The old batch must therefore be deleted and cleared before the new one is
// collected.
void SongManager::FreeAllLoadedPlayerCourses()
{
	if( LOG )
		LOG->Trace( "SongManager::FreeAllLoadedPlayerCourses()" );
	// The courses freed last time are no longer anyone's current course.
	for( Course *p: m_vpOldPlayerCourses )
		delete p;
	m_vpOldPlayerCourses.clear();

	// Splits the list in one pass and keeps the order of the courses that stay.
	std::vector<Course *> vKeep;
	for( Course *p: m_vpCourses )
		(p->m_bFromMemoryCard ? m_vpOldPlayerCourses : vKeep).push_back( p );
	m_vpCourses.swap( vKeep );
	for( Course *p: m_vpOldPlayerCourses )
	{
		m_vpShuffledCourses.erase( std::remove( m_vpShuffledCourses.begin(), m_vpShuffledCourses.end(), p ), m_vpShuffledCourses.end() );
		for( auto &slot: m_vpBestCourses )
			for( auto &v: slot )
				v.erase( std::remove( v.begin(), v.end(), p ), v.end() );
	}
	for( const CStdString &s: m_vsPlayerCourseGroups )
		m_vsCourseGroupNames.erase( std::remove( m_vsCourseGroupNames.begin(), m_vsCourseGroupNames.end(), s ), m_vsCourseGroupNames.end() );
	m_vsPlayerCourseGroups.clear();
}
