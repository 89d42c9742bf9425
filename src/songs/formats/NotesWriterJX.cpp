/*
 * Writes songs and charts as JX text, and saves finished text to disk for the DWI and GMD writers
 * too. GetJXText fills one JXText in a fixed order: the header, the cache tags if asked for, then
 * a GetNotesTag block for each chart that belongs in the file. Text must be escaped exactly once
 * on its way: Tag escapes a whole value, List escapes the fields and leaves the separators bare,
 * while EscapedTag and Line take text that is ready. GetEditText puts the same chart block behind
 * a tag naming the song.
 */
#include "core/global.h"
#include "songs/formats/NotesWriterJX.h"
#include "files/RageFileHelpers.h"
#include "songs/BackgroundChange.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "charts/NoteDataUtil.h"
#include "charts/NoteTypes.h"
#include "config/MsdFile.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "charts/Steps.h"

// Adds the list separators "," and "=" to the characters MsdFile::Escape handles by itself, so
// that text placed in a list field cannot split it.
CStdString NotesWriterJX::EscapeValue( const CStdString &sText )
{
	return MsdFile::Escape( sText, ",=" );
}

namespace
{
// A list value: each field escaped once, joined by the bare separators.
CStdString JoinList( const std::vector<std::vector<CStdString>> &aEntries )
{
	// Fields are escaped before joining, as the separators would otherwise be escaped with them:
	// the fields "4" and "a=b,c" give "4=a\=b\,c". No entries give an empty value, and the tag is
	// still written.
	std::vector<CStdString> asEntries;
	for( const std::vector<CStdString> &asFields : aEntries )
	{
		std::vector<CStdString> asEscaped;
		for( const CStdString &s : asFields )
			asEscaped.push_back( NotesWriterJX::EscapeValue( s ) );
		asEntries.push_back( JoinStrings( "=", asEscaped ) );
	}
	return JoinStrings( ",", asEntries );
}

CStdString ColorToString( const RageColor &c )
{
	// Joined by "^" because a colour is one field of a SPELLCARDS entry, where "," and "=" already
	// separate.
	return JoinStrings( "^", { FloatToShortestString( c.r ), FloatToShortestString( c.g ), FloatToShortestString( c.b ), FloatToShortestString( c.a ) } );
}

std::vector<CStdString> BackgroundChangeFields( const BackgroundChange &c )
{
	// Fields are known by position, so only empty ones at the end may go, and the first three stay
	// even when empty. A change with a second file but no transition or effect keeps six fields,
	// two of them empty.
	std::vector<CStdString> as = {
		FloatToShortestString( c.m_fStartBeat ), c.m_def.m_sFile1, FloatToShortestString( c.m_fRate ), c.m_sTransition,
		c.m_def.m_sEffect, c.m_def.m_sFile2, c.m_def.m_sColor1, c.m_def.m_sColor2 };
	// The common one-file change stays short.
	while( as.size() > 3 && as.back().empty() )
		as.pop_back();
	return as;
}

class JXText
{
public:
	// Takes raw text; a value escaped beforehand belongs in EscapedTag, or it would be escaped
	// twice.
	void Tag( const CStdString &sTag, const CStdString &sValue )
	{
		EscapedTag( sTag, NotesWriterJX::EscapeValue( sValue ) );
	}
	void List( const CStdString &szTag, const std::vector<std::vector<CStdString>> &aEntries )
	{
		EscapedTag( szTag, JoinList( aEntries ) );
	}
	void EscapedTag( const CStdString &sTag, const CStdString &sEscaped )
	{
		// Joined, not formatted: a value may hold a NUL.
		m_sText += "#" + sTag + ":" + sEscaped + ";\n";
	}
	// Adds the text as it stands, for lines whose ":" separates parameters and has to stay bare.
	void Line( const CStdString &s ) { m_sText += s + "\n"; }
	void Changes( const char *szTag, const std::vector<BackgroundChange> &v )
	{
		std::vector<std::vector<CStdString>> aEntries;
		for( const BackgroundChange &c : v )
			aEntries.push_back( BackgroundChangeFields( c ) );
		List( szTag, aEntries );
	}
	CStdString m_sText;
};

void WriteHeader( JXText &out, const Song &song )
{
	out.Tag( "TITLE", song.m_sMainTitle );
	out.Tag( "SUBTITLE", song.m_sSubTitle );
	out.Tag( "ARTIST", song.m_sArtist );
	out.Tag( "TITLETRANSLIT", song.m_sMainTitleTranslit );
	out.Tag( "SUBTITLETRANSLIT", song.m_sSubTitleTranslit );
	out.Tag( "ARTISTTRANSLIT", song.m_sArtistTranslit );
	out.Tag( "GENRE", song.m_sGenre );
	out.Tag( "CREDIT", song.m_sCredit );
	out.Tag( "MUSIC", song.m_sMusicFile );
	out.Tag( "SAMPLESTART", FloatToShortestString( song.m_fMusicSampleStartSeconds ) );
	out.Tag( "SAMPLELENGTH", FloatToShortestString( song.m_fMusicSampleLengthSeconds ) );
	// A range is two parameters, 120 to 240 giving "#DISPLAYBPM:120:240;", which is why it goes
	// through Line: Tag would escape the ":" between them. The actual tempo writes no tag.
	switch( song.m_DisplayBpmKind )
	{
	case DISPLAY_BPM_ACTUAL:
		break;
	case DISPLAY_BPM_SPECIFIED:
		if( song.m_fSpecifiedBpmMin == song.m_fSpecifiedBpmMax )
			out.Line( "#DISPLAYBPM:" + FloatToShortestString( song.m_fSpecifiedBpmMin ) + ";" );
		else
			out.Line( "#DISPLAYBPM:" + FloatToShortestString( song.m_fSpecifiedBpmMin ) + ":" + FloatToShortestString( song.m_fSpecifiedBpmMax ) + ";" );
		break;
	case DISPLAY_BPM_RANDOM:
		out.Line( "#DISPLAYBPM:*;" );
		break;
	}
	out.Tag( "VRNXVERSION", ssprintf( "%d", song.m_iRequiredVersionDate ) );

	// Shared by the lists below and cleared before each reuse, or a list would begin with the
	// entries of the one before.
	std::vector<std::vector<CStdString>> aEntries;
	for( const SongLabel &l : song.m_Labels )
		aEntries.push_back( { FloatToShortestString( l.m_fBeat ), l.m_sName, l.m_bIsSong ? "1" : "0" } );
	out.List( "LABELS", aEntries );
	aEntries.clear();
	for( const SpellCard &c : song.m_SpellCards )
		aEntries.push_back( { FloatToShortestString( c.m_fStartBeat ), FloatToShortestString( c.m_fEndBeat ), c.m_sName,
			ssprintf( "%d", c.m_iDifficulty ), ColorToString( c.m_Color ) } );
	out.List( "SPELLCARDS", aEntries );

	out.Tag( "BANNER", song.m_sBannerFile );
	out.Tag( "LYRICSPATH", song.m_sLyricsFile );
	out.Tag( "BACKGROUND", song.m_sBackgroundFile );
	out.Tag( "CDTITLE", song.m_sCDTitleFile );
	// Each attack adds three parameters, such as "TIME=10:LEN=5:MODS=drunk". Their ":" and "=" are
	// syntax, so only the modifier text is escaped and the line is not passed through Tag.
	std::vector<CStdString> asAttacks;
	for( const Attack &a : song.m_Attacks )
		asAttacks.push_back( "TIME=" + FloatToShortestString( a.fStartSecond ) + ":LEN=" + FloatToShortestString( a.fSecsRemaining ) + ":MODS=" +
			NotesWriterJX::EscapeValue( a.sModifiers ) );
	out.Line( "#ATTACKS:" + JoinStrings( ":", asAttacks ) + ";" );
	out.Tag( "CHARACTER", song.m_sCharacter );
	out.Tag( "UNLOCK", song.m_sUnlockMethod );
	// The number in the tag is the Difficulty value itself, so reordering that enum would change
	// what the tags of saved files mean.
	for( int d = 0; d < NUM_DIFFICULTIES; ++d )
		out.Tag( ssprintf( "UNLOCKSTEPS%d", d ), song.m_sStepsUnlockMethod[d] );
	out.Tag( "HASGMD", song.m_bHasGmd ? "1" : "0" );
	out.Tag( "SELECTABLE", SongSelectionModeToString( song.m_SelectionMode ) );

	out.Tag( "OFFSET", FloatToShortestString( song.m_Timing.m_fBeat0OffsetInSeconds ) );
	// Segments hold rows while the file holds beats, so each start is converted. The first tempo
	// is listed with its beat like the others, and stops stay in seconds.
	aEntries.clear();
	for( const BPMSegment &seg : song.m_Timing.m_BPMSegments )
		aEntries.push_back( { FloatToShortestString( NoteRowToBeat( seg.m_iStartRow ) ), FloatToShortestString( seg.GetBPM() ) } );
	out.List( "BPMS", aEntries );
	aEntries.clear();
	for( const StopSegment &seg : song.m_Timing.m_StopSegments )
		aEntries.push_back( { FloatToShortestString( NoteRowToBeat( seg.m_iStartRow ) ), FloatToShortestString( seg.m_fStopSeconds ) } );
	out.List( "STOPS", aEntries );

	out.Changes( "BGCHANGES", song.GetBackgroundChanges( BACKGROUND_LAYER_1 ) );
	out.Changes( "BGCHANGES2", song.GetBackgroundChanges( BACKGROUND_LAYER_2 ) );
	out.Changes( "FGCHANGES", song.GetForegroundChanges() );
	out.Changes( "BETTERBGCHANGES", song.GetBetterBackgroundChanges() );
	// One field per entry, in the order of the song's list. List escapes the names, so one with a
	// "," remains a single entry.
	aEntries.clear();
	for( const CStdString &sFile : song.m_vsKeysoundFile )
		aEntries.push_back( { sFile } );
	out.List( "KEYSOUNDS", aEntries );
}

// These go out only when the cache is saved, and JXLoader applies such tags only when reading it.
// The song file name is free text and needs Tag; the numbers and flags hold nothing to escape.
void WriteCacheTags( JXText &out, const Song &song )
{
	out.Line( "// cache tags:" );
	out.Line( "#FIRSTBEAT:" + FloatToShortestString( song.m_fFirstBeat ) + ";" );
	out.Line( "#LASTBEAT:" + FloatToShortestString( song.m_fLastBeat ) + ";" );
	out.Tag( "SONGFILENAME", song.m_sSongFileName );
	out.Line( ssprintf( "#HASMUSIC:%i;", song.m_bHasMusic ? 1 : 0 ) );
	out.Line( ssprintf( "#HASBANNER:%i;", song.m_bHasBanner ? 1 : 0 ) );
	out.Line( "#MUSICLENGTH:" + FloatToShortestString( song.m_fMusicLengthSeconds ) + ";" );
	out.Line( "// end cache tags" );
}
}

