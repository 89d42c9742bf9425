#include "core/global.h"
#include "songs/SongManager.h"
#include "display/RageTextureManager.h"
#include "arch/LoadingWindow/LoadingWindow.h"
#include "charts/Steps.h"
#include "config/MsdFile.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageThreads.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "files/RageFileManager.h"
#include "songs/BannerCache.h"
#include "songs/Song.h"
#include "songs/SongCacheIndex.h"
#include "songs/SongServices.h"
#include "songs/SongUtil.h"
#include "songs/StepsKey.h"
#include "songs/formats/NotesLoaderJX.h"
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

SongManager *SONGMAN = nullptr;

const char *const SONGS_DIR = "Songs/";
const char *const COURSES_DIR = "Courses/";
const char *const EDITS_SUBDIR = "Edits/";
const char *const GROUP_ALL_MUSIC = "--ALL MUSIC--";

static const int MAX_EDITS_PER_PROFILE = 200;
static const int MAX_EDIT_SIZE_BYTES = 30 * 1024;

static void Trace( const char *fmt, ... ) PRINTF( 1, 2 );
static void Trace( const char *fmt, ... )
{
	if( LOG == nullptr )
		return;
	va_list va;
	va_start( va, fmt );
	const CStdString s = vssprintf( fmt, va );
	va_end( va );
	LOG->Trace( "%s", s.c_str() );
}

static void SortNoCase( std::vector<CStdString> &v )
{
	std::stable_sort( v.begin(), v.end(), []( const CStdString &a, const CStdString &b ) { return a.CompareNoCase( b ) < 0; } );
}

static CStdString WithSlash( CStdString s )
{
	if( s.empty() || s[s.size() - 1] != '/' )
		s += '/';
	return s;
}

static void Show( LoadingWindow *ld, const CStdString &sText, bool bPaint = true )
{
	if( ld == nullptr )
		return;
	ld->SetText( sText );
	if( bPaint )
		ld->Paint();
}

SongManager::SongManager()
{
	const unsigned iCores = std::thread::hardware_concurrency();
	m_iLoadThreads = std::max( 1, std::min( 8, (int) iCores ) );
	LoadGroupColorMetrics();
	SongLibrary::SetLibrary( this );
}

SongManager::~SongManager()
{
	if( &SongLibrary::Get() == this )
		SongLibrary::SetLibrary( nullptr );
	FreeCourses();
	FreeSongs();
	for( Course *p: m_vpOldPlayerCourses )
		delete p;
}

void SongManager::SetLoadThreads( int iThreads )
{
	m_iLoadThreads = std::max( 1, iThreads );
}

void SongManager::InitAll( LoadingWindow *ld )
{
	InitSongsFromDisk( ld );
	InitCoursesFromDisk( ld );
	CreateAutogenCourses();
}

// The cache indexes are written once, when a load of songs or courses is over.
namespace
{
struct HeldIndexWrites
{
	HeldIndexWrites()
	{
		if( SONGINDEX ) SONGINDEX->HoldWrites();
		if( BANNERCACHE ) BANNERCACHE->HoldWrites();
	}
	~HeldIndexWrites()
	{
		if( BANNERCACHE ) BANNERCACHE->ReleaseWrites();
		if( SONGINDEX ) SONGINDEX->ReleaseWrites();
	}
};
}

void SongManager::InitSongsFromDisk( LoadingWindow *ld )
{
	RageTimer tm;
	{
		HeldIndexWrites hold;
		LoadSongDir( CStdString( "/" ) + SONGS_DIR, ld );
	}
	m_vpSongs.insert( m_vpSongs.end(), m_vpDiskSongs.begin(), m_vpDiskSongs.end() );
	Trace( "Found %d songs in %f seconds.", (int) m_vpSongs.size(), tm.GetDeltaTime() );
}

