/*
 * Turns one-chart step files into the charts of a Song. LoadFromDir passes the folder's files one
 * at a time to LoadFromKSFFile, which tokenises the text and hands it to LoadFromMsd. There the
 * tags are first gathered into locals, so their order in the file does not matter; then ReadSteps
 * feeds the step lines to one KSFTrack per track, and these write into a shared NoteData. The song
 * is changed only once the steps have been read, so a file that fails leaves it as it was.
 */
#include "core/global.h"
#include "songs/formats/NotesLoaderKSF.h"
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

static NotesLoader *CreateKSFLoader() { return new KSFLoader; }
static NotesLoader::Registration g_RegisterKSF( 3, CreateKSFLoader );

void KSFLoader::GetApplicableFiles( const CStdString &sDir, std::vector<CStdString> &asOut )
{
	GetDirListing( sDir + "*.ksf", asOut, false, true );
}

bool KSFLoader::LoadFromDir( const CStdString &sDir, Song &out )
{
	std::vector<CStdString> asFiles;
	GetApplicableFiles( sDir, asFiles );
	bool bLoadedAny = false;
	// The header flag stays true until a file has loaded: if the first of three files fails, the
	// second supplies titles and timing and the third adds just its chart.
	for( const CStdString &sFile : asFiles )
		if( LoadFromKSFFile( sFile, out, !bLoadedAny ) )
			bLoadedAny = true;
	return bLoadedAny;
}

Difficulty KSFLoader::FileNameToDifficulty( const CStdString &sPath, bool &bHalfDoubleOut )
{
	CStdString sName = GetFileNameWithoutExtension( Basename( sPath ) );
	sName.MakeLower();
	bHalfDoubleOut = sName.find( "halfdouble" ) != CStdString::npos;
	// The first word found wins, so the order matters: "easy_double" is Easy, because "double" is
	// tried last. A "halfdouble" name contains "double" too, so without another word it gives
	// Hard.
	static const struct { const char *szWord; Difficulty dc; } aWords[] = {
		{ "crazy", DIFFICULTY_CHALLENGE }, { "hard", DIFFICULTY_HARD }, { "normal", DIFFICULTY_MEDIUM },
		{ "easy", DIFFICULTY_EASY }, { "double", DIFFICULTY_HARD },
	};
	for( const auto &w : aWords )
		if( sName.find( w.szWord ) != CStdString::npos )
			return w.dc;
	return DIFFICULTY_MEDIUM;
}

