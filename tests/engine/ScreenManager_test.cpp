/*
 * Checks how SCREENMAN makes, stacks, updates, draws and deletes screens, and how it passes on
 * input and messages. The recording screens add a line of text to the shared ScreenEvents() list
 * for what happens to them, and the tests count those lines or compare their order. A test calls
 * Start(), with overlay names if it needs them, switches screens, and runs Frame() to carry out
 * pending work, an update and a draw. The list keeps growing, so it is cleared before a step that
 * is to be measured alone. Behaviours() changes what a named screen does, and has to be set before
 * the step that relies on it.
 */
#include "core/global.h"
#include "ScreenTestSupport.h"
#include "core/RageLog.h"
#include <gmock/gmock.h>
#include <algorithm>

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{
// The position of the first such event, or the size of the list when there is none. In "a before
// b" checks a missing a therefore fails: with 3 events it gives 3, which is less than no position.
size_t IndexOf( const std::string &sEvent )
{
	const std::vector<std::string> &v = ScreenEvents();
	return std::find( v.begin(), v.end(), sEvent ) - v.begin();
}
}

// Adds nothing to ScreenFixture; TEST_F takes the name of the suite from the fixture class, so
// each group of tests needs a type of its own.
struct ScreenSwitch: ScreenFixture {};

TEST_F( ScreenSwitch, DelayedModeMakesOnlyTheLastScreenAfterDeletingTheOld )
{
	PREFSMAN->m_bDelayedScreenLoad.Set( true );
	Start();
	SCREENMAN->SetNewScreen( "ScreenA" );
	// In delayed mode the call only notes the name; the screen is made in the next frame.
	EXPECT_THAT( Events( "construct" ), IsEmpty() );
	Frame();
	EXPECT_EQ( SCREENMAN->GetTopScreen()->GetName(), "ScreenA" );

	ScreenEvents().clear();
	// ScreenB is replaced while still pending, so it is never constructed.
	SCREENMAN->SetNewScreen( "ScreenB" );
	SCREENMAN->SetNewScreen( "ScreenC" );
	Frame();
	EXPECT_THAT( Events( "construct" ), ElementsAre( "construct ScreenC" ) );
	EXPECT_LT( IndexOf( "delete ScreenA" ), IndexOf( "construct ScreenC" ) );
}

TEST_F( ScreenSwitch, ASwitchFromInitWinsUnlessItIsTheFirstScreen )
{
	Start();
	// The switch runs inside the outer SetNewScreen( "ScreenB" ), before that call has finished.
	Behaviours()["ScreenB"].OnInit = []( ScreenRecording & ) { SCREENMAN->SetNewScreen( "ScreenC" ); };
	// The very first screen: the outer one replaces the inner.
	SCREENMAN->SetNewScreen( "ScreenB" );
	EXPECT_EQ( SCREENMAN->GetTopScreen()->GetName(), "ScreenB" );
	Frame();
	EXPECT_EQ( CountEvents( "delete ScreenC" ), 1 );

	// Now a screen is already shown, so the same nested switch is no longer the first one.
	// Clearing the events also drops those of the first round.
	SCREENMAN->SetNewScreen( "ScreenA" );
	Frame();
	ScreenEvents().clear();
	SCREENMAN->SetNewScreen( "ScreenB" );
	EXPECT_EQ( SCREENMAN->GetTopScreen()->GetName(), "ScreenC" );
	Frame();
	EXPECT_EQ( CountEvents( "delete ScreenB" ), 1 );
	// The event text holds the time step, and the first update after a load has step 0, so this is
	// the line an update of ScreenB would have left.
	EXPECT_EQ( CountEvents( "update ScreenB 0" ) + CountEvents( "draw ScreenB" ), 0 );
}

TEST_F( ScreenSwitch, APreparedScreenIsUsedOnce )
{
	Start();
	SCREENMAN->PrepareScreen( "ScreenB" );
	ASSERT_EQ( SCREENMAN->GetPreparedScreens().size(), 1u );
	Screen *pPrepared = SCREENMAN->GetPreparedScreens()[0];
	SCREENMAN->SetNewScreen( "ScreenB" );
	// Comparing pointers shows that the prepared object itself is shown, and not a second screen
	// of that name.
	EXPECT_EQ( SCREENMAN->GetTopScreen(), pPrepared );
	EXPECT_THAT( SCREENMAN->GetPreparedScreens(), IsEmpty() );
	EXPECT_EQ( CountEvents( "construct ScreenB" ), 1 );
}

