/*
 * Checks how a screen queues and numbers messages, turns input events into menu calls and
 * broadcasts, and joins players for coins. The message and input fixtures each own a recording
 * screen outside the screen manager's stack, so tests call Update, Input and HandleScreenMessage
 * on it directly and then read the event log. The joining tests need no screen object: they call a
 * static function and watch a small game state that the hooks read and change.
 */
#include "core/global.h"
#include "ScreenTestSupport.h"
#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{
// The number the next new name will get, read from the dump's first line.
int NextScreenMessageNumber( LogCapture &log )
{
	ScreenMessageHelpers::DumpScreenMessages();
	const std::string sText = log.Text();
	const std::string sKey = "Current ScreenMessage: ";
	// The log keeps earlier dumps too, so the search runs from the end to find the newest one.
	const size_t iPos = sText.rfind( sKey );
	// The dump gives the last number handed out, and atoi stops at the text after it: "36  --
	// SM_User" gives 36, so the next name gets 37.
	return atoi( sText.c_str() + iPos + sKey.size() ) + 1;
}
}

struct ScreenMessages: ScreenFixture
{
	// As a member of the derived fixture, the screen is deleted before the base destructor takes
	// down the screen manager and the preferences.
	std::unique_ptr<ScreenRecording> m_pScreen;
	void SetUp() override
	{
		Start();
		m_pScreen.reset( new ScreenRecording( "ScreenA" ) );
		m_pScreen->Init();
		// Drops the "construct" and "init" entries, so a test starts from an empty log.
		ScreenEvents().clear();
	}
};

TEST_F( ScreenMessages, DelaysRunOutOneUpdateLateInPostingOrder )
{
	m_pScreen->PostScreenMessage( 100, 0.5f );
	m_pScreen->PostScreenMessage( 101, 0.5f );
	m_pScreen->Update( 0.25f );
	m_pScreen->Update( 0.25f ); // leaves both at 0.0001
	EXPECT_THAT( Events( "message" ), IsEmpty() );
	// The full 0.5 seconds have already passed, but a message goes out only in an update that
	// finds its delay used up. Both come due together here and keep the order in which they were
	// posted.
	m_pScreen->Update( 0.01f );
	EXPECT_THAT( Events( "message" ), ElementsAre( "message ScreenA 100", "message ScreenA 101" ) );
}

TEST_F( ScreenMessages, HandlerPostsRunInTheSameUpdateOutsidePostsInTheNext )
{
	// Message 102 is posted while 100 is being handled, so it joins the queue in the middle of an
	// update and must still go out in that same one.
	Behaviours()["ScreenA"].OnMessage = []( ScreenRecording &s, ScreenMessage sm ) {
		if( sm == 100 )
			s.PostScreenMessage( 102, 0 );
	};
	m_pScreen->PostScreenMessage( 100, 0 );
	m_pScreen->Update( 0.1f );
	EXPECT_THAT( Events( "message" ), ElementsAre( "message ScreenA 100", "message ScreenA 102" ) );

	ScreenEvents().clear();
	m_pScreen->PostScreenMessage( 103, 0 );
	EXPECT_THAT( Events( "message" ), IsEmpty() );
	// A step of zero seconds is enough: a message without delay waits for the next update, not for
	// time to pass.
	m_pScreen->Update( 0 );
	EXPECT_THAT( Events( "message" ), ElementsAre( "message ScreenA 103" ) );
}

TEST_F( ScreenMessages, ClearingOneMessageKeepsTheOthers )
{
	m_pScreen->PostScreenMessage( 100, 0 );
	m_pScreen->PostScreenMessage( 101, 0 );
	m_pScreen->PostScreenMessage( 100, 0.2f );
	// Message 100 is queued twice with different delays, and both copies must go while 101 stays.
	m_pScreen->ClearMessageQueue( 100 );
	m_pScreen->Update( 1 );
	// The copy of 100 with the 0.2 second delay could come out one update late, so a single update
	// would not prove that it is gone.
	m_pScreen->Update( 1 );
	EXPECT_THAT( Events( "message" ), ElementsAre( "message ScreenA 101" ) );

	m_pScreen->PostScreenMessage( 104, 0 );
	m_pScreen->ClearMessageQueue();
	m_pScreen->Update( 1 );
	// The log was not cleared in between, so the one entry is still 101 from above and 104 added
	// nothing.
	EXPECT_EQ( Events( "message" ).size(), 1u );
}

