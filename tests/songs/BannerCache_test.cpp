#include "core/global.h"
#include "SongFolderTest.h"
#include "core/RageUtil.h"
#include "display/RageSurfaceUtils.h"
#include "files/RageFileManager.h"
#include "ScopedDisplay.h"
#include "../display/TextureTestUtil.h"
#include "display/RageTexture.h"
#include "display/RageTextureManager.h"
#include <filesystem>
#include <fstream>

class BannerCacheTest: public SongFolderTest
{
protected:
	void SetMode( int iMode )
	{
		PREFSMAN->m_BannerCache.Set( (PrefsManager::BannerCache) iMode );
	}
	// The reduced copy on disk.
	std::unique_ptr<RageSurface> Copy( const CStdString &sBanner )
	{
		BannerCache::Entry e;
		if( !BANNERCACHE->GetEntry( sBanner, e ) )
			return nullptr;
		return std::unique_ptr<RageSurface>( RageSurfaceUtils::LoadRawSurface( e.sPath ) );
	}
};

TEST_F( BannerCacheTest, CopiesAreAboutHalfSizeAndDiagonalsUnrotated )
{
	SetMode( PrefsManager::BNCACHE_LOW_RES_PRELOAD );
	BANNERCACHE = new BannerCache;
	struct Case { int w, h, iCopyW, iCopyH, iIndexW, iIndexH; bool bRotated; } cases[] = {
		{ 256, 80, 128, 32, 256, 80, false },
		{ 20, 20, 32, 32, 20, 20, false },
		{ 256, 256, 128, 32, 256, 64, true },
	};
	for( const Case &c : cases )
	{
		const CStdString sBanner = WriteImage( ssprintf( "b%dx%d.png", c.w, c.h ), c.w, c.h );
		BANNERCACHE->CacheBanner( sBanner );
		BannerCache::Entry e;
		ASSERT_TRUE( BANNERCACHE->GetEntry( sBanner, e ) ) << c.w;
		EXPECT_EQ( c.iIndexW, e.iWidth );
		EXPECT_EQ( c.iIndexH, e.iHeight );
		EXPECT_EQ( c.bRotated, e.bRotated );
		EXPECT_EQ( GetFileChangeHash( sBanner ), e.uFullHash );
		std::unique_ptr<RageSurface> pCopy = Copy( sBanner );
		ASSERT_TRUE( pCopy );
		EXPECT_EQ( c.iCopyW, pCopy->w );
		EXPECT_EQ( c.iCopyH, pCopy->h );
		EXPECT_EQ( 16, pCopy->format->BitsPerPixel );
		std::shared_ptr<RageSurface> pHeld = BANNERCACHE->GetCachedImage( sBanner );
		ASSERT_TRUE( pHeld );
		EXPECT_EQ( c.iCopyW, pHeld->w );
	}

	// The index persists.
	SAFE_DELETE( BANNERCACHE );
	BANNERCACHE = new BannerCache;
	BannerCache::Entry e;
	EXPECT_TRUE( BANNERCACHE->GetEntry( m_Dir.VPath( "b256x80.png" ), e ) );
}

TEST_F( BannerCacheTest, TouchedBannerIsRemadeAndPalettedCopiesAreEightBit )
{
	SetMode( PrefsManager::BNCACHE_LOW_RES_LOAD_ON_DEMAND );
	BANNERCACHE = new BannerCache;
	const CStdString sBanner = WriteImage( "banner.png", 256, 80 );
	BANNERCACHE->CacheBanner( sBanner );
	EXPECT_FALSE( BANNERCACHE->GetCachedImage( sBanner ) ); // mode 2 holds nothing yet
	BannerCache::Entry e;
	ASSERT_TRUE( BANNERCACHE->GetEntry( sBanner, e ) );

	PREFSMAN->m_bPalettedBannerCache.Set( true );
	BANNERCACHE->CacheBanner( sBanner ); // unchanged: kept
	EXPECT_EQ( 16, Copy( sBanner )->format->BitsPerPixel );
	const std::string sHost = m_Dir.HostPath( "banner.png" );
	std::filesystem::last_write_time( sHost, std::filesystem::last_write_time( sHost ) + std::chrono::seconds( 3 ) );
	FILEMAN->FlushDirCache( sBanner );
	BANNERCACHE->CacheBanner( sBanner );
	EXPECT_EQ( 8, Copy( sBanner )->format->BitsPerPixel );
	EXPECT_EQ( 128, Copy( sBanner )->w );
}

