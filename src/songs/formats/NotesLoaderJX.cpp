/*
 * Reads JX text into a Song: header values, timing and charts, and also player edits that add one
 * chart to a song already loaded. MsdFile tokenises the text with its escapes kept, and
 * LoadFromMsd then sends each value to the chart reader, the timing reader or HeaderReader, in
 * that order. A malformed value is generally warned about and dropped while the rest of the file
 * is still read. bFromCache travels through the calls to admit tags that only the cache may set.
 * TidyUpData works on a song whose background changes and last beat are already in place.
 */
#include "core/global.h"
#include "songs/formats/NotesLoaderJX.h"
#include "songs/BackgroundChange.h"
#include "charts/GameManager.h"
#include "charts/NoteDataUtil.h"
#include "charts/NoteTypes.h"
#include "files/RageFileManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "charts/Steps.h"
#include "charts/TimingData.h"
#include <algorithm>
#include <cmath>
#include <unordered_map>

static NotesLoader *CreateJXLoader() { return new JXLoader; }
// Tried first: a folder with a JX file is read through it.
static NotesLoader::Registration g_RegisterJX( 0, CreateJXLoader );

void JXLoader::GetApplicableFiles( const CStdString &sDir, std::vector<CStdString> &asOut )
{
	GetDirListing( sDir + "*.jx", asOut, false, true );
}

bool JXLoader::LoadFromDir( const CStdString &sDir, Song &out )
{
	std::vector<CStdString> asFiles;
	GetApplicableFiles( sDir, asFiles );
	CStdString sFile;
	if( !GetOnlyFile( sDir, asFiles, sFile ) )
		return false;
	return LoadFromJXFile( sFile, out, false );
}

// Returns false only when the file can't be read; bad values inside it give warnings and the
// result is still true. bFromCache admits tags such as FIRSTBEAT and HASMUSIC and skips the check
// for malformed rows.
bool JXLoader::LoadFromJXFile( const CStdString &sPath, Song &out, bool bFromCache )
{
	MsdFile msd;
	if( !msd.ReadFile( sPath, MsdFile::ESCAPES_KEPT ) )
	{
		if( LOG )
			LOG->Warn( "Song file '%s' couldn't be opened: %s", sPath.c_str(), msd.GetError().c_str() );
		return false;
	}
	// Moving msd selects the overload that may take the note texts out of it instead of copying
	// them, so msd must not be read after this call.
	LoadFromMsd( std::move( msd ), sPath, out, bFromCache );
	return true;
}

