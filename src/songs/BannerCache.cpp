/*
 * Turns full-size banners into small power-of-two copies on disk, records each in an ini index and
 * hands them out as shared images or registered textures. CacheBanner judges from the index
 * whether a copy is stale, CacheBannerInternal makes it, LoadBannerLocked reads it into m_Images,
 * and LoadCachedBanner builds a texture from there. One mutex guards the index, path counts,
 * images and counters. It is not recursive, so code holding it must let go before calling a method
 * that locks.
 */
#include "core/global.h"
#include "songs/BannerCache.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "display/RageSurfaceUtils_Dither.h"
#include "display/RageSurfaceUtils_Palettize.h"
#include "display/RageSurfaceUtils_Zoom.h"
#include "display/RageSurface_Load.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include "songs/BannerTexture.h"
#include "songs/SongCacheIndex.h"
#include <algorithm>
#include <cstdlib>

BannerCache *BANNERCACHE = nullptr;

const char *const BannerCache::INDEX_PATH = "Cache/banners.cache";

BannerCache::BannerCache()
{
	m_Index.ReadFile( INDEX_PATH );
	// The path counts are not stored but rebuilt from the sections, so a path that two sections
	// name starts at 2.
	for( const auto &section : m_Index.GetChildren() )
	{
		CStdString sCopy;
		if( section.second->GetAttrValue( "Path", sCopy ) )
			TakePath( sCopy );
	}
}

void BannerCache::TakePath( const CStdString &sCopy )
{
	if( !sCopy.empty() )
		++m_PathUses[sCopy];
}

void BannerCache::FreePath( const CStdString &sCopy )
{
	// The entry goes when its count reaches zero, because CopyPathFor tests for presence alone:
	// one left at 0 would keep the name taken. Freeing an unknown path does nothing.
	auto it = m_PathUses.find( sCopy );
	if( it != m_PathUses.end() && --it->second == 0 )
		m_PathUses.erase( it );
}

void BannerCache::DeleteSection( const CStdString &sBannerPath )
{
	// The path is read and freed first, since the section is what records which path it held.
	CStdString sCopy;
	if( m_Index.GetValue( sBannerPath, "Path", sCopy ) )
		FreePath( sCopy );
	m_Index.DeleteSection( sBannerPath );
}

BannerCache::~BannerCache()
{
	if( m_bDirty )
		WriteIndex();
}

void BannerCache::HoldWrites()
{
	std::lock_guard<std::mutex> lock( m_Mutex );
	++m_iHolds;
}

void BannerCache::ReleaseWrites()
{
	std::lock_guard<std::mutex> lock( m_Mutex );
	ASSERT( m_iHolds > 0 );
	// Holds nest: of two, the first release only lowers the count to 1, and the second writes if
	// anything changed.
	if( --m_iHolds == 0 && m_bDirty )
		WriteIndex();
}

void BannerCache::WriteIndex()
{
	m_bDirty = false;
	m_Index.WriteFile( INDEX_PATH );
}

int BannerCache::Mode() const
{
	// Without preferences the cache behaves as in preload mode.
	return PREFSMAN ? (int) PREFSMAN->m_BannerCache.Get() : (int) PrefsManager::BNCACHE_LOW_RES_PRELOAD;
}

static bool LowResMode( int iMode )
{
	return iMode == PrefsManager::BNCACHE_LOW_RES_PRELOAD || iMode == PrefsManager::BNCACHE_LOW_RES_LOAD_ON_DEMAND;
}

CStdString BannerCache::GetBannerCachePath( const CStdString &sBannerPath )
{
	return SongCacheIndex::GetCacheFilePath( "Banners", sBannerPath );
}

CStdString BannerCache::CopyPathFor( const CStdString &sBannerPath ) const
{
	// A recorded path is kept, so remaking a copy overwrites the same file.
	CStdString sPath;
	if( m_Index.GetValue( sBannerPath, "Path", sPath ) && !sPath.empty() )
		return sPath;
	// Names are CRC-32s of the banner path, so two banners can share one.
	const CStdString sBase = GetBannerCachePath( sBannerPath );
	// If the base name and "-1" are held, the result ends in "-2". The name is not reserved here:
	// a caller that will write to it must call TakePath under the same lock.
	for( int i = 0;; ++i )
	{
		const CStdString sTry = i == 0 ? sBase : ssprintf( "%s-%d", sBase.c_str(), i );
		if( m_PathUses.find( sTry ) == m_PathUses.end() )
			return sTry;
	}
}

