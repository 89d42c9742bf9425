/*
 * Chooses the profile for each player and the machine, loads and saves them, and files scores and
 * play counts in them. A player's profile comes from a ready memory card or else from a local
 * directory; m_sProfileDir holds where it will be saved and is empty for a player without one.
 * Loading records a hash of Stats.xml and whether saving is barred, and SaveProfile checks both
 * before it writes. Scores go to the player's profile if it is persistent and to the machine
 * profile, whose high score lists ask for a minimum percentage. The song library gets its answers
 * through callbacks installed by the constructor.
 */
#include "core/global.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/GameState.h"
#include "gamestate/GameStateServices.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/Preference.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongServices.h"
#include "themes/LuaBinding.h"
#include "themes/LuaManager.h"
#include "themes/ThemeManager.h"

ProfileManager *PROFILEMAN = nullptr;

const char *const ProfileManager::LOCAL_PROFILES_DIR = "Data/LocalProfiles/";
const char *const ProfileManager::MACHINE_PROFILE_DIR = "Data/MachineProfile/";

static Preference<CStdString> g_sMemoryCardProfileSubdir( "MemoryCardProfileSubdir", "Halcyra" );
// A list separated by semicolons: "A;B" adds the subfolders A and B, searched in that order after
// the preferred one.
static Preference<CStdString> g_sMemoryCardProfileImportSubdirs( "MemoryCardProfileImportSubdirs", "" );

namespace
{
const int MAX_LOCAL_PROFILES = 1000;

bool SignProfiles() { return PREFSMAN && PREFSMAN->m_bSignProfileData.Get(); }
// Returns 0 for a missing Stats.xml, so a file that appears or vanishes after the load shows up as
// a change. The directory cache is flushed first, because the answer has to reflect the disk as it
// is now.
unsigned StatsHash( const CStdString &sDir )
{
	FILEMAN->FlushDirCache( sDir );
	return IsAFile( sDir + "Stats.xml" ) ? GetFileHash( sDir + "Stats.xml" ) : 0;
}

// The song library's look-ups, answered from the profiles.
bool IsPersistentSlot( ProfileSlot slot ) { return PROFILEMAN->IsPersistentProfile( slot ); }
int NumTimesPlayed( ProfileSlot slot, const Song *pSong )
{
	const Profile *p = PROFILEMAN->GetProfile( slot );
	return p ? p->GetSongNumTimesPlayed( pSong ) : 0;
}
// On false, out is left untouched, so the caller must look at the result before using the date.
bool LastPlayed( ProfileSlot slot, const Song *pSong, DateTime &out )
{
	const Profile *p = PROFILEMAN->GetProfile( slot );
	if( !p || p->GetSongNumTimesPlayed( pSong ) == 0 )
		return false;
	out = p->GetSongLastPlayedDateTime( pSong );
	return true;
}
void Grades( const Song *pSong, StepsType st, int aiCounts[NUM_GRADES] ) { PROFILEMAN->GetMachineProfile()->GetGrades( pSong, st, aiCounts ); }
bool CourseHasMachineScores( const Course *pCourse ) { return PROFILEMAN->GetMachineProfile()->GetCourseNumTimesPlayed( pCourse ) != 0; }
bool CourseLastPlayed( const Course *pCourse, DateTime &out )
{
	const Profile *p = PROFILEMAN->GetMachineProfile();
	if( p->GetCourseNumTimesPlayed( pCourse ) == 0 )
		return false;
	out = p->GetCourseLastPlayedDateTime( pCourse );
	return true;
}
CStdString ProfileDir( ProfileSlot slot ) { return PROFILEMAN->GetProfileDir( slot ); }
CStdString PlayerName( PlayerNumber pn ) { return PROFILEMAN->GetPlayerName( pn ); }
void SaveMachine() { PROFILEMAN->SaveMachineProfile(); }
void LoadMachine() { PROFILEMAN->LoadMachineProfile(); }
}

