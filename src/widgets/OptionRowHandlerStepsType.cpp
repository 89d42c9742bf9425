/*
 * Lists the steps types the theme shows and stores the chosen one in the game state, either as the
 * type to edit or as the type to copy from. Load selects the target value and builds the choices,
 * and export writes the type at the selected index. Load has to run first, since Init leaves the
 * target null.
 */
#include "core/global.h"
#include "widgets/OptionRowHandlerStepsType.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "core/RageException.h"
#include "gamestate/GameState.h"
#include "themes/CommonMetrics.h"
#include <algorithm>

OptionRowHandlerStepsType::~OptionRowHandlerStepsType() {}

void OptionRowHandlerStepsType::Init()
{
	OptionRowHandler::Init();
	m_pstToFill = nullptr;
	m_vStepsTypesToShow.clear();
}

void OptionRowHandlerStepsType::Load( OptionRowDefinition &defOut, CStdString sParam )
{
	ASSERT( !sParam.empty() );
	Init();
	defOut.Init();
	if( sParam == "EditStepsType" )
		m_pstToFill = &GAMESTATE->m_stEdit;
	else if( sParam == "EditSourceStepsType" )
	{
		m_pstToFill = &GAMESTATE->m_stEditSource;
		m_vsReloadRowMessages.push_back( "CurrentStepsP1Changed" );
		m_vsReloadRowMessages.push_back( "EditStepsTypeChanged" );
		// With current steps for player 1, the source type row is enabled for nobody.
		if( GAMESTATE->m_pCurSteps[PLAYER_1].Get() != nullptr )
			defOut.enabledForPlayers.clear();
	}
	else
		RageFatalError( "invalid StepsType param \"%s\"", sParam.c_str() );

	m_sParam = sParam;
	defOut.name = sParam;
	defOut.bOneChoiceForAllPlayers = true;
	defOut.layoutType = LAYOUT_SHOW_ONE_IN_ROW;
	defOut.bExportOnChange = true;
	defOut.bAllowThemeItems = false;

	m_vStepsTypesToShow = CommonMetrics::STEPS_TYPES_TO_SHOW.GetValue();
	for( StepsType st: m_vStepsTypesToShow )
		defOut.choices.push_back( GameManager::StepsTypeToThemedString( st ) );
	if( defOut.choices.empty() )
	{
		OptionRowHandlerUtil::MakeEmptyRow( defOut, sParam );
		// Returns before the code below could read entry 0 of an empty list; the target value
		// stays unchanged.
		return;
	}
	// A type that is already set survives loading; only an invalid one is replaced by the first
	// type shown.
	if( m_pstToFill->Get() == STEPS_TYPE_INVALID )
		m_pstToFill->Set( m_vStepsTypesToShow[0] );
}

void OptionRowHandlerStepsType::ImportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
	std::vector<bool> vbSelectedOut[NUM_PLAYERS] ) const
{
	for( PlayerNumber p: vpns )
	{
		const Steps *pSteps = GAMESTATE->m_pCurSteps[PLAYER_1].Get();
		// Index 0 stands both when player 1 has no steps and when their type is not among those
		// shown.
		int iIndex = 0;
		if( pSteps )
		{
			auto it = std::find( m_vStepsTypesToShow.begin(), m_vStepsTypesToShow.end(), pSteps->m_StepsType );
			if( it != m_vStepsTypesToShow.end() )
				iIndex = int( it - m_vStepsTypesToShow.begin() );
		}
		SelectExactlyOne( iIndex, vbSelectedOut[p] );
	}
}

int OptionRowHandlerStepsType::ExportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
	const std::vector<bool> vbSelected[NUM_PLAYERS] ) const
{
	// A row without types still has its placeholder from MakeEmptyRow, but no type that a
	// selection could index.
	if( m_vStepsTypesToShow.empty() )
		return 0;
	for( PlayerNumber p: vpns )
		m_pstToFill->Set( m_vStepsTypesToShow[GetOneSelection( vbSelected[p] )] );
	return 0;
}
