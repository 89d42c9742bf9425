#ifndef REPLAY_SCRIPT_H
#define REPLAY_SCRIPT_H

// A scripted performance: one event a line, "SECONDS COLUMN press|release
// [slot N]", SECONDS in song time, COLUMN counted from 0, N the sixteen-pad
// stage's slot from 1 (its pad is joystick N), or "@SECONDS KEY down|up", a
// keyboard key by its name ("left shift", "prtsc") sent in the first frame
// whose music seconds reach SECONDS; "#" starts a comment. Events keep their
// order within one instant and are sorted by time otherwise.

#include "core/global.h"
#include "input/DeviceInput.h"
#include <cstdint>
#include <vector>

struct ReplayEvent
{
	double fSongSeconds = 0;
	int iCol = 0;
	bool bPress = true;
	// A keyboard key rather than a column (iCol is then -1).
	DeviceButton key = KB_INVALID;
	// The sixteen-pad stage's slot that steps the column, from 0; -1: the
	// first player's keys.
	int iSlot = -1;
	int iLine = 0; // in the script, for messages
};

class ReplayScript
{
public:
	// One "@SECONDS KEY down|up" line (without a comment); false when it is
	// not one.
	static bool ParseKeyLine( const CStdString &sLine, ReplayEvent &ev );

	// False, with "line N: why", on a line that is not an event.
	bool Parse( const CStdString &sText, CStdString &sError );
	bool LoadFromFile( const CStdString &sPath, CStdString &sError );

	// The stamp of a song second, in whole microseconds of the clock on
	// which song second fStartSeconds fell at iStartUS.
	static int64_t StampMicroseconds( double fSongSeconds, double fStartSeconds, int64_t iStartUS, float fRate );

	std::vector<ReplayEvent> m_Events;
};

#endif
