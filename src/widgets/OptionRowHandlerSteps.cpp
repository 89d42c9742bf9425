/*
 * Offers the charts of the current song as choices and writes the chosen one straight into the
 * game state. Load picks the values to fill from its parameter, then builds the steps,
 * difficulties and choice texts as parallel lists. ImportOption and ExportOption map between an
 * index in those lists and the game state, so Load has to run before either.
 */
#include "core/global.h"
#include "widgets/OptionRowHandlerSteps.h"
#include "charts/Steps.h"
#include "core/RageException.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include <algorithm>

OptionRowHandlerSteps::~OptionRowHandlerSteps() {}

void OptionRowHandlerSteps::Init()
{
	OptionRowHandler::Init();
	m_ppStepsToFill = nullptr;
	m_pDifficultyToFill = nullptr;
	m_pst = nullptr;
	m_vSteps.clear();
	m_vDifficulties.clear();
}

void OptionRowHandlerSteps::Load( OptionRowDefinition &defOut, CStdString sParam )
{
	ASSERT( !sParam.empty() );
	Init();
	defOut.Init();
	if( sParam == "EditSteps" )
	{
		m_ppStepsToFill = &GAMESTATE->m_pCurSteps[PLAYER_1];
		m_pDifficultyToFill = &GAMESTATE->m_PreferredDifficulty[PLAYER_1];
		m_pst = &GAMESTATE->m_stEdit;
		m_vsReloadRowMessages.push_back( "EditStepsTypeChanged" );
	}
	else if( sParam == "EditSourceSteps" )
	{
		m_ppStepsToFill = &GAMESTATE->m_pEditSourceSteps;
		m_pst = &GAMESTATE->m_stEditSource;
		m_vsReloadRowMessages.push_back( "EditSourceStepsTypeChanged" );
		// Once player 1 has current steps, the source row is enabled for nobody.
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
	m_vsReloadRowMessages.push_back( "CurrentSongChanged" );

	const Song *pSong = GAMESTATE->m_pCurSong.Get();
	if( pSong )
	{
		const StepsType st = m_pst->Get();
		for( int dc = 0; dc < DIFFICULTY_EDIT; ++dc )
		{
			m_vDifficulties.push_back( (Difficulty) dc );
			// The lookup result is stored even when it is null, so each regular difficulty keeps
			// its own slot and index.
			m_vSteps.push_back( pSong->GetStepsByDifficulty( st, (Difficulty) dc ) );
		}
		std::vector<Steps *> vEdits;
		pSong->GetSteps( vEdits, st, DIFFICULTY_EDIT );
		for( Steps *p: vEdits )
		{
			m_vSteps.push_back( p );
			m_vDifficulties.push_back( DIFFICULTY_EDIT );
		}
		if( sParam == "EditSteps" )
		{
			// Only the row that picks the chart to edit gets this null entry, which the loop below
			// labels "NewEdit".
			m_vSteps.push_back( nullptr );
			m_vDifficulties.push_back( DIFFICULTY_EDIT );
		}
		for( unsigned i = 0; i < m_vSteps.size(); ++i )
		{
			// Edits share one difficulty and are told apart by description, while a regular slot
			// shows its difficulty name whether or not it has steps.
			if( m_vDifficulties[i] == DIFFICULTY_EDIT )
				defOut.choices.push_back( m_vSteps[i] ? m_vSteps[i]->GetDescription() : CStdString( "NewEdit" ) );
			else
				defOut.choices.push_back( DifficultyToThemedString( m_vDifficulties[i] ) );
		}
	}
	else
	{
		// Without a song, one null entry keeps all three lists at length 1, so index 0 stays valid
		// below.
		m_vSteps.push_back( nullptr );
		m_vDifficulties.push_back( DIFFICULTY_EDIT );
		defOut.choices.push_back( "none" );
	}

	// Loading itself changes the game state: entry 0 becomes the current value until an import or
	// export sets another.
	if( m_pDifficultyToFill )
		m_pDifficultyToFill->Set( m_vDifficulties[0] );
	m_ppStepsToFill->Set( m_vSteps[0] );
}

void OptionRowHandlerSteps::ImportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
	std::vector<bool> vbSelectedOut[NUM_PLAYERS] ) const
{
	for( PlayerNumber p: vpns )
	{
		std::vector<bool> &vbSelOut = vbSelectedOut[p];
		ASSERT( m_vSteps.size() == vbSelOut.size() );
		// The match is by pointer, so a null value selects the first null slot.
		auto it = std::find( m_vSteps.begin(), m_vSteps.end(), m_ppStepsToFill->Get() );
		if( it != m_vSteps.end() )
		{
			SelectExactlyOne( int( it - m_vSteps.begin() ), vbSelOut );
			continue;
		}
		if( m_pDifficultyToFill )
		{
			// When the steps are not in the list, the preferred difficulty decides. The choice is
			// exported at once, so that the steps in the game state agree with the row again.
			auto d = std::find( m_vDifficulties.begin(), m_vDifficulties.end(), GAMESTATE->m_PreferredDifficulty[PLAYER_1].Get() );
			if( d != m_vDifficulties.end() )
			{
				SelectExactlyOne( int( d - m_vDifficulties.begin() ), vbSelOut );
				ExportOption( def, std::vector<PlayerNumber>( 1, p ), vbSelectedOut );
				continue;
			}
		}
		// This last resort only marks the choice and leaves the game state as it is.
		SelectExactlyOne( 0, vbSelOut );
	}
}

int OptionRowHandlerSteps::ExportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
	const std::vector<bool> vbSelected[NUM_PLAYERS] ) const
{
	for( PlayerNumber p: vpns )
	{
		// One index serves both lists because Load always appends to them in pairs.
		const int i = GetOneSelection( vbSelected[p] );
		if( m_pDifficultyToFill )
			m_pDifficultyToFill->Set( m_vDifficulties[i] );
		m_ppStepsToFill->Set( m_vSteps[i] );
	}
	return 0;
}
