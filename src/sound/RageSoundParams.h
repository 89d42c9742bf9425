#ifndef RAGE_SOUND_PARAMS_H
#define RAGE_SOUND_PARAMS_H

// How a sound plays: where it starts, how long, its fade, volume, balance,
// rate, when it is heard and what happens at its end.

#include "core/global.h"
#include "core/RageTimer.h"

enum class StopMode
{
	Stop,     // "stop"
	Loop,     // "loop"
	Continue, // "continue": silence after the end, forever
	Auto      // "auto": loop when the path contains "loop"
};

struct RageSoundParams
{
	float m_fStartSecond = 0;
	float m_fLengthSeconds = -1; // -1: to the end of the data
	float m_fFadeSeconds = 0;    // ends at start + length; only with a length
	float m_fVolume = -1;        // -1: the mix volume when playing starts
	float m_fBalance = 0;        // -1 left, 0 centre, +1 right
	int m_iRateIn = 1;           // source frames per block
	int m_iRateOut = 1;          // output frames per block
	bool m_bAccurateSync = false;
	RageTimer m_StartTime = RageZeroTimer; // zero: as soon as possible
	StopMode m_StopMode = StopMode::Auto;

	// Resolution 0.1; clamped to 0.1..4.0 (a rate that is not finite plays
	// at 1, with a warning), so the rate change always stays in its limits.
	void SetPlaybackRate( float fRate );
	float GetPlaybackRate() const { return float( m_iRateIn ) / float( m_iRateOut ); }

	static const char *StopModeToString( StopMode m );
	// False when the name is none of the four.
	static bool StringToStopMode( const CStdString &sName, StopMode &out );
};

#endif