// Clears the per-player flags and hands the song library its callbacks, but reads no profile; Init
// does that.
ProfileManager::ProfileManager()
{
	if( LOG )
		LOG->Trace( "ProfileManager::ProfileManager()" );
	for( int p = 0; p < NUM_PLAYERS; ++p )
	{
		m_bWasLoadedFromMemoryCard[p] = m_bLastLoadWasTamperedOrCorrupt[p] = m_bLastLoadWasFromLastGood[p] = false;
		m_bDoNotSave[p] = m_bStatsXmlKnown[p] = false;
		m_uStatsXmlHash[p] = 0;
	}
	SongServices::SetIsPersistentProfileFn( IsPersistentSlot );
	SongServices::SetNumTimesPlayedFn( NumTimesPlayed );
	SongServices::SetLastPlayedFn( LastPlayed );
	SongServices::SetGradesFn( Grades );
	SongServices::SetCourseHasMachineScoresFn( CourseHasMachineScores );
	SongServices::SetCourseLastPlayedFn( CourseLastPlayed );
	SongServices::SetProfileDirFn( ProfileDir );
	SongServices::SetPlayerNameFn( PlayerName );
	SongServices::SetSaveMachineProfileFn( SaveMachine );
	SongServices::SetLoadMachineProfileFn( LoadMachine );
}

// Takes back each callback set in the constructor, since they would otherwise go on using
// PROFILEMAN after the manager is gone.
ProfileManager::~ProfileManager()
{
	SongServices::SetIsPersistentProfileFn( nullptr );
	SongServices::SetNumTimesPlayedFn( nullptr );
	SongServices::SetLastPlayedFn( nullptr );
	SongServices::SetGradesFn( nullptr );
	SongServices::SetCourseHasMachineScoresFn( nullptr );
	SongServices::SetCourseLastPlayedFn( nullptr );
	SongServices::SetProfileDirFn( nullptr );
	SongServices::SetPlayerNameFn( nullptr );
	SongServices::SetSaveMachineProfileFn( nullptr );
	SongServices::SetLoadMachineProfileFn( nullptr );
}

void ProfileManager::Init()
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		m_bWasLoadedFromMemoryCard[p] = m_bLastLoadWasTamperedOrCorrupt[p] = m_bLastLoadWasFromLastGood[p] = false;
	LoadMachineProfile();
	// Themes see PROFILEMAN from now on, not only after the next Lua reset.
	if( LUA && PROFILEMAN == this )
	{
		// Get and Release must stay paired around the work on the Lua state.
		lua_State *L = LUA->Get();
		LuaBinding<ProfileManager>::PublishSingleton( L );
		LUA->Release( L );
	}
}

// Guards the per-player arrays, which are indexed directly by the player number.
void ProfileManager::CheckPlayer( PlayerNumber pn )
{
	if( pn != PLAYER_1 && pn != PLAYER_2 )
		RageFatalError( "Invalid PlayerNumber provided: %i", (int) pn );
}

// The machine slot passes this check but has no entry of its own in the player arrays, so callers
// handle PROFILE_SLOT_MACHINE before they index by slot.
void ProfileManager::CheckSlot( ProfileSlot slot )
{
	if( slot != PROFILE_SLOT_PLAYER_1 && slot != PROFILE_SLOT_PLAYER_2 && slot != PROFILE_SLOT_MACHINE )
		RageFatalError( "Invalid ProfileSlot specified: %i", (int) slot );
}

// The preferred subfolder goes in first. LoadProfileFromMemoryCard relies on finding it at index
// 0, as the place a card is saved to.
void ProfileManager::GetMemoryCardProfileDirs( std::vector<CStdString> &vsOut )
{
	vsOut.push_back( g_sMemoryCardProfileSubdir.Get() );
	split( g_sMemoryCardProfileImportSubdirs.Get(), ";", vsOut, true );
}

// Mount points count from 1 while players count from 0, so the first player gets "/@mc1/".
CStdString ProfileManager::GetMemoryCardMountPoint( PlayerNumber pn )
{
	return ssprintf( "/@mc%d/", (int) pn + 1 );
}

// Hashes the file in the current m_sProfileDir, so it has to be called again whenever that
// directory or the file's contents change through this class.
void ProfileManager::RememberStatsXml( PlayerNumber pn )
{
	m_bStatsXmlKnown[pn] = true;
	m_uStatsXmlHash[pn] = StatsHash( m_sProfileDir[pn] );
}