// Values come tokenised with their escapes kept: a list is split at its
// unescaped "," and "=" first, then each field is unescaped; any other
// parameter is unescaped whole.
namespace
{
// Parameter i, unescaped, without the blanks around it.
CStdString TextParam( const MsdFile::Value &v, size_t i )
{
	// A parameter that is absent reads as empty text, so callers need no size check of their own.
	CStdString s = i < v.size() ? MsdFile::Unescape( v[i] ) : CStdString();
	s.Trim();
	return s;
}

// All parameters after the tag as one text: an unescaped ":" in a title or
// a path is part of it.
CStdString TextValue( const MsdFile::Value &v )
{
	if( v.size() <= 2 )
		return TextParam( v, 1 );
	// The parts are joined before unescaping, so the colons that split them come back: the
	// parameters "A" and "B" give "A:B". Blanks are trimmed only at the two ends of the whole
	// text.
	CStdString s = v.size() > 1 ? MsdFile::Unescape( JoinStrings( ":", std::vector<CStdString>( v.begin() + 1, v.end() ) ) ) : CStdString();
	s.Trim();
	return s;
}

// The fields of each entry of a list value: entries split at ",", fields at "=".
std::vector<std::vector<CStdString>> SplitList( const CStdString &sValue )
{
	std::vector<CStdString> asEntries;
	// The escapes stay in at this step, or the split at "=" below could no longer tell an escaped
	// "=" from a separator.
	NotesLoader::SplitEscaped( sValue, ',', asEntries, false );
	std::vector<std::vector<CStdString>> aOut;
	for( const CStdString &sEntry : asEntries )
	{
		std::vector<CStdString> asFields;
		NotesLoader::SplitEscaped( sEntry, '=', asFields, true );
		for( CStdString &s : asFields )
			s.Trim();
		// A trailing "," or an empty entry carries nothing.
		if( asFields.size() == 1 && asFields[0].empty() )
			continue;
		aOut.push_back( asFields );
	}
	return aOut;
}

CStdString Field( const std::vector<CStdString> &asFields, size_t i )
{
	return i < asFields.size() ? asFields[i] : CStdString();
}

// A beat that maps to a row the chart can hold.
bool ParseBeat( const CStdString &s, float &fBeat )
{
	// The upper bound keeps the later BeatToNoteRow within the rows a chart can hold. A NaN would
	// fail the comparisons too, so it can't become a row.
	return NotesLoader::ParseFloat( s, fBeat ) && fBeat >= 0 && fBeat * ROWS_PER_BEAT < MAX_NOTE_ROW;
}

// Takes three or four numbers joined by "^", since "," and "=" already separate the list around
// it. "1^0.5^0" gets alpha 1 from the default in f. The output is written only when each part has
// parsed.
bool ParseColor( const CStdString &s, RageColor &out )
{
	std::vector<CStdString> as;
	SplitString( s, "^", as, false );
	if( as.size() != 3 && as.size() != 4 )
		return false;
	float f[4] = { 0, 0, 0, 1 };
	for( size_t i = 0; i < as.size(); ++i )
		if( !NotesLoader::ParseFloat( as[i], f[i] ) )
			return false;
	out = RageColor( f[0], f[1], f[2], f[3] );
	return true;
}

// Only the beat, which is required, and a rate that is not a number make the entry fail. Other
// fields may be left off the end: "8=movie.avi" starts at beat 8 with rate 1 and empty effect,
// transition and colors.
bool ParseBackgroundChange( const std::vector<CStdString> &asFields, BackgroundChange &out )
{
	if( !NotesLoader::ParseFloat( Field( asFields, 0 ), out.m_fStartBeat ) )
		return false;
	out.m_def.m_sFile1 = Field( asFields, 1 );
	const CStdString sRate = Field( asFields, 2 );
	out.m_fRate = 1.0f;
	if( !sRate.empty() && !NotesLoader::ParseFloat( sRate, out.m_fRate ) )
		return false;
	out.m_sTransition = Field( asFields, 3 );
	out.m_def.m_sEffect = Field( asFields, 4 );
	out.m_def.m_sFile2 = Field( asFields, 5 );
	out.m_def.m_sColor1 = Field( asFields, 6 );
	out.m_def.m_sColor2 = Field( asFields, 7 );
	return true;
}

bool ParseBool( const CStdString &s, bool &b )
{
	int i;
	if( !NotesLoader::ParseInt( s, i ) )
		return false;
	// Any integer other than 0 counts as true, and text such as "yes" is invalid rather than
	// false.
	b = i != 0;
	return true;
}

// The header's tags, found by one look-up: every value of a file is looked
// up, and most are not the first tag a chain of comparisons would try.
enum HeaderTag
{
	// The values from here to TAG_MUSICBYTES are the indexes into NAMES in FindHeaderTag, so a new
	// tag must go at the same position in both lists.
	TAG_SAMPLESTART,
	TAG_SAMPLELENGTH,
	TAG_DISPLAYBPM,
	TAG_VRNXVERSION,
	TAG_LABELS,
	TAG_SPELLCARDS,
	TAG_ATTACKS,
	TAG_HASGMD,
	TAG_SELECTABLE,
	TAG_BGCHANGES,
	TAG_BGCHANGES2,
	TAG_FGCHANGES,
	TAG_BETTERBGCHANGES,
	TAG_KEYSOUNDS,
	TAG_FIRSTBEAT,
	TAG_LASTBEAT,
	TAG_SONGFILENAME,
	TAG_HASMUSIC,
	TAG_HASBANNER,
	TAG_MUSICLENGTH,
	TAG_MUSICBYTES,
	TAG_FIRST_TEXT // then the text tags, in the order of TEXT_TAGS
};
// Each entry pairs a tag with the Song member that receives its text. A further plain text tag
// needs only an entry here, because its HeaderTag is TAG_FIRST_TEXT plus its index.
const std::pair<const char *, CStdString Song::*> TEXT_TAGS[] = {
	{ "TITLE", &Song::m_sMainTitle }, { "SUBTITLE", &Song::m_sSubTitle }, { "ARTIST", &Song::m_sArtist },
	{ "TITLETRANSLIT", &Song::m_sMainTitleTranslit }, { "SUBTITLETRANSLIT", &Song::m_sSubTitleTranslit },
	{ "ARTISTTRANSLIT", &Song::m_sArtistTranslit }, { "GENRE", &Song::m_sGenre }, { "CREDIT", &Song::m_sCredit },
	{ "MUSIC", &Song::m_sMusicFile }, { "BANNER", &Song::m_sBannerFile }, { "LYRICSPATH", &Song::m_sLyricsFile },
	{ "BACKGROUND", &Song::m_sBackgroundFile }, { "CDTITLE", &Song::m_sCDTitleFile },
	{ "CHARACTER", &Song::m_sCharacter }, { "UNLOCK", &Song::m_sUnlockMethod },
};

// The tag's HeaderTag; -1 for none.
int FindHeaderTag( const CStdString &sTag )
{
	// Built once, on the first call, and only read afterwards. The look-up is case-sensitive and
	// relies on TagName having put the tag in capitals.
	static const std::unordered_map<std::string, int> tags = [] {
		static const char *const NAMES[] = { "SAMPLESTART", "SAMPLELENGTH", "DISPLAYBPM", "VRNXVERSION", "LABELS", "SPELLCARDS", "ATTACKS", "HASGMD", "SELECTABLE", "BGCHANGES", "BGCHANGES2", "FGCHANGES", "BETTERBGCHANGES", "KEYSOUNDS", "FIRSTBEAT", "LASTBEAT", "SONGFILENAME", "HASMUSIC", "HASBANNER", "MUSICLENGTH", "MUSICBYTES" };
		std::unordered_map<std::string, int> m;
		for( int i = 0; i < (int) ARRAYLEN( NAMES ); ++i )
			m.emplace( NAMES[i], i );
		for( int i = 0; i < (int) ARRAYLEN( TEXT_TAGS ); ++i )
			m.emplace( TEXT_TAGS[i].first, TAG_FIRST_TEXT + i );
		return m;
	}();
	const auto it = tags.find( sTag );
	return it == tags.end() ? -1 : it->second;
}

// One header value; false when the tag is not a header tag.
class HeaderReader
{
public:
	HeaderReader( const CStdString &sPath, Song &out, bool bFromCache ): m_sPath( sPath ), m_Song( out ), m_bFromCache( bFromCache ) { }
	bool Read( const CStdString &sTag, const MsdFile::Value &v );

private:
	void Bad( const CStdString &sTag, const CStdString &sValue )
	{
		NotesLoader::LoadWarning( m_sPath, sTag, "invalid value \"%s\"; ignored.", sValue.c_str() );
	}
	void ReadFloat( const CStdString &sTag, const CStdString &sValue, float &f )
	{
		if( !NotesLoader::ParseFloat( sValue, f ) )
			Bad( sTag, sValue );
	}
	void ReadBool( const CStdString &sTag, const CStdString &sValue, bool &b )
	{
		if( !ParseBool( sValue, b ) )
			Bad( sTag, sValue );
	}
	// iList selects the destination: 0 and 1 are the two background layers, 2 the foreground, and
	// 3 the better background changes.
	void ReadBackgroundChanges( const CStdString &sTag, const CStdString &sValue, int iList );
	void ReadAttacks( const MsdFile::Value &v );

