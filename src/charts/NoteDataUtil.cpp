#include "core/global.h"
#include "charts/NoteDataUtil.h"
#include "charts/NoteData.h"
#include "charts/RadarValues.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>

namespace
{
// The most cells a chart's tracks take room for before they fill.
const size_t MAX_RESERVED_CELLS = 4 << 20;

void Warn( const CStdString &sWhat, int iRow )
{
	if( LOG )
		LOG->Warn( "Note text: %s at beat %.3f; skipped.", sWhat.c_str(), NoteRowToBeat( iRow ) );
}

// A piece of the note text, without copying it.
struct Span
{
	const char *b, *e;
	bool bPlain; // known one-character codes only (see IsPlainLine)
};

// What a character means to the scan, outside braces: part of a plain line,
// a measure or line break or a brace, or anything else.
enum CharClass : unsigned char { CHAR_PLAIN = 0, CHAR_OTHER = 1, CHAR_BREAK = 2 };
struct CharClasses
{
	unsigned char c[256];
	CharClasses()
	{
		std::fill( c, c + 256, (unsigned char) CHAR_OTHER );
		for( const char *p = "01234MmKkAa"; *p; ++p )
			c[(unsigned char) *p] = CHAR_PLAIN;
		for( const char *p = "{,\n"; *p; ++p )
			c[(unsigned char) *p] = CHAR_BREAK;
	}
};
const CharClasses g_CharClasses;

bool IsBlank( char c ) { return CStdString::IsSpace( c ); }

// The note of a cell code, upper case; '0', '3' and unknown codes carry no
// cell of their own.
const TapNote *PlainNote( char cCode )
{
	switch( cCode )
	{
	case '1': return &TAP_ORIGINAL_TAP;
	case '2': return &TAP_ORIGINAL_HOLD_HEAD;
	case '4': return &TAP_ORIGINAL_ROLL_HEAD;
	case 'M': return &TAP_ORIGINAL_MINE;
	case 'K': return &TAP_ORIGINAL_AUTO_KEYSOUND;
	case 'A': return &TAP_ORIGINAL_ATTACK;
	default: return &TAP_EMPTY;
	}
}

// PlainNote of either case of every character.
struct PlainNotes
{
	const TapNote *p[256];
	PlainNotes()
	{
		for( int c = 0; c < 256; ++c )
			p[c] = PlainNote( CStdString::ToUpperASCII( (char) c ) );
	}
};
const PlainNotes g_PlainNotes;

// A line of known one-character codes only: no blanks, keysounds or attacks.
bool IsPlainLine( const char *p, const char *e )
{
	for( ; p != e; ++p )
		if( g_CharClasses.c[(unsigned char) *p] != CHAR_PLAIN )
			return false;
	return true;
}

// A non-empty cell of a plain measure: its line, track and code.
struct PlainCell
{
	int iLine, iTrack;
	char cCode;
};

// A measure whose lines are each exactly iNumTracks plain codes ended by a
// line feed (or CR LF), with blanks only between lines: its non-empty cells
// into aCells, its number of lines, and the text after the measure's ","
// (past the end of the text for the last measure). nullptr for any other
// measure.
const char *ReadPlainMeasure( const char *p, const char *pTextEnd, int iNumTracks, std::vector<PlainCell> &aCells, int &iLinesOut )
{
	aCells.clear();
	for( int iLine = 0;; ++iLine )
	{
		while( p != pTextEnd && IsBlank( *p ) )
			++p;
		if( p == pTextEnd || *p == ',' )
		{
			iLinesOut = iLine;
			return p + 1;
		}
		if( pTextEnd - p <= iNumTracks )
			return nullptr;
		const char *pLineEnd = p + iNumTracks;
		if( *pLineEnd == '\r' && pLineEnd + 1 != pTextEnd )
			++pLineEnd;
		if( *pLineEnd != '\n' )
			return nullptr;
		for( int t = 0; t < iNumTracks; ++t )
		{
			const unsigned char c = (unsigned char) p[t];
			if( c == '0' )
				continue;
			if( g_CharClasses.c[c] != CHAR_PLAIN )
				return nullptr;
			aCells.push_back( { iLine, t, (char) c } );
		}
		p = pLineEnd + 1;
	}
}

// A line with a "[" that no "]" closes: its keysound cannot be told from
// the cells that follow, so none of its cells can be trusted.
bool HasUnclosedKeysound( const char *p, const char *e )
{
	const char *pOpen = nullptr, *pClose = nullptr;
	for( const char *q = p; q != e; ++q )
	{
		if( *q == '[' )
			pOpen = q;
		else if( *q == ']' )
			pClose = q;
	}
	return pOpen != nullptr && (pClose == nullptr || pClose < pOpen);
}

// One cell of a line; returns false at the end of the line. The cell's note
// is a shared plain note, or tn when the cell carries a keysound or an
// attack (the cells keep a copy of only those).
bool ReadCell( const char *&p, const char *e, const TapNote *&pNote, TapNote &tn, char &cCode )
{
	while( p < e && (*p == ' ' || *p == '\t' || *p == '\r') )
		++p;
	if( p >= e )
		return false;
	cCode = CStdString::ToUpperASCII( *p++ );
	pNote = PlainNote( cCode );
	if( p < e && (*p == '[' || *p == '{') )
	{
		tn = *pNote;
		pNote = &tn;
	}
	if( p < e && *p == '[' )
	{
		const char *pEnd = std::find( p, e, ']' );
		if( pEnd != e )
		{
			tn.bKeysound = true;
			tn.iKeysoundIndex = atoi( CStdString( p + 1, pEnd ).c_str() );
			p = pEnd + 1;
		}
	}
	if( p < e && *p == '{' )
	{
		const char *pEnd = std::find( p, e, '}' );
		const CStdString sAttack( p + 1, pEnd );
		const size_t iColon = sAttack.rfind( ':' );
		tn.sAttackModifiers = sAttack.substr( 0, iColon );
		tn.fAttackDurationSeconds = iColon == CStdString::npos ? 0 : (float) atof( sAttack.substr( iColon + 1 ).c_str() );
		// A duration of NaN or infinity would never end: none at all.
		if( !std::isfinite( tn.fAttackDurationSeconds ) )
			tn.fAttackDurationSeconds = 0;
		p = pEnd == e ? e : pEnd + 1;
	}
	// Modifiers on a cell that is no attack mean nothing; its plain note
	// outlives tn.
	if( pNote == &tn && !tn.bKeysound && tn.type != TapNote::attack )
		pNote = PlainNote( cCode );
	return true;
}
}

