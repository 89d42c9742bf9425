/*
 * Plays battle-mode items through their life: a combo earns one, a slot holds it, and using it
 * attacks the opponent. The fixture writes theme metrics and silent sound files, then loads an
 * Inventory for the first player. Tests set the combo in the current stage stats and call Update,
 * which compares it with the combo it saw before, so the order of the calls matters. Sounds,
 * screen messages and the clock are replaced by recorders and test values.
 */
#include "core/global.h"
#include "ScoringTestSupport.h"
#include "RecordingSoundDriver.h"
#include "../sound/SoundTestUtil.h"
#include "core/RageTimer.h"
#include "gamestate/GameStateServices.h"
#include "gamestate/Inventory.h"
#include <gtest/gtest.h>

namespace
{
// The clock and the message list are globals because a lambda without captures can reach them and
// still convert to a plain function pointer.
int64_t g_iNowUs = 0;
std::vector<int> g_viMessages;

// Two items, at combos 20 (level 1) and 50 (level 3), and their sounds.
struct InventoryTest: ScoringFixture, ::testing::Test
{
	ScopedRecordingSound m_Sound;
	Song m_Song;
	std::unique_ptr<Inventory> m_pInv;

	InventoryTest(): ScoringFixture( "[Inventory]\nNumItemTypes=2\nItem1Level=1\nItem1Combo=20\nItem1Effect=1.5x\n"
		"Item2Level=3\nItem2Combo=50\nItem2Effect=drunk\nItemDurationSeconds=7\nItemUseRateSeconds=1\n" )
	{
		const std::string sWav = SoundTest::MakeWav16( 8000, 1, std::vector<int16_t>( 800, 0 ) );
		for( const char *sz: { "aquire item", "use item 1", "use item 2", "item ending" } )
			Write( std::string( "Themes/default/Sounds/Inventory " ) + sz + ".wav", sWav );
		m_pGS->m_PlayMode = PLAY_MODE_BATTLE;
		ps( PLAYER_1 ).m_PlayerNumber = PLAYER_1;
		ps( PLAYER_2 ).m_PlayerNumber = PLAYER_2;
		m_Song.m_fLastBeat = 100;
		m_pGS->m_pCurSong.Set( &m_Song );
		g_viMessages.clear();
		GameStateServices::Flow().PostScreenMessage = []( int i ) { g_viMessages.push_back( i ); };
		// Comes last, because loading needs the metrics, the sound files and the player states set
		// up above.
		Renew();
	}
	~InventoryTest()
	{
		// The inventory goes first, while the player state and the sound recorder it works with
		// still exist.
		m_pInv.reset();
		m_pGS->m_pCurSong.Set( nullptr );
		// A fresh set of hooks drops the lambda, so later tests don't write to this list.
		GameStateServices::Flow() = GameStateServices::FlowHooks();
		RageTimer::SetNowFn( nullptr );
	}
	// Builds a new inventory instead of reloading the old one, so no remembered combo carries over
	// and changed metrics are read.
	void Renew()
	{
		m_pInv.reset( new Inventory );
		m_pInv->Load( &ps( PLAYER_1 ) );
	}
	// Update awards on the way from the last combo to this one, so one call stands for a jump of
	// any size.
	void Combo( int i )
	{
		m_Stats.m_CurStageStats.m_player[PLAYER_1].iCurCombo = i;
		m_pInv->Update( 0 );
	}
	Attack *Slots() { return ps( PLAYER_1 ).m_Inventory; }
	CStdString SlotText()
	{
		return Slots()[0].sModifiers + "|" + Slots()[1].sModifiers + "|" + Slots()[2].sModifiers;
	}
	void Clear() { m_pGS->RemoveAllInventory(); }
};
}

