/*
 * Starts a real engine for the tests, puts an option screen on it, presses menu buttons, and
 * checks what the screen shows, what the preferences hold after leaving and which screen comes
 * next. Master turns a short list of rows into metric overrides, the fixture's Start launches the
 * engine with them, and Press and Leave then act as the player. Effects that a changed row sets
 * off go to replaced hooks, which note their names in the list behind Calls for comparison in
 * order. Preferences and game state are globals, so a test sets them after Start; where the rows
 * must read them, it shows its screen afterwards.
 */
#include "core/global.h"
#include "MenuScreenHarness.h"
#include "config/Preference.h"
#include "config/PrefsManager.h"
#include "menus/ConfOptionTable.h"
#include "menus/ScreenOptionsMaster.h"
#include "menus/ScreenPlayerOptions.h"
#include "menus/ScreenProfileOptions.h"
#include "gamestate/ProfileManager.h"
#include "engine/ScreenPrompt.h"
#include "engine/ScreenTextEntry.h"
#include "gamestate/PlayerState.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

// The metric-built option screens on the default theme, through the menu
// harness: flags, what leaving writes and sets off, and the local profiles.
namespace
{
// The names of the effects set off, in order. The list is a function-local static so that the
// hooks set in Start can reach it without capturing anything, and so do not depend on the
// fixture's lifetime.
std::vector<std::string> &Calls()
{
	static std::vector<std::string> v;
	return v;
}

// Builds the overrides for a screen "ScreenOM" with rows of the test's own. Rows are parted by "|"
// because a row's definition uses commas and semicolons itself. For example "conf,Game|list,Speed"
// gives Line1=conf,Game, Line2=list,Speed and LineNames=1,2. By default both the next and the
// previous screen are the harness's idle screen, so a test that must tell them apart passes sNext.
std::vector<std::string> Master( const std::string &sLines, const std::string &sFlags = "", const std::string &sNext = "ScreenHarnessIdle" )
{
	std::vector<std::string> v = { "ScreenOM::Class=ScreenOptionsMaster", "ScreenOM::Fallback=ScreenOptions", "ScreenOM::OptionMenuFlags=" + sFlags,
		"ScreenOM::NextScreen=" + sNext, "ScreenOM::PrevScreen=ScreenHarnessIdle" };
	std::vector<CStdString> asLines;
	split( sLines, "|", asLines );
	std::string sNames;
	for( unsigned i = 0; i < asLines.size(); ++i )
	{
		sNames += ( i ? "," : "" ) + std::to_string( i + 1 );
		v.push_back( "ScreenOM::Line" + std::to_string( i + 1 ) + "=" + asLines[i] );
	}
	v.push_back( "ScreenOM::LineNames=" + sNames );
	return v;
}

// Owns the engine of one test. Googletest makes a new fixture object for each TEST_F, and Start
// may be called again within a test to begin the next case from a new engine.
struct OptionScreens: testing::Test
{
	// Empty until Start, since constructing a harness already starts the engine.
	std::unique_ptr<MenuHarness> h;
	~OptionScreens() override { h.reset(); }
	// vpns must not be empty: its first entry becomes the master player.
	void Start( const std::vector<std::string> &asMetrics, std::vector<PlayerNumber> vpns = { PLAYER_1 }, const std::string &sScreen = "ScreenOM" )
	{
		// The old engine must be gone before the new one is built. The reset below evaluates its
		// "new" first, so without this line the old harness's destructor would run last and shut
		// down the globals of the engine just started.
		h.reset();
		h.reset( new MenuHarness( asMetrics, { "DelayedBack=0" } ) );
		for( PlayerNumber pn: vpns )
			GAMESTATE->JoinPlayer( pn );
		GAMESTATE->m_MasterPlayerNumber = vpns[0];
		// Drops what an earlier Start in the same test left in the list; the second clear below
		// drops what building the screen may have set off. After that the list holds just what the
		// test's own input causes.
		Calls().clear();
		OptionsEffects &fx = OPTIONSEFFECTS();
		// The hooks are replaced before the screen is shown and note the call instead of carrying
		// it out, so a test can change graphic or theme rows without the real effect.
		fx.ApplyGraphicOptions = [] { Calls().push_back( "ApplyGraphicOptions" ); };
		fx.RunLuaScripts = [] { Calls().push_back( "RunLuaScripts" ); };
		fx.ThemeChanged = [] { Calls().push_back( "ThemeChanged" ); };
		fx.RestartGameType = [] { Calls().push_back( "RestartGameType" ); };
		fx.SetMixVolume = []( float f ) { Calls().push_back( ssprintf( "SetMixVolume %.2f", f ) ); };
		fx.RegenerateAutogenSteps = [] { Calls().push_back( "RegenerateAutogenSteps" ); };
		// Unlike the other hooks this one acts, by moving the current game pointer, and notes
		// nothing. A changed game therefore shows in GAMESTATE and not in Calls().
		fx.SwitchGame = []( const Game *p ) { GAMESTATE->m_pCurGame = p; };
		// Passes false for joining: Show would otherwise join player 1 as well and spoil the tests
		// in which player 2 plays alone.
		h->Show( sScreen, 90, false );
		Calls().clear();
	}
	ScreenOptionsMaster *Screen() { return h->TopAs<ScreenOptionsMaster>(); }
	// Two frames follow the event, so the screen has been updated before the next press or check.
	void Press( MenuButton mb, PlayerNumber pn = PLAYER_1 ) { h->Press( pn, mb ); h->Frames( 2 ); }
	// Down to the exit row and Start, then the out transition.
	void Leave( PlayerNumber pn = PLAYER_1, int iFrames = 240 )
	{
		// The exit row is taken to be the last one, at GetNumRows() - 1. The loop ends only when
		// the cursor gets there, so Down must be able to move this player's cursor. If the top
		// screen is no option screen, p is null and just Start is sent. The default 240 frames are
		// 4 seconds at 1/60 s.
		ScreenOptions *p = h->TopAs<ScreenOptions>();
		while( p && p->GetCurrentRow( pn ) < p->GetNumRows() - 1 )
			Press( MENU_BUTTON_DOWN, pn );
		Press( MENU_BUTTON_START, pn );
		h->Frames( iFrames );
	}
};
}

