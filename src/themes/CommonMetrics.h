#ifndef COMMON_METRICS_H
#define COMMON_METRICS_H

// Metrics many screens share, and the list-valued metrics of difficulties
// and steps types. All are process-wide and read with every theme.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "themes/ThemeMetric.h"
#include <vector>

class Game;

// [Common] "DifficultiesToShow": a comma list of difficulty names, in the
// order the menus show them.
class ThemeMetricDifficultiesToShow: public ThemeMetric<CStdString>
{
public:
	ThemeMetricDifficultiesToShow( const CStdString &sGroup, const CStdString &sName );
	void Read() override;
	const std::vector<Difficulty> &GetValue() const;

private:
	std::vector<Difficulty> m_v;
};

// [Common] "CourseDifficultiesToShow", the same for course difficulties.
class ThemeMetricCourseDifficultiesToShow: public ThemeMetric<CStdString>
{
public:
	ThemeMetricCourseDifficultiesToShow( const CStdString &sGroup, const CStdString &sName );
	void Read() override;
	const std::vector<CourseDifficulty> &GetValue() const;

private:
	std::vector<CourseDifficulty> m_v;
};

// [Common] "StepsTypesToHide": every steps type of the current game but
// those the comma list names. Built again whenever the current game changes.
class ThemeMetricStepsTypesToShow: public ThemeMetric<CStdString>
{
public:
	ThemeMetricStepsTypesToShow( const CStdString &sGroup, const CStdString &sName );
	void Read() override;
	const std::vector<StepsType> &GetValue() const;

private:
	void Build() const;
	mutable std::vector<StepsType> m_v;
	mutable const Game *m_pGame = nullptr;
};

namespace CommonMetrics
{
	extern ThemeMetric<CStdString> INITIAL_SCREEN;
	extern ThemeMetric<CStdString> FIRST_ATTRACT_SCREEN;
	extern ThemeMetric<CStdString> DEFAULT_MODIFIERS;
	extern ThemeMetric<CStdString> DEFAULT_CPU_MODIFIERS;
	extern ThemeMetric1D<RageColor> PLAYER_COLOR;
	extern ThemeMetric<CStdString> WINDOW_TITLE;
	extern ThemeMetricEnum<EditMode> EDIT_MODE;
	extern ThemeMetric<int> MAX_COURSE_ENTRIES_BEFORE_VARIOUS;
	extern ThemeMetric<float> TICK_EARLY_SECONDS;
	extern ThemeMetricDifficultiesToShow DIFFICULTIES_TO_SHOW;
	extern ThemeMetricCourseDifficultiesToShow COURSE_DIFFICULTIES_TO_SHOW;
	extern ThemeMetricStepsTypesToShow STEPS_TYPES_TO_SHOW;

	// The theme's [OptionNames] text for an option value; with bOptional, the
	// value itself when the theme names none.
	CStdString LocalizeOptionItem( const CStdString &s, bool bOptional );
}

#endif