// Loads one directory into the player's slot and falls back to its LastGood copy when the profile
// is unreadable. A missing profile does not trigger the fallback: it returns failed_no_profile
// with saving allowed, which is how a new player's first save can create the files. The directory
// and the flags are set even when the load fails.
Profile::LoadResult ProfileManager::LoadProfile( PlayerNumber pn, const CStdString &sProfileDir, bool bIsMemCard )
{
	LOG->Trace( "LoadingProfile P%d, %s, %d", (int) pn + 1, sProfileDir.c_str(), (int) bIsMemCard );
	ASSERT_M( !sProfileDir.empty(), "The profile directory is empty!" );
	ASSERT_M( sProfileDir.Right( 1 ) == "/", "The specified directory isn't a directory!" );

	m_sProfileDir[pn] = sProfileDir;
	m_bWasLoadedFromMemoryCard[pn] = bIsMemCard;
	m_bLastLoadWasFromLastGood[pn] = false;

	const bool bSign = SignProfiles();
	Profile::LoadResult res = m_Profile[pn].LoadAllFromDir( sProfileDir, bSign );
	// The copy is refreshed only after a successful load, so an unreadable profile never replaces
	// the last readable one. It includes the signature files, since LastGood is checked under the
	// same signing rule.
	if( res == Profile::success )
		Profile::BackupToDir( sProfileDir, sProfileDir + "LastGood/" );
	// Stays true even if LastGood then loads; m_bLastLoadWasFromLastGood tells the two outcomes
	// apart.
	m_bLastLoadWasTamperedOrCorrupt[pn] = res == Profile::failed_tampered;
	if( res == Profile::failed_tampered )
	{
		const Profile::LoadResult res2 = m_Profile[pn].LoadAllFromDir( sProfileDir + "LastGood/", bSign );
		m_bLastLoadWasFromLastGood[pn] = res2 == Profile::success;
		if( res2 == Profile::failed_no_profile )
		{
			LOG->Trace( "Profile was corrupt and LastGood for %s doesn't exist; error is Profile::failed_tampered", sProfileDir.c_str() );
			// Removes what the attempt on LastGood may have left in the object. res keeps
			// failed_tampered, because the main profile exists and could not be read.
			m_Profile[pn].InitAll();
		}
		else
			res = res2;
	}
	// A profile that could not be read at all is not written over: saving
	// the blank record would cost the player what is still on disk.
	m_bDoNotSave[pn] = res == Profile::failed_tampered;
	RememberStatsXml( pn );
	LOG->Trace( "Done loading profile - result %d", (int) res );
	return res;
}

bool ProfileManager::LoadLocalProfileFromMachine( PlayerNumber pn )
{
	const CStdString sID = PREFSMAN ? PREFSMAN->GetDefaultLocalProfileID( pn ) : CStdString();
	if( sID.empty() || !IsValidLocalProfileID( sID ) )
	{
		if( !sID.empty() )
			LOG->Warn( "Ignoring the local profile ID \"%s\": IDs are eight digits.", sID.c_str() );
		// An empty directory marks the player as having no profile: GetProfile by slot then
		// returns null and SaveProfile writes nothing.
		m_sProfileDir[pn] = "";
		return false;
	}
	return LoadProfile( pn, LOCAL_PROFILES_DIR + sID + "/", false ) == Profile::success;
}

// Searches the card's subfolders in order until one holds a profile. The result says whether the
// card was ready, not whether a profile was found: a blank card also returns true, with an empty
// profile that will be saved to it.
bool ProfileManager::LoadProfileFromMemoryCard( PlayerNumber pn )
{
	CheckPlayer( pn );
	UnloadProfile( pn );
	MemoryCardAccess *pCards = GameStateServices::GetMemoryCards();
	if( pCards == nullptr || !pCards->IsCardReady( pn ) )
		return false;

	const CStdString sMountPoint = GetMemoryCardMountPoint( pn );
	std::vector<CStdString> vsDirs;
	GetMemoryCardProfileDirs( vsDirs );
	for( size_t i = 0; i < vsDirs.size(); ++i )
	{
		const Profile::LoadResult res = LoadProfile( pn, sMountPoint + vsDirs[i] + "/", true );
		if( res == Profile::success )
		{
			// An index above 0 means the profile came from an import subfolder; its name is kept
			// so that GetProfileDirImportedFrom can report it.
			if( i != 0 )
				m_sProfileDirImportedFrom[pn] = vsDirs[i];
			break;
		}
		// Going on to an import subfolder would let the next LoadProfile clear m_bDoNotSave, and a
		// later save could then replace the unreadable profile.
		if( res == Profile::failed_tampered )
			break;
	}
	// A card always saves to the preferred subfolder.
	m_sProfileDir[pn] = sMountPoint + vsDirs[0] + "/";
	// LoadProfile hashed the subfolder it read. After an import, the save goes to the preferred
	// subfolder, so the hash must be that of the Stats.xml there, or 0 if it has none.
	RememberStatsXml( pn );
	// Edits are gathered from all the listed subfolders, whichever one supplied the profile.
	if( SONGMAN )
		for( const CStdString &sDir: vsDirs )
			SONGMAN->LoadEditsFromProfileDir( sMountPoint + sDir + "/", (ProfileSlot) pn );
	return true;
}