namespace
{
// A cell of note text before it goes into its track: most cells share one
// of a few plain notes.
struct StagedCell
{
	int iRow, iDuration;
	const TapNote *pNote;
};
// One track's staged cells. Cells go in and out at the end only, on a path
// that stays inline: this runs once per cell of every chart read (a plain
// std::vector's push_back made a whole read a fifth slower).
class StagedTrack
{
public:
	void Clear() { m_iSize = 0; }
	bool Empty() const { return m_iSize == 0; }
	size_t Size() const { return m_iSize; }
	void Push( const StagedCell &cell )
	{
		if( m_iSize == m_aCells.size() )
			m_aCells.resize( m_aCells.size() * 2 + 64 );
		m_aCells[m_iSize++] = cell;
	}
	void Pop() { --m_iSize; }
	StagedCell &Back() { return m_aCells[m_iSize - 1]; }
	const StagedCell *begin() const { return m_aCells.data(); }
	const StagedCell *end() const { return m_aCells.data() + m_iSize; }
	// A huge chart's room is not kept for the thread's lifetime.
	void Trim()
	{
		if( m_aCells.size() > MAX_KEPT_CELLS )
			std::vector<StagedCell>().swap( m_aCells );
		m_iSize = 0;
	}

private:
	static const size_t MAX_KEPT_CELLS = 1 << 14;
	std::vector<StagedCell> m_aCells;
	size_t m_iSize = 0;
};

// Where the decoder puts a track's cells, in row order. Short charts' cells
// are staged small (most are one of a few plain notes) and each track is
// filled once at its size at the end, not grown and copied as the cells
// come; the staging lists are the thread's own and keep their room from
// chart to chart (up to a bound), so staging costs no allocation.
class StagedCells
{
public:
	explicit StagedCells( int iNumTracks ): m_iNumTracks( iNumTracks )
	{
		static thread_local std::vector<StagedTrack> s_aStaged;
		if( (int) s_aStaged.size() < iNumTracks )
			s_aStaged.resize( iNumTracks );
		m_aStaged = s_aStaged.data();
		for( int t = 0; t < iNumTracks; ++t )
			m_aStaged[t].Clear();
	}
	void Push( int t, int iRow, const TapNote *pNote )
	{
		if( pNote->bKeysound || pNote->type == TapNote::attack )
		{
			m_aOwnNotes.push_back( *pNote );
			pNote = &m_aOwnNotes.back();
		}
		m_aStaged[t].Push( { iRow, 0, pNote } );
	}
	int LastRow( int t ) { return m_aStaged[t].Back().iRow; }
	void SetLastDuration( int t, int iDuration ) { m_aStaged[t].Back().iDuration = iDuration; }
	void PopLast( int t ) { m_aStaged[t].Pop(); }
	void Finish( NoteData &out )
	{
		for( int t = 0; t < m_iNumTracks; ++t )
		{
			StagedTrack &track = m_aStaged[t];
			out.ReserveCells( t, track.Size() );
			for( const StagedCell &cell : track )
			{
				if( cell.iDuration == 0 )
				{
					out.AppendTapNote( t, cell.iRow, *cell.pNote );
					continue;
				}
				TapNote tn = *cell.pNote;
				tn.iDuration = cell.iDuration;
				out.AppendTapNote( t, cell.iRow, tn );
			}
			track.Trim();
		}
	}

private:
	int m_iNumTracks;
	StagedTrack *m_aStaged;
	std::deque<TapNote> m_aOwnNotes; // cells with a keysound or an attack
};

// A long chart's cells go straight into its tracks, which take room for
// the most cells the text can hold at once: that room is mapped on its own
// and costs memory only where cells are written, where staging would cost
// a second fresh copy of every cell.
class DirectCells
{
public:
	DirectCells( NoteData &out, size_t iMaxCells ): m_Out( out )
	{
		for( int t = 0; t < out.GetNumTracks(); ++t )
			out.ReserveCells( t, iMaxCells );
	}
	void Push( int t, int iRow, const TapNote *pNote ) { m_Out.AppendTapNote( t, iRow, *pNote ); }
	int LastRow( int t ) { return std::prev( m_Out.GetTrackEnd( t ) )->first; }
	void SetLastDuration( int t, int iDuration ) { std::prev( m_Out.GetTrackEnd( t ) )->second.iDuration = iDuration; }
	void PopLast( int t ) { m_Out.EraseTapNote( t, std::prev( m_Out.GetTrackEnd( t ) ) ); }
	void Finish( NoteData &out )
	{
		for( int t = 0; t < out.GetNumTracks(); ++t )
			out.TrimCells( t );
	}

private:
	NoteData &m_Out;
};

// A bound on the lines of the text, and so on the cells of a track: lines
// end at a line feed or ",", and a line with cells ends at a break that
// follows something other than a break. Kept out of the decoder: inlined
// there, it made the decoder's own scan of long lines half as fast.
// Only the first iBytes are counted.
__attribute__(( noinline )) size_t CountLines( const CStdString &sText, size_t iBytes )
{
	const unsigned char *p = (const unsigned char *) sText.data(), *const e = p + std::min( iBytes, sText.size() );
	size_t iCount = 1;
	if( p == e )
		return iCount;
	auto IsBreak = []( unsigned char c ) { return (c == '\n') | (c == ','); };
	++p; // the first character follows nothing
	// Blocks of a fixed size, counted in a byte, vectorise.
	for( ; e - p >= 64; p += 64 )
	{
		unsigned char iBlock = 0;
		for( int i = 0; i < 64; ++i )
			iBlock += IsBreak( p[i] ) & !IsBreak( p[i - 1] );
		iCount += iBlock;
	}
	for( ; p != e; ++p )
		iCount += IsBreak( *p ) & !IsBreak( p[-1] );
	return iCount;
}

template<class Cells>
__attribute__(( noinline )) void DecodeNoteText( const CStdString &sText, int iNumTracks, Cells &cells )
{
	std::vector<int> aOpenHold( iNumTracks, -1 ); // head row of the open hold per track

	// One cell of a row: a hold end closes its track's open hold, a note
	// inside an open hold drops that hold (it never ended).
	auto PlaceCell = [&]( int t, int iRow, const TapNote *pNote, char cCode ) __attribute__(( always_inline ))
	{
		if( cCode == '3' )
		{
			if( aOpenHold[t] == -1 )
			{
				Warn( "a hold end without a hold", iRow );
				return;
			}
			// A note after the head would have dropped the hold, so the head
			// is the track's last cell, and no other hold reaches it: the
			// hold only needs its length.
			DEBUG_ASSERT( cells.LastRow( t ) == aOpenHold[t] );
			cells.SetLastDuration( t, iRow - aOpenHold[t] );
			aOpenHold[t] = -1;
			return;
		}
		if( pNote->type == TapNote::empty )
		{
			if( cCode != '0' )
				Warn( ssprintf( "an unknown note '%c'", cCode ), iRow );
			return;
		}
		if( aOpenHold[t] != -1 )
		{
			Warn( "a hold without an end", aOpenHold[t] );
			cells.PopLast( t );
			aOpenHold[t] = -1;
		}
		cells.Push( t, iRow, pNote );
		if( pNote->type == TapNote::hold_head )
			aOpenHold[t] = iRow;
	};

	// One pass: measures end at "," and lines at a line feed, both outside
	// "{...}", which may hold any text. Blank lines do not count.
	std::vector<Span> aLines;
	std::vector<PlainCell> aPlainCells;
	const char *p = sText.data(), *const pTextEnd = p + sText.size();
	int iDepth = 0;
	for( int m = 0; p <= pTextEnd; ++m )
	{
		// Most measures are lines of exactly one plain code a track: those
		// are placed without the general reader below, which a measure
		// falls back to (from its start) at anything else.
		int iPlainLines = 0;
		const char *pAfter = ReadPlainMeasure( p, pTextEnd, iNumTracks, aPlainCells, iPlainLines );
		if( pAfter != nullptr && (iPlainLines == 0 || ROWS_PER_MEASURE % iPlainLines == 0) )
		{
			const int iMeasureRow = m * ROWS_PER_MEASURE;
			const int iRowsPerLine = iPlainLines == 0 ? 0 : ROWS_PER_MEASURE / iPlainLines;
			// Plain codes are all known, so the code needs no upper-casing
			// for a warning; '3' has no case.
			for( const PlainCell &cell : aPlainCells )
				PlaceCell( cell.iTrack, iMeasureRow + cell.iLine * iRowsPerLine, g_PlainNotes.p[(unsigned char) cell.cCode], cell.cCode );
			p = pAfter;
			continue;
		}

		aLines.clear();
		const char *pLine = p;
		unsigned uLineClass = CHAR_PLAIN; // CHAR_OTHER once the line holds more than plain codes
		for( ;; ++p )
		{
			// Outside braces only "{", "," and a line feed mean anything.
			if( iDepth == 0 )
			{
				for( ; p != pTextEnd; ++p )
				{
					const unsigned uClass = g_CharClasses.c[(unsigned char) *p];
					if( uClass == CHAR_BREAK )
						break;
					uLineClass |= uClass;
				}
			}
			else
				uLineClass = CHAR_OTHER;
			const bool bEnd = p == pTextEnd;
			const char c = bEnd ? 0 : *p;
			if( c == '{' )
			{
				++iDepth;
				uLineClass = CHAR_OTHER;
			}
			else if( c == '}' && iDepth > 0 )
				--iDepth;
			const bool bMeasureEnd = bEnd || (c == ',' && iDepth == 0);
			if( bMeasureEnd || (c == '\n' && iDepth == 0) )
			{
				Span line = { pLine, p, uLineClass == CHAR_PLAIN };
				if( !line.bPlain )
				{
					// Blanks around the codes, or cells with more than a code.
					while( line.b < line.e && IsBlank( *line.b ) )
						++line.b;
					while( line.e > line.b && IsBlank( line.e[-1] ) )
						--line.e;
					line.bPlain = IsPlainLine( line.b, line.e );
				}
				if( line.b != line.e )
					aLines.push_back( line );
				pLine = p + 1;
				uLineClass = CHAR_PLAIN;
			}
			if( bMeasureEnd )
				break;
		}
		++p;

		const int iNumLines = (int) aLines.size();
		const int iMeasureRow = m * ROWS_PER_MEASURE;
		// Lines that do not divide the measure evenly: the first line is
		// read, the second is the first off the row grid.
		const bool bEven = iNumLines > 0 && ROWS_PER_MEASURE % iNumLines == 0;
		const int iRowsPerLine = bEven ? ROWS_PER_MEASURE / iNumLines : 0;
		TapNote tn; // a cell's own note, when it carries a keysound or attack
		for( int l = 0; l < iNumLines; ++l )
		{
			if( l > 0 && !bEven )
			{
				Warn( ssprintf( "a measure of %d lines", iNumLines ), iMeasureRow );
				break;
			}
			const int iRow = iMeasureRow + l * iRowsPerLine;
			const char *pCell = aLines[l].b, *const pLineEnd = aLines[l].e;
			if( aLines[l].bPlain )
			{
				// One character a cell, as most lines are: no cell reader needed.
				const int iCells = std::min( (int) (pLineEnd - pCell), iNumTracks );
				for( int t = 0; t < iCells; ++t )
					if( pCell[t] != '0' )
					{
						const char cCode = CStdString::ToUpperASCII( pCell[t] );
						PlaceCell( t, iRow, PlainNote( cCode ), cCode );
					}
				continue;
			}
			if( HasUnclosedKeysound( pCell, pLineEnd ) )
			{
				Warn( "a malformed row \"" + CStdString( pCell, pLineEnd ) + "\"", iRow );
				continue;
			}
			const TapNote *pNote;
			char cCode;
			for( int t = 0; ReadCell( pCell, pLineEnd, pNote, tn, cCode ); ++t )
				if( t < iNumTracks ) // extra columns are skipped
					PlaceCell( t, iRow, pNote, cCode );
		}
	}
	for( int t = 0; t < iNumTracks; ++t )
		if( aOpenHold[t] != -1 )
		{
			Warn( "a hold without an end", aOpenHold[t] );
			cells.PopLast( t );
		}
}
}

