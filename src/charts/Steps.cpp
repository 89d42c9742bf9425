#include "core/global.h"
#include "charts/Steps.h"
#include "charts/GameManager.h"
#include "config/MsdFile.h"
#include "charts/NoteData.h"
#include "charts/NoteDataUtil.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "charts/StepsUtil.h"
#if defined(__x86_64__)
#include <immintrin.h>
#endif

Steps::Steps() = default;
Steps::~Steps() = default;

Steps::Steps( const Steps &other )
{
	*this = other;
}

Steps &Steps::operator=( const Steps &other )
{
	if( this == &other )
		return *this;
	m_StepsType = other.m_StepsType;
	m_pParent = other.m_pParent;
	m_sDescription = other.m_sDescription;
	m_Difficulty = other.m_Difficulty;
	m_iMeter = other.m_iMeter;
	m_RadarValues = other.m_RadarValues;
	m_LoadedFromProfile = other.m_LoadedFromProfile;
	m_bSavedToDisk = other.m_bSavedToDisk;
	m_sFilename = other.m_sFilename;
	m_bFileIsOwnFormat = other.m_bFileIsOwnFormat;
	m_pNoteData.reset( other.m_pNoteData ? new NoteData( *other.m_pNoteData ) : nullptr );
	m_bNoteDataIsFilled = other.m_bNoteDataIsFilled;
	m_sNoteDataCompressed = other.m_sNoteDataCompressed;
	m_uHash = other.m_uHash;
	m_bHashIsValid = other.m_bHashIsValid;
	m_bNotesMatchFile = other.m_bNotesMatchFile;
	return *this;
}

void Steps::AutogenFrom( const Steps *pParent, StepsType st )
{
	ASSERT( pParent != nullptr && pParent != this );
	m_pParent = pParent->GetOriginal();
	m_StepsType = st;
	m_RadarValues.MakeUnknown();
	m_pNoteData.reset();
	m_bNoteDataIsFilled = false;
	m_sNoteDataCompressed = "";
	m_bHashIsValid = false;
}

void Steps::DeAutogen()
{
	if( m_pParent == nullptr )
		return;
	NoteData nd;
	GetNoteData( nd );
	m_sDescription = m_pParent->m_sDescription;
	m_Difficulty = m_pParent->m_Difficulty;
	m_iMeter = m_pParent->m_iMeter;
	m_RadarValues = m_pParent->m_RadarValues;
	m_pParent = nullptr;
	SetNoteData( nd );
}

bool Steps::IsPlayerEdit() const
{
	return GetDifficulty() == DIFFICULTY_EDIT &&
		(m_LoadedFromProfile == PROFILE_SLOT_PLAYER_1 || m_LoadedFromProfile == PROFILE_SLOT_PLAYER_2);
}

// Setting a field of a generated chart makes it a chart of its own first, so
// the parent's values are not changed through it.
void Steps::SetDescription( const CStdString &sDescription )
{
	DeAutogen();
	m_sDescription = sDescription;
}

void Steps::SetDifficulty( Difficulty dc )
{
	DeAutogen();
	m_Difficulty = dc;
}

void Steps::SetMeter( int iMeter )
{
	DeAutogen();
	m_iMeter = iMeter;
}

