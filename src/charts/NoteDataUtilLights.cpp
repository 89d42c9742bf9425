// Cabinet-lights charts made from dance charts.
#include "core/global.h"
#include "charts/NoteDataUtil.h"
#include "charts/NoteData.h"
#include "core/RageException.h"

using namespace NoteDataUtil;

namespace
{
const int NUM_LIGHT_TRACKS = 8;
const int FIRST_MARQUEE_TRACK = 0, NUM_MARQUEE_TRACKS = 4;
const int BUTTON_LEFT_TRACK = 4, BUTTON_RIGHT_TRACK = 5;
const int BASS_LEFT_TRACK = 6, BASS_RIGHT_TRACK = 7;

// A lamp is lit by taps and held by holds; nothing else lights it.
bool LightsFrom( const TapNote &in, TapNote &out )
{
	if( in.type != TapNote::tap && in.type != TapNote::hold_head )
		return false;
	out = in.type == TapNote::tap ? TAP_ORIGINAL_TAP : TAP_ORIGINAL_HOLD_HEAD;
	out.iDuration = in.iDuration;
	return true;
}
}

void NoteDataUtil::LoadTransformedLightsFromTwo( const NoteData &marquee, const NoteData &bass, NoteData &out )
{
	if( marquee.GetNumTracks() < NUM_MARQUEE_TRACKS || bass.GetNumTracks() < 1 )
		RageFatalError( "A lights chart needs a marquee chart of at least %d tracks and a bass chart of at least 1 (got %d and %d).",
			NUM_MARQUEE_TRACKS, marquee.GetNumTracks(), bass.GetNumTracks() );
	out.Init();
	out.SetNumTracks( NUM_LIGHT_TRACKS );

	TrackCursors cursors( out );
	TapNote lamp;
	for( int t = 0; t < NUM_MARQUEE_TRACKS; ++t )
		for( NoteData::const_iterator it = marquee.begin( t ); it != marquee.end( t ); ++it )
			if( LightsFrom( it->second, lamp ) )
				cursors.SetTapNote( FIRST_MARQUEE_TRACK + t, it->first, lamp );

	// Both bass lamps on every note row of the bass chart, held as long as
	// its longest hold there.
	NoteData copy( bass );
	const std::vector<Cell> aCells = TakeCells( copy, 0, MAX_NOTE_ROW );
	for( size_t i = 0; i < aCells.size(); )
	{
		const int iRow = aCells[i].iRow;
		bool bLit = false;
		TapNote best, one;
		for( ; i < aCells.size() && aCells[i].iRow == iRow; ++i )
		{
			if( !LightsFrom( aCells[i].tn, one ) )
				continue;
			if( !bLit || one.iDuration > best.iDuration )
				best = one;
			bLit = true;
		}
		if( !bLit )
			continue;
		cursors.PlaceNote( BASS_LEFT_TRACK, iRow, best );
		cursors.PlaceNote( BASS_RIGHT_TRACK, iRow, best );
	}
}

void NoteDataUtil::LoadTransformedLights( const NoteData &in, NoteData &out, int iNewNumTracks )
{
	ASSERT( iNewNumTracks > 0 );
	// The marquee follows the chart laid out on four panels; the bass thumps
	// with its notes on the beat.
	NoteData marquee;
	LoadConverted( in, STEPS_TYPE_INVALID, marquee, STEPS_TYPE_DANCE_SINGLE );
	NoteData bass( in );
	Transform( bass, TRANSFORM_LITTLE, STEPS_TYPE_INVALID );
	LoadTransformedLightsFromTwo( marquee, bass, out );
	out.SetNumTracks( iNewNumTracks );
}

void NoteDataUtil::LoadLightsFromEveryNoteRow( const NoteData &in, NoteData &out )
{
	out.Init();
	out.SetNumTracks( NUM_LIGHT_TRACKS );
	int iRow = -1;
	while( in.GetNextRowInAllTracks( iRow ) )
	{
		if( !in.IsThereATapOrHoldHeadAtRow( iRow ) )
			continue;
		for( int t = 0; t < NUM_LIGHT_TRACKS; ++t )
			if( t != BUTTON_LEFT_TRACK && t != BUTTON_RIGHT_TRACK )
				out.SetTapNote( t, iRow, TAP_ORIGINAL_TAP );
	}
}
