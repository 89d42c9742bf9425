#include "core/global.h"
#include "NameEntryTestSupport.h"
#include "results/ScreenNameEntryTraditional.h"

using namespace NameEntryTest;

// A, B, OK on the letter wheel, then the game's end: the saved local and
// machine profiles hold "AB" at the record's place, and Editable.ini the
// remembered name.
TEST( NameEntrySave, NameReachesDiskAtTheGamesEnd )
{
	MenuHarness h( { "SN::Fallback=ScreenNameEntryTraditional", "SN::NextScreen=SNext", "SNext::Class=ScreenRecording" } );
	LoadLocalProfile();
	Join( PLAYER_1 );
	GAMESTATE->BeginGame();
	AddStage( PLAYER_1, 1000 );
	h.Show( "SN", 40 );
	ASSERT_NE( h.TopAs<ScreenNameEntryTraditional>(), nullptr );
	for( MenuButton mb: { MENU_BUTTON_START, MENU_BUTTON_RIGHT, MENU_BUTTON_START, MENU_BUTTON_LEFT, MENU_BUTTON_LEFT, MENU_BUTTON_START } )
	{
		h.Press( PLAYER_1, mb );
		h.Frames( 2 );
	}
	h.Frames( 60 );
	ASSERT_EQ( h.Top(), "SNext" );
	GAMESTATE->EndGame();

	for( const char *szDir: { "Data/LocalProfiles/00000000", "Data/MachineProfile" } )
	{
		SCOPED_TRACE( szDir );
		int iExit = -1;
		const std::string sOut = RunTool( "gametool", "profile --root " + ShellQuote( h.Home().HostPath() ) + " load /" + szDir + " --scores", &iExit );
		EXPECT_EQ( iExit, 0 ) << sOut;
		EXPECT_NE( sOut.find( "#1 \"AB\" 1000 " ), std::string::npos ) << sOut;
		EXPECT_EQ( sOut.find( "#P1#" ), std::string::npos ) << sOut;
	}
	const std::string sEditable = h.Home().ReadFile( "Data/LocalProfiles/00000000/Editable.ini" );
	EXPECT_NE( sEditable.find( "LastUsedHighScoreName=AB" ), std::string::npos ) << sEditable;
}
