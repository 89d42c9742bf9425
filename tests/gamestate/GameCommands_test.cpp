/*
 * Tests that text commands, parsed into GameCommand, change the game state, the messages and the
 * log as expected. CommandFixture builds the managers as members, points the engine's globals at
 * them and replaces the flow hooks with lambdas that write to the namespace variables below. A
 * test then sets up state, loads and applies a command, and checks what it left behind. The last
 * test runs on GameFlowLibrary instead, because filling the statistics needs a loaded song and
 * course.
 */
#include "core/global.h"
#include "TestSupport.h"
#include "GameFlowTestSupport.h"
#include "charts/Steps.h"
#include "gamestate/Profile.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "charts/GameManager.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "files/RageFileManager.h"
#include "gamestate/GameCommand.h"
#include "gamestate/GameState.h"
#include "gamestate/GameStateServices.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "themes/LuaManager.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// The hook lambdas capture nothing, so what they record or return has to live at namespace scope.
// These values outlast a test, which is why the fixture's constructor resets all three.
std::vector<CStdString> g_vsMessages;
GameStateServices::TopScreenType g_TopScreen = GameStateServices::TOP_SCREEN_SYSTEM_MENU;
int g_iServiceCredits = 0;

class CardStandIn: public MemoryCardAccess
{
public:
	// Both slots start without a ready card; a test switches one on when it needs it.
	bool m_bReady[NUM_PLAYERS] = { false, false };
	void LockCards() override {}
	void UnlockCards() override {}
	bool GetCardsLocked() const override { return false; }
	// Reports success without mounting anything, since the fixture has already mounted a directory
	// at player 2's mount point.
	bool MountCard( PlayerNumber, int ) override { return true; }
	void UnmountCard( PlayerNumber ) override {}
	bool IsCardReady( PlayerNumber pn ) const override { return m_bReady[pn]; }
};

struct CommandFixture: public ::testing::Test
{
	// Members are built in this order and destroyed in reverse, so the log capture and file
	// manager outlive the managers declared after them.
	LogCapture m_Log;
	ScopedFileManager m_Files;
	TestDir m_Data, m_Card;
	PrefsManager m_Prefs;
	LuaManager m_Lua;
	StatsManager m_Stats;
	ProfileManager m_Profiles;
	std::unique_ptr<GameState> m_pGS;
	CardStandIn m_Cards;
	CommandFixture()
	{
		PREFSMAN = &m_Prefs;
		STATSMAN = &m_Stats;
		PROFILEMAN = &m_Profiles;
		// Created here rather than as a plain member, so that the globals above are set before its
		// constructor runs.
		m_pGS.reset( new GameState );
		m_pGS->m_pCurGame = GameManager::StringToGame( "dance" );
		FILEMAN->Mount( "dir", m_Data.HostPath(), "/Data" );
		FILEMAN->Mount( "dir", m_Card.HostPath(), ProfileManager::GetMemoryCardMountPoint( PLAYER_2 ) );
		g_vsMessages.clear();
		g_TopScreen = GameStateServices::TOP_SCREEN_SYSTEM_MENU;
		g_iServiceCredits = 0;
		GameStateServices::FlowHooks &f = GameStateServices::Flow();
		f.SystemMessage = []( const CStdString &s ) { g_vsMessages.push_back( s ); };
		f.GetTopScreenType = [] { return g_TopScreen; };
		// A bool adds 0 or 1, so ordinary coins leave the count alone.
		f.BookCoin = []( bool bService ) { g_iServiceCredits += bService; };
		GameStateServices::SetMemoryCards( &m_Cards );
	}
	~CommandFixture()
	{
		GameStateServices::SetMemoryCards( nullptr );
		// Flow() returns a shared object; without this reset the lambdas would stay installed for
		// later tests.
		GameStateServices::Flow() = GameStateServices::FlowHooks();
		// The game state goes while the globals still point at live managers.
		m_pGS.reset();
		PREFSMAN = nullptr;
		STATSMAN = nullptr;
		PROFILEMAN = nullptr;
	}
	GameState &gs() { return *m_pGS; }
	// Calling back() on an empty vector is undefined, so no message reads as an empty string.
	CStdString LastMessage() const { return g_vsMessages.empty() ? CStdString() : g_vsMessages.back(); }
	// Applies without asking IsPlayable first, so a test can also run commands that are to be
	// refused.
	void Run( const CStdString &sCommand )
	{
		GameCommand gc;
		gc.Load( sCommand );
		gc.ApplyToAllPlayers();
	}
};
}