// A plain TEST without the fixture, because the engine has to start and die inside the death
// statement. Googletest runs suites whose names end in "DeathTest" before the others.
TEST( OptionScreensDeathTest, BadMetricsAreFatal )
{
	// The "threadsafe" style runs the test binary anew for the dying child instead of going on
	// from a bare fork, which matters because the engine has threads of its own.
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	// The row number in a message depends on the error: the parse error in the second row names
	// its metric, Line2, while the unknown handler in the first row, whose metric is Line1, is
	// expected as Line0.
	struct { std::vector<std::string> asMetrics; const char *szMessage; } aCases[] = {
		{ { "ScreenOM::Class=ScreenOptionsMaster", "ScreenOM::Fallback=ScreenOptions", "ScreenOM::LineNames=" }, "ScreenOM::LineNames is empty." },
		{ Master( "conf,Windowed|list,A;list,B" ), "Parse error in ScreenOM::Line2" },
		{ Master( "nosuch" ), "Invalid OptionRowHandler 'nosuch' in ScreenOM::Line0" },
		{ Master( "conf,Windowed", "x" ), "Unknown flag \"x\"" },
	};
	for( const auto &c: aCases )
		EXPECT_DEATH( {
			MenuHarness hh( c.asMetrics );
			hh.Show( "ScreenOM" );
		}, c.szMessage );
}

// Two flags in one metric, parted by a semicolon. Start joins player 1 alone, so player 2 being
// joined afterwards comes from "forceallplayers", which must leave the master player as it was.
TEST_F( OptionScreens, FlagsSetTheModes )
{
	Start( Master( "conf,Windowed", "Together;forceallplayers" ), { PLAYER_1 } );
	ASSERT_NE( Screen(), nullptr );
	EXPECT_EQ( Screen()->GetCursorMode(), ScreenOptions::Together );
	EXPECT_TRUE( GAMESTATE->m_bSideIsJoined[PLAYER_2] );
	EXPECT_EQ( GAMESTATE->m_MasterPlayerNumber, PLAYER_1 );
}

TEST_F( OptionScreens, ChangedRowIsSavedOnLeaving )
{
	Start( Master( "conf,RandomBackgrounds|conf,Windowed" ) );
	// Set once the rows are built, and no key but Down and Start follows. Leaving must not count
	// this as a change made on the screen.
	PREFSMAN->m_iNumBackgrounds.Set( 10 );
	{
		// The block ends this capture before the next Start takes the engine down.
		LogCapture log;
		Leave();
		EXPECT_FALSE( log.Has( "ROW_CONFIG used; saving ..." ) ) << "nothing changed";
		EXPECT_EQ( h->Top(), "ScreenHarnessIdle" );
	}

	Start( Master( "conf,RandomBackgrounds|conf,Windowed" ) );
	Press( MENU_BUTTON_RIGHT );
	LogCapture log2;
	Leave();
	EXPECT_TRUE( log2.Has( "ROW_CONFIG used; saving ..." ) );
	// Compares the file with the preference in memory and not with a fixed number, so the check
	// holds whichever choice one step to the right reaches.
	EXPECT_NE( h->Home().ReadFile( "Data/Trevalion.ini" ).find( "NumBackgrounds=" + std::to_string( PREFSMAN->m_iNumBackgrounds.Get() ) ), std::string::npos );
	EXPECT_NE( h->Home().ReadFile( "Data/GamePrefs.ini" ).find( "DefaultModifiers" ), std::string::npos );
	// Saving alone sets off none of the hooked effects for this row.
	EXPECT_TRUE( Calls().empty() );
}

// Rows moving one preference: an untouched row keeps what another set.
TEST_F( OptionScreens, UntouchedRowsWriteNothing )
{
	Start( Master( "conf,SongsPerPlay|conf,SongsPerPlayOrEvent|conf,EventMode|conf,CoinMode|conf,CoinModeNoHome" ) );
	// Coin mode must start as HOME, the one value the last row cannot show. If that untouched row
	// were written back, HOME would turn into PAY.
	ASSERT_EQ( PREFSMAN->m_CoinMode.Get(), PrefsManager::COIN_MODE_HOME );
	// One Down reaches the second row, SongsPerPlayOrEvent. Three steps right end on its event
	// choice, which has to write two preferences: 6 songs and event mode on. The SongsPerPlay and
	// EventMode rows around it still show their old values, and writing those back could undo one
	// of the two.
	Press( MENU_BUTTON_DOWN );
	for( int i = 0; i < 3; ++i )
		Press( MENU_BUTTON_RIGHT );
	Leave();
	EXPECT_EQ( PREFSMAN->m_iSongsPerPlay.Get(), 6 );
	EXPECT_TRUE( PREFSMAN->m_bEventMode.Get() );
	EXPECT_EQ( PREFSMAN->m_CoinMode.Get(), PrefsManager::COIN_MODE_HOME ) << "CoinModeNoHome shows HOME as PAY";
}