// Song folder loads in library order, run ahead on worker threads while
// the library is still being planned. Loads whose cache file names are
// equal run in library order, one after the other, so the cache collision
// rule decides as it would one by one; the include files' loads run on the
// main thread, in their place.
namespace
{
struct FolderLoad
{
	CStdString sDir;
	bool bInclude = false;
	int iPrev = -1; // the previous load with the same cache file name
	bool bClaimed = false;
	bool bDone = false;
	Song *pSong = nullptr; // null when the folder did not load
};

class FolderLoader
{
public:
	// fnFirst runs on the first worker before it takes a load (nothing runs
	// it without workers).
	FolderLoader( int iThreads, std::function<void()> fnFirst ): m_fnFirst( std::move( fnFirst ) )
	{
		if( iThreads <= 1 )
			return;
		m_aThreads.resize( iThreads );
		for( int i = 0; i < iThreads; ++i )
		{
			m_aThreads[i].reset( new RageThread );
			m_aThreads[i]->SetName( ssprintf( "Song loader %d", i + 1 ) );
			m_aThreads[i]->Create( i == 0 ? FirstWorkerStart : WorkerStart, this );
		}
	}
	~FolderLoader()
	{
		{
			std::lock_guard<std::mutex> lock( m_Mutex );
			m_bStop = true;
		}
		m_WorkCond.notify_all();
		for( auto &p: m_aThreads )
			p->Wait();
		for( FolderLoad &l: m_Loads )
			delete l.pSong;
	}

	// Appends loads in library order (main thread); workers may take them at
	// once. Returns the index of the first.
	int Add( std::vector<FolderLoad> &&loads )
	{
		const int iFirst = m_iAdded;
		for( FolderLoad &l: loads )
		{
			// Loads whose folders share a cache file follow one another.
			auto ins = m_mLastOfKey.emplace( SongCacheIndex::GetCacheFileKey( WithSlash( l.sDir ) ), m_iAdded );
			if( !ins.second )
			{
				l.iPrev = ins.first->second;
				ins.first->second = m_iAdded;
			}
			++m_iAdded;
		}
		std::lock_guard<std::mutex> lock( m_Mutex );
		for( FolderLoad &l: loads )
			m_Loads.push_back( std::move( l ) );
		WakeIdleWorkers();
		return iFirst;
	}

	// No more loads come: idle workers may end.
	void AllAdded()
	{
		std::lock_guard<std::mutex> lock( m_Mutex );
		m_bAllAdded = true;
		WakeIdleWorkers();
	}

	const CStdString &Dir( int i ) const { return m_Loads[i].sDir; }

	// The load's song, taken over by the caller (null when it failed).
	// bRun false skips an include load. Called once every load is added.
	Song *Take( int i, bool bRun = true )
	{
		FolderLoad &l = m_Loads[i];
		if( m_aThreads.empty() || l.bInclude )
		{
			// Everything before it is done: the main thread took it.
			if( bRun )
				l.pSong = Load( l.sDir );
			std::lock_guard<std::mutex> lock( m_Mutex );
			l.bClaimed = l.bDone = true;
			WakeIdleWorkers();
		}
		else
		{
			std::unique_lock<std::mutex> lock( m_Mutex );
			m_iAwaited = i;
			m_DoneCond.wait( lock, [&] { return l.bDone; } );
			m_iAwaited = -1;
		}
		Song *p = l.pSong;
		l.pSong = nullptr;
		return p;
	}

private:
	static Song *Load( const CStdString &sDir )
	{
		Song *p = new Song;
		if( p->LoadFromSongDir( sDir ) )
			return p;
		delete p;
		return nullptr;
	}

	static int WorkerStart( void *p )
	{
		static_cast<FolderLoader *>( p )->Work();
		return 0;
	}
	static int FirstWorkerStart( void *p )
	{
		FolderLoader &loader = *static_cast<FolderLoader *>( p );
		if( loader.m_fnFirst )
			loader.m_fnFirst();
		loader.Work();
		return 0;
	}

