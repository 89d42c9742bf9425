/*
 * Checks the key-mapping grid and the clock-setting screen by sending input and comparing the
 * screen's text with the state behind it. The mapping tests read the input mapper and the saved
 * keymap file as well as the grid. The clock tests replace both ends of the clock: "now" comes
 * from a variable and writes go to a recorder, so the machine's time is neither read for the
 * result nor changed. Time zone, clock function and hooks are global, so the clock fixture sets
 * them before the screen opens and puts them back when it ends.
 */
#include "core/global.h"
#include "OperatorScreensSupport.h"
#include "actors/BitmapText.h"
#include "arcade/ScreenMapControllers.h"
#include "arcade/ScreenSetTime.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "charts/Game.h"
#include "config/IniFile.h"
#include "core/RageLog.h"
#include "core/WallClock.h"
#include <cstdlib>

namespace
{
// The key-mapping grid on the dance game.
struct MapScreen: public ::testing::Test
{
	OperatorHarness o;
	MenuHarness &h = o.h;
	// As a member it exists before the constructor's body runs, so it already captures while the
	// screen is being opened.
	LogCapture m_Log;
	MapScreen() { h.Show( "ScreenMapControllers", 30 ); }
	ScreenMapControllers *Screen() { return h.TopAs<ScreenMapControllers>(); }
	// Asks the mapper itself and not the grid, for controller c, button b and slot s. The lookup's
	// result is not needed: for an empty slot the tests rely on the returned input being invalid.
	static DeviceInput Mapped( int c, int b, int s )
	{
		DeviceInput di;
		INPUTMAPPER->GameToDevice( GameInput( (GameController) c, b ), s, di );
		return di;
	}
	static DeviceInput Kb( DeviceButton b ) { return DeviceInput( DEVICE_KEYBOARD, b ); }
};
}

TEST_F( MapScreen, EnterThenAKeyIsStoredTwoFramesLaterSavedAndShown )
{
	ASSERT_NE( Screen(), nullptr );
	// The expected text is worked out from the mapper, with "------" for an empty slot, so the
	// test does not depend on what the first cell holds by default.
	EXPECT_EQ( Screen()->GetCellText( 0, 0, 0 ), Mapped( 0, 0, 0 ).IsValid() ? Mapped( 0, 0, 0 ).ToString() : CStdString( "------" ) );
	OperatorHarness::Tap( KB_ENTER );
	ASSERT_TRUE( Screen()->IsWaiting() );
	// Waiting lasts until something arrives.
	h.Frames( 5 );
	EXPECT_TRUE( Screen()->IsWaiting() );

	// The first frame after the key must change nothing and the second stores it. Inputs that
	// arrive before then compete for the cell, which the axis test below makes use of.
	OperatorHarness::Key( 'q' );
	h.Frames( 1 );
	EXPECT_TRUE( Screen()->IsWaiting() );
	EXPECT_NE( Mapped( 0, 0, 0 ).ToString(), Kb( 'q' ).ToString() );
	h.Frames( 1 );
	EXPECT_FALSE( Screen()->IsWaiting() );
	EXPECT_EQ( Mapped( 0, 0, 0 ).ToString(), Kb( 'q' ).ToString() );
	EXPECT_EQ( Screen()->GetCellText( 0, 0, 0 ), Kb( 'q' ).ToString() );

	// The file is read while the screen is still open, so the mapping must have been saved when it
	// was stored and not on leaving.
	IniFile ini;
	ASSERT_TRUE( ini.ReadFile( InputMapper::KEYMAPS_PATH ) );
	CStdString sValue;
	const Game *pGame = GAMESTATE->GetCurrentGame();
	ASSERT_TRUE( ini.GetValue( pGame->m_szName, GameInput( GAME_CONTROLLER_1, 0 ).ToString( pGame ), sValue ) );
	// Only the start of the value is compared, because more may follow the key of slot 0.
	EXPECT_EQ( sValue.substr( 0, Kb( 'q' ).ToString().size() ), Kb( 'q' ).ToString() ) << sValue;
}

