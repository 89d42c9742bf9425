#include "core/global.h"
#include "../support/PlayerReplay.h"
#include "archutils/Alsa/AlsaPcm.h"
#include "charts/Steps.h"
#include "gameplay/PlayerReplayer.h"
#include "gameplay/ReplayScript.h"
#include "input/InputFilter.h"
#include "input/InputMapper.h"
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

using namespace PlayerReplay;

namespace
{
// The replay song read from its file, played through the input path.
struct ReplayTest: Fixture
{
	Song m_ReplaySong;
	NoteData m_ReplayChart;
	std::unique_ptr<PlayerReplayer> m_pReplayer;

	ReplayTest()
	{
		Write( "Songs/replay/replay.jx", ReadData( "replay.jx" ) );
		EXPECT_TRUE( m_ReplaySong.LoadFromJXFile( "/Songs/replay/replay.jx" ) );
		const std::vector<Steps *> &v = m_ReplaySong.GetAllSteps();
		if( !v.empty() )
			v[0]->GetNoteData( m_ReplayChart );
		GAMESTATE->m_pCurSong.Set( &m_ReplaySong );
		m_pReplayer.reset( new PlayerReplayer );
	}
	~ReplayTest() override
	{
		m_pReplayer.reset();
		GAMESTATE->m_pCurSong.Set( nullptr );
	}
	std::vector<std::string> Play( const std::string &sScript, int iHz, PlayerStageStats *pPss )
	{
		ReplayScript script;
		CStdString sError;
		EXPECT_TRUE( script.Parse( sScript, sError ) ) << sError;
		*pPss = PlayerStageStats();
		m_pReplayer->Load( m_ReplayChart, pPss );
		Trace().clear();
		m_pReplayer->Run( script.m_Events, iHz );
		return Trace();
	}
};
}

TEST_F( ReplayTest, TheDefaultScriptGivesItsGoldenAtEveryFrameRate )
{
	const std::vector<std::string> golden = GoldenLines( "default.trace" );
	ASSERT_FALSE( golden.empty() );
	const std::string sScript = ReadData( "default.replay" );
	for( int iHz: { 20, 60, 144, 240, 1000, 60 } )
	{
		PlayerStageStats pss;
		EXPECT_EQ( Play( sScript, iHz, &pss ), golden ) << iHz << " Hz";
		EXPECT_LT( m_pReplayer->GetLargestError(), 1e-4 ) << iHz << " Hz";
		EXPECT_EQ( pss.iCurCombo, 107 );
	}
}

TEST_F( ReplayTest, PressesReachThePlayerThroughTheFilterWithTheirStamps )
{
	// A press held over a second note is one press: the filter reports
	// changes only, so the second note waits for a new press.
	PlayerStageStats pss;
	const std::vector<std::string> v = Play( "2.0 0 press\n2.5 0 press\n3.0 0 release\n3.001 0 press\n", 20, &pss );
	std::vector<std::string> j;
	for( const std::string &s: v )
		if( s[0] == 'J' )
			j.push_back( s );
	ASSERT_EQ( j.size(), 1u );
	EXPECT_EQ( j[0], "J 192 0 8 +0.000000 +0.000000 0" );
	EXPECT_TRUE( INPUTFILTER->IsBeingPressed( [] {
		DeviceInput di;
		INPUTMAPPER->GameToDevice( INPUTMAPPER->StyleToGame( StyleInput( PLAYER_1, 0 ) ), InputMapper::DEFAULTS_SLOT, di );
		return di;
	}() ) );
}

TEST_F( ReplayTest, ScriptErrorsNameTheLine )
{
	const struct { const char *szText; const char *szError; } cases[] = {
		{ "2.0 0 press\n2.1 0 hold\n", "line 2:" }, { "x 0 press\n", "line 1:" }, { "# note\n\n2.0 17 press\n", "line 3:" },
		{ "2.0 0\n", "line 1:" }, { "nan 0 press\n", "line 1:" }, { "@2.0 nosuchkey down\n", "line 1:" },
		{ "@x a down\n", "line 1:" }, { "@2.0 a pressed\n", "line 1:" } };
	for( const auto &c: cases )
	{
		ReplayScript s;
		CStdString sError;
		EXPECT_FALSE( s.Parse( c.szText, sError ) ) << c.szText;
		EXPECT_EQ( sError.find( c.szError ), 0u ) << sError;
	}
	ReplayScript s;
	CStdString sError;
	ASSERT_TRUE( s.Parse( "3.0 1 release # up\n2.0 1 press\n@2.5 left shift down\n", sError ) );
	ASSERT_EQ( s.m_Events.size(), 3u );
	EXPECT_TRUE( s.m_Events[0].bPress );
	// A key's name may hold blanks.
	EXPECT_EQ( s.m_Events[1].key, StringToDeviceButton( DEVICE_KEYBOARD, "left shift" ) );
	EXPECT_EQ( s.m_Events[1].iCol, -1 );
	EXPECT_TRUE( s.m_Events[1].bPress );
	// Stamps in whole microseconds of the clock, through the rate.
	EXPECT_EQ( ReplayScript::StampMicroseconds( 2.0, 0, 1000000, 1.5f ), 2333333 );
}

TEST_F( ReplayTest, TheFilterAndSoundClocksFollowTheTimer )
{
	// The debounce holds a release back until the timer's clock, not the
	// wall's, has moved on.
	m_Prefs.m_fInputDebounceTime.Set( 0.05f );
	std::vector<InputEvent> v;
	const DeviceInput key( DEVICE_KEYBOARD, 'a', 1, RageTimer( 7, 0 ) );
	ClockUS() = 7000000;
	INPUTFILTER->ButtonPressed( key, true );
	ClockUS() = 7010000;
	INPUTFILTER->ButtonPressed( DeviceInput( DEVICE_KEYBOARD, 'a', 0, RageTimer( 7, 10000 ) ), false );
	INPUTFILTER->Update( 0 );
	INPUTFILTER->GetInputEvents( v );
	EXPECT_EQ( v.size(), 1u );
	ClockUS() = 7060000;
	INPUTFILTER->Update( 0 );
	INPUTFILTER->GetInputEvents( v );
	ASSERT_EQ( v.size(), 1u );
	EXPECT_EQ( v[0].m_Type, IET_RELEASE );

	const int64_t iMono = AlsaPcm::Now();
	ClockUS() += 1500;
	EXPECT_EQ( AlsaPcm::Now() - iMono, 1500 );
}

TEST( ReplayTool, ReplaysTheDefaultScriptAgainstItsGolden )
{
	const std::string d = std::string( TREVALION_TEST_DATA ) + "/gameplay/";
	const std::string sArgs = "replay --song '" + d + "replay.jx' --script '" + d + "default.replay' --hz 144 --golden '";
	int iCode = -1;
	const std::string sOut = RunTool( "gametool", sArgs + d + "default.trace'", &iCode );
	EXPECT_EQ( iCode, 0 ) << sOut;
	EXPECT_NE( sOut.find( "# largest |stored - scripted| offset: 0.000000 s" ), std::string::npos );
	// Any other trace is a difference.
	RunTool( "gametool", sArgs + d + "replay.jx'", &iCode );
	EXPECT_EQ( iCode, 1 );
}