	CStdString m_sPath;
	Song &m_Song;
	bool m_bFromCache;
};

void HeaderReader::ReadBackgroundChanges( const CStdString &sTag, const CStdString &sValue, int iList )
{
	for( const std::vector<CStdString> &asFields : SplitList( sValue ) )
	{
		BackgroundChange change;
		if( !ParseBackgroundChange( asFields, change ) )
		{
			// The fields are joined again for the warning, so it shows the one bad entry and not
			// the whole list. The other entries are still added.
			Bad( sTag, JoinStrings( "=", asFields ) );
			continue;
		}
		switch( iList )
		{
		case 0: m_Song.AddBackgroundChange( BACKGROUND_LAYER_1, change ); break;
		case 1: m_Song.AddBackgroundChange( BACKGROUND_LAYER_2, change ); break;
		case 2: m_Song.AddForegroundChange( change ); break;
		default: m_Song.AddBetterBackgroundChange( change ); break;
		}
	}
}

// "TIME=s", then "LEN=s" or "END=s", then "MODS=text", for each attack.
void HeaderReader::ReadAttacks( const MsdFile::Value &v )
{
	// bOpen is true from a valid TIME until Finish closes that attack. LEN, END and MODS are
	// accepted only in between, so one that comes before the first TIME is reported as bad.
	bool bOpen = false;
	Attack attack;
	// Stores the attack being built, or warns when it has no modifiers. It runs at the next TIME
	// and once more after the loop, because nothing in the text marks the end of an attack.
	auto Finish = [&]()
	{
		if( !bOpen )
			return;
		if( attack.sModifiers.empty() )
			NotesLoader::LoadWarning( m_sPath, "ATTACKS", "an attack at %.3f s without MODS; ignored.", attack.fStartSecond );
		else
			m_Song.m_Attacks.push_back( attack );
		bOpen = false;
	};
	for( size_t i = 1; i < v.size(); ++i )
	{
		// The key and value are separated at the first unescaped "=" and unescaped afterwards, so
		// the modifier text may itself contain "=". Without one, the whole parameter is the key
		// and the value is empty.
		const size_t iEquals = NotesLoader::FindUnescaped( v[i], '=' );
		CStdString sKey = MsdFile::Unescape( v[i].substr( 0, iEquals ) );
		CStdString sValue = iEquals == CStdString::npos ? CStdString() : MsdFile::Unescape( v[i].substr( iEquals + 1 ) );
		sKey.Trim();
		sKey.MakeUpper();
		sValue.Trim();
		// An empty parameter, such as a trailing ":" leaves behind, is passed over without a
		// warning.
		if( sKey.empty() && sValue.empty() )
			continue;
		float f = 0;
		const bool bNumber = NotesLoader::ParseFloat( sValue, f );
		if( sKey == "TIME" && bNumber )
		{
			Finish();
			// Starting from a fresh Attack keeps the length and modifiers of the previous one from
			// carrying over.
			attack = Attack();
			attack.fStartSecond = f;
			bOpen = true;
		}
		else if( sKey == "LEN" && bNumber && bOpen )
			attack.fSecsRemaining = f;
		else if( sKey == "END" && bNumber && bOpen )
			attack.fSecsRemaining = f - attack.fStartSecond;
		else if( sKey == "MODS" && bOpen )
			attack.sModifiers = sValue;
		else
			Bad( "ATTACKS", MsdFile::Unescape( v[i] ) );
	}
	Finish();
}

// True means that the tag was recognised, even if its value was bad and has been warned about.
// False lets the caller log the tag as unexpected.
bool HeaderReader::Read( const CStdString &sTag, const MsdFile::Value &v )
{
	Song &s = m_Song;
	const int iTag = FindHeaderTag( sTag );
	if( iTag >= TAG_FIRST_TEXT )
	{
		s.*TEXT_TAGS[iTag - TAG_FIRST_TEXT].second = TextValue( v );
		return true;
	}
	// "UNLOCKSTEPS<d>", d one decimal digit as printed; checked without
	// printing each name, since every other tag passes here too.
	static const CStdString UNLOCKSTEPS = "UNLOCKSTEPS";
	if( sTag.size() == UNLOCKSTEPS.size() + 1 && BeginsWith( sTag, UNLOCKSTEPS ) )
	{
		// "UNLOCKSTEPS3" sets entry 3. A last character that is not a digit, or a digit outside
		// the difficulties, falls through and ends as an unknown tag.
		const int d = sTag.back() - '0';
		if( d >= 0 && d < NUM_DIFFICULTIES )
		{
			s.m_sStepsUnlockMethod[d] = TextValue( v );
			return true;
		}
	}
	if( iTag < 0 )
		return false;

	const CStdString sValue = TextParam( v, 1 );
	// List values are passed on with their escapes, because SplitList and SplitEscaped need them
	// to find the real separators. sValue is already unescaped and serves for single values only.
	const CStdString sList = v.size() > 1 ? v[1] : CStdString();
	if( iTag == TAG_SAMPLESTART )
		ReadFloat( sTag, sValue, s.m_fMusicSampleStartSeconds );
	else if( iTag == TAG_SAMPLELENGTH )
		ReadFloat( sTag, sValue, s.m_fMusicSampleLengthSeconds );
	else if( iTag == TAG_DISPLAYBPM )
	{
		// "*" means a random display. "120:240" gives the range 120 to 240, and "150" alone gives
		// 150 for both ends, in which case fMax is never read.
		const CStdString sMax = TextParam( v, 2 );
		float fMin, fMax;
		if( sValue == "*" )
			s.m_DisplayBpmKind = DISPLAY_BPM_RANDOM;
		else if( NotesLoader::ParseFloat( sValue, fMin ) && (sMax.empty() || NotesLoader::ParseFloat( sMax, fMax )) )
		{
			s.m_DisplayBpmKind = DISPLAY_BPM_SPECIFIED;
			s.m_fSpecifiedBpmMin = fMin;
			s.m_fSpecifiedBpmMax = sMax.empty() ? fMin : fMax;
		}
		else
			Bad( sTag, sMax.empty() ? sValue : sValue + ":" + sMax );
	}
	else if( iTag == TAG_VRNXVERSION )
	{
		if( !NotesLoader::ParseInt( sValue, s.m_iRequiredVersionDate ) )
			Bad( sTag, sValue );
	}
	else if( iTag == TAG_LABELS )
	{
		for( const std::vector<CStdString> &asFields : SplitList( sList ) )
		{
			// An entry is beat, name and an optional flag. When the flag is missing or empty,
			// m_bIsSong keeps the value a new SongLabel has.
			SongLabel label;
			label.m_sName = Field( asFields, 1 );
			const CStdString sIsSong = Field( asFields, 2 );
			if( !NotesLoader::ParseFloat( Field( asFields, 0 ), label.m_fBeat ) ||
				(!sIsSong.empty() && !ParseBool( sIsSong, label.m_bIsSong )) )
			{
				Bad( sTag, JoinStrings( "=", asFields ) );
				continue;
			}
			s.m_Labels.push_back( label );
		}
	}
	else if( iTag == TAG_SPELLCARDS )
	{
		for( const std::vector<CStdString> &asFields : SplitList( sList ) )
		{
			// The fields are start beat, end beat, name, difficulty and color. All but the name
			// must parse, or the whole card is dropped.
			SpellCard card;
			card.m_sName = Field( asFields, 2 );
			if( !NotesLoader::ParseFloat( Field( asFields, 0 ), card.m_fStartBeat ) ||
				!NotesLoader::ParseFloat( Field( asFields, 1 ), card.m_fEndBeat ) ||
				!NotesLoader::ParseInt( Field( asFields, 3 ), card.m_iDifficulty ) ||
				!ParseColor( Field( asFields, 4 ), card.m_Color ) )
			{
				Bad( sTag, JoinStrings( "=", asFields ) );
				continue;
			}
			s.m_SpellCards.push_back( card );
		}
	}
	else if( iTag == TAG_ATTACKS )
		ReadAttacks( v );
	else if( iTag == TAG_HASGMD )
		ReadBool( sTag, sValue, s.m_bHasGmd );
	else if( iTag == TAG_SELECTABLE )
	{
		const SongSelectionMode ssm = StringToSongSelectionMode( sValue );
		if( ssm == SongSelectionMode_INVALID )
			Bad( sTag, sValue );
		else
			s.m_SelectionMode = ssm;
	}
	else if( iTag == TAG_BGCHANGES )
		ReadBackgroundChanges( sTag, sList, 0 );
	else if( iTag == TAG_BGCHANGES2 )
		ReadBackgroundChanges( sTag, sList, 1 );
	else if( iTag == TAG_FGCHANGES )
		ReadBackgroundChanges( sTag, sList, 2 );
	else if( iTag == TAG_BETTERBGCHANGES )
		ReadBackgroundChanges( sTag, sList, 3 );
	else if( iTag == TAG_KEYSOUNDS )
	{
		std::vector<CStdString> asFiles;
		NotesLoader::SplitEscaped( sList, ',', asFiles, true );
		for( CStdString &sFile : asFiles )
		{
			sFile.Trim();
			if( !sFile.empty() )
				s.m_vsKeysoundFile.push_back( sFile );
		}
	}
	// The cache's own tags: what loading worked out, so a cached song needs
	// no look at its folder.
	else if( iTag == TAG_FIRSTBEAT )
	{
		if( m_bFromCache )
			ReadFloat( sTag, sValue, s.m_fFirstBeat );
	}
	else if( iTag == TAG_LASTBEAT )
	{
		if( !m_bFromCache && LOG )
			LOG->Trace( "Ignored #LASTBEAT (cache only)" );
		ReadFloat( sTag, sValue, s.m_fLastBeat );
	}
	else if( iTag == TAG_SONGFILENAME )
	{
		if( m_bFromCache )
			s.m_sSongFileName = TextValue( v );
	}
	else if( iTag == TAG_HASMUSIC )
	{
		if( m_bFromCache )
			ReadBool( sTag, sValue, s.m_bHasMusic );
	}
	else if( iTag == TAG_HASBANNER )
	{
		if( m_bFromCache )
			ReadBool( sTag, sValue, s.m_bHasBanner );
	}
	else if( iTag == TAG_MUSICLENGTH )
	{
		if( m_bFromCache )
			ReadFloat( sTag, sValue, s.m_fMusicLengthSeconds );
	}
	else if( iTag == TAG_MUSICBYTES )
		; // written by older caches; nothing uses it
	else
		return false;
	return true;
}

// The tag's name in capitals, without the blanks around it.
CStdString TagName( const MsdFile::Value &v )
{
	CStdString sTag = v.empty() ? CStdString() : v[0];
	sTag.Trim();
	sTag.MakeUpper();
	return sTag;
}

// True means that the tag belongs to the timing, whether or not its value was valid, so the caller
// does not offer it to the header reader as well.
bool LoadTimingTagNamed( const CStdString &sTag, const MsdFile::Value &v, const CStdString &sPath, TimingData &out )
{
	if( sTag == "OFFSET" )
	{
		const CStdString sValue = TextParam( v, 1 );
		if( !NotesLoader::ParseFloat( sValue, out.m_fBeat0OffsetInSeconds ) )
			NotesLoader::LoadWarning( sPath, sTag, "invalid value \"%s\"; ignored.", sValue.c_str() );
		return true;
	}
	if( sTag != "BPMS" && sTag != "STOPS" )
		return false;

	const bool bBPMs = sTag == "BPMS";
	std::vector<BPMSegment> aBPMs;
	std::vector<StopSegment> aStops;
	for( const std::vector<CStdString> &asFields : SplitList( v.size() > 1 ? v[1] : CStdString() ) )
	{
		float fBeat, fValue;
		// An entry must have exactly two fields, so "4=120=1" is refused rather than cut short.
		if( asFields.size() != 2 || !ParseBeat( asFields[0], fBeat ) || !NotesLoader::ParseFloat( asFields[1], fValue ) )
		{
			NotesLoader::LoadWarning( sPath, sTag, "invalid entry \"%s\"; ignored.", JoinStrings( "=", asFields ).c_str() );
			continue;
		}
		if( !bBPMs )
		{
			aStops.push_back( StopSegment( BeatToNoteRow( fBeat ), fValue ) );
			continue;
		}
		// A tempo of 0 would make a beat last forever, so no time could be worked out past it.
		// Negative tempos are let through here.
		if( fValue == 0 )
		{
			NotesLoader::LoadWarning( sPath, sTag, "tempo 0 at beat %.3f; ignored.", fBeat );
			continue;
		}
		aBPMs.push_back( BPMSegment( BeatToNoteRow( fBeat ), fValue ) );
	}
	// The first tempo holds from beat 0 on.
	if( !aBPMs.empty() && out.m_BPMSegments.empty() )
	{
		// The entry with the lowest row is searched for because the list need not be in order.
		// "8=140,4=120" makes 120 start at row 0 and leaves 140 at beat 8. Once the timing has
		// segments, a later BPMS value is added with its rows unchanged.
		auto itFirst = std::min_element( aBPMs.begin(), aBPMs.end(),
			[]( const BPMSegment &a, const BPMSegment &b ) { return a.m_iStartRow < b.m_iStartRow; } );
		itFirst->m_iStartRow = 0;
	}
	out.AddBPMSegments( aBPMs );
	out.AddStopSegments( aStops );
	return true;
}
}

