/*
 * Drives the lights code with a settable clock, a captured log and a temporary map file, then
 * checks the lamp state left by Update, the messages sent and the byte written to a port. Most
 * tests build their own LightsManager, choose a mode, feed it input and call Update before reading
 * the state, because time passes for the manager through those calls. The menu test instead uses
 * the manager of the harness engine. The mapping tests call LightsMapper directly, and the last
 * one hands a LightsState straight to the parallel driver.
 */
#include "core/global.h"
#include "InputTestSupport.h"
#include "TestSupport.h"
#include "../menus/MenuScreenHarness.h"
#include "arch/Lights/LightsDriver_Parallel.h"
#include "arch/Lights/ParallelPort.h"
#include "charts/TimingData.h"
#include "config/PrefsManager.h"
#include "input/LightsManager.h"
#include "input/LightsMapper.h"
#include "themes/MessageManager.h"
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
struct LightsTest: public ::testing::Test
{
	LogCapture m_Log;
	ScopedFileManager m_FileMan;
	TestDir m_Dir;
	ScopedInputHooks m_Hooks;
	MessageManager m_Messages;
	LightsTest()
	{
		// The clock function and the map path are static and outlive the fixture, so the
		// destructor has to put both back. The path is built from m_Dir, which is constructed
		// before this body runs.
		LightsManager::SetClock( TestClock );
		LightsMapper::LIGHTSMAPS_PATH = m_Dir.VPath( "LightsMaps.ini" );
	}
	~LightsTest()
	{
		LightsManager::SetClock( nullptr );
		LightsMapper::LIGHTSMAPS_PATH = "Data/LightsMaps.ini";
	}
};

struct Recorder: public IMessageSubscriber
{
	std::vector<CStdString> m_as;
	void HandleMessage( const CStdString &s ) override { m_as.push_back( s ); }
};
}

TEST_F( LightsTest, DriverListsAndOrder )
{
	{
		LightsManager lm( "" );
		ASSERT_EQ( lm.GetDrivers().size(), 3u );
		EXPECT_TRUE( lm.IsEnabled() );
		lm.Update( 0 );
		EXPECT_EQ( lm.GetDriverOrderPosition( 4 ), 6 );
		// The order follows the current game: button 4 is at position 6 before the switch and at 5
		// under pump, asked only after another Update.
		m_Hooks.m_pGame = GameManager::StringToGame( "pump" );
		lm.Update( 0 );
		EXPECT_EQ( lm.GetDriverOrderPosition( 4 ), 5 );
	}
	LightsManager lm( "G15,,Bogus" );
	// One more than the empty list gives, although the log reports a failed G15 connection as well
	// as an unknown name.
	EXPECT_EQ( lm.GetDrivers().size(), 4u );
	EXPECT_TRUE( m_Log.Has( "Unknown lights driver: Bogus" ) );
	EXPECT_TRUE( m_Log.Has( "Could not establish a connection with G15." ) );
}

TEST_F( LightsTest, CoinPulsesAndBlinks )
{
	LightsManager lm( "" );
	lm.SetLightsMode( LIGHTSMODE_GAMEPLAY );
	// Both pulses are asked for before any Update. They must come out as two separate ones, so the
	// loop counts changes from off to on.
	lm.PulseCoinCounter();
	lm.PulseCoinCounter();
	std::vector<float> aStarts;
	bool bWas = false;
	for( int i = 0; i < 100; ++i )
	{
		TestClockSeconds() = 10 + i * 0.01f;
		lm.Update( 0.01f );
		const bool bOn = lm.GetState().m_bCoinCounterCoil;
		if( bOn && !bWas )
			aStarts.push_back( TestClockSeconds() );
		bWas = bOn;
	}
	ASSERT_EQ( aStarts.size(), 2u );
	// Pulses start at least 0.2 s apart; the slightly lower bound absorbs float rounding at clock
	// values near 10.
	EXPECT_GE( aStarts[1] - aStarts[0], 0.199f );

	lm.BlinkCabinetLight( LIGHT_BASS_LEFT, 0 );
	int iFrames = 0;
	// 30 updates of 0.01 s pass 0.3 s, and about 10 lit frames mean a blink of about 0.1 s.
	for( int i = 0; i < 30; ++i )
	{
		lm.Update( 0.01f );
		iFrames += lm.GetState().m_bCabinetLamp[LIGHT_BASS_LEFT];
	}
	EXPECT_NEAR( iFrames, 10, 1 );
}