TEST_F( ScreenMessages, NegativeDelayAsserts )
{
	// The death test runs the call in a child process, so the failed assertion does not end this
	// one.
	EXPECT_DEATH( m_pScreen->PostScreenMessage( 100, -0.1f ), "fDelaySeconds >= 0" );
}

TEST_F( ScreenMessages, NamedMessagesAreNumberedOnceFromAfterTheBuiltInOnes )
{
	// Named messages of other screen files linked in may come first.
	const int iFirst = NextScreenMessageNumber( m_Log );
	const ScreenMessage smA = ScreenMessageHelpers::ToScreenMessage( "SM_TestFirst" );
	EXPECT_EQ( smA, iFirst );
	// The literal 37 holds only when no other name was numbered earlier; otherwise just the
	// relation to iFirst is checked.
	if( iFirst == SM_User + 1 )
	{
		EXPECT_EQ( smA, 37 );
	}
	EXPECT_EQ( ScreenMessageHelpers::ToScreenMessage( "SM_TestSecond" ), iFirst + 1 );
	// Asking for a known name again must give its old number and use up no new one, which the dump
	// below confirms: its current number is still iFirst + 1.
	EXPECT_EQ( ScreenMessageHelpers::ToScreenMessage( "SM_TestFirst" ), smA );
	EXPECT_EQ( ScreenMessageHelpers::ScreenMessageToString( smA ), "SM_TestFirst" );
	EXPECT_EQ( ScreenMessageHelpers::ScreenMessageToString( 999 ), "" );

	ScreenMessageHelpers::DumpScreenMessages();
	EXPECT_TRUE( m_Log.Has( ssprintf( "Current ScreenMessage: %d  -- SM_User: 36", iFirst + 1 ) ) );
	EXPECT_TRUE( m_Log.Has( ssprintf( "ScreenMessage: %3d: SM_TestFirst", smA ) ) );
}

struct ScreenInput: ScreenFixture
{
	std::unique_ptr<ScreenRecording> m_pScreen;
	std::unique_ptr<MessageRecorder> m_pMessages;
	void SetUp() override
	{
		Start();
		m_pScreen.reset( new ScreenRecording( "ScreenA" ) );
		m_pScreen->Init();
		// Only these names are heard, so a broadcast under another name would not show up in the
		// results.
		m_pMessages.reset( new MessageRecorder( { "StepP1LeftPress", "StepP1LeftLift", "StepP2RightPress", "AnyInput",
			"StepMenuStart", "StepP1MenuStart", "StepMenuBack", "StepP1MenuBack" } ) );
	}
};