	bool Ready( const FolderLoad &l ) const
	{
		return !l.bClaimed && !l.bInclude && (l.iPrev < 0 || m_Loads[l.iPrev].bDone);
	}

	void Work()
	{
		std::unique_lock<std::mutex> lock( m_Mutex );
		while( !m_bStop )
		{
			while( m_iFirstOpen < m_Loads.size() && (m_Loads[m_iFirstOpen].bClaimed || m_Loads[m_iFirstOpen].bInclude) )
				++m_iFirstOpen;
			if( m_iFirstOpen == m_Loads.size() && m_bAllAdded )
				return;
			size_t i = m_iFirstOpen;
			while( i < m_Loads.size() && !Ready( m_Loads[i] ) )
				++i;
			if( i == m_Loads.size() )
			{
				++m_iIdleWorkers;
				m_WorkCond.wait( lock );
				--m_iIdleWorkers;
				continue;
			}
			// Loads added later do not move this one (a deque).
			FolderLoad &l = m_Loads[i];
			l.bClaimed = true;
			lock.unlock();
			Song *pSong = Load( l.sDir );
			lock.lock();
			l.pSong = pSong;
			l.bDone = true;
			if( m_iAwaited == (int) i )
				m_DoneCond.notify_one();
			WakeIdleWorkers();
		}
	}

	// New loads, or a load just done that a waiting load of the same cache
	// name waited for.  Called with the lock held.
	void WakeIdleWorkers()
	{
		if( m_iIdleWorkers > 0 )
			m_WorkCond.notify_all();
	}

	std::function<void()> m_fnFirst;
	std::deque<FolderLoad> m_Loads;
	// Main thread only: the loads added, the last of each cache file name.
	int m_iAdded = 0;
	std::unordered_map<unsigned, int> m_mLastOfKey;
	std::vector<std::unique_ptr<RageThread>> m_aThreads;
	std::mutex m_Mutex;
	std::condition_variable m_WorkCond; // idle workers wait for loads to become ready
	std::condition_variable m_DoneCond; // the main thread waits for m_iAwaited
	int m_iIdleWorkers = 0;
	int m_iAwaited = -1;
	size_t m_iFirstOpen = 0;
	bool m_bAllAdded = false;
	bool m_bStop = false;
};

// The folder an include file names; "" when it names none.
CStdString ReadInclude( const CStdString &sPath )
{
	MsdFile msd;
	if( !msd.ReadFile( sPath ) || msd.GetNumValues() == 0 )
		return CStdString();
	return msd.GetParam( 0, 1 );
}

struct GroupPlan
{
	CStdString sName;
	int iFirst = 0, iSongs = 0;  // its song folders' loads
	int iFirstInclude = 0, iIncludes = 0;
	bool bMusic = false; // music files lie in the group folder itself
	// Warnings for include files naming no song folder: only a group that
	// registers has its include files read.
	std::vector<CStdString> asBadIncludes;
};
}

