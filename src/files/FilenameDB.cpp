/*
 * Answers questions about paths from cached folder listings, matching names without regard to
 * case. Queries go through Lookup, which tries them under the shared lock, reads a folder the try
 * found uncached, and tries again. The methods that change the cache take the exclusive lock and
 * call Changed, so that pointers remembered by threads and listings still being read are not used
 * afterwards. Listings are spread over shards by the hash of their key, each shard with its own
 * mutex, because several look-ups may add folders at once under the shared lock.
 */
#include "core/global.h"
#include "files/FilenameDB.h"
#include <algorithm>
#include <mutex>
#include <shared_mutex>

bool WildcardMatch( const char *szPattern, const char *szText )
{
	// Greedy with one back-track point: the last "*" seen.
	const char *pStar = nullptr, *pStarText = nullptr;
	while( *szText )
	{
		if( *szPattern == '*' )
		{
			pStar = szPattern++;
			pStarText = szText;
		}
		else if( *szPattern && CStdString::ToLowerASCII( *szPattern ) == CStdString::ToLowerASCII( *szText ) )
		{
			++szPattern;
			++szText;
		}
		else if( pStar )
		{
			// On a mismatch the last star takes one more character and matching resumes after it.
			// "*ab" against "aab" first pairs "a" with the first "a", fails on "b", then restarts
			// at the second "a" and succeeds.
			szPattern = pStar + 1;
			szText = ++pStarText;
		}
		else
			return false;
	}
	// The text is used up, so what remains of the pattern may only be stars, which match nothing.
	while( *szPattern == '*' )
		++szPattern;
	return *szPattern == 0;
}

void SplitPathComponents( const CStdString &sPath, std::vector<CStdString> &asOut )
{
	// Empty pieces are skipped, so "/Songs//a/" gives "Songs" and "a", and "/" gives nothing.
	// Pieces are appended to whatever asOut already holds.
	size_t iStart = 0;
	while( iStart <= sPath.size() )
	{
		size_t iEnd = sPath.find( '/', iStart );
		if( iEnd == CStdString::npos )
			iEnd = sPath.size();
		if( iEnd > iStart )
			asOut.push_back( sPath.substr( iStart, iEnd - iStart ) );
		iStart = iEnd + 1;
	}
}

const FileDBEntry *FileSet::Find( const CStdString &sName ) const
{
	const CStdString sLower = sName.ToLower();
	Iter it;
	// An empty index means the set is small and the ordered set is searched instead. The key
	// carries only the folded name, so the search lands on the first spelling of it.
	if( m_First.empty() )
	{
		FileDBEntry key;
		key.m_sLower = sLower;
		it = m_Files.lower_bound( key );
	}
	else
	{
		auto found = m_First.find( sLower );
		if( found == m_First.end() )
			return nullptr;
		it = found->second;
	}
	// Several entries may share a folded name and stand side by side. The exact spelling wins;
	// failing that, the first of them is returned.
	const FileDBEntry *pFolded = nullptr;
	for( ; it != m_Files.end() && it->m_sLower == sLower; ++it )
	{
		if( it->m_sName == sName )
			return &*it;
		if( pFolded == nullptr )
			pFolded = &*it;
	}
	return pFolded;
}

void FileSet::Indexed( Iter it )
{
	if( m_First.empty() )
	{
		// Below INDEX_FROM entries no index is kept. The insertion that reaches the threshold
		// indexes the whole set, including the entry just added.
		if( m_Files.size() < INDEX_FROM )
			return;
		m_First.reserve( m_Files.size() * 2 );
		// In order, so each name keeps its first entry.
		for( Iter i = m_Files.begin(); i != m_Files.end(); ++i )
			m_First.emplace( i->m_sLower, i );
		return;
	}
	auto ins = m_First.emplace( it->m_sLower, it );
	// The index must point at the first spelling, since Find only walks forward from it: a new
	// entry that sorts earlier takes the place over.
	if( !ins.second && *it < *ins.first->second )
		ins.first->second = it;
}