bool JXLoader::LoadTimingTag( const MsdFile::Value &v, const CStdString &sPath, TimingData &out )
{
	// The return value tells whether the tag was OFFSET, BPMS or STOPS; only these three are
	// handled.
	return LoadTimingTagNamed( TagName( v ), v, sPath, out );
}

bool JXLoader::LoadTimingFromFile( const CStdString &sPath, TimingData &out )
{
	MsdFile msd;
	if( !msd.ReadFile( sPath, MsdFile::ESCAPES_KEPT ) )
	{
		if( LOG )
			LOG->Warn( "Couldn't load %s, \"%s\"", sPath.c_str(), msd.GetError().c_str() );
		return false;
	}
	// The old timing is cleared only after the file has been read, so a failed read leaves it as
	// it was. Values other than timing tags are passed over silently below.
	out = TimingData();
	out.m_sFile = sPath;
	for( unsigned i = 0; i < msd.GetNumValues(); ++i )
		LoadTimingTag( msd.GetValue( i ), sPath, out );
	return true;
}

void JXLoader::LoadFromMsd( const MsdFile &msd, const CStdString &sPath, Song &out, bool bFromCache )
{
	// Without a file that may be changed, note texts are copied and msd stays whole.
	LoadFromMsd( msd, nullptr, sPath, out, bFromCache );
}

