/*
 * Compares two songs field by field, sorts song lists by various orders, and names the section a
 * song falls in under each order. Sorts whose order is costly to read make a key per song first,
 * sort the keys and write the song pointers back. The title order exists twice, once on finished
 * keys and once reading the songs in place, and the two must agree. Sections are ordered through
 * ranks of their distinct texts, so that long lists compare integers.
 */
#include "core/global.h"
#include "songs/SongUtil.h"
#include "charts/NoteData.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "songs/Song.h"
#include "charts/Steps.h"
#include "charts/DisplayBpms.h"
#include "charts/Grade.h"
#include "songs/SongServices.h"
#include <climits>
#include "core/NumberText.h"
#include <cstring>
#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace
{
// Keeps the name of the first field that differs; later calls change nothing once a name is set.
class Comparer
{
public:
	template<class T>
	void Field( const char *szName, const T &a, const T &b )
	{
		if( m_sFirst.empty() && !(a == b) )
			m_sFirst = szName;
	}
	CStdString m_sFirst;
};

// The charts a chart file holds: neither generated nor from a profile.
std::vector<const Steps *> StoredSteps( const Song &song )
{
	std::vector<const Steps *> v;
	for( const Steps *p : song.GetAllSteps() )
		if( !p->IsAutogen() && p->GetLoadedFromProfileSlot() == PROFILE_SLOT_INVALID )
			v.push_back( p );
	return v;
}
}

// Returns an empty string when nothing compared here differs. Charts are compared by position, so
// the same charts in another order count as a difference.
CStdString SongUtil::GetFirstDifference( const Song &a, const Song &b )
{
	Comparer c;
// The text of the argument becomes the reported name, so a differing artist is returned as
// "m_sArtist".
#define FIELD( f ) c.Field( #f, a.f, b.f )
	FIELD( m_SelectionMode );
	FIELD( m_sMainTitle );
	FIELD( m_sSubTitle );
	FIELD( m_sArtist );
	FIELD( m_sMainTitleTranslit );
	FIELD( m_sSubTitleTranslit );
	FIELD( m_sArtistTranslit );
	FIELD( m_sGenre );
	FIELD( m_sCredit );
	FIELD( m_sMusicFile );
	FIELD( m_fMusicSampleStartSeconds );
	FIELD( m_fMusicSampleLengthSeconds );
	FIELD( m_DisplayBpmKind );
	FIELD( m_fSpecifiedBpmMin );
	FIELD( m_fSpecifiedBpmMax );
	FIELD( m_iRequiredVersionDate );
	FIELD( m_Labels );
	FIELD( m_SpellCards );
	FIELD( m_sBannerFile );
	FIELD( m_sLyricsFile );
	FIELD( m_sBackgroundFile );
	FIELD( m_sCDTitleFile );
	FIELD( m_Attacks );
	FIELD( m_sCharacter );
	FIELD( m_sUnlockMethod );
	for( int d = 0; d < NUM_DIFFICULTIES; ++d )
		FIELD( m_sStepsUnlockMethod[d] );
	FIELD( m_bHasGmd );
	FIELD( m_Timing );
	FIELD( m_vsKeysoundFile );
	FIELD( GetBackgroundChanges( BACKGROUND_LAYER_1 ) );
	FIELD( GetBackgroundChanges( BACKGROUND_LAYER_2 ) );
	FIELD( GetForegroundChanges() );
	FIELD( GetBetterBackgroundChanges() );
#undef FIELD

	const std::vector<const Steps *> va = StoredSteps( a ), vb = StoredSteps( b );
	c.Field( "charts", va.size(), vb.size() );
	// Entered only while no difference is known, which includes equal chart counts, so vb[i]
	// exists for each i.
	for( size_t i = 0; c.m_sFirst.empty() && i < va.size(); ++i )
	{
		const Steps &sa = *va[i], &sb = *vb[i];
		c.Field( "chart steps type", sa.m_StepsType, sb.m_StepsType );
		c.Field( "chart difficulty", sa.GetDifficulty(), sb.GetDifficulty() );
		c.Field( "chart meter", sa.GetMeter(), sb.GetMeter() );
		c.Field( "chart description", sa.GetDescription(), sb.GetDescription() );
		c.Field( "chart radar values", sa.GetRadarValues(), sb.GetRadarValues() );
		NoteData na, nb;
		sa.GetNoteData( na );
		sb.GetNoteData( nb );
		c.Field( "chart notes", na, nb );
		// The name was empty when this pass began, so a difference found now belongs to this
		// chart. A differing meter in the second chart gives "chart meter (chart 2)".
		if( !c.m_sFirst.empty() )
			c.m_sFirst += ssprintf( " (chart %d)", (int) i + 1 );
	}
	return c.m_sFirst;
}

