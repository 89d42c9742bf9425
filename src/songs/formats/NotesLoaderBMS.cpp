#include "core/global.h"
#include "songs/formats/NotesLoaderBMS.h"
#include "charts/GameManager.h"
#include "songs/formats/LegacyText.h"
#include "charts/NoteData.h"
#include "charts/NoteTypes.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "charts/Steps.h"
#include <algorithm>
#include <cmath>
#include <map>

static NotesLoader *CreateBMSLoader() { return new BMSLoader; }
static NotesLoader::Registration g_RegisterBMS( 2, CreateBMSLoader );

void BMSLoader::GetApplicableFiles( const CStdString &sDir, std::vector<CStdString> &asOut )
{
	for( const char *szExt : { "bms", "bme", "bml" } )
		GetDirListing( sDir + "*." + szExt, asOut, false, true );
}

bool BMSLoader::LoadFromDir( const CStdString &sDir, Song &out )
{
	std::vector<CStdString> asFiles;
	GetApplicableFiles( sDir, asFiles );
	m_BlacklistedImages.clear();
	bool bLoadedAny = false;
	for( const CStdString &sFile : asFiles )
		if( LoadFromBMSFile( sFile, out, !bLoadedAny ) )
			bLoadedAny = true;
	return bLoadedAny;
}

static int Base36Digit( char c )
{
	if( c >= '0' && c <= '9' )
		return c - '0';
	if( c >= 'A' && c <= 'Z' )
		return c - 'A' + 10;
	if( c >= 'a' && c <= 'z' )
		return c - 'a' + 10;
	return -1;
}

int BMSLoader::ParseBase36Pair( const char *p )
{
	const int iHigh = Base36Digit( p[0] ), iLow = iHigh == -1 ? -1 : Base36Digit( p[1] );
	return iLow == -1 ? -1 : iHigh * 36 + iLow;
}

