/*
 * Turns a playback rate into a whole-number frame ratio and converts stop modes to and from their
 * names.
 */
#include "core/global.h"
#include "sound/RageSoundParams.h"
#include "core/RageLog.h"

#include <atomic>
#include <cmath>

void RageSoundParams::SetPlaybackRate( float fRate )
{
	if( fRate == 1.0f )
	{
		m_iRateIn = m_iRateOut = 1;
		return;
	}
	if( !std::isfinite( fRate ) )
	{
		static std::atomic<bool> s_bWarned { false };
		if( !s_bWarned.exchange( true ) && LOG )
			LOG->Warn( "RageSoundParams::SetPlaybackRate: rate %f is not a number; playing at 1", fRate );
		m_iRateIn = m_iRateOut = 1;
		return;
	}
	// The rate change takes at most 40 source samples per block of 10.
	m_iRateIn = (int) std::lround( std::min( std::max( fRate, 0.1f ), 4.0f ) * 10 );
	// 1.25 becomes 13 to 10, that is 1.3; 9 is clamped and becomes 40 to 10.
	m_iRateOut = 10;
}

// In StopMode's order: both functions below use the enum value as the index, with the count of
// four written out.
static const char *const g_szStopModeNames[] = { "stop", "loop", "continue", "auto" };

const char *RageSoundParams::StopModeToString( StopMode m )
{
	const int i = (int) m;
	if( i < 0 || i > 3 )
		return "";
	return g_szStopModeNames[i];
}

bool RageSoundParams::StringToStopMode( const CStdString &sName, StopMode &out )
{
	for( int i = 0; i < 4; ++i )
		if( sName == g_szStopModeNames[i] )
		{
			out = (StopMode) i;
			return true;
		}
	return false;
}