void SongManager::LoadSongDir( CStdString sDir, LoadingWindow *ld )
{
	sDir = WithSlash( sDir );

	std::vector<CStdString> asGroups;
	GetDirListing( sDir + "*", asGroups, true, false );
	SortNoCase( asGroups );

	// Every folder to load, in library order; the workers start on each
	// group's folders as soon as it is planned. The first reads the cache
	// folder's listing (a file per song) meanwhile, which every load needs.
	FolderLoader loader( m_iLoadThreads, [] { IsAFile( SongCacheIndex::GetCacheFilePath( "Songs", CStdString() ) ); } );
	std::vector<GroupPlan> plans;
	for( const CStdString &sGroup: asGroups )
	{
		const CStdString sGroupDir = sDir + sGroup;
		std::vector<CStdString> asMusic;
		for( const char *szMask: { "/*.mp3", "/*.ogg", "/*.wav" } )
			GetDirListing( sGroupDir + szMask, asMusic, false, false );
		GroupPlan plan;
		plan.sName = sGroup;
		// The program stops at this group's turn, once the groups before it
		// have loaded; nothing after it is planned.
		if( !asMusic.empty() )
		{
			plan.bMusic = true;
			plans.push_back( plan );
			break;
		}
		std::vector<CStdString> asSongDirs;
		GetDirListing( sGroupDir + "/*", asSongDirs, true, true );
		SortNoCase( asSongDirs );
		std::vector<FolderLoad> loads( asSongDirs.size() );
		for( size_t i = 0; i < asSongDirs.size(); ++i )
			loads[i].sDir = asSongDirs[i];
		plan.iSongs = (int) loads.size();
		plan.iFirst = loader.Add( std::move( loads ) );

		std::vector<CStdString> asIncludes;
		GetDirListing( sGroupDir + "/*.include", asIncludes, false, false );
		SortNoCase( asIncludes );
		std::vector<FolderLoad> includes;
		for( const CStdString &s: asIncludes )
		{
			const CStdString sLinked = ReadInclude( sGroupDir + "/" + s );
			if( sLinked.empty() )
				continue;
			// The file is the user's: a path that is no song folder of a
			// group is not handed to the song loader.
			if( !Song::IsSongDirInGroup( sLinked ) || !IsADirectory( sLinked ) )
			{
				plan.asBadIncludes.push_back( ssprintf( "The include file \"%s/%s\" names \"%s\", which is not a song folder in a group; it is skipped.",
					sGroupDir.c_str(), s.c_str(), sLinked.c_str() ) );
				continue;
			}
			includes.emplace_back();
			includes.back().sDir = sLinked;
			includes.back().bInclude = true;
		}
		plan.iIncludes = (int) includes.size();
		plan.iFirstInclude = loader.Add( std::move( includes ) );
		plans.push_back( plan );
	}
	loader.AllAdded();

	for( const GroupPlan &plan: plans )
	{
		const CStdString sGroupDir = sDir + plan.sName;
		if( plan.bMusic )
			RageFatalError( "The folder '%s' contains music files.\n\n"
				"This means that you have a music outside of a song folder.\n"
				"All song folders must reside in a group folder.  For example, 'Songs/DDR 4th Mix/B4U'.\n"
				"See the Trevalion readme for more info.", sGroupDir.c_str() );
		Trace( "Attempting to load %i songs from \"%s\"", plan.iSongs, sGroupDir.c_str() );
		int iLoaded = 0;
		for( int i = plan.iFirst; i < plan.iFirst + plan.iSongs; ++i )
		{
			if( ld != nullptr )
			{
				CStdString sSongDir = loader.Dir( i );
				if( !sSongDir.empty() && sSongDir[sSongDir.size() - 1] == '/' )
					sSongDir.erase( sSongDir.size() - 1 );
				Show( ld, ssprintf( "Loading songs...\n%s\n%s", Basename( sGroupDir ).c_str(), Basename( sSongDir ).c_str() ) );
			}
			if( Song *pSong = loader.Take( i ) )
			{
				m_vpDiskSongs.push_back( pSong );
				++iLoaded;
			}
		}
		Trace( "Loaded %i songs from \"%s\"", iLoaded, sGroupDir.c_str() );

		// A group is only a group once one of its songs loaded.
		const bool bRegistered = iLoaded > 0;
		if( bRegistered )
		{
			AddSongGroup( sDir, plan.sName );
			const CStdString sBanner = GetSongGroupBannerPath( plan.sName );
			if( BANNERCACHE && !sBanner.empty() )
				BANNERCACHE->CacheBanner( sBanner );
		}
		if( bRegistered && LOG )
			for( const CStdString &sWarning: plan.asBadIncludes )
				LOG->Warn( "%s", sWarning.c_str() );
		for( int i = plan.iFirstInclude; i < plan.iFirstInclude + plan.iIncludes; ++i )
		{
			Song *pSong = loader.Take( i, bRegistered );
			if( pSong == nullptr )
				continue;
			// The linked song shows in this group too, without charts of its own.
			while( !pSong->GetAllSteps().empty() )
				pSong->DeleteSteps( pSong->GetAllSteps()[0] );
			for( int bl = 0; bl < NUM_BackgroundLayer; ++bl )
				pSong->GetBackgroundChanges( (BackgroundLayer) bl ).clear();
			pSong->m_sGroupName = plan.sName;
			m_vpDiskSongs.push_back( pSong );
		}
	}
}