// What the Lua views add to song time.
float SongUtil::LuaViewExtraSeconds()
{
	float fExtra = TimingData::GetGlobalOffsetSeconds();
	// The preference adds 9 ms; without a preferences manager only the global offset counts.
	if( PREFSMAN && PREFSMAN->m_bSyncToPelkoHardware.Get() )
		fExtra += 0.009f;
	return fExtra;
}

void SongUtil::ListNotesInRange( const NoteData &nd, int iStartRow, int iEndRow, bool bSeconds, const Song &song,
	std::vector<NoteData::NoteRecord> &aOut )
{
	nd.ListNotesInRange( iStartRow, iEndRow, bSeconds ? &song.m_Timing : nullptr, bSeconds ? LuaViewExtraSeconds() : 0, aOut );
}

CStdString SongUtil::NotesToLuaText( const NoteData &nd, const CStdString &sName, int iStartRow, int iEndRow, const Song *pSong )
{
	return nd.NotesToLuaText( sName, iStartRow, iEndRow, pSong ? &pSong->m_Timing : nullptr, pSong ? LuaViewExtraSeconds() : 0 );
}

// Keeps the order of the remaining charts and only drops pointers; no chart is deleted.
void SongUtil::RemoveLockedSteps( const Song *pSong, std::vector<Steps *> &vpStepsInOut )
{
	vpStepsInOut.erase( std::remove_if( vpStepsInOut.begin(), vpStepsInOut.end(), [pSong]( const Steps *pSteps ) {
		return Song::IsStepsLocked( pSong, pSteps );
	} ), vpStepsInOut.end() );
}

// Makes plain byte order put digits first, then letters, then other texts, since '~' comes after
// both in ASCII. ".hack" becomes "HACK", "(x)" becomes "~(X)" and "." becomes "~". An empty text
// stays empty and so sorts before the rest. SortStringReader and FirstLetterSection repeat these
// rules and have to change with them.
CStdString SongUtil::MakeSortString( CStdString s )
{
	s.MakeUpper();
	if( s.empty() )
		return s;
	if( s[0] == '.' )
		s.erase( 0, 1 );
	if( s.empty() || !((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= '0' && s[0] <= '9')) )
		s = "~" + s;
	return s;
}

static bool FilePathLess( const Song *pA, const Song *pB )
{
	return CompareNoCaseASCII( pA->GetSongFilePath(), pB->GetSongFilePath() ) < 0;
}

