/*
 * Reads a folder's single .dwi file into a Song. The file is split into tagged values, which
 * LoadFromMsd handles in file order: chart tags go through ReadChart, the other known tags set
 * titles, file names, timing and the music sample. ReadChart has ParseSteps turn the step text
 * into notes, once for each pad, and adds the finished chart to the song. Invalid values are
 * skipped with a warning, so one bad entry does not cost the rest of the file. The table of step
 * characters serves both directions, from character to panels and back.
 */
#include "core/global.h"
#include "songs/formats/NotesLoaderDWI.h"
#include "charts/GameManager.h"
#include "songs/formats/LegacyText.h"
#include "config/MsdFile.h"
#include "charts/NoteData.h"
#include "charts/NoteTypes.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "charts/Steps.h"

static NotesLoader *CreateDWILoader() { return new DWILoader; }
// Order 1 comes before the 2 of the BMS reader, so a folder holding both formats is read as DWI.
static NotesLoader::Registration g_RegisterDWI( 1, CreateDWILoader );

namespace
{
// One bit for each panel number, so a step character can stand for several panels and the parser
// can test them with 1 << p.
const int L = 1 << DWILoader::PANEL_LEFT, UL = 1 << DWILoader::PANEL_UPLEFT, D = 1 << DWILoader::PANEL_DOWN;
const int U = 1 << DWILoader::PANEL_UP, UR = 1 << DWILoader::PANEL_UPRIGHT, R = 1 << DWILoader::PANEL_RIGHT;

// The step characters: the digits lie around the four arrows as on a numeric
// keypad, the letters add the two upper corner panels.
const struct { char c; int iPanels; } g_StepChars[] = {
	{ '0', 0 }, { '1', L|D }, { '2', D }, { '3', D|R }, { '4', L }, { '6', R }, { '7', L|U }, { '8', U }, { '9', U|R },
	{ 'A', U|D }, { 'B', L|R }, { 'C', UL }, { 'D', UR }, { 'E', L|UL }, { 'F', UL|D }, { 'G', UL|U }, { 'H', UL|R },
	{ 'I', L|UR }, { 'J', D|UR }, { 'K', U|UR }, { 'L', UR|R }, { 'M', UL|UR },
};

// Rows one character advances inside each bracket pair; outside them, 8ths.
const int ROWS_8TH = ROWS_PER_MEASURE / 8;
// Returns 0 for a character that is no bracket. Brackets do not nest: each closing one goes back
// to 8ths, whatever was in force before the opening one. ROWS_PER_MEASURE has to be a multiple of
// 192 for all these divisions to be exact; below 192 the '`' would give 0 and no longer count as a
// bracket.
int BracketRows( char c )
{
	switch( c )
	{
	case '(': return ROWS_PER_MEASURE / 16;
	case '[': return ROWS_PER_MEASURE / 24;
	case '{': return ROWS_PER_MEASURE / 64;
	case '`': return ROWS_PER_MEASURE / 192;
	case ')': case ']': case '}': case '\'': return ROWS_8TH;
	default: return 0;
	}
}

// Both the choice of chart tags in LoadFromMsd and IsDWIStepsType go by this table.
const struct { const char *szTag; StepsType st; } g_ChartTags[] = {
	{ "SINGLE", STEPS_TYPE_DANCE_SINGLE }, { "DOUBLE", STEPS_TYPE_DANCE_DOUBLE },
	{ "COUPLE", STEPS_TYPE_DANCE_COUPLE }, { "SOLO", STEPS_TYPE_DANCE_SOLO },
};

// The position in szNames is cast straight to Difficulty, so the names must stay in the order of
// that enum. An unknown name gives DIFFICULTY_INVALID, which makes ReadChart drop the chart.
Difficulty DWIToDifficulty( CStdString s )
{
	s.Trim();
	s.MakeUpper();
	static const char *const szNames[] = { "BEGINNER", "BASIC", "ANOTHER", "MANIAC", "SMANIAC" };
	for( int i = 0; i < (int) ARRAYLEN( szNames ); ++i )
		if( s == szNames[i] )
			return (Difficulty) i;
	return DIFFICULTY_INVALID;
}

// "12.5" or "m:ss.xx".
bool ParseSeconds( const CStdString &s, float &fOut )
{
	const size_t iColon = s.find( ':' );
	if( iColon == CStdString::npos )
		return NotesLoader::ParseFloat( s, fOut );
	float fMinutes, fSeconds;
	if( !NotesLoader::ParseFloat( s.substr( 0, iColon ), fMinutes ) || !NotesLoader::ParseFloat( s.substr( iColon + 1 ), fSeconds ) )
		return false;
	// "1:05.5" gives 1 * 60 + 5.5 = 65.5.
	fOut = fMinutes * 60 + fSeconds;
	return true;
}

// The upper limit keeps the beat's row below MAX_NOTE_ROW. fBeat may already be written when the
// range test fails, so use it only after true.
bool ParseBeat( const CStdString &s, float &fBeat )
{
	return NotesLoader::ParseFloat( s, fBeat ) && fBeat >= 0 && fBeat * ROWS_PER_BEAT < MAX_NOTE_ROW;
}

// "beat=value,..." entries; bad ones are skipped with a warning.
template<class F>
void ReadBeatList( const CStdString &sValue, const CStdString &sPath, const CStdString &sTag, F fnAdd )
{
	std::vector<CStdString> asEntries;
	SplitString( sValue, ",", asEntries );
	for( const CStdString &sEntry : asEntries )
	{
		std::vector<CStdString> asFields;
		SplitString( sEntry, "=", asFields, false );
		float fBeat, fValue;
		// The order of the tests matters: fnAdd runs only once both numbers have been read, and
		// its own refusal counts as a bad entry too. "16=150" calls fnAdd( 16, 150 ).
		if( asFields.size() != 2 || !ParseBeat( asFields[0], fBeat ) || !NotesLoader::ParseFloat( asFields[1], fValue ) || !fnAdd( fBeat, fValue ) )
			NotesLoader::LoadWarning( sPath, sTag, "invalid entry \"%s\"; ignored.", sEntry.c_str() );
	}
}

void ReadDisplayBpm( const CStdString &sValue, Song &out, const CStdString &sPath )
{
	if( sValue == "*" )
	{
		out.m_DisplayBpmKind = DISPLAY_BPM_RANDOM;
		return;
	}
	const size_t iDots = sValue.find( ".." );
	float fMin, fMax;
	// A single number is read into both ends, so "150" gives 150 to 150, while "100..200" gives
	// 100 to 200. The song is changed only after both have been read.
	const bool bOK = iDots == CStdString::npos ?
		NotesLoader::ParseFloat( sValue, fMin ) && NotesLoader::ParseFloat( sValue, fMax ) :
		NotesLoader::ParseFloat( sValue.substr( 0, iDots ), fMin ) && NotesLoader::ParseFloat( sValue.substr( iDots + 2 ), fMax );
	if( !bOK )
	{
		NotesLoader::LoadWarning( sPath, "DISPLAYBPM", "invalid value \"%s\"; ignored.", sValue.c_str() );
		return;
	}
	out.m_DisplayBpmKind = DISPLAY_BPM_SPECIFIED;
	out.m_fSpecifiedBpmMin = fMin;
	out.m_fSpecifiedBpmMax = fMax;
}

void ReadChart( const MsdFile::Value &v, StepsType st, const CStdString &sPath, Song &out )
{
	const CStdString &sTag = v[0];
	const Difficulty dc = v.size() > 1 ? DWIToDifficulty( v[1] ) : DIFFICULTY_INVALID;
	int iMeter;
	// The fields are the tag, difficulty, meter, steps of the first pad and, for charts with eight
	// tracks, steps of the second.
	if( dc == DIFFICULTY_INVALID || v.size() < 4 || !NotesLoader::ParseInt( v[2], iMeter ) )
	{
		NotesLoader::LoadWarning( sPath, sTag, "a chart needs a difficulty, a meter and steps; ignored." );
		return;
	}
	const int iTracks = GameManager::StepsTypeToNumTracks( st );
	NoteData notes;
	notes.SetNumTracks( iTracks );
	// Each call starts again at row 0 and fills the same NoteData from its own first track, so the
	// two pads line up in time.
	DWILoader::ParseSteps( v[3], st, 0, notes, sPath, sTag );
	// The second pad of double and couple charts.
	if( iTracks == 8 )
	{
		if( v.size() > 4 )
			DWILoader::ParseSteps( v[4], st, 4, notes, sPath, sTag );
		else
			NotesLoader::LoadWarning( sPath, sTag, "no steps for the second pad." );
	}
	Steps *pSteps = new Steps;
	pSteps->m_StepsType = st;
	pSteps->SetDifficulty( dc );
	pSteps->SetMeter( iMeter );
	pSteps->SetNoteData( notes );
	out.AddSteps( pSteps );
}
}