CStdString NotesWriterJX::GetNotesTag( const Steps &steps )
{
	// The parameters are told apart by position: type, description, difficulty, meter, radar
	// values and, as number 6, the note text. Adding or moving one here would break the reader.
	// The description is free text, so a ":" or ";" in it has to be escaped or it would shift the
	// rest.
	const CStdString sType = GameManager::StepsTypeToString( steps.m_StepsType );
	// The comment names no free text: a line break in it would end the comment.
	CStdString s = ssprintf( "//---------------%s - %s----------------\n", sType.c_str(), DifficultyToString( steps.GetDifficulty() ).c_str() );
	s += "#NOTES:\n";
	s += ssprintf( "     %s:\n", sType.c_str() );
	s += "     " + EscapeValue( steps.GetDescription() ) + ":\n";
	s += ssprintf( "     %s:\n", DifficultyToString( steps.GetDifficulty() ).c_str() );
	s += ssprintf( "     %d:\n", steps.GetMeter() );
	s += ssprintf( "     %s:\n", steps.GetRadarValues().ToString().c_str() );
	// The text the chart holds, as read: its hash finds it again in the
	// cache file, and a text composed afresh (measures trimmed, rows
	// merged) would hash differently. Its "," between measures is syntax,
	// and its attack text sits in braces, so only the tokenizer's own
	// characters are escaped.
	s += MsdFile::Escape( steps.GetNoteText() );
	s += ";\n";
	return s;
}

