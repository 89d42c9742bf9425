// The operator actions of game commands: books, machine data, logs, memory
// cards and credits. They act only from a service-menu screen, whatever text
// asked for them.
#include "core/global.h"
#include "gamestate/GameCommand.h"
#include "config/PrefsManager.h"
#include "core/DateTime.h"
#include "core/RageLog.h"
#include "core/RandomGenerator.h"
#include "crypto/CryptRand.h"
#include "core/RageUtil.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "gamestate/GameState.h"
#include "gamestate/GameStateServices.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "songs/Song.h"
#include "songs/SongManager.h"

using GameStateServices::Flow;
using GameStateServices::SystemMessage;

namespace
{
// The clear action and the copy action share this mask, so both work on the same set of logs.
const char *const LOGS_MASK = "Data/crashinfo-*.txt";

// The trailing slash is part of the contract: callers append a file mask or a bare file name
// straight to the result.
CStdString MachineEditsDir()
{
	return CStdString( ProfileManager::MACHINE_PROFILE_DIR ) + "Edits/";
}

// The first card slot whose card is ready, mounted; PLAYER_INVALID if none.
PlayerNumber MountFirstReadyCard()
{
	MemoryCardAccess *pCards = GameStateServices::GetMemoryCards();
	if( pCards == nullptr )
		return PLAYER_INVALID;
	// Slots are tried in order, so player 1's card wins when both are ready. A card that is ready
	// but fails to mount is passed over and the next slot gets its turn. The card returned stays
	// mounted; the caller must pair this with UnmountCard on the same slot.
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( pCards->IsCardReady( (PlayerNumber) p ) && pCards->MountCard( (PlayerNumber) p, 10 ) )
			return (PlayerNumber) p;
	return PLAYER_INVALID;
}

void UnmountCard( PlayerNumber pn )
{
	if( GameStateServices::GetMemoryCards() )
		GameStateServices::GetMemoryCards()->UnmountCard( pn );
}

// iTotal minus iOK is the number of failed copies. iOverwritten counts targets that were there
// beforehand, whatever became of the copy itself.
struct CopyCount
{
	int iOK = 0, iTotal = 0, iOverwritten = 0;
};

// The copy is flat: only the base name of each source is kept, so two sources with the same name
// would land on one target. sToDir must end in a slash. A failed copy is left out of iOK and does
// not stop the rest.
CopyCount CopyFiles( const std::vector<CStdString> &vsFiles, const CStdString &sToDir )
{
	CopyCount c;
	for( const CStdString &sFrom: vsFiles )
	{
		const CStdString sTo = sToDir + Basename( sFrom );
		++c.iTotal;
		// Asked before the copy, because afterwards a target that was new would exist as well.
		if( FILEMAN->IsAFile( sTo ) )
			++c.iOverwritten;
		if( FileCopy( sFrom, sTo ) )
			++c.iOK;
	}
	// A cached listing of the target directory would not show the files just written.
	FILEMAN->FlushDirCache( sToDir );
	return c;
}

// Used after edit files have changed on disk. Saving comes first, so that the load reads back the
// present stats and not an older file's.
void ReloadMachineProfile()
{
	PROFILEMAN->SaveMachineProfile();
	PROFILEMAN->LoadMachineProfile();
}

// Only fPercentDP is the caller's. The other numbers are drawn independently, so grade, score and
// tap counts need not agree with one another.
HighScore MakeRandomHighScore( float fPercentDP )
{
	HighScore hs;
	hs.m_sName = "FAKE";
	hs.m_Grade = (Grade) ( rand() % 5 );
	// Gives 0 to 99000 in steps of 1000.
	hs.m_iScore = 1000 * ( rand() % 100 );
	hs.m_fPercentDP = fPercentDP;
	hs.m_fSurviveSeconds = RandomFloat( 30, 100 );
	PlayerOptions po;
	po.ChooseRandomModifiers();
	hs.m_sModifiers = po.GetString();
	hs.m_DateTime = DateTime::GetNow();
	hs.m_sPlayerGuid = MakeGuid();
	hs.m_sMachineGuid = MakeGuid();
	hs.m_iProductID = rand() % 10;
	for( int &i: hs.m_iTapNoteScores )
		i = rand() % 100;
	for( int &i: hs.m_iHoldNoteScores )
		i = rand() % 100;
	for( int r = 0; r < NUM_RADAR_CATEGORIES; ++r )
		hs.m_RadarValues[(RadarCategory) r] = RandomFloat( 0, 1 );
	return hs;
}

// Gives every chart and every listed course trail one more play and a full list of invented
// scores. What is already in the profile stays; the new scores are added to it.
void FillMachineStats()
{
	Profile *pProfile = PROFILEMAN->GetMachineProfile();
	// Drawn once and shared by all the scores of this fill. The range reaches past 1 on purpose of
	// the clamp: a draw of 1.1 is stored as 1.0, a draw of 0.7 stays 0.7.
	const float fPercentDP = std::min( 1.0f, std::max( 0.0f, RandomFloat( 0.6f, 1.2f ) ) );
	const int iCount = PREFSMAN->m_iMaxHighScoresPerListForMachine;
	if( SONGMAN )
	{
		for( Song *pSong: SONGMAN->GetAllSongs() )
			// A copy: a question by steps type may add generated charts.
			for( Steps *pSteps: std::vector<Steps *>( pSong->GetAllSteps() ) )
			{
				pProfile->IncrementStepsPlayCount( pSong, pSteps );
				for( int i = 0; i < iCount; ++i )
				{
					int iIndex;
					pProfile->AddStepsHighScore( pSong, pSteps, MakeRandomHighScore( fPercentDP ), iIndex );
				}
			}
		std::vector<Course *> vCourses;
		SONGMAN->GetAllCourses( vCourses, true );
		for( Course *pCourse: vCourses )
		{
			std::vector<Trail *> vTrails;
			pCourse->GetAllTrails( vTrails );
			for( Trail *pTrail: vTrails )
			{
				pProfile->IncrementCoursePlayCount( pCourse, pTrail );
				for( int i = 0; i < iCount; ++i )
				{
					int iIndex;
					pProfile->AddCourseHighScore( pCourse, pTrail, MakeRandomHighScore( fPercentDP ), iIndex );
				}
			}
		}
	}
	PROFILEMAN->SaveMachineProfile();
}
} // namespace

