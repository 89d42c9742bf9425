// Runs alone: the scripted peer answers in real time.
#include "NetScreensTestSupport.h"
#include "online/ScreenNetSelectMusic.h"
#include "online/ScreenNetRoom.h"
#include "input/InputMapper.h"
#include "widgets/RoomWheelData.h"
#include "songs/Song.h"
#include "charts/Steps.h"
#include "themes/ThemeManager.h"
#include <gtest/gtest.h>

namespace
{
// Moves the music wheel right until the song of that title is selected.
bool SelectTitle( NetScreensRun &r, const CStdString &sTitle )
{
	// One pass either opens a closed section or moves one place right, so both kinds of step count
	// toward the limit of 40. A title that is not on the wheel ends in false instead of an endless
	// loop.
	for( int i = 0; i < 40; ++i )
	{
		MusicWheel &w = r.h.TopAs<ScreenNetSelectMusic>()->GetWheel();
		// Songs are reached through an open section, so a closed header is selected first. A
		// header whose section is already expanded falls through and is stepped past; selecting it
		// again here would stop the search from moving on.
		if( w.GetSelectedType() == TYPE_SECTION && w.GetExpandedSectionName() != w.GetSelectedSection() )
		{
			w.Select();
			// The wheel gets 20 frames to act on the selection before the next pass reads its
			// state again.
			r.Frames( 20 );
			continue;
		}
		const Song *p = w.GetSelectedSong();
		if( p && p->GetDisplayMainTitle() == sTitle )
			return true;
		r.Step( MENU_BUTTON_RIGHT );
		r.Frames( 20 );
	}
	return false;
}
}

// Keys go straight to the screen and the typed line is read back after each stage. What really
// went out is judged at the end from the peer's transcript.
TEST( NetScreens, ChatTypesSendsAndShiftsLikeAUSKeyboard )
{
	NetScreensRun r( PeerHello() + PEER_WAIT );
	ASSERT_TRUE( NSMAN->IsConnected() );
	r.JoinSingle();
	r.Show( "ScreenNetSelectMusic" );
	ScreenNetSelectMusic *p = r.h.TopAs<ScreenNetSelectMusic>();
	ASSERT_NE( nullptr, p );

	r.Type( "hi" );
	EXPECT_EQ( "hi", p->GetTypedText() );
	r.Key( KB_ENTER );
	EXPECT_EQ( "", p->GetTypedText() );
	r.Key( KB_KP_ENTER ); // an empty line is not sent

	// Shift is set in the input filter, not sent to the screen as a key, so it has to be down
	// before the characters arrive and let go afterwards. With it held, 1, ' and a come out as !,
	// " and A.
	NetScreensRun::Modifier( KB_LSHIFT, true );
	r.Type( "1'a" );
	NetScreensRun::Modifier( KB_LSHIFT, false );
	EXPECT_EQ( "!\"A", p->GetTypedText() );
	// Backspace takes one character off the end: three characters become two, and those two stay
	// in the box for the checks that follow.
	r.Key( KB_BACK );
	EXPECT_EQ( "!\"", p->GetTypedText() );

	// Control jumps the wheel to a letter's section instead of typing.
	NetScreensRun::Modifier( KB_LCTRL, true );
	r.Type( "b" );
	NetScreensRun::Modifier( KB_LCTRL, false );
	r.Frames( 30 );
	// The b typed under control must leave the pending chat line alone. Its effect shows in the
	// sort order and the open section instead.
	EXPECT_EQ( "!\"", p->GetTypedText() );
	EXPECT_EQ( SORT_TITLE, GAMESTATE->m_SortOrder );
	EXPECT_EQ( "B", p->GetWheel().GetExpandedSectionName() );

	// A line stops where a frame is full.
	r.Type( std::string( 1100, 'x' ) );
	// Two characters were already in the box, so 1102 are offered in all. The surplus is dropped
	// and the line stays at exactly the limit.
	EXPECT_EQ( (size_t) ScreenNetSelectBase::MAX_CHAT_LENGTH, p->GetTypedText().size() );

	// The transcript is read after hanging up, because the peer is still waiting for frames until
	// then. Checks on sent frames therefore come last.
	const std::string s = r.Done();
	EXPECT_TRUE( NetScreensRun::Has( s, "[7, \"hi\"]" ) ) << s;
	// One chat frame in the whole test: the second Enter had an empty line, and the long line was
	// never entered.
	EXPECT_EQ( 1, NetScreensRun::Count( s, 7 ) ) << s;
	EXPECT_TRUE( NetScreensRun::Has( s, "[10, 1]" ) ) << s;
}