TEST_F( MapScreen, FunctionKeysAreRefusedAndTheScreenKeepsWaiting )
{
	// Sounds are counted from this baseline, since others may have played before the test.
	const int iInvalid = SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_INVALID );
	OperatorHarness::Tap( KB_ENTER );
	OperatorHarness::Key( KB_F5 );
	EXPECT_EQ( Screen()->GetErrorText(), "That key can not be mapped." );
	EXPECT_EQ( SCREENMAN->GetTimesPlayed( ScreenManager::SOUND_INVALID ), iInvalid + 1 );
	// One frame more than an accepted key needs to be stored, so still waiting means that F5 was
	// dropped and not merely late.
	h.Frames( 3 );
	EXPECT_TRUE( Screen()->IsWaiting() );

	// Escape while waiting is only another key.
	OperatorHarness::Key( KB_ESC );
	h.Frames( 2 );
	EXPECT_EQ( Mapped( 0, 0, 0 ).ToString(), Kb( KB_ESC ).ToString() );
	EXPECT_EQ( h.Top(), "ScreenMapControllers" );
}

TEST_F( MapScreen, AButtonWinsOverAnAxisEitherWayRound )
{
	const DeviceInput axis( DEVICE_JOY1, JOY_LEFT ), button( DEVICE_JOY1, JOY_1 + 2 );
	OperatorHarness::Tap( KB_ENTER );
	// Axis first, button second: the button takes the place of the axis before the two frames are
	// over.
	OperatorHarness::Button( axis.device, axis.button );
	OperatorHarness::Button( button.device, button.button );
	h.Frames( 2 );
	EXPECT_EQ( Mapped( 0, 0, 0 ).ToString(), button.ToString() );

	// The reverse order goes into slot 1 with the next button along, so it cannot be confused with
	// what slot 0 already holds. Here the later axis is dropped, and the log says so.
	OperatorHarness::Tap( KB_RIGHT );
	OperatorHarness::Tap( KB_ENTER );
	OperatorHarness::Button( button.device, button.button + 1 );
	OperatorHarness::Button( axis.device, JOY_RIGHT );
	h.Frames( 2 );
	EXPECT_EQ( Mapped( 0, 0, 1 ).ToString(), DeviceInput( DEVICE_JOY1, button.button + 1 ).ToString() );
	EXPECT_NE( m_Log.Text().find( "Ignored input; non-axis event already received" ), std::string::npos );
}

TEST_F( MapScreen, ClearingADefaultKeyPutsItBackInSlotFour )
{
	// A button's default key mapped to another button leaves its own slot 4
	// empty; clearing it there brings the default back.
	const Game *pGame = GAMESTATE->GetCurrentGame();
	const int b = pGame->ButtonNameToIndex( "Up" );
	const DeviceInput def = Kb( pGame->m_iDefaultKeyboardKey[0][b] );
	// The default has to sit in slot 4 of its own button to begin with, or its vanishing and
	// return below would prove nothing.
	ASSERT_EQ( Mapped( 0, b, 4 ).ToString(), def.ToString() );
	OperatorHarness::Tap( KB_ENTER );
	OperatorHarness::Key( def.button );
	h.Frames( 2 );
	EXPECT_EQ( Mapped( 0, 0, 0 ).ToString(), def.ToString() );
	// An input belongs to one button at a time, so storing it in the first cell took it away from
	// here.
	EXPECT_FALSE( Mapped( 0, b, 4 ).IsValid() );

	// Clearing takes effect at once: no frame runs between the key and the checks.
	OperatorHarness::Tap( KB_DEL );
	EXPECT_FALSE( Mapped( 0, 0, 0 ).IsValid() );
	EXPECT_EQ( Mapped( 0, b, 4 ).ToString(), def.ToString() );
	EXPECT_EQ( Screen()->GetCellText( 0, 0, 0 ), "------" );
}