TEST_F( OptionScreens, EffectsOfTheChangedRows )
{
	// The calls are compared as whole lists, so an extra, a missing or a reordered effect fails.
	// AspectRatio expects three: the scripts run first, then the theme change, then the graphics.
	struct { const char *szLine; std::vector<std::string> vsCalls; } aCases[] = {
		{ "conf,Windowed", { "ApplyGraphicOptions" } },
		{ "conf,AspectRatio", { "RunLuaScripts", "ThemeChanged", "ApplyGraphicOptions" } },
		{ "conf,SoundVolumeAttract", { "SetMixVolume 0.50" } },
		{ "conf,AutogenSteps", { "RegenerateAutogenSteps" } },
	};
	for( const auto &c: aCases )
	{
		Start( Master( c.szLine ), { PLAYER_1 } );
		// The value the SoundVolumeAttract case expects to be handed to SetMixVolume; the hook
		// prints two decimals, hence "0.50".
		PREFSMAN->m_fSoundVolume.Set( 0.5f );
		Press( MENU_BUTTON_RIGHT );
		Leave();
		EXPECT_EQ( Calls(), c.vsCalls ) << c.szLine;
		EXPECT_EQ( h->Top(), "ScreenHarnessIdle" ) << c.szLine;
	}
}

// A changed game type restarts it and goes to the first screen, not NextScreen.
TEST_F( OptionScreens, GameChangeGoesToTheInitialScreen )
{
	// The next screen differs from ScreenHarnessIdle on purpose. The harness makes that one the
	// initial screen, so with Master's default both roads would end in the same place and the last
	// check would prove nothing.
	std::vector<std::string> v = Master( "conf,Game", "", "ScreenHarnessNext" );
	v.push_back( "ScreenHarnessNext::Class=ScreenRecording" );
	Start( v );
	const Game *pGame = GAMESTATE->m_pCurGame;
	Press( MENU_BUTTON_RIGHT );
	Leave();
	EXPECT_NE( GAMESTATE->m_pCurGame, pGame );
	EXPECT_EQ( Calls(), std::vector<std::string>{ "RestartGameType" } );
	EXPECT_EQ( h->Top(), "ScreenHarnessIdle" );
	// The SwitchGame hook moved just this pointer, so the old game is put back before the fixture
	// shuts the engine down.
	GAMESTATE->m_pCurGame = pGame;
}

// Only the first human's choices count in Together mode; with player 2
// alone, that is player 2.
TEST_F( OptionScreens, TogetherExportsTheFirstHuman )
{
	// Player 2 is the only one joined here, so presses and the final Start have to come from
	// player 2 too. One step right from 10 is expected to store 15.
	Start( Master( "conf,RandomBackgrounds", "together" ), { PLAYER_2 } );
	PREFSMAN->m_iNumBackgrounds.Set( 10 );
	Press( MENU_BUTTON_RIGHT, PLAYER_2 );
	Leave( PLAYER_2 );
	EXPECT_EQ( PREFSMAN->m_iNumBackgrounds.Get(), 15 );

	// Both human, a row of each player's own: only player 1's choices are
	// written.
	Start( Master( "list,Speed", "together" ), { PLAYER_1, PLAYER_2 } );
	// Pointers to the live options, while the two strings below are copies taken before any press.
	// Both players then move their own choice, and comparing against the copies shows whose change
	// was written.
	PlayerOptions *apo[] = { &GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions, &GAMESTATE->m_pPlayerState[PLAYER_2]->m_PlayerOptions };
	const CStdString sP1 = apo[0]->GetString(), sP2 = apo[1]->GetString();
	Press( MENU_BUTTON_RIGHT, PLAYER_1 );
	Press( MENU_BUTTON_RIGHT, PLAYER_2 );
	Leave( PLAYER_1 );
	EXPECT_NE( apo[0]->GetString(), sP1 );
	EXPECT_EQ( apo[1]->GetString(), sP2 );
}

TEST_F( OptionScreens, NoNextScreenStaysOnStart )
{
	// With an empty NextScreen, Start on the exit row has nowhere to go. Leave still runs its 240
	// frames, so a late change of screen would be noticed.
	Start( Master( "conf,Windowed", "", "" ) );
	Leave();
	ASSERT_NE( Screen(), nullptr );
	EXPECT_EQ( h->Top(), "ScreenOM" );
}

