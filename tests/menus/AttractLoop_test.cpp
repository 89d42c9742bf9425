#include "core/global.h"
#include "MenuScreenHarness.h"
#include "config/PrefsManager.h"
#include "input/LightsManager.h"
#include "menus/ScreenAttract.h"
#include "menus/ScreenCredits.h"
#include "menus/ScreenEndlessBreak.h"
#include "menus/ScreenMusicScroll.h"
#include "songs/SongManager.h"
#include "sound/RageSoundManager.h"
#include <algorithm>

namespace
{
// A plain attract screen "ScreenA" leading to recording screens.
std::vector<std::string> Attract( const std::vector<std::string> &asExtra = {} )
{
	std::vector<std::string> v = { "ScreenA::Fallback=ScreenAttract", "ScreenA::Class=ScreenAttract",
		"ScreenA::NextScreen=ScreenNext", "ScreenA::StartScreen=ScreenStart",
		"ScreenNext::Class=ScreenRecording", "ScreenStart::Class=ScreenRecording" };
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}
int Count( const std::vector<std::string> &v, const std::string &s ) { return (int) std::count( v.begin(), v.end(), s ); }
}

// Pay mode: Start needs a credit's coins; with them, the loop stops its music,
// tells the top screen, plays the coin sound (not for Coin itself), restores
// the volume and cancels to the start screen.
TEST( AttractLoop, PayModeLeavesOnlyWithACredit )
{
	for( MenuButton mb: { MENU_BUTTON_START, MENU_BUTTON_COIN } )
	{
		MenuHarness h( Attract(), { "CoinMode=1", "CoinsPerCredit=2" } );
		h.Show( "ScreenA", 30, false );
		LogCapture log;
		GAMESTATE->m_iCoins = 1;
		h.Press( PLAYER_1, mb );
		h.Frames( 30 );
		EXPECT_EQ( h.Top(), "ScreenA" );
		EXPECT_TRUE( log.Has( "ScreenAttract::AttractInput: COIN_PAY (1/2)" ) );

		GAMESTATE->m_iCoins = 2;
		const int iCoinSounds = SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_COIN );
		h.SoundRequests().clear();
		h.Press( PLAYER_1, mb );
		EXPECT_TRUE( log.Has( "ScreenAttract::AttractInput: begin fading to START_SCREEN" ) );
		EXPECT_TRUE( log.Has( "ScreenAttract::SetAttractVolume( false )" ) );
		EXPECT_EQ( Count( h.SoundRequests(), "StopMusic" ), 1 );
		EXPECT_EQ( SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_COIN ) - iCoinSounds, mb == MENU_BUTTON_COIN ? 0 : 1 ) << mb;
		// Presses during the cancel are ignored.
		h.Press( PLAYER_1, mb );
		EXPECT_EQ( log.Count( "begin fading to START_SCREEN" ), 1 );
		h.Frames( 60 );
		EXPECT_EQ( h.Top(), "ScreenStart" );
	}
}

// An attract screen resets the game state, and with it the lamps go back
// to the attract chase, whatever mode the screen before left them in.
TEST( AttractLoop, AttractScreenLightsTheAttractLamps )
{
	MenuHarness h( Attract() );
	LIGHTSMAN->SetLightsMode( LIGHTSMODE_MENU );
	h.Show( "ScreenA", 5, false );
	EXPECT_EQ( LIGHTSMAN->GetCurrentMode(), LIGHTSMODE_ATTRACT );
}

