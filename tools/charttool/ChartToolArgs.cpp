/*
 * Turns command-line words into notes and a tempo map. ParseChartToolInput goes through the
 * arguments once, handing tempo values to ParseValueAtBeat and note words to ParseNote, and leaves
 * what it does not recognise in aRest, in order, for the command to read. The track count must be
 * set before the first note, because ParseNote checks tracks against it.
 */
#include "core/global.h"
#include "ChartToolArgs.h"
#include "config/PrefsManager.h"
#include <cstdio>

bool ParseValueAtBeat( const std::string &s, float &fValue, float &fBeat )
{
	fBeat = 0;
	char cExtra;
	// cExtra catches trailing text: "120@4" fills two fields and passes, while "120@4x" fills
	// three and fails both patterns.
	return sscanf( s.c_str(), "%f@%f%c", &fValue, &fBeat, &cExtra ) == 2 ||
		sscanf( s.c_str(), "%f%c", &fValue, &cExtra ) == 1;
}

static bool ParseNote( const std::string &s, NoteData &nd )
{
	char szKind[16];
	int iTrack;
	float fBeat, fLength = 0;
	const int iFields = sscanf( s.c_str(), "%15[a-z]:%d:%f:%f", szKind, &iTrack, &fBeat, &fLength );
	if( iFields < 3 || iTrack < 0 || iTrack >= nd.GetNumTracks() || fBeat < 0 )
		return false;
	const std::string sKind = szKind;
	const int iRow = BeatToNoteRow( fBeat );
	// At 48 rows to the beat, hold:0:4:2 runs from row 192 to row 288. The field count makes a
	// length required here and refused for taps and mines.
	if( (sKind == "hold" || sKind == "roll") && iFields == 4 && fLength >= 0 )
		nd.AddHoldNote( iTrack, iRow, iRow + BeatToNoteRow( fLength ), sKind == "hold" ? TAP_ORIGINAL_HOLD_HEAD : TAP_ORIGINAL_ROLL_HEAD );
	else if( sKind == "tap" && iFields == 3 )
		nd.SetTapNote( iTrack, iRow, TAP_ORIGINAL_TAP );
	else if( sKind == "mine" && iFields == 3 )
		nd.SetTapNote( iTrack, iRow, TAP_ORIGINAL_MINE );
	else
		return false;
	return true;
}

bool ParseChartToolInput( const std::vector<std::string> &args, int iNumTracks, ChartToolInput &out )
{
	out.notes.SetNumTracks( iNumTracks );
	bool bHaveBPM = false;
	for( size_t i = 0; i < args.size(); ++i )
	{
		const std::string &a = args[i];
		const bool bHasValue = i + 1 < args.size();
		float fValue, fBeat;
		if( a == "--bpm" || a == "--stop" )
		{
			if( !bHasValue || !ParseValueAtBeat( args[++i], fValue, fBeat ) )
			{
				fprintf( stderr, "%s needs VALUE[@BEAT]\n", a.c_str() );
				return false;
			}
			// A refused value is left out; the engine has warned.
			if( a == "--bpm" )
				out.timing.AddBPMSegment( BPMSegment( BeatToNoteRow( fBeat ), fValue ) );
			else
				out.timing.AddStopSegment( StopSegment( BeatToNoteRow( fBeat ), fValue ) );
			bHaveBPM |= a == "--bpm";
		}
		else if( a == "--offset" && bHasValue )
			out.timing.m_fBeat0OffsetInSeconds = (float) atof( args[++i].c_str() );
		else if( a == "--global" && bHasValue )
		{
			// The tool runs without the engine's preferences: make them.
			static PrefsManager prefs;
			// An existing PREFSMAN is kept. The object is static because the pointer outlives this
			// call.
			if( !PREFSMAN )
				PREFSMAN = &prefs;
			PREFSMAN->m_fGlobalOffsetSeconds.Set( (float) atof( args[++i].c_str() ) );
		}
		else if( a.find( ':' ) != std::string::npos && a[0] >= 'a' && a[0] <= 'z' )
		{
			// The lowercase first letter keeps option values such as the "48:96" of --shift out of
			// here; they go to aRest.
			if( !ParseNote( a, out.notes ) )
			{
				fprintf( stderr, "bad note \"%s\"\n", a.c_str() );
				return false;
			}
		}
		else
			out.aRest.push_back( a );
	}
	if( !bHaveBPM )
		out.timing.AddBPMSegment( BPMSegment( 0, 120 ) );
	return true;
}