TEST_F( OptionScreens, Profiles )
{
	Start( { "ScreenProfileOptions::Class=ScreenProfileOptions" }, { PLAYER_1 }, "ScreenProfileOptions" );
	CStdString sWhy;
	EXPECT_FALSE( ScreenProfileOptions::ValidateName( "   ", sWhy ) );
	EXPECT_TRUE( ScreenProfileOptions::ValidateName( "Ann", sWhy ) );
	// Created while the screen is already up, so its rows do not know of Bob until the screen is
	// shown again below.
	ASSERT_TRUE( PROFILEMAN->CreateLocalProfile( "Bob" ) );
	std::vector<CStdString> vsIDs;
	PROFILEMAN->GetLocalProfileIDs( vsIDs );
	ASSERT_EQ( vsIDs, std::vector<CStdString>{ "00000000" } );
	// No profile has this ID, as the list just checked holds "00000000" alone. The row has to fall
	// back to its first choice.
	PREFSMAN->m_sDefaultLocalProfileIDP1.Set( "00000007" );
	h->Show( "ScreenProfileOptions", 90, false );
	ScreenOptions *p = h->TopAs<ScreenOptions>();
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( p->GetRow( 0 ).GetSharedFirstSelection( true ), 0 ) << "a missing ID reads as -NONE-";
	EXPECT_EQ( p->GetRow( 0 ).GetRowDef().choices, ( std::vector<CStdString>{ "-NONE-", "Bob" } ) );
	// From choice 0, "-NONE-", to choice 1, "Bob", whose ID leaving then stores in the preference
	// and in the file.
	Press( MENU_BUTTON_RIGHT );
	EXPECT_EQ( p->GetRow( 0 ).GetSharedFirstSelection( true ), 1 );
	Leave();
	EXPECT_EQ( h->Top(), "ScreenOptionsMenu" );
	EXPECT_EQ( PREFSMAN->m_sDefaultLocalProfileIDP1.Get(), "00000000" );
	EXPECT_NE( h->Home().ReadFile( "Data/Trevalion.ini" ).find( "DefaultLocalProfileIDP1=00000000" ), std::string::npos );

	// Back writes nothing: a missing ID stays as it was.
	PREFSMAN->m_sDefaultLocalProfileIDP1.Set( "00000007" );
	h->Show( "ScreenProfileOptions", 90, false );
	Press( MENU_BUTTON_BACK );
	h->Frames( 240 );
	EXPECT_EQ( h->Top(), "ScreenOptionsMenu" );
	EXPECT_EQ( PREFSMAN->m_sDefaultLocalProfileIDP1.Get(), "00000007" );
}

// The default theme's option screens build, and their conf lines hold the
// table's rows between them.
TEST_F( OptionScreens, DefaultThemeScreens )
{
	Start( {}, { PLAYER_1 }, "ScreenOptionsMenu" );
	ASSERT_NE( Screen(), nullptr );
	EXPECT_EQ( Screen()->GetRow( 0 ).GetRowDef().choices.size(), 17u ); // with the operator's pages and tools, and Network
	// Adds up the rows of the five pages, leaving out the exit row of each. The total is fixed, so
	// adding or removing a row on one of these pages means changing the number below.
	int iConfRows = 0;
	for( const char *sz: { "ScreenGameOptions", "ScreenMachineOptions", "ScreenGraphicOptions", "ScreenSoundOptions", "ScreenAppearanceOptions" } )
	{
		h->Show( sz, 30, false );
		ASSERT_NE( Screen(), nullptr ) << sz;
		iConfRows += Screen()->GetNumRows() - 1;
	}
	EXPECT_EQ( iConfRows, 75 ) << "every row but the machine page's doubles (no home, per play, event, fail without off) "
		"and Theme, which waits for a theme besides the base one";

	// Start on "Machine" goes there, not to NextScreen.
	h->Show( "ScreenOptionsMenu", 60, false );
	// Start is pressed on the row itself and not on the exit row, so Leave is not used: the second
	// choice names the screen to go to.
	Press( MENU_BUTTON_RIGHT );
	Press( MENU_BUTTON_START );
	h->Frames( 240 );
	EXPECT_EQ( h->Top(), "ScreenMachineOptions" );
}

// Every option screen of the default theme can be read: each row's title is
// a short name of its own (no preference name) ending before the row's
// first choice, no choice touches another, and a player who is not playing
// shows no badges.
TEST_F( OptionScreens, DefaultThemeRowsCanBeRead )
{
	// Begins on the idle screen so that the style is set before the first option page is built.
	Start( {}, { PLAYER_1 }, "ScreenHarnessIdle" );
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
	ASSERT_FALSE( GAMESTATE->IsHumanPlayer( PLAYER_2 ) ) << "the player pages first, with player 2 away";
	// The order matters: a page may carry a flag such as "forceallplayers", which joins player 2,
	// so the player pages are read while player 2 is still away. The badge check below asks the
	// game state again for each row for the same reason.
	for( const char *sz: { "ScreenPlayerOptions", "ScreenSongOptions", "ScreenOptionsMenu", "ScreenGameOptions", "ScreenMachineOptions",
		"ScreenGraphicOptions", "ScreenSoundOptions", "ScreenAppearanceOptions", "ScreenProfileOptions", "ScreenNetworkOptions" } )
	{
		h->Show( sz, 30, false );
		ScreenOptions *pScreen = h->TopAs<ScreenOptions>();
		ASSERT_NE( pScreen, nullptr ) << sz;
		for( int r = 0; r < pScreen->GetNumRows(); ++r )
		{
			const OptionRow &row = pScreen->GetRow( r );
			if( row.GetRowType() == OptionRow::ROW_EXIT )
				continue;
			const BitmapText &title = row.GetTitleText();
			const std::string sTitle = title.GetText();
			const std::string sWhere = std::string( sz ) + " row " + row.GetRowDef().name.c_str() + " \"" + sTitle + "\"";
			EXPECT_FALSE( sTitle.empty() ) << sWhere;
			// A lower-case letter directly followed by a capital marks a run-together name:
			// "SongsPerPlay" fails at "sP", "Songs Per Play" passes. Writing i + 1 < size() keeps
			// an empty title from wrapping below zero, and the casts are needed because islower
			// and isupper are undefined for negative char values.
			for( size_t i = 0; i + 1 < sTitle.size(); ++i )
				EXPECT_FALSE( islower( (unsigned char) sTitle[i] ) && isupper( (unsigned char) sTitle[i + 1] ) ) << sWhere << ": a preference's name";
			// Left and right edge of each choice. An item's X is its centre, so one at 300 that is
			// 40 wide spans 280 to 320.
			std::vector<std::pair<float, float>> vSpans;
			for( int i = 0; i < row.GetNumTextItems(); ++i )
			{
				const BitmapText &item = row.GetTextItem( i );
				const float fHalf = item.GetZoomedWidth() / 2;
				vSpans.emplace_back( item.GetX() - fHalf, item.GetX() + fHalf );
			}
			// Sorted by left edge, so comparing neighbours is enough to find an overlap, whatever
			// order the items come in. The assert after it guards the read of vSpans[0].
			std::sort( vSpans.begin(), vSpans.end() );
			ASSERT_FALSE( vSpans.empty() ) << sWhere;
			// The title's X is its left edge, and 8 units of space are asked for: a title at 40
			// that is 100 wide needs the first choice to begin beyond 148.
			EXPECT_LT( title.GetX() + title.GetZoomedWidth() + 8, vSpans[0].first ) << sWhere << " runs into its value";
			for( size_t i = 1; i < vSpans.size(); ++i )
				EXPECT_LT( vSpans[i - 1].second, vSpans[i].first ) << sWhere << " choice " << i;
			EXPECT_TRUE( row.GetOptionIcon( PLAYER_1 ).GetVisible() ) << sWhere;
			EXPECT_EQ( row.GetOptionIcon( PLAYER_2 ).GetVisible(), GAMESTATE->IsHumanPlayer( PLAYER_2 ) ) << sWhere;
		}
	}
}