// Colour codes colour the history; the box keeps its last lines, the first
// of them in the colour a dropped line set.
TEST( NetScreens, ChatHistoryKeepsItsLastLinesInTheirColours )
{
	// Eleven lines are sent, a red one and then n1 to n10. With room for ten, "one" falls out of
	// the box but its colour has to carry over to n1.
	std::string sScript = PeerHello() + "send 135 nt:|c0FF0000one\n";
	for( int i = 1; i <= 10; ++i )
		sScript += "send 135 nt:n" + std::to_string( i ) + "\n";
	NetScreensRun r( sScript + PEER_WAIT );
	ASSERT_TRUE( NSMAN->IsConnected() );
	r.JoinSingle();
	r.Show( "ScreenNetSelectMusic" );
	ScreenNetSelectMusic *p = r.h.TopAs<ScreenNetSelectMusic>();
	ASSERT_NE( nullptr, p );
	// The wait watches the text held by the network manager, not the screen. The two frames after
	// it let the screen's own copy catch up before it is examined.
	ASSERT_TRUE( r.Until( [&] { return NSMAN->m_sChatText.find( "n10" ) != CStdString::npos; } ) );
	r.Frames( 2 );

	const ColorBitmapText &chat = p->GetChatOutput();
	ASSERT_EQ( 10u, chat.GetLines().size() );
	EXPECT_EQ( u"n1", chat.GetLines()[0].Left( 2 ) );
	EXPECT_EQ( u"n10", chat.GetLines()[9].Left( 3 ) );
	// Stops the test before the first run is indexed. That run has to start at character 0,
	// although the line that held the colour code is gone.
	ASSERT_FALSE( chat.GetColorRuns().empty() );
	EXPECT_EQ( 0, chat.GetColorRuns()[0].iStart );
	EXPECT_EQ( RageColor( 1, 0, 0, 1 ), chat.GetColorRuns()[0].c );
}

// The empty script means no peer and no "netip" preference, so the chat takes no text and Start
// needs no answer from a server.
TEST( NetScreens, OfflineTypesNothingAndStartPlaysAtOnce )
{
	NetScreensRun r( "" );
	r.JoinSingle();
	r.Show( "ScreenNetSelectMusic" );
	ScreenNetSelectMusic *p = r.h.TopAs<ScreenNetSelectMusic>();
	ASSERT_NE( nullptr, p );
	ASSERT_TRUE( SelectTitle( r, "Bounce Step" ) );
	// (A letter would jump the wheel: offline, letters pick sections.)
	r.Type( "1" );
	EXPECT_EQ( "", p->GetTypedText() );
	// Enter goes on to the framework: here it is the Start of a pad.
	LogCapture log;
	// The capture begins before this key, so the count below covers the screen changes that follow
	// it.
	r.Key( KB_ENTER, MenuInput( PLAYER_1, MENU_BUTTON_START ) );
	// Waits well past the moment of leaving, so that a second request for the next screen would
	// also be in the log.
	r.Frames( 120 );
	EXPECT_EQ( "SNext", r.h.Top() );
	// Set once: the next screen is not loaded twice.
	EXPECT_EQ( 1, log.Count( "SetNewScreen( SNext )" ) );
	ASSERT_NE( nullptr, GAMESTATE->m_pCurSong.Get() );
	EXPECT_EQ( "Bounce Step", GAMESTATE->m_pCurSong.Get()->GetDisplayMainTitle() );
	EXPECT_NE( nullptr, GAMESTATE->m_pCurSteps[PLAYER_1].Get() );
}

