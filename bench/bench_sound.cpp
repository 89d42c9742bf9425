// Decoding a three-minute tune to 16-bit PCM through the engine's readers,
// beside a floor on the same footing: a plain decode loop in this process
// over the same file (libmad for MP3, libvorbisfile for Ogg, a plain read
// for WAV), with no start-up of its own. Engine and floor take turns over
// BENCH_SOUND_ROUNDS rounds (default 7); each is reported as median
// (min-max) in ms, with "vs_floor" the median of the rounds' ratios.

#include "core/global.h"
#include "files/RageFileManager.h"
#include "sound/RageSoundReader_FileReader.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mad.h>
#include <memory>
#include <string>
#include <vector>
#include <vorbis/vorbisfile.h>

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
};

const Tune &GetTune()
{
	static Tune s_Tune;
	return s_Tune;
}

// What each decode gives: the bytes of PCM it produced, or -1.
typedef std::function<int64_t( const std::string &sHostPath )> Decode;

int64_t EngineDecode( const std::string &sFile )
{
	CStdString sError;
	std::unique_ptr<SoundReader> p( SoundReader_FileReader::OpenFile( CStdString( "/benchsound/" ) + sFile, sError ) );
	if( !p )
		return -1;
	std::vector<char> buf( 10240 );
	int64_t iBytes = 0;
	int iGot;
	while( (iGot = p->Read( buf.data(), buf.size() )) > 0 )
		iBytes += iGot;
	return iGot < 0 ? -1 : iBytes;
}

// The usual rounding and clipping of libmad's fixed point to 16 bits.
int16_t MadTo16( mad_fixed_t f )
{
	f += 1L << (MAD_F_FRACBITS - 16);
	f = std::max<mad_fixed_t>( -MAD_F_ONE, std::min<mad_fixed_t>( MAD_F_ONE - 1, f ) );
	return int16_t( f >> (MAD_F_FRACBITS + 1 - 16) );
}

// The whole file in memory, then frame after frame to 16-bit samples.
int64_t PlainMp3( const std::string &sPath )
{
	FILE *f = fopen( sPath.c_str(), "rb" );
	if( f == nullptr )
		return -1;
	std::vector<unsigned char> data;
	unsigned char aChunk[65536];
	for( size_t iGot; (iGot = fread( aChunk, 1, sizeof( aChunk ), f )) > 0; )
		data.insert( data.end(), aChunk, aChunk + iGot );
	fclose( f );
	data.resize( data.size() + MAD_BUFFER_GUARD, 0 );

	mad_stream stream;
	mad_frame frame;
	mad_synth synth;
	mad_stream_init( &stream );
	mad_frame_init( &frame );
	mad_synth_init( &synth );
	mad_stream_buffer( &stream, data.data(), data.size() );
	std::vector<int16_t> out( 1152 * 2 );
	int64_t iBytes = 0;
	for( ;; )
	{
		if( mad_frame_decode( &frame, &stream ) != 0 )
		{
			if( MAD_RECOVERABLE( stream.error ) )
				continue;
			break;
		}
		mad_synth_frame( &synth, &frame );
		const mad_pcm &pcm = synth.pcm;
		size_t n = 0;
		for( int i = 0; i < pcm.length; ++i )
			for( int c = 0; c < pcm.channels; ++c )
				out[n++] = MadTo16( pcm.samples[c][i] );
		benchmark::DoNotOptimize( out.data() );
		iBytes += int64_t( n * sizeof( int16_t ) );
	}
	mad_synth_finish( &synth );
	mad_frame_finish( &frame );
	mad_stream_finish( &stream );
	return iBytes;
}

int64_t PlainOgg( const std::string &sPath )
{
	OggVorbis_File vf;
	if( ov_fopen( sPath.c_str(), &vf ) != 0 )
		return -1;
	std::vector<char> buf( 10240 );
	int64_t iBytes = 0;
	int iSection = 0;
	long iGot;
	while( (iGot = ov_read( &vf, buf.data(), (int) buf.size(), 0, 2, 1, &iSection )) > 0 )
		iBytes += iGot;
	ov_clear( &vf );
	return iGot < 0 ? -1 : iBytes;
}

// The file read through in the engine's buffer size: a WAV needs no decoding.
int64_t PlainRead( const std::string &sPath )
{
	FILE *f = fopen( sPath.c_str(), "rb" );
	if( f == nullptr )
		return -1;
	std::vector<char> buf( 10240 );
	int64_t iBytes = 0;
	for( size_t iGot; (iGot = fread( buf.data(), 1, buf.size(), f )) > 0; )
		iBytes += int64_t( iGot );
	fclose( f );
	return iBytes;
}

int NumRounds()
{
	const char *sz = getenv( "BENCH_SOUND_ROUNDS" );
	return sz && atoi( sz ) > 0 ? atoi( sz ) : 7;
}

void DecodeFile( benchmark::State &state, const char *szFile, Decode fnFloor )
{
	const Tune &tune = GetTune();
	if( !tune.bOK )
	{
		state.SkipWithError( "sox, lame or oggenc failed" );
		return;
	}
	const std::string sHostPath = tune.sHostDir + "/" + szFile;
	const auto Seconds = [&]( const std::function<int64_t()> &fn, int64_t &iBytes ) {
		const auto start = std::chrono::steady_clock::now();
		iBytes = fn();
		return std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
	};
	std::vector<double> vEngine, vFloor, vRatio;
	int64_t iEngineBytes = 0, iFloorBytes = 0;
	for( auto _: state )
		for( int r = 0; r < NumRounds(); ++r )
		{
			vEngine.push_back( Seconds( [&] { return EngineDecode( szFile ); }, iEngineBytes ) );
			vFloor.push_back( Seconds( [&] { return fnFloor( sHostPath ); }, iFloorBytes ) );
			if( iEngineBytes < 0 || iFloorBytes < 0 )
			{
				state.SkipWithError( "a decode failed" );
				return;
			}
			vRatio.push_back( vEngine.back() / vFloor.back() );
		}
	const auto Report = [&]( const std::string &sName, std::vector<double> v, double fScale ) {
		std::sort( v.begin(), v.end() );
		state.counters[sName] = v[v.size() / 2] * fScale;
		state.counters[sName + "_min"] = v.front() * fScale;
		state.counters[sName + "_max"] = v.back() * fScale;
	};
	Report( "engine_ms", vEngine, 1000 );
	Report( "floor_ms", vFloor, 1000 );
	Report( "vs_floor", vRatio, 1 );
	// The same length of sound from both (a WAV's floor also reads its header).
	state.counters["engine_MB"] = iEngineBytes / 1e6;
	state.counters["floor_MB"] = iFloorBytes / 1e6;
}
}

BENCHMARK_CAPTURE( DecodeFile, mp3, "tune.mp3", PlainMp3 )->Unit( benchmark::kMillisecond )->UseRealTime()->Iterations( 1 );
BENCHMARK_CAPTURE( DecodeFile, ogg, "tune.ogg", PlainOgg )->Unit( benchmark::kMillisecond )->UseRealTime()->Iterations( 1 );
BENCHMARK_CAPTURE( DecodeFile, wav, "tune.wav", PlainRead )->Unit( benchmark::kMillisecond )->UseRealTime()->Iterations( 1 );