TEST_F( ScreenSwitch, ScreensWithOneBackgroundPathShareOneActor )
{
	Start();
	std::vector<CStdString> asMade;
	// Notes the path of each background that is really made, so the size of asMade counts the
	// loads and not the switches.
	SCREENHOOKS().MakeActor = [&asMade]( const CStdString &sPath ) { asMade.push_back( sPath ); return new Actor; };
	SCREENMAN->SetNewScreen( "ScreenA" );
	Actor *pFirst = SCREENMAN->GetSharedBackground();
	SCREENMAN->SetNewScreen( "ScreenB" );
	EXPECT_EQ( SCREENMAN->GetSharedBackground(), pFirst );
	SCREENMAN->SetNewScreen( "ScreenC" );
	// ScreenA and ScreenB share the first actor and ScreenC needs the second.
	ASSERT_EQ( asMade.size(), 2u );
	EXPECT_NE( asMade[0].find( "Screen background" ), std::string::npos );
	EXPECT_NE( asMade[1].find( "ScreenC background" ), std::string::npos );

	// ScreenA now has no background, so ScreenB has to make its own again although the path is the
	// one used at first: 2 + 1 = 3.
	Behaviours()["ScreenA"].bUsesBackground = false;
	SCREENMAN->SetNewScreen( "ScreenA" );
	SCREENMAN->SetNewScreen( "ScreenB" );
	EXPECT_EQ( asMade.size(), 3u ); // the path was forgotten
}

TEST_F( ScreenSwitch, AnEmptyNameWarnsAndChangesNothing )
{
	Start();
	SCREENMAN->SetNewScreen( "ScreenA" );
	Screen *pTop = SCREENMAN->GetTopScreen();
	SCREENMAN->SetNewScreen( "" );
	// The pointer is compared because a reloaded ScreenA would have the same name.
	EXPECT_EQ( SCREENMAN->GetTopScreen(), pTop );
	EXPECT_TRUE( m_Log.Has( "WARNING: Tried to call SCREENMAN->SetNewScreen() with an empty Screen Name!" ) );
	EXPECT_TRUE( m_Log.Has( "Warning: Tried to call SCREENMAN->SetNewScreen() with an empty Screen Name!" ) );
}

TEST_F( ScreenSwitch, FatalErrors )
{
	Start();
	// EXPECT_DEATH runs its statement in a child process, so SCREENMAN stays as Start() left it
	// for the next check. The last two rely on no screen having been set. The texts are regular
	// expressions, hence the escaped brackets and dots.
	EXPECT_DEATH( SCREENMAN->SetNewScreen( "ScreenBadClass" ), "Screen 'ScreenBadClass' has an invalid class 'ScreenNoSuchClass'" );
	EXPECT_DEATH( ScreenManager::RegisterScreenClass( "ScreenRecording", nullptr ), "Screen class 'ScreenRecording' already registered\\." );
	EXPECT_DEATH( SCREENMAN->Update( 0.1f ), "Tried to SCREENMAN->Update\\(\\) without a screen being shown\\." );
	EXPECT_DEATH( SCREENMAN->PopTopScreen( SM_None ), "Can't pop Top Screen because no Top Screen was defined!" );
}

TEST_F( ScreenSwitch, TheUpdateAfterALoadIsZeroed )
{
	Start();
	SCREENMAN->SetNewScreen( "ScreenA" );
	// The first frame after the load is given 0.25 but passes 0 to the screen; the second passes
	// 0.25 in full.
	Frame( 0.25f );
	EXPECT_TRUE( m_Log.Has( "Zeroing this update.  Was 0.250000" ) );
	Frame( 0.25f );
	EXPECT_THAT( Events( "update" ), ElementsAre( "update ScreenA 0", "update ScreenA 0.25" ) );
}

struct PushPop: ScreenFixture
{
	// Leaves ScreenA shown and past its zeroed first update, with an empty event list, so the
	// tests count from there. ScreenB lets the screens below it be drawn once it is made.
	void SetUp() override
	{
		Start();
		SCREENMAN->SetNewScreen( "ScreenA" );
		Frame();
		Behaviours()["ScreenB"].OnInit = []( ScreenRecording &s ) { s.m_bDrawScreensBelow = true; };
		ScreenEvents().clear();
	}
};

