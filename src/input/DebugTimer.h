#ifndef DEBUG_TIMER_H
#define DEBUG_TIMER_H

// Measures a driver's update passes and, when asked, logs how many it ran
// and how long they took. Passes longer than 0.1 s (a stall, a debugger
// break) are left out of the figures.

#include "core/global.h"
#include "core/RageTimer.h"

class DebugTimer
{
public:
	DebugTimer();

	void StartUpdate();
	void EndUpdate();
	// Logs the figures, then starts counting again.
	void Report();

	float GetAverageSecondsPerUpdate() const;
	int GetUpdatesPerSecond() const;
	int GetNumUpdates() const { return m_iNumUpdates; }
	void ResetCounts() { m_iNumUpdates = 0; m_fTotalSeconds = 0; }

	CStdString m_sName = "DebugTimer";
	bool m_bAutoReport = true;
	int m_iReportInterval = 1000; // updates

private:
	int m_iNumUpdates = 0;
	double m_fTotalSeconds = 0;
	float m_fLongestCountedUpdate = 0.1f;
	RageTimer m_StartTime;
};

#endif