void NoteDataUtil::LoadFromNoteText( NoteData &out, const CStdString &sText, int iNumTracks )
{
	out.Init();
	out.SetNumTracks( iNumTracks );
	// A track holds at most a cell a line: a text with room for more than a
	// mapped block's cells in a track is long. Text of almost nothing but
	// line breaks would ask for far more room than it has cells: it is
	// staged as short charts are. A text whose first lines are too long for
	// that many is not counted to its end: long lines read about as fast as
	// they count.
	const size_t iBlockCells = HugePages::BLOCK_BYTES / sizeof( NoteData::value_type );
	const size_t SAMPLE_BYTES = 1 << 16;
	size_t iMaxCells = 0;
	if( sText.size() >= iBlockCells )
	{
		iMaxCells = CountLines( sText, SAMPLE_BYTES );
		if( sText.size() > SAMPLE_BYTES )
			iMaxCells = iMaxCells * (sText.size() / SAMPLE_BYTES + 1) < iBlockCells / 2 ? 0 : CountLines( sText, sText.size() );
	}
	if( iMaxCells >= iBlockCells && iMaxCells * iNumTracks <= MAX_RESERVED_CELLS )
	{
		DirectCells cells( out, iMaxCells );
		DecodeNoteText( sText, iNumTracks, cells );
		cells.Finish( out );
		return;
	}
	StagedCells cells( iNumTracks );
	DecodeNoteText( sText, iNumTracks, cells );
	cells.Finish( out );
}