TEST_F( CommandFixture, GameCommandsLoadAndAsk )
{
	GameCommand mods;
	mods.Load( "mod,1.5x;mod,reverse" );
	EXPECT_EQ( mods.m_sModifiers, "1.5x,reverse" );
	EXPECT_TRUE( mods.IsPlayable() );

	GameCommand env1, env2;
	env1.Load( "setenv,a" );
	env2.Load( "setenv,a,b" );
	env1.ApplyToAllPlayers();
	// Uses count() because operator[] would itself insert the missing key.
	EXPECT_EQ( gs().m_mapEnv.count( "a" ), 0u );
	env2.ApplyToAllPlayers();
	EXPECT_EQ( gs().m_mapEnv["a"], "b" );

	// Unknown keywords warn; the rest of the choice still works.
	gs().m_pPlayerState[PLAYER_1]->m_bAwake = true;
	GameCommand unknown;
	unknown.Load( "nosuch,1;mod,2x" );
	EXPECT_TRUE( m_Log.Has( "Command 'nosuch,1' is not valid." ) );
	EXPECT_TRUE( unknown.IsPlayable() );
	unknown.Apply( PLAYER_1 );
	EXPECT_FLOAT_EQ( gs().m_pPlayerState[PLAYER_1]->m_PlayerOptions.m_fScrollSpeed, 2.0f );

	// Theme text that used to end the program now only makes the choice invalid.
	struct { const char *szCommand, *szWhy; } const bad[] = {
		{ "steps,hard", "Must set Song and Style to set Steps" },
		{ "trail,regular", "Must set Course and Style to set Steps" },
		{ "lua,nosuch", "\"nosuch\" evaluated to nil" },
		{ "sort,nosuch", "SortOrder \"nosuch\" is not valid." },
		{ "song,No/Such", "Song \"No/Such\" not found" },
	};
	for( const auto &c: bad )
	{
		GameCommand gc;
		gc.Load( c.szCommand );
		// Declared inside the loop so that a reason cannot carry over from the previous command.
		CStdString sWhy;
		EXPECT_FALSE( gc.IsPlayable( &sWhy ) ) << c.szCommand;
		EXPECT_EQ( sWhy, c.szWhy ) << c.szCommand;
	}
	GameCommand noGame;
	noGame.Load( "game,nosuch" );
	EXPECT_FALSE( noGame.IsPlayable() );
	EXPECT_TRUE( noGame.IsZero() );
}

