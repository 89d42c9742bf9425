#ifndef OPTION_ROW_HANDLER_CONFIG_H
#define OPTION_ROW_HANDLER_CONFIG_H

// A machine-preference row: its choices and value come from a ConfOption.

#include "widgets/OptionRowHandler.h"
#include "widgets/ConfOption.h"

class OptionRowHandlerConfig: public OptionRowHandler
{
public:
	OptionRowHandlerConfig() { Init(); }
	~OptionRowHandlerConfig() override {}
	void Init() override;
	void Load( OptionRowDefinition &defOut, CStdString sParam ) override;
	void ImportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
		std::vector<bool> vbSelectedOut[NUM_PLAYERS] ) const override;
	int ExportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
		const std::vector<bool> vbSelected[NUM_PLAYERS] ) const override;
	ConfOption *m_pOpt;
};

#endif