void FileSet::Reindex( const CStdString &sLower )
{
	if( m_First.empty() )
		return;
	// The indexed iterator may be the one just erased, so it is looked up afresh: the next
	// spelling takes over, or the name leaves the index.
	FileDBEntry key;
	key.m_sLower = sLower;
	const Iter it = m_Files.lower_bound( key );
	if( it != m_Files.end() && it->m_sLower == sLower )
		m_First[sLower] = it;
	else
		m_First.erase( sLower );
}

void FileSet::Insert( const FileDBEntry &e )
{
	// The set would keep an equal entry already there, so it is erased first to let the new size,
	// hash and pointer replace it.
	Erase( e );
	Indexed( m_Files.insert( e ).first );
}

void FileSet::Add( FileDBEntry &&e )
{
	// Unlike Insert, this keeps an equal entry already present and drops the new one.
	auto ins = m_Files.insert( std::move( e ) );
	if( ins.second )
		Indexed( ins.first );
}

void FileSet::AddAll( std::vector<FileDBEntry> &&aEntries )
{
	// Placing at the end needs an empty set to start from; otherwise each entry has to find its
	// own place.
	if( !m_Files.empty() )
	{
		for( FileDBEntry &e: aEntries )
			Add( std::move( e ) );
		return;
	}
	// In order, each placed at the end of the set without a search.
	std::vector<FileDBEntry *> apSorted( aEntries.size() );
	for( size_t i = 0; i < aEntries.size(); ++i )
		apSorted[i] = &aEntries[i];
	// Pointers are sorted so that the entries themselves move only once, into the set.
	std::sort( apSorted.begin(), apSorted.end(), []( const FileDBEntry *a, const FileDBEntry *b ) { return *a < *b; } );
	// Equal entries are neighbours after the sort, so comparing with the last one placed drops
	// duplicates.
	for( FileDBEntry *p: apSorted )
		if( m_Files.empty() || *m_Files.rbegin() < *p )
			m_Files.emplace_hint( m_Files.end(), std::move( *p ) );
	if( m_Files.size() < INDEX_FROM )
		return;
	m_First.reserve( m_Files.size() * 2 );
	for( Iter i = m_Files.begin(); i != m_Files.end(); ++i )
		m_First.emplace( i->m_sLower, i );
}

void FileSet::Erase( const FileDBEntry &key )
{
	// The key is read again after the erase, so it must not be a reference to the entry inside
	// this set.
	if( m_Files.erase( key ) != 0 )
		Reindex( key.m_sLower );
}

namespace
{
// Numbers are not reused, so a slot filled for a destroyed database cannot match a new one built
// at the same address.
std::atomic<uint64_t> g_iNextID{ 1 };

// The folders one thread's look-ups found, kept from one look-up to the
// next while their database has not changed.  Used only inside Lookup's
// shared lock: there no folder is dropped, so a pointer found stays good
// until the database's generation moves on.
struct FolderCache
{
	const FilenameDB *pActive = nullptr; // the database being looked up in
	unsigned iActiveGeneration = 0;
	struct Slot
	{
		uint64_t iID = 0; // no database has 0
		unsigned iGeneration = 0;
		size_t iHash = 0;
		std::string sKey;
		FileSet *pSet = nullptr;
	};
	static const size_t NUM_SLOTS = 64;
	Slot aSlots[NUM_SLOTS];
};
thread_local FolderCache t_FolderCache;

// Marks this thread's look-up in a database under its shared lock.
struct FolderCacheScope
{
	FolderCacheScope( const FilenameDB *pDB, unsigned iGeneration )
	{
		FolderCache &c = t_FolderCache;
		c.pActive = pDB;
		c.iActiveGeneration = iGeneration;
	}
	// With no active database, FindFileSet bypasses the slots, as it must for callers outside
	// Lookup's shared lock.
	~FolderCacheScope() { t_FolderCache.pActive = nullptr; }
};
}

FilenameDB::FilenameDB(): m_iID( g_iNextID.fetch_add( 1, std::memory_order_relaxed ) )
{
}

FilenameDB::~FilenameDB()
{
	ClearFileSets();
}

void FilenameDB::ClearFileSets()
{
	for( IndexShard &shard: m_DirIndex )
	{
		// Both maps hold the same pointers, so the sets are deleted through one of them only. No
		// lock is taken here: callers hold the exclusive one or are destroying the database.
		for( auto &it: shard.ordered )
			delete it.second;
		shard.ordered.clear();
		shard.map.clear();
	}
}