TEST_F( CommandFixture, GameCommandsCreditsStylesAndModes )
{
	m_Prefs.m_CoinMode.Set( PrefsManager::COIN_MODE_PAY );
	m_Prefs.m_iCoinsPerCredit.Set( 2 );
	m_Prefs.m_bDelayedCreditsReconcile.Set( false );
	gs().m_bSideIsJoined[PLAYER_1] = true;
	gs().m_iCoins = 2;
	GameCommand versus;
	versus.Load( "style,versus" );
	CStdString sWhy;
	EXPECT_FALSE( versus.IsPlayable( &sWhy ) );
	EXPECT_EQ( sWhy, "need 2 credits, have 1" );
	// Applying does not depend on the refusal above: the side still to join costs one credit, 2
	// coins, taking 2 down to 0.
	versus.ApplyToAllPlayers();
	EXPECT_TRUE( m_Log.Has( "Deducted 2 coins, 0 remaining" ) );
	EXPECT_EQ( gs().m_iCoins, 0 );
	EXPECT_TRUE( gs().m_bSideIsJoined[PLAYER_1] && gs().m_bSideIsJoined[PLAYER_2] );
	// Owing more than is in the machine never leaves negative coins.
	gs().m_bSideIsJoined[PLAYER_2] = false;
	versus.ApplyToAllPlayers();
	EXPECT_EQ( gs().m_iCoins, 0 );
	// No coins per credit counts as one, not a division by zero.
	m_Prefs.m_iCoinsPerCredit.Set( 0 );
	m_Prefs.m_bDelayedCreditsReconcile.Set( true );
	gs().m_iCoins = 1;
	EXPECT_TRUE( versus.IsPlayable( &sWhy ) ) << sWhy;

	Style eight;
	eight.m_szName = "eight";
	eight.m_StyleType = STYLE_TYPE_TWO_PLAYERS_TWO_SIDES;
	eight.m_iColsPerPlayer = 8;
	// Free play keeps credits out of the answer, leaving mode and style as the cause of the
	// refusal.
	m_Prefs.m_CoinMode.Set( PrefsManager::COIN_MODE_FREE );
	GameCommand battle;
	battle.Load( "playmode,battle" );
	// Set by hand because this style exists only in the test; it must outlive the command that
	// points at it.
	battle.m_pStyle = &eight;
	EXPECT_FALSE( battle.IsPlayable( &sWhy ) );
	EXPECT_EQ( sWhy, "mode Battle is incompatible with style eight" );

	gs().m_PlayMode = PLAY_MODE_REGULAR;
	gs().m_SongOptions.m_LifeType = SongOptions::LIFE_BAR;
	Run( "playmode,oni" );
	EXPECT_EQ( gs().m_SongOptions.m_LifeType, SongOptions::LIFE_BATTERY );
	// The mode is already oni this time, so a life type chosen since then survives the same
	// command.
	gs().m_SongOptions.m_LifeType = SongOptions::LIFE_BAR;
	Run( "playmode,oni" );
	EXPECT_EQ( gs().m_SongOptions.m_LifeType, SongOptions::LIFE_BAR );
}

TEST_F( CommandFixture, OperatorActions )
{
	m_Prefs.m_iCoinsPerCredit.Set( 2 );
	Run( "insertcredit" );
	// One credit at 2 coins per credit adds 2 coins, yet is booked as a single service credit.
	EXPECT_EQ( gs().m_iCoins, 2 );
	EXPECT_EQ( g_iServiceCredits, 1 );
	Run( "clearcredits" );
	EXPECT_EQ( LastMessage(), "2 Coins discarded" );
	EXPECT_EQ( gs().m_iCoins, 0 );

	m_Data.WriteFile( "crashinfo-1.txt", "a" );
	m_Data.WriteFile( "crashinfo-2.txt", "b" );
	Run( "transferlogsfrommachine" );
	EXPECT_EQ( LastMessage(), "Logs not copied - No memory cards ready." );
	m_Cards.m_bReady[PLAYER_2] = true;
	Run( "transferlogsfrommachine" );
	EXPECT_EQ( LastMessage(), "Logs copied to P2 card: 2/2 copies OK." );
	EXPECT_TRUE( FILEMAN->IsAFile( ProfileManager::GetMemoryCardMountPoint( PLAYER_2 ) + "Logs/crashinfo-1.txt" ) );
	// The transfer copied the logs and left the originals, so there are still 2 to clear.
	Run( "clearmachinelogs" );
	EXPECT_EQ( LastMessage(), "2 logs cleared, 0 errors." );

	// A card profile that fails its check leaves the machine's as it was.
	m_Prefs.m_bSignProfileData.Set( true );
	// A recognisable non-zero total: a replaced or reset profile would no longer show 7.
	PROFILEMAN->GetMachineProfile()->m_iTotalPlays = 7;
	m_Card.WriteFile( "MachineProfile/Stats.xml", "<Stats><GeneralData/></Stats>" );
	m_Card.WriteFile( "MachineProfile/Stats.xml.sig", "tampered" );
	Run( "transferstatstomachine" );
	EXPECT_EQ( LastMessage(), "The profile on P2 card contains corrupt or tampered data." );
	EXPECT_EQ( PROFILEMAN->GetMachineProfile()->m_iTotalPlays, 7 );

	// Anywhere but a service menu, or from Lua, these are refused.
	const size_t iMessages = g_vsMessages.size();
	g_TopScreen = GameStateServices::TOP_SCREEN_GAME_MENU;
	Run( "insertcredit" );
	gs().ApplyGameCommand( "insertcredit" );
	EXPECT_EQ( gs().m_iCoins, 0 );
	EXPECT_TRUE( m_Log.Has( "Operator action refused" ) );
	g_TopScreen = GameStateServices::TOP_SCREEN_GAMEPLAY;
	Run( "clearmachinestats" );
	EXPECT_EQ( PROFILEMAN->GetMachineProfile()->m_iTotalPlays, 7 );
	EXPECT_EQ( g_vsMessages.size(), iMessages );
	g_TopScreen = GameStateServices::TOP_SCREEN_SYSTEM_MENU;
	// The same command works once the service menu is back, which shows that the screen caused the
	// refusal.
	Run( "clearmachinestats" );
	EXPECT_EQ( PROFILEMAN->GetMachineProfile()->m_iTotalPlays, 0 );
	EXPECT_EQ( LastMessage(), "Machine stats cleared." );

	// The cleared ledger is written out straight away.
	static std::string s_sBook;
	// A static keeps its text if the test runs again in the same process.
	s_sBook.clear();
	GameStateServices::Flow().ClearBookkeeping = [] { s_sBook += "clear "; };
	GameStateServices::Flow().WriteBookkeeping = [] { s_sBook += "write "; };
	Run( "clearbookkeepingdata" );
	EXPECT_EQ( s_sBook, "clear write " );
	EXPECT_EQ( LastMessage(), "Bookkeeping data cleared." );
}