TEST_F( MapScreen, TheCursorStopsAtTheGridsEndsAndTheRowsScroll )
{
	OperatorHarness::Tap( KB_LEFT );
	// Five slots per controller make one number of the cursor's column, for example controller 1,
	// slot 0 is 5. Zero means the cursor is still in the first column.
	EXPECT_EQ( Screen()->GetCurController() * 5 + Screen()->GetCurSlot(), 0 );
	// Four presses reach slot 4 and the fifth goes on to slot 0 of the next controller.
	for( int i = 0; i < 5; ++i )
		OperatorHarness::Tap( KB_RIGHT );
	EXPECT_EQ( Screen()->GetCurController(), 1 );
	EXPECT_EQ( Screen()->GetCurSlot(), 0 );
	// Only four of the ten presses can move the cursor; the rest stop at the last column, 1 * 5 +
	// 4 = 9.
	for( int i = 0; i < 10; ++i )
		OperatorHarness::Tap( KB_RIGHT );
	EXPECT_EQ( Screen()->GetCurController(), 1 );
	EXPECT_EQ( Screen()->GetCurSlot(), 4 );

	// The rows scroll so the cursor stays in view, but never past the last.
	const int n = Screen()->GetNumRows();
	for( int i = 0; i < 10; ++i )
		OperatorHarness::Tap( KB_DOWN );
	h.Frames( 1 );
	// A row's place is its index * 28 + 64, less the scroll. With 19 rows or more the scroll is 4
	// rows, which gives 280 + 64 - 112 = 232.
	EXPECT_EQ( Screen()->GetRow( 10 ).GetY(), 10 * 28 + 64 - std::min( n - 15, 4 ) * 28 );
	EXPECT_FALSE( Screen()->GetRow( 0 ).GetVisible() );
	for( int i = 0; i < 40; ++i )
		OperatorHarness::Tap( KB_DOWN );
	EXPECT_EQ( Screen()->GetCurButton(), n - 1 );
	// At the end the scroll is limited to n - 15 rows, so the last row lies at 14 * 28 + 64 = 456
	// whatever n is.
	EXPECT_EQ( Screen()->GetRow( n - 1 ).GetY(), ( n - 1 ) * 28 + 64 - ( n - 15 ) * 28 );

	// A game of 20 buttons: the smaller of the two shifts.
	EXPECT_EQ( ScreenMapControllers::GetScroll( 20, 10 ), 4 * 28 );
	EXPECT_EQ( ScreenMapControllers::GetScroll( 20, 19 ), 5 * 28 );
	EXPECT_EQ( ScreenMapControllers::GetScroll( 20, 3 ), 0 );
}

TEST_F( MapScreen, EscapeSavesAndLeavesForTheOptions )
{
	// No cell is waiting here, so Escape leaves; while a cell waits, the same key is stored as a
	// mapping.
	OperatorHarness::Tap( KB_ESC );
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "ScreenOptionsMenu" );
}

namespace
{
// Seconds since the epoch, as mktime gives them. The clock function captures nothing, so its value
// has to live outside the fixture.
int64_t g_iNow = 0;

// Records the clock writes instead of making them.
class RecordingHooks: public ArchHooks
{
public:
	NORETURN void RestartProgram() override { abort(); }
	// The request is recorded before the outcome is decided, so a refused write counts in m_aSet
	// too. On failure the reason goes into sError and the result is false.
	bool SetTime( tm t, CStdString &sError ) override
	{
		m_aSet.push_back( t );
		if( m_bFail )
			sError = "Couldn't set the system time (Operation not permitted)";
		return !m_bFail;
	}
	std::vector<tm> m_aSet;
	bool m_bFail = false;
};

struct ClockScreen: public ::testing::Test
{
	// The members, harness included, are already built when this body runs. The zone and the clock
	// must be in place before ShowAt, which turns local times into seconds with them.
	explicit ClockScreen( const char *szTZ = "UTC" )
	{
		m_sOldTZ = getenv( "TZ" ) ? getenv( "TZ" ) : "";
		setenv( "TZ", szTZ, 1 );
		tzset();
		WallClock::SetNowFn( [] { return g_iNow; } );
		m_pOldHooks = HOOKS;
		HOOKS = &m_Hooks;
	}
	// This body runs before the members are destroyed, so HOOKS no longer points at m_Hooks by the
	// time that object goes away.
	~ClockScreen() override
	{
		HOOKS = m_pOldHooks;
		WallClock::SetNowFn( nullptr );
		setenv( "TZ", m_sOldTZ.c_str(), 1 );
		tzset();
	}
	// Opens the screen at a local time.
	void ShowAt( int y, int mon, int d, int hh, int mm, int ss = 0 )
	{
		tm t = {};
		// tm counts years from 1900 and months from 0, so August 2018 becomes 118 and 7.
		t.tm_year = y - 1900;
		t.tm_mon = mon - 1;
		t.tm_mday = d;
		t.tm_hour = hh;
		t.tm_min = mm;
		t.tm_sec = ss;
		// -1 lets mktime decide whether summer time applies. With 0, noon in a Berlin July would
		// be taken as winter time and come out an hour off.
		t.tm_isdst = -1;
		g_iNow = mktime( &t );
		h.Show( "ScreenSetTime", 30 );
	}
	ScreenSetTime *Screen() { return h.TopAs<ScreenSetTime>(); }
	std::string Shown()
	{
		// The frame brings the texts up to date with the last press before they are read.
		h.Frames( 1 );
		std::string s;
		for( int i = 0; i < NUM_SET_TIME_SELECTIONS; ++i )
			s += ( i ? " " : "" ) + Screen()->GetValueText( i );
		return s;
	}
	// Moves down only: with the cursor already below iField it does nothing. The field must be one
	// the cursor can reach, or the loop would not end.
	void Select( int iField )
	{
		while( Screen()->GetSelection() < iField )
			h.Press( PLAYER_1, MENU_BUTTON_DOWN );
	}
	// Counts over the whole list of requests so far, so callers compare against a count taken
	// earlier.
	int Sounds( const std::string &sElement )
	{
		int n = 0;
		for( const std::string &s: MenuHarness::SoundRequests() )
			n += s.find( "PlayOnce" ) == 0 && s.find( sElement ) != std::string::npos;
		return n;
	}