void JXLoader::LoadFromMsd( MsdFile &&msd, const CStdString &sPath, Song &out, bool bFromCache )
{
	// Both arguments are the same object: one is read, the other allows its note texts to be moved
	// out. As a named variable msd is an lvalue here, so this calls the private worker and not
	// itself.
	LoadFromMsd( msd, &msd, sPath, out, bFromCache );
}

void JXLoader::LoadFromMsd( const MsdFile &msd, MsdFile *pMsd, const CStdString &sPath, Song &out, bool bFromCache )
{
	out.m_Timing.m_sFile = sPath;
	// These lists are filled only from the file, never kept from before.
	out.ClearForegroundChanges();
	out.ClearBetterBackgroundChanges();

	HeaderReader header( sPath, out, bFromCache );
	MsdFile::Value vTemp;
	for( unsigned i = 0; i < msd.GetNumValues(); ++i )
	{
		// vTemp is scratch space handed to each call, so v must be used within this round of the
		// loop.
		const MsdFile::Value &v = msd.GetEscapedValue( i, vTemp );
		const CStdString sTag = TagName( v );
		// Charts first: they are most of a file's values, and no other
		// reader takes their tag.
		if( sTag == "NOTES" )
		{
			// Kept escapes: the value given is the file's own.
			CStdString *psNotes = pMsd && msd.GetEscapes() == MsdFile::ESCAPES_KEPT && v.size() > 6 ? &pMsd->GetValue( i )[6] : nullptr;
			// A null result means an unknown steps type, which has already been warned about. The
			// file's other charts are still read.
			if( Steps *pSteps = LoadNotesTag( v, psNotes, sPath ) )
			{
				// The cache holds the text as read: its rows were named then.
				if( !bFromCache )
					WarnOfMalformedRow( *pSteps, sPath );
				out.AddSteps( pSteps );
			}
			continue;
		}
		// The timing reader is asked first, and the header reader sees only what it declines. A
		// tag that neither knows is logged and otherwise has no effect.
		if( LoadTimingTagNamed( sTag, v, sPath, out.m_Timing ) || header.Read( sTag, v ) )
			continue;
		if( LOG )
			LOG->Trace( "%s: unexpected value named '%s'", sPath.c_str(), sTag.c_str() );
	}
}

