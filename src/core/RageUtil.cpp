/*
 * Helpers for text, paths, small statistics and checksums, nearly all of them free of shared
 * state. They either return a new value or change the string or list passed in. The path functions
 * rest on two searches, one for the last separator and one for the extension's dot, and work on
 * the text alone without looking at the disk. The split and escape code is written once as
 * templates for the narrow and the wide string type.
 */
#include "core/global.h"
#include "core/RageUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <zlib.h>

CStdString FormatStringV( const char *fmt, va_list va )
{
	CStdString s;
	s.FormatV( fmt, va );
	return s;
}

CStdString FloatToShortestString( float f )
{
	char buf[128]; // the longest float in fixed form has 39 digits before the point and 45 after
	// Gives the fewest digits that read back as the same float: 0.1f becomes "0.1", where "%f"
	// would give "0.100000".
	const std::to_chars_result r = std::to_chars( buf, buf + sizeof(buf), f, std::chars_format::fixed );
	return r.ec == std::errc() ? CStdString( buf, r.ptr - buf ) : ssprintf( "%f", f );
}

CStdString FormatString( const char *fmt, ... )
{
	va_list va;
	va_start( va, fmt );
	CStdString s = FormatStringV( fmt, va );
	va_end( va );
	return s;
}

// Appends to asAddIt without clearing it. An empty source adds nothing, even when empty parts are
// wanted, and an empty delimiter gives the whole source as one part.
template<typename S>
static void DoSplitString( const S &sSource, const S &sDelimitor, std::vector<S> &asAddIt, bool bIgnoreEmpty )
{
	if( sSource.empty() )
		return;
	if( sDelimitor.empty() )
	{
		asAddIt.push_back( sSource );
		return;
	}
	size_t start = 0;
	for(;;)
	{
		size_t pos = sSource.find( sDelimitor, start );
		if( pos == S::npos )
			pos = sSource.size();
		// "a,,b" gives "a", "", "b", or just "a", "b" with bIgnoreEmpty. A trailing delimiter
		// likewise yields a last empty part.
		if( pos != start || !bIgnoreEmpty )
			asAddIt.push_back( sSource.substr( start, pos - start ) );
		// A delimiter that was found starts before the end, so this is true only when none was
		// left.
		if( pos == sSource.size() )
			break;
		start = pos + sDelimitor.size();
	}
}

void SplitString( const CStdString &sSource, const CStdString &sDelimitor, std::vector<CStdString> &asAddIt, bool bIgnoreEmpty )
{
	DoSplitString( sSource, sDelimitor, asAddIt, bIgnoreEmpty );
}

void SplitString( const CStdStringW &sSource, const CStdStringW &sDelimitor, std::vector<CStdStringW> &asAddIt, bool bIgnoreEmpty )
{
	DoSplitString( sSource, sDelimitor, asAddIt, bIgnoreEmpty );
}

CStdString JoinStrings( const CStdString &sDelimitor, const std::vector<CStdString> &asSource )
{
	CStdString sRet;
	for( size_t i = 0; i < asSource.size(); ++i )
	{
		if( i )
			sRet += sDelimitor;
		sRet += asSource[i];
	}
	return sRet;
}

void TrimLeft( CStdString &sStr, const char *szSet )
{
	sStr.TrimLeft( szSet );
}

void TrimRight( CStdString &sStr, const char *szSet )
{
	sStr.TrimRight( szSet );
}

CStdString Capitalize( const CStdString &s )
{
	CStdString sRet = s;
	if( !sRet.empty() )
		sRet[0] = CStdString::ToUpperASCII( sRet[0] );
	return sRet;
}

int CompareNoCaseASCII( const char *a, const char *b )
{
	for( ;; ++a, ++b )
	{
		// Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is
		// signed.
		const unsigned char ca = (unsigned char) CStdString::ToLowerASCII( *a );
		const unsigned char cb = (unsigned char) CStdString::ToLowerASCII( *b );
		if( ca != cb )
			return ca < cb ? -1 : 1;
		// Both characters are equal here, so one test ends both strings. A shorter string has
		// already differed at its terminator and sorts first.
		if( ca == 0 )
			return 0;
	}
}

