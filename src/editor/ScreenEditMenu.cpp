/*
 * Runs the menu from which a chart is opened in the step editor, created or deleted. Up, down,
 * left and right move the selector, and Start on the action row runs DoAction, which puts song,
 * style and chart into the game state before anything else happens. Prompts and text entries
 * answer later: their callbacks take no data and find their chart in the file-level pointers, and
 * their messages come back through HandleScreenMessage. Both ways of deleting end in
 * DeleteStepsFromMemory, while cancelling the name of a new edit calls RemoveSteps alone, so no
 * song file is written for it.
 */
#include "core/global.h"
#include "editor/ScreenEditMenu.h"
#include "actors/ActorUtil.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "editor/ScreenEdit.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenPrompt.h"
#include "engine/ScreenTextEntry.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenEditMenu );

AutoScreenMessage( SM_RefreshSelector );
AutoScreenMessage( SM_BackFromEditDescription );

// The answers of the theme's delete screen at edit mode 1.
static const ScreenMessage SM_DeleteDone = 14;
static const ScreenMessage SM_DeleteFailed = 15;

namespace
{
// The chart being named; the text entry's callbacks take no data.
Song *g_pNewSong = nullptr;
// DoAction sets both pointers just before the text entry opens, and SetEditDescription or
// CancelNewEdit clears them again.
Steps *g_pNewSteps = nullptr;

// Refuses an empty name and one already used by another edit of the same steps type. The new chart
// is passed along too, because it is already in the song while it is being named.
bool ValidateEditDescription( const CStdString &sAnswer, CStdString &sErrorOut )
{
	if( sAnswer.empty() )
	{
		sErrorOut = "You must supply a name for your new edit.";
		return false;
	}
	if( g_pNewSong && g_pNewSteps && !g_pNewSong->IsEditDescriptionUnique( g_pNewSteps->m_StepsType, sAnswer, g_pNewSteps ) )
	{
		sErrorOut = "The supplied name supplied conflicts with another edit.\n\nPlease use a different name.";
		return false;
	}
	return true;
}

void SetEditDescription( const CStdString &sAnswer )
{
	if( g_pNewSteps )
		g_pNewSteps->SetDescription( sAnswer );
	g_pNewSong = nullptr;
	g_pNewSteps = nullptr;
}

// DoAction adds the chart to the song before asking for its name, so backing out has to take it
// out again. RemoveSteps also clears the game state's references to it.
void CancelNewEdit()
{
	if( g_pNewSong && g_pNewSteps )
		ScreenEditMenu::RemoveSteps( g_pNewSong, g_pNewSteps );
	g_pNewSong = nullptr;
	g_pNewSteps = nullptr;
}

int CurrentEditMode()
{
	return THEME->GetMetricI( "Common", "EditMode" );
}

// The chart the delete prompt asks about.
Song *g_pDeleteSong = nullptr;
Steps *g_pDeleteSteps = nullptr;

// After a No the pointers stay set, but DoAction overwrites both before it opens the next delete
// prompt.
void DeleteOnYes( void * )
{
	if( g_pDeleteSong && g_pDeleteSteps )
		ScreenEditMenu::DeleteStepsFromMemory( g_pDeleteSong, g_pDeleteSteps );
	g_pDeleteSong = nullptr;
	g_pDeleteSteps = nullptr;
}
} // namespace

ScreenEditMenu::ScreenEditMenu( const CStdString &sName ): ScreenWithMenuElements( sName )
{
	if( LOG )
		LOG->Trace( "ScreenEditMenu::ScreenEditMenu()" );
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( !GAMESTATE->m_bSideIsJoined[p] )
			GAMESTATE->JoinPlayer( (PlayerNumber) p );
}

ScreenEditMenu::~ScreenEditMenu()
{
	if( LOG )
		LOG->Trace( "ScreenEditMenu::~ScreenEditMenu()" );
}

void ScreenEditMenu::Init()
{
	ScreenWithMenuElements::Init();

	m_Selector.SetXY( 0, 0 );
	AddChild( &m_Selector );

	GAMESTATE->m_fSongBeat = 0;

	m_textExplanation.SetName( "Explanation" );
	m_textExplanation.LoadFromFont( THEME->GetPath( EC_FONTS, m_sName, "explanation" ) );
	ActorUtil::SetXYFromMetrics( &m_textExplanation, m_sName );
	RefreshExplanationText();
	AddChild( &m_textExplanation );

	m_textNumStepsLoadedFromProfile.SetName( "NumStepsLoadedFromProfile" );
	m_textNumStepsLoadedFromProfile.LoadFromFont( THEME->GetPath( EC_FONTS, m_sName, "NumStepsLoadedFromProfile" ) );
	ActorUtil::SetXYAndOnCommand( &m_textNumStepsLoadedFromProfile, m_sName, this );
	RefreshNumStepsLoadedFromProfile();
	AddChild( &m_textNumStepsLoadedFromProfile );

	SortByDrawOrder();
	if( SOUND )
		SOUND->PlayMusic( THEME->GetPath( EC_SOUNDS, m_sName, "music" ), true );
}