// A ready card wins even when it is blank, so the local profile is used only without a ready card.
bool ProfileManager::LoadFirstAvailableProfile( PlayerNumber pn )
{
	if( LoadProfileFromMemoryCard( pn ) )
		return true;
	return LoadLocalProfileFromMachine( pn );
}

// Brings the slot back to the state of a player without a profile and frees the steps loaded from
// it. The cast to ProfileSlot relies on player slots having the same numbers as the players.
void ProfileManager::UnloadProfile( PlayerNumber pn )
{
	CheckPlayer( pn );
	m_sProfileDir[pn] = "";
	m_sProfileDirImportedFrom[pn] = "";
	m_bWasLoadedFromMemoryCard[pn] = m_bLastLoadWasTamperedOrCorrupt[pn] = m_bLastLoadWasFromLastGood[pn] = false;
	m_bDoNotSave[pn] = m_bStatsXmlKnown[pn] = false;
	m_Profile[pn].InitAll();
	if( SONGMAN )
		SONGMAN->FreeStepsLoadedFromProfile( (ProfileSlot) pn );
}

// Reads just the ini files, not Stats.xml, so a name can be shown without loading the whole
// record. It searches in the same order as a full load and stops at an oversized Editable.ini; on
// false, sName is unchanged.
bool ProfileManager::FastLoadProfileNameFromMemoryCard( const CStdString &sRootDir, CStdString &sName ) const
{
	std::vector<CStdString> vsDirs;
	GetMemoryCardProfileDirs( vsDirs );
	for( const CStdString &sDir: vsDirs )
	{
		Profile pro;
		const Profile::LoadResult res = pro.LoadEditableDataFromDir( sRootDir + sDir + "/" );
		if( res == Profile::success )
		{
			sName = pro.GetDisplayNameOrHighScoreName();
			return true;
		}
		if( res == Profile::failed_tampered )
			return false;
	}
	return false;
}

bool ProfileManager::FindCardProfileName( const CStdString &sMountPoint, CStdString &sNameOut )
{
	return PROFILEMAN != nullptr && PROFILEMAN->FastLoadProfileNameFromMemoryCard( sMountPoint, sNameOut );
}

// Writes the player's profile unless there is no directory, the last load was unreadable, or
// Stats.xml on disk is no longer the one remembered. In those cases it returns false and touches
// nothing.
bool ProfileManager::SaveProfile( PlayerNumber pn )
{
	CheckPlayer( pn );
	const CStdString &sDir = m_sProfileDir[pn];
	if( sDir.empty() )
		return false;
	if( m_bDoNotSave[pn] )
	{
		LOG->Warn( "Not saving the profile in %s: it could not be loaded, and what is there is kept.", sDir.c_str() );
		return false;
	}
	// Another Stats.xml than the one this run read or wrote: a card read that
	// failed, or another machine's save since. Never written over.
	if( m_bStatsXmlKnown[pn] && StatsHash( sDir ) != m_uStatsXmlHash[pn] )
	{
		LOG->Warn( "Not saving the profile in %s: its Stats.xml changed since it was loaded.", sDir.c_str() );
		return false;
	}
	const bool bResult = m_Profile[pn].SaveAllToDir( sDir, SignProfiles() );
	// The save itself changed Stats.xml, so without a new hash the next save would take its own
	// output for a foreign change.
	if( bResult )
		RememberStatsXml( pn );
	return bResult;
}

