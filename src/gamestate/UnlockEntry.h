#ifndef UNLOCK_ENTRY_H
#define UNLOCK_ENTRY_H

// One entry of the theme's "Unlocks" group: the song, chart, course or
// modifier it locks, the points of each kind that open it, and a code.

#include "core/global.h"
#include "charts/GameConstantsAndTypes.h"
#include <vector>

class Course;
class Song;

enum UnlockType
{
	UNLOCK_ARCADE_POINTS,
	UNLOCK_DANCE_POINTS,
	UNLOCK_SONG_POINTS,
	UNLOCK_EXTRA_CLEARED,
	UNLOCK_EXTRA_FAILED,
	UNLOCK_TOASTIES,
	UNLOCK_STAGES_CLEARED,
	NUM_UNLOCK_TYPES,
	UNLOCK_INVALID
};
CStdString UnlockTypeToString( UnlockType t );
UnlockType StringToUnlockType( const CStdString &s );

class UnlockEntry
{
public:
	enum Type { TYPE_SONG, TYPE_STEPS, TYPE_COURSE, TYPE_MODIFIER, TYPE_INVALID = 5 };

	Type m_Type = TYPE_INVALID;
	// The keyword first, then its arguments.
	std::vector<CStdString> m_vsArgs;
	Song *m_pSong = nullptr;
	Difficulty m_dc = DIFFICULTY_INVALID;
	Course *m_pCourse = nullptr;
	float m_fRequired[NUM_UNLOCK_TYPES] = {};
	int m_iCode = -1;

	// Open by points of the machine profile, or by its unlocked code.
	bool IsLocked() const;
	bool IsValid() const;
	// The locked thing's name: the first argument after the keyword.
	CStdString GetName() const { return m_vsArgs.size() > 1 ? m_vsArgs[1] : CStdString(); }
};

#endif
