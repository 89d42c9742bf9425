#ifndef BOARD_INPUT_H
#define BOARD_INPUT_H

// What the I/O board drivers share: the lamp word of a pass from the
// published lamp state, the four multiplexed sensor phases, button reports
// of Joy1 "1"-"32", the debug text handed from a board thread to the main
// thread, and the thread that runs the passes until told to stop.

#include "core/global.h"
#include "core/RageThreads.h"
#include "input/InputHandler.h"
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

struct LightsOutputMapping;

namespace BoardInput
{
	const int NUM_PHASES = 4;
	// 0 "right", 1 "left", 2 "bottom", 3 "top".
	const char *PhaseName( int iPhase );
	// The lamp word with the phase number in bits 0-1 and 16-17.
	uint32_t PhaseOutput( uint32_t iOutput, int iPhase );
	// The phases whose sensor word has the bit, joined with ", "; empty when
	// none or all of them see it.
	CStdString SensorComment( const uint32_t aiSensors[NUM_PHASES], int iBit );
	// 32 characters '1' or '0', bit 31 first.
	CStdString BitsText( uint32_t iWord );
	// The lamp word of the "External" lamp state, with the coin mask when asked.
	uint32_t OutputWord( const LightsOutputMapping &mapping, bool bCoinCounter );
	// Joy1 button i+1 from bit 31-i, i < iButtons, pressed when the bit is set.
	void ReportButtons( InputHandler *pHandler, uint32_t iWord, int iButtons );
	// A pass's four inverted sensor words: each Joy1 button's comment names
	// the phases that saw it, and the button is pressed when any did. The
	// combined word.
	uint32_t ReportSensors( InputHandler *pHandler, const uint32_t aiSensors[NUM_PHASES] );
	// The preference "DebugInputDrivers".
	bool DebugInputDrivers();
	// The diagnostics' input board kind.
	void SetInputType( const CStdString &sType );
}

// The debug text of a board thread, shown on the main thread.
class BoardDebugText
{
public:
	void Set( const CStdString &s );
	// Main thread, once per frame: shows a text that came since the last call.
	void Show();

private:
	std::mutex m_Lock;
	CStdString m_sText;
	bool m_bNew = false;
};

// A board thread: runs the pass until Stop, between the platform hooks'
// port thread entries.
class BoardThread
{
public:
	~BoardThread() { Stop(); }
	void Start( const CStdString &sName, std::function<void()> pass );
	// Waits for the thread; logs "Shutting down NAME..." and "NAME shut down.".
	void Stop();
	bool IsRunning() const { return m_Thread.IsCreated(); }
	bool StopRequested() const { return m_bStop; }

private:
	static int Main( void *p );
	RageThread m_Thread;
	std::function<void()> m_Pass;
	std::atomic<bool> m_bStop { false };
};

#endif