TEST_F( PushPop, TheCoveredScreenIsDrawnNotUpdatedAndHearsThePop )
{
	SCREENMAN->AddNewScreenToTop( "ScreenB" );
	// A screen receives 11 when it stops being the top one and 10 when it becomes it; ScreenB
	// receives 11 in turn when it is popped.
	EXPECT_THAT( Events( "message ScreenA" ), ElementsAre( "message ScreenA 11" ) );
	Frame();
	Frame();
	// Both the zeroed and the full time step are looked for, as either would show an update of the
	// covered screen.
	EXPECT_EQ( CountEvents( "update ScreenA 0" ) + CountEvents( "update ScreenA 0.1" ), 0 );
	EXPECT_EQ( CountEvents( "draw ScreenA" ), 2 );
	EXPECT_LT( IndexOf( "draw ScreenA" ), IndexOf( "draw ScreenB" ) );
	EXPECT_TRUE( SCREENMAN->IsStackedScreen( SCREENMAN->GetTopScreen() ) );

	ScreenEvents().clear();
	SCREENMAN->PopTopScreen( 200 );
	// The message given to the pop reaches the uncovered screen before the one that tells it that
	// it is on top again.
	EXPECT_THAT( Events( "message ScreenA" ), ElementsAre( "message ScreenA 200", "message ScreenA 10" ) );
	EXPECT_THAT( Events( "message ScreenB" ), ElementsAre( "message ScreenB 11" ) );
	// The popped screen is deleted in the next frame, not within the pop.
	Frame();
	EXPECT_EQ( CountEvents( "delete ScreenB" ), 1 );
}

TEST_F( PushPop, ToNextScreenPopsAStackedScreenElseFollowsTheMetric )
{
	SCREENMAN->AddNewScreenToTop( "ScreenB" );
	SCREENMAN->SendMessageToTopScreen( SM_ToNextScreen );
	EXPECT_EQ( SCREENMAN->GetTopScreen()->GetName(), "ScreenA" );
	// ScreenA is not stacked, so the same message now follows its metric, which names ScreenB.
	SCREENMAN->SendMessageToTopScreen( SM_ToNextScreen );
	EXPECT_EQ( SCREENMAN->GetTopScreen()->GetName(), "ScreenB" );
}

TEST_F( PushPop, ToPrevScreenDeletesThePreparedScreensFirst )
{
	SCREENMAN->PrepareScreen( "ScreenC" );
	SCREENMAN->PostMessageToTopScreen( SM_ToPrevScreen, 0 );
	Frame();
	EXPECT_EQ( SCREENMAN->GetTopScreen()->GetName(), "ScreenC" );
	// The previous screen is ScreenC as well, yet the prepared one is not reused: it is deleted
	// and a second one is constructed.
	EXPECT_THAT( Events( "construct" ), ElementsAre( "construct ScreenC", "construct ScreenC" ) );
	EXPECT_LT( IndexOf( "delete ScreenC" ), IndexOf( "message ScreenC 10" ) );
}

TEST_F( PushPop, LeavingTheOperatorMenusSavesThePreferencesOnce )
{
	const char *szSave = "Saving preferences on leaving the operator menus";
	SCREENMAN->SetNewScreen( "ScreenOperator" );
	SCREENMAN->SetNewScreen( "ScreenOperator2" );
	// Going from one operator screen to another does not count as leaving; the switch to ScreenA
	// does, and the one to ScreenB adds no second save.
	EXPECT_EQ( m_Log.Count( szSave ), 0 );
	SCREENMAN->SetNewScreen( "ScreenA" );
	SCREENMAN->SetNewScreen( "ScreenB" );
	EXPECT_EQ( m_Log.Count( szSave ), 1 );
	EXPECT_TRUE( m_Root.Exists( "Data/Trevalion.ini" ) );
}

TEST_F( PushPop, NothingIsDrawnBeforeTheTopScreensFirstUpdate )
{
	const int iFrames = m_Display->m_iFrames;
	SCREENMAN->SetNewScreen( "ScreenB" );
	// Called directly, because Frame() would update the screen first.
	SCREENMAN->Draw();
	EXPECT_EQ( m_Display->m_iFrames, iFrames );
	Frame();
	EXPECT_EQ( m_Display->m_iFrames, iFrames + 1 );
}

struct ScreenOverlays: ScreenFixture {};