void JXLoader::WarnOfMalformedRow( const Steps &steps, const CStdString &sPath )
{
	// This only reports: an empty result means that no malformed row was found, and the chart is
	// kept in either case.
	const CStdString sRow = NoteDataUtil::FindMalformedRow( steps.GetNoteText() );
	if( !sRow.empty() )
		LoadWarning( sPath, "NOTES", "a malformed row \"%s\" in a %s chart; the row is skipped.",
			sRow.c_str(), GameManager::StepsTypeToString( steps.m_StepsType ).c_str() );
}

// Makes the song's own background return when the charts end, unless the list ends with the marker
// that forbids it. m_fLastBeat must be final by then. The marker is removed here, so a second call
// would no longer see it and could add the background after all.
void JXLoader::TidyUpData( Song &song, bool bFromCache )
{
	std::vector<BackgroundChange> &bg = song.GetBackgroundChanges( BACKGROUND_LAYER_1 );
	if( bg.empty() )
		return; // the song background shows throughout anyway
	if( bg.back().m_def.m_sFile1.CompareNoCase( NO_SONG_BACKGROUND_NAME ) == 0 )
	{
		bg.pop_back();
		return;
	}
	if( bFromCache || !song.HasBackground() )
		return;
	// Already ends with it, or the charts end before the last change (or at
	// no finite beat): a change there would be out of order or never reached.
	if( bg.back().m_def.m_sFile1.CompareNoCase( song.m_sBackgroundFile ) == 0 )
		return;
	if( !std::isfinite( song.m_fLastBeat ) || song.m_fLastBeat <= bg.back().m_fStartBeat )
		return;
	// With the last listed change at beat 96 and the charts ending at beat 200, the background is
	// added at 200, so it stays the last entry in beat order.
	song.AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( song.m_fLastBeat, song.m_sBackgroundFile ) );
}

