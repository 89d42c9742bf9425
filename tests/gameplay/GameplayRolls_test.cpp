// Slow: 30: each run plays an eight-second song on the music's real-time clock.
#include "core/global.h"
#include "TestSupport.h"
#include "core/RageUtil.h"
#include "../sound/SoundTestUtil.h"
#include <gtest/gtest.h>

// A roll tapped by keys through the input script: under a constant frame
// step the frames' clock runs ahead of the music, which plays in real time
// (nothing waits for a vsync; a long step makes sure of it here), yet a
// roll tapped every quarter second is kept as in real time, and one left
// alone for a second is still lost.
TEST( GameplayRolls, ARollTappedOftenEnoughIsKeptUnderAConstantFrameStep )
{
	const struct { const char *szStep; double fLastTap; const char *szResult; } cases[] = {
		{ "--ConstantUpdateDeltaSeconds=0.05", 6.3, "HoldOK 1" },
		{ "--ConstantUpdateDeltaSeconds=0.05", 3.0, "HoldNG 1" },
		{ "", 6.3, "HoldOK 1" },
	};
	for( const auto &c: cases )
	{
		TestDir home;
		// A roll from beat 4 to beat 12 at 120 BPM: 2 s to 6 s.
		home.WriteFile( "Songs/G/roll/m.wav", SoundTest::MakeWav16( 8000, 1, std::vector<int16_t>( 8000 * 9, 0 ) ) );
		home.WriteFile( "Songs/G/roll/roll.jx", "#TITLE:roll;\n#MUSIC:m.wav;\n#BPMS:0=120;\n#NOTES:dance-single::Hard:5::\n"
			"0000\n0000\n0000\n0000\n,\n4000\n0000\n0000\n0000\n,\n0000\n0000\n0000\n0000\n,\n3000\n0000\n0000\n1000\n;\n" );
		std::string sScript;
		for( double t = 2.0; t < c.fLastTap; t += 0.25 )
			sScript += ssprintf( "@%.3f left down\n@%.3f left up\n", t, t + 0.05 );
		home.WriteFile( "script.txt", sScript );
		setenv( "TREVALION_HOME", home.HostPath().c_str(), 1 );
		int iExit = -1;
		const std::string sOut = RunTool( "trevalion", std::string( "--VideoRenderers=null --SoundDrivers=null " ) + c.szStep +
			" --player=1 --mode=" + ShellQuote( "style,single;playmode,regular;song,G/roll;steps,Hard" ) +
			" --metric=Common::InitialScreen=ScreenGameplay --metric=ScreenGameplay::NextScreen=ScreenExit"
			" --InputScript=" + ShellQuote( home.HostPath( "script.txt" ) ) +
			" --GameplayTrace=" + ShellQuote( home.HostPath( "trace.txt" ) ), &iExit, true );
		ASSERT_EQ( iExit, 0 ) << sOut;
		const std::string sTrace = home.ReadFile( "trace.txt" );
		EXPECT_NE( sTrace.find( std::string( "stats P1 " ) + c.szResult ), std::string::npos )
			<< c.szStep << " last tap " << c.fLastTap << "\n" << sTrace;
		// The head was hit; only the last tap, never pressed, is missed.
		EXPECT_NE( sTrace.find( "stats P1 Miss 1\n" ), std::string::npos ) << sTrace;
	}
}