namespace
{
// What the title order compares, made once per song for a sort rather than
// in each of its n log n comparisons.
struct TitleKey
{
	explicit TitleKey( Song *p ):
		pSong( p ), sMain( p->GetTranslitMainTitle() ),
		sMainSort( SongUtil::MakeSortString( sMain ) ),
		sSubSort( SongUtil::MakeSortString( p->GetTranslitSubTitle() ) ) {}
	Song *pSong;
	// sMain stays ahead of sMainSort: members are initialised in this order, and sMainSort is made
	// from sMain.
	CStdString sMain, sMainSort, sSubSort;
};

// The same answer as CompareSongPointersByTitle for the songs of a and b.
bool TitleKeyLess( const TitleKey &a, const TitleKey &b )
{
	// Subtitles decide only when the titles are identical. "Abc" and "ABC" differ but give one
	// sort string, so they go straight to the file path.
	const int iRet = a.sMain == b.sMain ? strcmp( a.sSubSort.c_str(), b.sSubSort.c_str() ) : strcmp( a.sMainSort.c_str(), b.sMainSort.c_str() );
	if( iRet != 0 )
		return iRet < 0;
	// Only ties read the file path, as the song comparison does.
	return FilePathLess( a.pSong, b.pSong );
}

// Sorts v by keys made once per song, with a comparison giving the answers
// the song comparison would: the same algorithm on the same answers leaves
// the same order.
template<class Key, class Less>
void SortByMadeKeys( std::vector<Song *> &v, Less less )
{
	// Key must be constructible from a Song pointer and have a pSong member, which is read back
	// after the sort.
	std::vector<Key> keys;
	keys.reserve( v.size() );
	for( Song *p: v )
		keys.emplace_back( p );
	std::sort( keys.begin(), keys.end(), less );
	for( size_t i = 0; i < v.size(); ++i )
		v[i] = keys[i].pSong;
}
}

namespace
{
// The transliterated texts as the song's getters give them, without a copy.
const CStdString &TranslitMain( const Song *p ) { return p->m_sMainTitleTranslit.empty() ? p->m_sMainTitle : p->m_sMainTitleTranslit; }
const CStdString &TranslitSub( const Song *p ) { return p->m_sSubTitleTranslit.empty() ? p->m_sSubTitle : p->m_sSubTitleTranslit; }

// The characters of MakeSortString( s ), read in place: upper case, a
// leading '.' dropped, '~' in front of a text led by neither letter nor digit.
struct SortStringReader
{
	// Holds a reference, so the text must outlive the reader. A lone "." has nothing after the dot
	// and reads as "~"; an empty text skips the test and reads as empty.
	explicit SortStringReader( const CStdString &s ): m_s( s ), m_i( !s.empty() && s[0] == '.' ? 1 : 0 )
	{
		if( s.empty() )
			return;
		const char c = m_i < s.size() ? CStdString::ToUpperASCII( s[m_i] ) : '\0';
		m_bTilde = !( ( c >= 'A' && c <= 'Z' ) || ( c >= '0' && c <= '9' ) );
	}
	// '\0' past the end, as strcmp reads it.
	unsigned char Next()
	{
		if( m_bTilde )
		{
			m_bTilde = false;
			return '~';
		}
		// Unsigned, because strcmp compares bytes as unsigned char and a text may hold bytes above
		// 127.
		return m_i < m_s.size() ? (unsigned char) CStdString::ToUpperASCII( m_s[m_i++] ) : 0;
	}
	const CStdString &m_s;
	size_t m_i;
	bool m_bTilde = false;
};

// strcmp( MakeSortString( a ).c_str(), MakeSortString( b ).c_str() ), by sign.
int CompareSortStrings( const CStdString &a, const CStdString &b )
{
	SortStringReader ra( a ), rb( b );
	for( ;; )
	{
		const unsigned char ca = ra.Next(), cb = rb.Next();
		if( ca != cb )
			return ca < cb ? -1 : 1;
		if( ca == 0 )
			return 0;
	}
}
}

// Has to give the same answers as TitleKeyLess: SortSongPointerArrayByTitle checks the list with
// this one and sorts with the other.
bool SongUtil::CompareSongPointersByTitle( const Song *pA, const Song *pB )
{
	const CStdString &sA = TranslitMain( pA ), &sB = TranslitMain( pB );
	const int iRet = sA == sB ? CompareSortStrings( TranslitSub( pA ), TranslitSub( pB ) ) : CompareSortStrings( sA, sB );
	if( iRet != 0 )
		return iRet < 0;
	return FilePathLess( pA, pB );
}

float SongUtil::MaxDisplayBpm( const Song *pSong )
{
	DisplayBpms bpms;
	pSong->GetDisplayBpms( bpms );
	return bpms.GetMax();
}

