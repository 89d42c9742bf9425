/*
 * Checks a banner sprite, the crossfading ring of five built on it, and a wrapping list of
 * sprites, by reading back texture paths, texture handles and recorded draw calls. The cache mode
 * lives in the global PREFSMAN and is set before a FadingBanner is made, because making one can
 * already load the theme's banners. Banner loads then go through the ring, which moves on one
 * place per change and fades the banner it leaves. The list tests step time by hand and compare
 * positions, zooms and draw states.
 */
#include "core/global.h"
#include "BannerTestSupport.h"
#include "CountingFileDriver.h"
#include "display/RageTexture.h"
#include "songs/BannerCache.h"
#include "songs/Song.h"
#include "widgets/Banner.h"
#include "widgets/FadingBanner.h"
#include "widgets/ScrollingList.h"
#include <cmath>

namespace
{
struct BannerTest: BannerFixture {};

float U( const Sprite &s, int iCorner )
{
	// The eight floats are u, v pairs, one pair per corner, so corner 2 has its u at f[4].
	float f[8];
	s.GetTextureCorners( f );
	return f[iCorner * 2];
}
}

TEST_F( BannerTest, SongsAndEmptyPathsShowTheFallback )
{
	Banner b;
	Song plain;
	// A song with no banner set, no song at all and an empty path must all end at the same theme
	// graphic.
	b.LoadFromSong( &plain );
	EXPECT_EQ( b.GetTexturePath(), Graphic( "Common fallback banner" ) );
	EXPECT_FALSE( b.IsScrolling() );
	b.LoadFromSong( nullptr );
	EXPECT_EQ( b.GetTexturePath(), Graphic( "Common fallback banner" ) );
	b.Load( RageTextureID( "" ) );
	EXPECT_EQ( b.GetTexturePath(), Graphic( "Common fallback banner" ) );
	const RageTextureID &id = b.GetTexture()->GetID();
	EXPECT_TRUE( id.bColorKey );
	EXPECT_EQ( id.iColorDepth, 32 );
}

TEST_F( BannerTest, RouletteScrollsHalfAWidthPerSecond )
{
	Banner b;
	b.LoadRoulette();
	ASSERT_TRUE( b.IsScrolling() );
	// 24 steps of 1/16 s are 1.5 s, and at half a width per second that is 0.75. The step is a
	// power of two, so the sum has no rounding drift.
	for( int i = 0; i < 24; ++i )
		b.Update( 1 / 16.f );
	EXPECT_NEAR( U( b, 0 ), 0.75f, 1e-4 );
	// Corner 2 stays one full width ahead of corner 0. Wrapping it to 0.75 on its own would
	// squeeze the picture to nothing.
	EXPECT_NEAR( U( b, 2 ), 1.75f, 1e-4 );

	b.SetScrolling( true, 0.9f );
	// 0.4 s adds 0.2 to the starting 0.9. The 1.1 wraps to 0.1 and not to 0, or the scroll would
	// jump at each wrap.
	b.Update( 0.4f );
	EXPECT_NEAR( b.GetPercentScrolled(), 0.1f, 1e-4 ) << "1.1 keeps its fraction";
	// A new picture must not inherit the old one's scroll, so loading clears both the offset and
	// the flag.
	b.LoadFallback();
	EXPECT_EQ( b.GetPercentScrolled(), 0 );
	EXPECT_FALSE( b.IsScrolling() );
	b.LoadRandom();
	EXPECT_FALSE( b.IsScrolling() ) << "ScrollRandom is 0";
}

TEST_F( BannerTest, FirstFadingBannerPreloadsTheThemeBannersUnlessTheCacheIsOff )
{
	const char *aszBanners[] = { "Banner all music", "Common fallback banner", "Banner roulette", "Banner random", "Banner Mode", "Banner custom" };
	// The off case runs first, before the preloading case below has registered these same
	// textures.
	PREFSMAN->m_BannerCache.Set( PrefsManager::BNCACHE_OFF );
	{
		FadingBanner fb;
		for( const char *sz: aszBanners )
			EXPECT_FALSE( TEXTUREMAN->IsTextureRegistered( Sprite::SongBannerTexture( RageTextureID( Graphic( sz ) ) ) ) ) << sz;
	}
	PREFSMAN->m_BannerCache.Set( PrefsManager::BNCACHE_LOW_RES_PRELOAD );
	FadingBanner fb;
	// The display numbers its textures as they are made: the order of loading.
	unsigned iLast = 0;
	for( const char *sz: aszBanners )
	{
		const RageTextureID id = Sprite::SongBannerTexture( RageTextureID( Graphic( sz ) ) );
		ASSERT_TRUE( TEXTUREMAN->IsTextureRegistered( id ) ) << sz;
		// The texture is already registered, so this only borrows it to read its handle. The
		// unload below gives the reference back.
		RageTexture *p = TEXTUREMAN->LoadTexture( id );
		// Strictly rising handles prove that the array's order is the order of loading.
		EXPECT_GT( p->GetTextureHandle(), iLast ) << sz;
		iLast = p->GetTextureHandle();
		TEXTUREMAN->UnloadTexture( p );
	}
}

