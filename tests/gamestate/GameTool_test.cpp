#include "core/global.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace
{
std::string Game( const std::string &sArgs, int *piExit = nullptr )
{
	return RunTool( "gametool", sArgs, piExit );
}
}

TEST( GameTool, ModsAndSongOptions )
{
	int iExit = -1;
	EXPECT_EQ( Game( "mods " + ShellQuote( "*2 50% drunk, 1.5x, mirror" ), &iExit ),
		"ScrollSpeed = 1.5 *1\nDrunk = 0.5 *2\nMirror = on\nGetString: 1.5x, 50% Drunk, Mirror\n" );
	EXPECT_EQ( iExit, 0 );
	EXPECT_EQ( Game( "mods ''" ), "GetString: \n" );
	EXPECT_EQ( Game( "songopts " + ShellQuote( "battery, 3 lives, failoff" ) ),
		"m_LifeType = 1\nm_iBatteryLives = 3\nm_FailType = 2\nGetString: 3Lives, FailOff\n" );
	Game( "mods", &iExit );
	EXPECT_NE( iExit, 0 );
}

TEST( GameTool, StageCounting )
{
	EXPECT_EQ( Game( "stage --songs-per-play 3 --index 1 --stages 2" ),
		"stage: Final\nstages of this song: 2\nstages left: 2\nfinal: yes\nextra: no\nextra2: no\n" );
	const std::string sEvent = Game( "stage --songs-per-play 3 --index 7 --stages 1 --event" );
	EXPECT_NE( sEvent.find( "stage: Event\n" ), std::string::npos ) << sEvent;
	EXPECT_NE( sEvent.find( "stages left: 999\n" ), std::string::npos );
	EXPECT_NE( sEvent.find( "final: no\n" ), std::string::npos );
	for( const char *szBad: { "--index x", "--stages 4", "--songs-per-play", "--what 1" } )
	{
		int iExit = 0;
		Game( std::string( "stage " ) + szBad, &iExit );
		EXPECT_NE( iExit, 0 ) << szBad;
	}
}

TEST( GameTool, PercentPrintsTheDisplaysText )
{
	int iExit = -1;
	EXPECT_EQ( Game( "percent 0.99996 1 0 --size 4 --decimals 1", &iExit ), "0.99996 \"99.9%\"\n1 \"100.0%\"\n0 \" 0.0%\"\n" );
	EXPECT_EQ( iExit, 0 );
	EXPECT_EQ( Game( "percent 0.8765" ), "0.8765 \"87.65%\"\n" );
	Game( "percent nan", &iExit );
	EXPECT_NE( iExit, 0 );
}
