#include "core/global.h"
#include "OptionRowTestSupport.h"
#include "charts/GameManager.h"
#include "../themes/LuaTestSupport.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "themes/MessageManager.h"
#include "widgets/OptionIconRow.h"
#include "widgets/OptionsCursor.h"
#include <gtest/gtest.h>

namespace
{
// Offers fixed choices; records the flags it is given and selects iImport
// for every player on import.
struct FakeHandler: OptionRowHandler
{
	std::vector<CStdString> m_vsReload;
	int m_iImport = -1;
	mutable std::vector<bool> m_vbImported, m_vbExported[NUM_PLAYERS];
	void Load( OptionRowDefinition &, CStdString ) override {}
	void Reload( OptionRowDefinition &def ) override { def.choices = m_vsReload; }
	void ImportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
		std::vector<bool> vbSelectedOut[NUM_PLAYERS] ) const override
	{
		m_vbImported = vbSelectedOut[vpns[0]];
		for( PlayerNumber pn: vpns )
			if( m_iImport >= 0 )
				vbSelectedOut[pn][m_iImport] = true;
	}
	int ExportOption( const OptionRowDefinition &, const std::vector<PlayerNumber> &vpns,
		const std::vector<bool> vbSelected[NUM_PLAYERS] ) const override
	{
		for( PlayerNumber pn: vpns )
			m_vbExported[pn] = vbSelected[pn];
		return 2;
	}
};

struct OptionRowTest: OptionRowFixture
{
	static float X( const Actor &a ) { return Dest( a ).pos.x; }
};

// Three short choices fit between x 0 and 100 (18 + 10 + 18 + 10 + 18: a
// glyph advances 9 pixels) and
// sit side by side with an underline each; a fourth long one does not.
TEST_F( OptionRowTest, ItemsFitSideBySideOrOneInRow )
{
	auto pRow = MakeRow( Def( "R", { "ab", "cd", "ef" } ) );
	EXPECT_EQ( pRow->GetRowDef().layoutType, LAYOUT_SHOW_ALL_IN_ROW );
	ASSERT_EQ( pRow->GetNumTextItems(), 3 );
	EXPECT_EQ( X( pRow->GetTextItem( 0 ) ), 9 );
	EXPECT_EQ( X( pRow->GetTextItem( 2 ) ), 65 );
	EXPECT_EQ( pRow->GetNumUnderlines( PLAYER_2 ), 3 );
	int w, x, y;
	pRow->SetRowY( 40.5f );
	pRow->GetWidthXY( PLAYER_1, 1, w, x, y );
	EXPECT_EQ( std::vector<int>( { w, x, y } ), std::vector<int>( { 18, 37, 41 } ) );
	EXPECT_DEATH( pRow->GetTextItemForRow( PLAYER_1, 3 ), "3 < 3" );

	pRow = MakeRow( Def( "R", { "ab", "cd", "ef", "abcdefgh" } ) );
	EXPECT_EQ( pRow->GetRowDef().layoutType, LAYOUT_SHOW_ONE_IN_ROW );
	ASSERT_EQ( pRow->GetNumTextItems(), 2 );
	EXPECT_EQ( X( pRow->GetTextItem( 0 ) ), -50 );
	EXPECT_EQ( X( pRow->GetTextItem( 1 ) ), 50 );
	EXPECT_EQ( &pRow->GetTextItemForRow( PLAYER_2, 0 ), &pRow->GetTextItem( 1 ) );

	// A shared row shows one item at the shared place, even for two players.
	pRow = MakeRow( Def( "R", { "a", "b" }, SELECT_ONE, true, LAYOUT_SHOW_ONE_IN_ROW ) );
	ASSERT_EQ( pRow->GetNumTextItems(), 1 );
	EXPECT_EQ( X( pRow->GetTextItem( 0 ) ), 0 );
	EXPECT_EQ( &pRow->GetTextItemForRow( PLAYER_2, 0 ), &pRow->GetTextItem( 0 ) );
	EXPECT_EQ( pRow->GetNumUnderlines( PLAYER_2 ), 1 );
}