bool ContainsNoCase( const std::vector<CStdString> &asStrings, const CStdString &s )
{
	for( const CStdString &sEntry: asStrings )
		if( sEntry.EqualsNoCase( s ) )
			return true;
	return false;
}

void SortStringsNoCase( std::vector<CStdString> &asStrings, bool bSortAscending )
{
	// Stable, so strings that differ only in case keep their order. Both directions use a strict
	// comparison, which the sort requires.
	std::stable_sort( asStrings.begin(), asStrings.end(),
		[bSortAscending]( const CStdString &a, const CStdString &b ) {
			const int iCmp = a.CompareNoCase( b );
			return bSortAscending ? iCmp < 0 : iCmp > 0;
		} );
}

bool IsAllDigits( const CStdString &s )
{
	return !s.empty() && s.find_first_not_of( "0123456789" ) == CStdString::npos;
}

bool IsHexDigits( const CStdString &s )
{
	return !s.empty() && s.find_first_not_of( "0123456789abcdefABCDEF" ) == CStdString::npos;
}

bool BeginsWith( const CStdString &sText, const CStdString &sStart )
{
	ASSERT( !sStart.empty() );
	// compare cuts the range to the text's length, so a text shorter than sStart simply does not
	// match.
	return sText.compare( 0, sStart.size(), sStart ) == 0;
}

void ReplaceChar( CStdString &s, char cOld, char cNew )
{
	s.Replace( cOld, cNew );
}

CStdString OrdinalString( int i )
{
	// Negated as unsigned, because the lowest int has no positive counterpart.
	const unsigned u = i < 0 ? 0u - (unsigned) i : (unsigned) i;
	const char *szSuffix = "th";
	// 11 to 13 keep "th" in every hundred: 112 gives "112th", but 121 gives "121st".
	if( u % 100 < 11 || u % 100 > 13 )
	{
		switch( u % 10 )
		{
		case 1: szSuffix = "st"; break;
		case 2: szSuffix = "nd"; break;
		case 3: szSuffix = "rd"; break;
		}
	}
	return ssprintf( "%i%s", i, szSuffix );
}

// Minutes, seconds and hundredths, truncated; hundredths never show 100.
static void SplitSeconds( float fSecs, int &iMinutes, int &iSeconds, int &iHundredths )
{
	// NaN and values beyond int's range must go before the cast below, whose result would be
	// undefined. 83.5 then splits into 1, 23 and 50.
	if( std::isnan( fSecs ) )
		fSecs = 0;
	fSecs = std::max( -1e8f, std::min( fSecs, 1e8f ) );
	const int iWhole = (int) fSecs;
	iMinutes = iWhole / 60;
	iSeconds = iWhole - iMinutes * 60;
	iHundredths = std::min( (int) ((fSecs - iWhole) * 100), 99 );
}

CStdString SecondsToMMSSMsMs( float fSecs )
{
	int iMinutes, iSeconds, iHundredths;
	SplitSeconds( fSecs, iMinutes, iSeconds, iHundredths );
	return ssprintf( "%02d:%02d.%02d", iMinutes, iSeconds, iHundredths );
}

CStdString SecondsToMSSMsMs( float fSecs )
{
	int iMinutes, iSeconds, iHundredths;
	SplitSeconds( fSecs, iMinutes, iSeconds, iHundredths );
	return ssprintf( "%01d:%02d.%02d", iMinutes, iSeconds, iHundredths );
}

CStdString FormatByteCount( uint64_t iBytes )
{
	static const struct { uint64_t iSize; const char *szUnit; } Units[] = {
		{ 1ull << 30, "GB" }, { 1ull << 20, "MB" }, { 1ull << 10, "KB" },
	};
	// Largest unit first, so the first match is the right one: 1536 gives "1.50 KB", while 1023
	// falls through to bytes.
	for( const auto &u : Units )
		if( iBytes >= u.iSize )
			return ssprintf( "%.02f %s", (double) iBytes / u.iSize, u.szUnit );
	return ssprintf( "%llu bytes", (unsigned long long) iBytes );
}

