/*
 * Turns theme metrics into option rows, and turns the rows' choices into settings and side effects
 * on the way out. Init parses each line into a handler and passes them all to Set. Leaving takes
 * two steps: RequestExit checks that there is somewhere to go and asks for the fade, then
 * SM_ToNextScreen exports the rows, gathers their effect bits in m_iChangeMask and acts on them.
 * m_bExportWillSetANewScreen carries the first step's finding to GoToNextScreen.
 */
#include "core/global.h"
#include "menus/ScreenOptionsMaster.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "input/LightsManager.h"
#include "menus/ConfOptionTable.h"
#include "themes/Command.h"
#include "themes/ThemeManager.h"
#include "widgets/OptionRowHandler.h"

REGISTER_SCREEN_CLASS( ScreenOptionsMaster );

ScreenOptionsMaster::ScreenOptionsMaster( const CStdString &sName ): ScreenOptions( sName )
{
	if( LOG )
		LOG->Trace( "ScreenOptionsMaster::ScreenOptionsMaster(%s)", sName.c_str() );
}

ScreenOptionsMaster::~ScreenOptionsMaster()
{
	// The rows borrow the handlers and outlive this body, so each row lets go of its handler
	// before the handlers are deleted.
	for( int i = 0; i < GetNumRows(); ++i )
		GetRow( i ).DetachHandler();
	for( OptionRowHandler *p: m_vpHandlers )
		delete p;
}

void ScreenOptionsMaster::Init()
{
	ScreenOptions::Init();
	ConfOptionTable::Install();

	// The attract screens' volume gives way to the game's.
	if( PREFSMAN )
		OPTIONSEFFECTS().SetMixVolume( PREFSMAN->GetSoundVolume() );
	if( LIGHTSMAN )
		LIGHTSMAN->SetLightsMode( LIGHTSMODE_MENU );

	const CStdString sName = GetName();
	std::vector<CStdString> asLineNames;
	split( THEME->GetMetric( sName, "LineNames" ), ",", asLineNames, true );
	if( asLineNames.empty() )
		RageFatalError( "%s::LineNames is empty.", sName.c_str() );

	CursorMode cm = Separate;
	std::vector<CStdString> asFlags;
	// This metric is optional, unlike LineNames. Flags are matched in lower case and taken in
	// order, so the later of two navigation flags wins: "jxnavigation;toggle" ends in a toggle
	// mode.
	split( THEME->HasMetric( sName, "OptionMenuFlags" ) ? THEME->GetMetric( sName, "OptionMenuFlags" ) : CStdString(), ";", asFlags, true );
	for( CStdString sFlag: asFlags )
	{
		sFlag.MakeLower();
		if( sFlag == "together" )
			cm = Together;
		else if( sFlag == "explanations" )
			;
		else if( sFlag == "forceallplayers" )
		{
			for( int p = 0; p < NUM_PLAYERS; ++p )
				GAMESTATE->m_bSideIsJoined[p] = true;
			GAMESTATE->m_MasterPlayerNumber = PLAYER_1;
		}
		else if( sFlag == "jxnavigation" )
			m_OptionsNavigation = ThreeKeyMenu;
		else if( sFlag == "toggle" || sFlag == "firstchoicegoesdown" )
			m_OptionsNavigation = PREFSMAN && PREFSMAN->m_bArcadeOptionsNavigation ? ToggleThreeKey : ToggleFiveKey;
		else
			RageFatalError( "Unknown flag \"%s\"", sFlag.c_str() );
	}

	std::vector<OptionRowDefinition> vDefs( asLineNames.size() );
	for( unsigned i = 0; i < asLineNames.size(); ++i )
	{
		vDefs[i].Init();
		// The key is the listed name, not the position: LineNames "1,3" reads Line1 into vDefs[0]
		// and Line3 into vDefs[1]. Each line must hold exactly one command.
		const CStdString sLine = THEME->GetMetric( sName, "Line" + asLineNames[i] );
		Commands cmds;
		ParseCommands( sLine, cmds );
		if( cmds.v.size() != 1 )
			RageFatalError( "Parse error in %s::Line%i", sName.c_str(), (int) i + 1 );
		OptionRowHandler *pHand = MakeOptionRowHandler( cmds.v[0], vDefs[i] );
		if( pHand == nullptr )
			RageFatalError( "Invalid OptionRowHandler '%s' in %s::Line%i", cmds.v[0].ToString().c_str(), sName.c_str(), (int) i );
		// Line order matters, since HandleScreenMessage uses the handler index as the row index.
		// This vector owns the handlers.
		m_vpHandlers.push_back( pHand );
	}
	ASSERT( m_vpHandlers.size() == asLineNames.size() );

	Set( cm, vDefs, m_vpHandlers );
}

void ScreenOptionsMaster::ImportOptions( int iRow, const std::vector<PlayerNumber> &vpns )
{
	for( PlayerNumber pn: vpns )
		ASSERT_M( IsHuman( pn ), "GAMESTATE->IsHumanPlayer(*pn)" );
	GetRow( iRow ).ImportOptions( vpns );
}

void ScreenOptionsMaster::ExportOptions( int iRow, const std::vector<PlayerNumber> &vpns )
{
	bool bFocus[NUM_PLAYERS] = {};
	// Marks which of the given players have their cursor on this row; players not in vpns stay
	// false.
	for( PlayerNumber pn: vpns )
		bFocus[pn] = GetCurrentRow( pn ) == iRow;
	m_iChangeMask |= GetRow( iRow ).ExportOptions( vpns, bFocus );
}