// -1 means an unknown character, while 0 is a valid result: the character '0' stands for no panels
// and only takes up time.
int DWILoader::CharToPanels( char c )
{
	for( const auto &sc : g_StepChars )
		if( sc.c == c )
			return sc.iPanels;
	return -1;
}

// Needs an exact match of the whole combination. One that no single character covers, such as
// left, down and up together, gives the null character, not '0'.
char DWILoader::PanelsToChar( int iPanels )
{
	for( const auto &sc : g_StepChars )
		if( sc.iPanels == iPanels )
			return sc.c;
	return 0;
}

// The column within one pad; callers add the pad's first track. Panels that a four-arrow pad lacks
// give -1, and the step is then left out.
int DWILoader::PanelToTrack( StepsType st, int iPanel )
{
	if( st == STEPS_TYPE_DANCE_SOLO )
		return iPanel;
	static const int iFourPanel[NUM_PANELS] = { 0, -1, 1, 2, -1, 3 };
	return iFourPanel[iPanel];
}

bool DWILoader::IsDWIStepsType( StepsType st )
{
	for( const auto &ct : g_ChartTags )
		if( ct.st == st )
			return true;
	return false;
}

// Walks the text with iRow as the current position and iStepRows as the distance one step
// character advances. In "8(46)" the '8' falls on row 0, the '4' an 8th later and the '6' a 16th
// after that; the ')' then restores 8ths. Holds stay in aOpenHold until a later step on the same
// track gives their end.
void DWILoader::ParseSteps( const CStdString &sSteps, StepsType st, int iFirstTrack, NoteData &out,
	const CStdString &sPath, const CStdString &sTag )
{
	const int iTracks = out.GetNumTracks();
	std::vector<int> aOpenHold( iTracks, -1 ); // the head row of each track's open hold
	int iRow = 0, iStepRows = ROWS_8TH;
	int iLastRow = 0; // where the previous step character was placed
	bool bInGroup = false, bWarned = false;

	auto Warn = [&]( const char *szWhat, char c ) {
		// Only the first problem of a step text is reported, so a garbled chart does not flood the
		// log.
		if( !bWarned )
			NotesLoader::LoadWarning( sPath, sTag, "%s '%c' at beat %.3f; ignored.", szWhat, c, NoteRowToBeat( iRow ) );
		bWarned = true;
	};
	// Steps on the panels at iAtRow: each ends the track's open hold, or is a tap.
	auto Step = [&]( int iPanels, int iAtRow ) {
		for( int p = 0; p < NUM_PANELS; ++p )
		{
			const int iTrack = (iPanels & (1 << p)) ? PanelToTrack( st, p ) : -1;
			if( iTrack == -1 || iFirstTrack + iTrack >= iTracks )
				continue;
			const int t = iFirstTrack + iTrack;
			// A hold ends only on a later row. When it was opened on this very row, as can happen
			// inside '<' and '>', neither branch applies and the head stays as it is.
			if( aOpenHold[t] != -1 && aOpenHold[t] < iAtRow )
			{
				out.AddHoldNote( t, aOpenHold[t], iAtRow, TAP_ORIGINAL_HOLD_HEAD );
				aOpenHold[t] = -1;
			}
			else if( aOpenHold[t] == -1 )
				out.SetTapNote( t, iAtRow, TAP_ORIGINAL_TAP );
		}
	};
	auto StartHolds = [&]( int iPanels, int iAtRow ) {
		for( int p = 0; p < NUM_PANELS; ++p )
		{
			const int iTrack = (iPanels & (1 << p)) ? PanelToTrack( st, p ) : -1;
			if( iTrack == -1 || iFirstTrack + iTrack >= iTracks )
				continue;
			const int t = iFirstTrack + iTrack;
			// Replaces the tap that Step has just placed on this row; the length is unknown until
			// the closing step arrives.
			out.SetTapNote( t, iAtRow, TAP_ORIGINAL_HOLD_HEAD );
			aOpenHold[t] = iAtRow;
		}
	};

	// Stopping a measure before MAX_NOTE_ROW keeps the placed rows inside the chart however long
	// the text is; the rest of the text is not read.
	for( size_t i = 0; i < sSteps.size() && iRow < MAX_NOTE_ROW - ROWS_PER_MEASURE; ++i )
	{
		const char c = sSteps[i];
		if( c == ' ' || c == '\t' || c == '\r' || c == '\n' )
			continue;
		if( BracketRows( c ) != 0 )
		{
			iStepRows = BracketRows( c );
			continue;
		}
		// Characters between '<' and '>' share one row, and the position advances once, at the
		// '>'. In "<46>8" the '4' and '6' fall together and the '8' comes one step later. A '>'
		// without an open group moves nothing.
		if( c == '<' || c == '>' )
		{
			if( c == '>' && bInGroup )
				iRow += iStepRows;
			bInGroup = c == '<';
			continue;
		}
		if( c == '!' )
		{
			// The character after '!' names which panels of the previous step are held: "1!2"
			// steps on left and down and holds only down.
			const int iPanels = i + 1 < sSteps.size() ? CharToPanels( sSteps[i+1] ) : -1;
			if( iPanels == -1 )
			{
				Warn( "a hold without directions", c );
				continue;
			}
			// The direction character belongs to the '!' and must not be read as a step of its
			// own. The holds start at iLastRow because iRow has usually moved on by now.
			++i;
			StartHolds( iPanels, iLastRow );
			continue;
		}
		int iPanels = CharToPanels( c );
		if( iPanels == -1 )
		{
			Warn( "an unknown step", c );
			// Treated like '0', an unknown character still takes up its time, so the steps after
			// it keep their places.
			iPanels = 0;
		}
		Step( iPanels, iRow );
		iLastRow = iRow;
		if( !bInGroup )
			iRow += iStepRows;
	}

	// A hold that never ends keeps its step rather than losing the note.
	for( int t = 0; t < iTracks; ++t )
	{
		if( aOpenHold[t] == -1 )
			continue;
		NotesLoader::LoadWarning( sPath, sTag, "a hold at beat %.3f never ends; kept as a step.", NoteRowToBeat( aOpenHold[t] ) );
		// Overwrites the hold head that StartHolds left on this row.
		out.SetTapNote( t, aOpenHold[t], TAP_ORIGINAL_TAP );
	}
}

