/*
 * Turns text of unknown encoding into UTF-8 by trying the stricter readings first. Text that is
 * already valid UTF-8 is kept, then Shift-JIS is tried as a whole, and Windows-1252 comes last
 * because its conversion accepts every byte and would hide the other two.
 */
#include "core/global.h"
#include "songs/formats/LegacyText.h"
#include "core/RageUnicode.h"
#include <iconv.h>

void LegacyText::StripBOM( CStdString &s )
{
	// The casts matter where char is signed: 0xEF would then be negative and never compare equal.
	if( s.size() >= 3 && (unsigned char) s[0] == 0xEF && (unsigned char) s[1] == 0xBB && (unsigned char) s[2] == 0xBF )
		s.erase( 0, 3 );
}

bool LegacyText::IsValidUtf8( const CStdString &s )
{
	const size_t iLen = s.size();
	for( size_t i = 0; i < iLen; )
	{
		const unsigned char c = s[i];
		int iMore;
		unsigned iCode;
		// 0xC0 and 0xC1 could only start overlong forms, and bytes above 0xF4 only code points
		// past U+10FFFF, so they fail at once.
		if( c < 0x80 ) { ++i; continue; }
		else if( c >= 0xC2 && c <= 0xDF ) { iMore = 1; iCode = c & 0x1F; }
		else if( c >= 0xE0 && c <= 0xEF ) { iMore = 2; iCode = c & 0x0F; }
		else if( c >= 0xF0 && c <= 0xF4 ) { iMore = 3; iCode = c & 0x07; }
		else return false;
		// The last byte needed is at i + iMore; a sequence cut off by the end of the text is
		// invalid.
		if( i + iMore >= iLen )
			return false;
		for( int k = 1; k <= iMore; ++k )
		{
			const unsigned char t = s[i + k];
			if( (t & 0xC0) != 0x80 )
				return false;
			iCode = (iCode << 6) | (t & 0x3F);
		}
		// Overlong forms, surrogates and code points beyond U+10FFFF.
		static const unsigned iMin[] = { 0, 0x80, 0x800, 0x10000 };
		// E0 80 80 decodes to 0, below the 0x800 that three bytes must reach, so it is refused.
		if( iCode < iMin[iMore] || (iCode >= 0xD800 && iCode <= 0xDFFF) || iCode > 0x10FFFF )
			return false;
		i += iMore + 1;
	}
	return true;
}

// The whole text from code page 932, or false when any byte sequence of it
// is not Shift-JIS.
static bool ShiftJisToUtf8( const CStdString &s, CStdString &sOut )
{
	iconv_t cd = iconv_open( "UTF-8", "CP932" );
	if( cd == (iconv_t) -1 )
		return false;
	CStdString sIn = s;
	// Three bytes of room per input byte, as a one-byte half-width katakana takes three in UTF-8.
	// The extra 4 keep the buffer non-empty for empty input.
	sOut.assign( s.size() * 3 + 4, '\0' );
	char *pIn = &sIn[0], *pOut = &sOut[0];
	size_t iInLeft = sIn.size(), iOutLeft = sOut.size();
	const bool bOK = iconv( cd, &pIn, &iInLeft, &pOut, &iOutLeft ) != (size_t) -1 && iInLeft == 0;
	iconv_close( cd );
	sOut.resize( pOut - &sOut[0] );
	return bOK;
}

static CStdString Windows1252ToUtf8( const CStdString &s )
{
	// 0x80-0x9F; 0 where the code page assigns nothing.
	static const wchar aHigh[32] = {
		0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
		0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
	};
	CStdString sOut;
	for( char ch : s )
	{
		const unsigned char c = ch;
		wchar w = c;
		// Other bytes equal their code points. 0x93 takes entry 19, 0x201C.
		if( c >= 0x80 && c < 0xA0 )
			w = aHigh[c - 0x80] != 0 ? aHigh[c - 0x80] : INVALID_CHAR;
		sOut += WStringToUtf8( w );
	}
	return sOut;
}

CStdString LegacyText::ToUtf8( const CStdString &s )
{
	CStdString sText = s;
	StripBOM( sText );
	if( IsValidUtf8( sText ) )
		return sText;
	CStdString sOut;
	if( ShiftJisToUtf8( sText, sOut ) )
		return sOut;
	return Windows1252ToUtf8( sText );
}
