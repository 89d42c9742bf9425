#ifndef SONG_OPTIONS_H
#define SONG_OPTIONS_H

// Options of a whole stage rather than one player: the life meter and its
// drain, battery lives, when a failed player stops, the music rate, the
// assist tick, automatic sync and whether the score is saved. Copied by value.

#include "core/global.h"

class SongOptions
{
public:
	enum LifeType { LIFE_BAR, LIFE_BATTERY, LIFE_TIME, NUM_LIFE_TYPES };
	enum DrainType { DRAIN_NORMAL, DRAIN_NO_RECOVER, DRAIN_SUDDEN_DEATH, NUM_DRAIN_TYPES };
	enum FailType { FAIL_IMMEDIATE, FAIL_END_OF_SONG, FAIL_OFF, NUM_FAIL_TYPES };
	enum AutosyncType { AUTOSYNC_OFF, AUTOSYNC_SONG, AUTOSYNC_MACHINE, NUM_AUTOSYNC_TYPES };

	int m_LifeType;
	int m_DrainType;
	int m_iBatteryLives;
	int m_FailType;
	float m_fMusicRate;
	bool m_bAssistTick;
	int m_AutosyncType;
	bool m_bSaveScore;

	SongOptions() { Init(); }
	void Init();
	// Applies the items in order; fields not named keep their values.
	void FromString( const CStdString &sOptions );
	CStdString GetString() const;
	bool operator==( const SongOptions &o ) const;
	bool operator!=( const SongOptions &o ) const { return !(*this == o); }

private:
	void FromString( const CStdString &sOptions, bool bInsideDefault );
};

#endif