// Returns a new Steps that the caller must hand to a song or delete, or null when the steps type
// is unknown. This overload leaves v unchanged.
Steps *JXLoader::LoadNotesTag( const MsdFile::Value &v, const CStdString &sPath )
{
	return LoadNotesTag( v, nullptr, sPath );
}

Steps *JXLoader::LoadNotesTag( MsdFile::Value &&v, const CStdString &sPath )
{
	return LoadNotesTag( v, v.size() > 6 ? &v[6] : nullptr, sPath );
}

// The parameters after the tag are steps type, description, difficulty, meter, radar values and
// note text. psNotes, when not null, must point to the string v[6] itself, which may be moved
// from.
Steps *JXLoader::LoadNotesTag( const MsdFile::Value &v, CStdString *psNotes, const CStdString &sPath )
{
	auto Param = [&]( size_t i ) { return TextParam( v, i ); };
	const CStdString sType = Param( 1 );
	const StepsType st = GameManager::StringToStepsTypeOrInvalid( sType );
	// Checked before anything is allocated, so this early return has nothing to free.
	if( st == STEPS_TYPE_INVALID )
	{
		LoadWarning( sPath, "NOTES", "unknown steps type \"%s\"; chart skipped.", sType.c_str() );
		return nullptr;
	}
	// A full value has 7 elements, the tag and its 6 parameters. In a shorter one the absent
	// parameters read as empty, and the checks below deal with them one by one.
	if( v.size() != 7 )
		LoadWarning( sPath, "NOTES", "%d parameters instead of 6; reading what is there.", (int) v.size() - 1 );

	Steps *pSteps = new Steps;
	pSteps->m_StepsType = st;
	pSteps->SetDescription( Param( 2 ) );

	const CStdString sDifficulty = Param( 3 );
	Difficulty dc = StringToDifficulty( sDifficulty );
	if( dc == DIFFICULTY_INVALID )
	{
		// Still playable, and the editor can give it its proper place.
		LoadWarning( sPath, "NOTES", "unknown difficulty \"%s\"; read as an Edit.", sDifficulty.c_str() );
		dc = DIFFICULTY_EDIT;
	}
	pSteps->SetDifficulty( dc );

	int iMeter;
	if( ParseInt( Param( 4 ), iMeter ) )
		pSteps->SetMeter( iMeter );
	else
		LoadWarning( sPath, "NOTES", "invalid meter \"%s\"; ignored.", Param( 4 ).c_str() );

	RadarValues rv;
	const CStdString sRadar = Param( 5 );
	// Empty radar values are normal and give no warning. After a failed parse they are reset to
	// unknown, so a partly read set is not kept.
	if( !sRadar.empty() && !rv.FromString( sRadar ) )
	{
		LoadWarning( sPath, "NOTES", "invalid radar values \"%s\"; ignored.", sRadar.c_str() );
		rv.MakeUnknown();
	}
	pSteps->SetRadarValues( rv );
	// The note text is most of a file: when it holds no escape to take out
	// it is taken, or else copied once past its leading blanks.
	CStdString sNotes;
	if( v.size() > 6 )
	{
		static const char *const LEADING_BLANKS = "\r\n\t ";
		const CStdString &sRaw = v[6];
		const bool bEscaped = sRaw.find( '\\' ) != CStdString::npos;
		if( !bEscaped && psNotes != nullptr )
		{
			// sRaw refers to the same string as *psNotes, so it must not be read after the move.
			// The search for a backslash is therefore done beforehand.
			sNotes = std::move( *psNotes );
			TrimLeft( sNotes, LEADING_BLANKS );
		}
		else if( !bEscaped )
		{
			const size_t iStart = sRaw.find_first_not_of( LEADING_BLANKS );
			// Text made up only of blanks leaves sNotes empty, the same result the other two
			// branches give.
			if( iStart != CStdString::npos )
				sNotes.assign( sRaw, iStart, CStdString::npos );
		}
		else
		{
			sNotes = MsdFile::Unescape( sRaw );
			TrimLeft( sNotes, LEADING_BLANKS );
		}
	}
	pSteps->SetNoteText( std::move( sNotes ) );
	return pSteps;
}