static CStdString CellText( const TapNote &tn )
{
	CStdString s;
	switch( tn.type )
	{
	case TapNote::tap: s = "1"; break;
	case TapNote::hold_head: s = tn.subType == TapNote::hold_head_roll ? "4" : "2"; break;
	case TapNote::hold_tail: s = "3"; break;
	case TapNote::mine: s = "M"; break;
	case TapNote::attack: s = "A"; break;
	case TapNote::autoKeysound: s = "K"; break;
	default: return "0";
	}
	if( tn.bKeysound )
		s += ssprintf( "[%d]", tn.iKeysoundIndex );
	if( tn.type == TapNote::attack )
		s += ssprintf( "{%s:%.3f}", tn.sAttackModifiers.c_str(), tn.fAttackDurationSeconds );
	return s;
}

CStdString NoteDataUtil::FindMalformedRow( const CStdString &sText )
{
	// Most charts have no keysound at all.
	if( sText.find( '[' ) == CStdString::npos )
		return CStdString();
	const char *p = sText.data(), *const pEnd = p + sText.size();
	while( p != pEnd )
	{
		const char *pLineEnd = p;
		while( pLineEnd != pEnd && *pLineEnd != '\n' && *pLineEnd != ',' )
			++pLineEnd;
		if( HasUnclosedKeysound( p, pLineEnd ) )
		{
			CStdString sRow( p, pLineEnd );
			sRow.Trim();
			return sRow;
		}
		p = pLineEnd == pEnd ? pEnd : pLineEnd + 1;
	}
	return CStdString();
}