	std::string m_sOldTZ;
	RecordingHooks m_Hooks;
	ArchHooks *m_pOldHooks = nullptr;
	// The next and the previous screen differ, so the name on top at the end tells whether the
	// screen was left by a write or by Back.
	OperatorHarness o{ { "ScreenSetTime::NextScreen=ScreenAfterClock", "ScreenAfterClock::Class=ScreenRecording",
		"ScreenSetTime::PrevScreen=ScreenOptionsMenu" } };
	MenuHarness &h = o.h;
};
}

TEST_F( ClockScreen, ChangesOverflowAsTheCalendarDoes )
{
	// One case carries into the next year, one goes back into a February of 28 days, and one runs
	// past the 31st into the next month.
	const struct { int y, m, d, iField, iDelta; const char *szExpected; } aCases[] = {
		{ 2018, 12, 15, SET_TIME_MONTH, +1, "2019 01 15" },
		{ 2018, 3, 1, SET_TIME_DAY, -1, "2018 02 28" },
		{ 2018, 1, 31, SET_TIME_DAY, +1, "2018 02 01" },
	};
	for( const auto &c: aCases )
	{
		ShowAt( c.y, c.m, c.d, 10, 0 );
		Select( c.iField );
		h.Press( PLAYER_1, c.iDelta < 0 ? MENU_BUTTON_LEFT : MENU_BUTTON_RIGHT );
		EXPECT_EQ( Shown().substr( 0, 10 ), c.szExpected ) << c.y << "-" << c.m << "-" << c.d;
	}
}