TEST_F( BannerCacheTest, ModesDecideWhatIsMadeAndHeld )
{
	const CStdString sBanner = WriteImage( "banner.png", 256, 80 );
	SetMode( PrefsManager::BNCACHE_OFF );
	BANNERCACHE = new BannerCache;
	BANNERCACHE->CacheBanner( sBanner );
	BANNERCACHE->LoadBanner( sBanner );
	BannerCache::Entry e;
	EXPECT_FALSE( BANNERCACHE->GetEntry( sBanner, e ) );
	EXPECT_FALSE( BANNERCACHE->GetCachedImage( sBanner ) );

	SetMode( PrefsManager::BNCACHE_LOW_RES_LOAD_ON_DEMAND );
	BANNERCACHE->CacheBanner( sBanner );
	EXPECT_FALSE( BANNERCACHE->GetCachedImage( sBanner ) );
	BANNERCACHE->AcquireBanners();
	BANNERCACHE->AcquireBanners();
	std::shared_ptr<RageSurface> pHeld = BANNERCACHE->GetCachedImage( sBanner );
	ASSERT_TRUE( pHeld );
	BANNERCACHE->ReleaseBanners();
	EXPECT_TRUE( BANNERCACHE->GetCachedImage( sBanner ) );
	BANNERCACHE->ReleaseBanners();
	EXPECT_FALSE( BANNERCACHE->GetCachedImage( sBanner ) );
	// A holder of the image keeps it past the release.
	EXPECT_EQ( 128, pHeld->w );

	// A copy that went missing is made again by the load.
	std::filesystem::remove( m_Dir.HostPath( "Cache" ) + "/Banners/" + std::to_string( GetStringCRC32( sBanner ) ) );
	FILEMAN->FlushDirCache( "/Cache/Banners/" );
	SetMode( PrefsManager::BNCACHE_LOW_RES_PRELOAD );
	BANNERCACHE->LoadBanner( sBanner );
	EXPECT_TRUE( LogHas( "failed, trying to cache ..." ) );
	EXPECT_TRUE( BANNERCACHE->GetCachedImage( sBanner ) );
}

TEST_F( BannerCacheTest, CopyNamesAreNotSharedAndUnreadableBannersWarn )
{
	SetMode( PrefsManager::BNCACHE_LOW_RES_PRELOAD );
	// Another banner's section already holds this banner's copy name.
	const CStdString sBanner = WriteImage( "banner.png", 256, 80 );
	WriteFile( "Cache/banners.cache", "[/elsewhere.png]\nPath=" + BannerCache::GetBannerCachePath( sBanner ) + "\nWidth=1\nHeight=1\n" );
	BANNERCACHE = new BannerCache;
	BANNERCACHE->CacheBanner( sBanner );
	BannerCache::Entry mine, other;
	ASSERT_TRUE( BANNERCACHE->GetEntry( sBanner, mine ) );
	ASSERT_TRUE( BANNERCACHE->GetEntry( "/elsewhere.png", other ) );
	EXPECT_NE( mine.sPath, other.sPath );

	WriteFile( "bad.png", "not a png" );
	BANNERCACHE->CacheBanner( m_Dir.VPath( "bad.png" ) );
	EXPECT_TRUE( LogHas( "BannerCache::CacheBanner: Couldn't load " + m_Dir.VPath( "bad.png" ) ) );
	EXPECT_FALSE( BANNERCACHE->GetEntry( m_Dir.VPath( "bad.png" ), mine ) );
}

// A banner widget's quick texture is made once from the held reduced image
// and registered under the copy's identity; a banner not held (its copy
// never made) only warns, and the widget falls back to the full banner.
TEST_F( BannerCacheTest, CachedBannersBecomeTexturesOfTheReducedImage )
{
	ScopedRecordingDisplay display;
	TextureTest::ScopedTextureManager textures;
	SetMode( PrefsManager::BNCACHE_LOW_RES_PRELOAD );
	BANNERCACHE = new BannerCache;
	const CStdString sBanner = WriteImage( "wide.png", 256, 80 );
	BANNERCACHE->CacheBanner( sBanner );
	BannerCache::Entry e;
	ASSERT_TRUE( BANNERCACHE->GetEntry( sBanner, e ) );

	const RageTextureID id = BANNERCACHE->LoadCachedBanner( sBanner );
	EXPECT_EQ( RageTextureID( e.sPath ).filename, id.filename );
	EXPECT_EQ( TEX_VOLATILE, id.Policy );
	ASSERT_TRUE( TEXTUREMAN->IsTextureRegistered( id ) );
	RageTexture *pTexture = TEXTUREMAN->LoadTexture( id );
	EXPECT_EQ( 256, pTexture->GetSourceWidth() );
	EXPECT_EQ( 128, pTexture->GetTextureWidth() );
	EXPECT_EQ( 32, pTexture->GetTextureHeight() );
	EXPECT_NE( 0u, pTexture->GetTextureHandle() );
	TEXTUREMAN->UnloadTexture( pTexture );
	BANNERCACHE->LoadCachedBanner( sBanner );
	EXPECT_EQ( 1, m_Log->Count( "Loading banner texture" ) );

	const CStdString sOther = WriteImage( "other.png", 64, 64 );
	EXPECT_FALSE( TEXTUREMAN->IsTextureRegistered( BANNERCACHE->LoadCachedBanner( sOther ) ) );
	EXPECT_TRUE( LogHas( "Banner cache for '" + sOther + "' wasn't loaded" ) );
	EXPECT_FALSE( BANNERCACHE->GetCachedImage( sOther ) );
	SAFE_DELETE( BANNERCACHE );
}

