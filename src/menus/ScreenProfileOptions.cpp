/*
 * Runs a five-row operator menu over the local profiles and turns its choices into preferences or
 * profile changes. ImportOptions and ExportOptions carry the first two rows from and to the
 * default-profile preferences, while MenuStart opens a text entry or a prompt for the other three.
 * The answer returns later as a screen message, and HandleScreenMessage then reads the row's
 * selection again to learn which profile is meant. Choice n of a profile row stands for entry n-1
 * of the lists from PROFILEMAN, so its IDs and names must come in the same order.
 */
#include "core/global.h"
#include "menus/ScreenProfileOptions.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "engine/ScreenPrompt.h"
#include "engine/ScreenTextEntry.h"
#include "gamestate/ProfileManager.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"

AutoScreenMessage( SM_DoneCreating );
AutoScreenMessage( SM_DoneRenaming );
AutoScreenMessage( SM_DoneDeleting );

REGISTER_SCREEN_CLASS( ScreenProfileOptions );

// Indexed by the row enum in the header, so both must keep the same order.
static const char *const PROFILE_ROW_NAMES[] = { "Player1Profile", "Player2Profile", "CreateNew", "Delete", "Rename" };
static const int MAX_NAME_LENGTH = 12;

static Preference<CStdString> &DefaultProfilePref( PlayerNumber pn )
{
	// Callers cast a row number to a player, which works because PO_PLAYER1 and PO_PLAYER2 head
	// the row enum. Any other value stops here instead of being taken for player 2.
	ASSERT_M( pn == PLAYER_1 || pn == PLAYER_2, ssprintf( "%i", (int) pn ) );
	return pn == PLAYER_1 ? PREFSMAN->m_sDefaultLocalProfileIDP1 : PREFSMAN->m_sDefaultLocalProfileIDP2;
}

ScreenProfileOptions::ScreenProfileOptions( const CStdString &sName ): ScreenOptions( sName )
{
	if( LOG )
		LOG->Trace( "ScreenProfileOptions::ScreenProfileOptions()" );
}

bool ScreenProfileOptions::ValidateName( const CStdString &sAnswer, CStdString &sErrorOut )
{
	// Trimming a copy only tests whether anything is left: a name of two spaces is refused, while
	// " AB " passes and keeps its spaces in the caller's string.
	CStdString s = sAnswer;
	TrimLeft( s );
	TrimRight( s );
	if( s.empty() )
	{
		sErrorOut = "The profile name cannot be blank.";
		return false;
	}
	return true;
}

void ScreenProfileOptions::Init()
{
	ScreenOptions::Init();

	std::vector<CStdString> vsNames;
	PROFILEMAN->GetLocalProfileDisplayNames( vsNames );
	std::vector<OptionRowDefinition> vDefs( NUM_PROFILE_OPTIONS_LINES );
	for( int i = 0; i < NUM_PROFILE_OPTIONS_LINES; ++i )
	{
		OptionRowDefinition &def = vDefs[i];
		def.Init();
		def.name = PROFILE_ROW_NAMES[i];
		def.bOneChoiceForAllPlayers = true;
		def.selectType = SELECT_ONE;
		def.layoutType = LAYOUT_SHOW_ALL_IN_ROW;
		def.enabledForPlayers = { PLAYER_1, PLAYER_2 };
		// The create row acts as a button and needs a single choice. The others put "-NONE-"
		// first, which shifts every profile up by one.
		if( i == PO_CREATE_NEW )
			def.choices.push_back( "PRESS START" );
		else
		{
			def.choices.push_back( "-NONE-" );
			def.choices.insert( def.choices.end(), vsNames.begin(), vsNames.end() );
		}
	}
	// The handlers are all null because this class moves the row values itself in ImportOptions
	// and ExportOptions.
	Set( Together, vDefs, std::vector<OptionRowHandler *>( vDefs.size(), nullptr ) );
	SOUND->PlayMusic( THEME->GetPath( EC_SOUNDS, "ScreenMachineOptions", "music" ) );
}

void ScreenProfileOptions::ImportOptions( int iRow, const std::vector<PlayerNumber> &vpns )
{
	OptionRow &row = GetRow( iRow );
	if( iRow == PO_PLAYER1 || iRow == PO_PLAYER2 )
	{
		std::vector<CStdString> vsIDs;
		PROFILEMAN->GetLocalProfileIDs( vsIDs );
		const CStdString sID = DefaultProfilePref( (PlayerNumber) iRow ).Get();
		// An ID found at index 2 selects choice 3. An empty ID, or one whose profile is no longer
		// listed, falls through to choice 0.
		auto it = std::find( vsIDs.begin(), vsIDs.end(), sID );
		if( !sID.empty() && it != vsIDs.end() )
		{
			row.SelectOnlyShared( (int) ( it - vsIDs.begin() ) + 1 );
			return;
		}
	}
	row.SelectOnlyShared( 0 );
}

void ScreenProfileOptions::ExportOptions( int iRow, const std::vector<PlayerNumber> &vpns )
{
	if( iRow != PO_PLAYER1 && iRow != PO_PLAYER2 )
		return;
	const int iSel = GetRow( iRow ).GetSharedFirstSelection( true );
	std::vector<CStdString> vsIDs;
	PROFILEMAN->GetLocalProfileIDs( vsIDs );
	// The reverse of ImportOptions: choice 3 stores vsIDs[2], and choice 0 or one past the list
	// stores an empty ID.
	DefaultProfilePref( (PlayerNumber) iRow ).Set( iSel < 1 || iSel > (int) vsIDs.size() ? CStdString() : vsIDs[iSel - 1] );
}