// Machine saves are unsigned, matching LoadMachineProfile, which asks for no signature. The
// display name is set from the preference each time, so a name changed on the profile itself does
// not last.
bool ProfileManager::SaveMachineProfile()
{
	m_MachineProfile.m_sDisplayName = PREFSMAN ? PREFSMAN->m_sMachineName.Get() : CStdString();
	return m_MachineProfile.SaveAllToDir( MACHINE_PROFILE_DIR, false );
}

// Always tries to end with a machine profile in memory and on disk, creating one when none exists.
// It can be called again later through the song library's callback.
void ProfileManager::LoadMachineProfile()
{
	Profile::LoadResult res = m_MachineProfile.LoadAllFromDir( MACHINE_PROFILE_DIR, false );
	if( res == Profile::failed_tampered )
	{
		// Kept for the operator to look at, never silently replaced.
		const CStdString sFrom = CStdString( MACHINE_PROFILE_DIR ) + "Stats.xml";
		CStdString sDate = DateTime::GetNow().GetString();
		// Spaces and colons are replaced because a colon is not allowed in file names on some file
		// systems: 12:30:05 becomes 12-30-05.
		sDate.Replace( " ", "_" );
		sDate.Replace( ":", "-" );
		const CStdString sTo = sFrom + ".rejected-" + sDate;
		LOG->Warn( "The machine profile could not be read; moving it to %s.", sTo.c_str() );
		// Only a successful move turns the result into failed_no_profile. If it fails, the
		// creation below is skipped and the unreadable file stays where it was.
		if( FILEMAN->Move( sFrom, sTo ) )
			res = Profile::failed_no_profile;
		FILEMAN->FlushDirCache( MACHINE_PROFILE_DIR );
	}
	if( res == Profile::failed_no_profile )
	{
		Profile::CreateNewProfile( MACHINE_PROFILE_DIR, "Machine" );
		// The new profile was built in a separate object, so it is loaded back here to fill
		// m_MachineProfile.
		m_MachineProfile.LoadAllFromDir( MACHINE_PROFILE_DIR, false );
	}
	m_MachineProfile.m_sDisplayName = PREFSMAN ? PREFSMAN->m_sMachineName.Get() : CStdString();
	if( SONGMAN )
	{
		// Freed before loading, so that a repeated call replaces the machine's edits instead of
		// adding to them.
		SONGMAN->FreeStepsLoadedFromProfile( PROFILE_SLOT_MACHINE );
		SONGMAN->LoadEditsFromProfileDir( MACHINE_PROFILE_DIR, PROFILE_SLOT_MACHINE );
	}
}

// "00000012" passes; "12" and "deleted-00000012" do not. With digits alone, an ID joined to
// LOCAL_PROFILES_DIR names a folder directly beneath it.
bool ProfileManager::IsValidLocalProfileID( const CStdString &sID )
{
	return sID.size() == 8 && sID.find_first_not_of( "0123456789" ) == CStdString::npos;
}

void ProfileManager::GetLocalProfileIDs( std::vector<CStdString> &vsProfileIDsOut ) const
{
	std::vector<CStdString> vs;
	GetDirListing( CStdString( LOCAL_PROFILES_DIR ) + "*", vs, true, false );
	// The filter also hides folders renamed by DeleteLocalProfile whose removal did not finish.
	for( const CStdString &s: vs )
		if( IsValidLocalProfileID( s ) )
			vsProfileIDsOut.push_back( s );
}

// Adds one name per ID in the order of GetLocalProfileIDs, reading each profile's ini files on the
// way, so the cost grows with the number of profiles.
void ProfileManager::GetLocalProfileDisplayNames( std::vector<CStdString> &vsOut ) const
{
	std::vector<CStdString> vsIDs;
	GetLocalProfileIDs( vsIDs );
	LOG->Trace( "GetLocalProfileNames: %u", (unsigned) vsIDs.size() );
	for( const CStdString &sID: vsIDs )
	{
		const CStdString sName = Profile::GetProfileDisplayNameFromDir( LOCAL_PROFILES_DIR + sID + "/" );
		LOG->Trace( " '%s'", sName.c_str() );
		vsOut.push_back( sName );
	}
}

