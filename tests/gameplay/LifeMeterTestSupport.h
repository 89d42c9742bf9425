/*
 * Gives the life meter tests a small world to run in: managers held as members with the engine's
 * globals pointed at them, and a theme written to disk file by file. The constructor sets the
 * globals, writes the theme, switches to it and only then creates the GameState, which the tests
 * go on to change. The destructor takes this apart again, GameState first. Tests choose options
 * through the globals, read the outcome from Stats() and count the sounds that m_Sound wrote down.
 */
#ifndef LIFE_METER_TEST_SUPPORT_H
#define LIFE_METER_TEST_SUPPORT_H

// The life meters over a fixture theme that defines every metric, graphic,
// font and sound they read ("InitialValue" 0.5, "DangerThreshold" 0.25,
// "MeterWidth" 400), default preferences, player 1 joined, sounds written
// down by the recording driver.

#include "core/global.h"
#include "../actors/ActorFileTestSupport.h"
#include "../sound/SoundTestUtil.h"
#include "../support/RecordingSoundDriver.h"
#include "actors/FontManager.h"
#include "charts/GameManager.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/StatsManager.h"
#include "gamestate/ProfileManager.h"
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

struct LifeMeterFixture: ActorFileFixture
{
	PrefsManager m_Prefs;
	ScopedRecordingSound m_Sound;
	StatsManager m_Stats;
	ProfileManager m_Profiles;
	// Held by pointer so that its life can be shorter than the fixture's: it is created once the
	// managers, fonts and theme are in place, and destroyed while they still are.
	std::unique_ptr<GameState> m_pGS;

	LifeMeterFixture()
	{
		PREFSMAN = &m_Prefs;
		STATSMAN = &m_Stats;
		PROFILEMAN = &m_Profiles;
		FONT = new FontManager;
		// The files have to exist before the switch below makes this theme the current one.
		WriteTheme( "NumStrips=2\nNumChambers=10\n" );
		THEME->SwitchThemeAndLanguage( "life", "english" );
		m_pGS.reset( new GameState );
		GAMESTATE->m_PlayMode = PLAY_MODE_REGULAR;
		GAMESTATE->m_pCurGame = GameManager::GetDefaultGame();
		GAMESTATE->m_bSideIsJoined[PLAYER_1] = true;
	}
	~LifeMeterFixture() override
	{
		m_pGS.reset();
		SAFE_DELETE( FONT );
		PREFSMAN = nullptr;
		STATSMAN = nullptr;
		PROFILEMAN = nullptr;
	}

	PlayerStageStats &Stats( PlayerNumber pn = PLAYER_1 ) { return STATSMAN->m_CurStageStats.m_player[pn]; }

	// sStreamCounts is pasted between two metrics in both the [LifeMeterBar] and the
	// [LifeMeterTime] section, so it must end in a newline, or the metric after it would run on in
	// its last line.
	void WriteTheme( const std::string &sStreamCounts )
	{
		const std::string sStream = "MeterWidth=400\nMeterHeight=20\nDangerThreshold=0.25\n" + sStreamCounts +
			"StreamNormalOnCommand=\nStreamHotOnCommand=\nStreamPassingOnCommand=\n";
		Write( "Themes/life/metrics.ini", "[Common]\nColorP1=1,1,1,1\nColorP2=1,1,1,1\n[LifeMeterBar]\n" + sStream +
			"InitialValue=0.5\n[LifeMeterTime]\n" + sStream + "[CombinedLifeMeterTug]\nMeterWidth=400\n" +
			// The battery's percentage read-out.
			"[PercentageDisplay]\nPercentTotalSize=5\nPercentDecimalPlaces=2\n"
			"[LifeMeterBattery Percent]\nDancePointsDigits=3\nPercentUseRemainder=0\nApplyScoreDisplayOptions=0\n"
			"PercentP1X=0\nPercentP1Y=0\nPercentP1OnCommand=\nPercentP2X=0\nPercentP2Y=0\nPercentP2OnCommand=\n"
			"DancePointsP1X=0\nDancePointsP1Y=0\nDancePointsP1OnCommand=\nDancePointsP2X=0\nDancePointsP2Y=0\nDancePointsP2OnCommand=\n" );
		// Profiles keep Lua tables, serialised by the theme's own Serialize.
		std::ifstream serialize( TREVALION_SOURCE_DIR "/Themes/default/Scripts/Serialize.lua" );
		// The {} is the end-of-stream iterator. If the script cannot be opened, the copy is
		// written empty and nothing here reports it.
		Write( "Themes/life/Scripts/Serialize.lua", std::string( std::istreambuf_iterator<char>( serialize ), {} ) );
		for( const char *g: { "LifeMeterBar", "LifeMeterTime" } )
		{
			WriteImage( ssprintf( "Themes/life/Graphics/%s background.png", g ), 40, 10 );
			for( const char *e: { "normal", "hot", "passing", "frame" } )
				for( const char *x: { "", "extra " } )
					WriteImage( ssprintf( "Themes/life/Graphics/%s %s%s.png", g, x, e ), 32, 32 );
		}
		WriteImage( "Themes/life/Graphics/LifeMeterBattery frame.png", 32, 16 );
		// A sheet's size is its grid times one frame: 1x4 at 32 by 64 gives four frames of 32 by
		// 16, and the font sheets below come to 176 / 11 and 224 / 14, both 16 pixels a glyph.
		WriteImage( "Themes/life/Graphics/LifeMeterBattery lives 1x4.png", 32, 64 );
		Write( "Themes/life/Fonts/LifeMeterBattery lives.ini", "[common]\nDefaultWidth=10\n[main]\nLine 0=x0123456789\nMAP U+F8FF=0\n" );
		WriteImage( "Themes/life/Fonts/LifeMeterBattery lives 11x1.png", 176, 16 );
		Write( "Themes/life/Fonts/LifeMeterBattery Percent text.ini", "[common]\nDefaultWidth=10\n[main]\nLine 0= %.0123456789\nMAP U+F8FF=0\n" );
		WriteImage( "Themes/life/Fonts/LifeMeterBattery Percent text 14x1.png", 224, 16 );
		const std::string sWav = SoundTest::MakeWav16( 44100, 1, std::vector<int16_t>( 441, 1000 ) );
		for( const char *s: { "LifeMeterBattery gain", "LifeMeterBattery lose", "LifeMeterTime GainLife" } )
			Write( ssprintf( "Themes/life/Sounds/%s.wav", s ), sWav );
		WriteImage( "Themes/life/Graphics/CombinedLifeMeterTug stream p1.png", 200, 10 );
		WriteImage( "Themes/life/Graphics/CombinedLifeMeterTug stream p2.png", 200, 10 );
		for( const char *e: { "tip p1", "tip p2", "separator", "frame" } )
			WriteImage( ssprintf( "Themes/life/Graphics/CombinedLifeMeterTug %s.png", e ), 8, 8 );
	}
};

#endif