// The handler sees its own choices, without "NextRow"; the row keeps the
// extra item at the front, false, with the focus on it.
TEST_F( OptionRowTest, NextRowIsHiddenFromTheHandler )
{
	FakeHandler hand;
	hand.m_iImport = 1;
	auto pRow = MakeRow( Def( "R", { "a", "b" } ), &hand, true );
	EXPECT_EQ( hand.m_vbImported.size(), 2u );
	EXPECT_EQ( pRow->GetRowDef().choices, std::vector<CStdString>( { "NextRow", "a", "b" } ) );
	EXPECT_EQ( pRow->GetSelectedFlags( PLAYER_1 ), std::vector<bool>( { false, false, true } ) );
	EXPECT_EQ( pRow->GetChoiceInRowWithFocus( PLAYER_2 ), 0 );
	EXPECT_EQ( pRow->GetTextItem( 0 ).GetText(), "Next" );
	const bool bFocus[NUM_PLAYERS] = { true, true };
	EXPECT_EQ( pRow->ExportOptions( m_vBoth, bFocus ), 2 );
	EXPECT_EQ( hand.m_vbExported[PLAYER_1], std::vector<bool>( { false, true } ) );

	// A handler that selects nothing in a one-of row gets its first choice.
	FakeHandler none;
	pRow = MakeRow( Def( "R", { "a", "b" } ), &none );
	EXPECT_EQ( pRow->GetSelectedFlags( PLAYER_2 ), std::vector<bool>( { true, false } ) );
	EXPECT_EQ( pRow->GetFirstSelection( PLAYER_2, false ), 0 );
}

// A SelectNone row exports the choice under the cursor of a player who is
// on the row, and holds no flag afterwards; behind "NextRow" the focus
// counts one less, and on "NextRow" itself nothing is pressed.
TEST_F( OptionRowTest, SelectNoneExportsTheChoiceUnderTheCursor )
{
	FakeHandler hand;
	auto pRow = MakeRow( Def( "R", { "a", "b", "c" }, SELECT_NONE ), &hand );
	pRow->SetChoiceInRowWithFocus( PLAYER_1, 2 );
	pRow->SetChoiceInRowWithFocus( PLAYER_2, 1 );
	const bool bFocus[NUM_PLAYERS] = { true, false };
	pRow->ExportOptions( m_vBoth, bFocus );
	EXPECT_EQ( hand.m_vbExported[PLAYER_1], std::vector<bool>( { false, false, true } ) );
	EXPECT_EQ( hand.m_vbExported[PLAYER_2], std::vector<bool>( 3, false ) );
	EXPECT_EQ( pRow->GetSelectedFlags( PLAYER_1 ), std::vector<bool>( 3, false ) );
	EXPECT_EQ( pRow->GetFirstSelection( PLAYER_1, true ), -1 );
	EXPECT_DEATH( pRow->GetFirstSelection( PLAYER_1, false ), "bAllowFail" );

	pRow = MakeRow( Def( "R", { "a", "b" }, SELECT_NONE ), &hand, true );
	const bool bBoth[NUM_PLAYERS] = { true, true };
	pRow->SetChoiceInRowWithFocus( PLAYER_1, 2 );
	pRow->SetChoiceInRowWithFocus( PLAYER_2, 0 );
	pRow->ExportOptions( m_vBoth, bBoth );
	EXPECT_EQ( hand.m_vbExported[PLAYER_1], std::vector<bool>( { false, true } ) );
	EXPECT_EQ( hand.m_vbExported[PLAYER_2], std::vector<bool>( 2, false ) );
	EXPECT_EQ( pRow->GetSelectedFlags( PLAYER_1 ), std::vector<bool>( 3, false ) );
}