// The CRC-32 of the text without its white space (that of the C locale,
// which the engine runs in).
namespace
{
inline bool IsHashBlank( char c ) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Strips the blanks of [p, pEnd) through a buffer of our own, a block at a
// time; every chart of a library is hashed as it loads.
unsigned HashNoteTextPlain( unsigned uCRC, const char *p, const char *pEnd )
{
	char buf[4096];
	size_t iUsed = 0;
	for( ; p != pEnd; ++p )
	{
		buf[iUsed] = *p;
		iUsed += !IsHashBlank( *p );
		if( iUsed == sizeof(buf) )
		{
			uCRC = GetCRC32( uCRC, buf, iUsed );
			iUsed = 0;
		}
	}
	return GetCRC32( uCRC, buf, iUsed );
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Sixteen characters a step: the blanks found by comparison, the rest packed
// together by a shuffle, eight at a time (chart rows are a few characters
// between line breaks, so nearly every block holds blanks).
struct PackTable
{
	alignas(16) uint8_t aIndex[256][8]; // the positions of the kept characters
	uint8_t aCount[256];
	PackTable()
	{
		for( int m = 0; m < 256; ++m )
		{
			int n = 0;
			for( int b = 0; b < 8; ++b )
				if( m & (1 << b) )
					aIndex[m][n++] = (uint8_t) b;
			aCount[m] = (uint8_t) n;
			for( ; n < 8; ++n )
				aIndex[m][n] = 0x80;
		}
	}
};

__attribute__(( target( "ssse3" ) ))
unsigned HashNoteTextSSSE3( const char *p, const char *pEnd )
{
	static const PackTable pack;
	char buf[4096 + 16];
	size_t iUsed = 0;
	unsigned uCRC = 0;
	const __m128i vSpace = _mm_set1_epi8( ' ' ), vTab = _mm_set1_epi8( '\t' ), vRange = _mm_set1_epi8( '\r' - '\t' );
	const __m128i vEight = _mm_set1_epi8( 8 );
	for( ; pEnd - p >= 16; p += 16 )
	{
		const __m128i v = _mm_loadu_si128( (const __m128i *) p );
		const __m128i vOff = _mm_sub_epi8( v, vTab );
		const __m128i vBlank = _mm_or_si128( _mm_cmpeq_epi8( v, vSpace ), _mm_cmpeq_epi8( _mm_min_epu8( vOff, vRange ), vOff ) );
		const unsigned iKeep = ~(unsigned) _mm_movemask_epi8( vBlank ) & 0xFFFF;
		if( iKeep == 0xFFFF )
		{
			_mm_storeu_si128( (__m128i *) (buf + iUsed), v );
			iUsed += 16;
		}
		else
		{
			const unsigned iLo = iKeep & 0xFF, iHi = iKeep >> 8;
			const __m128i vLo = _mm_shuffle_epi8( v, _mm_loadl_epi64( (const __m128i *) pack.aIndex[iLo] ) );
			_mm_storel_epi64( (__m128i *) (buf + iUsed), vLo );
			iUsed += pack.aCount[iLo];
			const __m128i vHi = _mm_shuffle_epi8( v, _mm_add_epi8( _mm_loadl_epi64( (const __m128i *) pack.aIndex[iHi] ), vEight ) );
			_mm_storel_epi64( (__m128i *) (buf + iUsed), vHi );
			iUsed += pack.aCount[iHi];
		}
		if( iUsed >= 4096 )
		{
			uCRC = GetCRC32( uCRC, buf, iUsed );
			iUsed = 0;
		}
	}
	uCRC = GetCRC32( uCRC, buf, iUsed );
	return HashNoteTextPlain( uCRC, p, pEnd );
}

bool HasSSSE3()
{
	__builtin_cpu_init();
	return __builtin_cpu_supports( "ssse3" );
}
#endif

unsigned HashNoteText( const CStdString &sText )
{
	const char *p = sText.data(), *pEnd = p + sText.size();
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
	static const bool bSSSE3 = HasSSSE3();
	if( bSSSE3 )
		return HashNoteTextSSSE3( p, pEnd );
#endif
	return HashNoteTextPlain( 0, p, pEnd );
}
}

unsigned Steps::GetHash() const
{
	if( IsAutogen() )
		return 0;
	if( !m_bHashIsValid )
	{
		// Text held as it is hashed in place, not copied first.
		if( !m_bNoteDataIsFilled && !m_sNoteDataCompressed.empty() )
			m_uHash = HashNoteText( m_sNoteDataCompressed );
		else
			m_uHash = HashNoteText( GetNoteText() );
		m_bHashIsValid = true;
	}
	return m_uHash;
}

void Steps::SetNoteData( const NoteData &in )
{
	ASSERT( !IsAutogen() );
	m_pNoteData.reset( new NoteData( in ) );
	m_bNoteDataIsFilled = true;
	m_sNoteDataCompressed = "";
	m_bHashIsValid = false;
	m_bNotesMatchFile = false;
}

void Steps::SetNoteText( CStdString sText )
{
	ASSERT( !IsAutogen() );
	m_pNoteData.reset();
	m_bNoteDataIsFilled = false;
	m_sNoteDataCompressed = std::move( sText );
	// Hashed when first asked for (Compress asks before it drops the text):
	// most charts of a library are never looked up by hash.
	m_bHashIsValid = false;
	m_bNotesMatchFile = true;
}

CStdString Steps::GetNoteText() const
{
	if( IsAutogen() )
	{
		NoteData nd;
		GetNoteData( nd );
		return NoteDataUtil::GetNoteText( nd );
	}
	if( m_bNoteDataIsFilled )
		return NoteDataUtil::GetNoteText( *m_pNoteData );
	if( !m_sNoteDataCompressed.empty() )
		return m_sNoteDataCompressed;
	CStdString sText;
	ReadNoteTextFromFile( sText );
	return sText;
}

void Steps::GetNoteData( NoteData &out ) const
{
	if( IsAutogen() )
	{
		NoteData parent;
		m_pParent->GetNoteData( parent );
		StepsUtil::ConvertTracks( parent, m_pParent->m_StepsType, m_StepsType, out );
		return;
	}
	// Note text held in memory decodes straight into the caller's copy:
	// decoding costs about what copying a decoded chart would, and keeping
	// a second decoded copy would double the work and the memory.
	if( !m_bNoteDataIsFilled && !m_sNoteDataCompressed.empty() )
	{
		DecodeNoteText( m_sNoteDataCompressed, out );
		return;
	}
	Decompress();
	out = *m_pNoteData;
}

void Steps::DecodeNoteText( const CStdString &sText, NoteData &out ) const
{
	const int iTracks = m_StepsType == STEPS_TYPE_INVALID ? 0 : GameManager::StepsTypeToNumTracks( m_StepsType );
	if( sText.empty() )
	{
		out.Init();
		out.SetNumTracks( iTracks );
	}
	else
		NoteDataUtil::LoadFromNoteText( out, sText, iTracks );
}

void Steps::Decompress() const
{
	if( IsAutogen() || m_bNoteDataIsFilled )
		return;

	CStdString sText = m_sNoteDataCompressed;
	if( sText.empty() && !m_sFilename.empty() && !ReadNoteTextFromFile( sText ) && LOG )
		LOG->Warn( "The notes of a %s chart could not be read again from \"%s\".",
			GameManager::StepsTypeToString( m_StepsType ).c_str(), m_sFilename.c_str() );

	m_pNoteData.reset( new NoteData );
	DecodeNoteText( sText, *m_pNoteData );
	m_bNoteDataIsFilled = true;
}

bool Steps::HeldTextIsAsWritten() const
{
	if( IsAutogen() || m_sNoteDataCompressed.empty() )
		return true;
	NoteData nd;
	if( m_bNoteDataIsFilled )
		nd = *m_pNoteData;
	else
		DecodeNoteText( m_sNoteDataCompressed, nd );
	return HashNoteText( NoteDataUtil::GetNoteText( nd ) ) == GetHash();
}

bool Steps::CanReadNoteTextFromFile() const
{
	// Only the engine's own format keeps the note text whole; the other
	// formats' charts are converted when read.
	if( m_sFilename.empty() )
		return false;
	if( m_bFileIsOwnFormat )
		return true;
	const CStdString sExt = GetExtension( m_sFilename ).MakeLower();
	return sExt == "jx" || sExt == "edit" || sExt == "gmd";
}

void Steps::Compress() const
{
	// Lights charts are read all through every song; keep them decoded.
	if( IsAutogen() || m_StepsType == STEPS_TYPE_LIGHTS_CABINET )
		return;

	if( m_bNoteDataIsFilled )
	{
		if( m_sNoteDataCompressed.empty() )
			m_sNoteDataCompressed = NoteDataUtil::GetNoteText( *m_pNoteData );
		m_pNoteData.reset();
		m_bNoteDataIsFilled = false;
	}
	// The hash finds the chart again in its file, so it must be known first.
	GetHash();
	// Swapped out, not assigned: an emptied string keeps its buffer.
	if( m_bNotesMatchFile && CanReadNoteTextFromFile() )
		CStdString().swap( m_sNoteDataCompressed );
}

// The chart's "#NOTES" value in its file: type, description, difficulty,
// meter, radar values and note text. Several charts may share the first
// four, so the hash tells them apart.
bool Steps::ReadNoteTextFromFile( CStdString &sTextOut ) const
{
	if( !CanReadNoteTextFromFile() )
		return false;
	MsdFile msd;
	if( !msd.ReadFile( m_sFilename ) )
		return false;
	for( unsigned v = 0; v < msd.GetNumValues(); ++v )
	{
		if( msd.GetNumParams( v ) < 7 || !msd.GetParam( v, 0 ).EqualsNoCase( "NOTES" ) )
			continue;
		CStdString sType = msd.GetParam( v, 1 ), sDescription = msd.GetParam( v, 2 ), sDifficulty = msd.GetParam( v, 3 );
		sType.Trim();
		sDescription.Trim();
		sDifficulty.Trim();
		if( GameManager::StringToStepsTypeOrInvalid( sType ) != m_StepsType ||
			StringToDifficulty( sDifficulty ) != m_Difficulty || sDescription != m_sDescription )
			continue;
		const CStdString &sText = msd.GetParam( v, 6 );
		if( HashNoteText( sText ) != GetHash() )
			continue;
		sTextOut = sText;
		return true;
	}
	return false;
}

void Steps::CalculateRadarValues( float fMusicLengthSeconds )
{
	if( IsAutogen() )
	{
		m_RadarValues.MakeUnknown();
		return;
	}
	NoteData nd;
	GetNoteData( nd );
	NoteDataUtil::CalculateRadarValues( nd, fMusicLengthSeconds, m_RadarValues );
}

void Steps::CopyFrom( const Steps *pSource, StepsType st, float fMusicLengthSeconds )
{
	ASSERT( pSource != nullptr );
	NoteData in, out;
	pSource->GetNoteData( in );
	StepsUtil::ConvertTracks( in, pSource->m_StepsType, st, out );
	m_pParent = nullptr;
	m_StepsType = st;
	SetNoteData( out );
	m_sDescription = pSource->GetDescription();
	m_Difficulty = pSource->GetDifficulty();
	m_iMeter = pSource->GetMeter();
	CalculateRadarValues( fMusicLengthSeconds );
}

void Steps::CreateBlank( StepsType st )
{
	m_pParent = nullptr;
	m_StepsType = st;
	NoteData nd;
	nd.SetNumTracks( GameManager::StepsTypeToNumTracks( st ) );
	SetNoteData( nd );
}