namespace
{
// Leading digits, as the format's players read numbers; 0 for none.
int Int( const CStdString &s ) { return atoi( s.c_str() ); }

// Longer measures could carry rows past what a chart holds.
const float MAX_MEASURE_LENGTH = 64;

// The lanes of one player, by the second digit of the channel: 1-5 the first
// five keys, 6 the turntable, 8-9 the sixth and seventh keys (7, the foot
// pedal, has no column).
const int LANE_SCRATCH = 0;
int ChannelDigitToLane( char c )
{
	switch( c )
	{
	case '1': case '2': case '3': case '4': case '5': return c - '0';
	case '6': return LANE_SCRATCH;
	case '8': case '9': return c - '8' + 6;
	default: return -1;
	}
}
const int NUM_LANES = 8;

// One object of a note channel, in a lane of a player.
struct BMSNote
{
	int iRow;
	int iValue;
	bool bLong; // from a long-note channel (5x, 6x)
};

// One channel line, kept until every measure length is known.
struct ChannelLine
{
	int iMeasure;
	CStdString sChannel;
	CStdString sData;
};

// #IF blocks: the first branch of every #RANDOM is taken.
class Conditions
{
public:
	bool IsSkipping() const { return !m_aLevels.empty() && m_aLevels.back().bSkip; }
	// False for a line that is no condition command.
	bool Handle( const CStdString &sCommand, const CStdString &sValue )
	{
		const bool bParentSkip = m_aLevels.size() >= 2 ? m_aLevels[m_aLevels.size() - 2].bSkip : false;
		if( sCommand == "RANDOM" || sCommand == "SETRANDOM" || sCommand == "ENDRANDOM" )
			return true;
		if( sCommand == "IF" )
		{
			const bool bTake = Int( sValue ) == 1;
			m_aLevels.push_back( Level{ IsSkipping() || !bTake, bTake } );
			return true;
		}
		if( m_aLevels.empty() )
			return sCommand == "ELSEIF" || sCommand == "ELSE" || sCommand == "ENDIF";
		Level &l = m_aLevels.back();
		if( sCommand == "ELSEIF" || sCommand == "ELSE" )
		{
			const bool bTake = !l.bTaken && (sCommand == "ELSE" || Int( sValue ) == 1);
			l.bSkip = bParentSkip || !bTake;
			l.bTaken = l.bTaken || bTake;
			return true;
		}
		if( sCommand == "ENDIF" )
		{
			m_aLevels.pop_back();
			return true;
		}
		return false;
	}

private:
	struct Level { bool bSkip; bool bTaken; };
	std::vector<Level> m_aLevels;
};

// What one file holds, read line by line.
struct BMSFile
{
	std::map<CStdString, CStdString> mapHeaders; // upper-case command -> value
	std::map<int, float> mapMeasureLength;       // in measures of 4/4
	std::vector<ChannelLine> aChannels;
};

void ReadLines( const CStdString &sText, const CStdString &sPath, BMSFile &out )
{
	std::vector<CStdString> asLines;
	SplitString( sText, "\n", asLines );
	Conditions conditions;
	for( CStdString &sLine : asLines )
	{
		sLine.Trim();
		if( sLine.size() < 2 || sLine[0] != '#' )
			continue;
		// "#mmmcc:data".
		if( sLine.size() >= 7 && sLine[6] == ':' && IsAllDigits( sLine.substr( 1, 3 ) ) )
		{
			if( conditions.IsSkipping() )
				continue;
			ChannelLine cl;
			cl.iMeasure = Int( sLine.substr( 1, 3 ) );
			cl.sChannel = sLine.substr( 4, 2 );
			cl.sChannel.MakeUpper();
			cl.sData = sLine.substr( 7 );
			cl.sData.Replace( " ", "" );
			if( cl.sChannel == "02" )
			{
				float fLength;
				if( NotesLoader::ParseFloat( cl.sData, fLength ) && fLength > 0 && fLength <= MAX_MEASURE_LENGTH )
					out.mapMeasureLength[cl.iMeasure] = fLength;
				else
					NotesLoader::LoadWarning( sPath, sLine.substr( 1, 5 ), "invalid measure length \"%s\"; ignored.", cl.sData.c_str() );
				continue;
			}
			out.aChannels.push_back( cl );
			continue;
		}
		// "#COMMAND value".
		const size_t iSpace = sLine.find_first_of( " \t" );
		CStdString sCommand = sLine.substr( 1, iSpace == CStdString::npos ? CStdString::npos : iSpace - 1 );
		sCommand.MakeUpper();
		CStdString sValue = iSpace == CStdString::npos ? CStdString() : sLine.substr( iSpace + 1 );
		sValue.Trim();
		if( conditions.Handle( sCommand, sValue ) || conditions.IsSkipping() )
			continue;
		out.mapHeaders[sCommand] = sValue;
	}
}

// Finds the header with that prefix and base-36 suffix ("WAV0Z").
bool GetIndexedHeader( const BMSFile &f, const CStdString &sPrefix, int iIndex, CStdString &sOut )
{
	static const char szDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
	if( iIndex < 0 || iIndex >= 36 * 36 )
		return false;
	auto it = f.mapHeaders.find( sPrefix + szDigits[iIndex / 36] + szDigits[iIndex % 36] );
	if( it == f.mapHeaders.end() )
		return false;
	sOut = it->second;
	return true;
}

StepsType LayoutToStepsType( bool bSevenKeys, bool bDouble )
{
	if( bDouble )
		return bSevenKeys ? STEPS_TYPE_BM_DOUBLE7 : STEPS_TYPE_BM_DOUBLE5;
	return bSevenKeys ? STEPS_TYPE_BM_SINGLE7 : STEPS_TYPE_BM_SINGLE5;
}

// The column of a lane: each player's turntable lies on the outside.
int LaneToTrack( int iPlayer, int iLane, bool bSevenKeys )
{
	const int iKeys = bSevenKeys ? 7 : 5;
	if( iLane > iKeys )
		return -1;
	if( iPlayer == 0 )
		return iLane;
	return (iKeys + 1) + (iLane == LANE_SCRATCH ? iKeys : iLane - 1);
}

// Places an automatic keysound in a free column of its row.
void AddAutoKeysound( NoteData &notes, int iRow, int iKeysound )
{
	for( int t = 0; t < notes.GetNumTracks(); ++t )
	{
		if( notes.GetTapNote( t, iRow ).type != TapNote::empty || notes.IsHoldNoteAtRow( t, iRow ) )
			continue;
		TapNote tn = TAP_ORIGINAL_AUTO_KEYSOUND;
		tn.bKeysound = true;
		tn.iKeysoundIndex = iKeysound;
		notes.SetTapNote( t, iRow, tn );
		return;
	}
}
}