TEST( NetScreens, UserListColoursByStatusAndStaggersOddNames )
{
	// The list holds four status and name pairs: zed 0, ann 2, bob 1, cat 9. Status 0 is left out,
	// which is why three texts are awaited. The peer holds the list back until it has read the
	// client's command 11.
	NetScreensRun r( PeerHello() + "expect 11\nsend 137 u8:4 u8:4 u8:0 nt:zed u8:2 nt:ann u8:1 nt:bob u8:9 nt:cat\n" + PEER_WAIT );
	r.JoinSingle();
	r.Show( "ScreenNetSelectMusic" );
	ScreenNetSelectMusic *p = r.h.TopAs<ScreenNetSelectMusic>();
	ASSERT_NE( nullptr, p );
	ASSERT_TRUE( r.Until( [&] { return p->GetNumUserTexts() == 3; } ) );

	const CStdString G = "ScreenNetSelectMusic";
	const float fX = THEME->GetMetricF( G, "UsersX" ), fY = THEME->GetMetricF( G, "UsersY" );
	const float fDX = THEME->GetMetricF( G, "UsersDX" ), fAY = THEME->GetMetricF( G, "UsersAY" );
	const struct { const char *szName; const char *szColor; } expect[] = {
		{ "ann", "Users2Color" }, { "bob", "Users1Color" }, { "cat", "Users1Color" } };
	// Places are counted over the shown names, not the sent ones: ann is 0 although zed came
	// first. X grows by UsersDX per name, and odd places are shifted by UsersAY, so here just bob
	// is moved vertically. Status 9 has no colour of its own and uses that of status 1.
	for( int i = 0; i < 3; ++i )
	{
		const BitmapText &t = p->GetUserText( i );
		EXPECT_EQ( expect[i].szName, t.GetText() );
		EXPECT_FLOAT_EQ( fX + i * fDX, t.GetX() );
		EXPECT_FLOAT_EQ( fY + ( i % 2 ? fAY : 0 ), t.GetY() );
		EXPECT_EQ( THEME->GetMetricC( G, expect[i].szColor ), t.GetDiffuse() ) << i;
	}
	// A negative status must also give a metric name that exists, so it falls back like 9 does.
	EXPECT_EQ( "Users1Color", ScreenNetSelectBase::UserColorMetric( -3 ) );
}

TEST( NetScreens, InputInTheFirstSecondIsIgnored )
{
	NetScreensRun r( "" );
	r.JoinSingle();
	// Just 2 frames are run instead of the usual 90, so the screen is still in the period where it
	// refuses input.
	r.Show( "ScreenNetSelectMusic", 2 );
	ScreenNetSelectMusic *p = r.h.TopAs<ScreenNetSelectMusic>();
	ASSERT_NE( nullptr, p );
	EXPECT_FALSE( p->AcceptsInput() );
	const int iBefore = p->GetWheel().GetCurrentIndex();
	r.Step( MENU_BUTTON_RIGHT );
	r.Frames( 10 );
	EXPECT_EQ( iBefore, p->GetWheel().GetCurrentIndex() );
	// Together with the 2 and 10 frames before, at least 72 have passed by now, and the screen has
	// to accept input.
	r.Frames( 60 );
	EXPECT_TRUE( p->AcceptsInput() );
}

