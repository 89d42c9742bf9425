/*
 * Turns award values into their names and a meter into its ranking category; a value outside the
 * real awards, the invalid markers included, gives an empty string.
 */
#include "core/global.h"
#include "gamestate/Awards.h"
#include "core/RageUtil.h"

static const char *const PerDifficultyAwardNames[] = { "FullComboGreats", "SingleDigitGreats", "OneGreat", "FullComboPerfects",
	"SingleDigitPerfects", "OnePerfect", "FullComboMarvelouses", "Greats80Percent", "Greats90Percent", "Greats100Percent" };
// Names are found by enum value, so the table must follow the enum's order; this checks only the
// length.
static_assert( ARRAYLEN( PerDifficultyAwardNames ) == NUM_PER_DIFFICULTY_AWARDS, "award names" );

CStdString PerDifficultyAwardToString( PerDifficultyAward a )
{
	if( a < 0 || a >= NUM_PER_DIFFICULTY_AWARDS )
		return CStdString();
	return PerDifficultyAwardNames[a];
}

CStdString PeakComboAwardToString( PeakComboAward a )
{
	if( a < 0 || a >= NUM_PEAK_COMBO_AWARDS )
		return CStdString();
	return ssprintf( "Peak%dCombo", ( (int) a + 1 ) * 1000 );
}

RankingCategory RankingCategoryOfMeter( int iMeter )
{
	if( iMeter <= 3 )
		return RANKING_A;
	if( iMeter <= 6 )
		return RANKING_B;
	if( iMeter <= 9 )
		return RANKING_C;
	return RANKING_D;
}