// In mode 2 the last release empties the table while a banner texture made
// from it may still be held; a reload (a new display mode) then makes it
// again from its own image instead of stopping on the missing entry.
TEST_F( BannerCacheTest, HeldBannerTextureReloadsAfterTheLastRelease )
{
	ScopedRecordingDisplay display;
	TextureTest::ScopedTextureManager textures;
	SetMode( PrefsManager::BNCACHE_LOW_RES_LOAD_ON_DEMAND );
	BANNERCACHE = new BannerCache;
	const CStdString sBanner = WriteImage( "wide.png", 256, 80 );
	BANNERCACHE->CacheBanner( sBanner );
	BANNERCACHE->AcquireBanners();
	RageTexture *pTexture = TEXTUREMAN->LoadTexture( BANNERCACHE->LoadCachedBanner( sBanner ) );
	BANNERCACHE->ReleaseBanners();
	ASSERT_FALSE( BANNERCACHE->GetCachedImage( sBanner ) );
	pTexture->Reload();
	EXPECT_NE( 0u, pTexture->GetTextureHandle() );
	EXPECT_EQ( 128, pTexture->GetTextureWidth() );
	EXPECT_FALSE( BANNERCACHE->GetCachedImage( sBanner ) );
	TEXTUREMAN->UnloadTexture( pTexture );
	SAFE_DELETE( BANNERCACHE );
}

// A copy is data a disk or a user can damage: one whose header the later
// code cannot take (a channel wider than a byte, a side that is no power of
// two) is refused and made again from the banner, at a load and at an
// acquire, and the banner's texture is made from the new copy.
TEST_F( BannerCacheTest, DamagedCopiesAreRefusedAndMadeAgain )
{
	// Header words (width, height, pitch, four masks, bits per pixel) and the
	// values written over them.
	struct Case { const char *szWhat; std::vector<std::pair<int, uint32_t>> aWords; } cases[] = {
		{ "red mask", { { 3, 0x0001FFFF } } },
		{ "blue mask", { { 5, 0x1FF } } },
		{ "width 100", { { 0, 100 }, { 2, 200 } } },
		{ "height 48", { { 1, 48 } } },
	};
	const CStdString sBanner = WriteImage( "wide.png", 256, 80 );
	for( int iMode: { (int) PrefsManager::BNCACHE_LOW_RES_PRELOAD, (int) PrefsManager::BNCACHE_LOW_RES_LOAD_ON_DEMAND } )
	{
		for( const Case &c: cases )
		{
			SCOPED_TRACE( ssprintf( "%s, mode %d", c.szWhat, iMode ) );
			ScopedRecordingDisplay display;
			TextureTest::ScopedTextureManager textures;
			SetMode( iMode );
			SAFE_DELETE( BANNERCACHE );
			BANNERCACHE = new BannerCache;
			BANNERCACHE->CacheBanner( sBanner );
			BannerCache::Entry e;
			ASSERT_TRUE( BANNERCACHE->GetEntry( sBanner, e ) );
			{
				const std::string sHost = m_Dir.HostPath( "Cache" ) + e.sPath.substr( e.sPath.find( "/Banners/" ) );
				std::fstream f( sHost, std::ios::in | std::ios::out | std::ios::binary );
				ASSERT_TRUE( f.good() );
				for( const auto &w: c.aWords )
				{
					const char bytes[4] = { char( w.second ), char( w.second >> 8 ), char( w.second >> 16 ), char( w.second >> 24 ) };
					f.seekp( 4 * w.first );
					f.write( bytes, 4 );
				}
			}
			FILEMAN->FlushDirCache( e.sPath );

			// The next run: the banner is unchanged, its copy is not.
			SAFE_DELETE( BANNERCACHE );
			BANNERCACHE = new BannerCache;
			const int iRemade = m_Log->Count( "Loading banner texture" );
			if( iMode == PrefsManager::BNCACHE_LOW_RES_PRELOAD )
				BANNERCACHE->CacheBanner( sBanner );
			else
				BANNERCACHE->AcquireBanners();
			std::unique_ptr<RageSurface> pCopy = Copy( sBanner );
			ASSERT_TRUE( pCopy );
			EXPECT_EQ( 128, pCopy->w );
			EXPECT_EQ( 0x7C00u, pCopy->format->Rmask );
			const std::shared_ptr<RageSurface> pHeld = BANNERCACHE->GetCachedImage( sBanner );
			ASSERT_TRUE( pHeld );
			EXPECT_EQ( 32, pHeld->h );

			const RageTextureID id = BANNERCACHE->LoadCachedBanner( sBanner );
			ASSERT_TRUE( TEXTUREMAN->IsTextureRegistered( id ) );
			EXPECT_EQ( iRemade + 1, m_Log->Count( "Loading banner texture" ) );
			RageTexture *pTexture = TEXTUREMAN->LoadTexture( id );
			EXPECT_EQ( 128, pTexture->GetTextureWidth() );
			TEXTUREMAN->UnloadTexture( pTexture );
			if( iMode == PrefsManager::BNCACHE_LOW_RES_LOAD_ON_DEMAND )
				BANNERCACHE->ReleaseBanners();
			SAFE_DELETE( BANNERCACHE );
		}
	}
}
