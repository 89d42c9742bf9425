#ifndef BANNER_H
#define BANNER_H

// The banner image of a song, course or group, or one of the theme's own
// banners (all music, mode, custom, roulette, random, fallback). Every
// texture is loaded the banner way (32-bit, colour key, volatile), an empty
// path shows the fallback banner, and the roulette and random banners can
// scroll sideways by half a texture width per second.

#include "core/global.h"
#include "actors/Sprite.h"

class Song;
class Course;

class Banner: public Sprite
{
public:
	Banner();
	~Banner() override;

	void Update( float fDeltaTime ) override;
	bool Load( const RageTextureID &id ) override;
	using Sprite::Load;

	void LoadFromSong( const Song *pSong );
	void LoadFromCourse( const Course *pCourse );
	void LoadAllMusic();
	void LoadMode();
	void LoadCustom();
	void LoadRoulette();
	void LoadRandom();
	void LoadFallback();

	void SetScrolling( bool bScroll, float fPercent = 0 );
	bool IsScrolling() const { return m_bScrolling; }
	float GetPercentScrolled() const { return m_fPercentScrolled; }

	// Keeps the theme's own banners in the texture cache (not with
	// "BannerCache" 0).
	static void CacheGlobalBanners();

private:
	bool m_bScrolling = false;
	float m_fPercentScrolled = 0;
};

#endif