TEST_F( LightsTest, AutoCycleChangesEachSecond )
{
	LightsManager lm( "" );
	lm.SetLightsMode( LIGHTSMODE_TEST_AUTO_CYCLE );
	std::vector<int> aLamps;
	for( int i = 0; i < 9; ++i )
	{
		// One second per call moves one lamp on, and after lamp 7 the cycle wraps to 0.
		lm.Update( 1 );
		aLamps.push_back( lm.FindLightedCabinetLight() );
	}
	EXPECT_EQ( aLamps, std::vector<int>( { 1, 2, 3, 4, 5, 6, 7, 0, 1 } ) );
	lm.CycleTestGameButtonLight( 1 );
}

// The manual cabinet cycle steps from the lamp it has, none (9) included:
// from none +1 wraps to lamp 2 and -1 to lamp 0. A button step leaves no
// lamp chosen again.
TEST_F( LightsTest, ManualCabinetCycleStepsFromNone )
{
	struct Case { std::vector<int> aiSteps; int iLamp; };
	// With eight lamps and none as 9, a step of 3 gives 12, which wraps to 4. Two steps of -1 go
	// 9, 0, 7, and the steps 1, 5, 1 go 2, 7, 0.
	const Case aCases[] = {
		{ { 1 }, 2 }, { { -1 }, 0 }, { { 3 }, 4 }, { { -1, -1 }, 7 }, { { 1, 5, 1 }, 0 },
	};
	for( const Case &c: aCases )
	{
		LightsManager lm( "" );
		lm.SetLightsMode( LIGHTSMODE_TEST_MANUAL_CYCLE );
		for( int i: c.aiSteps )
			lm.CycleTestCabinetLight( i );
		lm.Update( 0.01f );
		EXPECT_EQ( lm.FindLightedCabinetLight(), c.iLamp ) << c.aiSteps.size() << " steps from " << c.aiSteps[0];
	}
	LightsManager lm( "" );
	lm.SetLightsMode( LIGHTSMODE_TEST_MANUAL_CYCLE );
	lm.CycleTestCabinetLight( 3 );
	lm.CycleTestGameButtonLight( 1 );
	// Had lamp 4 survived the button step, this would reach lamp 5; from none it reaches 2.
	lm.CycleTestCabinetLight( 1 );
	lm.Update( 0.01f );
	EXPECT_EQ( lm.FindLightedCabinetLight(), LIGHT_MARQUEE_LR_LEFT );
}

// In a menu of the running engine the marquee chases the game state's
// lights beat, one lamp a beat, and the unjoined side's Start lamp invites
// a player in quarter beats.
TEST( LightsInMenus, MarqueeChasesTheBeatAndStartInvites )
{
	MenuHarness h( {} );
	h.Show( "ScreenHarnessIdle", 5, false );
	GAMESTATE->JoinPlayer( PLAYER_1 );
	LIGHTSMAN->SetLightsMode( LIGHTSMODE_MENU );
	TimingData timing;
	// At 60 BPM a beat lasts one second, so the 240 frames cover just under four beats. Sixteen
	// quarter beats give about 16 changes of the Start lamp.
	timing.AddBPMSegment( BPMSegment( 0, 60 ) );
	std::vector<int> aiMarquee;
	int iStartChanges = 0;
	bool bStartWas = false;
	for( int i = 0; i < 4 * 60; ++i )
	{
		GAMESTATE->UpdateSongPosition( i / 60.0f, timing );
		LIGHTSMAN->Update( 1 / 60.0f );
		const LightsState &ls = LIGHTSMAN->GetState();
		for( int cl = LIGHT_MARQUEE_UP_LEFT; cl <= LIGHT_MARQUEE_LR_RIGHT; ++cl )
			if( ls.m_bCabinetLamp[cl] && ( aiMarquee.empty() || aiMarquee.back() != cl ) )
				aiMarquee.push_back( cl );
		const bool bStart = ls.m_bButtonLamp[PLAYER_2][LIGHTSMAN->GetDriverOrderPosition( 4 )];
		iStartChanges += i > 0 && bStart != bStartWas;
		bStartWas = bStart;
	}
	EXPECT_EQ( aiMarquee, std::vector<int>( { LIGHT_MARQUEE_UP_LEFT, LIGHT_MARQUEE_LR_RIGHT, LIGHT_MARQUEE_UP_RIGHT,
		LIGHT_MARQUEE_LR_LEFT, LIGHT_MARQUEE_UP_LEFT } ) );
	EXPECT_NEAR( iStartChanges, 16, 1 );
}

