#include "core/global.h"
#include "widgets/FadingBanner.h"
#include "actors/ActorUtil.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "display/RageTextureManager.h"
#include "files/RageFileHelpers.h"
#include "songs/BannerCache.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "themes/LuaArgs.h"
#include "themes/LuaBinding.h"

FadingBanner::FadingBanner()
{
	for( Banner &b: m_Banner )
	{
		// The fade commands are the group's "Banner...Command" metrics.
		b.SetName( "Banner" );
		ActorUtil::LoadAllCommands( b, "FadingBanner" );
		b.PlayCommand( "On" );
		AddChild( &b );
	}
	Banner::CacheGlobalBanners();
}

FadingBanner::~FadingBanner() {}

void FadingBanner::ScaleToClipped( float fWidth, float fHeight )
{
	for( Banner &b: m_Banner )
		b.ScaleToClipped( fWidth, fHeight );
}

void FadingBanner::Update( float fDeltaTime )
{
	ActorFrame::Update( fDeltaTime );
	// A second step for the banners, but not in the frame after a change,
	// so a fresh fade starts with one step; the theme's fades are timed at
	// this pace.
	if( !m_bSkipNextBannerUpdate )
		for( Banner &b: m_Banner )
			b.Update( fDeltaTime );
	m_bSkipNextBannerUpdate = false;
}

void FadingBanner::DrawPrimitives()
{
	// Newest first: the older banners fade out over it.
	for( int i = 0; i < NUM_BANNERS; ++i )
		m_Banner[( m_iIndexLatest - i + NUM_BANNERS ) % NUM_BANNERS].Draw();
}

void FadingBanner::BeforeChange( bool bLowResToHighRes )
{
	m_Banner[m_iIndexLatest].PlayCommand( bLowResToHighRes ? "FadeFromCached" : "FadeOff" );
	m_iIndexLatest = ( m_iIndexLatest + 1 ) % NUM_BANNERS;
	m_Banner[m_iIndexLatest].PlayCommand( "ResetFade" );
	m_bSkipNextBannerUpdate = true;
}

bool FadingBanner::Load( const RageTextureID &id, bool bLowResToHighRes )
{
	BeforeChange( bLowResToHighRes );
	return m_Banner[m_iIndexLatest].Load( id );
}

bool FadingBanner::LoadBannerPath( const CStdString &sPath, bool bCustom )
{
	if( !sPath.empty() && m_Banner[m_iIndexLatest].GetTexturePath() == sPath )
		return false;

	if( sPath.empty() )
	{
		if( bCustom )
			LoadCustom();
		else
			LoadFallback();
		return false;
	}

	const bool bFull = PREFSMAN->m_BannerCache == PrefsManager::BNCACHE_FULL || BANNERCACHE == nullptr;
	const RageTextureID id = bFull ? Sprite::SongBannerTexture( RageTextureID( sPath ) ) : BANNERCACHE->LoadCachedBanner( sPath );
	if( TEXTUREMAN->IsTextureRegistered( id ) )
	{
		BeforeChange();
		m_Banner[m_iIndexLatest].Load( id );
		return !bFull;
	}

	// While the wheel moves no file is read: the old banner stays.
	if( m_bMovingFast )
		return false;

	if( IsAFile( sPath ) )
	{
		BeforeChange();
		m_Banner[m_iIndexLatest].Load( RageTextureID( sPath ) );
	}
	else
		LoadFallback();
	return false;
}

bool FadingBanner::LoadFromSong( const Song *pSong )
{
	if( pSong == nullptr )
	{
		LoadFallback();
		return false;
	}
	// A card song's banner path is its own file; without one the "custom"
	// banner stands for it.
	return LoadBannerPath( pSong->HasBanner() ? pSong->GetBannerPath() : CStdString(), pSong->IsCustomSong() );
}

void FadingBanner::LoadFromGroup( const CStdString &sGroupName )
{
	LoadBannerPath( SONGMAN ? SONGMAN->GetSongGroupBannerPath( sGroupName ) : CStdString(), false );
}

bool FadingBanner::LoadFromCourse( const Course *pCourse )
{
	return LoadBannerPath( pCourse ? pCourse->m_sBannerFile : CStdString(), false );
}

#define FADING_LOADER( NAME ) \
	void FadingBanner::NAME() \
	{ \
		BeforeChange(); \
		m_Banner[m_iIndexLatest].NAME(); \
	}
FADING_LOADER( LoadAllMusic )
FADING_LOADER( LoadMode )
FADING_LOADER( LoadCustom )
FADING_LOADER( LoadRoulette )
FADING_LOADER( LoadRandom )
FADING_LOADER( LoadFallback )
#undef FADING_LOADER

void FadingBanner::PushSelf( lua_State *L )
{
	LuaBinding<FadingBanner>::PushSelf( L, this );
}

namespace
{
int LuaScaleToClipped( FadingBanner *p, lua_State *L )
{
	const float fWidth = (float) LuaArgs::Finite( L, 1 ), fHeight = (float) LuaArgs::Finite( L, 2 );
	p->ScaleToClipped( fWidth, fHeight );
	return 0;
}
int LuaLoadFromSong( FadingBanner *p, lua_State *L )
{
	if( !LuaArgs::IsGiven( L, 1 ) )
	{
		p->LoadFallback();
		return 0;
	}
	// Anything but a song is refused with a logged type error.
	const Song *pSong = LuaBinding<Song>::CheckArg( L, 1 );
	if( pSong != nullptr )
		p->LoadFromSong( pSong );
	return 0;
}
const LuaMethod<FadingBanner> g_FadingBannerMethods[] = {
	{ "ScaleToClipped", LuaScaleToClipped },
	{ "LoadFromSong", LuaLoadFromSong },
	{ nullptr, nullptr }
};

Actor *CreateFadingBanner( const CStdString &sDir, const XmlNode *pNode )
{
	FadingBanner *p = new FadingBanner;
	p->LoadFromNode( sDir, pNode );
	return p;
}
}

REGISTER_LUA_DERIVED_CLASS( FadingBanner, ActorFrame, g_FadingBannerMethods )
REGISTER_ACTOR_CLASS_WITH_NAME( "FadingBanner", &CreateFadingBanner )
