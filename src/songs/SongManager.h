#ifndef SONG_MANAGER_H
#define SONG_MANAGER_H

// Every song and course of the run (global SONGMAN): loads the song and
// course folders and the program's own courses, takes in the players' songs
// and courses from memory cards, and answers every song and course
// question: groups, colours, random picks and extra stages.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "core/PlayerNumber.h"
#include "core/RageTypes.h"
#include "songs/Course.h"
#include "songs/SongLibrary.h"
#include <climits>
#include <map>
#include <mutex>
#include <vector>

class LoadingWindow;
class Song;
class Steps;

extern const char *const SONGS_DIR;    // "Songs/"
extern const char *const COURSES_DIR;  // "Courses/"
extern const char *const EDITS_SUBDIR; // "Edits/"
extern const char *const GROUP_ALL_MUSIC; // "--ALL MUSIC--"

// What an extra stage asks of the options; the game state applies it.
struct ExtraStageOptions
{
	// From the group's extra-stage course: reset the player options, then
	// apply sModifiers to the player and the song options.
	bool bApplyModifiers = false;
	CStdString sModifiers;
	// From the theme: the song options' drain type (0 normal, 1 no
	// recovery, 2 sudden death); -1 leaves it alone.
	int iDrainType = -1;
};

class SongManager: public SongLibrary
{
public:
	SongManager();
	~SongManager() override;
	SongManager( const SongManager & ) = delete;
	SongManager &operator=( const SongManager & ) = delete;

	// Loading. ld may be null.
	void InitAll( LoadingWindow *ld );
	void InitSongsFromDisk( LoadingWindow *ld );
	void InitCoursesFromDisk( LoadingWindow *ld );
	void CreateAutogenCourses();
	void Reload( LoadingWindow *ld );
	void FreeSongs();
	void FreeCourses();
	// Song folders load on this many threads (at least 1); the results are
	// those of loading them one by one. Defaults to the cores, at most 8.
	void SetLoadThreads( int iThreads );
	int GetLoadThreads() const { return m_iLoadThreads; }

	// Upkeep of the loaded songs.
	void RegenerateAutogenSteps();
	// Packs every chart's notes; nothing to do while no chart was made or
	// changed since the last time (every screen change asks).
	void CompressAllSteps();
	// With "BannerCache" full, every song and course banner is loaded as a
	// permanent texture (needs TEXTUREMAN: called once the display runs).
	void PreloadSongImages();
	void FreeStepsLoadedFromProfile( ProfileSlot slot = PROFILE_SLOT_INVALID );
	int CountStepsLoadedFromProfiles() const;
	void LoadEditsFromProfileDir( const CStdString &sProfileDir, ProfileSlot slot );

	// Groups and songs.
	void LoadGroupColorMetrics();
	void GetSongGroupNames( std::vector<CStdString> &out ) const;
	bool DoesSongGroupExist( const CStdString &sGroup ) const override;
	CStdString GetSongGroupBannerPath( const CStdString &sGroup ) const override;
	RageColor GetSongGroupColor( const CStdString &sGroup ) const;
	RageColor GetSongColor( const Song *pSong ) const;
	RageColor GetCourseGroupColor( const CStdString &sGroup ) const;
	RageColor GetCourseColor( const Course *pCourse ) const;
	static RageColor GetDifficultyColor( Difficulty dc );
	static CStdString ShortenGroupNameStatic( const CStdString &sGroup );
	CStdString ShortenGroupName( const CStdString &sGroup ) const override { return ShortenGroupNameStatic( sGroup ); }

	void GetSongs( std::vector<Song *> &out, const CStdString &sGroup, int iMaxStages = INT_MAX ) const;
	void GetSongs( std::vector<Song *> &out, int iMaxStages = INT_MAX ) const { GetSongs( out, GROUP_ALL_MUSIC, iMaxStages ); }
	void GetBestSongs( std::vector<Song *> &out, const CStdString &sGroup, int iMaxStages, ProfileSlot slot ) const;
	// The filter of GetSongs and GetBestSongs, for one song: in the group
	// (or all music) and within the stage limit (INT_MAX: none).
	static bool IsInGroupAndStageLimit( const Song *pSong, const CStdString &sGroup, int iMaxStages );
	const std::vector<Song *> &GetAllSongs() const override { return m_vpSongs; }
	void GetSongsOfGroup( const CStdString &sGroup, std::vector<Song *> &out ) const override;
	void GetMachineBestSongs( std::vector<Song *> &out ) const override { out = m_vpBestSongs[PROFILE_SLOT_MACHINE]; }
	const std::vector<Song *> &GetDiskSongs() const { return m_vpDiskSongs; }
	// "folder", "group/folder" (backslashes as slashes); else null.
	Song *FindSong( const CStdString &sPath ) const { return FindSongByPath( sPath ); }
	Song *FindSong( const CStdString &sGroup, const CStdString &sFolder ) const override;
	Song *GetSongFromDir( CStdString sDir ) const;
	int GetNumSongs() const { return (int) m_vpSongs.size(); }
	int GetNumGroups() const { return (int) m_vsSongGroupNames.size(); }
	int GetNumCourses() const { return (int) m_vpCourses.size(); }