void DWILoader::GetApplicableFiles( const CStdString &sDir, std::vector<CStdString> &asOut )
{
	GetDirListing( sDir + "*.dwi", asOut, false, true );
}

bool DWILoader::LoadFromDir( const CStdString &sDir, Song &out )
{
	std::vector<CStdString> asFiles;
	GetApplicableFiles( sDir, asFiles );
	CStdString sFile;
	// Also fails when the folder holds no .dwi file, since exactly one is required.
	if( !GetOnlyFile( sDir, asFiles, sFile ) )
		return false;
	return LoadFromDWIFile( sFile, out );
}

bool DWILoader::LoadFromDWIFile( const CStdString &sPath, Song &out )
{
	MsdFile msd;
	// DWI files hold Windows paths: a backslash is an ordinary character.
	if( !msd.ReadFile( sPath, false ) )
	{
		if( LOG )
			LOG->Warn( "Song file '%s' couldn't be opened: %s", sPath.c_str(), msd.GetError().c_str() );
		return false;
	}
	LoadFromMsd( msd, sPath, out );
	return true;
}

// Times in milliseconds are converted to seconds: a GAP of 1500 gives a beat 0 offset of -1.5, and
// a FREEZE entry "8=500" a stop of 0.5 at beat 8. A value that the timing data refuses is reported
// in the same way as one that is no number.
void DWILoader::LoadFromMsd( const MsdFile &msd, const CStdString &sPath, Song &out )
{
	out.m_Timing.m_sFile = sPath;

	for( unsigned i = 0; i < msd.GetNumValues(); ++i )
	{
		const MsdFile::Value &v = msd.GetValue( i );
		CStdString sTag = v.empty() ? CStdString() : v[0];
		sTag.Trim();
		sTag.MakeUpper();

		bool bChart = false;
		for( const auto &ct : g_ChartTags )
		{
			if( sTag == ct.szTag )
			{
				// Charts get the value with its fields still separate; the joining below is for
				// header tags only.
				ReadChart( v, ct.st, sPath, out );
				bChart = true;
			}
		}
		if( bChart )
			continue;

		// A ":" inside a header value is part of it ("m:ss", titles).
		CStdString sValue = JoinStrings( ":", std::vector<CStdString>( v.begin() + (v.empty() ? 0 : 1), v.end() ) );
		// A SAMPLESTART of "1:30" arrives as the fields "1" and "30" and is whole again here, so
		// ParseSeconds reads 90.
		sValue.Trim();
		auto Bad = [&]() { LoadWarning( sPath, sTag, "invalid value \"%s\"; ignored.", sValue.c_str() ); };
		float f;

		if( sTag == "TITLE" )
			GetMainAndSubTitlesFromFullTitle( LegacyText::ToUtf8( sValue ), out.m_sMainTitle, out.m_sSubTitle );
		else if( sTag == "ARTIST" )
			out.m_sArtist = LegacyText::ToUtf8( sValue );
		else if( sTag == "GENRE" )
			out.m_sGenre = LegacyText::ToUtf8( sValue );
		else if( sTag == "FILE" )
			out.m_sMusicFile = sValue;
		else if( sTag == "CDTITLE" )
			out.m_sCDTitleFile = sValue;
		else if( sTag == "BPM" )
		{
			if( !ParseFloat( sValue, f ) || !out.m_Timing.SetBPMAtBeat( 0, f ) )
				Bad();
		}
		else if( sTag == "GAP" )
		{
			// Milliseconds from the start of the music to beat 0.
			if( ParseFloat( sValue, f ) )
				out.m_Timing.m_fBeat0OffsetInSeconds = -f / 1000;
			else
				Bad();
		}
		else if( sTag == "CHANGEBPM" )
			ReadBeatList( sValue, sPath, sTag, [&]( float fBeat, float fBPM ) { return fBPM != 0 && out.m_Timing.SetBPMAtBeat( fBeat, fBPM ); } );
		else if( sTag == "FREEZE" )
			ReadBeatList( sValue, sPath, sTag, [&]( float fBeat, float fMs ) { return out.m_Timing.SetStopAtBeat( fBeat, fMs / 1000 ); } );
		else if( sTag == "DISPLAYBPM" )
			ReadDisplayBpm( sValue, out, sPath );
		else if( sTag == "SAMPLESTART" || sTag == "SAMPLELENGTH" )
		{
			// f is set only when parsing succeeds, so a bad value leaves the song's sample
			// settings as they were.
			if( !ParseSeconds( sValue, f ) )
				Bad();
			else if( sTag == "SAMPLESTART" )
				out.m_fMusicSampleStartSeconds = f;
			else
				out.m_fMusicSampleLengthSeconds = f;
		}
		else if( LOG )
			LOG->Trace( "%s: unexpected value named '%s'", sPath.c_str(), sTag.c_str() );
	}
}