// A reload to a shorter list that loses the selected choice selects the
// first; a SelectNone row keeps its focus within the choices; the items
// follow the new list.
TEST_F( OptionRowTest, ReloadKeepsFlagsAndMendsALostSelection )
{
	FakeHandler hand;
	hand.m_iImport = 2;
	auto pRow = MakeRow( Def( "R", { "a", "b", "c" } ), &hand );
	hand.m_vsReload = { "a", "b" };
	pRow->Reload();
	EXPECT_EQ( pRow->GetSelectedFlags( PLAYER_1 ), std::vector<bool>( { true, false } ) );
	EXPECT_EQ( pRow->GetChoiceInRowWithFocus( PLAYER_1 ), 0 );
	EXPECT_EQ( pRow->GetNumTextItems(), 2 );

	hand.m_iImport = -1;
	pRow = MakeRow( Def( "R", { "a", "b", "c" }, SELECT_NONE ), &hand );
	pRow->SetChoiceInRowWithFocus( PLAYER_2, 2 );
	hand.m_vsReload = { "a" };
	pRow->Reload();
	EXPECT_EQ( pRow->GetChoiceInRowWithFocus( PLAYER_2 ), 0 );
	EXPECT_EQ( pRow->GetSelectedFlags( PLAYER_2 ), std::vector<bool>( 1, false ) );
}

// A Lua row reloads on either of its messages, and a reload changes only
// which players may use it.
TEST_F( OptionRowTest, LuaRowReloadsOnItsMessages )
{
	OptionRowDefinition def;
	auto pHand = MakeHandler( "lua,{Name='L';LayoutType='ShowAllInRow';SelectType='SelectOne';Choices={'a';'b'};"
		"ReloadRowMessages={'A';'B'};EnabledForPlayers=LuaEnabled or {0;1};"
		"LoadSelections=function(...) ({...})[2][1]=true end;SaveSelections=function() end}", def );
	auto pRow = MakeRow( def, pHand.get() );
	EXPECT_EQ( pRow->GetRowDef().enabledForPlayers.size(), 2u );
	LuaEval( "LuaEnabled = {1}" );
	MESSAGEMAN->Broadcast( "B" );
	EXPECT_EQ( pRow->GetRowDef().enabledForPlayers, std::set<PlayerNumber>( { PLAYER_2 } ) );
	EXPECT_EQ( pRow->GetRowDef().choices, std::vector<CStdString>( { "a", "b" } ) );
	LuaEval( "LuaEnabled = {0}" );
	MESSAGEMAN->Broadcast( "A" );
	EXPECT_EQ( pRow->GetRowDef().enabledForPlayers, std::set<PlayerNumber>( { PLAYER_1 } ) );
	// Detached, the row no longer answers.
	pRow->DetachHandler();
	LuaEval( "LuaEnabled = nil" );
	MESSAGEMAN->Broadcast( "A" );
	EXPECT_EQ( pRow->GetRowDef().enabledForPlayers.size(), 1u );
	pRow->Clear();
	EXPECT_EQ( pRow->GetNumTextItems(), 0 );
}

// A theme's list reloads on its messages and reads its entries again: once
// player 2 joins, the one-player style is no longer playable.
TEST_F( OptionRowTest, ThemeListReloadsItsEntries )
{
	SetMetrics( "[ScreenOptionsMaster]\nJ=2;reloadrowmessages,SideJoinedP2\nJDefault=\n"
		"J,1=name,One;style,single\nJ,2=name,Two;style,versus\n" );
	GAMESTATE->m_pCurGame = GameManager::StringToGame( "dance" );
	GAMESTATE->m_bSideIsJoined[PLAYER_2] = false;
	OptionRowDefinition def;
	auto pHand = MakeHandler( "list,J", def );
	ASSERT_FALSE( def.choices.empty() );
	EXPECT_EQ( def.choices[0], "One" );
	auto pRow = MakeRow( def, pHand.get() );
	GAMESTATE->JoinPlayer( PLAYER_2 );
	EXPECT_EQ( pRow->GetRowDef().choices, std::vector<CStdString>( { "Two" } ) );
	pRow->DetachHandler();
}