CStdString NotesWriterJX::GetJXText( const Song &song, bool bSavingCache )
{
	JXText out;
	WriteHeader( out, song );
	if( bSavingCache )
		WriteCacheTags( out, song );
	// Generated charts are made again at every load; profile charts belong
	// to their profiles.
	for( const Steps *pSteps : song.GetAllSteps() )
	{
		if( pSteps->IsAutogen() || pSteps->GetLoadedFromProfileSlot() != PROFILE_SLOT_INVALID )
			continue;
		out.Line( "" );
		// Appended without Line, as the block already ends with its own line break.
		out.m_sText += GetNotesTag( *pSteps );
	}
	return out.m_sText;
}

CStdString NotesWriterJX::GetEditText( const Song &song, const Steps &steps )
{
	// The song is named by its group and the last part of its directory, the "<group>/<song
	// folder>" that JXLoader::LoadEdit looks up. An empty directory leaves the folder name empty.
	// Unlike GetJXText, this leaves out no kind of chart; the caller chooses which one to write.
	std::vector<CStdString> asParts;
	SplitString( song.m_sSongDir, "/", asParts );
	const CStdString sFolder = asParts.empty() ? CStdString() : asParts.back();
	CStdString s = "#SONG:" + EscapeValue( song.m_sGroupName + "/" + sFolder ) + ";\n";
	return s + GetNotesTag( steps );
}

bool NotesWriterJX::WriteEditFile( const CStdString &sPath, const Song &song, const Steps &steps )
{
	return WriteFileSafely( sPath, GetEditText( song, steps ) );
}

bool NotesWriterJX::WriteFileSafely( const CStdString &sPath, const CStdString &sText )
{
	CStdString sError;
	bool bOpenFailed;
	// The "::" is needed: inside the class the plain name finds this member, which hides the
	// global function that does the writing.
	if( ::WriteFileSafely( sPath, sText, sError, &bOpenFailed ) )
		return true;
	// Without a log the warning is dropped, but the caller still gets false.
	if( LOG )
	{
		if( bOpenFailed )
			LOG->Warn( "Error opening song file '%s' for writing: %s", sPath.c_str(), sError.c_str() );
		else
			LOG->Warn( "Error writing song file '%s': %s", sPath.c_str(), sError.c_str() );
	}
	return false;
}

bool NotesWriterJX::Write( const CStdString &sPath, const Song &song, bool bSavingCache )
{
	return WriteFileSafely( sPath, GetJXText( song, bSavingCache ) );
}