void ScreenEditMenu::RefreshExplanationText()
{
	// The metric's name is put together from "Explanation" and the name of the selected row, so
	// the theme needs one such metric for each row.
	m_textExplanation.SetText( THEME->GetMetric( m_sName, "Explanation" + EditMenuRowToString( m_Selector.GetSelectedRow() ) ) );
	// Stopping the running tweens first lets the On command start afresh when rows change quickly.
	m_textExplanation.StopTweening();
	ActorUtil::RunOnCommand( m_textExplanation, m_sName, this );
}

void ScreenEditMenu::RefreshNumStepsLoadedFromProfile()
{
	// Each comparison adds 0 or 1, so this counts the charts that have a valid profile slot.
	// Without a song manager the text shows 0.
	int iCount = 0;
	if( SONGMAN )
		for( const Song *pSong: SONGMAN->GetAllSongs() )
			for( const Steps *pSteps: pSong->GetAllSteps() )
				iCount += pSteps->GetLoadedFromProfileSlot() != PROFILE_SLOT_INVALID;
	m_textNumStepsLoadedFromProfile.SetText( ssprintf( "edits used: %d", iCount ) );
}

void ScreenEditMenu::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_RefreshSelector )
	{
		m_Selector.SelectFromGameState();
		RefreshNumStepsLoadedFromProfile();
	}
	else if( sm == SM_ToNextScreen )
	{
		SCREENMAN->SetNewScreen( "ScreenEdit" );
		return;
	}
	else if( sm == SM_ToPrevScreen )
	{
		SCREENMAN->SetNewScreen( THEME->GetMetric( m_sName, "PrevScreen" ) );
		return;
	}
	else if( sm == SM_DeleteDone )
	{
		LOG->Trace( "Delete successful; deleting steps from memory" );
		// The delete screen's answer carries no chart, so the one still selected in the menu is
		// taken.
		DeleteStepsFromMemory( m_Selector.GetSelectedSong(), m_Selector.GetSelectedSteps() );
	}
	else if( sm == SM_DeleteFailed )
		LOG->Trace( "Delete failed; not deleting steps" );
	else if( sm == SM_BackFromEditDescription )
	{
		// The message is the same for a confirmed and a cancelled name; only this flag tells them
		// apart.
		if( !ScreenTextEntry::s_bCancelledLast )
		{
			if( SOUND )
				SOUND->StopMusic();
			StartTransitioning( SM_ToNextScreen );
		}
		else
			// Removing the chart made the generated charts again: the
			// lists are rebuilt, their selections kept.
			m_Selector.OnRowValueChanged( ROW_STEPS_TYPE );
	}
	ScreenWithMenuElements::HandleScreenMessage( sm );
}

void ScreenEditMenu::MenuUp( PlayerNumber )
{
	if( !m_Selector.CanMoveUp() )
		return;
	m_Selector.MoveUp();
	RefreshExplanationText();
}

void ScreenEditMenu::MenuDown( PlayerNumber )
{
	if( !m_Selector.CanMoveDown() )
		return;
	m_Selector.MoveDown();
	RefreshExplanationText();
}

void ScreenEditMenu::MenuLeft( PlayerNumber, InputEventType type )
{
	// Only the release is ignored, so the first press and the repeats of a held button each move
	// the choice one step.
	if( type != IET_RELEASE && m_Selector.CanMoveLeft() )
		m_Selector.MoveLeft();
}

void ScreenEditMenu::MenuRight( PlayerNumber, InputEventType type )
{
	if( type != IET_RELEASE && m_Selector.CanMoveRight() )
		m_Selector.MoveRight();
}

void ScreenEditMenu::MenuStart( PlayerNumber pn )
{
	// Without this check a second Start during the transition could run the action again, for
	// example creating a second chart.
	if( IsTransitioning() )
		return;
	// On the other rows Start just steps down, so repeated presses lead to the action row.
	if( m_Selector.GetSelectedRow() != ROW_ACTION )
	{
		MenuDown( pn );
		return;
	}
	DoAction();
}

void ScreenEditMenu::MenuBack( PlayerNumber )
{
	Cancel( SM_ToPrevScreen );
	if( SOUND )
		SOUND->StopMusic();
}

void ScreenEditMenu::RemoveSteps( Song *pSong, Steps *pSteps )
{
	// Deleting regenerates the song's generated charts, so references to
	// them go too.
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		const Steps *pCur = GAMESTATE->m_pCurSteps[p].Get();
		if( pCur == nullptr )
			continue;
		// A generated chart counts only if the song being changed is the current one; generated
		// charts of other songs stay selected.
		const bool bGenerated = pCur->IsAutogen() && GAMESTATE->m_pCurSong.Get() == pSong;
		if( pCur == pSteps || bGenerated )
			GAMESTATE->m_pCurSteps[p].Set( nullptr );
	}
	// This comes last because the loop above still reads the current charts, which the call may
	// free.
	pSong->DeleteSteps( pSteps );
}