bool SongUtil::CompareSongPointersByBPM( const Song *pA, const Song *pB )
{
	const float fA = MaxDisplayBpm( pA ), fB = MaxDisplayBpm( pB );
	if( fA != fB )
		return fA < fB;
	return FilePathLess( pA, pB );
}

// Songs of one group compare as equal; nothing here orders them further.
bool SongUtil::CompareSongPointersByGroup( const Song *pA, const Song *pB )
{
	return pA->m_sGroupName < pB->m_sGroupName;
}

bool SongUtil::CompareSongPointersByGroupAndTitle( const Song *pA, const Song *pB )
{
	if( pA->m_sGroupName != pB->m_sGroupName )
		return pA->m_sGroupName < pB->m_sGroupName;
	return CompareSongPointersByTitle( pA, pB );
}

void SongUtil::SortSongPointerArrayByTitle( std::vector<Song *> &v )
{
	// Lists are mostly sorted already (the library keeps its songs in this
	// order); the order is total, so a sorted list is left as it is. The
	// check holds two keys at a time.
	bool bSorted = true;
	for( size_t i = 1; bSorted && i < v.size(); ++i )
	{
		// The songs lie apart in memory: their titles are asked for early.
		if( i + 8 < v.size() )
		{
			// Reading v[i + 8] is what needs the bounds check; the prefetch itself is only a hint.
			__builtin_prefetch( &v[i + 8]->m_sMainTitle );
			__builtin_prefetch( &v[i + 8]->m_sMainTitleTranslit );
		}
		bSorted = !CompareSongPointersByTitle( v[i], v[i - 1] );
	}
	if( bSorted )
		return;
	SortByMadeKeys<TitleKey>( v, TitleKeyLess );
}

void SongUtil::SortSongPointerArrayByBPM( std::vector<Song *> &v )
{
	// Many songs share a BPM: ties compare the song files in place rather
	// than copies of their paths.
	struct Key
	{
		explicit Key( Song *p ): pSong( p ), fBpm( MaxDisplayBpm( p ) ), pPath( &p->m_sSongFileName ) {}
		Song *pSong;
		float fBpm;
		// Points into the song, which does not move while the keys are sorted.
		const CStdString *pPath;
	};
	SortByMadeKeys<Key>( v, []( const Key &a, const Key &b ) {
		if( a.fBpm != b.fBpm )
			return a.fBpm < b.fBpm;
		return CompareNoCaseASCII( *a.pPath, *b.pPath ) < 0;
	} );
}

void SongUtil::SortSongPointerArrayByGroupAndTitle( std::vector<Song *> &v )
{
	SortByMadeKeys<TitleKey>( v, []( const TitleKey &a, const TitleKey &b ) {
		const CStdString &sA = a.pSong->m_sGroupName, &sB = b.pSong->m_sGroupName;
		if( sA != sB )
			return sA < sB;
		return TitleKeyLess( a, b );
	} );
}

void SongUtil::SortSongPointerArrayByMusicLength( std::vector<Song *> &v )
{
	// Songs of equal length end in no fixed order, since std::sort is not stable and there is no
	// tie-break.
	std::sort( v.begin(), v.end(), []( const Song *a, const Song *b ) { return a->m_fMusicLengthSeconds < b->m_fMusicLengthSeconds; } );
}