TEST( NetScreens, StartSendsTheChoiceAndServerModesZeroAndOneAnswer )
{
	// The three requests wait until the peer has read the player's own choice, command 8, so the
	// answers cannot get ahead of it. In the script, \s stands for a space inside a name.
	NetScreensRun r( PeerHello() + "expect 11\nexpect 8\n"
		"send 136 u8:0 nt:Missing nt:Nobody nt:\n"
		"send 136 u8:1 nt:neon\\sstride nt:trevalion\\sdemo\\sband nt:\n"
		"send 136 u8:1 nt:Missing nt:Nobody nt:\n" + PEER_WAIT );
	r.JoinSingle();
	r.Show( "ScreenNetSelectMusic" );
	ScreenNetSelectMusic *p = r.h.TopAs<ScreenNetSelectMusic>();
	ASSERT_NE( nullptr, p );
	ASSERT_TRUE( SelectTitle( r, "Bounce Step" ) );
	r.Step( MENU_BUTTON_START );
	// Connected, the choice waits for the server.
	ASSERT_TRUE( r.Until( [&] { const Song *s = p->GetWheel().GetSelectedSong(); return s && s->GetDisplayMainTitle() == "Neon Stride"; } ) );
	// Finding the song moves the wheel but must not start play, so the screen is looked at again
	// after another 30 frames.
	r.Frames( 30 );
	EXPECT_EQ( "ScreenNetSelectMusic", r.h.Top() );

	const std::string s = r.Done();
	// The second value tells the frames apart: 2 is the player's choice, 1 a song this machine
	// lacks, 0 one it has. The last repeats the names in the lower case the server used, though
	// the wheel found "Neon Stride".
	EXPECT_TRUE( NetScreensRun::Has( s, "[8, 2, \"Bounce Step\", \"Peer Band\", \"\"]" ) ) << s;
	EXPECT_TRUE( NetScreensRun::Has( s, "[8, 1, \"Missing\", \"Nobody\", \"\"]" ) ) << s;
	EXPECT_TRUE( NetScreensRun::Has( s, "[8, 0, \"neon stride\", \"trevalion demo band\", \"\"]" ) ) << s;
	// Four frames are the choice plus one answer for each of the three requests.
	EXPECT_EQ( 4, NetScreensRun::Count( s, 8 ) ) << s;
}

// Connected, Enter belongs to the chat; with control held it is the default
// key map's Start (P1's Enter).
TEST( NetScreens, ControlEnterIsStartWhileTheChatHasEnter )
{
	NetScreensRun r( PeerHello() + "expect 11\nexpect 8\n" + PEER_WAIT );
	r.JoinSingle();
	r.Show( "ScreenNetSelectMusic" );
	ScreenNetSelectMusic *p = r.h.TopAs<ScreenNetSelectMusic>();
	ASSERT_NE( nullptr, p );
	ASSERT_TRUE( SelectTitle( r, "Bounce Step" ) );
	GameInput gi;
	// The menu input is taken from the key map instead of being written out, and the asserts make
	// sure that Enter really is player 1's Start. Otherwise the two presses below would prove
	// nothing.
	ASSERT_TRUE( INPUTMAPPER->DeviceToGame( DeviceInput( DEVICE_KEYBOARD, KB_ENTER ), gi ) );
	const MenuInput mi = INPUTMAPPER->GameToMenu( gi );
	ASSERT_EQ( PLAYER_1, mi.player );
	ASSERT_EQ( MENU_BUTTON_START, mi.button );
	// The same key with the same menu input is sent twice, and the control key is the one
	// difference. This first press meets an empty chat line, so it sends neither a chat line nor a
	// choice.
	r.Key( KB_ENTER, mi );
	r.Frames( 30 );
	NetScreensRun::Modifier( KB_LCTRL, true );
	r.Key( KB_ENTER, mi );
	NetScreensRun::Modifier( KB_LCTRL, false );
	r.Frames( 30 );

	const std::string s = r.Done();
	EXPECT_EQ( 1, NetScreensRun::Count( s, 8 ) ) << s;
	EXPECT_TRUE( NetScreensRun::Has( s, "[8, 2, \"Bounce Step\", \"Peer Band\", \"\"]" ) ) << s;
	EXPECT_EQ( 0, NetScreensRun::Count( s, 7 ) ) << s;
}

