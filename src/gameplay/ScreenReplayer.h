#ifndef SCREEN_REPLAYER_H
#define SCREEN_REPLAYER_H

// Plays a scripted performance through the whole gameplay screen on the
// player replayer's clock, so a stage can be compared line by line with
// what the rules say it must give, at any speed and without a window.
//
// Frames run at a fixed rate: the clock moves, the sound manager mixes in
// step (when it has a driver), the screens update, then the script events
// whose music second has come are sent through the input filter and the
// mapper to the screens, as the game loop sends real input. A column press
// is stamped with the clock time its music second fell on, so it is judged
// at its scripted offset whatever the frame rate.
//
// Trace lines (into PlayerReplayer's trace): "G event" for each stage event
// of the screen ("state playing", "transition ready", "message 8 ...",
// "FailP1", "NextCourseSong"), "J song row col score [offset]" for each
// cell the first playfield judges, in row and column order within a frame
// (the stored offset in milliseconds when a human hit it), and
// "screen NAME" when another screen comes on top.

#include "core/global.h"
#include "gameplay/PlayerReplayer.h"
#include "gameplay/ReplayScript.h"
#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

class Screen;

class ScreenReplayer
{
public:
	// Needs the game state, theme, Lua, messages and a screen manager with
	// the stage set up; brings a game manager, input filter, mapper and hooks
	// where there are none, and puts RageTimer on the replayer's clock.
	explicit ScreenReplayer( int iHz = 120 );
	~ScreenReplayer();
	ScreenReplayer( const ScreenReplayer & ) = delete;
	ScreenReplayer &operator=( const ScreenReplayer & ) = delete;

	// Runs frames until sStopAt is the top screen, no screen is left, or
	// fLimitSeconds of clock time have passed; false on the time limit.
	bool Run( const std::vector<ReplayEvent> &events, const CStdString &sStopAt, float fLimitSeconds );
	// One frame, sending the events that are due.
	void Frame();

	// The engine's trace lines, "SECONDS HEARD EVENT", for "--trace".
	const std::vector<std::string> &GetTimedTrace() const { return m_asTimed; }
	int GetFrames() const { return (int) m_iFrame; }

private:
	void SendDueEvents();
	void TraceJudgments();

	int m_iHz;
	int64_t m_iFrame = 0;
	int64_t m_iLastFrameUS = 0;
	const std::vector<ReplayEvent> *m_pEvents = nullptr;
	size_t m_iNext = 0;
	PlayerReplayer::InputEnvironment m_Input;
	std::set<std::tuple<int, int, int>> m_Judged;
	Screen *m_pLastTop = nullptr;
	std::vector<std::string> m_asTimed;
};

#endif
