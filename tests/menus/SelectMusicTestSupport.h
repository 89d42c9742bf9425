#ifndef SELECT_MUSIC_TEST_SUPPORT_H
#define SELECT_MUSIC_TEST_SUPPORT_H

// The music screen over the default theme and the bundled demo songs (and,
// on request, the fixture library of tests/data/menus/library), its
// neighbours recording screens.

#include "core/global.h"
#include "MenuScreenHarness.h"
#include "charts/GameManager.h"
#include "menus/ScreenSelectMusic.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include <string>
#include <vector>

inline std::vector<std::string> Metrics( const std::vector<std::string> &asExtra = {} )
{
	std::vector<std::string> v = { "ScreenSelectMusic::NextScreen=SNext", "ScreenSelectMusic::PrevScreen=SPrev",
		"ScreenSelectMusic::NextOptionsScreen=SOptions", "SNext::Class=ScreenRecording", "SPrev::Class=ScreenRecording",
		"SOptions::Class=ScreenRecording" };
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}

// Preferences that add the fixture library: a dance-double-only song, a
// long and a marathon song, a song with a single and a double Medium, a
// course of six entries and one of single-only songs. Charts are not
// generated, so a song lacking a style's charts lacks them.
inline std::vector<std::string> Library()
{
	return { "AdditionalFolders=" TREVALION_TEST_DATA "/menus/library", "AutogenSteps=0" };
}

inline const Style *StyleNamed( const char *szStyle )
{
	return GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), szStyle );
}

struct SelectMusic
{
	MenuHarness h;
	explicit SelectMusic( const std::vector<std::string> &asExtra = {}, bool bVersus = false, PlayMode pm = PLAY_MODE_REGULAR,
		const std::vector<std::string> &asPrefs = {}, const char *szStyle = nullptr ):
		h( Metrics( asExtra ), asPrefs )
	{
		GAMESTATE->JoinPlayer( PLAYER_1 );
		if( bVersus )
			GAMESTATE->JoinPlayer( PLAYER_2 );
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		GAMESTATE->m_PlayMode = pm;
		GAMESTATE->m_pCurStyle.Set( StyleNamed( szStyle ? szStyle : bVersus ? "versus" : "single" ) );
		h.Show( "ScreenSelectMusic" );
	}
	ScreenSelectMusic *Screen() { return h.TopAs<ScreenSelectMusic>(); }
	void Step( MenuButton mb )
	{
		h.Press( PLAYER_1, mb );
		h.Press( PLAYER_1, mb, IET_RELEASE );
	}
};

// Moves the wheel right until the row's title is sTitle (at most 40 rows,
// a third of a second each, under the preview's delay), opening the
// section sSection on the way when it is closed.
inline bool SelectRow( SelectMusic &s, const CStdString &sTitle, const CStdString &sSection = "Fixtures" )
{
	for( int i = 0; i < 40; ++i )
	{
		MusicWheel &w = s.Screen()->GetWheel();
		if( w.GetSelectedType() == TYPE_SECTION && w.GetSelectedSection() == sSection && w.GetExpandedSectionName() != sSection )
		{
			s.Step( MENU_BUTTON_START );
			s.h.Frames( 20 );
			continue;
		}
		const Song *p = w.GetSelectedSong();
		const Course *c = w.GetSelectedCourse();
		if( ( p != nullptr && p->GetDisplayMainTitle() == sTitle ) || ( c != nullptr && c->GetDisplayFullTitle() == sTitle ) )
			return true;
		s.Step( MENU_BUTTON_RIGHT );
		s.h.Frames( 20 );
	}
	return false;
}
inline bool SelectSong( SelectMusic &s, const CStdString &sTitle ) { return SelectRow( s, sTitle ); }

// The music requests of the log, in order.
inline std::vector<std::string> MusicRequests()
{
	std::vector<std::string> v;
	for( const std::string &r: MenuHarness::SoundRequests() )
		if( r.compare( 0, 9, "PlayMusic" ) == 0 || r == "StopMusic" )
			v.push_back( r );
	return v;
}

#endif