TEST_F( OptionRowTest, SpeedTitleShowsTheTempo )
{
	Song song;
	song.m_DisplayBpmKind = DISPLAY_BPM_SPECIFIED;
	GAMESTATE->m_pCurSong.Set( &song );
	const struct { float fMin, fMax; const char *szTitle; } cases[] = {
		{ 150, 150, "Speed (150)" },
		{ 120, 180, "Speed (120-180)" },
		{ -1, -1, "Speed (???)" },
	};
	for( const auto &c: cases )
	{
		song.m_fSpecifiedBpmMin = c.fMin;
		song.m_fSpecifiedBpmMax = c.fMax;
		auto pRow = MakeRow( Def( "Speed", { "x1" } ) );
		EXPECT_EQ( pRow->GetRowTitle(), c.szTitle );
		EXPECT_EQ( pRow->GetTitleText().GetText(), c.szTitle );
	}
	EXPECT_EQ( MakeRow( Def( "Other", { "x1" } ) )->GetRowTitle(), "Other" );

	// A course without a chosen trail tells no tempo.
	GAMESTATE->m_pCurSong.Set( nullptr );
	Course course;
	GAMESTATE->m_pCurCourse.Set( &course );
	EXPECT_EQ( MakeRow( Def( "Speed", { "x1" } ) )->GetRowTitle(), "Speed" );
	GAMESTATE->m_pCurCourse.Set( nullptr );
}

// The exit item pulses only while every human player is on the row.
TEST_F( OptionRowTest, ExitRowPulsesWhileEveryoneIsOnIt )
{
	OptionRow row;
	row.LoadMetrics( "TestRow" );
	row.LoadExit();
	ASSERT_EQ( row.GetNumTextItems(), 1 );
	EXPECT_EQ( row.GetTextItem( 0 ).GetText(), "Exit" );
	const bool bOne[NUM_PLAYERS] = { true, false }, bBoth[NUM_PLAYERS] = { true, true };
	row.SetRowHasFocus( bOne );
	row.UpdateEnabledDisabled();
	EXPECT_EQ( row.GetTextItem( 0 ).GetEffect(), no_effect );
	row.SetRowHasFocus( bBoth );
	row.UpdateEnabledDisabled();
	EXPECT_EQ( row.GetTextItem( 0 ).GetEffect(), diffuse_shift );
	GAMESTATE->m_bSideIsJoined[PLAYER_2] = false;
	row.SetRowHasFocus( bOne );
	row.UpdateEnabledDisabled();
	EXPECT_EQ( row.GetTextItem( 0 ).GetEffect(), diffuse_shift );
}

// Colours: the focused player's item is selected, the other's plain, and a
// disabled row's title dims; an underline shows only under a set flag.
TEST_F( OptionRowTest, ColoursAndUnderlines )
{
	OptionRowDefinition def = Def( "R", { "a", "b" }, SELECT_ONE, false, LAYOUT_SHOW_ONE_IN_ROW );
	def.enabledForPlayers = { PLAYER_1 };
	FakeHandler hand;
	hand.m_iImport = 1;
	auto pRow = MakeRow( def, &hand );
	const bool bFocus[NUM_PLAYERS] = { true, false };
	pRow->SetRowHasFocus( bFocus );
	pRow->UpdateEnabledDisabled();
	EXPECT_EQ( Dest( pRow->GetTextItem( 0 ) ).diffuse[0], RageColor( 1, 1, 1, 1 ) );
	EXPECT_EQ( Dest( pRow->GetTextItem( 1 ) ).diffuse[0], RageColor( 0.25f, 0.25f, 0.25f, 1 ) );
	EXPECT_EQ( pRow->GetTextItem( 1 ).GetText(), "b" );

	pRow = MakeRow( Def( "R", { "a", "b", "c" }, SELECT_MULTIPLE ), &hand );
	pRow->SetSelected( PLAYER_1, 2, true );
	pRow->PositionUnderlines( PLAYER_1 );
	EXPECT_EQ( Dest( pRow->GetUnderline( PLAYER_1, 1 ) ).diffuse[0].a, 1 );
	EXPECT_EQ( Dest( pRow->GetUnderline( PLAYER_1, 0 ) ).diffuse[0].a, 0 );
	pRow->SetRowHidden( true );
	pRow->PositionIcons();
	EXPECT_EQ( Dest( pRow->GetOptionIcon( PLAYER_2 ) ).diffuse[0].a, 0 );
	EXPECT_EQ( Dest( pRow->GetOptionIcon( PLAYER_2 ) ).pos.x, 250 );
}