TEST_F( ScreenInput, EventsBecomeHandlerCallsAndBroadcasts )
{
	const DeviceInput joy( DEVICE_JOY1, JOY_1 ), esc( DEVICE_KEYBOARD, KB_ESC );
	const MenuInput none, p1Start( PLAYER_1, MENU_BUTTON_START ), p1Back( PLAYER_1, MENU_BUTTON_BACK );
	const GameInput left( GAME_CONTROLLER_1, 9 ), right2( GAME_CONTROLLER_2, 10 ), start( GAME_CONTROLLER_1, 4 );
	// Each row is one Input call with the exact handler calls and broadcasts it must cause. Start
	// calls its handler on the first press only, while its broadcasts go out on repeats as well.
	// With delayed back on, a pad's Back is broadcast at once but calls MenuBack only on the slow
	// repeat, that is, when held. Escape skips that delay and sends none of the recorded messages.
	const struct
	{
		const char *szCase;
		bool bDelayedBack;
		DeviceInput di;
		InputEventType type;
		GameInput gi;
		MenuInput mi;
		std::vector<std::string> asCalls, asMessages;
	} aCases[] = {
		{ "step press", false, joy, IET_FIRST_PRESS, left, none, {}, { "StepP1LeftPress" } },
		{ "step release", false, joy, IET_RELEASE, left, none, {}, { "StepP1LeftLift" } },
		{ "no player", false, joy, IET_FIRST_PRESS, right2, none, {}, { "StepP2RightPress" } },
		{ "start", false, joy, IET_FIRST_PRESS, start, p1Start, { "MenuStart ScreenA P1" }, { "AnyInput", "StepMenuStart", "StepP1MenuStart" } },
		{ "start repeat", false, joy, IET_SLOW_REPEAT, start, p1Start, {}, { "AnyInput", "StepMenuStart", "StepP1MenuStart" } },
		{ "start release", false, joy, IET_RELEASE, start, p1Start, {}, {} },
		{ "back tap", false, joy, IET_FIRST_PRESS, GameInput(), p1Back, { "MenuBack ScreenA P1" }, { "AnyInput", "StepMenuBack", "StepP1MenuBack" } },
		{ "delayed back tap", true, joy, IET_FIRST_PRESS, GameInput(), p1Back, {}, { "AnyInput", "StepMenuBack", "StepP1MenuBack" } },
		{ "delayed back held", true, joy, IET_SLOW_REPEAT, GameInput(), p1Back, { "MenuBack ScreenA P1" }, { "AnyInput", "StepMenuBack", "StepP1MenuBack" } },
		{ "delayed escape", true, esc, IET_FIRST_PRESS, GameInput(), p1Back, { "MenuBack ScreenA P1" }, {} },
		{ "escape", false, esc, IET_FIRST_PRESS, GameInput(), p1Back, { "MenuBack ScreenA P1" }, {} },
	};
	for( const auto &c: aCases )
	{
		SCOPED_TRACE( c.szCase );
		PREFSMAN->m_bDelayedBack.Set( c.bDelayedBack );
		// All rows share one screen and one recorder, so both logs must be emptied before each
		// call.
		ScreenEvents().clear();
		m_pMessages->m_asReceived.clear();
		m_pScreen->Input( c.di, c.type, c.gi, c.mi, StyleInput() );
		// The recording screen also logs "input" for the call itself, so only entries that begin
		// with "Menu" are compared.
		std::vector<std::string> asCalls;
		for( const std::string &s: ScreenEvents() )
			if( s.compare( 0, 4, "Menu" ) == 0 )
				asCalls.push_back( s );
		EXPECT_EQ( asCalls, c.asCalls );
		EXPECT_EQ( m_pMessages->m_asReceived, c.asMessages );
	}
}

TEST_F( ScreenInput, MenuTimerPressesStartForEveryHumanPlayer )
{
	SCREENHOOKS().IsHumanPlayer = []( PlayerNumber pn ) { return pn == PLAYER_2; };
	m_pScreen->HandleScreenMessage( SM_MenuTimerExpired );
	EXPECT_THAT( Events( "Menu" ), ElementsAre( "MenuStart ScreenA P2" ) );

	ScreenEvents().clear();
	SCREENHOOKS().IsHumanPlayer = nullptr;
	// With no hook to say who is human, the joined sides count instead, so both players get a
	// Start.
	INPUTHOOKS().IsSideJoined = []( PlayerNumber ) { return true; };
	m_pScreen->HandleScreenMessage( SM_MenuTimerExpired );
	EXPECT_THAT( Events( "Menu" ), ElementsAre( "MenuStart ScreenA P1", "MenuStart ScreenA P2" ) );
}