TEST( NetScreens, ServerModeTwoStartsItsSongAndThreeTheWheels )
{
	struct Case { const char *szName, *szSend, *szTitle; };
	const Case cases[] = {
		// A song this machine lacks starts nothing; the one it has starts.
		{ "two", "send 136 u8:2 nt:Missing nt:Nobody nt:\nsend 136 u8:2 nt:Sunrise\\sWalk nt:Trevalion\\sDemo\\sBand nt:\n", "Sunrise Walk" },
		{ "three", "send 136 u8:3 nt: nt: nt:\n", "Bounce Step" },
	};
	for( const Case &c: cases )
	{
		SCOPED_TRACE( c.szName );
		// The peer waits for a chat line before it sends the start request. That lets the test put
		// the wheel on "Bounce Step" first and then set off the request by typing "go".
		NetScreensRun r( PeerHello() + "expect 7\n" + c.szSend + PEER_WAIT );
		r.JoinSingle();
		r.Show( "ScreenNetSelectMusic" );
		ASSERT_NE( nullptr, r.h.TopAs<ScreenNetSelectMusic>() );
		ASSERT_TRUE( SelectTitle( r, "Bounce Step" ) );
		r.Type( "go" );
		r.Key( KB_ENTER );
		ASSERT_TRUE( r.Until( [&] { return r.h.Top() == "SNext"; } ) );
		ASSERT_NE( nullptr, GAMESTATE->m_pCurSong.Get() );
		// In case "two" the song named by the server replaces the wheel's selection. In case
		// "three" the names are empty and the selected song is played.
		EXPECT_EQ( c.szTitle, GAMESTATE->m_pCurSong.Get()->GetDisplayMainTitle() );
		EXPECT_EQ( c.szTitle, GAMESTATE->m_pPreferredSong->GetDisplayMainTitle() );
		const Steps *pSteps = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
		ASSERT_NE( nullptr, pSteps );
		// The steps must fit the song that was started, not be left over from another, so they are
		// compared with the preferred difficulty.
		EXPECT_EQ( GAMESTATE->m_PreferredDifficulty[PLAYER_1].Get(), pSteps->GetDifficulty() );
		// Start was never pressed, and a start request is not answered with command 8 either, even
		// when the song is missing.
		EXPECT_EQ( 0, NetScreensRun::Count( r.Done(), 8 ) );
	}
}

TEST( NetScreens, DownStepsToTheNextDifficultyTheSongHasAndWraps )
{
	NetScreensRun r( "" );
	r.JoinSingle();
	// Set before the screen is shown, so that the screen opens on this difficulty and the two
	// steps below have a known starting point.
	GAMESTATE->m_PreferredDifficulty[PLAYER_1].Set( DIFFICULTY_BEGINNER );
	r.Show( "ScreenNetSelectMusic" );
	ScreenNetSelectMusic *p = r.h.TopAs<ScreenNetSelectMusic>();
	ASSERT_NE( nullptr, p );
	ASSERT_TRUE( SelectTitle( r, "Bounce Step" ) );
	r.Frames( 10 );
	EXPECT_EQ( DIFFICULTY_BEGINNER, p->GetChosenDifficulty( PLAYER_1 ) );
	// The first Down goes from Beginner straight to Hard, passing over the difficulties the song
	// lacks; the second wraps back to Beginner. The choice, the preference and the current steps
	// have to change together each time.
	const Difficulty expect[] = { DIFFICULTY_HARD, DIFFICULTY_BEGINNER };
	for( Difficulty d: expect )
	{
		r.Step( MENU_BUTTON_DOWN );
		EXPECT_EQ( d, p->GetChosenDifficulty( PLAYER_1 ) );
		EXPECT_EQ( d, GAMESTATE->m_PreferredDifficulty[PLAYER_1].Get() );
		ASSERT_NE( nullptr, GAMESTATE->m_pCurSteps[PLAYER_1].Get() );
		EXPECT_EQ( d, GAMESTATE->m_pCurSteps[PLAYER_1].Get()->GetDifficulty() );
	}
}

