/*
 * Builds the text of a dance song file in memory and saves it through
 * NotesWriterJX::WriteFileSafely. GetDWIText writes the song tags, then step text from
 * GetStepsText for the charts the format has a tag and a difficulty for. GetStepsText first
 * collects one pad's taps, hold starts and hold ends into a map of rows, then picks a grid for
 * each measure and spells out its rows with RowText. Panel numbers and characters come from
 * DWILoader, the reader of the same format.
 */
#include "core/global.h"
#include "songs/formats/NotesWriterDWI.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "charts/NoteTypes.h"
#include "songs/formats/NotesLoaderDWI.h"
#include "songs/formats/NotesWriterJX.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "charts/Steps.h"
#include <cmath>
#include <map>

namespace
{
// The format has no escapes: what would end the value or start a comment goes.
CStdString DWIValue( CStdString s )
{
	s.Replace( "\r", " " );
	s.Replace( "\n", " " );
	s.Replace( ";", "," );
	// Repeated because one pass can leave a new pair: "////" becomes "//" and only then "/".
	while( s.find( "//" ) != CStdString::npos )
		s.Replace( "//", "/" );
	return s;
}

CStdString FormatNumber( float f )
{
	// The size test comes first so that the cast to int stays in range. 150 gives "150" and 150.5
	// gives "150.500".
	return std::fabs( f ) < 1e9f && f == std::floor( f ) ? ssprintf( "%d", (int) f ) : ssprintf( "%.3f", f );
}

const char *DifficultyToDWI( Difficulty dc )
{
	switch( dc )
	{
	case DIFFICULTY_BEGINNER: return "BEGINNER";
	case DIFFICULTY_EASY: return "BASIC";
	case DIFFICULTY_MEDIUM: return "ANOTHER";
	case DIFFICULTY_HARD: return "MANIAC";
	case DIFFICULTY_CHALLENGE: return "SMANIAC";
	default: return nullptr; // edits have no place in the format
	}
}

const char *StepsTypeToDWITag( StepsType st )
{
	switch( st )
	{
	case STEPS_TYPE_DANCE_SINGLE: return "SINGLE";
	case STEPS_TYPE_DANCE_DOUBLE: return "DOUBLE";
	case STEPS_TYPE_DANCE_COUPLE: return "COUPLE";
	case STEPS_TYPE_DANCE_SOLO: return "SOLO";
	default: return nullptr;
	}
}

// What one row of a pad holds: panels stepped on, and those whose hold starts.
struct DWIRow
{
	// Bit p stands for panel p in both masks. A panel in iHoldStarts is also in iSteps; the row
	// where a hold ends sets iSteps alone.
	int iSteps = 0;
	int iHoldStarts = 0;
};

// A row no single character names: a group of one character per panel.
CStdString RowText( const DWIRow &r )
{
	// PanelsToChar gives 0 for a set of panels without a character of its own. When both sets have
	// one, the row is "c" or "c!h", with h naming the held panels. Otherwise the panels are
	// written one by one: "<a!ab>" is a hold starting on a and a plain step on b.
	const char c = DWILoader::PanelsToChar( r.iSteps );
	const char cHolds = DWILoader::PanelsToChar( r.iHoldStarts );
	if( c != 0 && (r.iHoldStarts == 0 || cHolds != 0) )
		return r.iHoldStarts == 0 ? CStdString( 1, c ) : ssprintf( "%c!%c", c, cHolds );
	CStdString s = "<";
	for( int p = 0; p < DWILoader::NUM_PANELS; ++p )
	{
		const int iBit = 1 << p;
		if( !(r.iSteps & iBit) )
			continue;
		const char cPanel = DWILoader::PanelsToChar( iBit );
		s += cPanel;
		if( r.iHoldStarts & iBit )
			s += ssprintf( "!%c", cPanel );
	}
	return s + ">";
}
}

CStdString NotesWriterDWI::GetStepsText( const NoteData &notes, StepsType st, int iFirstTrack )
{
	std::map<int, DWIRow> aRows;
	for( int p = 0; p < DWILoader::NUM_PANELS; ++p )
	{
		const int iTrack = DWILoader::PanelToTrack( st, p );
		if( iTrack == -1 || iFirstTrack + iTrack >= notes.GetNumTracks() )
			continue;
		const int iBit = 1 << p;
		for( auto it = notes.begin( iFirstTrack + iTrack ); it != notes.end( iFirstTrack + iTrack ); ++it )
		{
			const TapNote &tn = it->second;
			if( tn.type != TapNote::tap && tn.type != TapNote::hold_head )
				continue;
			aRows[it->first].iSteps |= iBit;
			// A hold ends at the panel's next step.
			if( tn.type == TapNote::hold_head && tn.iDuration > 0 )
			{
				// The end becomes a step on its own row, so it counts in the choice of grid and in
				// the number of measures, and joins other steps on that row.
				aRows[it->first].iHoldStarts |= iBit;
				aRows[it->first + tn.iDuration].iSteps |= iBit;
			}
		}
	}

	// Ordered from coarse to fine, as the first grid that fits is taken. Steps at the start of a
	// measure and a twelfth of a measure later miss the 8ths and 16ths but fall on slots 0 and 2
	// of the 24ths, so the measure becomes 24 rows in "[" and "]".
	static const struct { int iRows; const char *szOpen, *szClose; } aGrids[] = {
		{ ROWS_PER_MEASURE / 8, "", "" }, { ROWS_PER_MEASURE / 16, "(", ")" }, { ROWS_PER_MEASURE / 24, "[", "]" },
		{ ROWS_PER_MEASURE / 64, "{", "}" }, { 1, "`", "'" },
	};
	// A pad without steps still gets one measure, of eight "0"s.
	const int iMeasures = aRows.empty() ? 1 : aRows.rbegin()->first / ROWS_PER_MEASURE + 1;
	CStdString sOut;
	auto it = aRows.begin();
	for( int m = 0; m < iMeasures; ++m )
	{
		const int iStart = m * ROWS_PER_MEASURE, iEnd = iStart + ROWS_PER_MEASURE;
		auto itEnd = aRows.lower_bound( iEnd );
		size_t g = 0;
		// Stops before the last grid, which has a slot for every row and needs no test.
		for( ; g + 1 < ARRAYLEN( aGrids ); ++g )
		{
			bool bFits = true;
			for( auto i = it; i != itEnd && bFits; ++i )
				bFits = (i->first - iStart) % aGrids[g].iRows == 0;
			if( bFits )
				break;
		}
		sOut += aGrids[g].szOpen;
		for( int r = iStart; r < iEnd; r += aGrids[g].iRows )
		{
			auto itRow = aRows.find( r );
			sOut += itRow == aRows.end() ? CStdString( "0" ) : RowText( itRow->second );
		}
		sOut += aGrids[g].szClose;
		sOut += "\n";
		it = itEnd;
	}
	return sOut;
}