namespace
{
// One track's notes as the step lines give them: a "1" is a step, a run of
// "4"s holds from the step right before it (or from the run's first line).
class KSFTrack
{
public:
	KSFTrack( NoteData &out, int iTrack ): m_Out( out ), m_iTrack( iTrack ) { }
	void Line( char c, int iRow )
	{
		// Rows 0, 12 and 24 holding "1", "4", "4" put a tap at 0, then start a hold from that tap
		// and move its end to 12 and 24. With a "0" after the "1", m_iTapRow is already -1 and the
		// hold starts at the first "4" itself.
		if( c == '4' )
		{
			if( m_iHoldStart == -1 )
				m_iHoldStart = m_iTapRow != -1 ? m_iTapRow : iRow;
			m_iHoldEnd = iRow;
			m_iTapRow = -1;
			return;
		}
		// Another character ends the run, at the row of its last "4" and not at this one.
		EndHold();
		m_iTapRow = -1;
		if( c == '1' )
		{
			m_Out.SetTapNote( m_iTrack, iRow, TAP_ORIGINAL_TAP );
			m_iTapRow = iRow;
		}
	}
	// A hold is written only when it ends, so this must also be called after the last line.
	// Without an open run it does nothing.
	void EndHold()
	{
		if( m_iHoldStart == -1 )
			return;
		// A lone "4" with no step right before it starts and ends on the same row, and becomes a
		// tap.
		if( m_iHoldEnd > m_iHoldStart )
			m_Out.AddHoldNote( m_iTrack, m_iHoldStart, m_iHoldEnd, TAP_ORIGINAL_HOLD_HEAD );
		else
			m_Out.SetTapNote( m_iTrack, m_iHoldStart, TAP_ORIGINAL_TAP );
		m_iHoldStart = -1;
	}

private:
	NoteData &m_Out;
	int m_iTrack;
	// In these rows -1 means none; m_iHoldEnd counts only while m_iHoldStart is set.
	int m_iTapRow = -1;
	int m_iHoldStart = -1, m_iHoldEnd = -1;
};

// The step lines into notes; false when no line has a usable width.
bool ReadSteps( const CStdString &sSteps, int iTickCount, bool bHalfDouble, const CStdString &sPath, NoteData &out, StepsType &stOut )
{
	std::vector<CStdString> asLines;
	SplitString( sSteps, "\n", asLines );
	int iWidth = 0;
	std::vector<KSFTrack> aTracks;
	bool bWarned = false;
	int iLine = 0;
	for( CStdString sLine : asLines )
	{
		sLine.Trim();
		if( sLine.empty() )
			continue;
		// Tested before the width, so the end marker is not reported as a line of the wrong width.
		if( BeginsWith( sLine, "2222" ) )
			break; // the end of the chart
		// The first line of 5 or 10 characters fixes the width and the type. Lines refused before
		// it take no row; after it, a line of another length still takes one.
		if( iWidth == 0 )
		{
			if( sLine.size() != 5 && sLine.size() != 10 )
			{
				if( !bWarned )
					NotesLoader::LoadWarning( sPath, "STEP", "a line of %d tracks; ignored.", (int) sLine.size() );
				bWarned = true;
				continue;
			}
			iWidth = (int) sLine.size();
			stOut = iWidth == 5 ? STEPS_TYPE_PUMP_SINGLE : bHalfDouble ? STEPS_TYPE_PUMP_HALFDOUBLE : STEPS_TYPE_PUMP_DOUBLE;
			out.SetNumTracks( GameManager::StepsTypeToNumTracks( stOut ) );
			for( int t = 0; t < out.GetNumTracks(); ++t )
				aTracks.push_back( KSFTrack( out, t ) );
		}
		// To the nearest row: a tick count that does not divide a beat's rows
		// would otherwise place every odd line early.
		const int64_t iRow = ((int64_t) iLine++ * ROWS_PER_BEAT * 2 + iTickCount) / (2 * iTickCount);
		if( iRow >= MAX_NOTE_ROW )
			break;
		if( (int) sLine.size() != iWidth && !bWarned )
		{
			NotesLoader::LoadWarning( sPath, "STEP", "a line of %d tracks among lines of %d; its missing tracks are empty.", (int) sLine.size(), iWidth );
			bWarned = true;
		}
		// A half double chart plays the six middle panels of the two pads.
		const int iFirstColumn = stOut == STEPS_TYPE_PUMP_HALFDOUBLE ? 2 : 0;
		for( int t = 0; t < (int) aTracks.size(); ++t )
		{
			// For half double, track 0 reads column 2 and track 5 column 7. A column past the end
			// of a short line counts as "0", which also ends a hold there.
			const size_t iColumn = iFirstColumn + t;
			aTracks[t].Line( iColumn < sLine.size() ? sLine[iColumn] : '0', (int) iRow );
		}
	}
	// Writes the holds still open at the end marker, the row limit or the end of the text.
	for( KSFTrack &t : aTracks )
		t.EndHold();
	return iWidth != 0;
}
}

bool KSFLoader::LoadFromKSFFile( const CStdString &sPath, Song &out, bool bHeader )
{
	MsdFile msd;
	if( !msd.ReadFile( sPath, false ) )
	{
		if( LOG )
			LOG->Warn( "Song file '%s' couldn't be opened: %s", sPath.c_str(), msd.GetError().c_str() );
		return false;
	}
	return LoadFromMsd( msd, sPath, out, bHeader );
}