void SongManager::AddSongGroup( const CStdString &sDir, const CStdString &sGroup )
{
	if( std::find( m_vsSongGroupNames.begin(), m_vsSongGroupNames.end(), sGroup ) != m_vsSongGroupNames.end() )
		return;

	CStdString sBanner;
	std::vector<CStdString> asFound;
	for( const char *szExt: { "png", "jpg", "gif", "bmp" } )
		GetDirListing( sDir + sGroup + "/*." + szExt, asFound, false, false );
	if( !asFound.empty() )
		sBanner = sDir + sGroup + "/" + asFound[0];
	else
	{
		for( const char *szExt: { "png", "jpg", "gif", "bmp" } )
			GetDirListing( sDir + sGroup + "." + szExt, asFound, false, false );
		if( !asFound.empty() )
			sBanner = sDir + asFound[0];
	}
	Trace( "Group banner for '%s' is '%s'.", sGroup.c_str(), sBanner.empty() ? "(none)" : sBanner.c_str() );
	m_vsSongGroupNames.push_back( sGroup );
	m_vsSongGroupBannerPaths.push_back( sBanner );
}

void SongManager::RemoveSongGroup( const CStdString &sGroup )
{
	for( size_t i = 0; i < m_vsSongGroupNames.size(); ++i )
		if( m_vsSongGroupNames[i] == sGroup )
		{
			m_vsSongGroupNames.erase( m_vsSongGroupNames.begin() + i );
			m_vsSongGroupBannerPaths.erase( m_vsSongGroupBannerPaths.begin() + i );
			return;
		}
}

void SongManager::LoadCourseFile( const CStdString &sPath, const CStdString &sGroupShown, LoadingWindow *ld )
{
	Show( ld, ssprintf( "Loading courses...\n%s\n%s", sGroupShown.c_str(), Basename( sPath ).c_str() ) );
	Course *pCourse = new Course;
	pCourse->LoadFromCRSFile( sPath, false );
	m_vpCourses.push_back( pCourse );
}

void SongManager::InitCoursesFromDisk( LoadingWindow *ld )
{
	if( LOG )
		LOG->Info( "Loading courses." );
	m_vsCourseGroupNames.clear();
	HeldIndexWrites hold;

	std::vector<CStdString> asTop;
	const CStdString sCourses = CStdString( "/" ) + COURSES_DIR;
	GetDirListing( sCourses + "*.crs", asTop, false, true );
	for( const CStdString &s: asTop )
		LoadCourseFile( s, "Courses", ld );
	if( !asTop.empty() )
		m_vsCourseGroupNames.push_back( CStdString() );

	GetDirListing( sCourses + "*", m_vsCourseGroupNames, true, false );
	SortNoCase( m_vsCourseGroupNames );
	for( const CStdString &sGroup: m_vsCourseGroupNames )
	{
		if( sGroup.empty() )
			continue;
		std::vector<CStdString> asFiles;
		GetDirListing( sCourses + sGroup + "/*.crs", asFiles, false, true );
		SortNoCase( asFiles );
		for( const CStdString &s: asFiles )
			LoadCourseFile( s, Basename( sGroup ), ld );
	}
}