TEST_F( BannerTest, RingOfFiveAndTheDoubleUpdate )
{
	FadingBanner fb;
	std::vector<int> v;
	for( int i = 0; i < 6; ++i )
	{
		fb.LoadFallback();
		v.push_back( fb.GetLatestIndex() );
	}
	// The ring starts at 0 and each load takes the next place, so the fifth load wraps to 0.
	// Loading the fallback again still counts as a change.
	EXPECT_EQ( v, ( std::vector<int>{ 1, 2, 3, 4, 0, 1 } ) );

	// FadeOff runs a 1 s linear fade on the banner replaced.
	fb.LoadMode();
	// The six loads ended at place 1 and LoadMode took place 2, so banner 1 is the one now fading.
	Banner &old = fb.GetBanner( 1 );
	fb.Update( 0.25f );
	EXPECT_NEAR( old.GetCurrentState().diffuse[0].a, 0.75f, 1e-3 ) << "the frame after a change: once";
	fb.Update( 0.25f );
	// The second 0.25 s counts double: 0.75 - 2 x 0.25 = 0.25.
	EXPECT_NEAR( old.GetCurrentState().diffuse[0].a, 0.25f, 1e-3 ) << "other frames: twice";

	// Drawn latest first, older ones over it: a ring of four distinct
	// banners draws newest to oldest.
	const char *aszOrder[] = { "Banner roulette", "Banner random", "Banner Mode", "Banner custom" };
	for( const char *sz: aszOrder )
		fb.Load( RageTextureID( Graphic( sz ) ) );
	// The four loads went to places 3, 4, 0 and 1. Clearing here leaves only the draws of the next
	// call in the record.
	m_Display->Clear();
	fb.Draw();
	std::vector<unsigned> vDrawn, vExpected;
	for( const auto &d: m_Display->Draws() )
		vDrawn.push_back( d.state.aTextures[0] );
	// Walks back from the latest place: 1, 0, 4, 3. Adding 5 keeps the left side of % from going
	// negative, as in 1 - 2 + 5 = 4.
	for( int i = 0; i < 4; ++i )
		vExpected.push_back( fb.GetBanner( ( fb.GetLatestIndex() - i + 5 ) % 5 ).GetTexture()->GetTextureHandle() );
	// Checked before the resize, which would otherwise fill a short list with zeros.
	ASSERT_GE( vDrawn.size(), 4u );
	vDrawn.resize( 4 );
	EXPECT_EQ( vDrawn, vExpected );
	EXPECT_EQ( fb.GetLatestBanner().GetTexturePath(), Graphic( "Banner custom" ) );
}

TEST_F( BannerTest, LoadingAPathTwiceAndTheFullCacheMode )
{
	Write( "b.png" );
	WriteImage( "b.png", 64, 20, 0xFF0000 );
	PREFSMAN->m_BannerCache.Set( PrefsManager::BNCACHE_FULL );
	FadingBanner fb;
	// The result tells whether a cached copy is shown, not whether the load worked, so it is false
	// here and for the missing file.
	EXPECT_FALSE( fb.LoadBannerPath( "/b.png" ) );
	const int iIndex = fb.GetLatestIndex();
	EXPECT_EQ( fb.GetLatestBanner().GetTexturePath(), "/b.png" );
	EXPECT_FALSE( fb.LoadBannerPath( "/b.png" ) );
	EXPECT_EQ( fb.GetLatestIndex(), iIndex ) << "no change";
	EXPECT_FALSE( fb.LoadBannerPath( "/missing.png" ) );
	EXPECT_EQ( fb.GetLatestBanner().GetTexturePath(), Graphic( "Common fallback banner" ) );
}

TEST_F( BannerTest, CachedCopyShowsAgainEachTime )
{
	WriteImage( "c.png", 64, 20, 0x00FF00 );
	PREFSMAN->m_BannerCache.Set( PrefsManager::BNCACHE_LOW_RES_PRELOAD );
	BannerCache cache;
	// The global points at a local object, so it is set back to null before the test ends.
	BANNERCACHE = &cache;
	cache.CacheBanner( "/c.png" );
	FadingBanner fb;
	EXPECT_TRUE( fb.LoadBannerPath( "/c.png" ) );
	const int iIndex = fb.GetLatestIndex();
	EXPECT_NE( fb.GetLatestBanner().GetTexturePath(), "/c.png" );
	// A repeat is recognised by the path of the texture shown. That is the copy's path here, so
	// the same request loads again and takes another place in the ring.
	EXPECT_TRUE( fb.LoadBannerPath( "/c.png" ) ) << "the copy's own path differs";
	EXPECT_EQ( fb.GetLatestIndex(), ( iIndex + 1 ) % 5 );
	BANNERCACHE = nullptr;
}