void ScreenEditMenu::DeleteStepsFromMemory( Song *pSong, Steps *pSteps )
{
	RemoveSteps( pSong, pSteps );
	// A failed write is only logged: the chart is already gone from memory and stays so.
	if( CurrentEditMode() == EDIT_MODE_FULL && !pSong->SaveToSongFile() )
		LOG->Warn( "The song file of \"%s\" could not be written after deleting a chart", pSong->GetSongDir().c_str() );
	SCREENMAN->SendMessageToTopScreen( SM_RefreshSelector );
}

void ScreenEditMenu::DoAction()
{
	// An empty chart list leaves nothing to act on.
	if( m_Selector.GetActions().empty() )
	{
		SCREENMAN->PlayInvalidSound();
		return;
	}
	Song *pSong = m_Selector.GetSelectedSong();
	const StepsType st = m_Selector.GetSelectedStepsType();
	Steps *pSteps = m_Selector.GetSelectedSteps();
	const Difficulty dc = m_Selector.GetSelectedDifficulty();
	Steps *pSourceSteps = m_Selector.GetSelectedSourceSteps();
	const EditMenuAction action = m_Selector.GetSelectedAction();

	GAMESTATE->m_pCurSong.Set( pSong );
	const Style *pStyle = GameManager::GetEditorStyleForStepsType( st );
	ASSERT_M( pStyle != nullptr, "No valid style has been found for edit mode!" );
	GAMESTATE->m_pCurStyle.Set( pStyle );
	// For a create action this is null at first; the new chart is set further down.
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );

	// The check stands ahead of the switch, so a song without music refuses deletion as well as
	// editing and creating.
	if( !pSong->HasMusic() )
	{
		SCREENMAN->Prompt( SM_None, "This song is missing a music file and cannot be edited", PROMPT_OK );
		return;
	}

	switch( action )
	{
	case EDIT_MENU_ACTION_CREATE:
	{
		ASSERT( pSteps == nullptr );
		Steps *pNew = new Steps;
		// With a source chart the notes are copied over to the chosen steps type; otherwise the
		// chart starts blank at meter 1.
		if( pSourceSteps )
			pNew->CopyFrom( pSourceSteps, st, pSong->GetMusicLengthSeconds() );
		else
		{
			pNew->CreateBlank( st );
			pNew->SetMeter( 1 );
		}
		pNew->SetDifficulty( dc );
		CStdString sDescription;
		pSong->MakeUniqueEditDescription( st, sDescription );
		pNew->SetDescription( sDescription );
		pSong->AddSteps( pNew );
		// No file holds the new chart until the editor saves it.
		ScreenEdit::SongWithUnsavedChanges() = pSong;
		SCREENMAN->PlayStartSound();
		GAMESTATE->m_pCurSong.Set( pSong );
		GAMESTATE->m_pCurSteps[PLAYER_1].Set( pNew );
		// The naming step after the switch works on pSteps, which was null until now.
		pSteps = pNew;
		break;
	}
	case EDIT_MENU_ACTION_DELETE:
		ASSERT( pSteps != nullptr );
		// The theme's screen reports back with SM_DeleteDone or SM_DeleteFailed. The prompt
		// instead calls DeleteOnYes on a Yes and has No as its default answer.
		if( CurrentEditMode() == EDIT_MODE_HOME )
			SCREENMAN->AddNewScreenToTop( "ScreenEditMenuDeleteSteps" );
		else
		{
			g_pDeleteSong = pSong;
			g_pDeleteSteps = pSteps;
			SCREENMAN->Prompt( SM_RefreshSelector, "These steps will be lost permanently.\n\nContinue with delete?", PROMPT_YES_NO,
				ANSWER_NO, DeleteOnYes );
		}
		return;
	case EDIT_MENU_ACTION_EDIT:
		break;
	default:
		FAIL_M( ssprintf( "Invalid edit menu action %d", (int) action ) );
	}

	// Only a new chart of the edit difficulty is named first. The move to the editor then waits
	// for SM_BackFromEditDescription; all other cases fall through and start it here.
	if( action == EDIT_MENU_ACTION_CREATE && dc == DIFFICULTY_EDIT )
	{
		g_pNewSong = pSong;
		g_pNewSteps = pSteps;
		SCREENMAN->TextEntry( SM_BackFromEditDescription, "Name the new edit.", pSteps->GetDescription(), 12,
			ValidateEditDescription, SetEditDescription, CancelNewEdit );
		return;
	}
	if( SOUND )
		SOUND->StopMusic();
	SCREENMAN->PlayStartSound();
	StartTransitioning( SM_ToNextScreen );
}
