// The stage screen of the default theme on the road from the music selection
// to gameplay, as a player walks it.
#include "core/global.h"
#include "HeadlessRun.h"
#include <gtest/gtest.h>

// The screens between choosing a song and playing it are the game's, not
// the operator's: passing them saves no preferences and says so nowhere.
TEST( ScreenStage, TheRoadToGameplayIsNoOperatorMenu )
{
	HeadlessRun run;
	auto Key = []( int iFrame, const char *szKey ) {
		return std::to_string( iFrame ) + " " + szKey + " down\n" + std::to_string( iFrame + 1 ) + " " + szKey + " up\n";
	};
	// Start on the first screen, Game Start, the style, the song; Alt+F4
	// once gameplay has begun.
	const std::string sScript = Key( 60, "enter" ) + Key( 150, "enter" ) + Key( 240, "enter" ) + Key( 400, "enter" ) +
		"800 left alt down\n801 F4 down\n";
	ASSERT_EQ( run.Run( sScript ), 0 ) << run.sOutput;
	const std::string sLog = run.Log();
	const size_t iStage = sLog.find( "SetNewScreen( ScreenStage )" );
	ASSERT_NE( iStage, std::string::npos ) << sLog;
	ASSERT_NE( sLog.find( "SetNewScreen( ScreenGameplay )", iStage ), std::string::npos ) << sLog;
	EXPECT_EQ( sLog.find( "Saving preferences on leaving the operator menus" ), std::string::npos ) << sLog;
}