namespace
{
// Keys are made once per song, not in every comparison: they need profile
// look-ups, title transformations or chart searches. Each sort has its own.
// MakeKey( song, pSection ) fills *pSection, when given, with the song's
// section name while the song is at hand; pSections then gets them in the
// new order.
template<class KeyFn>
void SortByKey( std::vector<Song *> &v, KeyFn MakeKey, bool bDescending, bool bStable, std::vector<CStdString> *pSections = nullptr )
{
	struct Keyed
	{
		CStdString sKey;
		Song *pSong;
		CStdString sSection;
	};
	std::vector<Keyed> keyed;
	keyed.reserve( v.size() );
	for( Song *p : v )
	{
		// The entry goes in before its key is made, so MakeKey can write the section straight into
		// it.
		keyed.push_back( { CStdString(), p, CStdString() } );
		keyed.back().sKey = MakeKey( p, pSections ? &keyed.back().sSection : nullptr );
	}
	auto Less = [bDescending]( const Keyed &a, const Keyed &b ) {
		// Descending swaps the operands rather than reversing the result, so a stable sort still
		// leaves ties in their incoming order.
		return bDescending ? b.sKey < a.sKey : a.sKey < b.sKey;
	};
	if( bStable )
		std::stable_sort( keyed.begin(), keyed.end(), Less );
	else
		std::sort( keyed.begin(), keyed.end(), Less );
	if( pSections )
		pSections->clear();
	for( size_t i = 0; i < v.size(); ++i )
	{
		v[i] = keyed[i].pSong;
		if( pSections )
			pSections->push_back( std::move( keyed[i].sSection ) );
	}
}

}

// Names the first grade in index order that has a count, together with that count. With counts 0,
// 0, 3 the third grade is named, followed by " x 3".
CStdString SongUtil::GradeSectionName( const int aiCounts[NUM_GRADES] )
{
	for( int g = 0; g < NUM_GRADES; ++g )
		if( aiCounts[g] > 0 )
			return ssprintf( "%4s x %d", GradeToThemedString( (Grade) g ).c_str(), aiCounts[g] );
	return GradeToThemedString( GRADE_NO_DATA );
}

void SongUtil::SortSongPointerArrayByGrade( std::vector<Song *> &v, std::vector<CStdString> *pSections )
{
	const StepsType st = SongServices::GetCurrentStepsType();
	SortByKey( v, [st]( const Song *p, CStdString *pSection ) {
		int aiCounts[NUM_GRADES];
		SongServices::GetGrades( p, st, aiCounts );
		if( pSection )
			*pSection = GradeSectionName( aiCounts );
		CStdString sKey;
		// Three octal digits per grade give keys of equal length, so text order compares the
		// counts grade by grade. The mask keeps nine bits, the most that three octal digits can
		// show: 2 gives "002" and 10 gives "012".
		for( int g = 0; g < NUM_GRADES; ++g )
			sKey += ssprintf( "%03o", aiCounts[g] & 0x1FF );
		return sKey;
	}, true, false, pSections );
}

void SongUtil::SortSongPointerArrayByArtist( std::vector<Song *> &v )
{
	// Stable, so songs of one artist keep the order the list had before.
	SortByKey( v, []( const Song *p, CStdString * ) { return MakeSortString( p->GetTranslitArtist() ); }, false, true );
}

void SongUtil::SortSongPointerArrayByDisplayArtist( std::vector<Song *> &v )
{
	SortByKey( v, []( const Song *p, CStdString * ) { return MakeSortString( p->GetDisplayArtist() ); }, false, true );
}

void SongUtil::SortSongPointerArrayByGenre( std::vector<Song *> &v )
{
	// Uses the text as it stands; songs without a genre have an empty key and come first.
	SortByKey( v, []( const Song *p, CStdString * ) { return p->m_sGenre; }, false, true );
}

void SongUtil::SortSongPointerArrayByNumPlays( std::vector<Song *> &v, ProfileSlot slot, bool bDescending )
{
	if( !SongServices::IsPersistentProfile( slot ) )
		return;
	// Counts compared as numbers: a text key per song cost a formatting each.
	std::vector<std::pair<int, Song *>> keyed;
	keyed.reserve( v.size() );
	bool bAllEqual = true;
	for( Song *p: v )
	{
		keyed.emplace_back( SongServices::GetNumTimesPlayed( slot, p ), p );
		bAllEqual = bAllEqual && keyed.back().first == keyed.front().first;
	}
	// A stable sort would not move anything here, so this only saves work.
	if( bAllEqual )
		return;
	std::stable_sort( keyed.begin(), keyed.end(), [bDescending]( const std::pair<int, Song *> &a, const std::pair<int, Song *> &b ) {
		return bDescending ? b.first < a.first : a.first < b.first;
	} );
	for( size_t i = 0; i < v.size(); ++i )
		v[i] = keyed[i].second;
}