// The volume rows show the stored volume; -1 (unset) plays the main volume at
// full and the attract loop at the main volume. Leaving untouched keeps -1.
TEST_F( OptionScreens, SoundOptionsShowTheStoredVolumes )
{
	struct { const char *szVolume, *szAttract, *szShown, *szAttractShown; } aCases[] = {
		{ "-1", "1", "100%", "100%" },
		{ "0", "1", "SILENT", "100%" },
		{ "0.5", "-1", "50%", "50%" },
	};
	for( const auto &c: aCases )
	{
		// Begins on the idle screen, since both preferences must be set before the sound page
		// builds its rows from them.
		Start( {}, { PLAYER_1 }, "ScreenHarnessIdle" );
		IPreference::GetPreferenceByName( "SoundVolume" )->FromString( c.szVolume );
		IPreference::GetPreferenceByName( "SoundVolumeAttract" )->FromString( c.szAttract );
		h->Show( "ScreenSoundOptions", 90, false );
		ASSERT_NE( Screen(), nullptr );
		std::map<std::string, std::string> shown;
		for( int r = 0; r < Screen()->GetNumRows() - 1; ++r )
		{
			const OptionRow &row = Screen()->GetRow( r );
			// Focus and selection are separate states of a row. Both must be on the choice that
			// stands for the stored volume, or leaving could store something other than what is
			// shown.
			const int iFocus = row.GetChoiceInRowWithFocus( PLAYER_1 );
			EXPECT_TRUE( row.GetSelected( PLAYER_1, iFocus ) ) << row.GetRowDef().name;
			shown[row.GetRowDef().name] = row.GetRowDef().choices[iFocus];
		}
		EXPECT_EQ( shown["SoundVolume"], c.szShown ) << "SoundVolume=" << c.szVolume;
		EXPECT_EQ( shown["SoundVolumeAttract"], c.szAttractShown ) << "SoundVolumeAttract=" << c.szAttract;
		Leave();
		// In the first case the row shows 100% for a stored -1, so writing the shown choice back
		// would replace the -1. The check on the preference would catch that.
		EXPECT_FLOAT_EQ( PREFSMAN->m_fSoundVolume.Get(), (float) atof( c.szVolume ) ) << "untouched";
	}
}

TEST_F( OptionScreens, PlayerOptionsShowSongOptions )
{
	// iShow is the preference: 0 skips the song options, 1 goes there, -1 asks. When asking, a
	// Start during the out transition decides: without it the next screen is ScreenStage, with it
	// ScreenSongOptions. At 0 the same press must change nothing.
	struct { int iShow; bool bStartWhileLeaving; const char *szNext; } aCases[] = {
		{ 0, true, "ScreenStage" }, { 1, false, "ScreenSongOptions" }, { -1, false, "ScreenStage" }, { -1, true, "ScreenSongOptions" },
	};
	for( const auto &c: aCases )
	{
		Start( { "ScreenStage::Class=ScreenRecording", "ScreenSongOptions::Class=ScreenRecording" }, { PLAYER_1 }, "ScreenHarnessIdle" );
		PREFSMAN->m_iShowSongOptions.Set( c.iShow );
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
		h->Show( "ScreenPlayerOptions", 90, false );
		ScreenPlayerOptions *p = h->TopAs<ScreenPlayerOptions>();
		ASSERT_NE( p, nullptr );
		EXPECT_EQ( p->GetAskMode(), c.iShow == -1 );
		Press( MENU_BUTTON_START );
		EXPECT_EQ( p->GetGoToSongOptions(), c.iShow == 1 ) << "a Start before leaving selects nothing";
		// Only 10 frames here, 12 with the two that Press adds, or 0.2 seconds. The screen has to
		// be still in its out transition for the next press to fall into it.
		Leave( PLAYER_1, 10 );
		ASSERT_EQ( h->TopAs<ScreenPlayerOptions>(), p ) << "leaving takes the out transition";
		if( c.bStartWhileLeaving )
		{
			// The count so far, as the earlier presses may have played the sound too. A press that
			// is taken adds exactly one; one that is ignored adds none.
			const int iStarts = SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_START );
			EXPECT_EQ( p->GetOptionsMessage().GetState(), 0 );
			Press( MENU_BUTTON_START );
			EXPECT_EQ( p->GetGoToSongOptions(), c.iShow != 0 );
			// Two cases get here, 0 and -1, so asking is also the one case in which the press
			// selects the song options.
			const bool bAsk = c.iShow == -1;
			EXPECT_EQ( p->GetOptionsMessage().GetState(), bAsk ? 1 : 0 ) << "the message's second frame";
			EXPECT_EQ( SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_START ), iStarts + ( bAsk ? 1 : 0 ) );
			Press( MENU_BUTTON_START );
			EXPECT_EQ( p->GetGoToSongOptions(), c.iShow != 0 ) << "more presses change nothing";
			EXPECT_EQ( SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_START ), iStarts + ( bAsk ? 1 : 0 ) );
			if( bAsk )
			{
				h->Frames( 40 );
				EXPECT_GT( p->GetOptionsMessage().GetDiffuse().a, 0.9f ) << "the message stays while the transition runs";
			}
		}
		// 400 frames are more than 6 seconds, longer than Leave usually waits, to let the
		// transition finish in all cases.
		h->Frames( 400 );
		EXPECT_EQ( h->Top(), c.szNext ) << "ShowSongOptions " << c.iShow;
	}
}

