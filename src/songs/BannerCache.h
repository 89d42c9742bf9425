#ifndef BANNER_CACHE_H
#define BANNER_CACHE_H

// Reduced copies of song, course and group banners (global BANNERCACHE):
// raw surface files under "Cache/Banners/", described by the index
// "Cache/banners.cache" (one section per banner path), and, by the
// preference "BannerCache", held in memory for quick low-resolution
// banner textures.

#include "core/global.h"
#include "config/IniFile.h"
#include "display/RageTextureID.h"
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

struct RageSurface;

class BannerCache
{
public:
	static const char *const INDEX_PATH; // "Cache/banners.cache"

	// Reads the index.
	BannerCache();
	// Writes what a held load left unwritten.
	~BannerCache();
	BannerCache( const BannerCache & ) = delete;
	BannerCache &operator=( const BannerCache & ) = delete;

	// Makes the reduced copy when it is missing or the banner changed
	// (modes 1 and 2); mode 1 also holds it in memory.
	void CacheBanner( const CStdString &sBannerPath );
	// Holds the reduced copy in memory (modes 1 and 2), making it first when
	// it cannot be read.
	void LoadBanner( const CStdString &sBannerPath );

	// While held, the index is written once, when the last hold ends, not
	// after every banner: a library load is not quadratic then.
	void HoldWrites();
	void ReleaseWrites();

	// Holders of the in-memory images in mode 2: images are read at the
	// first acquire and freed at the last release.
	void AcquireBanners();
	void ReleaseBanners();

	// The in-memory reduced image, shared so that a texture made from it
	// may outlive ReleaseBanners; null when it is not held.
	std::shared_ptr<RageSurface> GetCachedImage( const CStdString &sBannerPath ) const;
	// The index's record of a banner; false when it has none.
	struct Entry
	{
		CStdString sPath;  // the reduced copy
		int iWidth = 0;    // the image that was reduced, after un-rotation
		int iHeight = 0;
		unsigned uFullHash = 0;
		bool bRotated = false;
	};
	bool GetEntry( const CStdString &sBannerPath, Entry &out ) const;

	// The identity of a texture made from the in-memory reduced image (made
	// and registered with TEXTUREMAN when it has none of that identity): a
	// quick low-resolution banner for the banner widgets.
	RageTextureID LoadCachedBanner( const CStdString &sBannerPath );
	// A banner texture that had to scale the image puts the scaled one back.
	void ReplaceCachedImage( const CStdString &sBannerPath, std::shared_ptr<RageSurface> pImg );

	// "Cache//Banners/<CRC-32 of the path>".
	static CStdString GetBannerCachePath( const CStdString &sBannerPath );

private:
	int Mode() const;
	// Decoding, reducing and writing a copy run without the lock, so that
	// song loader threads make copies side by side.
	void CacheBannerInternal( const CStdString &sBannerPath );
	// Called with the lock held (it may release it while reading a copy).
	void LoadBannerLocked( std::unique_lock<std::mutex> &lock, const CStdString &sBannerPath );
	// The copy's file: the index's when it has one, else a name by the CRC
	// that no other banner's section holds. Called with the lock held.
	CStdString CopyPathFor( const CStdString &sBannerPath ) const;
	// The lock held: the copy paths sections (or copies being made) hold.
	void TakePath( const CStdString &sCopy );
	void FreePath( const CStdString &sCopy );
	void DeleteSection( const CStdString &sBannerPath );

	void WriteIndex();

	mutable std::mutex m_Mutex;
	IniFile m_Index;
	// How many sections and copies being made hold each copy path: a new
	// banner's name is found without walking the whole index.
	std::unordered_map<CStdString, int> m_PathUses;
	// Banners whose copy is being made; another maker of one waits.
	std::set<CStdString> m_Making;
	std::condition_variable m_MadeCond;
	int m_iHolds = 0;
	bool m_bDirty = false;
	std::map<CStdString, std::shared_ptr<RageSurface>> m_Images;
	int m_iAcquireCount = 0;
};

extern BannerCache *BANNERCACHE; // global and accessible from anywhere

#endif
