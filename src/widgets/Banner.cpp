/*
 * Chooses a texture for the banner and, when scrolling is on, slides its texture coordinates. The
 * song, course and theme loaders all end in Load, which switches scrolling off, so the roulette
 * and random loaders set the flag after it returns. Update then advances the stored scroll
 * position and rewrites the four corners from it.
 */
#include "core/global.h"
#include "widgets/Banner.h"
#include "config/PrefsManager.h"
#include "display/RageTexture.h"
#include "display/RageTextureManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "themes/ThemeManager.h"
#include "themes/ThemeMetric.h"

namespace
{
ThemeMetric<bool> SCROLL_RANDOM( "Banner", "ScrollRandom" );
ThemeMetric<bool> SCROLL_ROULETTE( "Banner", "ScrollRoulette" );
}

Banner::Banner() {}
Banner::~Banner() {}

bool Banner::Load( const RageTextureID &idIn )
{
	RageTextureID id = idIn;
	if( id.filename.empty() )
		id = RageTextureID( THEME->GetPathG( "Common fallback banner" ) );
	// CacheGlobalBanners sends its paths through the same call, so the cached ids are made the
	// same way as those loaded here.
	id = Sprite::SongBannerTexture( id );

	m_fPercentScrolled = 0;
	m_bScrolling = false;

	TEXTUREMAN->VolatileTexture( id );
	return Sprite::Load( id );
}

void Banner::CacheGlobalBanners()
{
	if( PREFSMAN->m_BannerCache == PrefsManager::BNCACHE_OFF )
		return;
	// "all music" here, though LoadAllMusic shows "All": the theme's own
	// names, kept as themes have them.
	for( const char *sz: { "Banner all music", "Common fallback banner", "Banner roulette", "Banner random", "Banner Mode", "Banner custom" } )
		TEXTUREMAN->CacheTexture( Sprite::SongBannerTexture( RageTextureID( THEME->GetPathG( sz ) ) ) );
}

void Banner::Update( float fDeltaTime )
{
	Sprite::Update( fDeltaTime );
	if( !m_bScrolling )
		return;

	// Keeps just the fraction: at 0.9, a step of 0.3 seconds gives 1.05, which wraps to 0.05.
	float p = m_fPercentScrolled + fDeltaTime * 0.5f;
	p -= (float) (int) p;
	m_fPercentScrolled = p;

	const RectF *pRect = GetTexture() ? GetTexture()->GetTextureCoordRect( 0 ) : nullptr;
	const float fTop = pRect ? pRect->top : 0, fBottom = pRect ? pRect->bottom : 1;
	// The window stays one unit wide while it slides: at p 0.25 it runs from 0.25 to 1.25.
	const float fCoords[8] = {
		p, fTop,          // top left
		p, fBottom,       // bottom left
		p + 1, fBottom,   // bottom right
		p + 1, fTop,      // top right
	};
	SetCustomTextureCoords( fCoords );
}

void Banner::SetScrolling( bool bScroll, float fPercent )
{
	m_bScrolling = bScroll;
	m_fPercentScrolled = fPercent;
	// A zero time step writes the coordinates for fPercent at once when scrolling is on, instead
	// of waiting for the next frame.
	Update( 0 );
}

void Banner::LoadFromSong( const Song *pSong )
{
	// The custom test comes before HasBanner, so a custom song gets the theme's custom banner even
	// if it has its own.
	if( pSong == nullptr )
		LoadFallback();
	else if( pSong->IsCustomSong() )
		LoadCustom();
	else if( pSong->HasBanner() )
		Load( RageTextureID( pSong->GetBannerPath() ) );
	else
		LoadFallback();
}

void Banner::LoadFromCourse( const Course *pCourse )
{
	if( pCourse == nullptr || pCourse->m_sBannerFile.empty() )
		LoadFallback();
	else
		Load( RageTextureID( pCourse->m_sBannerFile ) );
}

void Banner::LoadAllMusic() { Load( RageTextureID( THEME->GetPathG( "Banner All" ) ) ); }
void Banner::LoadMode() { Load( RageTextureID( THEME->GetPathG( "Banner Mode" ) ) ); }
void Banner::LoadCustom() { Load( RageTextureID( THEME->GetPathG( "Banner custom" ) ) ); }
void Banner::LoadFallback() { Load( RageTextureID( THEME->GetPathG( "Common fallback banner" ) ) ); }

void Banner::LoadRoulette()
{
	Load( RageTextureID( THEME->GetPathG( "Banner roulette" ) ) );
	m_bScrolling = SCROLL_ROULETTE;
}

void Banner::LoadRandom()
{
	Load( RageTextureID( THEME->GetPathG( "Banner random" ) ) );
	m_bScrolling = SCROLL_RANDOM;
}