// Takes the lowest free number, so gaps are filled: with 00000000 and 00000002 present the new
// profile becomes 00000001. It returns false when all 1000 numbers are taken or when the new
// profile cannot be saved.
bool ProfileManager::CreateLocalProfile( const CStdString &sName )
{
	ASSERT_M( !sName.empty(), "Empty profile name specified!" );
	FILEMAN->FlushDirCache( LOCAL_PROFILES_DIR );
	for( int i = 0; i < MAX_LOCAL_PROFILES; ++i )
	{
		const CStdString sDir = LOCAL_PROFILES_DIR + ssprintf( "%08d", i );
		if( DoesFileExist( sDir ) )
			continue;
		return Profile::CreateNewProfile( sDir + "/", sName );
	}
	return false;
}

bool ProfileManager::RenameLocalProfile( const CStdString &sProfileID, const CStdString &sNewName )
{
	ASSERT_M( !sProfileID.empty(), "Entry profile ID specified!" );
	if( !IsValidLocalProfileID( sProfileID ) )
		return false;
	const CStdString sDir = LOCAL_PROFILES_DIR + sProfileID + "/";
	Profile pro;
	// The whole profile has to load, because the save below writes Stats.xml as well; saving after
	// a failed load would replace the play record with an empty one.
	if( pro.LoadAllFromDir( sDir, SignProfiles() ) != Profile::success )
		return false;
	pro.m_sDisplayName = sNewName;
	return pro.SaveAllToDir( sDir, SignProfiles() );
}

bool ProfileManager::DeleteLocalProfile( const CStdString &sProfileID )
{
	if( !IsValidLocalProfileID( sProfileID ) )
		return false;
	const CStdString sDir = LOCAL_PROFILES_DIR + sProfileID;
	if( !IsADirectory( sDir ) )
		return false;
	// Renamed away first: a removal cut short leaves no half profile listed.
	const CStdString sTrash = CStdString( LOCAL_PROFILES_DIR ) + "deleted-" + sProfileID + "/";
	// Clears what an earlier, unfinished deletion of the same ID may have left, so the name is
	// free for the move.
	DeleteRecursive( sTrash );
	// The trailing slash suits DeleteRecursive but is cut off for the move, which takes the source
	// without one too.
	if( !FILEMAN->Move( sDir, sTrash.Left( sTrash.size() - 1 ) ) )
		return false;
	FILEMAN->FlushDirCache( LOCAL_PROFILES_DIR );
	// The profile is already out of the list, so the result is true whether or not this removal
	// completes.
	DeleteRecursive( sTrash );
	FILEMAN->FlushDirCache( LOCAL_PROFILES_DIR );
	return true;
}

// Never returns null, even for a player without a profile directory; the overload that takes a
// slot does.
Profile *ProfileManager::GetProfile( PlayerNumber pn )
{
	CheckPlayer( pn );
	return &m_Profile[pn];
}

const Profile *ProfileManager::GetProfile( PlayerNumber pn ) const
{
	// Shares the checks of the non-const version; the result is handed out as const again.
	return const_cast<ProfileManager *>( this )->GetProfile( pn );
}

Profile *ProfileManager::GetProfile( ProfileSlot slot )
{
	CheckSlot( slot );
	if( slot == PROFILE_SLOT_MACHINE )
		return &m_MachineProfile;
	// A player slot without a directory gives null, so callers have to test for it; the machine
	// slot always gives a profile.
	return m_sProfileDir[slot].empty() ? nullptr : &m_Profile[slot];
}

const Profile *ProfileManager::GetProfile( ProfileSlot slot ) const
{
	return const_cast<ProfileManager *>( this )->GetProfile( slot );
}

CStdString ProfileManager::GetProfileDir( ProfileSlot slot ) const
{
	CheckSlot( slot );
	return slot == PROFILE_SLOT_MACHINE ? CStdString( MACHINE_PROFILE_DIR ) : m_sProfileDir[slot];
}

CStdString ProfileManager::GetProfileDirImportedFrom( ProfileSlot slot ) const
{
	CheckSlot( slot );
	return slot == PROFILE_SLOT_MACHINE ? CStdString() : m_sProfileDirImportedFrom[slot];
}

