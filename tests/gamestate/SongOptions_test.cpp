/*
 * Checks how option words are parsed into song options and how the options are written back as
 * text.
 */
#include "core/global.h"
#include "gamestate/SongOptions.h"
#include <gtest/gtest.h>

TEST( SongOptions, WordsAndText )
{
	auto Parse = []( const char *sz ) { SongOptions so; so.FromString( sz ); return so; };
	EXPECT_EQ( Parse( "1.5xmusic" ).m_fMusicRate, 1.5f );
	// A rate needs "music" after the x and nothing behind it; otherwise the default of 1 stays.
	EXPECT_EQ( Parse( "1.5x" ).m_fMusicRate, 1 );
	EXPECT_EQ( Parse( "1.5xMusicRate" ).m_fMusicRate, 1 );
	// A count of lives alone does not select the battery.
	SongOptions l = Parse( "3 lives" );
	EXPECT_EQ( l.m_iBatteryLives, 3 );
	EXPECT_EQ( l.m_LifeType, SongOptions::LIFE_BAR );
	SongOptions b = Parse( "battery, 3 lives" );
	EXPECT_EQ( b.m_LifeType, SongOptions::LIFE_BATTERY );
	EXPECT_EQ( b.m_iBatteryLives, 3 );
	EXPECT_FALSE( Parse( "no savescore" ).m_bSaveScore );
	// "no" has no effect on this word, whereas on autosyncmachine it turns the type off.
	EXPECT_EQ( Parse( "no norecover" ).m_DrainType, SongOptions::DRAIN_NO_RECOVER );
	EXPECT_EQ( Parse( "autosync, no autosyncmachine" ).m_AutosyncType, SongOptions::AUTOSYNC_OFF );
	// Faults mended: decimal lives; rates of 0 are refused.
	EXPECT_EQ( Parse( "08 lives" ).m_iBatteryLives, 8 );
	EXPECT_EQ( Parse( "0xmusic" ).m_fMusicRate, 1 );

	// Only options that differ from their defaults are written, so untouched options give no text.
	EXPECT_EQ( SongOptions().GetString(), "" );
	SongOptions t;
	t.m_LifeType = SongOptions::LIFE_BATTERY;
	t.m_iBatteryLives = 3;
	t.m_FailType = SongOptions::FAIL_OFF;
	EXPECT_EQ( t.GetString(), "3Lives, FailOff" );
	SongOptions u;
	u.m_DrainType = SongOptions::DRAIN_SUDDEN_DEATH;
	u.m_fMusicRate = 2;
	EXPECT_EQ( u.GetString(), "SuddenDeath, 2.0xMusic" );

	SongOptions s1, s2;
	s2.m_bSaveScore = false;
	EXPECT_FALSE( s1 == s2 );
}