TEST( NetScreens, UpOpensThePlayerOptionsAndComingBackReportsThem )
{
	NetScreensRun r( PeerHello() + PEER_WAIT );
	r.JoinSingle();
	r.Show( "ScreenNetSelectMusic" );
	ASSERT_NE( nullptr, r.h.TopAs<ScreenNetSelectMusic>() );
	r.Step( MENU_BUTTON_UP );
	r.Frames( 30 );
	EXPECT_EQ( "ScreenPlayerOptions", r.h.Top() );
	EXPECT_TRUE( GAMESTATE->m_bEditing );
	// Popping the options screen with its message stands in for the player leaving it, and the
	// music screen must react to that message.
	SCREENMAN->PopTopScreen( ScreenMessageHelpers::ToScreenMessage( "SM_BackFromPlayerOptions" ) );
	r.Frames( 30 );
	EXPECT_EQ( "ScreenNetSelectMusic", r.h.Top() );
	EXPECT_FALSE( GAMESTATE->m_bEditing );
	const std::string s = r.Done();
	EXPECT_TRUE( NetScreensRun::Has( s, "[10, 3]" ) ) << s;
	// Command 11 is expected twice, for the first showing and for the return from the options.
	EXPECT_EQ( 2, NetScreensRun::Count( s, 11 ) ) << s;
	// The search for [10, 1] runs from the end because that frame is also sent when the screen
	// first appears. The last one has to come after [10, 3].
	EXPECT_LT( s.find( "got [10, 3]" ), s.rfind( "got [10, 1]" ) ) << s;
}

namespace
{
// The service's room list: rooms a (state 0) and b (state 5).
const char *const ROOMS_AB = "send 140 u8:1 u8:1 u8:2 nt:a nt:A nt:b nt:B u8:0 u8:5\n";

// Joins the player and shows the room screen. Callers assert that the result is not null before
// they use it.
ScreenNetRoom *ShowRooms( NetScreensRun &r )
{
	r.JoinSingle();
	r.Show( "ScreenNetRoom" );
	return r.h.TopAs<ScreenNetRoom>();
}
// The service packet as netpeer.py prints it: hex of the sub-packet.
std::string Service( const std::string &sBytes )
{
	std::string s = "[12, \"";
	// The unsigned type keeps bytes from 0x80 up at two digits; a negative char would print as
	// eight. The bytes 1, 1, 'b', 0 become "01016200".
	for( unsigned char c: sBytes )
		s += ssprintf( "%02x", c );
	return s + "\"]";
}
}

TEST( NetScreens, RoomListFillsTheWheelBehindCreateRoom )
{
	NetScreensRun r( PeerHello() + "expect 10\n" + ROOMS_AB + "expect 7\nsend 140 u8:1 u8:1 u8:0\n" + PEER_WAIT );
	ScreenNetRoom *p = ShowRooms( r );
	ASSERT_NE( nullptr, p );
	RoomWheel &w = p->GetWheel();
	// The item count covers the rooms alone. "Create Room" is item 0 and is not counted, so room i
	// is found at i + 1.
	ASSERT_TRUE( r.Until( [&] { return w.GetNumItems() == 2; } ) );
	const RageColor open = THEME->GetMetricC( "ScreenNetRoom", "OpenRoomColor" );
	EXPECT_EQ( "Create Room", w.GetItem( 0 )->m_sText );
	const char *const szNames[] = { "a", "b" };
	for( int i = 0; i < 2; ++i )
	{
		const RoomWheelData *pData = static_cast<const RoomWheelData *>( w.GetItem( i + 1 ) );
		EXPECT_EQ( szNames[i], pData->m_sText );
		EXPECT_EQ( CStdString( szNames[i] ).ToUpper(), pData->m_sDesc );
		EXPECT_EQ( open, pData->m_color ) << i; // state 5 draws as open
	}

	r.Type( "go" );
	r.Key( KB_ENTER );
	// The second list has no rooms and arrives after the chat line. The count falls to 0 while
	// item 0 stays, and the selection must return to it.
	ASSERT_TRUE( r.Until( [&] { return w.GetNumItems() == 0; } ) );
	EXPECT_EQ( "Create Room", w.GetItem( 0 )->m_sText );
	EXPECT_EQ( 0, p->GetSelectedRoom() );
	EXPECT_TRUE( p->GetRooms().empty() );
}