float MeanOfFloats( const float *pStart, const float *pEnd )
{
	if( pStart == pEnd )
		return 0;
	float fSum = 0;
	for( const float *p = pStart; p != pEnd; ++p )
		fSum += *p;
	return fSum / (pEnd - pStart);
}

float SampleStdDevOfFloats( const float *pStart, const float *pEnd )
{
	const ptrdiff_t iCount = pEnd - pStart;
	// The divisor below is the count minus one, so a single value has no deviation to compute. For
	// 1 and 3 the mean is 2, the squares sum to 2 and the result is about 1.41.
	if( iCount < 2 )
		return 0;
	const float fMean = MeanOfFloats( pStart, pEnd );
	float fSumSq = 0;
	for( const float *p = pStart; p != pEnd; ++p )
		fSumSq += (*p - fMean) * (*p - fMean);
	return sqrtf( fSumSq / (iCount - 1) );
}

CStdString GetVersionDate()
{
#ifdef TREVALION_VERSION_DATE
	return TREVALION_VERSION_DATE;
#endif
	// __DATE__ is "Mmm dd yyyy".
	static const char szMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
	const char *szDate = __DATE__;
	// Each name takes three letters, so the offset gives the month: "Mar" is at 6, and 6 / 3 + 1 =
	// 3.
	const int iMonth = (int) (strstr( szMonths, CStdString( szDate, 3 ).c_str() ) - szMonths) / 3 + 1;
	// A one-digit day is padded with a space, which atoi skips; the format below turns it into a
	// zero.
	const int iDay = atoi( szDate + 4 );
	return ssprintf( "%s%02d%02d", szDate + 7, iMonth, iDay );
}

void FixSlashes( CStdString &sPath )
{
	sPath.Replace( '\\', '/' );
}

void SimplifyPath( CStdString &sPath, bool bRemoveLeadingDot )
{
	// These three facts are read first because splitting drops the slashes and the dots that carry
	// them.
	const bool bAbsolute = !sPath.empty() && sPath[0] == '/';
	const bool bFolder = !sPath.empty() && sPath.back() == '/';
	const bool bLeadingDot = !bRemoveLeadingDot && (sPath == "." || sPath.compare( 0, 2, "./" ) == 0);

	std::vector<CStdString> asParts, asOut;
	SplitString( sPath, "/", asParts, true );
	for( const CStdString &sPart : asParts )
	{
		if( sPart == "." )
			continue;
		// Cancels the part before it. With nothing left to cancel the ".." stays: "a/../../b"
		// becomes "../b".
		if( sPart == ".." && !asOut.empty() && asOut.back() != ".." )
			asOut.pop_back();
		else
			asOut.push_back( sPart );
	}

	CStdString sRet = JoinStrings( "/", asOut );
	if( bLeadingDot )
		sRet = sRet.empty() ? CStdString( "." ) : "./" + sRet;
	if( bAbsolute )
		sRet = "/" + sRet;
	// Only when parts remain, or "/" would become "//".
	if( bFolder && !asOut.empty() )
		sRet += '/';
	sPath = sRet;
}

// Both separators count, so that paths not yet fixed split the same way.
static const char *const SLASHES = "/\\";

// The position of the extension's dot, or npos.
static size_t ExtensionDot( const CStdString &sPath )
{
	const size_t iDot = sPath.find_last_of( '.' );
	const size_t iSlash = sPath.find_last_of( SLASHES );
	// A dot before the last separator belongs to a folder: "a.b/c" has no extension.
	if( iDot == CStdString::npos || (iSlash != CStdString::npos && iSlash > iDot) )
		return CStdString::npos;
	return iDot;
}

CStdString SetExtension( const CStdString &sPath, const CStdString &sExt )
{
	// Without a dot the length is npos, which takes the whole path. sExt comes without its dot,
	// and an empty one just strips the old extension.
	CStdString sRet = sPath.substr( 0, ExtensionDot( sPath ) );
	if( !sExt.empty() )
		sRet += "." + sExt;
	return sRet;
}

CStdString GetExtension( const CStdString &sPath )
{
	const size_t iDot = ExtensionDot( sPath );
	return iDot == CStdString::npos ? CStdString() : sPath.substr( iDot + 1 );
}