void FilenameDB::AddFileSet( const CStdString &sKey, FileSet *pSet )
{
	// The index takes ownership of pSet. The key must not be present yet, as the old set would be
	// overwritten without being deleted; callers look it up first.
	IndexShard &shard = ShardOf( sKey );
	std::lock_guard<std::mutex> lock( shard.m );
	shard.ordered[sKey] = pSet;
	shard.map[sKey] = pSet;
}

FileSet *FilenameDB::FindFileSet( const std::string &sKey )
{
	const size_t iHash = std::hash<std::string>()( sKey );
	FolderCache::Slot *pSlot = nullptr;
	FolderCache &cache = t_FolderCache;
	if( cache.pActive == this )
	{
		// Each key has one possible slot, so a hash of 130 uses slot 2 and evicts what was there.
		// The cheap number checks come before the string comparison.
		pSlot = &cache.aSlots[iHash % FolderCache::NUM_SLOTS];
		if( pSlot->iID == m_iID && pSlot->iGeneration == cache.iActiveGeneration &&
			pSlot->iHash == iHash && pSlot->sKey == sKey )
			return pSlot->pSet;
	}
	IndexShard &shard = ShardOf( iHash );
	FileSet *pSet;
	{
		std::lock_guard<std::mutex> lock( shard.m );
		auto it = shard.map.find( sKey );
		pSet = it == shard.map.end() ? nullptr : it->second;
	}
	// A folder not cached yet may be added by another thread: only those
	// found are kept.
	if( pSlot != nullptr && pSet != nullptr )
	{
		pSlot->iID = m_iID;
		pSlot->iGeneration = cache.iActiveGeneration;
		pSlot->iHash = iHash;
		pSlot->sKey = sKey;
		pSlot->pSet = pSet;
	}
	return pSet;
}

// Keys are the folder's path without the leading "/", spelled as the source
// spells it; the root is "".
FileSet *FilenameDB::GetFileSet( const CStdString &sPath, CStdString *psMissing )
{
	if( FileSet *pFound = FindFileSet( sPath ) )
		return pFound;
	// With psMissing set nothing is read: the caller only holds the shared lock, and Lookup does
	// the reading once it is released.
	if( psMissing != nullptr )
	{
		*psMissing = "/" + sPath; // never empty, the root's key included
		return nullptr;
	}
	FileSet *pSet = new FileSet;
	// The set is in the index before it is filled. That relies on the caller holding the exclusive
	// lock, so no look-up sees it half full.
	AddFileSet( sPath, pSet );
	PopulateFileSet( *pSet, "/" + sPath );
	return pSet;
}

template<class Fn> auto FilenameDB::Lookup( Fn fn ) -> decltype( fn( nullptr ) )
{
	// One pass finds at most one missing folder. With nothing cached, asking for "/a/b/c" reads
	// "/", "/a" and "/a/b" in turn and answers on the fourth pass. The function may thus run
	// several times and must not leave partial results behind.
	for( ;; )
	{
		CStdString sMissing;
		unsigned iGeneration;
		{
			std::shared_lock<StripedSharedMutex> lock( m_Mutex );
			iGeneration = m_iGeneration.load( std::memory_order_relaxed );
			const FolderCacheScope scope( this, iGeneration );
			auto ret = fn( &sMissing );
			if( sMissing.empty() )
				return ret;
		}
		const CStdString sKey = sMissing.substr( 1 );
		IndexShard &shard = ShardOf( sKey );
		{
			std::unique_lock<std::mutex> reading( shard.readingMutex );
			// The first thread to register the key reads the folder; others wait for it and then
			// retry, so a slow folder is not read by several threads at once.
			if( !shard.reading.insert( sKey ).second )
			{
				shard.readingDone.wait( reading, [&] { return shard.reading.count( sKey ) == 0; } );
				continue;
			}
		}
		// Read without the lock; kept only when no change came meanwhile
		// (the change might be missing from what was read), else read again
		// under the lock.  Changes take the exclusive lock, so under the
		// shared one the count holds still.
		FileSet *pSet = new FileSet;
		PopulateFileSet( *pSet, sMissing );
		bool bStale = false;
		{
			std::shared_lock<StripedSharedMutex> lock( m_Mutex );
			// A change under the exclusive lock may have cached this folder while it was being
			// read; that set stays and this one goes.
			if( FindFileSet( sKey ) != nullptr )
				delete pSet;
			else if( m_iGeneration.load( std::memory_order_relaxed ) == iGeneration )
				AddFileSet( sKey, pSet );
			else
			{
				delete pSet;
				bStale = true;
			}
		}
		if( bStale )
		{
			// The generation moved during the read. Holding the exclusive lock keeps further
			// changes out, so this second reading cannot be overtaken and the loop makes progress.
			std::unique_lock<StripedSharedMutex> lock( m_Mutex );
			GetFileSet( sKey );
		}
		{
			// The key is released only after the folder has been cached, so woken threads find it
			// on their next pass.
			std::lock_guard<std::mutex> reading( shard.readingMutex );
			shard.reading.erase( sKey );
		}
		shard.readingDone.notify_all();
	}
}