TEST( NetScreens, RoomsAreEnteredAndCreatedAndCancellingSendsNothing )
{
	NetScreensRun r( PeerHello() + "expect 10\n" + ROOMS_AB + PEER_WAIT );
	ScreenNetRoom *p = ShowRooms( r );
	ASSERT_NE( nullptr, p );
	ASSERT_TRUE( r.Until( [&] { return p->GetWheel().GetNumItems() == 2; } ) );

	// Two steps right lead from "Create Room" past a to b, and the two steps left further down
	// lead back.
	r.Step( MENU_BUTTON_RIGHT );
	r.Step( MENU_BUTTON_RIGHT );
	r.Frames( 30 );
	r.Step( MENU_BUTTON_START ); // on b
	r.Frames( 10 );
	r.Step( MENU_BUTTON_LEFT );
	r.Step( MENU_BUTTON_LEFT );
	r.Frames( 30 );

	// "Create Room": a name, then a description; Escape cancels either.
	auto Entry = [&]( const std::string &sTyped, bool bCancel ) {
		r.Frames( 40 );
		ASSERT_EQ( "ScreenTextEntry", r.h.Top() );
		r.Type( sTyped );
		r.Key( bCancel ? KB_ESC : KB_ENTER );
		r.Frames( 60 );
	};
	r.Step( MENU_BUTTON_START );
	// Three attempts follow: cancelled at the name, cancelled at the description, and completed.
	// Just the last may reach the server.
	Entry( "nope", true );
	EXPECT_EQ( "ScreenNetRoom", r.h.Top() );
	r.Step( MENU_BUTTON_START );
	Entry( "nope", false );
	Entry( "never", true );
	EXPECT_EQ( "ScreenNetRoom", r.h.Top() );
	r.Step( MENU_BUTTON_START );
	Entry( "mine", false );
	Entry( "fun", false );
	r.Frames( 10 );

	// Escape backs out at once (a pad's Back may have to be held).
	r.Key( KB_ESC, MenuInput( PLAYER_1, MENU_BUTTON_BACK ) );
	ASSERT_TRUE( r.Until( [&] { return r.h.Top() == "SPrev"; } ) );
	const std::string s = r.Done();
	// The literal is split before the b because a hex escape would otherwise take it in as another
	// digit. The length 3 leaves out the literal's own terminator, and the zero that ends the name
	// is added by hand.
	EXPECT_TRUE( NetScreensRun::Has( s, Service( std::string( "\x01\x01" "b", 3 ) + '\0' ) ) ) << s;
	EXPECT_TRUE( NetScreensRun::Has( s, Service( std::string( "\x02\x01" "mine", 6 ) + '\0' + "fun" + '\0' ) ) ) << s;
	// One packet enters b and one creates "mine"; the two cancelled attempts add none.
	EXPECT_EQ( 2, NetScreensRun::Count( s, 12 ) ) << s;
	EXPECT_TRUE( NetScreensRun::Has( s, "[10, 7]" ) ) << s;
	EXPECT_TRUE( NetScreensRun::Has( s, "[10, 6]" ) ) << s;
}

