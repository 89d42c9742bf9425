#include "core/global.h"
#include "core/RageUnicode.h"
#include "core/RageUtil.h"

#include <iconv.h>
#include <langinfo.h>

int Utf8CharLength( char cLead )
{
	const unsigned char c = (unsigned char) cLead;
	if( c < 0xC0 ) return 1;	// ASCII or a continuation byte
	if( c < 0xE0 ) return 2;
	if( c < 0xF0 ) return 3;
	if( c < 0xF8 ) return 4;
	if( c < 0xFC ) return 5;
	if( c < 0xFE ) return 6;
	return 1;
}

// The code point at iPos, or INVALID_CHAR for a broken, overlong or
// surrogate sequence; moves iPos past what it read.
static uint32_t DecodeCodePointAt( const CStdString &s, size_t &iPos )
{
	const unsigned char cLead = (unsigned char) s[iPos];
	const int iLen = Utf8CharLength( cLead );
	if( cLead < 0x80 )
	{
		++iPos;
		return cLead;
	}
	if( iLen == 1 || iPos + iLen > s.size() )
	{
		++iPos;
		return INVALID_CHAR;
	}

	// The lead byte keeps 7 - iLen payload bits; each continuation byte six.
	uint32_t iCode = cLead & (0x7F >> iLen);
	for( int i = 1; i < iLen; ++i )
	{
		const unsigned char c = (unsigned char) s[iPos + i];
		if( (c & 0xC0) != 0x80 )
		{
			++iPos;
			return INVALID_CHAR;
		}
		iCode = (iCode << 6) | (c & 0x3F);
	}
	iPos += iLen;

	// Overlong forms would let "/" or "." slip past checks on the bytes.
	static const uint32_t iMinForLength[7] = { 0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000 };
	if( iCode < iMinForLength[iLen] || iCode > 0x10FFFF || (iCode >= 0xD800 && iCode <= 0xDFFF) )
		return INVALID_CHAR;
	return iCode;
}

wchar Utf8DecodeCharAt( const CStdString &s, size_t &iPos )
{
	const uint32_t iCode = DecodeCodePointAt( s, iPos );
	return iCode > 0xFFFF ? INVALID_CHAR : (wchar) iCode;
}

wchar Utf8DecodeChar( const CStdString &s )
{
	if( s.empty() )
		return INVALID_CHAR;
	size_t iPos = 0;
	return Utf8DecodeCharAt( s, iPos );
}

CStdStringW Utf8ToWString( const CStdString &s )
{
	CStdStringW sRet;
	sRet.reserve( s.size() );
	size_t iPos = 0;
	while( iPos < s.size() )
		sRet += Utf8DecodeCharAt( s, iPos );
	return sRet;
}

CStdStringW Utf8ToUtf16( const CStdString &s )
{
	CStdStringW sRet;
	sRet.reserve( s.size() );
	size_t iPos = 0;
	while( iPos < s.size() )
	{
		const uint32_t iCode = DecodeCodePointAt( s, iPos );
		if( iCode > 0xFFFF )
		{
			sRet += (wchar) ( 0xD800 + ((iCode - 0x10000) >> 10) );
			sRet += (wchar) ( 0xDC00 + ((iCode - 0x10000) & 0x3FF) );
		}
		else
			sRet += (wchar) iCode;
	}
	return sRet;
}

static void AppendUtf8( CStdString &sOut, uint32_t iCode )
{
	if( iCode < 0x80 )
		sOut += (char) iCode;
	else if( iCode < 0x800 )
	{
		sOut += (char) (0xC0 | (iCode >> 6));
		sOut += (char) (0x80 | (iCode & 0x3F));
	}
	else if( iCode < 0x10000 )
	{
		sOut += (char) (0xE0 | (iCode >> 12));
		sOut += (char) (0x80 | ((iCode >> 6) & 0x3F));
		sOut += (char) (0x80 | (iCode & 0x3F));
	}
	else
	{
		sOut += (char) (0xF0 | (iCode >> 18));
		sOut += (char) (0x80 | ((iCode >> 12) & 0x3F));
		sOut += (char) (0x80 | ((iCode >> 6) & 0x3F));
		sOut += (char) (0x80 | (iCode & 0x3F));
	}
}

