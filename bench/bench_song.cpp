// The song reader on a generated 100 KB JX file with five charts: tokenising
// and reading every tag (charts keep their note text until first played),
// and the same with every chart decoded, in turn with a plain decoder's
// floor.
#include "core/global.h"
#include "config/MsdFile.h"
#include "charts/NoteData.h"
#include "charts/NoteDataUtil.h"
#include "songs/formats/NotesLoaderJX.h"
#include "songs/formats/NotesWriterJX.h"
#include "songs/Song.h"
#include "charts/Steps.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <vector>

static CStdString MakeSongText()
{
	Song song;
	song.m_sMainTitle = "Benchmark";
	song.m_Timing.AddBPMSegment( BPMSegment( 0, 150 ) );
	song.m_Timing.AddStopSegment( StopSegment( 192, 0.5f ) );
	const Difficulty aDifficulties[] = { DIFFICULTY_BEGINNER, DIFFICULTY_EASY, DIFFICULTY_MEDIUM, DIFFICULTY_HARD, DIFFICULTY_CHALLENGE };
	for( Difficulty dc : aDifficulties )
	{
		// 16ths with a hold now and then: about 20 KB of note text per chart.
		NoteData nd;
		nd.SetNumTracks( 4 );
		for( int iRow = 0; iRow < 250 * ROWS_PER_MEASURE; iRow += ROWS_PER_BEAT / 4 )
		{
			if( iRow % (ROWS_PER_BEAT * 8) == 0 )
				nd.AddHoldNote( (iRow / 12) % 4, iRow, iRow + ROWS_PER_BEAT, TAP_ORIGINAL_HOLD_HEAD );
			else if( !nd.IsHoldNoteAtRow( (iRow / 12) % 4, iRow ) )
				nd.SetTapNote( (iRow / 12) % 4, iRow, TAP_ORIGINAL_TAP );
		}
		Steps *pSteps = new Steps;
		pSteps->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
		pSteps->SetDifficulty( dc );
		pSteps->SetMeter( (int) dc + 1 );
		pSteps->SetNoteData( nd );
		song.AddSteps( pSteps );
	}
	return NotesWriterJX::GetJXText( song, false );
}

static void ReadSong( const CStdString &sText, Song &out )
{
	MsdFile msd;
	msd.ReadFromString( sText, MsdFile::ESCAPES_KEPT );
	JXLoader::LoadFromMsd( msd, "bench.jx", out, false );
}

static void BM_ReadJX( benchmark::State &state )
{
	const CStdString sText = MakeSongText();
	for( auto _ : state )
	{
		Song song;
		ReadSong( sText, song );
		benchmark::DoNotOptimize( song.GetAllSteps().size() );
	}
	state.SetBytesProcessed( (int64_t) state.iterations() * sText.size() );
	state.counters["bytes"] = (double) sText.size();
}
BENCHMARK( BM_ReadJX )->Unit( benchmark::kMicrosecond );

// The tokenising share of reading.
static void BM_TokeniseJX( benchmark::State &state )
{
	const CStdString sText = MakeSongText();
	for( auto _ : state )
	{
		MsdFile msd;
		msd.ReadFromString( sText, MsdFile::ESCAPES_KEPT );
		benchmark::DoNotOptimize( msd.GetNumValues() );
	}
	state.SetBytesProcessed( (int64_t) state.iterations() * sText.size() );
}
BENCHMARK( BM_TokeniseJX )->Unit( benchmark::kMicrosecond );

static void ReadAndDecode( const CStdString &sText )
{
	Song song;
	ReadSong( sText, song );
	for( const Steps *pSteps : song.GetAllSteps() )
	{
		NoteData nd;
		pSteps->GetNoteData( nd );
		benchmark::DoNotOptimize( nd.GetNumTracks() );
	}
}

static void BM_ReadJXAndDecode( benchmark::State &state )
{
	const CStdString sText = MakeSongText();
	for( auto _ : state )
		ReadAndDecode( sText );
	state.SetBytesProcessed( (int64_t) state.iterations() * sText.size() );
}
BENCHMARK( BM_ReadJXAndDecode )->Unit( benchmark::kMicrosecond );

