// widgettool: one option row made from a row command as an options screen
// makes it: the handler's definition, each player's imported flags, the
// row's layout and title, then the export's mask and the option strings it
// changed.

#include "CoreTool.h"
#include "WidgetToolServices.h"
#include "core/global.h"
#include "themes/Command.h"
#include "widgets/OptionRow.h"
#include "widgets/OptionRowHandler.h"
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// Builds one option row from a command string and takes it through import, optional reload
// messages, optional selections and a single export, printing the row after each stage. The
// arguments are parsed completely before the services start, so a bad command line ends with the
// usage text and no setup. The handler and the definition come from the same call, and the row
// then works with both. Players' choices end up in GAMESTATE, so the export's effect is found by
// comparing option strings taken before and after it.
const char *const OPTIONROW_USAGE = "optionrow [--theme DIR] [--type GROUP] [--players N] \"COMMAND\" [--select P:I ...] [--reload MSG]   "
	"the row's definition, imported flags, layout and title, then the export's mask and changed options";

std::string Join( const std::vector<CStdString> &v )
{
	// The separator depends on whether anything has been written yet, so two choices 1x and 2x
	// give "1x", "2x" and an empty list gives an empty string.
	std::string s;
	for( const CStdString &c: v )
		s += ( s.empty() ? "\"" : ", \"" ) + c + "\"";
	return s;
}

// The definition is passed apart from the handler because it has two sources: the one filled in by
// MakeOptionRowHandler at first, and the row's own after a reload.
void PrintDefinition( const OptionRowDefinition &def, const OptionRowHandler &hand )
{
	printf( "definition \"%s\"\n", def.name.c_str() );
	printf( "  select %s, layout %s%s%s\n", SelectTypeToString( def.selectType ).c_str(), LayoutTypeToString( def.layoutType ).c_str(),
		def.bOneChoiceForAllPlayers ? ", one for all players" : "", def.bExportOnChange ? ", exports on change" : "" );
	printf( "  choices (%d): %s\n", (int) def.choices.size(), Join( def.choices ).c_str() );
	std::string sEnabled;
	for( PlayerNumber pn: def.enabledForPlayers )
		sEnabled += ssprintf( " P%d", pn + 1 );
	printf( "  enabled for:%s\n", sEnabled.empty() ? " nobody" : sEnabled.c_str() );
	if( !hand.m_vsReloadRowMessages.empty() )
		printf( "  reload on: %s\n", Join( hand.m_vsReloadRowMessages ).c_str() );
}

void PrintRow( const OptionRow &row, const std::vector<PlayerNumber> &vpns )
{
	for( PlayerNumber pn: vpns )
	{
		std::string s;
		for( bool b: row.GetSelectedFlags( pn ) )
			s += b ? " 1" : " 0";
		printf( "  P%d flags:%s, focus %d\n", pn + 1, s.c_str(), row.GetChoiceInRowWithFocus( pn ) );
	}
	printf( "  layout %s, %d items, title \"%s\"\n", LayoutTypeToString( row.GetRowDef().layoutType ).c_str(), row.GetNumTextItems(),
		row.GetTitleText().GetText().c_str() );
}