TEST_F( InventoryTest, AwardsByCombo )
{
	ASSERT_EQ( Inventory::GetItemDefs().size(), 2u );
	// Levels count from 1 in the theme and from 0 in the code, so Item2Level=3 becomes 2.
	EXPECT_EQ( Inventory::GetItemDefs()[1].iLevel, 2 );

	Combo( 19 );
	EXPECT_EQ( SlotText(), "||" );
	Combo( 20 );
	EXPECT_EQ( SlotText(), "|1.5x|" );
	// The slot takes its duration from ItemDurationSeconds, which is 7.
	EXPECT_EQ( Slots()[1].fSecsRemaining, 7 );
	EXPECT_EQ( m_Sound->Count( "start" ), 1 );
	// Empties the slots so that the next award goes to the middle one again.
	Clear();
	Combo( 45 );
	// The combo skips 50 itself. Going from 45 to 51 passes the threshold, and that earns the
	// second item.
	Combo( 51 );
	EXPECT_EQ( SlotText(), "|drunk|" );

	// Breaking a combo of 60 awards the first item it had reached.
	Clear();
	m_Prefs.m_bBreakComboToGetItem.Set( true );
	Combo( 60 );
	EXPECT_EQ( SlotText(), "||" );
	Combo( 0 );
	EXPECT_EQ( SlotText(), "|1.5x|" );
	m_Prefs.m_bBreakComboToGetItem.Set( false );

	// Middle, first, last; a fourth is dropped. CPU players get nothing.
	Clear();
	// The items come as 0, 1, 0, 1. The middle gets "1.5x", the first "drunk", the last "1.5x",
	// and the fourth finds no free slot.
	for( int i = 0; i < 4; ++i )
		m_pInv->AwardItem( i % 2 );
	EXPECT_EQ( SlotText(), "drunk|1.5x|1.5x" );
	Clear();
	ps( PLAYER_1 ).m_PlayerController = PC_CPU;
	m_pInv->AwardItem( 0 );
	EXPECT_EQ( SlotText(), "||" );
}

TEST_F( InventoryTest, UseDrainsTheOpponent )
{
	m_pInv->UseItem( 1 ); // empty: nothing
	EXPECT_TRUE( g_viMessages.empty() );
	m_pInv->AwardItem( 1 );
	m_pGS->m_fBattleOpponentHealth = 1;
	m_pInv->UseItem( 1 );
	// The level 3 item takes 0.3 off the opponent's health.
	EXPECT_FLOAT_EQ( m_pGS->m_fBattleOpponentHealth, 0.7f );
	EXPECT_EQ( g_viMessages, std::vector<int>{ 35 } );
	EXPECT_EQ( SlotText(), "||" );
	ASSERT_FALSE( ps( PLAYER_2 ).m_ActiveAttacks.empty() );
	EXPECT_EQ( ps( PLAYER_2 ).m_ActiveAttacks.back().sModifiers, "drunk" );
	// 0.1 less 0.3 would be negative, so the health stops at 0.
	m_pGS->m_fBattleOpponentHealth = 0.1f;
	m_pInv->AwardItem( 1 );
	m_pInv->UseItem( 1 );
	EXPECT_EQ( m_pGS->m_fBattleOpponentHealth, 0 );
}

TEST_F( InventoryTest, UseSoundByLevel )
{
	// One item type of level 3: its use sound is "use item 1", and level 2
	// has none.
	AddMetrics( "[Inventory]\nNumItemTypes=1\nItem1Level=3\n" );
	Renew();
	ASSERT_EQ( Inventory::GetItemDefs().size(), 1u );
	m_pInv->AwardItem( 0 );
	// The award plays a sound of its own, so the count is taken after it and just before the use.
	const int iStarts = m_Sound->Count( "start" );
	m_pInv->UseItem( 1 );
	EXPECT_EQ( m_Sound->Count( "start" ), iStarts );
	EXPECT_EQ( g_viMessages, std::vector<int>{ 35 } );
}

TEST_F( InventoryTest, AutoplaySpendsOnWholeSeconds )
{
	RageTimer::SetNowFn( [] { return g_iNowUs; } );
	ps( PLAYER_1 ).m_PlayerController = PC_AUTOPLAY;
	m_pInv->AwardItem( 0 );
	g_iNowUs = 1200000;
	m_pInv->Update( 0.1f ); // 1.1 → 1.2
	EXPECT_EQ( SlotText(), "|1.5x|" );
	g_iNowUs = 2050000;
	// An item is spent only when the clock passes a whole second within the update. 1.1 to 1.2
	// passes none, 1.95 to 2.05 passes 2.
	m_pInv->Update( 0.1f ); // 1.95 → 2.05
	EXPECT_EQ( SlotText(), "||" );
	// Past the song's last beat nothing is spent.
	m_pInv->AwardItem( 0 );
	// The song ends at beat 100. The clock goes from 2.95 to 3.05 and does pass a whole second, so
	// the beat alone holds the item back.
	m_pGS->m_fSongBeat = 200;
	g_iNowUs = 3050000;
	m_pInv->Update( 0.1f );
	EXPECT_EQ( SlotText(), "|1.5x|" );
}