CStdString NoteDataUtil::GetNoteText( const NoteData &in )
{
	// The cells to write, hold ends as tail cells.
	const int iNumTracks = in.GetNumTracks();
	std::vector<std::map<int, TapNote>> aCells( iNumTracks );
	for( int t = 0; t < iNumTracks; ++t )
	{
		for( NoteData::const_iterator it = in.begin( t ); it != in.end( t ); ++it )
		{
			aCells[t][it->first] = it->second;
			if( it->second.type == TapNote::hold_head )
			{
				TapNote tail;
				tail.type = TapNote::hold_tail;
				// A hold needs its end on a later row than its head.
				aCells[t][it->first + std::max( it->second.iDuration, 1 )] = tail;
			}
		}
	}

	int iLastRow = -1;
	for( const auto &track : aCells )
		if( !track.empty() )
			iLastRow = std::max( iLastRow, track.rbegin()->first );
	const int iNumMeasures = iLastRow / ROWS_PER_MEASURE + 1;

	static const int aLinesPerMeasure[] = { 4, 8, 12, 16, 24, 32, 48, 64, 96, 192 };
	std::vector<CStdString> asMeasures;
	for( int m = 0; m < iNumMeasures; ++m )
	{
		const int iBegin = m * ROWS_PER_MEASURE, iEnd = iBegin + ROWS_PER_MEASURE;
		int iLines = ROWS_PER_MEASURE;
		for( int iTry : aLinesPerMeasure )
		{
			const int iStep = ROWS_PER_MEASURE / iTry;
			bool bFits = true;
			for( const auto &track : aCells )
				for( auto it = track.lower_bound( iBegin ); bFits && it != track.end() && it->first < iEnd; ++it )
					bFits = (it->first - iBegin) % iStep == 0;
			if( bFits )
			{
				iLines = iTry;
				break;
			}
		}

		CStdString sMeasure;
		for( int l = 0; l < iLines; ++l )
		{
			const int iRow = iBegin + l * (ROWS_PER_MEASURE / iLines);
			for( const auto &track : aCells )
			{
				auto it = track.find( iRow );
				sMeasure += it == track.end() ? CStdString( "0" ) : CellText( it->second );
			}
			sMeasure += "\n";
		}
		asMeasures.push_back( sMeasure );
	}
	return JoinStrings( ",\n", asMeasures );
}