bool BannerCache::GetEntry( const CStdString &sBannerPath, Entry &out ) const
{
	std::lock_guard<std::mutex> lock( m_Mutex );
	// On false, out is left as it was.
	if( m_Index.GetChild( sBannerPath ) == nullptr )
		return false;
	out = Entry();
	m_Index.GetValue( sBannerPath, "Path", out.sPath );
	m_Index.GetValue( sBannerPath, "Width", out.iWidth );
	m_Index.GetValue( sBannerPath, "Height", out.iHeight );
	m_Index.GetValue( sBannerPath, "FullHash", out.uFullHash );
	m_Index.GetValue( sBannerPath, "Rotated", out.bRotated );
	return true;
}

std::shared_ptr<RageSurface> BannerCache::GetCachedImage( const CStdString &sBannerPath ) const
{
	std::lock_guard<std::mutex> lock( m_Mutex );
	auto it = m_Images.find( sBannerPath );
	// The pointer is copied under the lock, so the image stays alive for the caller even if
	// ReleaseBanners clears the table right after.
	return it == m_Images.end() ? nullptr : it->second;
}

// A reduced copy from disk, or null. The file may be damaged: beyond what
// the raw reader checks, the banner texture needs sides that are powers of
// two, as every copy is made.
static RageSurface *LoadCopy( const CStdString &sCopy )
{
	RageSurface *pImg = RageSurfaceUtils::LoadRawSurface( sCopy );
	if( pImg != nullptr && (pImg->w != NextPowerOfTwo( pImg->w ) || pImg->h != NextPowerOfTwo( pImg->h )) )
	{
		if( LOG )
			LOG->Trace( "Error loading \"%s\": %ix%i is not the size of a banner copy", sCopy.c_str(), pImg->w, pImg->h );
		delete pImg;
		return nullptr;
	}
	return pImg;
}

void BannerCache::LoadBanner( const CStdString &sBannerPath )
{
	std::unique_lock<std::mutex> lock( m_Mutex );
	LoadBannerLocked( lock, sBannerPath );
}

void BannerCache::LoadBannerLocked( std::unique_lock<std::mutex> &lock, const CStdString &sBannerPath )
{
	if( sBannerPath.empty() || !LowResMode( Mode() ) )
		return;
	// The first pass tries the copy on disk and, if it does not read, has it made; the second
	// tries again. In preload mode CacheBannerInternal has by then put the image in m_Images, so
	// the second pass ends at its first test; on demand it reads the new file.
	for( int iPass = 0; iPass < 2; ++iPass )
	{
		if( m_Images.find( sBannerPath ) != m_Images.end() )
			return;
		// Looked up on each pass, since making the copy may have recorded another path.
		const CStdString sCopy = CopyPathFor( sBannerPath );
		lock.unlock();
		RageSurface *pImg = LoadCopy( sCopy );
		lock.lock();
		if( pImg != nullptr )
		{
			// Another thread may have held it meanwhile: the first stays.
			std::shared_ptr<RageSurface> &pHeld = m_Images[sBannerPath];
			if( pHeld == nullptr )
				pHeld.reset( pImg );
			else
				delete pImg;
			return;
		}
		if( iPass == 0 )
		{
			if( LOG )
				LOG->Trace( "Cached banner load of '%s' ('%s') failed, trying to cache ...", sBannerPath.c_str(), sCopy.c_str() );
			// CacheBannerInternal locks the same mutex, so calling it with the lock held would
			// deadlock.
			lock.unlock();
			CacheBannerInternal( sBannerPath );
			lock.lock();
		}
		else if( LOG )
			LOG->Trace( "Cached banner load of '%s' ('%s') failed", sBannerPath.c_str(), sCopy.c_str() );
	}
}

void BannerCache::CacheBanner( const CStdString &sBannerPath )
{
	if( !LowResMode( Mode() ) || !DoesFileExist( sBannerPath ) )
		return;
	unsigned uStored = 0;
	bool bHasHash;
	CStdString sCopy;
	{
		std::lock_guard<std::mutex> lock( m_Mutex );
		bHasHash = m_Index.GetValue( sBannerPath, "FullHash", uStored );
		sCopy = CopyPathFor( sBannerPath );
	}
	// A copy is remade when no hash is stored, its file is gone or the banner's hash differs. In
	// that order, the banner is hashed only when the first two tests pass.
	if( !bHasHash || !DoesFileExist( sCopy ) || uStored != GetFileChangeHash( sBannerPath ) )
		CacheBannerInternal( sBannerPath );
	else if( Mode() == PrefsManager::BNCACHE_LOW_RES_PRELOAD )
	{
		// Needed only for a copy that is up to date: a remade one is put in memory by
		// CacheBannerInternal.
		std::unique_lock<std::mutex> lock( m_Mutex );
		LoadBannerLocked( lock, sBannerPath );
	}
}

