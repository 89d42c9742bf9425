#include "core/global.h"
#include "archutils/Alsa/AlsaPcm.h"
#include "archutils/Alsa/AlsaErrorLog.h"
#include "core/RageLog.h"
#include "core/RageThreads.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"

#include <alsa/asoundlib.h>
#include <mutex>

// The engine's clock on the monotonic scale: a test clock behind the timer
// moves the sound layer with everything else.
static int64_t MonotonicMicroseconds()
{
	return RageTimer().GetMonotonicMicroseconds();
}

static std::atomic<AlsaPcm::ClockFn> g_pClock { MonotonicMicroseconds };

void AlsaPcm::SetClock( ClockFn pFn )
{
	g_pClock = pFn ? pFn : MonotonicMicroseconds;
}

int64_t AlsaPcm::Now()
{
	return g_pClock.load()();
}

AlsaPcm::AlsaPcm():
	m_pPcm( nullptr ), m_bClockPaced( false ), m_bFailed( false ), m_iClockStart( 0 ),
	m_iFramesWritten( 0 ), m_iMeasuredHeard( 0 ), m_iMeasuredAt( 0 )
{
	AlsaErrorLog::Install();
}

AlsaPcm::~AlsaPcm()
{
	Close();
}

CStdString AlsaPcm::Open()
{
	// The text names the device: it ends up in the driver list's log.
	int iErr = snd_pcm_open( &m_pPcm, "default", SND_PCM_STREAM_PLAYBACK, 0 );
	if( iErr < 0 )
	{
		m_pPcm = nullptr;
		return ssprintf( "ALSA \"default\" device: %s", snd_strerror( iErr ) );
	}

	snd_pcm_hw_params_t *hw;
	snd_pcm_hw_params_alloca( &hw );
	unsigned iRate = RATE;
	snd_pcm_uframes_t iPeriod = PERIOD_FRAMES, iBuffer = BUFFER_FRAMES;
	if( (iErr = snd_pcm_hw_params_any( m_pPcm, hw )) < 0 ||
	    (iErr = snd_pcm_hw_params_set_access( m_pPcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED )) < 0 ||
	    (iErr = snd_pcm_hw_params_set_format( m_pPcm, hw, SND_PCM_FORMAT_S16_LE )) < 0 ||
	    (iErr = snd_pcm_hw_params_set_channels( m_pPcm, hw, 2 )) < 0 ||
	    (iErr = snd_pcm_hw_params_set_rate_near( m_pPcm, hw, &iRate, nullptr )) < 0 ||
	    (iErr = snd_pcm_hw_params_set_period_size_near( m_pPcm, hw, &iPeriod, nullptr )) < 0 ||
	    (iErr = snd_pcm_hw_params_set_buffer_size_near( m_pPcm, hw, &iBuffer )) < 0 ||
	    (iErr = snd_pcm_hw_params( m_pPcm, hw )) < 0 ||
	    (iErr = snd_pcm_prepare( m_pPcm )) < 0 )
	{
		Close();
		return ssprintf( "ALSA \"default\" device: %s", snd_strerror( iErr ) );
	}
	if( LOG )
		LOG->Trace( "ALSA: default PCM at %u Hz, period %lu, buffer %lu frames", iRate,
			(unsigned long) iPeriod, (unsigned long) iBuffer );

	// A device that paces holds what was written; one that does not shows
	// no delay right after a write.
	int16_t silence[PERIOD_FRAMES * 2] = { 0 };
	snd_pcm_writei( m_pPcm, silence, PERIOD_FRAMES );
	snd_pcm_sframes_t iDelay = 0;
	if( snd_pcm_delay( m_pPcm, &iDelay ) < 0 || iDelay <= 0 )
	{
		m_bClockPaced = true;
		if( LOG )
			LOG->Trace( "ALSA: the default PCM does not pace its output; paced by the clock" );
	}
	m_iClockStart = Now();
	m_iFramesWritten = PERIOD_FRAMES;
	Measure();
	return CStdString();
}

void AlsaPcm::Close()
{
	if( m_pPcm == nullptr )
		return;
	if( !m_bFailed )
		snd_pcm_drop( m_pPcm );
	snd_pcm_close( m_pPcm );
	m_pPcm = nullptr;
}

int64_t AlsaPcm::ClockFrames() const
{
	return (Now() - m_iClockStart) * RATE / 1000000;
}

// A device that fails while playing is reported once and the sound goes on,
// paced by the clock, rather than stalling or ending the game.
void AlsaPcm::Fail( const char *szWhat, int iErr )
{
	if( LOG )
		LOG->Warn( "ALSA: %s failed (%s); output is discarded from here on", szWhat, snd_strerror( iErr ) );
	m_bFailed = true;
	m_bClockPaced = true;
	// The clock goes on from what was heard.
	m_iClockStart = Now() - m_iMeasuredHeard * 1000000 / RATE;
}

