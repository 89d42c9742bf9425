// Sound output through the engine's drivers into ALSA's null device, paced by
// the clock as a sound card would be.
//
// MixVoices: 32 voices of one 60-s file played at once through
// "DirectSound-sw", as CPU seconds (every thread of the process) per audio
// second, at the output rate and resampled from 22050 Hz; the native case
// beside sox mixing the same 32 inputs ("vs_sox", goal within 2).
//
// FirstMix: the time from Play to the sound's first mixed frame (its first
// position record), with each driver's default buffer,
// beside the latency the driver reports: mean, median, p90 and max (goal: p90
// under 8 ms), and the p90 of Play to heard (the first mix and the driver's
// write-ahead after it).
//
// WriteAheadUnderruns: the voices for 10 s at write-aheads from 512 frames to
// the default 4096, with the underruns the driver logged at each.
//
// TREVALION_BENCH_AUDIO_SECONDS shortens the voices' file for a quick look.

#include "core/global.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "files/RageFileManager.h"
#include "sound/RageSound.h"
#include "sound/RageSoundManager.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
const int VOICES = 32;

double ProcessCPU()
{
	timespec ts;
	clock_gettime( CLOCK_PROCESS_CPUTIME_ID, &ts );
	return ts.tv_sec + ts.tv_nsec / 1e9;
}

double ChildrenCPU()
{
	rusage ru;
	getrusage( RUSAGE_CHILDREN, &ru );
	return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

void Sleep( double fSeconds ) { std::this_thread::sleep_for( std::chrono::duration<double>( fSeconds ) ); }

struct Files
{
	std::string sHostDir;
	int iSeconds = 60;
	bool bOK = false;
	Files()
	{
		if( const char *sz = getenv( "TREVALION_BENCH_AUDIO_SECONDS" ) )
			iSeconds = std::max( 1, atoi( sz ) );
		char szTemplate[] = "/tmp/bench-sound-output-XXXXXX";
		if( mkdtemp( szTemplate ) == nullptr )
			return;
		sHostDir = szTemplate;
		const std::string sSynth = " synth " + std::to_string( iSeconds ) + " sine 220-1760 sine 330 tremolo 3 60 vol 0.6";
		bOK = Run( "sox -n -r 44100 -c 2 -b 16 " + sHostDir + "/native.wav" + sSynth ) &&
			Run( "sox -n -r 22050 -c 2 -b 16 " + sHostDir + "/low.wav" + sSynth );
		// The null device, clock-paced by the layer; nothing is heard.
		Write( "asound.conf", "pcm.!default { type null }\n" );
		setenv( "ALSA_CONFIG_PATH", (sHostDir + "/asound.conf").c_str(), 1 );
		FILEMAN = new RageFileManager( "bench" );
		FILEMAN->Mount( "dir", sHostDir, "/benchsound" );
	}
	~Files() { Run( "rm -rf " + sHostDir ); }
	static bool Run( const std::string &s ) { return std::system( (s + " >/dev/null 2>&1").c_str() ) == 0; }
	void Write( const std::string &sName, const std::string &sText ) const
	{
		FILE *f = fopen( (sHostDir + "/" + sName).c_str(), "w" );
		if( f == nullptr )
			return;
		fputs( sText.c_str(), f );
		fclose( f );
	}
};

const Files &GetFiles()
{
	static Files s_Files;
	return s_Files;
}

struct ScopedDriver
{
	explicit ScopedDriver( const char *szDriver )
	{
		SOUNDMAN = new RageSoundManager;
		SOUNDMAN->Init( szDriver );
	}
	~ScopedDriver()
	{
		SOUNDMAN->Shutdown();
		SAFE_DELETE( SOUNDMAN );
	}
};

// Runs the game's per-frame update for the seconds given, or until every
// sound has ended.
void Frames( const std::vector<std::unique_ptr<RageSound>> &apSounds, double fMaxSeconds )
{
	const auto start = std::chrono::steady_clock::now();
	while( std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count() < fMaxSeconds )
	{
		SOUNDMAN->Update( 0.01f );
		if( !apSounds.empty() && std::none_of( apSounds.begin(), apSounds.end(), []( const auto &p ) { return p->IsPlaying(); } ) )
			break;
		Sleep( 0.01 );
	}
}

void MixVoices( benchmark::State &state, const char *szFile )
{
	const Files &files = GetFiles();
	if( !files.bOK )
	{
		state.SkipWithError( "sox failed" );
		return;
	}
	for( auto _ : state )
	{
		ScopedDriver driver( "DirectSound-sw" );
		const std::vector<std::unique_ptr<RageSound>> none;
		Frames( none, 0.5 );
		double fCPU = ProcessCPU();
		Frames( none, 2 );
		const double fIdle = (ProcessCPU() - fCPU) / 2;

		std::vector<std::unique_ptr<RageSound>> apSounds;
		RageSoundParams p;
		p.m_fVolume = 1.0f / VOICES;
		p.m_StopMode = StopMode::Stop;
		for( int i = 0; i < VOICES; ++i )
		{
			apSounds.emplace_back( new RageSound );
			apSounds.back()->Load( CStdString( "/benchsound/" ) + szFile );
		}
		fCPU = ProcessCPU();
		const auto start = std::chrono::steady_clock::now();
		for( auto &pSound : apSounds )
			pSound->Play( &p );
		Frames( apSounds, files.iSeconds * 2.0 + 5 );
		const double fWall = std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
		const double fPerSecond = (ProcessCPU() - fCPU) / files.iSeconds;
		state.counters["cpu_per_audio_s"] = fPerSecond;
		state.counters["idle_cpu_per_s"] = fIdle;
		state.counters["wall_s"] = fWall;

		if( std::string( szFile ) == "native.wav" )
		{
			std::string sCmd = "sox -m";
			for( int i = 0; i < VOICES; ++i )
				sCmd += " " + files.sHostDir + "/" + szFile;
			const double fBefore = ChildrenCPU();
			Files::Run( sCmd + " -t null -" );
			const double fSox = (ChildrenCPU() - fBefore) / files.iSeconds;
			state.counters["sox_cpu_per_audio_s"] = fSox;
			state.counters["vs_sox"] = fPerSecond / fSox;
		}
	}
}

void FirstMix( benchmark::State &state, const char *szDriver )
{
	const Files &files = GetFiles();
	if( !files.bOK )
	{
		state.SkipWithError( "sox failed" );
		return;
	}
	for( auto _ : state )
	{
		ScopedDriver driver( szDriver );
		RageSound snd;
		snd.Load( "/benchsound/native.wav" );
		RageSoundParams p;
		p.m_fLengthSeconds = 0.05f;
		p.m_StopMode = StopMode::Stop;
		Frames( std::vector<std::unique_ptr<RageSound>>(), 0.5 );

		std::vector<double> aMS;
		srand( 1 );
		for( int i = 0; i < 50; ++i )
		{
			const auto start = std::chrono::steady_clock::now();
			snd.Play( &p );
			// The position records come over in the manager's update.
			while( !snd.HasPositionRecords() &&
			       std::chrono::steady_clock::now() - start < std::chrono::seconds( 1 ) )
			{
				SOUNDMAN->Update( 0 );
				Sleep( 0.0001 );
			}
			aMS.push_back( std::chrono::duration<double, std::milli>( std::chrono::steady_clock::now() - start ).count() );
			snd.StopPlaying();
			SOUNDMAN->Update( 0 );
			// Out of step with the mixer's period.
			Sleep( 0.02 + (rand() % 20) / 1000.0 );
		}
		std::sort( aMS.begin(), aMS.end() );
		double fSum = 0;
		for( double f : aMS )
			fSum += f;
		state.counters["mean_ms"] = fSum / aMS.size();
		state.counters["median_ms"] = ( aMS[( aMS.size() - 1 ) / 2] + aMS[aMS.size() / 2] ) / 2;
		state.counters["p90_ms"] = aMS[aMS.size() * 9 / 10];
		state.counters["max_ms"] = aMS.back();
		state.counters["reported_latency_ms"] = SOUNDMAN->GetPlayLatency() * 1000;
		// The first frame is heard once the device has played the write-ahead
		// in front of it.
		state.counters["heard_p90_ms"] = aMS[aMS.size() * 9 / 10] + SOUNDMAN->GetPlayLatency() * 1000;
	}
}
}

