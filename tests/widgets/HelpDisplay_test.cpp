/*
 * Checks three readouts: a text that cycles through tips, its subclass that fills those tips from
 * the current song or a trail, and a display that shows one picture per memory card state. Time is
 * fed in by hand through Update, with the 3 s per tip set in the fixture's metrics. Lua calls
 * reach the same objects through globals, and the card state comes from a replaceable function.
 */
#include "core/global.h"
#include "MenuWidgetTestSupport.h"
#include "../themes/LuaTestSupport.h"
#include "songs/Song.h"
#include "songs/Trail.h"
#include "widgets/GenreDisplay.h"
#include "widgets/HelpDisplay.h"
#include "widgets/MemoryCardDisplay.h"
#include <gtest/gtest.h>

namespace
{
struct HelpDisplayTest: MenuWidgetFixture
{
	static std::string Shown( const HelpDisplay &h ) { return h.GetText(); }
	static void SetGlobal( const char *szName, Actor &a )
	{
		lua_State *L = LUA->Get();
		a.PushSelf( L );
		lua_setglobal( L, szName );
		LUA->Release( L );
	}
};

TEST_F( HelpDisplayTest, TipsCycleAndOnlyNewListsRestart )
{
	HelpDisplay h;
	h.Load( "HelpDisplay" );
	h.SetTips( { "A", "B", "C" } );
	EXPECT_EQ( Shown( h ), "A" );
	// Tips last 3 s: still A at 2.5, then a change at 3 and 6, and back to the first at 9.
	const struct { float fAt; const char *sz; } aSteps[] = { { 2.5f, "A" }, { 3.0f, "B" }, { 6.0f, "C" }, { 9.0f, "A" } };
	float fNow = 0;
	for( const auto &s: aSteps )
	{
		while( fNow < s.fAt )
		{
			h.Update( 0.5f );
			fNow += 0.5f;
		}
		EXPECT_EQ( Shown( h ), s.sz ) << s.fAt;
	}

	// The same lists leave the cycle alone; others start at their first.
	h.Update( 1.5f );
	// A has been up for 1.5 s here. The same lists keep that time, so 1.75 s more makes 3.25 and B
	// shows; a restart would still show A.
	h.SetTips( { "A", "B", "C" } );
	h.Update( 1.75f );
	EXPECT_EQ( Shown( h ), "B" );
	h.SetTips( { "X", "Y" } );
	EXPECT_EQ( Shown( h ), "X" );
	h.SetTips( {} );
	EXPECT_EQ( Shown( h ), "" );
	// An empty list has no next tip to step to, however long it runs.
	h.Update( 10 );
	EXPECT_EQ( Shown( h ), "" );

	// Hibernation is no tip time.
	h.SetTips( { "P", "Q" } );
	h.SetHibernate( 5 );
	h.Update( 4 );
	EXPECT_EQ( Shown( h ), "P" );
	h.Update( 1 ); // the hibernation ends here
	// If the update that ended the hibernation counted, 1 + 2.9 s would already show Q. Only 2.9 +
	// 0.2 s passes the 3 s.
	h.Update( 2.9f );
	EXPECT_EQ( Shown( h ), "P" );
	h.Update( 0.2f );
	EXPECT_EQ( Shown( h ), "Q" );
}

TEST_F( HelpDisplayTest, LuaSetsAndGetsTips )
{
	HelpDisplay h;
	h.Load( "HelpDisplay" );
	SetGlobal( "help", h );
	EXPECT_EQ( LuaEval( "help:settips({'a','b'}) return help:GetText()" ), "a" );
	// One list given to settips serves as both the tips and the alternates.
	EXPECT_EQ( LuaEval( "local t, alt = help:gettips() return table.concat(t, ',') .. '/' .. table.concat(alt, ',')" ), "a,b/a,b" );
	EXPECT_EQ( LuaEval( "help:settips({'c'}, {'z'}) local t, alt = help:gettips() return t[1] .. alt[1]" ), "cz" );
	// Lists of two lengths are the theme's error, not the engine's.
	EXPECT_NE( LuaEval( "help:settips({'a'}, {'x','y'})" ).find( "1 tips but 2 alternate tips" ), std::string::npos );
	// Arguments are numbered without the object before the colon, so the tips are #1 and the
	// alternates #2.
	EXPECT_NE( LuaEval( "help:settips('a')" ).find( "bad argument #1" ), std::string::npos );
	EXPECT_NE( LuaEval( "help:settips({'a'}, 5)" ).find( "bad argument #2" ), std::string::npos );
	EXPECT_EQ( LuaEval( "help:settext('plain') return help:GetText()" ), "plain" );
	EXPECT_EQ( h.GetText(), "plain" );
}

TEST_F( HelpDisplayTest, GenreFollowsSongAndCourse )
{
	GenreDisplay g;
	g.Load( "GenreDisplay" );
	Song song;
	song.m_sArtist = "Artist";
	song.m_sArtistTranslit = "Translit";
	// Setting the current song is enough: the display follows the change with no call or Update
	// from here.
	GAMESTATE->m_pCurSong.Set( &song );
	EXPECT_EQ( g.GetText(), "Artist" );
	std::vector<CStdString> asTips, asAlt;
	g.GetTips( asTips, asAlt );
	EXPECT_EQ( asAlt, std::vector<CStdString>( { "Translit" } ) );
	// Browsing a section clears the song: no artist, no stop.
	GAMESTATE->m_pCurSong.Set( nullptr );
	EXPECT_EQ( g.GetText(), "" );

	Song other;
	other.m_sArtist = "Other";
	Trail trail;
	TrailEntry e;
	e.m_pSong = &song;
	// The entry is copied into the trail, so e can be changed and pushed again: open, secret, then
	// open with another song.
	trail.m_vEntries.push_back( e );
	e.m_bSecret = true;
	trail.m_vEntries.push_back( e );
	e.m_bSecret = false;
	e.m_pSong = &other;
	trail.m_vEntries.push_back( e );
	g.SetFromTrail( &trail );
	g.GetTips( asTips, asAlt );
	EXPECT_EQ( asTips, std::vector<CStdString>( { "Artist", "???", "Other" } ) );
	// A secret entry hides the artist in both lists, and a song with no transliteration repeats
	// its plain artist so that the lists stay equally long.
	EXPECT_EQ( asAlt, std::vector<CStdString>( { "Translit", "???", "Other" } ) );
	g.Update( 3 );
	EXPECT_EQ( g.GetText(), "???" );
	// No style, no course: the course message empties the tips.
	GAMESTATE->m_pCurCourse.Set( nullptr );
	g.HandleMessage( "CurrentCourseChanged" );
	EXPECT_EQ( g.GetText(), "" );
}

TEST_F( HelpDisplayTest, ActorFilesMakeBothClasses )
{
	for( const char *szClass: { "HelpDisplay", "GenreDisplay" } )
	{
		auto p = MakeXml( ssprintf( "a/%s.xml", szClass ),
			ssprintf( "<BitmapText Class=\"%s\" Font=\"HelpDisplay text\" Text=\"x\"/>", szClass ) );
		HelpDisplay *pHelp = dynamic_cast<HelpDisplay *>( p.get() );
		ASSERT_NE( pHelp, nullptr ) << szClass;
		// The first cast succeeds for both classes, since GenreDisplay is a HelpDisplay; this one
		// tells them apart.
		EXPECT_EQ( dynamic_cast<GenreDisplay *>( pHelp ) != nullptr, std::string( szClass ) == "GenreDisplay" );
		EXPECT_EQ( pHelp->GetText(), "x" );
	}
}

MemoryCardState g_CardState = MEMORY_CARD_STATE_NONE;
// The display takes a plain function pointer, which cannot capture, so the state it reports is
// kept in a global.
MemoryCardState FakeCardState( PlayerNumber ) { return g_CardState; }

TEST_F( HelpDisplayTest, CardDisplayShowsOneStateAndLeavesItAlone )
{
	for( int p = 1; p <= 2; ++p )
		for( const char *st: { "ready", "checking", "late", "error", "removed", "none" } )
			WriteImage( ssprintf( "Themes/readouts/Graphics/MemoryCardDisplay %s p%d.png", st, p ), 8, 8 );
	MemoryCardDisplay::SetCardStateFn( &FakeCardState );
	MemoryCardDisplay d;
	d.Load( PLAYER_2 );
	// Lists the visible states in enum order, so one comparison catches both a missing sprite and
	// an extra one.
	auto Visible = [&] {
		std::vector<int> v;
		for( int s = 0; s < NUM_MEMORY_CARD_STATES; ++s )
			if( d.GetSprite( (MemoryCardState) s ).GetVisible() )
				v.push_back( s );
		return v;
	};
	// Nothing shows after Load alone; the first Update reads the state.
	EXPECT_EQ( Visible(), std::vector<int>() );
	EXPECT_NE( d.GetSprite( MEMORY_CARD_STATE_READY ).GetTexturePath().find( "ready p2" ), std::string::npos );
	g_CardState = MEMORY_CARD_STATE_CHECKING;
	d.Update( 0.1f );
	EXPECT_EQ( Visible(), std::vector<int>( { MEMORY_CARD_STATE_CHECKING } ) );

	// A theme tween on the shown sprite runs on while the state holds.
	Sprite &spr = const_cast<Sprite &>( d.GetSprite( MEMORY_CARD_STATE_CHECKING ) );
	spr.BeginTweening( 1 );
	spr.SetX( 100 );
	d.Update( 0.5f );
	// Half of the 1 s tween is left. Setting the sprite up again on each update could cut it
	// short.
	EXPECT_GT( spr.GetTweenTimeLeft(), 0.4f );
	g_CardState = MEMORY_CARD_STATE_READY;
	d.Update( 0.1f );
	EXPECT_EQ( Visible(), std::vector<int>( { MEMORY_CARD_STATE_READY } ) );
	// Other tests share this static function pointer, so it is put back.
	MemoryCardDisplay::SetCardStateFn( nullptr );
}
}