void SongManager::CreateAutogenCourses()
{
	for( const CStdString &sGroup: m_vsSongGroupNames )
	{
		Course *pEndless = new Course;
		pEndless->AutogenEndlessFromGroup( sGroup, DIFFICULTY_MEDIUM );
		m_vpCourses.push_back( pEndless );
		Course *pNonstop = new Course;
		pNonstop->AutogenNonstopFromGroup( sGroup, DIFFICULTY_MEDIUM );
		m_vpCourses.push_back( pNonstop );
	}
	Course *pAll = new Course;
	pAll->AutogenEndlessFromGroup( CStdString(), DIFFICULTY_MEDIUM );
	m_vpCourses.push_back( pAll );

	std::vector<Song *> apSongs = m_vpSongs;
	SongUtil::SortSongPointerArrayByDisplayArtist( apSongs );
	size_t iRunStart = 0;
	for( size_t i = 1; i <= apSongs.size(); ++i )
	{
		if( i < apSongs.size() && apSongs[i]->GetDisplayArtist().CompareNoCase( apSongs[iRunStart]->GetDisplayArtist() ) == 0 )
			continue;
		const Song *pFirst = apSongs[iRunStart];
		const CStdString sArtist = pFirst->GetDisplayArtist(), sTranslit = pFirst->GetTranslitArtist();
		if( i - iRunStart >= 3 && !sTranslit.empty() && sTranslit.CompareNoCase( "Unknown artist" ) != 0 &&
			sArtist.CompareNoCase( "Unknown artist" ) != 0 )
		{
			Course *p = new Course;
			p->AutogenOniFromArtist( sArtist, sTranslit,
				std::vector<Song *>( apSongs.begin() + iRunStart, apSongs.begin() + i ), DIFFICULTY_HARD );
			m_vpCourses.push_back( p );
		}
		iRunStart = i;
	}
}

namespace
{
// Songs and courses taken out of the lists, freed on a thread of their own
// while the next load runs: at 50 000 songs freeing them takes longer than
// a rescan's own serial work.
struct OldLibrary
{
	std::vector<Song *> apSongs;
	std::vector<Course *> apCourses;
	RageThread thread;

	void FreeInBackground()
	{
		thread.SetName( "Song freer" );
		thread.Create( []( void *p ) {
			OldLibrary &old = *static_cast<OldLibrary *>( p );
			for( Song *pSong: old.apSongs )
				delete pSong;
			for( Course *pCourse: old.apCourses )
				delete pCourse;
			return 0;
		}, this );
	}
};
}

void SongManager::Reload( LoadingWindow *ld )
{
	FILEMAN->FlushDirCache();
	Show( ld, "Reloading ...", false );
	SongServices::SaveMachineProfile();
	// Nothing asks for the old songs' charts from here on: the chart-key
	// cache forgets them before any of their addresses can be reused.
	StepsKey::ClearCache();
	OldLibrary old;
	TakeSongs( old.apSongs );
	TakeCourses( old.apCourses );
	old.FreeInBackground();

	const bool bOldFastLoad = PREFSMAN->m_bFastLoad;
	PREFSMAN->m_bFastLoad.Set( false );
	InitAll( ld );
	old.thread.Wait();
	StepsKey::ClearCache();
	SongServices::LoadMachineProfile();
	PREFSMAN->m_bFastLoad.Set( bOldFastLoad );
}

void SongManager::FreeSongs()
{
	std::vector<Song *> apSongs;
	TakeSongs( apSongs );
	for( Song *p: apSongs )
		delete p;
	StepsKey::ClearCache();
}

void SongManager::TakeSongs( std::vector<Song *> &apOut )
{
	Trace( "SongManager::FreeSongs" );
	m_vsSongGroupNames.clear();
	m_vsSongGroupBannerPaths.clear();
	m_vsPlayerSongGroups.clear();
	apOut.insert( apOut.end(), m_vpPlayerSongs.begin(), m_vpPlayerSongs.end() );
	m_vpPlayerSongs.clear();
	apOut.insert( apOut.end(), m_vpDiskSongs.begin(), m_vpDiskSongs.end() );
	m_vpDiskSongs.clear();
	m_vpSongs.clear();
	ForgetSongsOfGroup();
	for( auto &v: m_vpBestSongs )
		v.clear();
	m_vpShuffledSongs.clear();
}