TEST_F( BannerTest, FullCacheModeNeverShowsACopy )
{
	WriteImage( "e.png", 64, 20, 0x00FFFF );
	BannerCache cache;
	BANNERCACHE = &cache;
	// The copy is made in a mode that uses copies, so that one exists for the full mode to pass
	// over.
	PREFSMAN->m_BannerCache.Set( PrefsManager::BNCACHE_LOW_RES_PRELOAD );
	cache.CacheBanner( "/e.png" );
	PREFSMAN->m_BannerCache.Set( PrefsManager::BNCACHE_FULL );
	FadingBanner fb;
	for( int i = 0; i < 2; ++i )
	{
		// The first round loads at rest and the second repeats the path while moving fast; both
		// must leave the full file showing.
		fb.SetMovingFast( i == 1 );
		EXPECT_FALSE( fb.LoadBannerPath( "/e.png" ) ) << i;
		EXPECT_EQ( fb.GetLatestBanner().GetTexturePath(), "/e.png" ) << i;
	}
	BANNERCACHE = nullptr;
}

TEST_F( BannerTest, MovingFastReadsNoFile )
{
	WriteImage( "fast/d.png", 64, 20, 0x0000FF );
	// Mounted over the picture's own folder, so that opening it through this path is recorded.
	FILEMAN->Mount( "counting", m_Root.HostPath( "fast" ), "/fast" );
	PREFSMAN->m_BannerCache.Set( PrefsManager::BNCACHE_FULL );
	FadingBanner fb;
	fb.SetMovingFast( true );
	const int iIndex = fb.GetLatestIndex();
	// Cleared just before the call, so that files opened during the setup do not count.
	CountingFileDriver::Clear();
	EXPECT_FALSE( fb.LoadBannerPath( "/fast/d.png" ) );
	EXPECT_EQ( fb.GetLatestIndex(), iIndex );
	EXPECT_TRUE( CountingFileDriver::Opened().empty() );
	fb.SetMovingFast( false );
	EXPECT_FALSE( fb.LoadBannerPath( "/fast/d.png" ) );
	EXPECT_EQ( fb.GetLatestBanner().GetTexturePath(), "/fast/d.png" );
	// The same call at rest does open the file, which shows that the empty record above was no
	// accident of the mount.
	EXPECT_FALSE( CountingFileDriver::Opened().empty() );
	FILEMAN->Unmount( "counting", m_Root.HostPath( "fast" ), "/fast" );
}

TEST_F( BannerTest, LuaLoadFromSong )
{
	std::unique_ptr<Actor> p = MakeXml( "fb.xml", "<FadingBanner />" );
	FadingBanner *pFB = dynamic_cast<FadingBanner *>( p.get() );
	ASSERT_NE( pFB, nullptr );
	lua_State *L = LUA->Get();
	pFB->PushSelf( L );
	// Setting the global pops the object pushed above, so the stack is level again before the
	// state is released.
	lua_setglobal( L, "fb" );
	LUA->Release( L );
	const int iIndex = pFB->GetLatestIndex();
	Eval( "fb:LoadFromSong(nil) fb:ScaleToClipped(100, 30)" );
	EXPECT_EQ( pFB->GetLatestIndex(), ( iIndex + 1 ) % 5 );
	EXPECT_EQ( pFB->GetLatestBanner().GetTexturePath(), Graphic( "Common fallback banner" ) );
	// Errors are counted as a difference, so earlier ones in the log do not matter.
	const int iErrors = m_Log.Count( "luaL_typeError, argument 1 should be Song" );
	Eval( "fb:LoadFromSong(5)" );
	EXPECT_EQ( m_Log.Count( "luaL_typeError, argument 1 should be Song" ), iErrors + 1 ) << m_Log.Text();
	// The wrong type is refused before anything loads, so the ring has not moved.
	EXPECT_EQ( pFB->GetLatestIndex(), ( iIndex + 1 ) % 5 );
}

// One list filled with copies of a single graphic, so tests compare places, zooms and draw counts
// rather than pictures.
struct ListTest: BannerFixture
{
	ScrollingList list;
	void Load( int iCount, int iKind )
	{
		list.UseSpriteKind( iKind );
		std::vector<CStdString> v( iCount, Graphic( "Banner Mode" ) );
		list.Load( v );
	}
};

