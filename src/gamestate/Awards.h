#ifndef AWARDS_H
#define AWARDS_H

// What a results screen hands out beside the grade: the per-difficulty
// awards (full combos, few judgments below the best, the Great share), the
// peak-combo awards (every thousand of combo crossed in a stage) and the
// ranking category a summary's average meter falls into.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"

enum PerDifficultyAward
{
	AWARD_FULL_COMBO_GREATS,
	AWARD_SINGLE_DIGIT_GREATS,
	AWARD_ONE_GREAT,
	AWARD_FULL_COMBO_PERFECTS,
	AWARD_SINGLE_DIGIT_PERFECTS,
	AWARD_ONE_PERFECT,
	AWARD_FULL_COMBO_MARVELOUSES,
	AWARD_GREATS_80_PERCENT,
	AWARD_GREATS_90_PERCENT,
	AWARD_GREATS_100_PERCENT,
	NUM_PER_DIFFICULTY_AWARDS,
	PER_DIFFICULTY_AWARD_INVALID = NUM_PER_DIFFICULTY_AWARDS + 1
};
CStdString PerDifficultyAwardToString( PerDifficultyAward a );

// Value i stands for a peak combo of (i + 1) * 1000.
enum PeakComboAward
{
	AWARD_1000_PEAK_COMBO,
	AWARD_2000_PEAK_COMBO,
	AWARD_3000_PEAK_COMBO,
	AWARD_4000_PEAK_COMBO,
	AWARD_5000_PEAK_COMBO,
	AWARD_6000_PEAK_COMBO,
	AWARD_7000_PEAK_COMBO,
	AWARD_8000_PEAK_COMBO,
	AWARD_9000_PEAK_COMBO,
	AWARD_10000_PEAK_COMBO,
	NUM_PEAK_COMBO_AWARDS,
	PEAK_COMBO_AWARD_INVALID = NUM_PEAK_COMBO_AWARDS + 1
};
CStdString PeakComboAwardToString( PeakComboAward a );

// a up to 3, b 4 to 6, c 7 to 9, d from 10.
RankingCategory RankingCategoryOfMeter( int iMeter );

#endif