CStdString Basename( const CStdString &sPath )
{
	// Trailing separators are skipped, so "a/b/" gives "b". A path of nothing but separators has
	// no name.
	const size_t iEnd = sPath.find_last_not_of( SLASHES );
	if( iEnd == CStdString::npos )
		return CStdString();
	const size_t iSlash = sPath.find_last_of( SLASHES, iEnd );
	const size_t iStart = iSlash == CStdString::npos ? 0 : iSlash + 1;
	return sPath.substr( iStart, iEnd + 1 - iStart );
}

CStdString Dirname( const CStdString &sPath )
{
	const size_t iEnd = sPath.find_last_not_of( SLASHES );
	// No name in the path: an empty one means the current folder, and one of separators only means
	// the root.
	if( iEnd == CStdString::npos )
		return sPath.empty() ? "./" : "/";
	const size_t iSlash = sPath.find_last_of( SLASHES, iEnd );
	if( iSlash == CStdString::npos )
		return "./";
	// Keeps the separator, so a file name can be appended directly: "a/b/" gives "a/".
	return sPath.substr( 0, iSlash + 1 );
}

CStdString GetFileNameWithoutExtension( const CStdString &sPath )
{
	return SetExtension( Basename( sPath ), "" );
}

// The three results joined give sPath again: "a/b.c" splits into "a/", "b" and ".c". So sExt keeps
// its dot, unlike GetExtension, and a trailing slash leaves sFilename empty, unlike Basename.
// sPath is still read after sDir and sFilename are written, so neither may be the same string.
void SplitPath( const CStdString &sPath, CStdString &sDir, CStdString &sFilename, CStdString &sExt )
{
	const size_t iSlash = sPath.find_last_of( SLASHES );
	const size_t iNameStart = iSlash == CStdString::npos ? 0 : iSlash + 1;
	const size_t iDot = ExtensionDot( sPath );
	const size_t iNameEnd = iDot == CStdString::npos ? sPath.size() : iDot;
	sDir = sPath.substr( 0, iNameStart );
	sFilename = sPath.substr( iNameStart, iNameEnd - iNameStart );
	sExt = sPath.substr( iNameEnd );
}

unsigned GetStringCRC32( const CStdString &sText )
{
	return GetCRC32( 0, sText.data(), sText.size() );
}

// Passing an earlier result as uCRC continues it, so data can be summed in pieces; start with 0.
// An empty block returns uCRC unchanged.
unsigned GetCRC32( unsigned uCRC, const void *pData, size_t iSize )
{
	const Bytef *p = (const Bytef *) pData;
	uLong crc = uCRC;
	while( iSize > 0 )
	{
		// zlib takes the length as a uInt, which is narrower than size_t on 64-bit systems, so
		// large blocks go in pieces of at most 1 GiB.
		const uInt iChunk = (uInt) std::min<size_t>( iSize, 1u << 30 );
		crc = crc32( crc, p, iChunk );
		p += iChunk;
		iSize -= iChunk;
	}
	return (unsigned) crc;
}

template<typename S>
static void PrintEscaped( const S &s, const char *szPrefix, std::ostream *os )
{
	*os << szPrefix << '"';
	for( const auto c : s )
	{
		// Widened through the unsigned type: a signed char of 0xE9 would otherwise become
		// 0xFFFFFFE9 and print eight digits instead of "\xE9".
		const unsigned u = (typename std::make_unsigned<typename S::value_type>::type) c;
		if( u == '"' || u == '\\' )
			*os << '\\' << (char) u;
		else if( u >= 0x20 && u < 0x7F )
			*os << (char) u;
		else
			*os << ssprintf( sizeof(c) == 1 ? "\\x%02X" : "\\u%04X", u );
	}
	*os << '"';
}

void PrintTo( const CStdString &s, std::ostream *os ) { PrintEscaped( s, "", os ); }
// The "u" prefix tells wide text from narrow text with the same characters.
void PrintTo( const CStdStringW &s, std::ostream *os ) { PrintEscaped( s, "u", os ); }
