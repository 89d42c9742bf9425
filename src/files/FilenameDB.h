#ifndef FILENAME_DB_H
#define FILENAME_DB_H

// The cached directory tree of a file driver.  Folders are filled on first
// use (PopulateFileSet) and kept until flushed; drivers whose contents are
// known up front (archives, memory) add their files directly.  Names are
// matched ignoring case, an exact match winning over a case-folded one.

#include "core/global.h"
#include "core/StripedSharedMutex.h"
#include <atomic>
#include <condition_variable>
#include <map>
#include <set>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

enum FileType { TYPE_FILE, TYPE_DIR, TYPE_NONE };

struct FileDBEntry
{
	CStdString m_sName;  // as the source spells it
	CStdString m_sLower; // for ordering and case-folded look-ups
	bool m_bDir = false;
	int m_iSize = -1;
	int m_iHash = -1;
	const void *m_pPriv = nullptr; // the driver's own data

	// Case-insensitive byte order, then exact order for names that fold alike.
	bool operator<( const FileDBEntry &rhs ) const
	{
		if( m_sLower != rhs.m_sLower )
			return m_sLower < rhs.m_sLower;
		return m_sName < rhs.m_sName;
	}
};

class FileSet
{
public:
	FileSet() = default;
	// The index points into the set.
	FileSet( const FileSet & ) = delete;
	FileSet &operator=( const FileSet & ) = delete;

	// The entry spelled exactly as sName, else the first that folds alike.
	const FileDBEntry *Find( const CStdString &sName ) const;
	// Adds e, replacing an entry spelled exactly as e is.
	void Insert( const FileDBEntry &e );
	// Adds e to a folder being read, where no name comes twice.
	void Add( FileDBEntry &&e );
	// Adds a whole folder's entries to an empty set at once (the song
	// cache's folder holds a file per song, read as every load starts).
	void AddAll( std::vector<FileDBEntry> &&aEntries );
	// Removes the entry spelled exactly as key is.
	void Erase( const FileDBEntry &key );
	const std::set<FileDBEntry> &Files() const { return m_Files; }

private:
	typedef std::set<FileDBEntry>::const_iterator Iter;
	void Indexed( Iter it );
	void Reindex( const CStdString &sLower );

	std::set<FileDBEntry> m_Files;
	// Folders this large (the song cache holds a file per song) also find a
	// case-folded name by hash: the first entry spelled that way.  Empty
	// below the size.
	static const size_t INDEX_FROM = 64;
	std::unordered_map<std::string, Iter> m_First;
};

class FilenameDB
{
public:
	FilenameDB();
	virtual ~FilenameDB();
	FilenameDB( const FilenameDB & ) = delete;
	FilenameDB &operator=( const FilenameDB & ) = delete;

	// Paths are "/"-separated from the driver's root ("/a/b.txt").
	// Adds a file or folder and every folder above it.
	void AddFile( const CStdString &sPath, bool bDir, int iSize, int iHash, const void *pPriv = nullptr );
	void DelFile( const CStdString &sPath );

	FileType GetFileType( const CStdString &sPath );
	int GetFileSize( const CStdString &sPath );
	int GetFileHash( const CStdString &sPath );
	// The driver data of a file (null when there is none or no such file).
	const void *GetFilePriv( const CStdString &sPath );

	// Appends the names in sDir matching sPattern ("*" wildcards, ASCII case
	// ignored), in case-insensitive byte order.
	void GetDirListing( const CStdString &sDir, const CStdString &sPattern, std::vector<CStdString> &asOut, bool bOnlyDirs, const CStdString &sPrefix );

	// Spells as many leading components of sPath as exist the way the
	// source does; true when the whole path exists.
	bool ResolvePath( CStdString &sPath );

	// Drops the cached folder (and those below it); "" or "/" drops all.
	void FlushDirCache( const CStdString &sPath );