void SongUtil::SortSongPointerArrayBySectionName( std::vector<Song *> &v, SortOrder so, std::vector<CStdString> *pSections )
{
	// Each song's section is made once, and handed back in the new order.
	std::vector<CStdString> asSections;
	asSections.reserve( v.size() );
	for( Song *p: v )
		asSections.push_back( GetSectionNameFromSongAndSort( p, so ) );
	SortSongPointerArrayBySections( v, asSections );
	if( pSections )
		pSections->swap( asSections );
}

// The leading digit sorts "NUM" first and "OTHER" last, with the rest between: "B" becomes "1B".
CStdString SongUtil::SectionSortKey( const CStdString &sSection )
{
	return sSection == "NUM" ? CStdString( "0" ) : sSection == "OTHER" ? CStdString( "2" ) : "1" + MakeSortString( sSection );
}

// Gives each text a number that compares as its key does, so later sorts compare integers. Without
// pfnKey the text is its own key. For "B", "A", "B" the slots are 0, 1, 0 and the ranks 1, 0, 1.
void SongUtil::RankTexts( const std::vector<CStdString> &asTexts, std::vector<unsigned> &aiRanks, CStdString (*pfnKey)( const CStdString & ) )
{
	// Texts repeat (sections, artists, genres): each distinct one gets a
	// slot, and only the slots are sorted.
	aiRanks.resize( asTexts.size() );
	std::unordered_map<std::string, unsigned> slots;
	std::vector<CStdString> asKeys;
	for( size_t i = 0; i < asTexts.size(); ++i )
	{
		// Sorted lists bring equal texts together.
		if( i > 0 && asTexts[i] == asTexts[i - 1] )
		{
			aiRanks[i] = aiRanks[i - 1];
			continue;
		}
		auto ins = slots.emplace( asTexts[i], (unsigned) asKeys.size() );
		if( ins.second )
			asKeys.push_back( pfnKey ? pfnKey( asTexts[i] ) : asTexts[i] );
		aiRanks[i] = ins.first->second;
	}
	std::vector<unsigned> order( asKeys.size() ), rank( asKeys.size() );
	std::iota( order.begin(), order.end(), 0u );
	std::sort( order.begin(), order.end(), [&]( unsigned a, unsigned b ) { return asKeys[a] < asKeys[b]; } );
	// Equal keys share a rank even when their texts differ. The rank is the position of the first
	// of them, so keys X, X, Y give 0, 0, 2.
	for( size_t i = 0; i < order.size(); ++i )
		rank[order[i]] = i > 0 && asKeys[order[i]] == asKeys[order[i - 1]] ? rank[order[i - 1]] : (unsigned) i;
	// Until here aiRanks holds slot numbers; now each is replaced by its slot's rank.
	for( unsigned &r: aiRanks )
		r = rank[r];
}

// order[i] becomes the old position of the entry that belongs at i. Equal sections keep their
// order, and an already sorted list gives 0, 1, 2 and so on without sorting.
void SongUtil::OrderBySections( const std::vector<CStdString> &asSections, std::vector<unsigned> &order )
{
	// Positions sorted by the rank of their section order them as the
	// section keys would.
	std::vector<unsigned> aiRanks;
	RankTexts( asSections, aiRanks, SectionSortKey );
	order.resize( asSections.size() );
	std::iota( order.begin(), order.end(), 0u );
	if( !std::is_sorted( aiRanks.begin(), aiRanks.end() ) )
		std::stable_sort( order.begin(), order.end(), [&]( unsigned a, unsigned b ) { return aiRanks[a] < aiRanks[b]; } );
}