namespace
{
// The root folder has no entry in any set.
const FileDBEntry &RootEntry()
{
	static FileDBEntry e = [] { FileDBEntry r; r.m_bDir = true; return r; }();
	return e;
}
}

// Walks sPath from the root; null when missing (or, with psMissing set, when
// a folder on the way is not cached).
const FileDBEntry *FilenameDB::GetEntry( const CStdString &sPathIn, CStdString *psMissing )
{
	std::vector<CStdString> asParts;
	SplitPathComponents( sPathIn, asParts );
	CStdString sCur;
	// A path without components yields this entry, which makes "/" a folder.
	const FileDBEntry *pEntry = &RootEntry();
	for( const CStdString &sPart: asParts )
	{
		if( !pEntry->m_bDir )
			return nullptr;
		const FileSet *pSet = GetFileSet( sCur, psMissing );
		if( pSet == nullptr )
			return nullptr;
		pEntry = pSet->Find( sPart );
		if( pEntry == nullptr )
			return nullptr;
		// Cache keys are case-sensitive, so the next key is built from the stored spelling:
		// "songs/PACK" becomes "Songs/Pack" if the folders are listed so.
		sCur += (sCur.empty() ? "" : "/") + pEntry->m_sName;
	}
	return pEntry;
}

bool FilenameDB::ResolveLocked( CStdString &sPath, CStdString *psMissing )
{
	std::vector<CStdString> asParts;
	SplitPathComponents( sPath, asParts );
	CStdString sCur;
	bool bFound = true;
	bool bParentIsDir = true;
	for( const CStdString &sPart: asParts )
	{
		const FileDBEntry *pEntry = nullptr;
		if( bFound && bParentIsDir )
		{
			const FileSet *pSet = GetFileSet( sCur, psMissing );
			// Leaves sPath as it was, since the result of this pass is discarded.
			if( pSet == nullptr )
				return false;
			pEntry = pSet->Find( sPart );
		}
		if( pEntry == nullptr )
			bFound = false;
		else
			bParentIsDir = pEntry->m_bDir;
		// Components past the first missing one keep the caller's spelling: with only "Songs"
		// present, "/songs/new/a.txt" becomes "/Songs/new/a.txt" and the result is false.
		sCur += (sCur.empty() ? "" : "/") + (pEntry ? pEntry->m_sName : sPart);
	}
	sPath = "/" + sCur;
	return bFound;
}

bool FilenameDB::ResolvePath( CStdString &sPathIn )
{
	return Lookup( [&]( CStdString *psMissing ) {
		// Works on a copy so that a repeated pass starts from the original path. The corrected
		// spelling is stored even when the path is not found.
		CStdString sPath = sPathIn;
		const bool bRet = ResolveLocked( sPath, psMissing );
		if( psMissing->empty() )
			sPathIn = sPath;
		return bRet;
	} );
}

