#ifndef RAGE_UTIL_H
#define RAGE_UTIL_H

// String, path and small numeric utilities of the core library.

#include "core/global.h"
#include "core/RageUnicode.h"

CStdString FormatString( const char *fmt, ... ) PRINTF(1,2);
CStdString FormatStringV( const char *fmt, va_list va );
// Short form used all through the engine.
#define ssprintf FormatString
#define vssprintf FormatStringV
// The shortest decimal text (no exponent) that reads back as exactly f, so
// files written with it keep every value: 0.009f gives "0.009", 0.0001f
// "0.0001", 120.0f "120".
CStdString FloatToShortestString( float f );

// Appends the pieces between delimiters (one or more characters) in order,
// untrimmed; an empty text appends nothing.  Without bIgnoreEmpty, empty pieces
// are kept, also at either end.
void SplitString( const CStdString &sSource, const CStdString &sDelimitor, std::vector<CStdString> &asAddIt, bool bIgnoreEmpty = true );
void SplitString( const CStdStringW &sSource, const CStdStringW &sDelimitor, std::vector<CStdStringW> &asAddIt, bool bIgnoreEmpty = true );
inline void split( const CStdString &sSource, const CStdString &sDelimitor, std::vector<CStdString> &asAddIt, bool bIgnoreEmpty = true )
{
	SplitString( sSource, sDelimitor, asAddIt, bIgnoreEmpty );
}
CStdString JoinStrings( const CStdString &sDelimitor, const std::vector<CStdString> &asSource );

void TrimLeft( CStdString &sStr, const char *szSet = "\r\n\t " );
void TrimRight( CStdString &sStr, const char *szSet = "\r\n\t " );
// The first character upper-cased when it is an ASCII letter.
CStdString Capitalize( const CStdString &s );
// Negative, zero or positive, folding only A-Z.
int CompareNoCaseASCII( const char *a, const char *b );
inline int CompareNoCaseASCII( const CStdString &a, const CStdString &b ) { return a.CompareNoCase( b ); }
void SortStringsNoCase( std::vector<CStdString> &asStrings, bool bSortAscending = true );
// Whether the list holds the string, ignoring the case of A-Z.
bool ContainsNoCase( const std::vector<CStdString> &asStrings, const CStdString &s );
// Both are false for the empty text.
bool IsAllDigits( const CStdString &s );
bool IsHexDigits( const CStdString &s );
// Case-sensitive; asking with an empty prefix is a programming error.
bool BeginsWith( const CStdString &sText, const CStdString &sStart );
void ReplaceChar( CStdString &s, char cOld, char cNew );

// "1st", "2nd", "11th", "112th".
CStdString OrdinalString( int i );
CStdString SecondsToMMSSMsMs( float fSecs );
CStdString SecondsToMSSMsMs( float fSecs );
CStdString FormatByteCount( uint64_t iBytes );
// Single precision; an empty range gives 0, as does the deviation of fewer
// than two values, rather than a division by zero.
float MeanOfFloats( const float *pStart, const float *pEnd );
float SampleStdDevOfFloats( const float *pStart, const float *pEnd );
// The build's date as "YYYYMMDD".
CStdString GetVersionDate();

// Paths are "/"-separated virtual paths; none of these fails.
void FixSlashes( CStdString &sPath );
// Drops "." and empty components and folds "x/.."; ".." with nothing to fold
// stays in front.  A leading or trailing "/" is kept, a leading "." only when
// bRemoveLeadingDot is false.
void SimplifyPath( CStdString &sPath, bool bRemoveLeadingDot = true );
CStdString SetExtension( const CStdString &sPath, const CStdString &sExt );
CStdString GetExtension( const CStdString &sPath );
CStdString Basename( const CStdString &sPath );
// The folder part with its trailing "/", "./" when there is none.
CStdString Dirname( const CStdString &sPath );
CStdString GetFileNameWithoutExtension( const CStdString &sPath );
// "a/b.c" gives "a/", "b", ".c"; the three pieces always rejoin to the path.
void SplitPath( const CStdString &sPath, CStdString &sDir, CStdString &sFilename, CStdString &sExt );

// The CRC-32 of zlib over the bytes.
unsigned GetStringCRC32( const CStdString &sText );
// Continues a CRC-32 (start at 0) over more bytes: pieces fed in turn give
// the CRC-32 of their concatenation.
unsigned GetCRC32( unsigned uCRC, const void *pData, size_t iSize );

#endif