void ScreenOptionsMaster::UpdateOptionIcon( int iRow, PlayerNumber pn )
{
	OptionRow &row = GetRow( iRow );
	if( row.GetRowType() == OptionRow::ROW_EXIT )
		return;
	CStdString sText;
	const OptionRowDefinition &def = row.GetRowDef();
	if( !def.bOneChoiceForAllPlayers )
	{
		// A result of -1 is shown as "Multi". In ToggleThreeKey the row's indices run one ahead of
		// the handler's, so selection 3 asks for the icon of choice 2.
		int iFirst = row.GetFirstSelection( pn, true );
		if( iFirst == -1 )
			sText = "Multi";
		else if( row.GetHandler() )
		{
			if( GetNavigationMode() == ToggleThreeKey )
				--iFirst;
			sText = row.GetHandler()->GetIconText( def, iFirst );
		}
	}
	row.SetOptionIcon( pn, sText );
}

void ScreenOptionsMaster::RequestExit()
{
	m_bExportWillSetANewScreen = false;
	// The master player's row: with player 2 alone, player 1's never moves.
	PlayerNumber pnMaster = GAMESTATE ? GAMESTATE->m_MasterPlayerNumber : PLAYER_1;
	if( pnMaster < 0 || pnMaster >= NUM_PLAYERS )
		pnMaster = PLAYER_1;
	const int iCurRow = GetCurrentRow( pnMaster );
	if( iCurRow >= 0 && iCurRow < GetNumRows() )
	{
		OptionRow &row = GetRow( iCurRow );
		if( row.GetRowType() != OptionRow::ROW_EXIT && row.GetHandler() )
		{
			// With a go-down item in front, focus 2 is the handler's choice 1, while focus 0
			// becomes -1, which is no choice and must not reach HasScreen.
			int iChoice = row.GetChoiceInRowWithFocus( pnMaster );
			if( row.GetFirstItemGoesDown() )
				--iChoice;
			if( iChoice != -1 )
				m_bExportWillSetANewScreen = row.GetHandler()->HasScreen( iChoice );
		}
	}
	if( m_bExportWillSetANewScreen || !THEME->GetMetric( GetName(), "NextScreen" ).empty() )
		PostScreenMessage( SM_BeginFadingOut, 0 );
}

std::vector<PlayerNumber> ScreenOptionsMaster::ExportPlayers() const
{
	std::vector<PlayerNumber> vpns = HumanPlayers();
	// One cursor for all: the first human's choices stand for everyone.
	if( GetCursorMode() == Together && vpns.size() > 1 )
		vpns.resize( 1 );
	return vpns;
}

void ScreenOptionsMaster::HandleScreenMessage( ScreenMessage sm )
{
	if( sm != SM_ToNextScreen )
	{
		ScreenOptions::HandleScreenMessage( sm );
		return;
	}

	// ExportOptions only adds bits, so the mask is cleared here to describe this pass alone.
	m_iChangeMask = 0;
	CHECKPOINT_M( "ScreenOptionsMaster: writing the rows" );
	const std::vector<PlayerNumber> vpns = ExportPlayers();
	for( int i = 0; i < (int) m_vpHandlers.size(); ++i )
	{
		CHECKPOINT_M( ssprintf( "%i/%i", i, (int) m_vpHandlers.size() ).c_str() );
		ExportOptions( i, vpns );
	}

	OptionsEffects &fx = OPTIONSEFFECTS();
	// This bit also triggers ApplyGraphicOptions below, so the order counts: a mask of 0x41 runs
	// the scripts, changes the theme, applies the graphics and then saves the preferences.
	if( m_iChangeMask & 0x40 )
	{
		fx.RunLuaScripts();
		fx.ThemeChanged();
	}
	if( m_iChangeMask & ( 0x02 | 0x04 | 0x40 ) )
		fx.ApplyGraphicOptions();
	if( m_iChangeMask & 0x01 )
	{
		if( LOG )
			LOG->Trace( "ROW_CONFIG used; saving ..." );
		if( PREFSMAN )
			PREFSMAN->SavePrefsToDisk();
		fx.SaveGamePrefsToDisk();
	}
	// This bit picks the destination itself, so GoToNextScreen is skipped at the end; otherwise
	// NextScreen could be requested over the initial screen.
	if( m_iChangeMask & 0x08 )
	{
		fx.RestartGameType();
		SCREENMAN->SetNewScreen( THEME->GetMetric( "Common", "InitialScreen" ) );
		m_bExportWillSetANewScreen = false;
	}
	if( m_iChangeMask & 0x10 )
		fx.SetMixVolume( PREFSMAN ? PREFSMAN->GetSoundVolume() : 1.0f );
	if( m_iChangeMask & 0x20 )
		fx.RegenerateAutogenSteps();

	if( !( m_iChangeMask & 0x08 ) )
		GoToNextScreen();
}

void ScreenOptionsMaster::GoToNextScreen()
{
	if( GAMESTATE && GAMESTATE->m_bEditing )
	{
		SCREENMAN->PopTopScreen( SM_None );
		return;
	}
	const CStdString sNext = THEME->GetMetric( GetName(), "NextScreen" );
	// When the focused choice has a screen of its own, requesting NextScreen as well would compete
	// with it.
	if( !m_bExportWillSetANewScreen && !sNext.empty() )
		SCREENMAN->SetNewScreen( sNext );
}

void ScreenOptionsMaster::GoToPrevScreen()
{
	if( GAMESTATE && GAMESTATE->m_bEditing )
	{
		SCREENMAN->PopTopScreen( SM_None );
		return;
	}
	SCREENMAN->DeletePreparedScreens();
	SCREENMAN->SetNewScreen( THEME->GetMetric( GetName(), "PrevScreen" ) );
}
