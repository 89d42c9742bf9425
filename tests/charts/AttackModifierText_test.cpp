#include "core/global.h"
#include "charts/NoteData.h"
#include "charts/NoteDataUtil.h"
#include "core/RageUtil.h"
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// An attack's modifiers live outside its cell: charts read on many threads
// at once, copied, edited and written again keep each attack's own text.
TEST( AttackModifierText, AttacksKeepTheirModifiersThroughReadsCopiesEditsAndWrites )
{
	// Each thread reads charts with a text of its own and one they share.
	const int iThreads = 8;
	auto ChartText = []( int i ) { return ssprintf( "A{%dx,drunk:2.5}000\n0000\n00A{dark:1}0\n0000\n", i + 1 ); };
	std::vector<NoteData> aCharts( iThreads );
	std::vector<std::thread> aThreads;
	for( int i = 0; i < iThreads; ++i )
		aThreads.emplace_back( [&, i]() {
			for( int iRead = 0; iRead < 50; ++iRead )
				NoteDataUtil::LoadFromNoteText( aCharts[i], ChartText( i ), 4 );
		} );
	for( std::thread &t : aThreads )
		t.join();
	for( int i = 0; i < iThreads; ++i )
	{
		EXPECT_EQ( aCharts[i].GetTapNote( 0, 0 ).sAttackModifiers, ssprintf( "%dx,drunk", i + 1 ) ) << i;
		EXPECT_EQ( aCharts[i].GetTapNote( 2, 96 ).sAttackModifiers, "dark" ) << i;
		EXPECT_EQ( aCharts[i].GetTapNote( 2, 96 ), aCharts[0].GetTapNote( 2, 96 ) ) << i;
		EXPECT_EQ( NoteDataUtil::GetNoteText( aCharts[i] ), ssprintf( "A{%dx,drunk:2.500}000\n0000\n00A{dark:1.000}0\n0000\n", i + 1 ) ) << i;
	}
	EXPECT_NE( aCharts[0], aCharts[1] );

	// Editing a copy's attack leaves the chart it came from alone.
	NoteData copy = aCharts[0];
	EXPECT_EQ( copy, aCharts[0] );
	TapNote tn = copy.GetTapNote( 0, 0 );
	tn.sAttackModifiers = CStdString( "1.5x" ) + ", " + tn.sAttackModifiers.Get();
	copy.SetTapNote( 0, 0, tn );
	EXPECT_EQ( copy.GetTapNote( 0, 0 ).sAttackModifiers, "1.5x, 1x,drunk" );
	EXPECT_EQ( aCharts[0].GetTapNote( 0, 0 ).sAttackModifiers, "1x,drunk" );
	EXPECT_NE( copy, aCharts[0] );

	// Written and read again, the edit stays; emptied, the attack has none.
	NoteData back;
	NoteDataUtil::LoadFromNoteText( back, NoteDataUtil::GetNoteText( copy ), 4 );
	EXPECT_EQ( back, copy );
	tn.sAttackModifiers = "";
	EXPECT_TRUE( tn.sAttackModifiers.empty() );
	EXPECT_EQ( tn.sAttackModifiers, TAP_ORIGINAL_ATTACK.sAttackModifiers );
	back.SetTapNote( 0, 0, tn );
	EXPECT_EQ( NoteDataUtil::GetNoteText( back ).substr( 0, 8 ), "A{:2.500" );
}
