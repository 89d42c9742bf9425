// Runs alone: the scripted peer answers in real time.
#include "NetScreensTestSupport.h"
#include "online/ScreenNetSelectMusic.h"
#include "songs/Song.h"
#include "charts/Steps.h"
#include "themes/ThemeManager.h"
#include <gtest/gtest.h>

namespace
{
// Moves the music wheel right until the song of that title is selected.
bool SelectTitle( NetScreensRun &r, const CStdString &sTitle )
{
	for( int i = 0; i < 40; ++i )
	{
		MusicWheel &w = r.h.TopAs<ScreenNetSelectMusic>()->GetWheel();
		if( w.GetSelectedType() == TYPE_SECTION && w.GetExpandedSectionName() != w.GetSelectedSection() )
		{
			w.Select();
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

	NetScreensRun::Modifier( KB_LSHIFT, true );
	r.Type( "1'a" );
	NetScreensRun::Modifier( KB_LSHIFT, false );
	EXPECT_EQ( "!\"A", p->GetTypedText() );
	r.Key( KB_BACK );
	EXPECT_EQ( "!\"", p->GetTypedText() );

	// Control jumps the wheel to a letter's section instead of typing.
	NetScreensRun::Modifier( KB_LCTRL, true );
	r.Type( "b" );
	NetScreensRun::Modifier( KB_LCTRL, false );
	r.Frames( 30 );
	EXPECT_EQ( "!\"", p->GetTypedText() );
	EXPECT_EQ( SORT_TITLE, GAMESTATE->m_SortOrder );
	EXPECT_EQ( "B", p->GetWheel().GetExpandedSectionName() );

	// A line stops where a frame is full.
	r.Type( std::string( 1100, 'x' ) );
	EXPECT_EQ( (size_t) ScreenNetSelectBase::MAX_CHAT_LENGTH, p->GetTypedText().size() );

	const std::string s = r.Done();
	EXPECT_TRUE( NetScreensRun::Has( s, "[7, \"hi\"]" ) ) << s;
	EXPECT_EQ( 1, NetScreensRun::Count( s, 7 ) ) << s;
	EXPECT_TRUE( NetScreensRun::Has( s, "[10, 1]" ) ) << s;
}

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
	r.Key( KB_ENTER, MenuInput( PLAYER_1, MENU_BUTTON_START ) );
	r.Frames( 120 );
	EXPECT_EQ( "SNext", r.h.Top() );
	ASSERT_NE( nullptr, GAMESTATE->m_pCurSong.Get() );
	EXPECT_EQ( "Bounce Step", GAMESTATE->m_pCurSong.Get()->GetDisplayMainTitle() );
	EXPECT_NE( nullptr, GAMESTATE->m_pCurSteps[PLAYER_1].Get() );
}

TEST( NetScreens, UserListColoursByStatusAndStaggersOddNames )
{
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
	for( int i = 0; i < 3; ++i )
	{
		const BitmapText &t = p->GetUserText( i );
		EXPECT_EQ( expect[i].szName, t.GetText() );
		EXPECT_FLOAT_EQ( fX + i * fDX, t.GetX() );
		EXPECT_FLOAT_EQ( fY + ( i % 2 ? fAY : 0 ), t.GetY() );
		EXPECT_EQ( THEME->GetMetricC( G, expect[i].szColor ), t.GetDiffuse() ) << i;
	}
	EXPECT_EQ( "Users1Color", ScreenNetSelectBase::UserColorMetric( -3 ) );
}

TEST( NetScreens, InputInTheFirstSecondIsIgnored )
{
	NetScreensRun r( "" );
	r.JoinSingle();
	r.Show( "ScreenNetSelectMusic", 2 );
	ScreenNetSelectMusic *p = r.h.TopAs<ScreenNetSelectMusic>();
	ASSERT_NE( nullptr, p );
	EXPECT_FALSE( p->AcceptsInput() );
	const int iBefore = p->GetWheel().GetCurrentIndex();
	r.Step( MENU_BUTTON_RIGHT );
	r.Frames( 10 );
	EXPECT_EQ( iBefore, p->GetWheel().GetCurrentIndex() );
	r.Frames( 60 );
	EXPECT_TRUE( p->AcceptsInput() );
}
