/*
 * Writes a small theme called "banners" into the test's mounted folder and makes it current, so
 * that widgets can be built against known values. The base fixture's constructor runs first and
 * sets up the services that the writing and the switch rely on. Most images are filled with a
 * colour of their own, which lets a test tell from a pixel which one was loaded.
 */
#ifndef BANNER_TEST_SUPPORT_H
#define BANNER_TEST_SUPPORT_H

// The banner and selection widgets over a fixture theme that defines their
// metrics, graphics and fonts, with the preferences and game state they
// read.

#include "core/global.h"
#include "ReadoutTestSupport.h"
#include <fstream>
#include <iterator>
#include <string>

// The read-out fixture's services, over a theme of its own.
struct BannerFixture: ReadoutFixture
{
	// All files have to be in place before the switch, since that is when the theme's metrics and
	// scripts are loaded.
	BannerFixture()
	{
		WriteBannerTheme();
		THEME->SwitchThemeAndLanguage( "banners", "english" );
	}

	void WriteBannerTheme()
	{
		std::string s = "[Common]\nScreenWidth=640\nScreenHeight=480\n[Banner]\nScrollRandom=0\nScrollRoulette=1\n"
			"[FadingBanner]\nBannerOnCommand=\nBannerResetFadeCommand=stoptweening;diffusealpha,1\nBannerFadeOffCommand=linear,1;diffusealpha,0\n"
			"BannerFadeFromCachedCommand=linear,1;diffusealpha,0\n"
			"[ScreenSelectMusic]\nBannerWidth=256\nBannerHeight=80\n"
			"[ScreenEz2SelectMusic]\nBannerSpacing=300\nBannerRotation=0\nBannerZoomOffset=0.1\nBannerFadeOffset=0.25\nPreviewMusicMode=0\n"
			"[ModeSwitcher]\n";
		// These keys belong to [ModeSwitcher], the section opened last, so they must be added
		// before the next section header. The first round adds CurrentModeX, CurrentModeY and
		// CurrentModeZoom.
		for( const char *p: { "CurrentMode", "NextMode", "PrevMode" } )
			s += ssprintf( "%sX=0\n%sY=0\n%sZoom=1\n", p, p, p );
		s += "NextIconX=0\nNextIconY=0\nPrevIconX=0\nPrevIconY=0\n"
			"[MusicList]\nNumColumns=2\nNumRows=3\nStartX=0\nStartY=0\nSpacingX=100\nCropWidth=1000\nInitCommand=\n"
			"[GroupList]\nStartX=10\nStartY=0\nSpacingX=5\nSpacingY=40\nScrollTweenCommand=\nGainFocusItemCommand=\nLoseFocusItemCommand=\n"
			"GainFocusGroupCommand=\nLoseFocusGroupCommand=\nShowItemCommand=diffusealpha,1\nHideItemCommand=diffusealpha,0\n";
		Write( "Themes/banners/metrics.ini", s );
		// Profiles keep Lua tables, serialised by the theme's own Serialize.
		std::ifstream serialize( TREVALION_SOURCE_DIR "/Themes/default/Scripts/Serialize.lua" );
		// The empty braces are the end-of-stream iterator, so the whole file is copied.
		Write( "Themes/banners/Scripts/Serialize.lua", std::string( std::istreambuf_iterator<char>( serialize ), {} ) );
		const struct { const char *szName; uint32_t iColor; } aImages[] = {
			{ "Common fallback banner", 0x101010 }, { "Banner All", 0x202020 }, { "Banner all music", 0x303030 },
			{ "Banner Mode", 0x404040 }, { "Banner custom", 0x505050 }, { "Banner roulette", 0x606060 },
			{ "Banner random", 0x707070 }, { "ScreenSelectMusic banner mask", 0xFFFFFF }, { "ModeSwitcher nexticon", 0 },
			{ "ModeSwitcher previcon", 0 }, { "GroupList bar", 0x808080 }, { "MusicSortDisplay EasyMeter", 0x909090 },
		};
		// Each image is 256 by 80, the same size as the BannerWidth and BannerHeight metrics
		// above.
		for( const auto &img: aImages )
			WriteImage( ssprintf( "Themes/banners/Graphics/%s.png", img.szName ), 256, 80, img.iColor );
		for( const char *f: { "ModeSwitcher stylenames", "MusicList titles", "GroupList label" } )
		{
			// The six lines name the characters row by row, 16 to a row, from the space to the
			// tilde. They have to agree with the 16x6 grid in the image's file name.
			Write( ssprintf( "Themes/banners/Fonts/%s.ini", f ), "[common]\nDefaultWidth=8\n[main]\nLine 0= !\"#$%&'()*+,-./\nLine 1=0123456789:;<=>?\nLine 2=@ABCDEFGHIJKLMNO\nLine 3=PQRSTUVWXYZ[\\]^_\nLine 4=`abcdefghijklmno\nLine 5=pqrstuvwxyz{|}~\n" );
			// 128 / 16 and 96 / 6 make each character cell 8 by 16 pixels, as wide as
			// DefaultWidth.
			WriteImage( ssprintf( "Themes/banners/Fonts/%s 16x6.png", f ), 128, 96 );
		}
	}
	// The path is the one inside the mount; to overwrite the image on disk, pass it through
	// m_Root.HostPath first.
	static CStdString Graphic( const char *szName ) { return ssprintf( "Themes/banners/Graphics/%s.png", szName ); }
};

#endif