bool BMSLoader::LoadFromBMSFile( const CStdString &sPath, Song &out, bool bHeader )
{
	RageFile file;
	CStdString sText;
	if( !file.Open( sPath, RageFile::READ ) || file.Read( sText, -1 ) < 0 )
	{
		if( LOG )
			LOG->Warn( "Song file '%s' couldn't be opened: %s", sPath.c_str(), file.GetError().c_str() );
		return false;
	}
	return LoadFromBMSText( sText, sPath, out, bHeader );
}

bool BMSLoader::LoadFromBMSText( CStdString sText, const CStdString &sPath, Song &out, bool bHeader )
{
	LegacyText::StripBOM( sText );
	BMSFile bms;
	ReadLines( sText, sPath, bms );
	auto Header = [&]( const char *szName ) {
		auto it = bms.mapHeaders.find( szName );
		return it == bms.mapHeaders.end() ? CStdString() : it->second;
	};

	// Where each measure starts.
	int iLastMeasure = 0;
	for( const ChannelLine &cl : bms.aChannels )
		iLastMeasure = std::max( iLastMeasure, cl.iMeasure );
	// Kept exact in fractional rows, and every position rounded to the
	// nearest row once, so neither odd measure lengths nor odd divisions of a
	// measure add up to notes placed early.
	std::vector<double> aMeasureStart( iLastMeasure + 2, 0 );
	for( int m = 0; m <= iLastMeasure; ++m )
	{
		auto it = bms.mapMeasureLength.find( m );
		const double fLength = it == bms.mapMeasureLength.end() ? 1.0 : it->second;
		aMeasureStart[m+1] = aMeasureStart[m] + fLength * ROWS_PER_MEASURE;
	}

	// The file's sounds, by their base-36 number, as indices of the song's list.
	std::map<int, int> mapWavToKeysound;
	for( const auto &h : bms.mapHeaders )
	{
		if( h.first.size() != 5 || (!BeginsWith( h.first, "WAV" ) && !BeginsWith( h.first, "BMP" )) || h.second.empty() )
			continue;
		const int iIndex = ParseBase36Pair( h.first.c_str() + 3 );
		if( iIndex == -1 )
			continue;
		if( BeginsWith( h.first, "BMP" ) )
		{
			m_BlacklistedImages.insert( h.second );
			continue;
		}
		std::vector<CStdString> &vs = out.m_vsKeysoundFile;
		auto itFile = std::find( vs.begin(), vs.end(), h.second );
		mapWavToKeysound[iIndex] = (int) (itFile - vs.begin());
		if( itFile == vs.end() )
			vs.push_back( h.second );
	}

	TimingData timing;
	timing.m_sFile = sPath;
	// Tempo changes by row, added to the timing in one go at the end: on one
	// row the last usable one wins.
	std::map<int, float> mapTempo;
	auto SetTempo = [&]( int iRow, float fBPM ) {
		if( TimingData::IsUsableBPM( fBPM ) )
			mapTempo[iRow] = fBPM;
		else
			timing.AddBPMSegment( BPMSegment( iRow, fBPM ) ); // refuses with the warning
	};
	float fBPM;
	if( ParseFloat( Header( "BPM" ), fBPM ) )
		SetTempo( 0, fBPM );
	else if( !Header( "BPM" ).empty() )
		LoadWarning( sPath, "BPM", "invalid value \"%s\"; ignored.", Header( "BPM" ).c_str() );

	std::vector<BMSNote> aLanes[2][NUM_LANES];
	std::vector<std::pair<int, int>> aBackground; // row, keysound
	std::vector<std::pair<int, float>> aStops;    // row, 1/192 measures
	bool bBadPair = false;
	for( const ChannelLine &cl : bms.aChannels )
	{
		const int iPairs = (int) cl.sData.size() / 2;
		const double fStart = aMeasureStart[cl.iMeasure], fLength = aMeasureStart[cl.iMeasure + 1] - fStart;
		const char cKind = cl.sChannel[0], cDigit = cl.sChannel[1];
		for( int i = 0; i < iPairs; ++i )
		{
			const char *p = cl.sData.c_str() + i * 2;
			if( p[0] == '0' && p[1] == '0' )
				continue;
			const int iRow = (int) std::lround( fStart + i * fLength / iPairs );
			if( cl.sChannel == "03" )
			{
				char *pEnd;
				const CStdString sHex( p, 2 );
				const long iTempo = strtol( sHex.c_str(), &pEnd, 16 );
				if( *pEnd != '\0' || iTempo == 0 )
					bBadPair = true;
				else
					SetTempo( iRow, (float) iTempo );
				continue;
			}
			const int iValue = ParseBase36Pair( p );
			if( iValue == -1 )
			{
				bBadPair = true;
				continue;
			}
			CStdString sRef;
			float fRef;
			if( cl.sChannel == "01" )
			{
				auto it = mapWavToKeysound.find( iValue );
				if( it != mapWavToKeysound.end() )
					aBackground.push_back( { iRow, it->second } );
			}
			else if( cl.sChannel == "08" || cl.sChannel == "09" )
			{
				const bool bTempo = cl.sChannel == "08";
				if( !GetIndexedHeader( bms, bTempo ? "BPM" : "STOP", iValue, sRef ) || !ParseFloat( sRef, fRef ) )
				{
					LoadWarning( sPath, ssprintf( "%03d%s", cl.iMeasure, cl.sChannel.c_str() ), "refers to no valid #%s%c%c; ignored.",
						bTempo ? "BPM" : "STOP", p[0], p[1] );
					continue;
				}
				if( bTempo )
					SetTempo( iRow, fRef );
				else
					aStops.push_back( { iRow, fRef } );
			}
			else if( (cKind == '1' || cKind == '2' || cKind == '5' || cKind == '6') && ChannelDigitToLane( cDigit ) != -1 )
			{
				const int iPlayer = (cKind == '2' || cKind == '6') ? 1 : 0;
				aLanes[iPlayer][ChannelDigitToLane( cDigit )].push_back( BMSNote{ iRow, iValue, cKind == '5' || cKind == '6' } );
			}
		}
	}
	if( bBadPair )
		LoadWarning( sPath, "channels", "objects that are no base-36 pair; ignored." );

	{
		std::vector<BPMSegment> aTempo;
		for( const auto &t : mapTempo )
			aTempo.push_back( BPMSegment( t.first, t.second ) );
		timing.AddBPMSegments( aTempo );
	}

	// A stop lasts its 192nds of a measure at the tempo in force there; on
	// one row the last one wins, and a stop of 0 leaves none.
	{
		std::map<int, float> mapStop;
		for( const auto &s : aStops )
		{
			const float fBeats = s.second / (ROWS_PER_MEASURE / BEATS_PER_MEASURE);
			const float fSeconds = fBeats * 60 / timing.GetBPMAtBeat( NoteRowToBeat( s.first ) );
			if( std::isfinite( fSeconds ) )
				mapStop[s.first] = fSeconds;
			else
				timing.AddStopSegment( StopSegment( s.first, fSeconds ) ); // refuses with the warning
		}
		std::vector<StopSegment> aStopSegs;
		for( const auto &st : mapStop )
			if( st.second != 0 )
				aStopSegs.push_back( StopSegment( st.first, st.second ) );
		timing.AddStopSegments( aStopSegs );
	}

	bool bSevenKeys = false, bDouble = Int( Header( "PLAYER" ) ) == 3;
	for( int p = 0; p < 2; ++p )
	{
		for( int l = 0; l < NUM_LANES; ++l )
		{
			if( aLanes[p][l].empty() )
				continue;
			bSevenKeys = bSevenKeys || l >= 6;
			bDouble = bDouble || p == 1;
		}
	}
	const StepsType st = LayoutToStepsType( bSevenKeys, bDouble );
	NoteData notes;
	notes.SetNumTracks( GameManager::StepsTypeToNumTracks( st ) );

	int iLongNoteEnd = -1;
	if( !Header( "LNOBJ" ).empty() )
		iLongNoteEnd = ParseBase36Pair( Header( "LNOBJ" ).c_str() );
	if( !Header( "LNTYPE" ).empty() && Int( Header( "LNTYPE" ) ) != 1 )
		LoadWarning( sPath, "LNTYPE", "only type 1 (a long note from one object to the next) is read; \"%s\" is read as that.", Header( "LNTYPE" ).c_str() );

	for( int p = 0; p < 2; ++p )
	{
		for( int l = 0; l < NUM_LANES; ++l )
		{
			const int iTrack = LaneToTrack( p, l, bSevenKeys );
			std::vector<BMSNote> &aNotes = aLanes[p][l];
			if( iTrack == -1 || iTrack >= notes.GetNumTracks() )
				continue;
			std::stable_sort( aNotes.begin(), aNotes.end(), []( const BMSNote &a, const BMSNote &b ) { return a.iRow < b.iRow; } );
			auto Note = [&]( TapNote tn, int iValue ) {
				auto it = mapWavToKeysound.find( iValue );
				if( it != mapWavToKeysound.end() )
				{
					tn.bKeysound = true;
					tn.iKeysoundIndex = it->second;
				}
				return tn;
			};
			int iLongStart = -1, iLongValue = 0; // the open long note of the long channel
			int iLastTap = -1, iLastTapValue = 0; // the last plain note, which LNOBJ may turn into a hold
			for( const BMSNote &n : aNotes )
			{
				if( n.bLong )
				{
					if( iLongStart == -1 )
					{
						iLongStart = n.iRow;
						iLongValue = n.iValue;
					}
					else
					{
						if( n.iRow > iLongStart )
							notes.AddHoldNote( iTrack, iLongStart, n.iRow, Note( TAP_ORIGINAL_HOLD_HEAD, iLongValue ) );
						iLongStart = -1;
					}
				}
				else if( n.iValue == iLongNoteEnd && iLastTap != -1 && n.iRow > iLastTap )
				{
					notes.SetTapNote( iTrack, iLastTap, TAP_EMPTY );
					notes.AddHoldNote( iTrack, iLastTap, n.iRow, Note( TAP_ORIGINAL_HOLD_HEAD, iLastTapValue ) );
					iLastTap = -1;
				}
				else if( n.iValue != iLongNoteEnd )
				{
					notes.SetTapNote( iTrack, n.iRow, Note( TAP_ORIGINAL_TAP, n.iValue ) );
					iLastTap = n.iRow;
					iLastTapValue = n.iValue;
				}
			}
			// A long note that never ends keeps its step rather than losing the note.
			if( iLongStart != -1 )
			{
				LoadWarning( sPath, "channels", "a long note at beat %.3f never ends; kept as a note.", NoteRowToBeat( iLongStart ) );
				notes.SetTapNote( iTrack, iLongStart, Note( TAP_ORIGINAL_TAP, iLongValue ) );
			}
		}
	}
	for( const auto &b : aBackground )
		AddAutoKeysound( notes, b.first, b.second );
	if( notes.IsEmpty() )
	{
		LoadWarning( sPath, "channels", "no notes; the file holds no chart." );
		return false;
	}

	CStdString sMain, sSub;
	GetMainAndSubTitlesFromFullTitle( LegacyText::ToUtf8( Header( "TITLE" ) ), sMain, sSub );
	if( !Header( "SUBTITLE" ).empty() )
		sSub = LegacyText::ToUtf8( Header( "SUBTITLE" ) );
	if( bHeader )
	{
		out.m_sMainTitle = sMain;
		out.m_sSubTitle = sSub;
		out.m_sArtist = LegacyText::ToUtf8( Header( "ARTIST" ) );
		out.m_sGenre = LegacyText::ToUtf8( Header( "GENRE" ) );
		out.m_Timing = timing;
	}

	Steps *pSteps = new Steps;
	pSteps->m_StepsType = st;
	const int iDifficulty = Int( Header( "DIFFICULTY" ) );
	pSteps->SetDifficulty( iDifficulty >= 1 && iDifficulty <= 5 ? (Difficulty) (iDifficulty - 1) : DIFFICULTY_MEDIUM );
	int iMeter;
	if( ParseInt( Header( "PLAYLEVEL" ), iMeter ) )
		pSteps->SetMeter( iMeter );
	pSteps->SetDescription( sSub );
	pSteps->SetNoteData( notes );
	out.AddSteps( pSteps );
	return true;
}
