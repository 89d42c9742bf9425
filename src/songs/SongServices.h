#ifndef SONG_SERVICES_H
#define SONG_SERVICES_H

// What the song library asks of the layers above it: profiles, the game
// state, unlocks, the theme and the player options. Each installs its
// function when it starts; until then the defaults stand (no profile, the
// default game and its first style, stage seed 0, every course difficulty
// shown, nothing locked, no theme metrics, text unchanged, no transforms).

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/Grade.h"
#include "core/DateTime.h"
#include "core/PlayerNumber.h"
#include "core/RageTypes.h"
#include <vector>

class Course;
class Game;
class NoteData;
class Song;

namespace SongServices
{
	// Whether the slot holds a persistent profile (from a card or a local
	// profile folder).
	typedef bool (*IsPersistentProfileFn)( ProfileSlot slot );
	// How often the slot's profile played the song.
	typedef int (*NumTimesPlayedFn)( ProfileSlot slot, const Song *pSong );
	// The slot's latest play of any of the song's charts; false when never.
	typedef bool (*LastPlayedFn)( ProfileSlot slot, const Song *pSong, DateTime &out );
	// The machine profile's count of the song's charts of the type whose
	// best grade is each grade.
	typedef void (*GradesFn)( const Song *pSong, StepsType st, int aiCountsOut[NUM_GRADES] );
	// The current style's steps type.
	typedef StepsType (*CurrentStepsTypeFn)();
	// Replaces the font character alias markers in place.
	typedef void (*ReplaceMarkersFn)( CStdString &sText );

	// The game state's stage seed: constant within a stage.
	typedef int (*StageSeedFn)();
	typedef const Game *(*CurrentGameFn)();
	// Whether the theme shows the course difficulty ([Common]
	// "CourseDifficultiesToShow").
	typedef bool (*CourseDifficultyShownFn)( CourseDifficulty cd );
	typedef bool (*SongLockedFn)( const Song *pSong );
	typedef bool (*CourseLockedFn)( const Course *pCourse );
	// A theme metric's text; false when the theme lacks it.
	typedef bool (*MetricFn)( const CStdString &sGroup, const CStdString &sName, CStdString &sOut );
	// A colour metric, parsed as the theme parses colours; false when missing.
	typedef bool (*MetricColorFn)( const CStdString &sGroup, const CStdString &sName, RageColor &out );
	// Whether the machine profile holds scores for the course.
	typedef bool (*CourseHasMachineScoresFn)( const Course *pCourse );
	// The machine profile's latest play of any of the course's trails;
	// false when never.
	typedef bool (*CourseLastPlayedFn)( const Course *pCourse, DateTime &out );
	// Applies the note transforms and turns of the modifier text to the rows
	// [iStartRow, iEndRow) of a chart of type st.
	typedef void (*ApplyModifiersFn)( const CStdString &sModifiers, NoteData &nd, StepsType st, int iStartRow, int iEndRow );

	// The song manager's services from above.
	// The slot's profile folder ("" when it has none).
	typedef CStdString (*ProfileDirFn)( ProfileSlot slot );
	// The player's profile display name, else its high-score name, else "".
	typedef CStdString (*PlayerNameFn)( PlayerNumber pn );
	// Saving and loading the machine profile again (the load also reloads
	// the machine's edits through the song manager).
	typedef void (*MachineProfileFn)();
	typedef CStdString (*PreferredSongGroupFn)();
	typedef Song *(*CurrentSongFn)();
	// Sets the current song, broadcasting the change.
	typedef void (*SetCurrentSongFn)( Song *pSong );
	enum UnlockKind { UNLOCK_SONG, UNLOCK_STEPS, UNLOCK_COURSE, UNLOCK_MODIFIER };
	struct UnlockEntryInfo
	{
		UnlockKind kind;
		bool bLocked;
	};
	typedef void (*UnlockEntriesFn)( std::vector<UnlockEntryInfo> &out );
	// The modifier names the loaded themes list.
	typedef void (*ModifierNamesFn)( std::vector<CStdString> &out );
	// The themed texts of the modifiers a modifier text turns on.
	typedef void (*ThemedModsFn)( const CStdString &sModifiers, std::vector<CStdString> &out );