// The five shape values, each clamped to 0..1:
// - Stream: average density, in taps and hold heads per second, against a
//   ceiling of 9 per second.
// - Voltage: the densest 8-beat window against the same ceiling; a beat
//   lasts the song's length over its number of beats.
// - Air: rows with two or more notes, per second, against 3 per second.
// - Freeze: the share of the song during which some hold or roll is down.
// - Chaos: the share of notes off the 16th-note grid, weighted by density
//   (the share times the stream density ratio).
// The counts are exact; Taps counts taps alone, since hold and roll heads
// score as holds and rolls.
static const float DENSITY_CEILING = 9.0f;
static const float JUMP_CEILING = 3.0f;
static const int VOLTAGE_WINDOW_ROWS = 8 * ROWS_PER_BEAT;

static float Clamp01( float f )
{
	return std::min( 1.0f, std::max( 0.0f, f ) );
}

void NoteDataUtil::CalculateRadarValues( const NoteData &in, float fMusicSeconds, RadarValues &out )
{
	out.Zero();
	std::vector<int> aNoteRows; // one entry per tap or hold head, sorted below
	int iOffGrid = 0;
	std::vector<std::pair<int, int>> aHeld;
	for( int t = 0; t < in.GetNumTracks(); ++t )
	{
		for( NoteData::const_iterator it = in.begin( t ); it != in.end( t ); ++it )
		{
			const TapNote &tn = it->second;
			if( tn.type != TapNote::tap && tn.type != TapNote::hold_head )
				continue;
			aNoteRows.push_back( it->first );
			iOffGrid += GetNoteType( it->first ) > NOTE_TYPE_16TH;
			if( tn.type == TapNote::hold_head )
				aHeld.push_back( std::make_pair( it->first, it->first + tn.iDuration ) );
		}
	}

	// Taps counts steps as they are judged: one per row holding a tap or a
	// hold head, a jump or a hold's first step included. The possible dance
	// points and the step counts shown and totalled are made of it.
	std::sort( aNoteRows.begin(), aNoteRows.end() );
	int iRows = 0;
	for( size_t i = 0; i < aNoteRows.size(); ++i )
		iRows += i == 0 || aNoteRows[i] != aNoteRows[i - 1];
	out[RADAR_TAPS] = (float) iRows;
	out[RADAR_JUMPS] = (float) in.GetNumJumps();
	out[RADAR_HOLDS] = (float) in.GetNumHoldNotes();
	out[RADAR_MINES] = (float) in.GetNumMines();
	out[RADAR_HANDS] = (float) in.GetNumHands();
	out[RADAR_ROLLS] = (float) in.GetNumRolls();

	const int iLastRow = in.GetLastRow();
	if( fMusicSeconds <= 0 || aNoteRows.empty() || iLastRow <= 0 )
		return;

	const float fNotes = (float) aNoteRows.size();
	const float fDensity = fNotes / fMusicSeconds;
	out[RADAR_STREAM] = Clamp01( fDensity / DENSITY_CEILING );

	size_t iMaxInWindow = 0;
	for( size_t i = 0, j = 0; i < aNoteRows.size(); ++i )
	{
		while( aNoteRows[i] - aNoteRows[j] >= VOLTAGE_WINDOW_ROWS )
			++j;
		iMaxInWindow = std::max( iMaxInWindow, i - j + 1 );
	}
	const float fSecondsPerBeat = fMusicSeconds / NoteRowToBeat( iLastRow );
	out[RADAR_VOLTAGE] = Clamp01( iMaxInWindow / (8 * fSecondsPerBeat) / DENSITY_CEILING );

	out[RADAR_AIR] = Clamp01( out[RADAR_JUMPS] / fMusicSeconds / JUMP_CEILING );

	std::sort( aHeld.begin(), aHeld.end() );
	int iHeldRows = 0, iCoveredTo = 0;
	for( const auto &h : aHeld )
	{
		const int iFrom = std::max( h.first, iCoveredTo );
		if( h.second > iFrom )
			iHeldRows += h.second - iFrom;
		iCoveredTo = std::max( iCoveredTo, h.second );
	}
	out[RADAR_FREEZE] = Clamp01( iHeldRows / (float) iLastRow );

	out[RADAR_CHAOS] = Clamp01( iOffGrid / fNotes * (fDensity / DENSITY_CEILING) );
}