TEST_F( ScreenOverlays, OverlaysAreMadeInOrderAndSeeInputFirst )
{
	Start( "ScreenSideCovers, ScreenTestOverlay" );
	const std::vector<Screen *> &v = SCREENMAN->GetOverlayScreens();
	ASSERT_EQ( v.size(), 2u );
	EXPECT_EQ( v[0]->GetName(), "ScreenSideCovers" );
	EXPECT_EQ( v[1]->GetName(), "ScreenTestOverlay" );

	SCREENMAN->SetNewScreen( "ScreenA" );
	Frame();
	const DeviceInput di( DEVICE_KEYBOARD, 'a' );
	// The overlay sees the press but does not consume it, so it goes on to ScreenA.
	SCREENMAN->Input( di, IET_FIRST_PRESS, GameInput(), MenuInput(), StyleInput() );
	EXPECT_EQ( CountEvents( "input ScreenA" ), 1 );

	Behaviours()["ScreenTestOverlay"].bConsumeOverlayInput = true;
	SCREENMAN->Input( di, IET_FIRST_PRESS, GameInput(), MenuInput(), StyleInput() );
	EXPECT_EQ( CountEvents( "input ScreenA" ), 1 );
	// The overlay saw both presses, while ScreenA stays at the one from before.
	EXPECT_EQ( CountEvents( "overlayinput ScreenTestOverlay" ), 2 );

	// The overlay lets input through again, so the pending switch alone keeps the third press from
	// ScreenA.
	Behaviours()["ScreenTestOverlay"].bConsumeOverlayInput = false;
	PREFSMAN->m_bDelayedScreenLoad.Set( true );
	SCREENMAN->SetNewScreen( "ScreenB" ); // pending
	SCREENMAN->Input( di, IET_FIRST_PRESS, GameInput(), MenuInput(), StyleInput() );
	EXPECT_EQ( CountEvents( "input ScreenA" ), 1 );
}

TEST_F( ScreenOverlays, SystemMessagesAndCreditText )
{
	Start();
	// Has to exist before the calls, as it records what is broadcast while it listens.
	MessageRecorder rec( { "SystemMessage", "SystemMessageNoAnimate", "OverlayMessage", "HideOverlayMessage", "RefreshCreditText" } );
	SCREENMAN->SystemMessage( "Loud line" );
	SCREENMAN->SystemMessageNoAnimate( "Quiet line" );
	SCREENMAN->OverlayMessage( "Over" );
	SCREENMAN->HideOverlayMessage();
	EXPECT_TRUE( m_Log.Has( "Loud line" ) );
	EXPECT_FALSE( m_Log.Has( "Quiet line" ) );
	EXPECT_EQ( SCREENMAN->GetCurrentSystemMessage(), "Quiet line" );
	// Hiding only sends a message; the text itself is kept.
	EXPECT_EQ( SCREENMAN->GetCurrentOverlayMessage(), "Over" );

	// The keyed log line about the players, or an empty string when there is none, in which case
	// the checks on it fail.
	auto Joined = [] {
		for( int i = 0; i < RageLog::GetNumKeyedLines(); ++i )
			if( strstr( RageLog::GetKeyedLine( i ), "Players joined: " ) )
				return std::string( RageLog::GetKeyedLine( i ) );
		return std::string();
	};
	SCREENMAN->RefreshCreditText();
	EXPECT_NE( Joined().find( "Players joined: none" ), std::string::npos );
	SCREENHOOKS().IsHumanPlayer = []( PlayerNumber ) { return true; };
	// The line is only rewritten by a refresh, so the changed hook needs a second call; this is
	// the second RefreshCreditText in the list below.
	SCREENMAN->RefreshCreditText();
	EXPECT_NE( Joined().find( "Players joined: P1, P2" ), std::string::npos );
	EXPECT_THAT( rec.m_asReceived, ElementsAre( "SystemMessage", "SystemMessageNoAnimate", "OverlayMessage",
		"HideOverlayMessage", "RefreshCreditText", "RefreshCreditText" ) );
}

TEST_F( ScreenOverlays, LuaSwitchesAndReadsTheTopScreen )
{
	Start();
	EXPECT_EQ( Eval( "return SCREENMAN:GetTopScreen()" ), "nil" );
	// Switching and reading happen in one Lua chunk, so the new screen has to be on top as soon as
	// the call returns.
	EXPECT_EQ( Eval( "SCREENMAN:SetNewScreen('ScreenB') return SCREENMAN:GetTopScreen():GetName()" ), "ScreenB" );
	EXPECT_EQ( SCREENMAN->GetTopScreen()->GetName(), "ScreenB" );
}
