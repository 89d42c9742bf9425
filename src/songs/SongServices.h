#ifndef SONG_SERVICES_H
#define SONG_SERVICES_H

// What the song library asks of the layers above it: profiles, the game
// state and the theme's font markers. Each installs its function when it
// starts; until then the defaults stand (no profile, the default game's
// first style, text unchanged).

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include "charts/Grade.h"
#include "core/DateTime.h"
#include "core/PlayerNumber.h"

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

	void SetIsPersistentProfileFn( IsPersistentProfileFn fn );
	void SetNumTimesPlayedFn( NumTimesPlayedFn fn );
	void SetLastPlayedFn( LastPlayedFn fn );
	void SetGradesFn( GradesFn fn );
	void SetCurrentStepsTypeFn( CurrentStepsTypeFn fn );
	void SetReplaceMarkersFn( ReplaceMarkersFn fn );

	bool IsPersistentProfile( ProfileSlot slot );
	int GetNumTimesPlayed( ProfileSlot slot, const Song *pSong );
	bool GetLastPlayed( ProfileSlot slot, const Song *pSong, DateTime &out );
	void GetGrades( const Song *pSong, StepsType st, int aiCountsOut[NUM_GRADES] );
	StepsType GetCurrentStepsType();
	void ReplaceMarkers( CStdString &sText );
}

#endif