bool KSFLoader::LoadFromMsd( const MsdFile &msd, const CStdString &sPath, Song &out, bool bHeader )
{
	float fBPM[3] = { 0, 0, 0 }, fBunki[2] = { -1, -1 }, fStart = 0;
	int iTickCount = 4, iMeter = -1;
	CStdString sTitle, sSteps;
	for( unsigned i = 0; i < msd.GetNumValues(); ++i )
	{
		const MsdFile::Value &v = msd.GetValue( i );
		CStdString sTag = v.empty() ? CStdString() : v[0];
		sTag.Trim();
		sTag.MakeUpper();
		CStdString sValue = v.size() > 1 ? v[1] : CStdString();
		if( sTag != "STEP" )
			sValue.Trim();
		auto Bad = [&]() { LoadWarning( sPath, sTag, "invalid value \"%s\"; ignored.", sValue.c_str() ); };
		auto Float = [&]( float &f ) { if( !ParseFloat( sValue, f ) ) Bad(); };

		if( sTag == "TITLE" )
			sTitle = LegacyText::ToUtf8( sValue );
		else if( sTag == "BPM" )
			Float( fBPM[0] );
		else if( sTag == "BPM2" )
			Float( fBPM[1] );
		else if( sTag == "BPM3" )
			Float( fBPM[2] );
		else if( sTag == "BUNKI" )
			Float( fBunki[0] );
		else if( sTag == "BUNKI2" )
			Float( fBunki[1] );
		else if( sTag == "STARTTIME" )
			Float( fStart );
		else if( sTag == "TICKCOUNT" )
		{
			// The upper limit gives each step line a row of its own; the lower one keeps ReadSteps
			// from dividing by 0.
			int iTicks;
			if( ParseInt( sValue, iTicks ) && iTicks >= 1 && iTicks <= ROWS_PER_BEAT )
				iTickCount = iTicks;
			else
				Bad();
		}
		else if( sTag == "DIFFICULTY" )
		{
			if( !ParseInt( sValue, iMeter ) )
				Bad();
		}
		else if( sTag == "STEP" )
			sSteps = sValue;
		else if( LOG )
			LOG->Trace( "%s: unexpected value named '%s'", sPath.c_str(), sTag.c_str() );
	}

	bool bHalfDouble;
	const Difficulty dc = FileNameToDifficulty( sPath, bHalfDouble );
	NoteData notes;
	StepsType st = STEPS_TYPE_PUMP_SINGLE;
	if( !ReadSteps( sSteps, iTickCount, bHalfDouble, sPath, notes, st ) )
	{
		LoadWarning( sPath, "STEP", "no step lines of 5 or 10 tracks; the file holds no chart." );
		return false;
	}

	if( bHeader )
	{
		// "artist - title".
		const size_t iDash = sTitle.find( " - " );
		CStdString sMain = sTitle;
		if( iDash != CStdString::npos )
		{
			out.m_sArtist = sTitle.substr( 0, iDash );
			sMain = sTitle.substr( iDash + 3 );
		}
		GetMainAndSubTitlesFromFullTitle( sMain, out.m_sMainTitle, out.m_sSubTitle );

		TimingData &timing = out.m_Timing;
		timing.m_sFile = sPath;
		// STARTTIME and BUNKI are hundredths of a second from the start of the music.
		timing.m_fBeat0OffsetInSeconds = -fStart / 100;
		if( fBPM[0] != 0 )
			timing.SetBPMAtBeat( 0, fBPM[0] );
		// Each change time is turned into a beat at the tempo before it: STARTTIME 200, BPM 120
		// and BUNKI 1000 give 8 seconds at 2 beats a second, so BPM2 starts at beat 16. The loop
		// ends at the first missing tempo or at a time not later than the last.
		float fBeat = 0, fLastTime = fStart;
		for( int c = 0; c < 2 && fBPM[c] != 0 && fBPM[c+1] != 0 && fBunki[c] > fLastTime; ++c )
		{
			fBeat += (fBunki[c] - fLastTime) / 100 * fBPM[c] / 60;
			if( fBeat * ROWS_PER_BEAT >= MAX_NOTE_ROW )
				break;
			timing.SetBPMAtBeat( fBeat, fBPM[c+1] );
			fLastTime = fBunki[c];
		}
	}

	Steps *pSteps = new Steps;
	pSteps->m_StepsType = st;
	pSteps->SetDifficulty( dc );
	if( iMeter >= 0 )
		pSteps->SetMeter( iMeter );
	pSteps->SetNoteData( notes );
	out.AddSteps( pSteps );
	return true;
}
