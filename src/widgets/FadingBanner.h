#ifndef FADING_BANNER_H
#define FADING_BANNER_H

// The banner of the current selection, cross-fading on every change: a ring
// of five banners, the newest loaded into the next one while the older ones
// play the theme's fade commands over it. While the wheel under it moves it
// shows only banners already in memory (reduced copies from the banner
// cache first) and says when a reduced copy went up, so that its owner can
// load the full banner once the wheel stops.

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "widgets/Banner.h"

class Song;
class Course;

class FadingBanner: public ActorFrame
{
public:
	static const int NUM_BANNERS = 5;

	FadingBanner();
	~FadingBanner() override;

	void DrawPrimitives() override;
	void Update( float fDeltaTime ) override;
	void PushSelf( lua_State *L ) override;

	void ScaleToClipped( float fWidth, float fHeight );
	bool Load( const RageTextureID &id, bool bLowResToHighRes = false );
	// These return whether a reduced copy shows (LoadBannerPath).
	bool LoadFromSong( const Song *pSong );
	void LoadFromGroup( const CStdString &sGroupName );
	bool LoadFromCourse( const Course *pCourse );
	// True when a reduced copy went up.
	bool LoadBannerPath( const CStdString &sPath, bool bCustom = false );
	void LoadAllMusic();
	void LoadMode();
	void LoadCustom();
	void LoadRoulette();
	void LoadRandom();
	void LoadFallback();

	void SetMovingFast( bool b ) { m_bMovingFast = b; }
	bool GetMovingFast() const { return m_bMovingFast; }
	int GetLatestIndex() const { return m_iIndexLatest; }
	Banner &GetBanner( int i ) { return m_Banner[i]; }
	const Banner &GetLatestBanner() const { return m_Banner[m_iIndexLatest]; }

private:
	void BeforeChange( bool bLowResToHighRes = false );

	Banner m_Banner[NUM_BANNERS];
	int m_iIndexLatest = 0;
	bool m_bMovingFast = false;
	bool m_bSkipNextBannerUpdate = false;
};

#endif