TEST_F( ListTest, RightWrapsAndSlidesBack )
{
	Load( 3, ScrollingList::SPRITE_TYPE_SPRITE );
	list.SetSelection( 2 );
	list.Right();
	EXPECT_EQ( list.GetSelection(), 0 );
	// The selection changes at once, while the offset of 1 keeps the items drawn one place to the
	// right until Update brings it to 0.
	EXPECT_EQ( list.GetSlideOffset(), 1 );
	// With three places for three elements each is drawn once, so its position after Draw belongs
	// to a single place.
	list.SetNumberVisible( 3 );
	list.Draw();
	EXPECT_FLOAT_EQ( list.GetElement( 2 )->DestTweenState().pos.x, 0 ) << "left of 0 at (1 - 1) x 300";
	EXPECT_FLOAT_EQ( list.GetElement( 1 )->DestTweenState().pos.x, 600 ) << "right at (1 + 1) x 300";
	float t = 0;
	// The limit of 1 s ends the loop if the slide never reaches 0.
	while( list.GetSlideOffset() != 0 && t < 1 )
	{
		list.Update( 0.001f );
		t += 0.001f;
	}
	// A speed of 10 x offset + 1 takes ln(11) / 10, about 0.24 s, from 1 to 0. The tolerance
	// covers the 1 ms steps.
	EXPECT_NEAR( t, std::log( 11.f ) / 10, 0.005f );
}

TEST_F( ListTest, PlainBounceCycleAndStop )
{
	Load( 3, ScrollingList::SPRITE_TYPE_SPRITE );
	m_Display->Clear();
	list.Draw();
	EXPECT_EQ( (int) m_Display->Draws().size(), 9 ) << "nine drawn from three";
	list.StartBouncing();
	Sprite *p = list.GetElement( 0 );
	// A step runs when the 0.1 s timer has run out: with updates of 0.1 s,
	// every other update.
	std::vector<float> zooms;
	// Each sample follows a step: update 1 grows, 3 shrinks, 5 to 11 pause and 13 grows again.
	for( int i = 0; i < 7; ++i )
	{
		list.Update( 0.1f );
		zooms.push_back( p->GetZoom() );
		list.Update( 0.1f );
	}
	EXPECT_EQ( zooms, ( std::vector<float>{ 1.25f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.25f } ) ) << "grow, shrink, four steps' pause, grow";
	list.Update( 0.1f );
	ASSERT_EQ( p->GetZoom(), 1.f ) << "mid-cycle";
	list.Update( 0.1f );
	list.Update( 0.1f );
	list.Update( 0.1f );
	list.StopBouncing();
	EXPECT_EQ( p->GetZoom(), 1 );
}

TEST_F( ListTest, CroppedFadeAndMaskPass )
{
	Load( 3, ScrollingList::SPRITE_TYPE_CROPPEDSPRITE );
	m_Display->Clear();
	list.Draw();
	EXPECT_EQ( list.GetMask().GetBlendMode(), BLEND_NO_EFFECT );
	EXPECT_TRUE( list.GetMask().GetZWrite() );
	EXPECT_EQ( list.GetElement( 0 )->GetZTestMode(), ZTEST_WRITE_ON_PASS );
	// Each of the nine: the mask's depth-only pass, then the element tested
	// against it; n = 4, so the outermost pair has alpha 1 - 0.25 x 4 and
	// draws nothing after its masks.
	const auto &draws = m_Display->Draws();
	// The two outermost places give one draw each and the seven inner ones two each: 2 + 14 = 16.
	// The assertion also guards the indexing below.
	ASSERT_EQ( draws.size(), 16u );
	EXPECT_EQ( draws[0].state.blend, BLEND_NO_EFFECT );
	EXPECT_EQ( draws[1].state.blend, BLEND_NO_EFFECT );
	// The outermost pair is drawn first, so mask and element alternate from index 2 on.
	for( size_t i = 2; i < draws.size(); i += 2 )
	{
		EXPECT_EQ( draws[i].state.blend, BLEND_NO_EFFECT ) << i;
		EXPECT_TRUE( draws[i].state.bZWrite ) << i;
		EXPECT_EQ( draws[i + 1].state.blend, BLEND_NORMAL ) << i;
		EXPECT_EQ( draws[i + 1].state.zTest, ZTEST_WRITE_ON_PASS ) << i;
	}
}

TEST_F( ListTest, EmptyListDrawsAndMovesNothing )
{
	Load( 0, ScrollingList::SPRITE_TYPE_CROPPEDSPRITE );
	m_Display->Clear();
	list.Draw();
	// With no elements there is no count to wrap by, so both moves must leave the selection at 0.
	list.Left();
	list.Right();
	list.Update( 1 );
	EXPECT_EQ( (int) m_Display->Draws().size(), 0 );
	EXPECT_EQ( list.GetSelection(), 0 );
}