void FilenameDB::AddFile( const CStdString &sPath, bool bDir, int iSize, int iHash, const void *pPriv )
{
	std::unique_lock<StripedSharedMutex> lock( m_Mutex );
	Changed();
	std::vector<CStdString> asParts;
	SplitPathComponents( sPath, asParts );
	CStdString sCur;
	for( size_t i = 0; i < asParts.size(); ++i )
	{
		const bool bLast = i + 1 == asParts.size();
		FileSet &fs = *GetFileSet( sCur );
		const FileDBEntry *pOld = fs.Find( asParts[i] );
		// Folders that differ only in case are one folder.
		if( pOld != nullptr && !bLast && pOld->m_bDir )
		{
			sCur += (sCur.empty() ? "" : "/") + pOld->m_sName;
			continue;
		}
		FileDBEntry e;
		e.m_sName = asParts[i];
		e.m_sLower = e.m_sName.ToLower();
		// Parents that are missing are added as folders on the way; size, hash and pointer belong
		// to the last component alone.
		e.m_bDir = bLast ? bDir : true;
		if( bLast )
		{
			e.m_iSize = iSize;
			e.m_iHash = iHash;
			e.m_pPriv = pPriv;
		}
		fs.Insert( e );
		sCur += (sCur.empty() ? "" : "/") + e.m_sName;
	}
}

void FilenameDB::DelFile( const CStdString &sPathIn )
{
	std::unique_lock<StripedSharedMutex> lock( m_Mutex );
	Changed();
	CStdString sPath = sPathIn;
	// Resolving gives the stored spelling, so the erase below hits exactly that entry. The root
	// has no entry to remove.
	if( !ResolveLocked( sPath ) || sPath == "/" )
		return;
	const size_t iSlash = sPath.rfind( '/' );
	// The parent's key lies between the leading slash and the last one: "/Songs/a.txt" gives
	// "Songs", and "/a.txt" gives "", the root.
	FileSet &fs = *GetFileSet( sPath.substr( 1, iSlash == 0 ? 0 : iSlash - 1 ) );
	FileDBEntry key;
	key.m_sName = sPath.substr( iSlash + 1 );
	key.m_sLower = key.m_sName.ToLower();
	fs.Erase( key );

	// Forget what was cached below it.
	EraseTree( sPath.substr( 1 ) );
}

void FilenameDB::EraseTree( const CStdString &sKey )
{
	const CStdString sPrefix = sKey + "/";
	// Folders below sKey hash to different shards, so all of them are visited. The exclusive lock
	// must be held, since sets are deleted here.
	for( IndexShard &shard: m_DirIndex )
	{
		auto it = shard.ordered.find( sKey );
		if( it != shard.ordered.end() )
		{
			shard.map.erase( it->first );
			delete it->second;
			shard.ordered.erase( it );
		}
		// Keys with the prefix are contiguous in the ordered map. The folder itself is handled
		// apart because others can sort in between: "a-b" comes after "a" but before "a/".
		it = shard.ordered.lower_bound( sPrefix );
		while( it != shard.ordered.end() && it->first.compare( 0, sPrefix.size(), sPrefix ) == 0 )
		{
			// The key is read from the ordered map's node, so that node has to be erased last.
			shard.map.erase( it->first );
			delete it->second;
			it = shard.ordered.erase( it );
		}
	}
}

FileType FilenameDB::GetFileType( const CStdString &sPath )
{
	return Lookup( [&]( CStdString *psMissing ) {
		const FileDBEntry *pEntry = GetEntry( sPath, psMissing );
		// Null also comes back when a folder is not cached; Lookup then ignores this value and
		// asks again.
		if( pEntry == nullptr )
			return TYPE_NONE;
		return pEntry->m_bDir ? TYPE_DIR : TYPE_FILE;
	} );
}

int FilenameDB::GetFileSize( const CStdString &sPath )
{
	return Lookup( [&]( CStdString *psMissing ) {
		const FileDBEntry *pEntry = GetEntry( sPath, psMissing );
		return pEntry ? pEntry->m_iSize : -1;
	} );
}

int FilenameDB::GetFileHash( const CStdString &sPath )
{
	return Lookup( [&]( CStdString *psMissing ) {
		const FileDBEntry *pEntry = GetEntry( sPath, psMissing );
		return pEntry ? pEntry->m_iHash : -1;
	} );
}

const void *FilenameDB::GetFilePriv( const CStdString &sPath )
{
	return Lookup( [&]( CStdString *psMissing ) {
		const FileDBEntry *pEntry = GetEntry( sPath, psMissing );
		return pEntry ? pEntry->m_pPriv : nullptr;
	} );
}