void SongUtil::SortSongPointerArrayBySections( std::vector<Song *> &v, std::vector<CStdString> &asSections )
{
	// The two lists are parallel: asSections[i] is the section of v[i].
	ASSERT( asSections.size() == v.size() );
	SortBySections( v, asSections );
}

CStdString SongUtil::MeterSectionName( const Song *pSong, Difficulty dc )
{
	return MeterSectionNameOf( MeterSectionMeter( pSong, SongServices::GetCurrentStepsType(), dc ) );
}

// INT_MIN marks a song with no chart for this difficulty, or a locked one; MeterSectionNameOf
// turns it into "N/A".
int SongUtil::MeterSectionMeter( const Song *pSong, StepsType st, Difficulty dc )
{
	const Steps *pSteps = pSong->GetStepsByDifficulty( st, dc );
	if( pSteps == nullptr || Song::IsStepsLocked( pSong, pSteps ) )
		return INT_MIN;
	return pSteps->GetMeter();
}

CStdString SongUtil::MeterSectionNameOf( int iMeter )
{
	if( iMeter == INT_MIN )
		return "N/A";
	CStdString s;
	AppendZeroPadded( s, iMeter, 2 );
	return s;
}

CStdString SongUtil::MeterSortKey( const Song *p, StepsType st, Difficulty dc, bool bByTaps )
{
	return MeterSortKeyOf( GetMeterSortParts( p, st, dc, bByTaps, p->HasOnlyBeginnerSteps() ) );
}

// Uses the closest chart, while the section name goes by GetStepsByDifficulty: a song under "N/A"
// can still sort by the meter of another chart. With no chart found, meter, difficulty and taps
// are 0.
SongUtil::MeterSortParts SongUtil::GetMeterSortParts( const Song *p, StepsType st, Difficulty dc, bool bByTaps, bool bOnlyBeginner )
{
	const Steps *pSteps = p->GetClosestSteps( st, dc, true );
	MeterSortParts parts;
	parts.iMeter = pSteps ? pSteps->GetMeter() : 0;
	parts.iDifficulty = pSteps ? (int) pSteps->GetDifficulty() : 0;
	parts.bOnlyBeginner = bOnlyBeginner;
	parts.bByTaps = bByTaps;
	parts.fTaps = bByTaps && pSteps ? pSteps->GetRadarValues()[RADAR_TAPS] : 0.0f;
	return parts;
}

// Fixed widths let text order follow the parts in turn: meter, beginner-only songs first,
// difficulty, taps. Meter 9 in a song with more than beginner charts, difficulty 3 and 412 taps
// give "009", "1", "3" and "000412", joined as "00913000412".
CStdString SongUtil::MeterSortKeyOf( const MeterSortParts &parts )
{
	CStdString sKey;
	AppendZeroPadded( sKey, parts.iMeter, 3 );
	sKey += parts.bOnlyBeginner ? '0' : '1';
	AppendZeroPadded( sKey, parts.iDifficulty, 1 );
	if( parts.bByTaps )
		sKey += ssprintf( "%06.0f", parts.fTaps );
	return sKey;
}

void SongUtil::SortSongPointerArrayByMeter( std::vector<Song *> &v, Difficulty dc, std::vector<CStdString> *pSections )
{
	const StepsType st = SongServices::GetCurrentStepsType();
	const bool bByTaps = PREFSMAN && PREFSMAN->m_bSubSortByNumSteps;
	SortByKey( v, [st, dc, bByTaps]( const Song *p, CStdString *pSection ) {
		if( pSection )
			*pSection = MeterSectionName( p, dc );
		return MeterSortKey( p, st, dc, bByTaps );
	}, false, true, pSections );
}

void SongUtil::SortSongPointerArrayByLastPlayed( std::vector<Song *> &v )
{
	SortByKey( v, []( const Song *p, CStdString * ) {
		DateTime dt;
		if( SongServices::GetNumTimesPlayed( PROFILE_SLOT_MACHINE, p ) > 0 && SongServices::GetLastPlayed( PROFILE_SLOT_MACHINE, p, dt ) )
			return dt.GetString();
		// Songs without a recorded play on the machine profile share this key. It is wrapped in
		// CStdString because both returns of the lambda must have one type.
		return CStdString( "0" );
	}, true, true );
}