	// Courses.
	void GetAllCourses( std::vector<Course *> &out, bool bIncludeAutogen ) const;
	void GetCoursesOfType( CourseType ct, std::vector<Course *> &out, bool bIncludeAutogen ) const;
	void GetBestCourses( CourseType ct, ProfileSlot slot, std::vector<Course *> &out ) const;
	void GetCourseGroupNames( std::vector<CStdString> &out ) const { out = m_vsCourseGroupNames; }
	Course *GetCourseFromPath( const CStdString &sPath ) const;
	Course *FindCourseByTitle( const CStdString &sTitle ) const;
	Course *GetCourseFromName( const CStdString &sTitle ) const;

	// Choices.
	Song *GetRandomSong();
	Course *GetRandomCourse();
	// The song and chart of the (second) extra stage, and what it does to
	// the options; false, with a warning, when there is none to give.
	bool GetExtraStageInfo( bool bExtra2, Song *&pSongOut, Steps *&pStepsOut, ExtraStageOptions &optionsOut );

	// Derived lists.
	void UpdateBestLists();
	void ReshuffleLists();
	void SortSongsByTitle();
	// Both, in that order: the best lists then start from songs known to
	// be in title order, which they keep.
	void SortSongsByTitleAndUpdateBestLists();
	void UpdateRankingCourses();
	void RefreshNonFixedCourses();

	// Player songs and courses from memory cards.
	void LoadPlayerSongs( PlayerNumber pn );
	void LoadPlayerCourses( PlayerNumber pn );
	void FreeAllLoadedPlayerSongs();
	void FreeAllLoadedPlayerCourses();
	// The player's name as groups show it: "/" and "\" become "_".
	static CStdString GetPlayerGroupName( PlayerNumber pn );

private:
	void LoadSongDir( CStdString sDir, LoadingWindow *ld );
	void AddSongGroup( const CStdString &sDir, const CStdString &sGroup );
	void LoadCourseFile( const CStdString &sPath, const CStdString &sGroupShown, LoadingWindow *ld );
	void RemoveSongGroup( const CStdString &sGroup );
	void ForgetSongsOfGroup();
	// Empty the lists as FreeSongs and FreeCourses do, handing over what
	// they held for the caller to delete.
	void TakeSongs( std::vector<Song *> &apOut );
	void TakeCourses( std::vector<Course *> &apOut );
	void UpdateBestLists( bool bSongsInTitleOrder );

	std::vector<Song *> m_vpDiskSongs;
	std::vector<Song *> m_vpPlayerSongs;
	std::vector<Song *> m_vpSongs;
	std::vector<Song *> m_vpBestSongs[NUM_PROFILE_SLOTS];
	std::vector<Song *> m_vpShuffledSongs;
	std::vector<CStdString> m_vsSongGroupNames;
	std::vector<CStdString> m_vsSongGroupBannerPaths;
	std::vector<Course *> m_vpCourses;
	std::vector<Course *> m_vpBestCourses[NUM_PROFILE_SLOTS][NUM_COURSE_TYPES];
	std::vector<Course *> m_vpShuffledCourses;
	std::vector<CStdString> m_vsCourseGroupNames;
	// The groups player songs and courses registered, to drop with them.
	std::vector<CStdString> m_vsPlayerSongGroups;
	std::vector<CStdString> m_vsPlayerCourseGroups;
	// Player courses taken out by the last FreeAllLoadedPlayerCourses: the
	// game state may still hold one; deleted at the next such call.
	std::vector<Course *> m_vpOldPlayerCourses;

	std::vector<RageColor> m_SongGroupColors;
	std::vector<RageColor> m_CourseGroupColors;
	// GetSongsOfGroup's answers, made in one pass over m_vpSongs (generated
	// courses ask for every group) and valid while m_vpSongs equals the
	// copy they were made from.
	mutable std::mutex m_SongsOfGroupMutex;
	mutable std::vector<Song *> m_vpSongsOfGroupBasis;
	mutable std::map<CStdString, std::vector<Song *>> m_SongsOfGroup;
	int m_iLoadThreads;
	int m_iRandomSongIndex = 0;
	// Steps::GetNotesChangeCount when every chart was last packed.
	uint64_t m_iNotesChangesCompressed = ~uint64_t( 0 );
	int m_iRandomCourseIndex = 0;
};

extern SongManager *SONGMAN; // global and accessible from anywhere

#endif