// Half the side, rounded to the nearer power of two (ties up), but never
// below 32 or the side's own power of two, whichever is smaller.
static int ReducedSide( int iSrc )
{
	// A side of 418 halves to 209, which is 47 from 256 and 81 from 128, so it becomes 256. A side
	// of 192 halves to 96, a tie between 64 and 128, and becomes 128.
	int w = iSrc / 2;
	const int P = (int) NextPowerOfTwo( w );
	w = std::abs( w - P ) <= std::abs( w - P / 2 ) ? P : P / 2;
	// A side of 20 halves to 10 and rounds to 8, but the floor min(32, 32) lifts it to 32; a side
	// of 12 has the floor 16.
	return std::max( w, std::min( 32, (int) NextPowerOfTwo( iSrc ) ) );
}

void BannerCache::CacheBannerInternal( const CStdString &sBannerPath )
{
	CStdString sError;
	RageSurface *pImg = LoadSurface( sBannerPath, sError );
	if( pImg == nullptr )
	{
		if( LOG )
			LOG->Warn( "BannerCache::CacheBanner: Couldn't load %s: %s", sBannerPath.c_str(), sError.c_str() );
		// An earlier section and copy of a banner that no longer decodes are left as they are.
		return;
	}

	// A diagonal banner is un-rotated into a 256x64 strip.
	bool bRotated = false;
	// Square to within one pixel and at least 100 wide: 256x255 passes, 256x254 and 64x64 do not.
	if( pImg->w >= 100 && std::abs( pImg->w - pImg->h ) < 2 )
	{
		RageSurfaceUtils::ApplyMagentaColorKey( pImg );
		RageSurfaceUtils::ConvertSurface( pImg, pImg->w, pImg->h, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 );
		RageSurface *pDst = CreateSurface( 256, 64, pImg->format->BitsPerPixel, pImg->format->Rmask,
			pImg->format->Gmask, pImg->format->Bmask, pImg->format->Amask );
		static const float fCoords[8] = { 0.02f, 0.78f, 0.22f, 0.98f, 0.98f, 0.22f, 0.78f, 0.02f };
		RageSurfaceUtils::BlitTransform( pImg, pDst, fCoords );
		delete pImg;
		pImg = pDst;
		bRotated = true;
	}

	// Taken after un-rotation and before the zoom: a 256x256 diagonal banner is recorded as
	// 256x64, though its copy is 128x32.
	const int iSrcWidth = pImg->w, iSrcHeight = pImg->h;
	RageSurfaceUtils::ApplyMagentaColorKey( pImg );
	RageSurfaceUtils::Zoom( pImg, ReducedSide( iSrcWidth ), ReducedSide( iSrcHeight ) );

	// BannerTexture picks its pixel format by the depth chosen here: 8 bits with a palette, or 16
	// bits with five for each colour and one for alpha.
	if( PREFSMAN && PREFSMAN->m_bPalettedBannerCache )
	{
		if( pImg->format->BytesPerPixel != 1 )
			RageSurfaceUtils::Palettize( pImg );
	}
	else
	{
		RageSurface *pDst = CreateSurface( pImg->w, pImg->h, 16, 0x7C00, 0x03E0, 0x001F, 0x8000 );
		RageSurfaceUtils::OrderedDither( pImg, pDst );
		delete pImg;
		pImg = pDst;
	}

	const unsigned uFullHash = GetFileChangeHash( sBannerPath );
	std::unique_lock<std::mutex> lock( m_Mutex );
	// One maker a banner at a time; its path is held while the copy is
	// written, so that no other banner's copy takes the same name.
	m_MadeCond.wait( lock, [&] { return m_Making.find( sBannerPath ) == m_Making.end(); } );
	// Asked only after the wait, as the previous maker may just have recorded a path for this
	// banner.
	const CStdString sCopy = CopyPathFor( sBannerPath );
	TakePath( sCopy );
	m_Making.insert( sBannerPath );
	lock.unlock();
	const bool bSaved = RageSurfaceUtils::SaveRawSurface( pImg, sCopy );
	lock.lock();
	m_Making.erase( sBannerPath );
	// Makers of different banners wait on one condition, so all are woken and each tests for its
	// own.
	m_MadeCond.notify_all();
	// Owns the image from here on, so the failure return frees it too, unless m_Images shares it.
	// In preload mode it is held even when the save failed.
	std::shared_ptr<RageSurface> pShared( pImg );
	if( Mode() == PrefsManager::BNCACHE_LOW_RES_PRELOAD )
		m_Images[sBannerPath] = pShared;
	if( !bSaved )
	{
		// No section vouches for a copy that is not there.
		if( LOG )
			LOG->Warn( "BannerCache::CacheBanner: Couldn't write %s", sCopy.c_str() );
		// Frees the hold taken for this save; DeleteSection then frees the section's own, if it
		// had one.
		FreePath( sCopy );
		DeleteSection( sBannerPath );
		return;
	}

	// The copy's hold on its path passes to the section.
	CStdString sOld;
	// Remaking a copy at the same path counts 1 for the section, 2 during the save and 1 again
	// here. A new banner has no old path and stays at 1.
	if( m_Index.GetValue( sBannerPath, "Path", sOld ) )
		FreePath( sOld );
	m_Index.SetValue( sBannerPath, "Path", sCopy );
	m_Index.SetValue( sBannerPath, "Width", iSrcWidth );
	m_Index.SetValue( sBannerPath, "Height", iSrcHeight );
	m_Index.SetValue( sBannerPath, "FullHash", uFullHash );
	m_Index.SetValue( sBannerPath, "Rotated", bRotated );
	m_bDirty = true;
	if( m_iHolds == 0 )
		WriteIndex();
}