	// After the driver made, replaced, moved or removed sPath (spelled as
	// the source spells it): re-reads that one entry, and any folder above
	// it a cached listing lacks, through ReadEntry; what was cached below it
	// is dropped.  Every other cached entry stays, so a folder of N files
	// written one by one is not read N times.
	void RefreshEntry( const CStdString &sPath );

protected:
	// Fills fs with the entries of the folder sPath (spelled as the source
	// spells it).  Look-ups call it without the lock (a folder read then
	// stalls no other look-up) and keep the result only when nothing was
	// changed meanwhile; changes call it with the lock held.
	virtual void PopulateFileSet( FileSet &fs, const CStdString &sPath ) {}
	// Fills e (all but its names) for the one entry at sPath, as
	// PopulateFileSet would; false when the source shows nothing there.
	// Called with the lock held.
	virtual bool ReadEntry( FileDBEntry &e, const CStdString &sPath ) { return false; }

private:
	// The cached folder sPath (spelled as the source spells it), called with
	// the lock held.  With psMissing, an uncached folder is not read: its path
	// ("/" + key) goes there and the result is null, for the caller to read it unlocked
	// and try again.
	FileSet *GetFileSet( const CStdString &sPath, CStdString *psMissing = nullptr );
	const FileDBEntry *GetEntry( const CStdString &sPath, CStdString *psMissing = nullptr );
	bool ResolveLocked( CStdString &sPath, CStdString *psMissing = nullptr );
	// Runs fn( psMissing ) under the shared lock until it needs no folder
	// that is not cached, reading each missing one outside the lock.
	template<class Fn> auto Lookup( Fn fn ) -> decltype( fn( nullptr ) );
	// Called with either lock held.
	void AddFileSet( const CStdString &sKey, FileSet *pSet );
	// Drops the cached folder sKey and everything below it.
	void EraseTree( const CStdString &sKey );
	// Counts the changes made under the exclusive lock.
	void Changed() { m_iGeneration.fetch_add( 1, std::memory_order_relaxed ); }

	// Look-ups come from every song loader thread at once.
	StripedSharedMutex m_Mutex;
	std::atomic<unsigned> m_iGeneration{ 0 };
	// The cached folders, in shards by key.  A folder read by a look-up is
	// added under the shared lock, so each shard has a mutex of its own.
	// Every look-up walks from the root, so all threads would meet on the
	// shards of the top folders' keys: a look-up first asks its thread's own
	// cache of the folders it found (see FindFileSet).
	struct alignas(64) IndexShard
	{
		std::mutex m;
		// Finds a folder without comparing long shared prefixes.
		std::unordered_map<std::string, FileSet *> map;
		// The same folders in order, for dropping one with everything below.
		std::map<CStdString, FileSet *> ordered;
		// Folders of this shard being read outside the lock by a look-up:
		// another look-up that needs one waits for that read instead of
		// reading it again.
		std::mutex readingMutex;
		std::condition_variable readingDone;
		std::unordered_set<std::string> reading;
	};
	static const int NUM_INDEX_SHARDS = 16;
	IndexShard m_DirIndex[NUM_INDEX_SHARDS];
	IndexShard &ShardOf( const std::string &sKey ) { return ShardOf( std::hash<std::string>()( sKey ) ); }
	IndexShard &ShardOf( size_t iHash ) { return m_DirIndex[iHash % NUM_INDEX_SHARDS]; }
	// Tells this database from any other, one made later at the same
	// address included, in the threads' folder caches.
	const uint64_t m_iID;
	// The cached folder sKey, or null; called with either lock held.
	FileSet *FindFileSet( const std::string &sKey );
	// Forgets every cached folder; called with the exclusive lock held.
	void ClearFileSets();

};

// "*" matches any text (several allowed); other characters match ignoring
// ASCII case.
bool WildcardMatch( const char *szPattern, const char *szText );

// "/"-separated components of a path, empty ones dropped.
void SplitPathComponents( const CStdString &sPath, std::vector<CStdString> &asOut );

#endif