TEST_F( ClockScreen, StartOnSecondWritesTheShownTimeAndLeaves )
{
	ShowAt( 2018, 8, 29, 14, 5, 7 );
	Select( SET_TIME_MINUTE );
	h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	// Start moves on until "Second".
	h.Press( PLAYER_1, MENU_BUTTON_START );
	EXPECT_EQ( Screen()->GetSelection(), SET_TIME_SECOND );
	EXPECT_TRUE( m_Hooks.m_aSet.empty() );
	const std::string sShown = Shown();
	h.Press( PLAYER_1, MENU_BUTTON_START );
	ASSERT_EQ( m_Hooks.m_aSet.size(), 1u );
	const tm &t = m_Hooks.m_aSet[0];
	// The minute was raised from 05 to 06, and the hour is written as 14 though the screen shows
	// it in twelve-hour form. The seconds are taken from the screen just before the write.
	EXPECT_EQ( ssprintf( "%04d %02d %02d %d %02d %02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec ), "2018 08 29 14 06 " + sShown.substr( sShown.size() - 2 ) );
	// Once the write succeeds the edit is part of the clock, and keeping the offset would add it a
	// second time.
	EXPECT_EQ( Screen()->GetTimeOffset(), 0 );
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "ScreenAfterClock" );
}

TEST_F( ClockScreen, ARefusedWriteIsShownAndTheEditKept )
{
	m_Hooks.m_bFail = true;
	ShowAt( 2018, 8, 29, 14, 5 );
	h.Press( PLAYER_1, MENU_BUTTON_RIGHT ); // 2019
	Select( SET_TIME_SECOND );
	const int64_t iOffset = Screen()->GetTimeOffset();
	EXPECT_NE( iOffset, 0 );
	h.Press( PLAYER_1, MENU_BUTTON_START );
	EXPECT_EQ( m_Hooks.m_aSet.size(), 1u );
	EXPECT_EQ( SCREENMAN->GetCurrentSystemMessage(), "Couldn't set the system time (Operation not permitted)" );
	// The successful write above leaves within the same 120 frames, so still being here means that
	// no exit was started.
	h.Frames( 120 );
	ASSERT_EQ( h.Top(), "ScreenSetTime" );
	EXPECT_EQ( Screen()->GetSelection(), SET_TIME_SECOND );
	EXPECT_EQ( Screen()->GetTimeOffset(), iOffset );

	// Back leaves without writing.
	OperatorHarness::Tap( KB_ESC );
	h.Frames( 120 );
	EXPECT_EQ( h.Top(), "ScreenOptionsMenu" );
	EXPECT_EQ( m_Hooks.m_aSet.size(), 1u );
}

TEST_F( ClockScreen, TwelveHourFormAndTheCursorsEnds )
{
	ShowAt( 2018, 8, 29, 0, 30 );
	EXPECT_EQ( Shown(), "2018 08 29 12 am 30 00" );
	const int iSelection = Sounds( "ChangeSelection" ), iValue = Sounds( "ChangeValue" );
	h.Press( PLAYER_1, MENU_BUTTON_UP );
	EXPECT_EQ( Screen()->GetSelection(), SET_TIME_YEAR );
	EXPECT_EQ( Sounds( "ChangeSelection" ), iSelection );
	Select( SET_TIME_SECOND );
	// Six fields make five moves from year to second, each with one sound. Pressing beyond either
	// end is silent.
	EXPECT_EQ( Sounds( "ChangeSelection" ), iSelection + 5 );
	h.Press( PLAYER_1, MENU_BUTTON_DOWN );
	EXPECT_EQ( Sounds( "ChangeSelection" ), iSelection + 5 );

	// Left and Right held with Start: one field up, nothing written.
	Select( SET_TIME_HOUR );
	// The cursor stands on the seconds here, above which Select cannot go, so the way back up
	// needs its own loop.
	while( Screen()->GetSelection() > SET_TIME_HOUR )
		h.Press( PLAYER_1, MENU_BUTTON_UP );
	h.Press( PLAYER_1, MENU_BUTTON_RIGHT );
	EXPECT_EQ( Shown(), "2018 08 29 1 am 30 00" );
	EXPECT_EQ( Sounds( "ChangeValue" ), iValue + 1 );
	h.Hold( PLAYER_1, MENU_BUTTON_LEFT, true );
	h.Hold( PLAYER_1, MENU_BUTTON_RIGHT, true );
	h.Press( PLAYER_1, MENU_BUTTON_START );
	EXPECT_EQ( Screen()->GetSelection(), SET_TIME_DAY );
	EXPECT_TRUE( m_Hooks.m_aSet.empty() );
	h.Hold( PLAYER_1, MENU_BUTTON_LEFT, false );
	h.Hold( PLAYER_1, MENU_BUTTON_RIGHT, false );

	ShowAt( 2018, 8, 29, 12, 30 );
	EXPECT_EQ( Shown(), "2018 08 29 12 pm 30 00" );
}

namespace
{
// Passes another zone to the base constructor, which puts it in place before the screen is opened.
struct BerlinClockScreen: ClockScreen
{
	BerlinClockScreen(): ClockScreen( "Europe/Berlin" ) {}
};
}

// The edit crosses from summer into winter time: the hour stays.
TEST_F( BerlinClockScreen, MonthsAcrossDaylightSavingKeepTheHour )
{
	ShowAt( 2024, 7, 15, 12, 0 );
	Select( SET_TIME_MONTH );
	// July noon in Berlin is 10:00 UTC and January noon is 11:00 UTC. Going back by whole days
	// alone would show 11 am, so the edit has to work on the local calendar.
	for( int i = 0; i < 6; ++i )
		h.Press( PLAYER_1, MENU_BUTTON_LEFT );
	EXPECT_EQ( Shown(), "2024 01 15 12 pm 00 00" );
}
