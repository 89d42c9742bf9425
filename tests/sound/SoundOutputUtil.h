#ifndef SOUND_OUTPUT_UTIL_H
#define SOUND_OUTPUT_UTIL_H

// Fixtures for the playing half of sound: a sound manager of the test's own,
// a mixing driver whose output the test pulls itself, and an ALSA setup that
// writes the default PCM into a WAV file.

#include "SoundTestUtil.h"
#include "arch/Sound/RageSoundDriver_Generic_Software.h"
#include "archutils/Alsa/AlsaPcm.h"
#include "sound/RageSound.h"
#include "sound/RageSoundManager.h"
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>
#include <type_traits>

namespace SoundTest
{
// SOUNDMAN for as long as it lives, with a driver made once it exists (a
// driver's threads may look for it), or none.
template<class Driver = void>
struct ScopedSoundManager
{
	ScopedSoundManager()
	{
		SOUNDMAN = new RageSoundManager;
		if constexpr( !std::is_void<Driver>::value )
			SOUNDMAN->SetDriver( m_pDriver = new Driver );
	}
	Driver *m_pDriver = nullptr;
	~ScopedSoundManager() { SAFE_DELETE( SOUNDMAN ); }
};

// Mixes only when the test calls Mix; its clock is the test's.
class TestMixingDriver: public RageSoundDriver_Generic_Software
{
public:
	TestMixingDriver() { StartDecodeThread(); }
	~TestMixingDriver() override { StopDecodeThread(); }
	int64_t GetPosition( const RageSoundBase * ) const override { return m_iPosition; }
	int64_t m_iPosition = 0;
};

// Waits until the decoding thread has run a few passes.
inline void LetDecode( int iMS = 60 ) { std::this_thread::sleep_for( std::chrono::milliseconds( iMS ) ); }

// iSeconds of a constant level at the rate, stereo.
inline std::vector<int16_t> Level( int iRate, float fSeconds, int16_t iValue = 1000 )
{
	return std::vector<int16_t>( size_t( iRate * fSeconds ) * 2, iValue );
}

// ALSA's default PCM written to "out.wav" in the folder, for as long as it lives.
struct ScopedAlsaFileOutput
{
	explicit ScopedAlsaFileOutput( const TestDir &dir ): m_Dir( dir )
	{
		dir.WriteFile( "asound.conf", "pcm.!default { type file slave.pcm { type null } file \"" +
			dir.HostPath( "out.wav" ) + "\" format \"wav\" }\n" );
		setenv( "ALSA_CONFIG_PATH", dir.HostPath( "asound.conf" ).c_str(), 1 );
	}
	~ScopedAlsaFileOutput() { NoDevice( m_Dir ); }
	// Leaves ALSA without a default PCM.
	static void NoDevice( const TestDir &dir )
	{
		dir.WriteFile( "empty.conf", "\n" );
		setenv( "ALSA_CONFIG_PATH", dir.HostPath( "empty.conf" ).c_str(), 1 );
	}
	// The stereo samples written (the header skipped).
	std::vector<int16_t> Samples() const { return RawSamples( m_Dir.ReadFile( "out.wav" ).substr( 44 ) ); }
	const TestDir &m_Dir;
};

// The ALSA layer's clock for as long as it lives: it runs with the wall clock
// from where it stands, or stands still and moves only when the test says.
// Streams opened under it keep it: shut the driver down before it goes.
class ScopedLayerClock
{
public:
	ScopedLayerClock()
	{
		Freeze();
		AlsaPcm::SetClock( Now );
	}
	~ScopedLayerClock() { AlsaPcm::SetClock( nullptr ); }
	void Run()
	{
		std::lock_guard<std::mutex> lock( Lock() );
		if( !s_bRunning )
			s_iRunFrom = Wall();
		s_bRunning = true;
	}
	void Freeze()
	{
		std::lock_guard<std::mutex> lock( Lock() );
		if( s_bRunning )
			s_iBase += Wall() - s_iRunFrom;
		s_bRunning = false;
	}
	// Moves the clock on at once (jumps while it runs).
	void Advance( int64_t iMicroseconds )
	{
		std::lock_guard<std::mutex> lock( Lock() );
		s_iBase += iMicroseconds;
	}
	static int64_t Now()
	{
		std::lock_guard<std::mutex> lock( Lock() );
		return s_iBase + (s_bRunning ? Wall() - s_iRunFrom : 0);
	}
	static double Seconds() { return Now() / 1e6; }

private:
	static std::mutex &Lock()
	{
		static std::mutex s_Lock;
		return s_Lock;
	}
	static int64_t Wall()
	{
		timespec ts;
		clock_gettime( CLOCK_MONOTONIC, &ts );
		return int64_t( ts.tv_sec ) * 1000000 + ts.tv_nsec / 1000;
	}
	static inline int64_t s_iBase = 1000000;
	static inline int64_t s_iRunFrom = 0;
	static inline bool s_bRunning = false;
};
}

#endif
