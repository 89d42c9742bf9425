#ifndef SONG_CACHE_INDEX_H
#define SONG_CACHE_INDEX_H

// The song cache index (global SONGINDEX): the folder hash each song's cache
// file was made from, kept in "Cache/index.cache", and the naming of every
// cache file for songs, courses and banners.

#include "core/global.h"
#include "config/IniFile.h"
#include <mutex>
#include <shared_mutex>

class SongCacheIndex
{
public:
	static const char *const INDEX_PATH; // "Cache/index.cache"
	static const int CACHE_VERSION = 144;

	// Reads the index; one of another version wipes the cache folders.
	SongCacheIndex();
	// Writes what a held load left unwritten.
	~SongCacheIndex();
	SongCacheIndex( const SongCacheIndex & ) = delete;
	SongCacheIndex &operator=( const SongCacheIndex & ) = delete;

	void ReadCacheIndex();
	// Records sDir's hash and rewrites the whole index file, unless writes
	// are held: then the file is written once, when the last hold ends.
	void AddCacheIndex( const CStdString &sDir, unsigned uHash );
	// Around a library load, so that a first load is not quadratic in the
	// number of folders.
	void HoldWrites();
	void ReleaseWrites();
	// 0 when sDir has no entry.
	unsigned GetCacheHash( const CStdString &sDir ) const;
	// "Cache//<kind>/<CRC-32 of sPath>": it depends only on the path, so a
	// folder's cache is found again on every run.
	static CStdString GetCacheFilePath( const CStdString &sKind, const CStdString &sPath );
	// What names sPath's cache file within its kind: equal keys, one file.
	static unsigned GetCacheFileKey( const CStdString &sPath );

private:
	void WriteLocked();

	IniFile m_Index;
	int m_iHolds = 0;
	bool m_bDirty = false;
	// Songs load on several threads; during a warm start they only read.
	mutable std::shared_mutex m_Mutex;
};

extern SongCacheIndex *SONGINDEX; // global and accessible from anywhere

#endif
