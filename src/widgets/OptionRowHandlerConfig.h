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

private:
	// The choice each player's row was given at import (-1: none). A row
	// left as it was writes nothing: several rows may move one preference
	// (SongsPerPlay, SongsPerPlayOrEvent and EventMode; CoinMode and
	// CoinModeNoHome), and an untouched later row must not undo a change
	// made on an earlier one.
	mutable int m_iImported[NUM_PLAYERS];
};

#endif
