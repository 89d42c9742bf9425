#ifndef UNLOCK_MANAGER_H
#define UNLOCK_MANAGER_H

// What the machine has still to earn (global UNLOCKMAN): the theme's unlock
// entries, judged on every question from the machine profile's points and
// codes, and the Lua unlock scripts that songs carry in their folders.
//
// Song scripts come with downloaded songs: a script name that leaves the
// song's folder is refused, and each script runs in an environment of its
// own (reads fall through to the globals, writes stay in it) under an
// instruction limit. A script is compiled once per Lua state, and again
// after a song reload.

#include "core/global.h"
#include "gamestate/UnlockEntry.h"
#include <functional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class Profile;
class Song;
class Steps;
class Course;

class UnlockManager
{
public:
	// Loads the entries at once.
	UnlockManager();

	// From the theme's "Unlocks" group, or from another source of its keys.
	void Load();
	typedef std::function<bool( const CStdString &sName, CStdString &sOut )> MetricFn;
	void Load( const MetricFn &getMetric );
	// A song reload frees every song and course the entries point at:
	// before it the entries let go of them (nothing is locked meanwhile, as
	// before the first load), after it they are read and found again, and
	// the song scripts are compiled again from their files.
	void ForgetSongs();
	void ReloadSongs();

	bool SongIsLocked( const Song *pSong ) const;
	bool StepsIsLocked( const Song *pSong, const Steps *pSteps ) const;
	bool CourseIsLocked( const Course *pCourse ) const;
	bool ModifierIsLocked( const CStdString &sModifier ) const;
	bool SongIsRoulette( const Song *pSong ) const;

	float PointsUntilNextUnlock( UnlockType t ) const;
	// The code of the entry of that song, course or modifier; -1 with a
	// warning when none.
	int FindEntryID( const CStdString &sName ) const;
	void UnlockCode( int iCode );
	void UnlockSong( const Song *pSong );
	void PreferUnlockCode( int iCode );
	void GetSongsUnlockedByCode( std::vector<Song *> &out, int iCode ) const;
	void GetStepsUnlockedByCode( std::vector<Song *> &vSongsOut, std::vector<Difficulty> &vDifficultiesOut, int iCode ) const;

	const UnlockEntry *FindSong( const Song *pSong ) const;
	const UnlockEntry *FindSteps( const Song *pSong, const Steps *pSteps ) const;
	const UnlockEntry *FindCourse( const Course *pCourse ) const;
	const UnlockEntry *FindModifier( const CStdString &sModifier ) const;

	// Lets the song library, charts and catalog ask UNLOCKMAN; the
	// disconnect leaves nothing locked.
	static void ConnectSongLibrary();
	// Drops the compiled song scripts kept in the Lua state: each is read
	// and compiled again at its next question.
	static void ForgetCompiledScripts();
	static void DisconnectSongLibrary();

	// The entry as Load logs it: its arguments, requirements, code and
	// whether it is locked now.
	static CStdString DescribeEntry( const UnlockEntry &e );

	// The points of each unlock type that the profile has earned.
	static void GetPoints( const Profile *pProfile, float fOut[NUM_UNLOCK_TYPES] );

	// Instructions a song's unlock script may run at one question.
	static const int SCRIPT_INSTRUCTION_LIMIT = 1000000;

	// Read-only: the lookups below answer from an index built with them.
	const std::vector<UnlockEntry> &GetEntries() const { return m_UnlockEntries; }
	std::set<int> m_RouletteCodes;

private:
	// Rebuilt by Load; each maps to the first entry that matches, as a
	// search in order would find it.
	void IndexEntries();
	std::vector<UnlockEntry> m_UnlockEntries;
	struct SongKeyHash
	{
		size_t operator()( const std::pair<const Song *, Difficulty> &k ) const
		{
			return std::hash<const void *>()( k.first ) * 31 + (size_t) k.second;
		}
	};
	std::unordered_map<std::pair<const Song *, Difficulty>, size_t, SongKeyHash> m_SongIndex;
	std::unordered_map<const Course *, size_t> m_CourseIndex;

	// Runs the song's script; false (and no verdict) when there is none to run.
	bool RunScript( const Song *pSong, const CStdString &sScript, bool &bLockedOut ) const;
};

extern UnlockManager *UNLOCKMAN;

#endif
