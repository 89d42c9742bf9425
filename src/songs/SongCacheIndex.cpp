/*
 * Keeps an INI file that maps recorded song folders to hashes, so that a loader can tell whether a
 * cache file still fits its folder. Construction reads it and empties the cache folders when the
 * stored version is not CACHE_VERSION; AddCacheIndex writes the version again along with each
 * entry. Code that touches m_Index runs under m_Mutex, shared in GetCacheHash and exclusive
 * elsewhere. While a hold is open, m_bDirty carries unsaved changes to the last ReleaseWrites or
 * the destructor.
 */
#include "core/global.h"
#include "songs/SongCacheIndex.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"

SongCacheIndex *SONGINDEX = nullptr;

const char *const SongCacheIndex::INDEX_PATH = "Cache/index.cache";
static const char *const CACHE_DIR = "Cache/";
static const char *const SECTION = "Cache";

// INI keys cannot hold "=", so folders that differ only by it share a key.
static CStdString IndexKey( const CStdString &sDir )
{
	CStdString sKey = sDir;
	sKey.Replace( "=", "" );
	return sKey;
}

// Removes the files directly in sDir; sub-folders and their contents stay.
static void EmptyDir( const CStdString &sDir )
{
	ASSERT_M( !sDir.empty() && sDir[sDir.size() - 1] == '/', "dir[dir.size()-1] == '/'" );
	std::vector<CStdString> asEntries;
	GetDirListing( sDir + "*", asEntries, false, true );
	for( const CStdString &sEntry : asEntries )
		if( IsAFile( sEntry ) )
			FILEMAN->Remove( sEntry );
}

SongCacheIndex::SongCacheIndex()
{
	ReadCacheIndex();
}

void SongCacheIndex::ReadCacheIndex()
{
	std::lock_guard<std::shared_mutex> lock( m_Mutex );
	m_Index.ReadFile( INDEX_PATH );

	int iVersion = -1;
	m_Index.GetValue( SECTION, "CacheVersion", iVersion );
	if( iVersion == CACHE_VERSION )
		return;

	if( LOG )
		LOG->Trace( "Cache format is out of date.  Deleting all cache files." );
	EmptyDir( CACHE_DIR );
	EmptyDir( "Cache/Banners/" );
	EmptyDir( "Cache/Songs/" );
	EmptyDir( "Cache/Courses/" );
	// The old hashes must go with the files they described, or they would vouch for files that no
	// longer exist.
	m_Index.Clear();
}

void SongCacheIndex::AddCacheIndex( const CStdString &sDir, unsigned uHash )
{
	// 0 means "no entry" to GetCacheHash.
	if( uHash == 0 )
		uHash = 1;
	std::lock_guard<std::shared_mutex> lock( m_Mutex );
	m_Index.SetValue( SECTION, "CacheVersion", CACHE_VERSION );
	m_Index.SetValue( SECTION, IndexKey( sDir ), (int) uHash );
	m_bDirty = true;
	if( m_iHolds == 0 )
		WriteLocked();
}

SongCacheIndex::~SongCacheIndex()
{
	std::lock_guard<std::shared_mutex> lock( m_Mutex );
	if( m_bDirty )
		WriteLocked();
}

void SongCacheIndex::HoldWrites()
{
	std::lock_guard<std::shared_mutex> lock( m_Mutex );
	++m_iHolds;
}

void SongCacheIndex::ReleaseWrites()
{
	std::lock_guard<std::shared_mutex> lock( m_Mutex );
	ASSERT( m_iHolds > 0 );
	if( --m_iHolds == 0 && m_bDirty )
		WriteLocked();
}

void SongCacheIndex::WriteLocked()
{
	// The caller must already hold m_Mutex exclusively; std::shared_mutex is not recursive, so it
	// cannot be locked again here.
	m_bDirty = false;
	m_Index.WriteFile( INDEX_PATH );
}

unsigned SongCacheIndex::GetCacheHash( const CStdString &sDir ) const
{
	int iHash = 0;
	std::shared_lock<std::shared_mutex> lock( m_Mutex );
	if( !m_Index.GetValue( SECTION, IndexKey( sDir ), iHash ) )
		return 0;
	// The hash was stored as an int: 4294967295 goes in as -1, and this cast turns it back into
	// 4294967295.
	return iHash == 0 ? 1 : (unsigned) iHash;
}

CStdString SongCacheIndex::GetCacheFilePath( const CStdString &sKind, const CStdString &sPath )
{
	return ssprintf( "%s/%s/%u", CACHE_DIR, sKind.c_str(), GetCacheFileKey( sPath ) );
}

unsigned SongCacheIndex::GetCacheFileKey( const CStdString &sPath )
{
	return GetStringCRC32( sPath );
}