bool JXLoader::LoadEdit( const CStdString &sPath, ProfileSlot slot, const std::vector<Song *> &apSongs )
{
	MsdFile msd;
	if( !msd.ReadFile( sPath, MsdFile::ESCAPES_KEPT ) )
	{
		if( LOG )
			LOG->Warn( "Edit file '%s' couldn't be opened: %s", sPath.c_str(), msd.GetError().c_str() );
		return false;
	}
	return LoadEditFromMsd( msd, sPath, slot, apSongs );
}

// The song and the chart are only collected in the loop and checked after it, so SONG and NOTES
// may come in either order. On each failure the songs are left unchanged.
bool JXLoader::LoadEditFromMsd( const MsdFile &msd, const CStdString &sPath, ProfileSlot slot, const std::vector<Song *> &apSongs )
{
	Song *pSong = nullptr;
	MsdFile::Value vNotes, vTemp;
	bool bHaveNotes = false;
	for( unsigned i = 0; i < msd.GetNumValues(); ++i )
	{
		const MsdFile::Value &v = msd.GetEscapedValue( i, vTemp );
		CStdString sTag = v.empty() ? CStdString() : v[0];
		sTag.Trim();
		sTag.MakeUpper();
		// The player's file names its song by group and folder; the name is
		// only matched against loaded songs, never used as a path.
		if( sTag == "SONG" )
		{
			CStdString sName = TextValue( v );
			// Accepts either slash between the two names, so exactly two parts, such as
			// "Group/Song", must remain after the split.
			ReplaceChar( sName, '\\', '/' );
			std::vector<CStdString> asParts;
			SplitString( sName, "/", asParts );
			if( asParts.size() != 2 )
			{
				LoadWarning( sPath, sTag, "\"%s\" is not \"group/song\"; edit skipped.", sName.c_str() );
				return false;
			}
			for( Song *p : apSongs )
			{
				// The first song that matches is taken, so the order of apSongs decides between
				// songs that would both match.
				if( p->Matches( asParts[0], asParts[1] ) )
				{
					pSong = p;
					break;
				}
			}
			if( pSong == nullptr )
			{
				LoadWarning( sPath, sTag, "no song \"%s\" is loaded; edit skipped.", sName.c_str() );
				return false;
			}
		}
		else if( sTag == "NOTES" )
		{
			if( bHaveNotes )
			{
				LoadWarning( sPath, sTag, "more than one chart; only the first is read." );
				continue;
			}
			// Copied because v may refer to vTemp, which is handed out again for the next value,
			// while the chart is parsed only after the loop.
			vNotes = v;
			bHaveNotes = true;
		}
		else if( LOG )
			LOG->Trace( "%s: unexpected value named '%s'", sPath.c_str(), sTag.c_str() );
	}
	if( pSong == nullptr || !bHaveNotes )
	{
		LoadWarning( sPath, pSong == nullptr ? "SONG" : "NOTES", "missing; edit skipped." );
		return false;
	}
	Steps *pSteps = LoadNotesTag( vNotes, sPath );
	if( pSteps == nullptr )
		return false;
	// LoadNotesTag turns an unknown difficulty into Edit, so such a chart passes here. Only one
	// that names another known difficulty is refused.
	if( pSteps->GetDifficulty() != DIFFICULTY_EDIT )
	{
		LoadWarning( sPath, "NOTES", "an edit must have the difficulty Edit; edit skipped." );
		delete pSteps;
		return false;
	}
	// The same edit on two cards, or twice on one, is shown once.
	if( pSong->IsEditAlreadyLoaded( pSteps ) )
	{
		LoadWarning( sPath, "NOTES", "the song already has this edit; edit skipped." );
		// The chart has not been given to the song yet, so each refusal has to delete it here.
		delete pSteps;
		return false;
	}
	WarnOfMalformedRow( *pSteps, sPath );
	// The profile slot is recorded before the song receives the chart, so the chart is complete
	// when it is added.
	pSteps->SetLoadedFromProfile( slot );
	pSong->AddSteps( pSteps );
	return true;
}
