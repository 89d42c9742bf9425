/*
 * Ties a row shared by all players to one ConfOption. Load finds the option and copies its names,
 * import turns its value into one set flag per player, and export writes a choice back when it
 * differs from the one recorded at import. Load has to come first, since it sets the m_pOpt that
 * the other two use.
 */
#include "core/global.h"
#include "widgets/OptionRowHandlerConfig.h"
#include "core/RageException.h"
#include "core/RageLog.h"

void OptionRowHandlerConfig::Init()
{
	OptionRowHandler::Init();
	m_pOpt = nullptr;
	// No selection equals -1, so an export without an import before it writes its choice.
	for( int &i: m_iImported )
		i = -1;
}

void OptionRowHandlerConfig::Load( OptionRowDefinition &defOut, CStdString sParam )
{
	ASSERT( !sParam.empty() );
	Init();
	defOut.Init();
	defOut.bOneChoiceForAllPlayers = true;
	ConfOption *pOpt = ConfOption::Find( sParam );
	if( pOpt == nullptr )
		RageFatalError( "Invalid Conf type \"%s\"", sParam.c_str() );
	pOpt->UpdateAvailableOptions();
	m_pOpt = pOpt;
	defOut.choices = pOpt->names;
	defOut.name = pOpt->name;
	if( defOut.choices.empty() )
		OptionRowHandlerUtil::MakeEmptyRow( defOut, defOut.name );
}

void OptionRowHandlerConfig::ImportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
	std::vector<bool> vbSelectedOut[NUM_PLAYERS] ) const
{
	int iSelection = m_pOpt->Get();
	// Preferences are not range-checked: a value the row cannot show.
	if( iSelection < 0 || iSelection >= (int) vbSelectedOut[vpns.empty() ? 0 : vpns[0]].size() )
	{
		LOG->Warn( "Option row \"%s\": the preference's value maps to choice %i, outside its %i choices; choice 0 selected",
			def.name.c_str(), iSelection, (int) def.choices.size() );
		// The 0 is also recorded as imported, so an untouched row keeps the odd value: with 3
		// choices and a value of 5, flag 0 is set but not exported.
		iSelection = 0;
	}
	for( PlayerNumber p: vpns )
	{
		SelectExactlyOne( iSelection, vbSelectedOut[p] );
		m_iImported[p] = iSelection;
	}
}

int OptionRowHandlerConfig::ExportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
	const std::vector<bool> vbSelected[NUM_PLAYERS] ) const
{
	if( def.enabledForPlayers.empty() && m_pOpt->names.empty() )
		return 0;
	bool bChanged = false;
	for( PlayerNumber p: vpns )
	{
		const int iSel = GetOneSelection( vbSelected[p] );
		// An untouched row writes nothing: rows that share one preference
		// (event mode and coin mode) would otherwise undo each other's change.
		if( iSel == m_iImported[p] )
			continue;
		const int iOld = m_pOpt->Get();
		m_pOpt->Put( iSel );
		m_iImported[p] = iSel;
		// Compared by reading back, so a Put that leaves the value as it was does not count as a
		// change.
		if( m_pOpt->Get() != iOld )
			bChanged = true;
	}
	return bChanged ? ( m_pOpt->GetEffects() | 1 ) : 0;
}