// Back leaves only when [ScreenAttract] BackGoesToStartScreen says so; Left
// and Right skip to the next screen; other buttons and releases do nothing.
TEST( AttractLoop, BackAndSkip )
{
	struct Case
	{
		const char *szBackMetric;
		MenuButton mb;
		InputEventType type;
		const char *szExpected;
	} aCases[] = {
		{ "0", MENU_BUTTON_BACK, IET_FIRST_PRESS, "ScreenA" },
		{ "1", MENU_BUTTON_BACK, IET_FIRST_PRESS, "ScreenStart" },
		{ "0", MENU_BUTTON_LEFT, IET_FIRST_PRESS, "ScreenNext" },
		{ "0", MENU_BUTTON_RIGHT, IET_FIRST_PRESS, "ScreenNext" },
		{ "0", MENU_BUTTON_RIGHT, IET_SLOW_REPEAT, "ScreenA" },
		{ "0", MENU_BUTTON_UP, IET_FIRST_PRESS, "ScreenA" },
	};
	for( const Case &c: aCases )
	{
		MenuHarness h( Attract( { std::string( "ScreenAttract::BackGoesToStartScreen=" ) + c.szBackMetric } ) );
		h.Show( "ScreenA", 30, false );
		h.Press( PLAYER_1, c.mb, c.type );
		h.Frames( 60 );
		EXPECT_EQ( h.Top(), c.szExpected ) << c.szBackMetric << " " << c.mb;
	}
}

// The attract volume: heard on every AttractSoundFrequency-th pass through
// the loop, never with frequency 0, the normal volume out of the loop.
TEST( AttractLoop, AttractVolumeByPass )
{
	MenuHarness h( Attract(), { "SoundVolume=0.8", "SoundVolumeAttract=0.5" } );
	for( int iFrequency: { 3, 0 } )
	{
		PREFSMAN->m_iAttractSoundFrequency.Set( iFrequency );
		for( int iPass = 0; iPass <= 6; ++iPass )
		{
			GAMESTATE->m_iNumTimesThroughAttract = iPass;
			ScreenAttract::SetAttractVolume( true );
			const float fExpected = iFrequency != 0 && iPass % iFrequency == 0 ? 0.5f : 0.0f;
			EXPECT_FLOAT_EQ( SOUNDMAN->GetMixVolume(), fExpected ) << iFrequency << " pass " << iPass;
		}
		ScreenAttract::SetAttractVolume( false );
		EXPECT_FLOAT_EQ( SOUNDMAN->GetMixVolume(), 0.8f );
	}
	// Each entry of the first attract screen is one more pass.
	GAMESTATE->m_iNumTimesThroughAttract = 0;
	h.Show( "ScreenLogo", 10, false );
	EXPECT_EQ( GAMESTATE->m_iNumTimesThroughAttract, 1 );
}

// The music of the next screen: kept when it is the same "music" element,
// stopped when it differs.
TEST( AttractLoop, MusicKeptAcrossTheSameElement )
{
	for( bool bSame: { true, false } )
	{
		MenuHarness h( Attract( { "ScreenA::PlayMusic=1", "ScreenNext::Fallback=ScreenA", "ScreenNext::Class=ScreenAttract",
			bSame ? "ScreenNext::PlayMusic=1" : "ScreenNext::PlayMusic=0" } ) );
		h.Show( "ScreenA", 30, false );
		// Without a sound of its own, a next screen that does not fall back
		// onto the same element is found by the theme's fallback alone, so
		// the test compares the looked-up paths the screen compares.
		const CStdString sA = THEME->GetPath( EC_SOUNDS, "ScreenA", "music", true );
		const CStdString sNext = THEME->GetPath( EC_SOUNDS, "ScreenNext", "music", true );
		h.SoundRequests().clear();
		h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
		h.Frames( 60 );
		EXPECT_EQ( h.Top(), "ScreenNext" );
		EXPECT_EQ( Count( h.SoundRequests(), "StopMusic" ), sA == sNext ? 0 : 1 );
	}
}

