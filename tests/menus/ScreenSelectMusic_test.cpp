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
	explicit SelectMusic( const std::vector<std::string> &asExtra = {} ): h( Metrics( asExtra ) ) { h.ShowSelectMusic(); }
	ScreenSelectMusic *Screen() { return h.TopAs<ScreenSelectMusic>(); }
};
}

TEST( SelectMusic, LoadsOnTheDefaultTheme )
{
	SelectMusic s;
	ASSERT_NE( s.Screen(), nullptr ) << s.h.Top();
	EXPECT_NE( GAMESTATE->m_pCurSong.Get(), nullptr );
}

namespace
{
// Moves the wheel until the named song is selected (at most one lap).
bool SelectSong( SelectMusic &s, const CStdString &sTitle )
{
	for( int i = 0; i < 40; ++i )
	{
		Song *p = s.Screen()->GetWheel().GetSelectedSong();
		if( p != nullptr && p->GetDisplayMainTitle() == sTitle )
			return true;
		s.h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
		s.h.Press( PLAYER_1, MENU_BUTTON_RIGHT, IET_RELEASE );
		s.h.Frames( 20 );
	}
	return false;
}
}

// The preview waits for the wheel to rest "SampleMusicDelay" on a song, then
// plays that song's sample once; moving the wheel never starts one.
TEST( SelectMusic, PreviewAfterTheWheelRests )
{
	SelectMusic s;
	ASSERT_NE( s.Screen(), nullptr );
	ASSERT_TRUE( SelectSong( s, "Neon Stride" ) );
	EXPECT_EQ( GAMESTATE->m_pCurSong.Get()->GetDisplayMainTitle(), "Neon Stride" );
	SOUND->StopMusic();
	SOUND->Flush();
	for( int i = 0; i < 5; ++i )
	{
		s.h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
		s.h.Press( PLAYER_1, MENU_BUTTON_RIGHT, IET_RELEASE );
		s.h.Frames( 1 );
	}
	SOUND->Flush();
	EXPECT_EQ( SOUND->GetMusicPath(), "" );
	EXPECT_TRUE( SelectSong( s, "Neon Stride" ) );
	s.h.Frames( 20 ); // under half a second since the last move
	SOUND->Flush();
	s.h.Frames( 30 );
	SOUND->Flush();
	EXPECT_NE( SOUND->GetMusicPath().find( "neon-stride.ogg" ), std::string::npos ) << SOUND->GetMusicPath();
	EXPECT_EQ( s.Screen()->GetPreviewPath(), GAMESTATE->m_pCurSong.Get()->GetMusicPath() );
	EXPECT_FALSE( ScreenSelectMusic::Pending().bPreview );
	EXPECT_FALSE( ScreenSelectMusic::Pending().bBanner );
}

// Preferred Challenge on a song up to Hard: Hard is chosen, the preference
// stays; harder past the hardest does nothing, easier goes to Medium.
TEST( SelectMusic, ClosestDifficultyAndSelectChanges )
{
	SelectMusic s;
	ASSERT_NE( s.Screen(), nullptr );
	GAMESTATE->m_PreferredDifficulty[PLAYER_1].Set( DIFFICULTY_CHALLENGE );
	ASSERT_TRUE( SelectSong( s, "Neon Stride" ) );
	s.h.Frames( 40 );
	ASSERT_NE( GAMESTATE->m_pCurSteps[PLAYER_1].Get(), nullptr );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get()->GetDifficulty(), DIFFICULTY_HARD );
	EXPECT_EQ( GAMESTATE->m_PreferredDifficulty[PLAYER_1].Get(), DIFFICULTY_CHALLENGE );

	s.Screen()->ChangeDifficulty( PLAYER_1, +1 );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get()->GetDifficulty(), DIFFICULTY_HARD );
	s.Screen()->ChangeDifficulty( PLAYER_1, -1 );
	EXPECT_EQ( GAMESTATE->m_pCurSteps[PLAYER_1].Get()->GetDifficulty(), DIFFICULTY_MEDIUM );
	Song *pSong = s.Screen()->GetWheel().GetSelectedSong();
	ASSERT_NE( pSong, nullptr );
	EXPECT_EQ( pSong->GetDisplayMainTitle(), "Neon Stride" );
}

// Start on a song goes on to the next screen and stops the music; Back goes
// to the previous screen.
TEST( SelectMusic, StartAndBack )
{
	{
		SelectMusic s;
		ASSERT_NE( s.Screen(), nullptr );
		ASSERT_TRUE( SelectSong( s, "Neon Stride" ) );
		s.h.Frames( 40 );
		s.h.Press( PLAYER_1, MENU_BUTTON_START );
		s.h.Press( PLAYER_1, MENU_BUTTON_START, IET_RELEASE );
		EXPECT_TRUE( s.Screen()->IsChoiceMade() );
		s.h.Frames( 240 );
		EXPECT_EQ( s.h.Top(), "SNext" );
		SOUND->Flush();
		EXPECT_EQ( SOUND->GetMusicPath(), "" );
		ASSERT_NE( GAMESTATE->m_pCurSong.Get(), nullptr );
		EXPECT_EQ( GAMESTATE->m_pCurSong.Get()->GetDisplayMainTitle(), "Neon Stride" );
	}
	{
		SelectMusic s;
		ASSERT_NE( s.Screen(), nullptr );
		s.h.Press( PLAYER_1, MENU_BUTTON_BACK, IET_SLOW_REPEAT ); // a held Back, as delayed back needs
		s.h.Frames( 240 );
		EXPECT_EQ( s.h.Top(), "SPrev" );
	}
}

// The statistics widgets follow the selection: the radar shows the chosen
// chart, the difficulty list lists the song's charts with the cursor on it,
// and the pane (with "ShowPanes") prints its note count.
TEST( SelectMusic, StatsWidgetsFollowTheChosenChart )
{
	SelectMusic s( { "ScreenSelectMusic::ShowPanes=1", "ScreenSelectMusic::ShowGraph=1" } );
	ASSERT_NE( s.Screen(), nullptr ) << s.h.Top();
	ASSERT_TRUE( SelectSong( s, "Neon Stride" ) );
	const Steps *pSteps = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
	ASSERT_NE( pSteps, nullptr );
	const ScreenSelectMusic &scr = *s.Screen();
	EXPECT_TRUE( scr.GetRadar().GetValueMap().IsShown( PLAYER_1 ) );
	const DifficultyList &list = scr.GetDifficultyList();
	ASSERT_EQ( list.GetRows().size(), scr.GetStepsList().size() );
	EXPECT_EQ( list.GetRows()[list.GetCurrentRowIndex( PLAYER_1 )].m_Steps, pSteps );
	EXPECT_EQ( scr.GetPane( PLAYER_1 ).GetText( SONG_NUM_STEPS ).GetText(),
		ssprintf( "%.0f", pSteps->GetOriginal()->GetRadarValues()[RADAR_TAPS] ) );
	EXPECT_TRUE( scr.GetGraph().IsMountainShown( RADAR_STREAM ) );
}