bool AlsaPcm::Recover( int iErr )
{
	if( iErr != -EPIPE && iErr != -ESTRPIPE )
		return false;
	if( LOG )
		LOG->Trace( "ALSA: recovering from %s", iErr == -EPIPE ? "an underrun" : "a suspend" );
	return snd_pcm_recover( m_pPcm, iErr, 1 ) >= 0;
}

void AlsaPcm::Measure()
{
	int64_t iHeard;
	if( m_bClockPaced )
		iHeard = std::min<int64_t>( m_iFramesWritten, ClockFrames() );
	else
	{
		snd_pcm_sframes_t iDelay = 0;
		if( snd_pcm_delay( m_pPcm, &iDelay ) < 0 )
			iDelay = 0;
		iHeard = m_iFramesWritten - std::max<int64_t>( iDelay, 0 );
	}
	// Never back.
	m_iMeasuredHeard = std::max( iHeard, m_iMeasuredHeard.load() );
	m_iMeasuredAt = Now();
}

int64_t AlsaPcm::GetHeardFrame() const
{
	if( m_bClockPaced )
		return std::max<int64_t>( 0, std::min<int64_t>( m_iFramesWritten, ClockFrames() ) );
	const int64_t iSince = (Now() - m_iMeasuredAt) * RATE / 1000000;
	return std::min<int64_t>( m_iMeasuredHeard + iSince, m_iFramesWritten );
}

// Sleeps about as long as the clock takes to play the frames: waking every
// millisecond instead costs more than mixing a few voices.
static void SleepForFrames( int64_t iFrames )
{
	const int64_t iMicroseconds = iFrames * 1000000 / AlsaPcm::RATE;
	usleep( (useconds_t) std::min<int64_t>( std::max<int64_t>( iMicroseconds, 1000 ), 5000 ) );
}

int AlsaPcm::WaitForRoom( int iMaxWaitMS )
{
	if( m_bClockPaced )
	{
		const int64_t iDeadline = Now() + int64_t( iMaxWaitMS ) * 1000;
		while( true )
		{
			int64_t iClock = ClockFrames();
			// A clock that jumped far ahead is taken up at most a second at a time.
			if( iClock - m_iFramesWritten > RATE )
			{
				m_iClockStart += (iClock - m_iFramesWritten - RATE) * 1000000 / RATE;
				iClock = ClockFrames();
			}
			const int64_t iRoom = iClock + BUFFER_FRAMES - m_iFramesWritten;
			if( iRoom >= PERIOD_FRAMES || Now() >= iDeadline )
			{
				Measure();
				return (int) std::max<int64_t>( iRoom, 0 );
			}
			SleepForFrames( PERIOD_FRAMES - iRoom );
		}
	}

	snd_pcm_sframes_t iAvail = snd_pcm_avail_update( m_pPcm );
	if( iAvail >= 0 && iAvail < PERIOD_FRAMES )
	{
		snd_pcm_wait( m_pPcm, iMaxWaitMS );
		iAvail = snd_pcm_avail_update( m_pPcm );
	}
	if( iAvail < 0 )
	{
		if( !Recover( (int) iAvail ) )
		{
			Fail( "snd_pcm_avail_update", (int) iAvail );
			return WaitForRoom( iMaxWaitMS );
		}
		iAvail = snd_pcm_avail_update( m_pPcm );
	}
	Measure();
	return (int) std::max<snd_pcm_sframes_t>( iAvail, 0 );
}

void AlsaPcm::Write( const int16_t *pFrames, int iFrames )
{
	while( iFrames > 0 )
	{
		if( m_bFailed )
		{
			m_iFramesWritten += iFrames;
			break;
		}
		if( m_bClockPaced )
		{
			// Never more than a buffer ahead of the clock.
			int64_t iOver;
			while( (iOver = m_iFramesWritten + std::min( iFrames, BUFFER_FRAMES ) - ClockFrames() - BUFFER_FRAMES) > 0 )
				SleepForFrames( iOver );
		}
		const snd_pcm_sframes_t iRet = snd_pcm_writei( m_pPcm, pFrames, iFrames );
		if( iRet < 0 )
		{
			if( iRet == -EAGAIN )
				continue;
			if( !Recover( (int) iRet ) )
				Fail( "snd_pcm_writei", (int) iRet );
			continue;
		}
		pFrames += iRet * 2;
		iFrames -= (int) iRet;
		m_iFramesWritten += iRet;
	}
	Measure();
}