void FilenameDB::GetDirListing( const CStdString &sDirIn, const CStdString &sPattern, std::vector<CStdString> &asOut, bool bOnlyDirs, const CStdString &sPrefix )
{
	const size_t iOldSize = asOut.size();
	Lookup( [&]( CStdString *psMissing ) {
		// A pass that stopped at an uncached folder leaves nothing behind.
		asOut.resize( iOldSize );
		CStdString sDir = sDirIn;
		if( !ResolveLocked( sDir, psMissing ) )
			return 0;
		const FileDBEntry *pDir = GetEntry( sDir, psMissing );
		if( pDir == nullptr || !pDir->m_bDir )
			return 0;
		const FileSet *pSet = GetFileSet( sDir.substr( 1 ), psMissing );
		if( pSet == nullptr )
			return 0;

		// Without a star a single look-up replaces the scan and adds at most one name, in its
		// stored spelling.
		if( sPattern.find( '*' ) == CStdString::npos )
		{
			const FileDBEntry *pEntry = pSet->Find( sPattern );
			if( pEntry != nullptr && (!bOnlyDirs || pEntry->m_bDir) )
				asOut.push_back( sPrefix + pEntry->m_sName );
			return 0;
		}

		const bool bAll = sPattern == "*";
		for( const FileDBEntry &e: pSet->Files() )
		{
			if( bOnlyDirs && !e.m_bDir )
				continue;
			if( bAll || WildcardMatch( sPattern.c_str(), e.m_sName.c_str() ) )
				asOut.push_back( sPrefix + e.m_sName );
		}
		// The value means nothing, but Lookup stores the function's result and so cannot take one
		// returning void.
		return 0;
	} );
}

void FilenameDB::FlushDirCache( const CStdString &sPathIn )
{
	std::unique_lock<StripedSharedMutex> lock( m_Mutex );
	Changed();
	CStdString sPath = sPathIn;
	std::vector<CStdString> asParts;
	SplitPathComponents( sPath, asParts );
	if( asParts.empty() )
	{
		ClearFileSets();
		return;
	}

	// The folders above it stay cached, except the first whose listing lacks
	// the next component: that name was made since the folder was read.
	CStdString sCur;
	for( const CStdString &sPart: asParts )
	{
		const FileDBEntry *pEntry = GetFileSet( sCur )->Find( sPart );
		if( pEntry == nullptr )
			break;
		sCur += (sCur.empty() ? "" : "/") + pEntry->m_sName;
		if( !pEntry->m_bDir )
			break;
	}
	// If "Songs" is cached without "New", flushing "/Songs/New" stops at "Songs" and drops that
	// listing with everything below it. For an empty sCur only the root's listing goes, as no key
	// starts with "/".
	EraseTree( sCur );
}

void FilenameDB::RefreshEntry( const CStdString &sPath )
{
	std::unique_lock<StripedSharedMutex> lock( m_Mutex );
	Changed();
	std::vector<CStdString> asParts;
	SplitPathComponents( sPath, asParts );
	CStdString sCur;
	for( size_t i = 0; i < asParts.size(); ++i )
	{
		// Only cached folders are touched, and none is listed here: a folder not cached will be
		// read in full when first asked for.
		FileSet *pSet = FindFileSet( sCur );
		if( pSet == nullptr )
			return; // nothing is cached from here down
		FileSet &fs = *pSet;
		const FileDBEntry *pOld = fs.Find( asParts[i] );
		const bool bLast = i + 1 == asParts.size();
		if( !bLast && pOld != nullptr && pOld->m_bDir )
		{
			sCur += (sCur.empty() ? "" : "/") + pOld->m_sName;
			continue;
		}

		FileDBEntry e;
		e.m_sName = asParts[i];
		e.m_sLower = e.m_sName.ToLower();
		// The old entry and all cached below it go first, so if ReadEntry finds nothing the name
		// simply stays removed.
		fs.Erase( e );
		const CStdString sChild = sCur + (sCur.empty() ? "" : "/") + e.m_sName;
		EraseTree( sChild );
		if( !ReadEntry( e, "/" + sChild ) )
			return;
		fs.Insert( e );
		// A folder just listed has nothing cached below it.
		sCur = sChild;
	}
}
