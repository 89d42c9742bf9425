#include "core/global.h"
#include "MenuScreenHarness.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "menus/ScreenSelectMusic.h"
#include "songs/Song.h"
#include "sound/GameSoundManager.h"

namespace
{
// The music screen over the default theme and the bundled demo songs, its
// neighbours recording screens.
std::vector<std::string> Metrics( const std::vector<std::string> &asExtra = {} )
{
	std::vector<std::string> v = { "ScreenSelectMusic::NextScreen=SNext", "ScreenSelectMusic::PrevScreen=SPrev",
		"ScreenSelectMusic::NextOptionsScreen=SOptions", "SNext::Class=ScreenRecording", "SPrev::Class=ScreenRecording",
		"SOptions::Class=ScreenRecording" };
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}

struct SelectMusic
{
	MenuHarness h;
	explicit SelectMusic( const std::vector<std::string> &asExtra = {} ): h( Metrics( asExtra ) )
	{
		GAMESTATE->JoinPlayer( PLAYER_1 );
		GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
		h.Show( "ScreenSelectMusic" );
	}
	ScreenSelectMusic *Screen() { return h.TopAs<ScreenSelectMusic>(); }
};
}

TEST( SelectMusic, LoadsOnTheDefaultTheme )
{
	SelectMusic s;
	ASSERT_NE( s.Screen(), nullptr ) << s.h.Top();
	EXPECT_NE( GAMESTATE->m_pCurSong.Get(), nullptr );
}