static bool IsHighSurrogate( wchar c ) { return c >= 0xD800 && c <= 0xDBFF; }
static bool IsLowSurrogate( wchar c ) { return c >= 0xDC00 && c <= 0xDFFF; }

CStdString WStringToUtf8( const CStdStringW &s )
{
	// A surrogate pair is one character; a lone half has no UTF-8 form.
	CStdString sRet;
	for( size_t i = 0; i < s.size(); ++i )
	{
		const wchar c = s[i];
		if( IsHighSurrogate( c ) && i + 1 < s.size() && IsLowSurrogate( s[i+1] ) )
		{
			AppendUtf8( sRet, 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(s[i+1]) - 0xDC00) );
			++i;
		}
		else if( IsHighSurrogate( c ) || IsLowSurrogate( c ) )
			AppendUtf8( sRet, INVALID_CHAR );
		else
			AppendUtf8( sRet, c );
	}
	return sRet;
}

CStdString WStringToUtf8( wchar c )
{
	return WStringToUtf8( CStdStringW( 1, c ) );
}

CStdString CharDisplayText( wchar c )
{
	CStdString sRet = ssprintf( "U+%4.4x", (unsigned) c );
	if( c < 128 )
		sRet += ssprintf( " ('%c')", (char) c );
	return sRet;
}

// Reads the digits of a reference at iPos up to its ";".  False when there
// are no digits or no ";"; values that overflow saturate above 0xFFFF.
static bool ParseCharRef( const CStdString &s, size_t iPos, bool bHex, uint32_t &iValue, size_t &iEnd )
{
	iValue = 0;
	size_t i = iPos;
	for( ; i < s.size(); ++i )
	{
		const char c = s[i];
		int iDigit;
		if( c >= '0' && c <= '9' ) iDigit = c - '0';
		else if( bHex && c >= 'a' && c <= 'f' ) iDigit = c - 'a' + 10;
		else if( bHex && c >= 'A' && c <= 'F' ) iDigit = c - 'A' + 10;
		else break;
		iValue = std::min<uint32_t>( iValue * (bHex ? 16 : 10) + iDigit, 0x10000 );
	}
	if( i == iPos || i >= s.size() || s[i] != ';' )
		return false;
	iEnd = i + 1;
	return true;
}

void ReplaceNumericCharRefs( CStdString &sText )
{
	size_t iPos = 0;
	for(;;)
	{
		bool bHex = false;
		size_t iStart = sText.find( "&#", iPos );
		if( iStart == CStdString::npos )
		{
			bHex = true;
			iStart = sText.find( "&x", iPos );
			if( iStart == CStdString::npos )
				return;
		}
		iPos = iStart + 1;

		uint32_t iValue;
		size_t iEnd;
		if( !ParseCharRef( sText, iStart + 2, bHex, iValue, iEnd ) )
			continue;
		// Digits are read as decimal even with a leading zero ("&#065;" is "A"),
		// and a NUL would cut the text short for every C-string consumer.
		if( iValue > 0xFFFF || iValue == 0 )
			iValue = INVALID_CHAR;
		sText.replace( iStart, iEnd - iStart, WStringToUtf8( (wchar) iValue ) );
	}
}

CStdString Utf8ToACP( const CStdString &s )
{
	const CStdStringW sWide = Utf8ToWString( s );
	const char *szCodeset = nl_langinfo( CODESET );
	if( szCodeset == nullptr || !strcmp( szCodeset, "UTF-8" ) )
		return WStringToUtf8( sWide );

	iconv_t cd = iconv_open( szCodeset, "UTF-8" );
	if( cd == (iconv_t) -1 )
		return WStringToUtf8( sWide );
	CStdString sRet;
	for( wchar c : sWide )
	{
		CStdString sChar = WStringToUtf8( c );
		char szOut[16];
		char *pIn = &sChar[0], *pOut = szOut;
		size_t iInLeft = sChar.size(), iOutLeft = sizeof(szOut);
		if( iconv( cd, &pIn, &iInLeft, &pOut, &iOutLeft ) == (size_t) -1 )
			sRet += '?';
		else
			sRet.append( szOut, pOut - szOut );
	}
	iconv_close( cd );
	return sRet;
}