CStdString NotesWriterDWI::GetDWIText( const Song &song )
{
	CStdString sOut;
	// Cleans the value of a song tag. The step text below is appended directly, since DWIValue
	// would turn its line breaks into blanks.
	auto Tag = [&]( const char *szTag, const CStdString &sValue ) {
		sOut += ssprintf( "#%s:%s;\n", szTag, DWIValue( sValue ).c_str() );
	};
	Tag( "TITLE", song.m_sSubTitle.empty() ? song.m_sMainTitle : song.m_sMainTitle + " " + song.m_sSubTitle );
	Tag( "ARTIST", song.m_sArtist );
	if( !song.m_sGenre.empty() )
		Tag( "GENRE", song.m_sGenre );
	Tag( "FILE", song.m_sMusicFile );
	if( !song.m_sCDTitleFile.empty() )
		Tag( "CDTITLE", song.m_sCDTitleFile );

	// The first tempo has its own tag without a beat, so CHANGEBPM starts at segment 1. Seconds
	// become milliseconds: an offset of -0.5 gives a GAP of 500, and a stop of 0.25 seconds at
	// beat 16 gives "16.000=250.000".
	const TimingData &timing = song.m_Timing;
	const float fFirstBPM = timing.m_BPMSegments.empty() ? 60.0f : timing.m_BPMSegments[0].GetBPM();
	Tag( "BPM", ssprintf( "%.6f", fFirstBPM ) );
	Tag( "GAP", FormatNumber( -timing.m_fBeat0OffsetInSeconds * 1000 ) );
	std::vector<CStdString> asEntries;
	for( size_t i = 1; i < timing.m_BPMSegments.size(); ++i )
		asEntries.push_back( ssprintf( "%.3f=%.6f", NoteRowToBeat( timing.m_BPMSegments[i].m_iStartRow ), timing.m_BPMSegments[i].GetBPM() ) );
	if( !asEntries.empty() )
		Tag( "CHANGEBPM", JoinStrings( ",", asEntries ) );
	asEntries.clear();
	for( const StopSegment &s : timing.m_StopSegments )
		asEntries.push_back( ssprintf( "%.3f=%.3f", NoteRowToBeat( s.m_iStartRow ), s.m_fStopSeconds * 1000 ) );
	if( !asEntries.empty() )
		Tag( "FREEZE", JoinStrings( ",", asEntries ) );

	// A song that shows its actual tempo gets no tag; a range is written as "120..240".
	if( song.m_DisplayBpmKind == DISPLAY_BPM_RANDOM )
		Tag( "DISPLAYBPM", "*" );
	else if( song.m_DisplayBpmKind == DISPLAY_BPM_SPECIFIED )
		Tag( "DISPLAYBPM", song.m_fSpecifiedBpmMin == song.m_fSpecifiedBpmMax ? FormatNumber( song.m_fSpecifiedBpmMin ) :
			FormatNumber( song.m_fSpecifiedBpmMin ) + ".." + FormatNumber( song.m_fSpecifiedBpmMax ) );
	if( song.m_fMusicSampleStartSeconds >= 0 )
		Tag( "SAMPLESTART", ssprintf( "%.3f", song.m_fMusicSampleStartSeconds ) );
	Tag( "SAMPLELENGTH", ssprintf( "%.3f", song.m_fMusicSampleLengthSeconds ) );

	for( const Steps *pSteps : song.GetAllSteps() )
	{
		const char *szTag = StepsTypeToDWITag( pSteps->m_StepsType );
		const char *szDifficulty = DifficultyToDWI( pSteps->GetDifficulty() );
		if( szTag == nullptr || szDifficulty == nullptr || pSteps->IsAutogen() ||
			pSteps->GetLoadedFromProfileSlot() != PROFILE_SLOT_INVALID )
			continue;
		NoteData notes;
		pSteps->GetNoteData( notes );
		sOut += ssprintf( "\n#%s:%s:%d:\n", szTag, szDifficulty, pSteps->GetMeter() );
		sOut += GetStepsText( notes, pSteps->m_StepsType, 0 );
		// Eight tracks are two pads of four: the second starts at track 4 and follows as a further
		// parameter.
		if( GameManager::StepsTypeToNumTracks( pSteps->m_StepsType ) == 8 )
			sOut += ":\n" + GetStepsText( notes, pSteps->m_StepsType, 4 );
		sOut += ";\n";
	}
	return sOut;
}

bool NotesWriterDWI::Write( const CStdString &sPath, const Song &song )
{
	return NotesWriterJX::WriteFileSafely( sPath, GetDWIText( song ) );
}