int OptionRowCmd( const std::vector<std::string> &args )
{
	std::string sTheme, sType = "ScreenOptions", sCommand;
	int iPlayers = 2;
	std::vector<std::pair<int, int>> vSelect;
	std::vector<std::string> vsReload;
	for( size_t i = 0; i < args.size(); ++i )
	{
		// An option in last place has no value, so it matches none of the value branches and ends
		// in the usage text.
		const bool bValue = i + 1 < args.size();
		if( args[i] == "--theme" && bValue )
			sTheme = args[++i];
		else if( args[i] == "--type" && bValue )
			sType = args[++i];
		else if( args[i] == "--players" && bValue )
			iPlayers = atoi( args[++i].c_str() );
		else if( args[i] == "--reload" && bValue )
			vsReload.push_back( args[++i] );
		else if( args[i] == "--select" && bValue )
		{
			int p = 0, c = 0;
			// Players are counted from 1 and choices from 0: "2:3" is stored as the pair (1, 3).
			// The upper limit for the choice has to wait until the row exists.
			if( sscanf( args[++i].c_str(), "%d:%d", &p, &c ) != 2 || p < 1 || p > NUM_PLAYERS || c < 0 )
				return CoreToolUsage( OPTIONROW_USAGE );
			vSelect.emplace_back( p - 1, c );
		}
		else if( sCommand.empty() && args[i].compare( 0, 2, "--" ) != 0 )
			sCommand = args[i];
		else
			return CoreToolUsage( OPTIONROW_USAGE );
	}
	if( sCommand.empty() || iPlayers < 1 || iPlayers > NUM_PLAYERS )
		return CoreToolUsage( OPTIONROW_USAGE );

	WidgetToolServices services( sTheme, "" );
	if( !services.m_sError.empty() )
		return services.Fail();
	std::vector<PlayerNumber> vpns;
	for( int p = 0; p < iPlayers; ++p )
	{
		// The sides are joined before the handler is made and the options are imported; vpns lists
		// the same players for every later call.
		GAMESTATE->m_bSideIsJoined[p] = true;
		vpns.push_back( (PlayerNumber) p );
	}

	Command cmd;
	cmd.Load( sCommand );
	OptionRowDefinition def;
	// This call fills def as well as returning the handler, so def means nothing before it. pHand
	// owns the handler and the row is given the bare pointer.
	std::unique_ptr<OptionRowHandler> pHand( MakeOptionRowHandler( cmd, def ) );
	if( pHand == nullptr )
	{
		printf( "no handler for \"%s\"\n", sCommand.c_str() );
		return 1;
	}
	PrintDefinition( def, *pHand );

	OptionRow row;
	row.LoadMetrics( sType );
	row.LoadNormal( def, pHand.get(), false );
	row.ImportOptions( vpns );
	row.AfterImportOptions();
	printf( "import\n" );
	PrintRow( row, vpns );

	for( const std::string &sMessage: vsReload )
	{
		// A reload may change the row, so the definition is read back from the row instead of from
		// the local def.
		MESSAGEMAN->Broadcast( sMessage );
		printf( "reload \"%s\"\n", sMessage.c_str() );
		PrintDefinition( row.GetRowDef(), *pHand );
		PrintRow( row, vpns );
	}

	if( !vSelect.empty() )
	{
		for( const std::pair<int, int> &s: vSelect )
		{
			const PlayerNumber pn = (PlayerNumber) s.first;
			// Checked against the row's present choices, since a reload may have changed their
			// number. Negative choices were already refused while parsing.
			if( s.second >= (int) row.GetRowDef().choices.size() )
			{
				fprintf( stderr, "widgettool optionrow: choice %d of P%d is past the row's %d choices\n", s.second, pn + 1,
					(int) row.GetRowDef().choices.size() );
				return 2;
			}
			// A row with one choice moves its selection, while other rows toggle: giving 1:2 twice
			// there turns choice 2 on and then restores it.
			if( row.GetRowDef().selectType == SELECT_ONE )
				row.SelectOnly( pn, s.second );
			else
				row.SetSelected( pn, s.second, !row.GetSelected( pn, s.second ) );
			row.SetChoiceInRowWithFocus( pn, s.second );
		}
		printf( "select\n" );
		PrintRow( row, vpns );
	}

	// The export writes into the game state, so the strings must be taken before it. The array is
	// indexed by player number and only the joined players' entries are filled.
	CStdString sBefore[NUM_PLAYERS];
	for( PlayerNumber pn: vpns )
		sBefore[pn] = GAMESTATE->m_pPlayerState[pn]->m_PlayerOptions.GetString();
	const CStdString sSongBefore = GAMESTATE->m_SongOptions.GetString();
	// Every player counts as having the focus on this row during the export.
	const bool bFocus[NUM_PLAYERS] = { true, true };
	const int iMask = row.ExportOptions( vpns, bFocus );
	printf( "export: mask %d\n", iMask );
	for( PlayerNumber pn: vpns )
	{
		const CStdString sAfter = GAMESTATE->m_pPlayerState[pn]->m_PlayerOptions.GetString();
		if( sAfter != sBefore[pn] )
			printf( "  P%d options: \"%s\" -> \"%s\"\n", pn + 1, sBefore[pn].c_str(), sAfter.c_str() );
	}
	const CStdString sSongAfter = GAMESTATE->m_SongOptions.GetString();
	if( sSongAfter != sSongBefore )
		printf( "  song options: \"%s\" -> \"%s\"\n", sSongBefore.c_str(), sSongAfter.c_str() );
	// The handler belongs to pHand, so the row lets go of it before both leave scope.
	row.DetachHandler();
	return 0;
}

CoreToolCommand g_OptionRow( "optionrow", OPTIONROW_USAGE, OptionRowCmd );
}