TEST( NetScreens, RoomTitleShowsAndBeingInARoomGoesToTheMusic )
{
	// Both packets carry a title, a description and an in-room flag ahead of the rooms. The flag
	// is 0 in the first and 1 in the second, which is held back until the chat line.
	NetScreensRun r( PeerHello() + "expect 10\nsend 140 u8:1 u8:0 nt:Lobby nt:Welcome u8:0 u8:1 nt:a nt:A u8:2\n"
		"expect 7\nsend 140 u8:1 u8:0 nt:Room\\s1 nt:Hi u8:1 u8:0\n" + PEER_WAIT );
	ScreenNetRoom *p = ShowRooms( r );
	ASSERT_NE( nullptr, p );
	ASSERT_TRUE( r.Until( [&] { return p->GetWheel().GetNumItems() == 1; } ) );
	EXPECT_EQ( "Lobby\nWelcome", p->GetTitle().GetText() );
	// Room state 2 has its own colour, unlike 0 and 5 in the list test, which both draw as open.
	EXPECT_EQ( THEME->GetMetricC( "ScreenNetRoom", "InGameRoomColor" ), p->GetWheel().GetItem( 1 )->m_color );
	EXPECT_EQ( "ScreenNetRoom", r.h.Top() );
	r.Type( "go" );
	r.Key( KB_ENTER );
	// The flag of 1 alone moves the client on; no room was selected here.
	ASSERT_TRUE( r.Until( [&] { return r.h.Top() == "SMusic"; } ) );
}

TEST( NetScreens, ConnectedMachinesBranchToTheOnlineScreens )
{
	struct Case { bool bConnected; const char *szAfterStyle, *szAfterGameplay; };
	const Case cases[] = { { true, "ScreenNetSelectMusic", "ScreenNetEvaluation" }, { false, "ScreenSelectMusic", "ScreenEvaluationStage" } };
	for( const Case &c: cases )
	{
		SCOPED_TRACE( c.bConnected );
		// The screens the branches lead to only record that they were reached.
		NetScreensRun r( c.bConnected ? PeerHello() + PEER_WAIT : std::string(),
			{ "ScreenNetEvaluation::Class=ScreenRecording", "ScreenEvaluationStage::Class=ScreenRecording" } );
		r.JoinSingle();
		// The same metric is read in both cases, so its value has to follow the connection and
		// cannot be a fixed name.
		EXPECT_EQ( c.szAfterStyle, THEME->GetMetric( "ScreenSelectStyle", "NextScreen1" ) );
		// This screen only branches: after 30 frames the top screen is already the one it chose.
		r.Show( "ScreenAfterGameplay", 30 );
		EXPECT_EQ( c.szAfterGameplay, r.h.Top() );
		if( c.bConnected )
		{
			const std::string s = r.Done();
			EXPECT_EQ( 1, NetScreensRun::Count( s, 6 ) ) << s; // the style, reported once
		}
	}
}

TEST( NetScreens, MusicScreenGoesBackToTheRoomsUnlessTheTitleSaysInARoom )
{
	// Both packets bear the same title and differ in the flag. The first is sent once the peer has
	// read command 11, the second after the chat line.
	NetScreensRun r( PeerHello() + "expect 11\nsend 140 u8:1 u8:0 nt:Room nt:x u8:1\n"
		"expect 7\nsend 140 u8:1 u8:0 nt:Room nt:x u8:2\n" + PEER_WAIT );
	r.JoinSingle();
	r.Show( "ScreenNetSelectMusic" );
	r.Frames( 30 );
	EXPECT_EQ( "ScreenNetSelectMusic", r.h.Top() ); // in-room flag 1: stays
	r.Type( "go" );
	r.Key( KB_ENTER );
	// Flag 2 sends the client to the screen named by "RoomSelectScreen".
	EXPECT_TRUE( r.Until( [&] { return r.h.Top() == "SRooms"; } ) );
}

// Back leaves for "PrevScreen", which is loaded once.
TEST( NetScreens, BackGoesToThePreviousScreenOnce )
{
	NetScreensRun r( "" );
	r.JoinSingle();
	r.Show( "ScreenNetSelectMusic" );
	// Opened after the music screen is up, so that the log holds just what leaving it causes.
	LogCapture log;
	r.Key( KB_ESC, MenuInput( PLAYER_1, MENU_BUTTON_BACK ) );
	EXPECT_TRUE( r.Until( [&] { return r.h.Top() == "SPrev"; } ) );
	// A second load could come after the screen has changed, so 30 more frames pass before
	// counting.
	r.Frames( 30 );
	EXPECT_EQ( 1, log.Count( "SetNewScreen( SPrev )" ) );
}