// The machine is always persistent. A player is so only while GAMESTATE counts them as human and
// they have a profile directory; for others, the score and count methods below leave the personal
// profile alone.
bool ProfileManager::IsPersistentProfile( ProfileSlot slot ) const
{
	CheckSlot( slot );
	if( slot == PROFILE_SLOT_MACHINE )
		return true;
	return GAMESTATE != nullptr && GAMESTATE->IsHumanPlayer( (PlayerNumber) slot ) && !m_sProfileDir[slot].empty();
}

CStdString ProfileManager::GetPlayerName( PlayerNumber pn ) const
{
	return GetProfile( pn )->GetDisplayNameOrHighScoreName();
}

int ProfileManager::GetSongNumTimesPlayed( const Song *pSong, ProfileSlot slot ) const
{
	const Profile *p = GetProfile( slot );
	return p ? p->GetSongNumTimesPlayed( pSong ) : 0;
}

// Uses the first chart of the style's type with the wanted difficulty, and returns an empty
// HighScore if there is none.
HighScore ProfileManager::GetHighScoreForDifficulty( const Song *pSong, const Style *pStyle, ProfileSlot slot, Difficulty dc ) const
{
	// This check must come before GetProfile, which returns null for a player slot without a
	// directory and is dereferenced below without a test.
	if( !IsPersistentProfile( slot ) || pStyle == nullptr )
		return HighScore();
	for( const Steps *pSteps: pSong->GetStepsByStepsType( pStyle->m_StepsType ) )
		if( pSteps->GetDifficulty() == dc )
			return GetProfile( slot )->GetStepsHighScoreList( pSong, pSteps ).GetTopScore();
	return HighScore();
}

static bool EventMode() { return GAMESTATE != nullptr && GAMESTATE->IsEventMode(); }

// Files a finished song in the personal and machine lists. hs is taken by value, so the name and
// percentage set here do not reach the caller's copy. An index stays -1 when its list was not
// offered the score.
void ProfileManager::AddStepsScore( const Song *pSong, const Steps *pSteps, PlayerNumber pn, HighScore hs, int &iPersonalIndexOut, int &iMachineIndexOut )
{
	hs.m_fPercentDP = std::max( hs.m_fPercentDP, 0.0f );
	iPersonalIndexOut = iMachineIndexOut = -1;
	if( EventMode() )
	{
		hs.m_sName = GetProfile( pn )->m_sLastUsedHighScoreName;
		// In event mode the name is the player's last used one, then the theme's, then "EVNT",
		// each tried only if the one before is empty.
		if( hs.m_sName.empty() && THEME && THEME->HasMetric( "Preferences", "NameForEventMode" ) )
			hs.m_sName = THEME->GetMetric( "Preferences", "NameForEventMode" );
		if( hs.m_sName.empty() )
			hs.m_sName = "EVNT";
	}
	else
		hs.m_sName = HighScore::GetFillInMarker( pn );

	if( IsPersistentProfile( pn ) )
		m_Profile[pn].AddStepsHighScore( pSong, pSteps, hs, iPersonalIndexOut );
	const float fMin = PREFSMAN ? PREFSMAN->m_fMinPercentageForMachineSongHighScore.Get() : 0.5f;
	// Charts loaded from a player's own profile are kept out of the machine's high scores, however
	// good the result.
	const bool bPlayerEdit = pSteps->GetLoadedFromProfileSlot() == PROFILE_SLOT_PLAYER_1 || pSteps->GetLoadedFromProfileSlot() == PROFILE_SLOT_PLAYER_2;
	if( hs.m_fPercentDP >= fMin && !bPlayerEdit )
		m_MachineProfile.AddStepsHighScore( pSong, pSteps, hs, iMachineIndexOut );
	if( IsPersistentProfile( pn ) )
		m_Profile[pn].AddStepsRecentScore( pSong, pSteps, hs );
	// The recent list has no minimum: with a limit of 0.5, a score of 0.45 misses the machine's
	// high scores but is still recorded here.
	m_MachineProfile.AddStepsRecentScore( pSong, pSteps, hs );
}

