#ifndef OPTION_ROW_HANDLER_H
#define OPTION_ROW_HANDLER_H

// The logic behind one option row: fills its definition, reads the players'
// current settings into per-player selection flags and writes them back.
// The factory turns a row command ("list,Speed", "conf,Windowed", ...) into
// one of the five kinds; its caller owns the result.

#include "core/global.h"
#include "core/PlayerNumber.h"
#include "widgets/OptionRowDefinition.h"
#include <vector>

class Command;
class GameCommand;

class OptionRowHandler
{
public:
	OptionRowHandler() { Init(); }
	virtual ~OptionRowHandler() {}
	virtual void Init();
	virtual void Load( OptionRowDefinition &defOut, CStdString sParam ) = 0;
	virtual void Reload( OptionRowDefinition &defOut ) { Load( defOut, m_sParam ); }
	virtual void ImportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
		std::vector<bool> vbSelectedOut[NUM_PLAYERS] ) const = 0;
	// A mask of effects the screen must carry out; bit 0: machine
	// preferences changed and must be saved.
	virtual int ExportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
		const std::vector<bool> vbSelected[NUM_PLAYERS] ) const = 0;
	virtual CStdString GetIconText( const OptionRowDefinition &def, int iFirstSelection ) const { return CStdString(); }
	virtual CStdString GetScreen( int iChoice ) const { return CStdString(); }
	virtual void GetGameCommand( int iChoice, GameCommand &out ) const;
	virtual bool HasScreen( int iChoice ) const { return false; }

	CStdString m_sParam;
	std::vector<CStdString> m_vsReloadRowMessages;
};

// Null for a kind word that names no kind, or an empty parameter (the caller
// reports it naming the row).
OptionRowHandler *MakeOptionRowHandler( const Command &cmd, OptionRowDefinition &defOut );

namespace OptionRowHandlerUtil
{
	// Asserts "%d/%u" (index, size) when out of range.
	void SelectExactlyOne( int iSelection, std::vector<bool> &vbSelectedOut );
	int GetOneSelection( const std::vector<bool> &vbSelected );
	// SelectOne rows only: exactly one flag set, "%s: %i/%i".
	void VerifySelected( SelectType st, const std::vector<bool> &vbSelected, const CStdString &sName );
	// A row with nothing to offer: disabled, one empty choice (warned,
	// naming the row).
	void MakeEmptyRow( OptionRowDefinition &def, const CStdString &sRow );
}
using OptionRowHandlerUtil::SelectExactlyOne;
using OptionRowHandlerUtil::GetOneSelection;
using OptionRowHandlerUtil::VerifySelected;

#endif
