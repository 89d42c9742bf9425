// Decoding a three-minute tune to PCM through the engine's readers, side by
// side with sox decoding the same file to a null sink. Each benchmark
// reports "vs_sox": its time per decode over sox's (best of three runs).

#include "core/global.h"
#include "files/RageFileManager.h"
#include "sound/RageSoundReader_FileReader.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct Tune
{
	std::string sHostDir;
	bool bOK = false;
	Tune()
	{
		char szTemplate[] = "/tmp/bench-sound-XXXXXX";
		if( mkdtemp( szTemplate ) == nullptr )
			return;
		sHostDir = szTemplate;
		const std::string sWav = sHostDir + "/tune.wav";
		bOK = Run( "sox -n -r 44100 -c 2 -b 16 " + sWav + " synth 180 sine 220-1760 sine 330 tremolo 3 60 vol 0.6" ) &&
			Run( "lame --quiet -b 192 " + sWav + " " + sHostDir + "/tune.mp3" ) &&
			Run( "oggenc -Q -q 5 -o " + sHostDir + "/tune.ogg " + sWav );
		if( FILEMAN == nullptr )
			FILEMAN = new RageFileManager( "bench" );
		FILEMAN->Mount( "dir", sHostDir, "/benchsound" );
	}
	~Tune() { Run( "rm -rf " + sHostDir ); }
	static bool Run( const std::string &s ) { return std::system( (s + " >/dev/null 2>&1").c_str() ) == 0; }

	double SoxSeconds( const std::string &sFile ) const
	{
		double fBest = 1e9;
		for( int i = 0; i < 3; ++i )
		{
			const auto start = std::chrono::steady_clock::now();
			Run( "sox " + sHostDir + "/" + sFile + " -t null -" );
			fBest = std::min( fBest, std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count() );
		}
		return fBest;
	}
};

const Tune &GetTune()
{
	static Tune s_Tune;
	return s_Tune;
}

void DecodeFile( benchmark::State &state, const char *szFile )
{
	const Tune &tune = GetTune();
	if( !tune.bOK )
	{
		state.SkipWithError( "sox, lame or oggenc failed" );
		return;
	}
	const double fSox = tune.SoxSeconds( szFile );

	std::vector<char> buf( 10240 );
	int64_t iBytes = 0;
	double fTotal = 0;
	for( auto _ : state )
	{
		const auto start = std::chrono::steady_clock::now();
		CStdString sError;
		std::unique_ptr<SoundReader> p( SoundReader_FileReader::OpenFile( CStdString( "/benchsound/" ) + szFile, sError ) );
		if( !p )
		{
			state.SkipWithError( sError.c_str() );
			return;
		}
		int iGot;
		while( (iGot = p->Read( buf.data(), buf.size() )) > 0 )
			iBytes += iGot;
		fTotal += std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
	}
	state.SetBytesProcessed( iBytes );
	state.counters["sox_ms"] = fSox * 1000;
	state.counters["vs_sox"] = fTotal / state.iterations() / fSox;
}
}

BENCHMARK_CAPTURE( DecodeFile, mp3, "tune.mp3" )->Unit( benchmark::kMillisecond )->UseRealTime();
BENCHMARK_CAPTURE( DecodeFile, ogg, "tune.ogg" )->Unit( benchmark::kMillisecond )->UseRealTime();
BENCHMARK_CAPTURE( DecodeFile, wav, "tune.wav" )->Unit( benchmark::kMillisecond )->UseRealTime();