// The first character of MakeSortString( sText ), read without copying the
// text: a leading '.' is dropped, and anything but a letter or digit (or
// nothing) after it sorts as "~".
static CStdString FirstLetterSection( const CStdString &sText )
{
	if( sText.empty() )
		return CStdString();
	// ".hack" gives "H", "7th" gives "NUM" and "(x)" gives "OTHER".
	const size_t i = sText[0] == '.' ? 1 : 0;
	if( i == sText.size() )
		return "OTHER";
	const char c = CStdString::ToUpperASCII( sText[i] );
	if( c >= '0' && c <= '9' )
		return "NUM";
	if( c < 'A' || c > 'Z' )
		return "OTHER";
	return CStdString( 1, c );
}


// Bands are 20 wide and start at multiples of 20; the fraction is cut off first. For 150.5, b is
// 150 and b % 20 is 10, so hi is 159 and lo is 140: "140-159".
CStdString SongUtil::BpmSectionName( float fMaxBpm )
{
	const int b = (int) fMaxBpm;
	const int hi = b + 19 - (b % 20), lo = hi - 19;
	CStdString s;
	AppendZeroPadded( s, lo, 3 );
	s += '-';
	AppendZeroPadded( s, hi, 3 );
	return s;
}

// A null song and the orders without sections give an empty name. An order not listed here
// asserts.
CStdString SongUtil::GetSectionNameFromSongAndSort( const Song *pSong, SortOrder so )
{
	if( pSong == nullptr )
		return CStdString();
	switch( so )
	{
	case SORT_PREFERRED:
	case SORT_POPULARITY:
	case SORT_MODE_MENU:
		return CStdString();
	case SORT_GROUP:
		return pSong->m_sGroupName;
	case SORT_TITLE:
		return FirstLetterSection( TranslitMain( pSong ) );
	case SORT_ARTIST:
		return FirstLetterSection( pSong->m_sArtistTranslit.empty() ? pSong->m_sArtist : pSong->m_sArtistTranslit );
	case SORT_BPM:
		return BpmSectionName( MaxDisplayBpm( pSong ) );
	case SORT_TOP_GRADES:
	{
		int aiCounts[NUM_GRADES];
		SongServices::GetGrades( pSong, SongServices::GetCurrentStepsType(), aiCounts );
		return GradeSectionName( aiCounts );
	}
	case SORT_GENRE:
		return pSong->m_sGenre.empty() ? CStdString( "N/A" ) : pSong->m_sGenre;
	case SORT_SONG_LENGTH:
	{
		// Bands of 5 seconds: 93.6 is cut to 93 and 93 % 5 is 3, so hi is 94 and lo is 90, giving
		// "01:30-01:34".
		const int s = (int) pSong->m_fMusicLengthSeconds;
		const int hi = s + 4 - (s % 5), lo = hi - 4;
		CStdString sOut;
		AppendZeroPadded( sOut, lo / 60, 2 );
		sOut += ':';
		AppendZeroPadded( sOut, lo % 60, 2 );
		sOut += '-';
		AppendZeroPadded( sOut, hi / 60, 2 );
		sOut += ':';
		AppendZeroPadded( sOut, hi % 60, 2 );
		return sOut;
	}
	case SORT_EASY_METER: return MeterSectionName( pSong, DIFFICULTY_EASY );
	case SORT_MEDIUM_METER: return MeterSectionName( pSong, DIFFICULTY_MEDIUM );
	case SORT_HARD_METER: return MeterSectionName( pSong, DIFFICULTY_HARD );
	case SORT_CHALLENGE_METER: return MeterSectionName( pSong, DIFFICULTY_CHALLENGE );
	default:
		ASSERT( 0 );
		return CStdString();
	}
}