void SongManager::FreeCourses()
{
	std::vector<Course *> apCourses;
	TakeCourses( apCourses );
	for( Course *p: apCourses )
		delete p;
}

void SongManager::TakeCourses( std::vector<Course *> &apOut )
{
	apOut.insert( apOut.end(), m_vpCourses.begin(), m_vpCourses.end() );
	m_vpCourses.clear();
	for( auto &slot: m_vpBestCourses )
		for( auto &v: slot )
			v.clear();
	m_vpShuffledCourses.clear();
	m_vsCourseGroupNames.clear();
	m_vsPlayerCourseGroups.clear();
}

void SongManager::RegenerateAutogenSteps()
{
	for( Song *p: m_vpSongs )
	{
		p->RemoveAutoGenNotes();
		p->AddAutoGenNotes();
	}
}

void SongManager::CompressAllSteps()
{
	// Read first: a chart changed while this runs is packed next time.
	const uint64_t iChanges = Steps::GetNotesChangeCount();
	if( iChanges == m_iNotesChangesCompressed )
		return;
	m_iNotesChangesCompressed = iChanges;
	for( Song *p: m_vpSongs )
		for( Steps *pSteps: p->GetAllSteps() )
			pSteps->Compress();
}

void SongManager::FreeStepsLoadedFromProfile( ProfileSlot slot )
{
	for( Song *p: m_vpSongs )
		p->FreeAllLoadedFromProfile( slot );
	StepsKey::ClearCache();
}

int SongManager::CountStepsLoadedFromProfiles() const
{
	int iCount = 0;
	for( const Song *p: m_vpSongs )
		for( const Steps *pSteps: p->GetAllSteps() )
			if( pSteps->GetLoadedFromProfileSlot() != PROFILE_SLOT_INVALID )
				++iCount;
	return iCount;
}

void SongManager::LoadEditsFromProfileDir( const CStdString &sProfileDir, ProfileSlot slot )
{
	std::vector<CStdString> asFiles;
	GetDirListing( sProfileDir + EDITS_SUBDIR + "*.edit", asFiles, false, true );

	int iLoaded = 0;
	for( const Song *p: m_vpSongs )
		iLoaded += p->GetNumStepsLoadedFromProfile( slot );
	const int iToLoad = std::max( 0, std::min( (int) asFiles.size(), MAX_EDITS_PER_PROFILE - iLoaded ) );
	for( int i = 0; i < iToLoad; ++i )
	{
		const CStdString &sPath = asFiles[i];
		if( FILEMAN->GetFileSizeInBytes( sPath ) > MAX_EDIT_SIZE_BYTES )
		{
			if( LOG )
				LOG->Warn( "The file '%s' is unreasonably large.  It won't be loaded.", sPath.c_str() );
			continue;
		}
		JXLoader::LoadEdit( sPath, slot, m_vpSongs );
	}
}

void SongManager::PreloadSongImages()
{
	if( TEXTUREMAN == nullptr || PREFSMAN == nullptr || PREFSMAN->m_BannerCache.Get() != PrefsManager::BNCACHE_FULL )
		return;

	std::vector<CStdString> asBanners;
	for( const Song *pSong: m_vpSongs )
		if( pSong->HasBanner() )
			asBanners.push_back( pSong->GetBannerPath() );
	std::vector<Course *> apCourses;
	GetAllCourses( apCourses, false );
	for( const Course *pCourse: apCourses )
		if( pCourse->HasBanner() )
			asBanners.push_back( pCourse->m_sBannerFile );

	for( const CStdString &sBanner: asBanners )
	{
		// The banner hints sprites load song banners with.
		RageTextureID id( sBanner );
		id.iColorDepth = 32;
		id.bColorKey = true;
		// Permanent even when something loaded it before.
		TEXTUREMAN->PermanentTexture( id );
	}
}