namespace
{
// Empty on purpose: it gives the test a suite name of its own, with all set-up inherited.
struct FillMachineStats: GameFlowLibrary {};
}

TEST_F( FillMachineStats, EveryChartAndTrailGetsAFullList )
{
	AddSong( "G", "S" );
	WriteFile( "Courses/c.crs", "#COURSE:C;\n#SONG:G/S:Hard;\n" );
	// Loading comes after the song and course are written, so that it finds both.
	Load();
	PREFSMAN->m_iMaxHighScoresPerListForMachine.Set( 3 );
	// CommandFixture's hooks are not installed here, and without a service menu on top the action
	// would be refused.
	GameStateServices::Flow().GetTopScreenType = [] { return GameStateServices::TOP_SCREEN_SYSTEM_MENU; };
	g_vsMessages.clear();
	GameStateServices::Flow().SystemMessage = []( const CStdString &s ) { g_vsMessages.push_back( s ); };
	GameCommand gc;
	gc.Load( "fillmachinestats" );
	gc.ApplyToAllPlayers();
	// Reset before the first ASSERT, which returns from the test on failure and would leave the
	// hooks installed.
	GameStateServices::Flow() = GameStateServices::FlowHooks();
	ASSERT_FALSE( g_vsMessages.empty() );
	EXPECT_EQ( g_vsMessages.back(), "Machine stats filled." );

	Profile *pMachine = PROFILEMAN->GetMachineProfile();
	Song *pSong = SONGMAN->FindSong( "G/S" );
	ASSERT_TRUE( pSong );
	for( const Steps *pSteps: pSong->GetAllSteps() )
	{
		const HighScoreList &hsl = pMachine->GetStepsHighScoreList( pSong, pSteps );
		// Filling counts as one play, however many scores it adds.
		EXPECT_EQ( hsl.iNumTimesPlayed, 1 );
		ASSERT_EQ( hsl.vHighScores.size(), 3u );
		for( const HighScore &hs: hsl.vHighScores )
		{
			EXPECT_EQ( hs.m_sName, "FAKE" );
			EXPECT_LT( hs.m_Grade, GRADE_TIER06 );
			EXPECT_EQ( hs.m_iScore % 1000, 0 );
			// A fraction despite its name: 75 percent is stored as 0.75.
			EXPECT_TRUE( hs.m_fPercentDP >= 0 && hs.m_fPercentDP <= 1 );
		}
	}
	Course *pCourse = SONGMAN->GetCourseFromName( "C" );
	ASSERT_TRUE( pCourse );
	std::vector<Trail *> vTrails;
	pCourse->GetAllTrails( vTrails );
	ASSERT_FALSE( vTrails.empty() );
	EXPECT_EQ( pMachine->GetCourseHighScoreList( pCourse, vTrails[0] ).vHighScores.size(), 3u );
}