// MenuStart uses this to word its question and HandleScreenMessage to act on the answer, so the
// row must still have the same choice when the answer arrives.
CStdString ScreenProfileOptions::GetSelectedProfileID( int iRow ) const
{
	const int iSel = GetRow( iRow ).GetSharedFirstSelection( true );
	std::vector<CStdString> vsIDs;
	PROFILEMAN->GetLocalProfileIDs( vsIDs );
	return iSel < 1 || iSel > (int) vsIDs.size() ? CStdString() : vsIDs[iSel - 1];
}

CStdString ScreenProfileOptions::GetSelectedProfileName( int iRow ) const
{
	const int iSel = GetRow( iRow ).GetSharedFirstSelection( true );
	std::vector<CStdString> vsNames;
	PROFILEMAN->GetLocalProfileDisplayNames( vsNames );
	return iSel < 1 || iSel > (int) vsNames.size() ? CStdString() : vsNames[iSel - 1];
}

void ScreenProfileOptions::MenuStart( PlayerNumber pn, InputEventType type )
{
	// The rows share one cursor, so player 1's row is the current row whichever player pressed
	// Start.
	switch( GetCurrentRow( PLAYER_1 ) )
	{
	case PO_CREATE_NEW:
		// Repeats of a held Start are swallowed, or they would open further text entries.
		if( type == IET_FIRST_PRESS )
			SCREENMAN->TextEntry( SM_DoneCreating, "Enter a profile name", "", MAX_NAME_LENGTH, ValidateName );
		break;
	case PO_DELETE:
	{
		if( type != IET_FIRST_PRESS )
			break;
		const CStdString sID = GetSelectedProfileID( PO_DELETE );
		if( sID.empty() )
			SCREENMAN->PlayInvalidSound();
		else
			SCREENMAN->Prompt( SM_DoneDeleting, ssprintf( "Delete profile %s '%s'?", sID.c_str(), GetSelectedProfileName( PO_DELETE ).c_str() ),
				PROMPT_YES_NO, ANSWER_NO );
		break;
	}
	case PO_RENAME:
	{
		if( type != IET_FIRST_PRESS )
			break;
		const CStdString sID = GetSelectedProfileID( PO_RENAME );
		if( sID.empty() )
			SCREENMAN->PlayInvalidSound();
		else
		{
			const CStdString sName = GetSelectedProfileName( PO_RENAME );
			SCREENMAN->TextEntry( SM_DoneRenaming, ssprintf( "Rename profile %s '%s'", sID.c_str(), sName.c_str() ), sName, MAX_NAME_LENGTH, ValidateName );
		}
		break;
	}
	default:
		ScreenOptions::MenuStart( pn, type );
	}
}

void ScreenProfileOptions::HandleScreenMessage( ScreenMessage sm )
{
	CStdString sError;
	if( sm == SM_DoneCreating )
	{
		const CStdString sName = ScreenTextEntry::s_sLastAnswer;
		// A cancelled entry or a blank name changes nothing. Only a successful change reloads the
		// screen; a failure is shown with SM_None, so closing that prompt triggers none of the
		// branches here.
		if( !ScreenTextEntry::s_bCancelledLast && ValidateName( sName, sError ) )
		{
			if( PROFILEMAN->CreateLocalProfile( sName ) )
				SCREENMAN->SetNewScreen( "ScreenProfileOptions" );
			else
				SCREENMAN->Prompt( SM_None, ssprintf( "Error creating profile '%s'.", sName.c_str() ) );
		}
	}
	else if( sm == SM_DoneRenaming )
	{
		const CStdString sNew = ScreenTextEntry::s_sLastAnswer;
		if( !ScreenTextEntry::s_bCancelledLast && ValidateName( sNew, sError ) )
		{
			const CStdString sID = GetSelectedProfileID( PO_RENAME ), sOld = GetSelectedProfileName( PO_RENAME );
			// A row left on "-NONE-" gives no ID and ends in the same error message as a rename
			// that failed.
			if( !sID.empty() && PROFILEMAN->RenameLocalProfile( sID, sNew ) )
				SCREENMAN->SetNewScreen( "ScreenProfileOptions" );
			else
				SCREENMAN->Prompt( SM_None, ssprintf( "Error renaming profile %s '%s'\nto '%s'.", sID.c_str(), sOld.c_str(), sNew.c_str() ) );
		}
	}
	else if( sm == SM_DoneDeleting )
	{
		if( ScreenPrompt::s_LastAnswer == ANSWER_YES )
		{
			const CStdString sID = GetSelectedProfileID( PO_DELETE ), sName = GetSelectedProfileName( PO_DELETE );
			if( !sID.empty() && PROFILEMAN->DeleteLocalProfile( sID ) )
				SCREENMAN->SetNewScreen( "ScreenProfileOptions" );
			else
				SCREENMAN->Prompt( SM_None, ssprintf( "Error deleting profile %s '%s'.", sID.c_str(), sName.c_str() ) );
		}
	}
	ScreenOptions::HandleScreenMessage( sm );
}

void ScreenProfileOptions::GoToNextScreen()
{
	// The preferences are written out before leaving; going back through GoToPrevScreen alone
	// skips this save.
	PREFSMAN->SavePrefsToDisk();
	GoToPrevScreen();
}

void ScreenProfileOptions::GoToPrevScreen()
{
	SCREENMAN->SetNewScreen( "ScreenOptionsMenu" );
}