TEST_F( LightsTest, ActorMessagesOnChange )
{
	Recorder r;
	m_Messages.Subscribe( &r, "P1MenuLeftOn" );
	m_Messages.Subscribe( &r, "MarqueeUpLeftOn" );
	LightsManager lm( "" );
	m_Hooks.m_bJoined[0] = true;
	lm.SetLightsMode( LIGHTSMODE_JOINING );
	lm.Update( 0.01f );
	// The second Update finds the same lamps lit and must send nothing, so each message is
	// expected once.
	lm.Update( 0.01f );
	// Driver position 0 (the Left panel) carries the name of button 0.
	EXPECT_EQ( r.m_as, std::vector<CStdString>( { "MarqueeUpLeftOn", "P1MenuLeftOn" } ) );
}

TEST_F( LightsTest, MappingText )
{
	// Number n sets bit 32 - n: "5,,7" sets bits 27 and 25, which is 0x0A000000, and the empty
	// entry is skipped without a warning. Invalid text must overwrite the starting 123 with 0.
	const struct { const char *sz; uint32_t iMask; bool bWarns; } cases[] = {
		{ "32", 0x1, false }, { "1", 0x80000000, false }, { "5,,7", 0x0A000000, false },
		{ "0", 0, true }, { "33", 0, true }, { "abc", 0, true },
	};
	for( const auto &c: cases )
	{
		const int iBefore = m_Log.Count( "ToMapping(): invalid value" );
		uint32_t i = 123;
		LightsMapper::ToMapping( c.sz, i );
		EXPECT_EQ( i, c.iMask ) << c.sz;
		EXPECT_EQ( m_Log.Count( "ToMapping(): invalid value" ) - iBefore, c.bWarns ? 1 : 0 ) << c.sz;
	}
	EXPECT_EQ( LightsMapper::MappingToText( 0x8100 ), "17,24" );
}

TEST_F( LightsTest, FirstStartWritesDefaultsThatReadBackUnchanged )
{
	LightsOutputMapping m;
	LightsMapper::GetDefaultMapping( "PacDrive", m );
	LightsMapper::LoadOutputMapping( "PacDrive", m );
	EXPECT_TRUE( m_Log.Has( "Mappings not set for device \"PacDrive\", game \"dance\"." ) );
	const std::string sFirst = m_Dir.ReadFile( "LightsMaps.ini" );
	EXPECT_NE( sFirst.find( "[PacDrive]" ), std::string::npos );
	EXPECT_NE( sFirst.find( "[PacDrive-dance-P1]" ), std::string::npos );
	EXPECT_NE( sFirst.find( "[PacDrive-dance-P2]" ), std::string::npos );
	EXPECT_NE( sFirst.find( "MarqueeUpLeft=32" ), std::string::npos );
	// The sections now exist, so a second load must leave the file byte for byte as it was.
	LightsOutputMapping m2;
	LightsMapper::GetDefaultMapping( "PacDrive", m2 );
	LightsMapper::LoadOutputMapping( "PacDrive", m2 );
	EXPECT_EQ( m_Dir.ReadFile( "LightsMaps.ini" ), sFirst );
}

TEST_F( LightsTest, ParallelBytes )
{
	int fds[2];
	ASSERT_EQ( pipe( fds ), 0 );
	// A pipe takes the place of the port, so the written byte can be read back. Only parport2
	// opens; the failure of parport0 must be logged without stopping the driver.
	SetParallelPortOpener( [&]( const CStdString &sNode, CStdString &sError ) -> ParallelPort * {
		if( sNode == "/dev/parport2" )
			return new ParallelPort_Fd( fds[1] );
		sError = "No such device";
		return nullptr;
	} );
	{
		LightsDriver_Parallel d;
		EXPECT_TRUE( m_Log.Has( "Could not open parallel port /dev/parport0: No such device" ) );
		LightsState ls;
		memset( &ls, 0, sizeof( ls ) );
		ls.m_bButtonLamp[1][7] = true;
		// Positions from 8 up do not fit in a byte. They are lit to show that the result stays
		// 0x80, the bit of position 7.
		for( int i = 8; i < MAX_GAME_BUTTONS; ++i )
			ls.m_bButtonLamp[1][i] = true;
		d.Set( &ls );
	}
	// The opener captures fds by reference, so it must be gone before this function returns.
	SetParallelPortOpener( nullptr );
	uint8_t b = 0;
	ASSERT_EQ( read( fds[0], &b, 1 ), 1 );
	EXPECT_EQ( b, 0x80 );
	close( fds[0] );
	close( fds[1] );
}