void BannerCache::AcquireBanners()
{
	std::unique_lock<std::mutex> lock( m_Mutex );
	// The count rises in every mode, to stay in step with ReleaseBanners, but only the step from 0
	// to 1 in load-on-demand mode reads images.
	if( ++m_iAcquireCount != 1 || Mode() != PrefsManager::BNCACHE_LOW_RES_LOAD_ON_DEMAND )
		return;
	std::vector<CStdString> asUnreadable;
	for( const auto &section : m_Index.GetChildren() )
	{
		if( m_Images.find( section.first ) != m_Images.end() )
			continue;
		CStdString sCopy;
		if( !section.second->GetAttrValue( "Path", sCopy ) )
			continue;
		// The lock stays held over these reads, as another thread could otherwise change the index
		// under the loop. A copy whose banner is gone too is skipped.
		if( RageSurface *pImg = LoadCopy( sCopy ) )
			m_Images[section.first].reset( pImg );
		else if( DoesFileExist( section.first ) )
			asUnreadable.push_back( section.first );
	}
	// A copy that does not read (damaged on disk) is made again from its
	// banner; the index is not walked while that rewrites it.
	for( const CStdString &sBanner : asUnreadable )
		LoadBannerLocked( lock, sBanner );
}

void BannerCache::ReleaseBanners()
{
	std::lock_guard<std::mutex> lock( m_Mutex );
	ASSERT( m_iAcquireCount > 0 );
	// Textures made from an image keep their own reference to it.
	if( --m_iAcquireCount == 0 && Mode() == PrefsManager::BNCACHE_LOW_RES_LOAD_ON_DEMAND )
		m_Images.clear();
}

void BannerCache::ReplaceCachedImage( const CStdString &sBannerPath, std::shared_ptr<RageSurface> pImg )
{
	std::lock_guard<std::mutex> lock( m_Mutex );
	// A table emptied by the last release stays empty.
	auto it = m_Images.find( sBannerPath );
	if( it != m_Images.end() )
		it->second = pImg;
}

RageTextureID BannerCache::LoadCachedBanner( const CStdString &sBannerPath )
{
	// An id is returned in every case, even when no texture could be made for it.
	Entry e;
	const bool bIndexed = GetEntry( sBannerPath, e );
	RageTextureID id( bIndexed && !e.sPath.empty() ? e.sPath : GetBannerCachePath( sBannerPath ) );
	if( sBannerPath.empty() )
		return id;

	LOG->Trace( "BannerCache::LoadCachedBanner(%s): %s", sBannerPath.c_str(), id.filename.c_str() );
	// The sprite's banner variant: 32 bits, magenta colour key, volatile.
	id.iColorDepth = 32;
	id.bColorKey = true;
	id.Policy = TEX_VOLATILE;

	// Mode 1 holds them from the library load on, mode 2 while acquired.
	const std::shared_ptr<RageSurface> pImg = GetCachedImage( sBannerPath );
	if( pImg == nullptr )
	{
		LOG->Warn( "Banner cache for '%s' wasn't loaded", sBannerPath.c_str() );
		return id;
	}

	// Reached, for example, when a copy could not be saved in preload mode: the image is held, but
	// its section was deleted, so e keeps its zero size.
	if( e.iWidth == 0 || e.iHeight == 0 )
	{
		LOG->Warn( "Couldn't load '%s'", sBannerPath.c_str() );
		return id;
	}
	// The sprite shows such a texture with the diagonal coordinates.
	if( e.bRotated )
		id.filename += "(was rotated)";

	if( TEXTUREMAN != nullptr && !TEXTUREMAN->IsTextureRegistered( id ) )
	{
		LOG->Trace( "Loading banner texture %s; src %ix%i; image %ix%i", id.filename.c_str(), e.iWidth, e.iHeight, pImg->w, pImg->h );
		// The constructor calls GetCachedImage, which takes the mutex, so it must not be held
		// here.
		RageTexture *pTexture = new BannerTexture( id, sBannerPath, e.iWidth, e.iHeight );
		id.Policy = TEX_VOLATILE;
		TEXTUREMAN->RegisterTexture( id, pTexture );
		TEXTUREMAN->UnloadTexture( pTexture );
	}
	return id;
}