// A game state in miniature behind the hooks.
struct JoinInput: ScreenFixture
{
	int m_iCoins = 0, m_iCoinsPerCredit = 2;
	bool m_bJoined[NUM_PLAYERS] = {};
	bool m_bJointPremium = false, m_bStyleChosen = false;

	void SetUp() override
	{
		Start();
		// The hooks work on the fields above, so a test sets up coins and joined sides directly
		// and sees there what a join changed. The base fixture saved the earlier hooks and puts
		// them back.
		INPUTHOOKS().PlayersCanJoin = [this] { return !m_bStyleChosen; };
		INPUTHOOKS().IsSideJoined = [this]( PlayerNumber pn ) { return m_bJoined[pn]; };
		// A credit costs two coins, but with joint premium on, the price drops to zero as soon as
		// either side has joined.
		INPUTHOOKS().GetCoinsNeededToJoin = [this] {
			return m_bJointPremium && ( m_bJoined[0] || m_bJoined[1] ) ? 0 : m_iCoinsPerCredit;
		};
		SCREENHOOKS().GetCoins = [this] { return m_iCoins; };
		SCREENHOOKS().SetCoins = [this]( int i ) { m_iCoins = i; };
		SCREENHOOKS().JoinPlayer = [this]( PlayerNumber pn ) { m_bJoined[pn] = true; };
	}
};

TEST_F( JoinInput, StartJoinsOnlyWhenTheCoinsSuffice )
{
	const struct
	{
		const char *szCase;
		PlayerNumber pn;
		int iCoinsBefore;
		bool bJointPremium, bStyleChosen;
		bool bResult;
		int iCoinsAfter;
		bool bJoinedP1, bJoinedP2;
		// A running total over the steps, not a count for each: it stays at 0 when the first side
		// joins and reaches 1 with the second.
		int iStartSounds;
	} aSteps[] = {
		{ "one coin of two", PLAYER_1, 1, false, false, false, 1, false, false, 0 },
		{ "two coins", PLAYER_1, 2, false, false, true, 0, true, false, 0 },
		{ "joined already", PLAYER_1, 2, false, false, false, 2, true, false, 0 },
		{ "second side pays", PLAYER_2, 2, false, false, true, 0, true, true, 1 },
	};
	for( const auto &s: aSteps )
	{
		SCOPED_TRACE( s.szCase );
		// Coins are set anew for each step, but the joined sides carry over, so the steps depend
		// on their order: "joined already" needs the join made by "two coins".
		m_iCoins = s.iCoinsBefore;
		EXPECT_EQ( Screen::JoinInput( MenuInput( s.pn, MENU_BUTTON_START ) ), s.bResult );
		EXPECT_EQ( m_iCoins, s.iCoinsAfter );
		EXPECT_EQ( m_bJoined[0], s.bJoinedP1 );
		EXPECT_EQ( m_bJoined[1], s.bJoinedP2 );
		EXPECT_EQ( SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_START ), s.iStartSounds );
	}
}

TEST_F( JoinInput, JointPremiumAndAChosenStyle )
{
	m_bJointPremium = true;
	m_bJoined[PLAYER_1] = true;
	// Select must not join a player, even though the price is zero at this point.
	EXPECT_FALSE( Screen::JoinInput( MenuInput( PLAYER_2, MENU_BUTTON_SELECT ) ) );
	EXPECT_TRUE( Screen::JoinInput( MenuInput( PLAYER_2, MENU_BUTTON_START ) ) );
	EXPECT_EQ( m_iCoins, 0 );
	EXPECT_TRUE( m_bJoined[PLAYER_2] );

	m_bJoined[PLAYER_2] = false;
	// PlayersCanJoin now answers false, so ten coins do not help, and none of them may be taken.
	m_bStyleChosen = true;
	m_iCoins = 10;
	EXPECT_FALSE( Screen::JoinInput( MenuInput( PLAYER_2, MENU_BUTTON_START ) ) );
	EXPECT_FALSE( m_bJoined[PLAYER_2] );
	EXPECT_EQ( m_iCoins, 10 );
}
