// Preference texts from the input ("Name=Value" lines), then every
// configuration row read, moved by the input's bytes, written and read back:
// each read must give a choice the row has.
#include "FuzzGameState.h"
#include "config/Preference.h"
#include "core/RageUtil.h"
#include "menus/ConfOptionTable.h"
#include "themes/Command.h"
#include "widgets/OptionRowHandler.h"
#include <memory>

static int ImportedChoice( OptionRowHandler &hand, const OptionRowDefinition &def )
{
	std::vector<bool> vb[NUM_PLAYERS];
	for( auto &v: vb )
		v.assign( def.choices.size(), false );
	hand.ImportOption( def, { PLAYER_1 }, vb );
	int iSel = -1, iCount = 0;
	for( unsigned i = 0; i < vb[PLAYER_1].size(); ++i )
		if( vb[PLAYER_1][i] )
		{
			iSel = (int) i;
			++iCount;
		}
	if( iCount != 1 )
		abort();
	return iSel;
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	StartFuzzGameState();
	const std::string sInput( (const char *) pData, iSize );
	std::vector<CStdString> vsLines;
	split( sInput, "\n", vsLines );
	for( const CStdString &sLine: vsLines )
	{
		const size_t iEq = sLine.find( '=' );
		if( iEq == std::string::npos )
			continue;
		// Only what the rows move: the game, theme and key maps stay.
		IPreference *p = IPreference::GetPreferenceByName( sLine.substr( 0, iEq ) );
		if( p )
			p->FromString( sLine.substr( iEq + 1 ) );
	}

	size_t iByte = 0;
	for( ConfOption *pOpt: ConfOptionTable::GetAll() )
	{
		if( pOpt->pfnMakeOptionsList )
			continue;
		OptionRowDefinition def;
		std::unique_ptr<OptionRowHandler> pHand( MakeOptionRowHandler( ParseCommands( "conf," + pOpt->name ).v[0], def ) );
		if( !pHand || def.choices.empty() )
			abort();
		const int iSel = ImportedChoice( *pHand, def );
		const int iMove = iSize ? pData[iByte++ % iSize] : 1;
		const int iNew = ( iSel + iMove ) % (int) def.choices.size();
		std::vector<bool> vb[NUM_PLAYERS];
		for( auto &v: vb )
			v.assign( def.choices.size(), false );
		vb[PLAYER_1][iNew] = true;
		pHand->ExportOption( def, { PLAYER_1 }, vb );
		if( ImportedChoice( *pHand, def ) != iNew )
			abort();
	}
	return 0;
}