// The music scroll lasts 0.2 s a title plus 3 s whatever its speeds, and
// shows a title only between the edges.
TEST( AttractLoop, MusicScrollLengthAndEdges )
{
	for( const char *szDelay: { "0.05", "2" } )
	{
		MenuHarness h( { "ScreenMusicScroll::NextScreen=ScreenNext", "ScreenNext::Class=ScreenRecording",
			std::string( "ScreenMusicScroll::ScrollDelay=" ) + szDelay, "ScreenMusicScroll::ScrollSpeed=1" } );
		std::vector<Song *> vSongs;
		SONGMAN->GetSongs( vSongs );
		const float fLength = 0.2f * vSongs.size() + 3;
		SCREENMAN->SetNewScreen( "ScreenMusicScroll" );
		h.Frames( 1 );
		ScreenMusicScroll *p = h.TopAs<ScreenMusicScroll>();
		ASSERT_NE( p, nullptr );
		EXPECT_EQ( p->GetTitles().size(), vSongs.size() );
		LogCapture log;
		h.Frames( (int) ( fLength * 60 ) - 3 );
		EXPECT_EQ( h.Top(), "ScreenMusicScroll" );
		EXPECT_FALSE( p->IsTransitioning() ) << szDelay;
		h.Frames( 6 );
		EXPECT_TRUE( p->IsTransitioning() ) << szDelay;
	}
	MenuHarness h( {} );
	SCREENMAN->SetNewScreen( "ScreenMusicScroll" );
	h.Frames( 1 );
	ScreenMusicScroll *p = h.TopAs<ScreenMusicScroll>();
	ASSERT_NE( p, nullptr );
	ASSERT_FALSE( p->GetTitles().empty() );
	BitmapText &t = *p->GetTitles()[0];
	for( auto c: std::vector<std::pair<float, bool>> { { 500, false }, { 499.9f, true }, { -19.9f, true }, { -20, false } } )
	{
		t.StopTweening();
		t.SetY( c.first );
		p->Update( 0 );
		EXPECT_EQ( t.GetVisible(), c.second ) << c.first;
	}
}

// Credits: no songs give 20 fallback pictures; a non-positive background
// speed leaves the length to the 131 text positions.
TEST( AttractLoop, CreditsLength )
{
	MenuHarness h( { "ScreenCredits::BackgroundsScrollSecondsPerItem=-1", "ScreenCredits::TextsScrollSecondsPerItem=0.1" } );
	SCREENMAN->SetNewScreen( "ScreenCredits" );
	h.Frames( 1 );
	ScreenCredits *p = h.TopAs<ScreenCredits>();
	ASSERT_NE( p, nullptr );
	EXPECT_NEAR( p->GetLength(), 13.1f, 1e-4 );
	EXPECT_EQ( p->GetBackgrounds().GetNumChildren(), ScreenCredits::NUM_BACKGROUNDS );
	EXPECT_EQ( p->GetTexts().GetNumChildren(), 111 );
}

// The endless break: counts down, pops itself once at the end, and the
// screen below hears SM_BreakCompleted and then gains focus, once each.
TEST( AttractLoop, EndlessBreak )
{
	for( int iMinutes: { 0, 2 } )
	{
		MenuHarness h( { "ScreenBelow::Class=ScreenRecording" }, { "EndlessBreakLength=" + std::to_string( iMinutes ) } );
		SCREENMAN->SetNewScreen( "ScreenBelow" );
		h.Frames( 2 );
		SCREENMAN->AddNewScreenToTop( "ScreenEndlessBreak" );
		ScreenEndlessBreak *p = h.TopAs<ScreenEndlessBreak>();
		ASSERT_NE( p, nullptr );
		EXPECT_EQ( p->GetCountdownText(), iMinutes ? "02:00.00" : "00:00.00" );
		ScreenEvents().clear();
		if( iMinutes )
		{
			h.Frames( 30 );
			// The first update after the push has no time step.
			EXPECT_NEAR( p->GetRemainingSeconds(), 120 - 29 / 60.0f, 1e-3 );
			EXPECT_EQ( h.Top(), "ScreenEndlessBreak" );
			h.Press( PLAYER_1, MENU_BUTTON_START );
		}
		h.Frames( 100 );
		EXPECT_EQ( h.Top(), "ScreenBelow" );
		const std::string sDone = "message ScreenBelow " + std::to_string( SM_BreakCompleted );
		const std::string sFocus = "message ScreenBelow " + std::to_string( SM_FocusGained );
		auto &v = ScreenEvents();
		EXPECT_EQ( Count( v, sDone ), 1 ) << iMinutes;
		EXPECT_EQ( Count( v, sFocus ), 1 ) << iMinutes;
		EXPECT_LT( std::find( v.begin(), v.end(), sDone ), std::find( v.begin(), v.end(), sFocus ) );
	}
}