	void SetProfileDirFn( ProfileDirFn fn );
	void SetPlayerNameFn( PlayerNameFn fn );
	void SetSaveMachineProfileFn( MachineProfileFn fn );
	void SetLoadMachineProfileFn( MachineProfileFn fn );
	void SetPreferredSongGroupFn( PreferredSongGroupFn fn );
	void SetCurrentSongFns( CurrentSongFn get, SetCurrentSongFn set );
	void SetUnlockEntriesFn( UnlockEntriesFn fn );
	void SetModifierNamesFn( ModifierNamesFn fn );
	void SetThemedModsFn( ThemedModsFn fn );

	// Defaults: no folder, "", nothing, GROUP_ALL_MUSIC, a current song kept
	// here, no entries, no names, no texts.
	CStdString GetProfileDir( ProfileSlot slot );
	CStdString GetPlayerName( PlayerNumber pn );
	void SaveMachineProfile();
	void LoadMachineProfile();
	CStdString GetPreferredSongGroup();
	Song *GetCurrentSong();
	void SetCurrentSong( Song *pSong );
	void GetUnlockEntries( std::vector<UnlockEntryInfo> &out );
	void GetModifierNames( std::vector<CStdString> &out );
	void GetThemedMods( const CStdString &sModifiers, std::vector<CStdString> &out );

	void SetIsPersistentProfileFn( IsPersistentProfileFn fn );
	void SetNumTimesPlayedFn( NumTimesPlayedFn fn );
	void SetLastPlayedFn( LastPlayedFn fn );
	void SetGradesFn( GradesFn fn );
	void SetCurrentStepsTypeFn( CurrentStepsTypeFn fn );
	void SetReplaceMarkersFn( ReplaceMarkersFn fn );
	void SetStageSeedFn( StageSeedFn fn );
	void SetCurrentGameFn( CurrentGameFn fn );
	void SetCourseDifficultyShownFn( CourseDifficultyShownFn fn );
	void SetSongLockedFn( SongLockedFn fn );
	void SetCourseLockedFn( CourseLockedFn fn );
	void SetMetricFn( MetricFn fn );
	void SetMetricColorFn( MetricColorFn fn );
	void SetCourseHasMachineScoresFn( CourseHasMachineScoresFn fn );
	void SetCourseLastPlayedFn( CourseLastPlayedFn fn );
	void SetApplyModifiersFn( ApplyModifiersFn fn );

	bool IsPersistentProfile( ProfileSlot slot );
	int GetNumTimesPlayed( ProfileSlot slot, const Song *pSong );
	bool GetLastPlayed( ProfileSlot slot, const Song *pSong, DateTime &out );
	void GetGrades( const Song *pSong, StepsType st, int aiCountsOut[NUM_GRADES] );
	StepsType GetCurrentStepsType();
	void ReplaceMarkers( CStdString &sText );
	int GetStageSeed();
	const Game *GetCurrentGame();
	bool IsCourseDifficultyShown( CourseDifficulty cd );
	bool IsSongLocked( const Song *pSong );
	bool IsCourseLocked( const Course *pCourse );
	bool GetMetric( const CStdString &sGroup, const CStdString &sName, CStdString &sOut );
	// White when the theme lacks the metric.
	RageColor GetMetricColor( const CStdString &sGroup, const CStdString &sName );
	bool CourseHasMachineScores( const Course *pCourse );
	bool GetCourseLastPlayed( const Course *pCourse, DateTime &out );
	// False when no options are installed (the notes are left alone).
	bool ApplyModifiers( const CStdString &sModifiers, NoteData &nd, StepsType st, int iStartRow, int iEndRow );
}

#endif