// An odd width is widened to even: the middle spans it, the ends sit
// outside it.
TEST_F( OptionRowTest, CursorBarWidth )
{
	OptionsCursor c;
	c.Load( "TestRow", OptionsCursor::cursor );
	c.Set( PLAYER_2 );
	EXPECT_EQ( c.GetLeft().GetState(), 3 );
	EXPECT_EQ( c.GetRight().GetState(), 5 );
	for( int w: { 31, 32 } )
	{
		c.SetBarWidth( w );
		EXPECT_EQ( Dest( c.GetMiddle() ).scale.x, 2 ) << w;
		EXPECT_EQ( Dest( c.GetLeft() ).pos.x, -24 ) << w;
		EXPECT_EQ( Dest( c.GetRight() ).pos.x, 24 ) << w;
	}
	EXPECT_DEATH( c.Set( PLAYER_INVALID ), "'0'" );
	EXPECT_DEATH( c.Load( "TestRow", OptionsCursor::cursor ), "m_SubActors.empty" );
}

TEST( OptionIconRow, PreferredPlaces )
{
	const struct { const char *szMods; std::vector<CStdString> places; } cases[] = {
		{ "1.5x, Hidden, Sudden, Reverse", { "1.5x", "", "Hidden", "Sudden", "", "Reverse", "" } },
		{ "Boost, MyNoteSkin", { "Boost", "MyNoteSkin", "", "", "", "", "" } },
		{ "Distant, Hallway, x", { "x", "", "", "", "", "", "Distant" } },
	};
	for( const auto &c: cases )
		EXPECT_EQ( OptionIconRow::PlaceModifiers( c.szMods ), c.places ) << c.szMods;
}

// A modifier in force by default shows an empty badge; words go on lines;
// a header shows no text.
TEST_F( OptionRowTest, IconTextAndFrame )
{
	OptionIcon icon;
	icon.Load( "TestRow" );
	icon.Set( PLAYER_2, "oVeRhEaD" );
	EXPECT_EQ( icon.GetSprite().GetState(), 4 );
	EXPECT_EQ( icon.GetText().GetText(), "" );
	icon.Set( PLAYER_1, "Super Shuffle" );
	EXPECT_EQ( icon.GetSprite().GetState(), 2 );
	EXPECT_EQ( icon.GetText().GetLines().size(), 2u );
	icon.Set( PLAYER_2, "Boost", true );
	EXPECT_EQ( icon.GetSprite().GetState(), 3 );
	EXPECT_EQ( icon.GetText().GetText(), "" );

	OptionIconRow row;
	row.Load( PLAYER_1 );
	EXPECT_EQ( Dest( row.GetIcon( 3 ) ).pos.x, 60 );
	GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions.FromString( "2x, hidden" );
	row.Refresh();
	EXPECT_EQ( row.GetIcon( 0 ).GetSprite().GetState(), 0 );
	EXPECT_EQ( row.GetIcon( 1 ).GetText().GetText(), "2x" );
	EXPECT_EQ( row.GetIcon( 2 ).GetSprite().GetState(), 1 );
	EXPECT_EQ( row.GetIcon( 3 ).GetText().GetText(), "Hidden" );
}
}