// "Cancel all" puts the default modifiers back; Back then restores the
// options the player came with.
TEST_F( OptionScreens, CancelAllThenBack )
{
	Start( { "ScreenPlayerOptions::PrevScreen=ScreenHarnessIdle", "CodeDetector::CancelAllPlayerOptions=Up,Up,Down,Down" }, { PLAYER_1 },
		"ScreenHarnessIdle" );
	PREFSMAN->m_sDefaultModifiers.Set( "1.5x" );
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
	// A reference to the live options, so later reads see what the screen wrote. sCameWith below
	// is a copy of the text and keeps the state before the screen was shown.
	PlayerOptions &po = GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions;
	// Reset first, so that nothing but the two modifiers of the next line is in force.
	po.Init();
	po.FromString( "3x, reverse" );
	const CStdString sCameWith = po.GetString();
	h->Show( "ScreenPlayerOptions", 90, false );
	ScreenPlayerOptions *p = h->TopAs<ScreenPlayerOptions>();
	ASSERT_NE( p, nullptr );
	// The options must differ from the ones the player came with before the code is entered.
	// Otherwise the restore at the end could not be told from a screen that never wrote anything.
	Press( MENU_BUTTON_RIGHT );
	Press( MENU_BUTTON_START );
	EXPECT_NE( po.GetString(), sCameWith );
	ASSERT_NE( p->GetCancelAll( PLAYER_1 ), nullptr );
	EXPECT_EQ( p->GetCancelAll( PLAYER_1 )->GetDiffuse().a, 0 );

	// The four buttons go into the input queue first, and the single menu press after them gives
	// the screen the event on which it looks for the code.
	h->Buttons( PLAYER_1, { "Up", "Up", "Down", "Down" }, MENU_BUTTON_DOWN );
	h->Frames( 2 );
	PlayerOptions def;
	def.FromString( "1.5x" );
	EXPECT_EQ( po.GetString(), def.GetString() );
	EXPECT_EQ( p->GetCancelAll( PLAYER_1 )->GetDiffuse().a, 1 ) << "Show ran on CancelAllP1";

	Press( MENU_BUTTON_BACK );
	h->Frames( 240 );
	EXPECT_EQ( h->Top(), "ScreenHarnessIdle" );
	EXPECT_EQ( po.GetString(), sCameWith );
}

// A disqualifying modifier shows the mark as soon as Start is pressed on it.
TEST_F( OptionScreens, DisqualifiedAtOnce )
{
	// Replaces the page's rows with one list of two choices: the first carries just a name, the
	// second sets the "planted" modifier. One step right therefore reaches the disqualifying
	// choice.
	Start( { "ScreenPlayerOptions::LineNames=Dq", "ScreenPlayerOptions::LineDq=list,Dq", "ScreenOptionsMaster::Dq=2",
		"ScreenOptionsMaster::DqDefault=mod,no planted", "ScreenOptionsMaster::Dq,1=name,Off", "ScreenOptionsMaster::Dq,2=mod,planted;name,Planted" },
		{ PLAYER_1 }, "ScreenHarnessIdle" );
	PREFSMAN->m_bDisqualification.Set( true );
	GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
	// The asserts come before front(), which is undefined on an empty list. Song and steps are set
	// before the page is shown.
	ASSERT_FALSE( SONGMAN->GetAllSongs().empty() );
	Song *pSong = SONGMAN->GetAllSongs().front();
	ASSERT_FALSE( pSong->GetAllSteps().empty() );
	GAMESTATE->m_pCurSong.Set( pSong );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSong->GetAllSteps().front() );
	h->Show( "ScreenPlayerOptions", 90, false );
	ScreenPlayerOptions *p = h->TopAs<ScreenPlayerOptions>();
	ASSERT_NE( p, nullptr );
	ASSERT_NE( p->GetDisqualify( PLAYER_1 ), nullptr );
	EXPECT_FALSE( p->GetDisqualify( PLAYER_1 )->GetVisible() );
	Press( MENU_BUTTON_RIGHT );
	Press( MENU_BUTTON_START );
	EXPECT_TRUE( p->GetDisqualify( PLAYER_1 )->GetVisible() );
	EXPECT_EQ( h->TopAs<ScreenPlayerOptions>(), p ) << "still on the screen";
}

