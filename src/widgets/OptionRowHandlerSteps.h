/*
 * Declares a handler that keeps pointers to the game state values it fills, next to parallel lists
 * of the steps and difficulties on offer. The pointers are null until Load sets them.
 */
#ifndef OPTION_ROW_HANDLER_STEPS_H
#define OPTION_ROW_HANDLER_STEPS_H

// The step editor row of the current song charts: which to edit or to copy from.

#include "widgets/OptionRowHandler.h"
#include "themes/NotifyingValue.h"
#include "charts/GameConstantsAndTypes.h"
class Steps;

class OptionRowHandlerSteps: public OptionRowHandler
{
public:
	OptionRowHandlerSteps() { Init(); }
	~OptionRowHandlerSteps() override;
	void Init() override;
	void Load( OptionRowDefinition &defOut, CStdString sParam ) override;
	void ImportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
		std::vector<bool> vbSelectedOut[NUM_PLAYERS] ) const override;
	int ExportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
		const std::vector<bool> vbSelected[NUM_PLAYERS] ) const override;
	NotifyingValue<Steps *> *m_ppStepsToFill;
	// Stays null for the "EditSourceSteps" row, which has no difficulty to write, so it is tested
	// before each use.
	NotifyingValue<Difficulty> *m_pDifficultyToFill;
	const NotifyingValue<StepsType> *m_pst;
	// Borrowed pointers, null for an entry without steps; index i matches m_vDifficulties[i] and
	// choice i.
	std::vector<Steps *> m_vSteps;
	std::vector<Difficulty> m_vDifficulties;
};

#endif
