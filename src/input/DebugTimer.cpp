/*
 * Times the span from StartUpdate to EndUpdate and adds it to a running count and total, from
 * which the averages are worked out on request.
 */
#include "core/global.h"
#include "input/DebugTimer.h"
#include "core/RageLog.h"

DebugTimer::DebugTimer()
{
	m_StartTime.Touch();
}

void DebugTimer::StartUpdate()
{
	m_StartTime.Touch();
}

void DebugTimer::EndUpdate()
{
	const float fSeconds = m_StartTime.GetDeltaTime();
	if( fSeconds > m_fLongestCountedUpdate )
		return;
	++m_iNumUpdates;
	m_fTotalSeconds += fSeconds;
	if( m_bAutoReport && m_iNumUpdates >= m_iReportInterval )
		Report();
}

float DebugTimer::GetAverageSecondsPerUpdate() const
{
	if( m_iNumUpdates == 0 )
		return 0;
	return float( m_fTotalSeconds / m_iNumUpdates );
}

int DebugTimer::GetUpdatesPerSecond() const
{
	const float fAverage = GetAverageSecondsPerUpdate();
	if( m_fTotalSeconds == 0 || fAverage == 0 )
		return 0;
	// Truncates: an average of 0.016 s gives 62.
	return int( 1 / fAverage );
}

void DebugTimer::Report()
{
	if( LOG )
		LOG->Info( "%s: %i updates in %f seconds (average %f per update, %i updates per second)",
			m_sName.c_str(), m_iNumUpdates, m_fTotalSeconds, GetAverageSecondsPerUpdate(), GetUpdatesPerSecond() );
	// Done even without a log, so the next automatic report waits for a full interval.
	ResetCounts();
}