std::vector<NoteDataUtil::Cell> NoteDataUtil::TakeCells( NoteData &nd, int iStartIndex, int iEndIndex )
{
	// Each track is in row order already: merge them, the lower track
	// first on a row, rather than sort the cells.
	const int iNumTracks = nd.GetNumTracks();
	std::vector<NoteData::iterator> aNext( iNumTracks ), aEnd( iNumTracks );
	size_t iNumCells = 0;
	for( int t = 0; t < iNumTracks; ++t )
	{
		nd.GetTapNoteRange( t, iStartIndex, iEndIndex, aNext[t], aEnd[t] );
		iNumCells += std::distance( aNext[t], aEnd[t] );
	}
	std::vector<Cell> aCells;
	aCells.reserve( iNumCells );
	while( aCells.size() < iNumCells )
	{
		int iFirst = -1;
		for( int t = 0; t < iNumTracks; ++t )
			if( aNext[t] != aEnd[t] && (iFirst == -1 || aNext[t]->first < aNext[iFirst]->first) )
				iFirst = t;
		NoteData::iterator &it = aNext[iFirst];
		aCells.push_back( Cell{ it->first, iFirst, std::move( it->second ) } ); // the cell is erased below
		++it;
	}
	nd.ClearRange( iStartIndex, iEndIndex );
	return aCells;
}

// A hold that no longer lasts a row is a tap.
static void MakeTapIfTooShort( TapNote &tn )
{
	if( tn.type != TapNote::hold_head || tn.iDuration >= 1 )
		return;
	tn.type = TapNote::tap;
	tn.subType = TapNote::hold_head_hold;
	tn.iDuration = 0;
}

NoteDataUtil::TrackCursors::TrackCursors( NoteData &nd ):
	m_nd( nd )
{
	for( int t = 0; t < nd.GetNumTracks(); ++t )
		m_aPlace.push_back( 0 );
}

NoteData::iterator NoteDataUtil::TrackCursors::Seek( int iTrack, int iRow )
{
	// A few steps forward are cheaper than a search; past the row, or
	// further ahead, the track is searched.
	static const int MAX_STEPS = 4;
	ASSERT_M( iTrack >= 0 && iTrack < m_nd.GetNumTracks(), ssprintf( "track %d of %d", iTrack, m_nd.GetNumTracks() ) );
	const NoteData::iterator begin = m_nd.GetTrackBegin( iTrack ), end = m_nd.GetTrackEnd( iTrack );
	NoteData::iterator it = begin + std::min<size_t>( m_aPlace[iTrack], end - begin );
	if( it != begin && std::prev( it )->first >= iRow )
		it = m_nd.GetTapNoteAtOrAfter( iTrack, iRow );
	else
	{
		for( int i = 0; it != end && it->first < iRow; ++i, ++it )
		{
			if( i == MAX_STEPS )
			{
				it = m_nd.GetTapNoteAtOrAfter( iTrack, iRow );
				break;
			}
		}
	}
	m_aPlace[iTrack] = it - begin;
	return it;
}

NoteData::value_type *NoteDataUtil::TrackCursors::AtOrBefore( int iTrack, int iRow )
{
	const NoteData::iterator it = Seek( iTrack, iRow );
	if( it != m_nd.GetTrackEnd( iTrack ) && it->first == iRow )
		return &*it;
	return it == m_nd.GetTrackBegin( iTrack ) ? nullptr : &*std::prev( it );
}

const TapNote &NoteDataUtil::TrackCursors::GetTapNote( int iTrack, int iRow )
{
	const auto *pCell = AtOrBefore( iTrack, iRow );
	return pCell && pCell->first == iRow ? pCell->second : TAP_EMPTY;
}

bool NoteDataUtil::TrackCursors::IsHoldNoteAtRow( int iTrack, int iRow, int *pHeadRowOut )
{
	// Holds erase what lies under them, so only the nearest cell at or
	// before the row can be a hold covering it.
	const auto *pCell = AtOrBefore( iTrack, iRow );
	if( !pCell || pCell->second.type != TapNote::hold_head || pCell->first + pCell->second.iDuration < iRow )
		return false;
	if( pHeadRowOut )
		*pHeadRowOut = pCell->first;
	return true;
}

bool NoteDataUtil::TrackCursors::IsHeldAcross( int iTrack, int iRow )
{
	int iHead;
	return IsHoldNoteAtRow( iTrack, iRow, &iHead ) && iHead != iRow;
}