// Follows the same path as AddStepsScore, with the course minimum in place of the song one and no
// test for player edits.
void ProfileManager::AddCourseScore( const Course *pCourse, const Trail *pTrail, PlayerNumber pn, HighScore hs, int &iPersonalIndexOut, int &iMachineIndexOut )
{
	hs.m_fPercentDP = std::max( hs.m_fPercentDP, 0.0f );
	iPersonalIndexOut = iMachineIndexOut = -1;
	if( EventMode() )
	{
		hs.m_sName = GetProfile( pn )->m_sLastUsedHighScoreName;
		if( hs.m_sName.empty() )
			hs.m_sName = "EVNT";
	}
	else
		hs.m_sName = HighScore::GetFillInMarker( pn );
	if( IsPersistentProfile( pn ) )
		m_Profile[pn].AddCourseHighScore( pCourse, pTrail, hs, iPersonalIndexOut );
	// Without preferences the minimum is 0.0001, which keeps out a score of zero but lets in
	// nearly anything above it.
	const float fMin = PREFSMAN ? PREFSMAN->m_fMinPercentageForMachineCourseHighScore.Get() : 0.0001f;
	if( hs.m_fPercentDP >= fMin )
		m_MachineProfile.AddCourseHighScore( pCourse, pTrail, hs, iMachineIndexOut );
	if( IsPersistentProfile( pn ) )
		m_Profile[pn].AddCourseRecentScore( pCourse, pTrail, hs );
	m_MachineProfile.AddCourseRecentScore( pCourse, pTrail, hs );
}

// Category scores have no recent list here, and the machine uses the song minimum for them.
void ProfileManager::AddCategoryScore( StepsType st, RankingCategory rc, PlayerNumber pn, HighScore hs, int &iPersonalIndexOut, int &iMachineIndexOut )
{
	hs.m_sName = HighScore::GetFillInMarker( pn );
	if( IsPersistentProfile( pn ) )
		m_Profile[pn].AddCategoryHighScore( st, rc, hs, iPersonalIndexOut );
	const float fMin = PREFSMAN ? PREFSMAN->m_fMinPercentageForMachineSongHighScore.Get() : 0.5f;
	if( hs.m_fPercentDP > fMin )
		m_MachineProfile.AddCategoryHighScore( st, rc, hs, iMachineIndexOut );
}

// The machine counts each play, including those of players without a persistent profile, so its
// totals cover everyone.
void ProfileManager::IncrementStepsPlayCount( const Song *pSong, const Steps *pSteps, PlayerNumber pn )
{
	if( IsPersistentProfile( pn ) )
		m_Profile[pn].IncrementStepsPlayCount( pSong, pSteps );
	m_MachineProfile.IncrementStepsPlayCount( pSong, pSteps );
}

void ProfileManager::IncrementCoursePlayCount( const Course *pCourse, const Trail *pTrail, PlayerNumber pn )
{
	if( IsPersistentProfile( pn ) )
		m_Profile[pn].IncrementCoursePlayCount( pCourse, pTrail );
	m_MachineProfile.IncrementCoursePlayCount( pCourse, pTrail );
}

void ProfileManager::IncrementCategoryPlayCount( StepsType st, RankingCategory rc, PlayerNumber pn )
{
	if( IsPersistentProfile( pn ) )
		m_Profile[pn].IncrementCategoryPlayCount( st, rc );
	m_MachineProfile.IncrementCategoryPlayCount( st, rc );
}

// The same totals are added to both profiles, so a player's own record and the machine's grow by
// equal amounts.
void ProfileManager::AddStepTotals( PlayerNumber pn, int iTotalTapsAndHolds, int iTotalJumps, int iTotalHolds, int iTotalRolls, int iTotalMines, int iTotalHands, float fCaloriesBurned )
{
	if( IsPersistentProfile( pn ) )
		m_Profile[pn].AddStepTotals( iTotalTapsAndHolds, iTotalJumps, iTotalHolds, iTotalRolls, iTotalMines, iTotalHands, fCaloriesBurned );
	m_MachineProfile.AddStepTotals( iTotalTapsAndHolds, iTotalJumps, iTotalHolds, iTotalRolls, iTotalMines, iTotalHands, fCaloriesBurned );
}

// Kept in the personal profile alone: without a persistent one the count is dropped, and the
// machine profile is not touched.
void ProfileManager::IncrementToastiesCount( PlayerNumber pn )
{
	if( IsPersistentProfile( pn ) )
		++m_Profile[pn].m_iNumToasties;
}