// The 32 voices of MixVoices for 10 s through "DirectSound-sw" with a
// smaller "SoundWriteAhead", counting the underruns the driver logs: the
// lowest write-ahead that stays clean on this machine under its load.
void WriteAheadUnderruns( benchmark::State &state )
{
	const Files &files = GetFiles();
	if( !files.bOK )
	{
		state.SkipWithError( "sox failed" );
		return;
	}
	for( auto _ : state )
	{
		PrefsManager prefs;
		prefs.m_iSoundWriteAhead.Set( (int) state.range( 0 ) );
		PREFSMAN = &prefs;
		const std::string sLogDir = files.sHostDir + "/log-" + std::to_string( state.range( 0 ) );
		Files::Run( "mkdir -p " + sLogDir );
		RageLog log( sLogDir );
		log.SetFlush( true );
		LOG = &log;
		{
			ScopedDriver driver( "DirectSound-sw" );
			std::vector<std::unique_ptr<RageSound>> apSounds;
			RageSoundParams p;
			p.m_fVolume = 1.0f / VOICES;
			p.m_fLengthSeconds = 10;
			p.m_StopMode = StopMode::Stop;
			for( int i = 0; i < VOICES; ++i )
			{
				apSounds.emplace_back( new RageSound );
				apSounds.back()->Load( "/benchsound/native.wav" );
				apSounds.back()->Play( &p );
			}
			Frames( apSounds, 15 );
		}
		log.Flush();
		LOG = nullptr;
		PREFSMAN = nullptr;
		std::stringstream text;
		text << std::ifstream( sLogDir + "/log.txt" ).rdbuf();
		const std::string sText = text.str();
		int iUnderruns = 0;
		for( size_t i = sText.find( "underrun: " ); i != std::string::npos; i = sText.find( "underrun: ", i + 1 ) )
			++iUnderruns;
		state.counters["underruns"] = iUnderruns;
		state.counters["latency_ms"] = state.range( 0 ) * 1000.0 / 44100;
	}
}

BENCHMARK_CAPTURE( MixVoices, native, "native.wav" )->Unit( benchmark::kSecond )->Iterations( 1 )->UseRealTime();
BENCHMARK_CAPTURE( MixVoices, resampled_22050, "low.wav" )->Unit( benchmark::kSecond )->Iterations( 1 )->UseRealTime();
BENCHMARK_CAPTURE( FirstMix, DirectSound_sw, "DirectSound-sw" )->Unit( benchmark::kMillisecond )->Iterations( 1 )->UseRealTime();
BENCHMARK_CAPTURE( FirstMix, WaveOut, "WaveOut" )->Unit( benchmark::kMillisecond )->Iterations( 1 )->UseRealTime();
BENCHMARK( WriteAheadUnderruns )->Arg( 512 )->Arg( 1024 )->Arg( 2048 )->Arg( 4096 )->Unit( benchmark::kSecond )->Iterations( 1 )->UseRealTime();