bool NoteDataUtil::TrackCursors::IsFree( int iTrack, int iRow )
{
	const auto *pCell = AtOrBefore( iTrack, iRow );
	return !pCell || (pCell->first != iRow && !IsHeldAcross( iTrack, iRow ));
}

void NoteDataUtil::TrackCursors::SetTapNote( int iTrack, int iRow, const TapNote &tn )
{
	if( iRow < 0 )
		return;
	NoteData::iterator it = Seek( iTrack, iRow );
	const bool bThere = it != m_nd.GetTrackEnd( iTrack ) && it->first == iRow;
	if( tn.type != TapNote::empty )
		it = m_nd.SetTapNote( iTrack, it, iRow, tn );
	else if( bThere )
		it = m_nd.EraseTapNote( iTrack, it );
	m_aPlace[iTrack] = it - m_nd.GetTrackBegin( iTrack );
}

void NoteDataUtil::TrackCursors::PlaceNote( int iTrack, int iRow, TapNote tn )
{
	if( iRow < 0 )
		return;
	if( tn.type == TapNote::empty )
	{
		SetTapNote( iTrack, iRow, tn );
		return;
	}
	NoteData::iterator it = Seek( iTrack, iRow );
	const NoteData::iterator end = m_nd.GetTrackEnd( iTrack );
	const bool bThere = it != end && it->first == iRow;
	if( !bThere && it != m_nd.GetTrackBegin( iTrack ) )
	{
		// A hold over the row ends on the row before it.
		TapNote &prev = std::prev( it )->second;
		const int iHead = std::prev( it )->first;
		if( prev.type == TapNote::hold_head && iHead + prev.iDuration >= iRow )
		{
			prev.iDuration = iRow - 1 - iHead;
			MakeTapIfTooShort( prev );
		}
	}
	if( tn.type == TapNote::hold_head )
	{
		// The new hold ends before the next cell of the track.
		const NoteData::iterator next = bThere ? std::next( it ) : it;
		if( next != end && next->first <= iRow + tn.iDuration )
			tn.iDuration = next->first - 1 - iRow;
		MakeTapIfTooShort( tn );
	}
	it = m_nd.SetTapNote( iTrack, it, iRow, tn );
	m_aPlace[iTrack] = it - m_nd.GetTrackBegin( iTrack );
}

void NoteDataUtil::PlaceNote( NoteData &nd, int iTrack, int iRow, TapNote tn )
{
	TrackCursors( nd ).PlaceNote( iTrack, iRow, tn );
}

void NoteDataUtil::RemapColumns( NoteData &nd, const std::vector<int> &aiMap, int iStartIndex, int iEndIndex )
{
	const std::vector<Cell> aCells = TakeCells( nd, iStartIndex, iEndIndex );
	TrackCursors cursors( nd );
	for( const Cell &c : aCells )
		cursors.PlaceNote( aiMap[c.iTrack], c.iRow, c.tn );
}

unsigned NoteDataUtil::GetChartHash( const NoteData &nd )
{
	// FNV-1a over what each cell is and where.
	unsigned uHash = 2166136261u;
	auto Mix = [&uHash]( int i ) {
		for( int b = 0; b < 4; ++b )
		{
			uHash ^= (i >> (8 * b)) & 0xFF;
			uHash *= 16777619u;
		}
	};
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		Mix( t );
		for( NoteData::const_iterator it = nd.begin( t ); it != nd.end( t ); ++it )
		{
			Mix( it->first );
			Mix( it->second.type * 16 + it->second.subType );
			Mix( it->second.iDuration );
		}
	}
	return uHash;
}

// Removes the cells for which fn( cell ) holds.
template<typename Fn>
static void RemoveCellsWhere( NoteData &nd, Fn fn )
{
	for( int t = 0; t < nd.GetNumTracks(); ++t )
		nd.KeepTapNotesWhere( t, nd.GetTrackBegin( t ), nd.GetTrackEnd( t ), [&]( int, const TapNote &tn ) { return !fn( tn ); } );
}

void NoteDataUtil::ClearNotesOfType( NoteData &nd, TapNote::Type type )
{
	RemoveCellsWhere( nd, [type]( const TapNote &tn ) { return tn.type == type; } );
}

void NoteDataUtil::KeepOnlyNotesOfType( NoteData &nd, TapNote::Type type )
{
	RemoveCellsWhere( nd, [type]( const TapNote &tn ) { return tn.type != type; } );
}

void NoteDataUtil::ConvertAdditionsToRegular( NoteData &nd )
{
	for( int t = 0; t < nd.GetNumTracks(); ++t )
	{
		NoteData::iterator begin, end;
		nd.GetTapNoteRange( t, 0, MAX_NOTE_ROW, begin, end );
		for( NoteData::iterator it = begin; it != end; ++it )
			it->second.source = TapNote::original;
	}
}
