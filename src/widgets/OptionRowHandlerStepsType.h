/*
 * Declares a handler that pairs a list of steps types with the game state value that receives the
 * chosen one.
 */
#ifndef OPTION_ROW_HANDLER_STEPSTYPE_H
#define OPTION_ROW_HANDLER_STEPSTYPE_H

// The step editor's row of steps types: which type to edit or to copy from.

#include "widgets/OptionRowHandler.h"
#include "themes/NotifyingValue.h"
#include "charts/GameConstantsAndTypes.h"

class OptionRowHandlerStepsType: public OptionRowHandler
{
public:
	OptionRowHandlerStepsType() { Init(); }
	~OptionRowHandlerStepsType() override;
	void Init() override;
	void Load( OptionRowDefinition &defOut, CStdString sParam ) override;
	void ImportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
		std::vector<bool> vbSelectedOut[NUM_PLAYERS] ) const override;
	int ExportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
		const std::vector<bool> vbSelected[NUM_PLAYERS] ) const override;
	// Points at a value inside GAMESTATE, so it is not owned here; null until Load has accepted
	// its parameter.
	NotifyingValue<StepsType> *m_pstToFill;
	// Index i belongs to choice i; empty when the theme shows no types.
	std::vector<StepsType> m_vStepsTypesToShow;
};

#endif
