#ifndef PROFILE_MANAGER_H
#define PROFILE_MANAGER_H

// The three profiles of the run (global PROFILEMAN): one per player side and
// the machine's. It decides where each lives (a local folder, a memory
// card, "Data/MachineProfile/"), loads and saves them with their "LastGood/"
// backup, manages local profiles, and routes play results into them.
//
// A profile that was whole is never written over by one that is not: a side
// whose load ended tampered (LastGood included) is not saved until it loads
// again, and a card's Stats.xml that this run did not read or write is
// never replaced.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"
#include "gamestate/Profile.h"

class Course;
class Song;
class Steps;
class Style;
class Trail;

class ProfileManager
{
public:
	ProfileManager();
	~ProfileManager();
	ProfileManager( const ProfileManager & ) = delete;
	ProfileManager &operator=( const ProfileManager & ) = delete;

	void Init();

	Profile::LoadResult LoadProfile( PlayerNumber pn, const CStdString &sProfileDir, bool bIsMemCard );
	bool LoadLocalProfileFromMachine( PlayerNumber pn );
	bool LoadProfileFromMemoryCard( PlayerNumber pn );
	bool LoadFirstAvailableProfile( PlayerNumber pn );
	void UnloadProfile( PlayerNumber pn );
	// The display name of the profile under a card's mount point; the
	// memory cards' look-up (MemoryCardDriver::SetFindCardProfileNameFn).
	static bool FindCardProfileName( const CStdString &sMountPoint, CStdString &sNameOut );
	bool FastLoadProfileNameFromMemoryCard( const CStdString &sRootDir, CStdString &sName ) const;

	bool SaveProfile( PlayerNumber pn );
	bool SaveMachineProfile();
	void LoadMachineProfile();

	// Local profiles: IDs are eight digits; any other ID is refused.
	static bool IsValidLocalProfileID( const CStdString &sID );
	void GetLocalProfileIDs( std::vector<CStdString> &vsProfileIDsOut ) const;
	void GetLocalProfileDisplayNames( std::vector<CStdString> &vsProfileDisplayNamesOut ) const;
	bool CreateLocalProfile( const CStdString &sName );
	bool RenameLocalProfile( const CStdString &sProfileID, const CStdString &sNewName );
	bool DeleteLocalProfile( const CStdString &sProfileID );

	Profile *GetProfile( PlayerNumber pn );
	const Profile *GetProfile( PlayerNumber pn ) const;
	Profile *GetProfile( ProfileSlot slot );
	const Profile *GetProfile( ProfileSlot slot ) const;
	Profile *GetMachineProfile() { return &m_MachineProfile; }
	const Profile *GetMachineProfile() const { return &m_MachineProfile; }
	CStdString GetProfileDir( ProfileSlot slot ) const;
	CStdString GetProfileDirImportedFrom( ProfileSlot slot ) const;

	bool IsPersistentProfile( PlayerNumber pn ) const { return !m_sProfileDir[pn].empty(); }
	bool IsPersistentProfile( ProfileSlot slot ) const;
	bool ProfileWasLoadedFromMemoryCard( PlayerNumber pn ) const { return m_bWasLoadedFromMemoryCard[pn]; }
	bool LastLoadWasTamperedOrCorrupt( PlayerNumber pn ) const { return m_bLastLoadWasTamperedOrCorrupt[pn]; }
	bool LastLoadWasFromLastGood( PlayerNumber pn ) const { return m_bLastLoadWasFromLastGood[pn]; }
	CStdString GetPlayerName( PlayerNumber pn ) const;

	int GetSongNumTimesPlayed( const Song *pSong, ProfileSlot slot ) const;
	HighScore GetHighScoreForDifficulty( const Song *pSong, const Style *pStyle, ProfileSlot slot, Difficulty dc ) const;

	void AddStepsScore( const Song *pSong, const Steps *pSteps, PlayerNumber pn, HighScore hs, int &iPersonalIndexOut, int &iMachineIndexOut );
	void AddCourseScore( const Course *pCourse, const Trail *pTrail, PlayerNumber pn, HighScore hs, int &iPersonalIndexOut, int &iMachineIndexOut );
	void AddCategoryScore( StepsType st, RankingCategory rc, PlayerNumber pn, HighScore hs, int &iPersonalIndexOut, int &iMachineIndexOut );
	void IncrementStepsPlayCount( const Song *pSong, const Steps *pSteps, PlayerNumber pn );
	void IncrementCoursePlayCount( const Course *pCourse, const Trail *pTrail, PlayerNumber pn );
	void IncrementCategoryPlayCount( StepsType st, RankingCategory rc, PlayerNumber pn );
	void AddStepTotals( PlayerNumber pn, int iTotalTapsAndHolds, int iTotalJumps, int iTotalHolds, int iTotalRolls, int iTotalMines, int iTotalHands, float fCaloriesBurned );
	void IncrementToastiesCount( PlayerNumber pn );

	static const char *const LOCAL_PROFILES_DIR;  // "Data/LocalProfiles/"
	static const char *const MACHINE_PROFILE_DIR; // "Data/MachineProfile/"
	// The card subfolders tried, the preferred one first.
	static void GetMemoryCardProfileDirs( std::vector<CStdString> &vsOut );
	// Where a player's card is shown ("/@mc1/", "/@mc2/").
	static CStdString GetMemoryCardMountPoint( PlayerNumber pn );

private:
	static void CheckPlayer( PlayerNumber pn );
	static void CheckSlot( ProfileSlot slot );
	// The target Stats.xml's change hash as this run last read or wrote
	// it; a card save refuses when the card's file is another.
	void RememberStatsXml( PlayerNumber pn );

	CStdString m_sProfileDir[NUM_PLAYERS];
	CStdString m_sProfileDirImportedFrom[NUM_PLAYERS];
	bool m_bWasLoadedFromMemoryCard[NUM_PLAYERS];
	bool m_bLastLoadWasTamperedOrCorrupt[NUM_PLAYERS];
	bool m_bLastLoadWasFromLastGood[NUM_PLAYERS];
	// The last load ended tampered: not saved until loaded again.
	bool m_bDoNotSave[NUM_PLAYERS];
	bool m_bStatsXmlKnown[NUM_PLAYERS];
	unsigned m_uStatsXmlHash[NUM_PLAYERS];
	Profile m_Profile[NUM_PLAYERS];
	Profile m_MachineProfile;
};

extern ProfileManager *PROFILEMAN;

#endif