// Runs the flagged actions in a fixed order, whatever their order in the command text. Clearing
// stats comes before filling them, so a command with both leaves only invented scores; inserting a
// credit comes before clearing, so a command with both ends with no coins.
void GameCommand::ApplyOperatorActions() const
{
	// A new operator flag must be added to this list as well, or the screen check below will not
	// cover it and the flag alone will start nothing.
	const bool bAny = m_bClearBookkeepingData || m_bClearMachineStats || m_bClearMachineEdits || m_bClearMachineLogs ||
		m_bFillMachineStats || m_bTransferLogsFromMachine || m_bTransferStatsFromMachine || m_bTransferStatsToMachine ||
		m_bCopyEditsFromMachine || m_bCopyEditsToMachine || m_bInsertCredit || m_bClearCredits || m_bResetToFactoryDefaults;
	if( bAny && GameStateServices::GetTopScreenType() != GameStateServices::TOP_SCREEN_SYSTEM_MENU )
	{
		// Any theme text or Lua can name these; only the operator's menus may
		// run them.
		LOG->Warn( "Operator action refused outside a service menu: \"%s\"", m_Commands.v.empty() ? "" : m_Commands.v[0].ToString().c_str() );
	}
	else if( bAny )
	{
		if( m_bClearBookkeepingData )
		{
			if( Flow().ClearBookkeeping )
				Flow().ClearBookkeeping();
			// Written at once: cleared counts must not come back from the
			// old file after a power cut.
			if( Flow().WriteBookkeeping )
				Flow().WriteBookkeeping();
			SystemMessage( "Bookkeeping data cleared." );
		}
		if( m_bClearMachineStats && PROFILEMAN )
		{
			Profile *pProfile = PROFILEMAN->GetMachineProfile();
			// InitAll resets the whole profile, so the machine's identity is carried across by
			// hand and its GUID stays the same after a clear.
			const CStdString sGuid = pProfile->m_sGuid;
			pProfile->InitAll();
			pProfile->m_sGuid = sGuid;
			PROFILEMAN->SaveMachineProfile();
			SystemMessage( "Machine stats cleared." );
		}
		if( m_bClearMachineEdits && PROFILEMAN )
		{
			std::vector<CStdString> vs;
			FILEMAN->GetDirListing( MachineEditsDir() + "*.edit", vs, false, true );
			int iRemoved = 0, iErrors = 0;
			// The conditional picks which counter the increment applies to; a file that can't be
			// removed counts as an error and the loop goes on.
			for( const CStdString &s: vs )
				( FILEMAN->Remove( s ) ? iRemoved : iErrors )++;
			FILEMAN->FlushDirCache( MachineEditsDir() );
			ReloadMachineProfile();
			SystemMessage( ssprintf( "%d edits cleared, %d errors.", iRemoved, iErrors ) );
		}
		if( m_bClearMachineLogs )
		{
			std::vector<CStdString> vs;
			FILEMAN->GetDirListing( LOGS_MASK, vs, false, true );
			int iRemoved = 0, iErrors = 0;
			for( const CStdString &s: vs )
				( FILEMAN->Remove( s ) ? iRemoved : iErrors )++;
			FILEMAN->FlushDirCache( "Data/" );
			SystemMessage( ssprintf( "%d logs cleared, %d errors.", iRemoved, iErrors ) );
		}
		if( m_bFillMachineStats && PROFILEMAN )
		{
			FillMachineStats();
			SystemMessage( "Machine stats filled." );
		}
		if( m_bTransferLogsFromMachine )
		{
			const PlayerNumber pn = MountFirstReadyCard();
			if( pn == PLAYER_INVALID )
				SystemMessage( "Logs not copied - No memory cards ready." );
			else
			{
				std::vector<CStdString> vs;
				FILEMAN->GetDirListing( LOGS_MASK, vs, false, true );
				// The card is mounted only for the copy. It is released before the message, which
				// needs nothing but the counts.
				const CopyCount c = CopyFiles( vs, ProfileManager::GetMemoryCardMountPoint( pn ) + "Logs/" );
				UnmountCard( pn );
				SystemMessage( ssprintf( "Logs copied to P%d card: %d/%d copies OK.", pn + 1, c.iOK, c.iTotal ) );
			}
		}
		if( m_bTransferStatsFromMachine && PROFILEMAN )
		{
			const PlayerNumber pn = MountFirstReadyCard();
			if( pn == PLAYER_INVALID )
				SystemMessage( "Stats not saved - No memory cards ready." );
			else
			{
				const CStdString sDir = ProfileManager::GetMemoryCardMountPoint( pn ) + "MachineProfile/";
				const bool bOK = PROFILEMAN->GetMachineProfile()->SaveAllToDir( sDir, PREFSMAN->m_bSignProfileData );
				UnmountCard( pn );
				SystemMessage( ssprintf( bOK ? "Machine stats saved to P%d card." : "Error saving machine stats to P%d card.", pn + 1 ) );
			}
		}
		if( m_bTransferStatsToMachine && PROFILEMAN )
		{
			const PlayerNumber pn = MountFirstReadyCard();
			if( pn == PLAYER_INVALID )
				SystemMessage( "Stats not loaded - No memory cards ready." );
			else
			{
				Profile *pProfile = PROFILEMAN->GetMachineProfile();
				// The load works directly on the live machine profile, so a load that fails midway
				// could leave it half replaced. The full copy is put back on any result but
				// success.
				const Profile backup = *pProfile;
				const CStdString sDir = ProfileManager::GetMemoryCardMountPoint( pn ) + "MachineProfile/";
				const Profile::LoadResult lr = pProfile->LoadAllFromDir( sDir, PREFSMAN->m_bSignProfileData );
				const char *szMessage;
				switch( lr )
				{
				case Profile::success: szMessage = "Machine stats loaded from P%d card."; break;
				case Profile::failed_no_profile: szMessage = "There is no machine profile on P%d card."; break;
				case Profile::failed_tampered: szMessage = "The profile on P%d card contains corrupt or tampered data."; break;
				default: szMessage = "Unknown error when loading stats from P%d card."; break;
				}
				if( lr != Profile::success )
					*pProfile = backup;
				UnmountCard( pn );
				// The chosen text is itself the format, so each message above must hold exactly
				// one %d for the player number.
				SystemMessage( ssprintf( szMessage, pn + 1 ) );
			}
		}
		if( ( m_bCopyEditsFromMachine || m_bCopyEditsToMachine ) && PROFILEMAN )
		{
			const PlayerNumber pn = MountFirstReadyCard();
			if( pn == PLAYER_INVALID )
				SystemMessage( "Edits not copied - No memory cards ready." );
			else
			{
				std::vector<CStdString> vsDirs;
				ProfileManager::GetMemoryCardProfileDirs( vsDirs );
				const CStdString sCardDir = ProfileManager::GetMemoryCardMountPoint( pn ) + vsDirs[0] + "/Edits/";
				// If a command sets both directions, copying from the machine wins and the other
				// is not done.
				const bool bFrom = m_bCopyEditsFromMachine;
				std::vector<CStdString> vs;
				FILEMAN->GetDirListing( ( bFrom ? MachineEditsDir() : sCardDir ) + "*.edit", vs, false, true );
				const CopyCount c = CopyFiles( vs, bFrom ? sCardDir : MachineEditsDir() );
				UnmountCard( pn );
				// Only this direction changes the machine's own edits, so only here must the
				// profile be read again.
				if( !bFrom )
					ReloadMachineProfile();
				SystemMessage( ssprintf( bFrom ? "Copied to P%d card: %d/%d copies OK (%d overwritten)." :
					"Copied from P%d card: %d/%d copies OK (%d overwritten).", pn + 1, c.iOK, c.iTotal, c.iOverwritten ) );
			}
		}
		if( m_bInsertCredit )
		{
			// At least one coin is added even when the preference is 0; with 3 coins per credit,
			// three are added.
			GAMESTATE->m_iCoins += std::max( 1, PREFSMAN->m_iCoinsPerCredit.Get() );
			if( Flow().BookCoin )
				Flow().BookCoin( true );
			if( Flow().CoinsChanged )
				Flow().CoinsChanged();
		}
		if( m_bClearCredits )
		{
			// Remembered before the reset so the message can tell how many were lost.
			const int iDiscarded = GAMESTATE->m_iCoins;
			GAMESTATE->m_iCoins = 0;
			if( Flow().CoinsChanged )
				Flow().CoinsChanged();
			SystemMessage( ssprintf( "%i Coins discarded", iDiscarded ) );
		}
		if( m_bResetToFactoryDefaults )
		{
			PREFSMAN->ResetToFactoryDefaults();
			SystemMessage( "All options reset to factory defaults." );
		}
	}
	// Not one of the gated actions: this one works from any screen, and also when an operator
	// action in the same command was refused.
	if( m_bApplyDefaultOptions )
	{
		for( int i = 0; i < NUM_MULTI_PLAYERS; ++i )
			GAMESTATE->m_pPlayerState[i]->m_PlayerOptions.FromString( PREFSMAN->m_sDefaultModifiers );
		GAMESTATE->m_SongOptions.FromString( PREFSMAN->m_sDefaultModifiers );
	}
}