// Over another screen (or while editing) the option screens pop with their
// own message instead of changing screens.
TEST_F( OptionScreens, StackedScreensPopWithTheirMessages )
{
	// An empty message means that the screen pops without sending one whose name begins with
	// "SM_Back". The first case is not editing, so being stacked over another screen has to be
	// enough by itself.
	struct { const char *szScreen; bool bEditing; const char *szMessage; } aCases[] = {
		{ "ScreenPlayerOptions", false, "SM_BackFromPlayerOptions" },
		{ "ScreenSongOptions", true, "SM_BackFromSongOptions" },
		{ "ScreenOM", true, "" },
	};
	for( const auto &c: aCases )
	{
		Start( Master( "conf,Windowed", "", "ScreenHarnessNext" ), { PLAYER_1 }, "ScreenHarnessIdle" );
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
		std::vector<std::string> vsMessages;
		// Records what the screen underneath receives, keeping just the "SM_Back" messages. The
		// handler refers to this pass's local vector, so it is erased at the end of the pass,
		// before the vector goes.
		Behaviours()["ScreenHarnessIdle"].OnMessage = [&]( ScreenRecording &, ScreenMessage sm ) {
			const CStdString s = ScreenMessageHelpers::ScreenMessageToString( sm );
			if( s.Left( 7 ) == "SM_Back" )
				vsMessages.push_back( s );
		};
		// Set after Start, which has just brought up a new engine with its own game state.
		GAMESTATE->m_bEditing = c.bEditing;
		SCREENMAN->AddNewScreenToTop( c.szScreen );
		h->Frames( 90 );
		ASSERT_EQ( h->Top(), c.szScreen );
		Leave();
		EXPECT_EQ( h->Top(), "ScreenHarnessIdle" ) << c.szScreen;
		EXPECT_EQ( vsMessages, c.szMessage[0] ? std::vector<std::string>{ c.szMessage } : std::vector<std::string>{} ) << c.szScreen;
		GAMESTATE->m_bEditing = false;
		Behaviours().erase( "ScreenHarnessIdle" );
	}
}

// The song options note a changed fail type in the game state.
TEST_F( OptionScreens, FailTypeChangeIsFlagged )
{
	// Both passes put the cursor on the fail row, but only the second moves its choice. Visiting
	// the row must not raise the flag.
	for( bool bChange: { false, true } )
	{
		Start( { "ScreenSongOptions::NextScreen=ScreenHarnessIdle" }, { PLAYER_1 }, "ScreenHarnessIdle" );
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
		GAMESTATE->m_bChangedFailType = false;
		h->Show( "ScreenSongOptions", 90, false );
		ASSERT_NE( Screen(), nullptr );
		Press( MENU_BUTTON_DOWN );
		// Guards the row order the test relies on: one Down must have reached the fail type.
		ASSERT_NE( Screen()->GetRow( 1 ).GetRowDef().name.find( "Fail" ), std::string::npos );
		if( bChange )
			Press( MENU_BUTTON_RIGHT );
		Leave();
		EXPECT_EQ( h->Top(), "ScreenHarnessIdle" );
		EXPECT_EQ( GAMESTATE->m_bChangedFailType, bChange );
	}
}

// The Assist row opens on the tick in effect, and leaving sets the tick the
// row shows.
TEST_F( OptionScreens, AssistRowShowsAndSetsTheTick )
{
	// iRights is a direction: 1 presses Right once, -1 presses Left once, 0 presses neither. The
	// choices are off and on in that order, so a tick that was on opens as { false, true }, and
	// one Left turns it off.
	struct { bool bOnBefore; int iRights; bool bOnAfter; } aCases[] = {
		{ false, 0, false }, { false, 1, true }, { true, 0, true }, { true, -1, false },
	};
	for( const auto &c: aCases )
	{
		Start( { "ScreenSongOptions::NextScreen=ScreenHarnessIdle" }, { PLAYER_1 }, "ScreenHarnessIdle" );
		GAMESTATE->m_pCurStyle.Set( GameManager::GameAndStringToStyle( GAMESTATE->GetCurrentGame(), "single" ) );
		GAMESTATE->m_SongOptions.m_bAssistTick = c.bOnBefore;
		h->Show( "ScreenSongOptions", 90, false );
		ASSERT_NE( Screen(), nullptr );
		Press( MENU_BUTTON_DOWN );
		Press( MENU_BUTTON_DOWN );
		// The reference belongs to the screen, so it is used only before Leave.
		const OptionRow &row = Screen()->GetRow( 2 );
		ASSERT_EQ( row.GetRowDef().name, "Assist" );
		EXPECT_EQ( row.GetSelectedFlags( PLAYER_1 ), ( std::vector<bool>{ !c.bOnBefore, c.bOnBefore } ) ) << "on " << c.bOnBefore;
		if( c.iRights != 0 )
			Press( c.iRights < 0 ? MENU_BUTTON_LEFT : MENU_BUTTON_RIGHT );
		Leave();
		EXPECT_EQ( h->Top(), "ScreenHarnessIdle" );
		EXPECT_EQ( GAMESTATE->m_SongOptions.m_bAssistTick, c.bOnAfter ) << "on " << c.bOnBefore << ", " << c.iRights << " right";
	}
}