// The floor of BM_ReadJXAndDecode: the same tokenising, then each chart's
// note text scanned into a flat list of (row, track, code) with no checks,
// holds or cells.
struct PlainCell { int iRow, iTrack; char cCode; };
static void DecodePlainFloor( const CStdString &sText, std::vector<PlainCell> &aCells )
{
	MsdFile msd;
	msd.ReadFromString( sText, MsdFile::ESCAPES_KEPT );
	for( unsigned v = 0; v < msd.GetNumValues(); ++v )
	{
		if( msd.GetParam( v, 0 ).CompareNoCase( "NOTES" ) != 0 )
			continue;
		const CStdString sNotes = msd.GetParam( v, msd.GetNumParams( v ) - 1 );
		aCells.clear();
		// Measures of 16 lines of 4 codes, as MakeSongText writes them.
		int iMeasure = 0, iLine = 0, iTrack = 0;
		for( char c : sNotes )
		{
			if( c == ',' ) { ++iMeasure; iLine = 0; iTrack = 0; }
			else if( c == '\n' ) { if( iTrack ) ++iLine; iTrack = 0; }
			else if( c > ' ' )
			{
				if( c != '0' )
					aCells.push_back( { iMeasure * ROWS_PER_MEASURE + iLine * (ROWS_PER_MEASURE / 16), iTrack, c } );
				++iTrack;
			}
		}
		benchmark::DoNotOptimize( aCells.data() );
	}
}

// The engine and its floor in turn, one repetition each per iteration, so
// that both meet the machine in the same state; each one's median (min-max)
// and the median of the pairs' ratios. The iteration time is the engine's.
static void BM_ReadJXAndDecodeBesideFloor( benchmark::State &state )
{
	const CStdString sText = MakeSongText();
	std::vector<PlainCell> aCells;
	std::vector<double> vEngine, vFloor, vRatio;
	const auto Seconds = []( const std::function<void()> &fn ) {
		const auto t0 = std::chrono::steady_clock::now();
		fn();
		return std::chrono::duration<double>( std::chrono::steady_clock::now() - t0 ).count();
	};
	for( auto _ : state )
	{
		const double fFloor = Seconds( [&] { DecodePlainFloor( sText, aCells ); } );
		const double fEngine = Seconds( [&] { ReadAndDecode( sText ); } );
		vEngine.push_back( fEngine );
		vFloor.push_back( fFloor );
		vRatio.push_back( fEngine / fFloor );
		state.SetIterationTime( fEngine );
	}
	const auto Median = []( std::vector<double> v ) {
		std::sort( v.begin(), v.end() );
		return v.empty() ? 0.0 : v[v.size() / 2];
	};
	const auto Counters = [&]( const char *szName, const std::vector<double> &v ) {
		state.counters[std::string( szName ) + "_median_us"] = Median( v ) * 1e6;
		state.counters[std::string( szName ) + "_min_us"] = v.empty() ? 0 : *std::min_element( v.begin(), v.end() ) * 1e6;
		state.counters[std::string( szName ) + "_max_us"] = v.empty() ? 0 : *std::max_element( v.begin(), v.end() ) * 1e6;
	};
	Counters( "engine", vEngine );
	Counters( "floor", vFloor );
	state.counters["x_floor"] = Median( vRatio );
	state.SetBytesProcessed( (int64_t) state.iterations() * sText.size() );
}
BENCHMARK( BM_ReadJXAndDecodeBesideFloor )->UseManualTime()->Unit( benchmark::kMicrosecond );

// Decoding note text that is hard on a reader: very long lines, very many
// measures, and a jump on every row. Time per note should stay flat.
static CStdString PathologicalText( int iKind, int iSize )
{
	CStdString s;
	if( iKind == 0 ) // one measure of 192 lines of iSize columns
		for( int i = 0; i < 192; ++i )
			s += CStdString( iSize, '1' ) + "\n";
	else if( iKind == 1 ) // iSize measures of one line
		for( int i = 0; i < iSize; ++i )
			s += i ? ",\n1000\n" : "1000\n";
	else // iSize measures of 16 jumps
		for( int i = 0; i < iSize; ++i )
			s += CStdString( i ? ",\n" : "" ) + "1111\n1111\n1111\n1111\n1111\n1111\n1111\n1111\n1111\n1111\n1111\n1111\n1111\n1111\n1111\n1111\n";
	return s;
}

static void BM_DecodePathological( benchmark::State &state )
{
	const CStdString sText = PathologicalText( (int) state.range( 0 ), (int) state.range( 1 ) );
	for( auto _ : state )
	{
		NoteData nd;
		NoteDataUtil::LoadFromNoteText( nd, sText, 4 );
		benchmark::DoNotOptimize( nd.GetLastRow() );
	}
	state.SetBytesProcessed( (int64_t) state.iterations() * sText.size() );
}
BENCHMARK( BM_DecodePathological )->Args( { 0, 1000 } )->Args( { 0, 10000 } )->Args( { 1, 10000 } )->Args( { 1, 100000 } )
	->Args( { 2, 1000 } )->Args( { 2, 10000 } )->Unit( benchmark::kMillisecond );