// With player 2 alone, player 2's row and focus pick the screen.
TEST_F( OptionScreens, SecondPlayerAlonePicksTheScreen )
{
	// Without an exit row, Start on the single row leaves the screen. NextScreen is empty, so the
	// destination can come only from the choice in player 2's focus.
	std::vector<std::string> v = Master( "list,OptionsMenu", "", "" );
	v.push_back( "ScreenOM::ShowExitRow=0" );
	v.push_back( "ScreenMachineOptions::Class=ScreenRecording" );
	Start( v, { PLAYER_2 } );
	Press( MENU_BUTTON_RIGHT, PLAYER_2 );
	Press( MENU_BUTTON_START, PLAYER_2 );
	h->Frames( 240 );
	EXPECT_EQ( h->Top(), "ScreenMachineOptions" );
}

// Create, rename and delete answered as the text entry and prompt would.
TEST_F( OptionScreens, ProfileChanges )
{
	Start( {}, { PLAYER_1 }, "ScreenProfileOptions" );
	// Sets the results a closed text entry leaves behind and hands the message straight to the top
	// screen, without opening an entry. The profile screen must therefore be on top. The 30 frames
	// leave time for a reload.
	auto Answer = [this]( const char *szMessage, const char *szAnswer, bool bCancelled ) {
		ScreenTextEntry::s_sLastAnswer = szAnswer;
		ScreenTextEntry::s_bCancelledLast = bCancelled;
		SCREENMAN->GetTopScreen()->HandleScreenMessage( ScreenMessageHelpers::ToScreenMessage( szMessage ) );
		h->Frames( 30 );
	};
	auto Names = [] { std::vector<CStdString> v; PROFILEMAN->GetLocalProfileDisplayNames( v ); return v; };
	// A good name that was cancelled, then a blank one that was confirmed: each is turned down for
	// one reason alone.
	Answer( "SM_DoneCreating", "Bob", true );
	Answer( "SM_DoneCreating", "   ", false );
	EXPECT_TRUE( Names().empty() ) << "cancelled and blank create nothing";
	Answer( "SM_DoneCreating", "Bob", false );
	EXPECT_EQ( Names(), std::vector<CStdString>{ "Bob" } );
	std::vector<CStdString> vsIDs;
	PROFILEMAN->GetLocalProfileIDs( vsIDs );
	EXPECT_EQ( vsIDs, std::vector<CStdString>{ "00000000" } );
	// Fetched after the creation, because a reload replaces the screen and an older pointer would
	// no longer be valid. The same holds for the fetch after the rename.
	ScreenOptions *p = h->TopAs<ScreenOptions>();
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( p->GetRow( ScreenProfileOptions::PO_RENAME ).GetRowDef().choices.size(), 2u ) << "reloaded with the new list";

	// Choice 0 is "-NONE-", so 1 is Bob. The refused empty name must leave this selection
	// standing, since the rename to "Ann" after it uses it again.
	p->GetRow( ScreenProfileOptions::PO_RENAME ).SelectOnlyShared( 1 );
	Answer( "SM_DoneRenaming", "", false );
	EXPECT_EQ( Names(), std::vector<CStdString>{ "Bob" } ) << "an empty name is refused";
	Answer( "SM_DoneRenaming", "Ann", false );
	EXPECT_EQ( Names(), std::vector<CStdString>{ "Ann" } );

	p = h->TopAs<ScreenOptions>();
	p->GetRow( ScreenProfileOptions::PO_DELETE ).SelectOnlyShared( 1 );
	// Deleting is answered through the prompt's static and not the text entry's, so Answer does
	// not fit. After NO the selection still stands, and the same message with YES deletes the
	// profile.
	ScreenPrompt::s_LastAnswer = ANSWER_NO;
	SCREENMAN->GetTopScreen()->HandleScreenMessage( ScreenMessageHelpers::ToScreenMessage( "SM_DoneDeleting" ) );
	EXPECT_EQ( Names().size(), 1u );
	ScreenPrompt::s_LastAnswer = ANSWER_YES;
	SCREENMAN->GetTopScreen()->HandleScreenMessage( ScreenMessageHelpers::ToScreenMessage( "SM_DoneDeleting" ) );
	h->Frames( 30 );
	EXPECT_TRUE( Names().empty() );
	EXPECT_FALSE( h->Home().Exists( "Data/LocalProfiles/00000000" ) );

	// Rename and Delete on "-NONE-" only play the invalid sound.
	for( int iRow: { (int) ScreenProfileOptions::PO_DELETE, (int) ScreenProfileOptions::PO_RENAME } )
	{
		p = h->TopAs<ScreenOptions>();
		ASSERT_NE( p, nullptr );
		// Moves by Down alone, so the second row of the pair must be reachable that way from the
		// first.
		while( p->GetCurrentRow( PLAYER_1 ) != iRow )
			Press( MENU_BUTTON_DOWN );
		const int iInvalid = SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_INVALID );
		Press( MENU_BUTTON_START );
		h->Frames( 30 );
		EXPECT_EQ( SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_INVALID ), iInvalid + 1 ) << iRow;
		EXPECT_EQ( h->Top(), "ScreenProfileOptions" ) << iRow;
	}

	// Every ID taken: the error prompt names the profile.
	for( int i = 0; i < 1000; ++i )
		h->Home().WriteFile( ssprintf( "Data/LocalProfiles/%08d/Editable.ini", i ), "" );
	// The folders 00000000 to 00000999 were written through the test's home folder, so the
	// engine's cached directory listing has to be dropped before it can see them.
	FILEMAN->FlushDirCache();
	Answer( "SM_DoneCreating", "Bob", false );
	ScreenPrompt *pPrompt = h->TopAs<ScreenPrompt>();
	ASSERT_NE( pPrompt, nullptr );
	EXPECT_EQ( pPrompt->GetText(), "Error creating profile 'Bob'." );
}
