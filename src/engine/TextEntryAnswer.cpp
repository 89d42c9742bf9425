/*
 * Holds the text being typed as UTF-16 and turns it into UTF-8 for its users. Incoming text passes
 * through Printable and is then measured by CountChars before TryAppend accepts it. The limit
 * therefore counts characters, while Backspace and the wiping methods work on stored elements.
 */
#include "core/global.h"
#include "engine/TextEntryAnswer.h"
#include "core/RageUnicode.h"
#include "themes/FontCharAliases.h"
#include <cctype>

TextEntryAnswer::TextEntryAnswer( const CStdString &sInitialUtf8, int iMaxLength ):
	m_sAnswer( Utf8ToUtf16( sInitialUtf8 ) ), m_iMaxLength( iMaxLength )
{
}

CStdStringW TextEntryAnswer::Printable( const CStdStringW &s )
{
	CStdStringW sOut;
	for( char16_t c: s )
		if( c >= 32 && c != 127 )
			sOut += c;
	return sOut;
}

// A surrogate pair is one character.
static int CountChars( const CStdStringW &s )
{
	// Skipping the second half of each pair counts the pair once: "a" plus one character beyond
	// U+FFFF is three elements but two characters.
	int iChars = 0;
	for( char16_t c: s )
		if( c < 0xDC00 || c > 0xDFFF )
			++iChars;
	return iChars;
}

int TextEntryAnswer::GetLength() const
{
	return CountChars( m_sAnswer );
}

bool TextEntryAnswer::TryAppend( const CStdString &sUtf8 )
{
	// Characters beyond U+FFFF stay as surrogate pairs, so a name keeps them.
	const CStdStringW sAdd = Printable( Utf8ToUtf16( sUtf8 ) );
	// All or nothing: with a limit of 10 and 9 characters present, a paste of 2 is refused whole,
	// not cut to 1.
	if( sAdd.empty() || GetLength() + CountChars( sAdd ) > m_iMaxLength )
		return false;
	m_sAnswer += sAdd;
	return true;
}

bool TextEntryAnswer::Backspace()
{
	if( m_sAnswer.empty() )
		return false;
	// A character beyond the first 65536 is two elements: both go.
	size_t iCut = m_sAnswer.size() - 1;
	if( iCut > 0 && m_sAnswer[iCut] >= 0xDC00 && m_sAnswer[iCut] <= 0xDFFF && m_sAnswer[iCut - 1] >= 0xD800 && m_sAnswer[iCut - 1] <= 0xDBFF )
		--iCut;
	m_sAnswer.erase( iCut );
	return true;
}

bool TextEntryAnswer::Clear()
{
	if( m_sAnswer.empty() )
		return false;
	m_sAnswer.clear();
	return true;
}

void TextEntryAnswer::Wipe()
{
	// Writing through a volatile pointer keeps the compiler from dropping the zeroes as writes to
	// text about to be discarded.
	volatile CStdStringW::value_type *p = m_sAnswer.empty() ? nullptr : &m_sAnswer[0];
	for( size_t i = 0; p && i < m_sAnswer.size(); ++i )
		p[i] = 0;
	m_sAnswer.clear();
}

void TextEntryAnswer::WipeText( CStdString &s )
{
	volatile char *p = s.empty() ? nullptr : &s[0];
	for( size_t i = 0; p && i < s.size(); ++i )
		p[i] = 0;
	s.clear();
}

CStdString TextEntryAnswer::GetUtf8() const
{
	return WStringToUtf8( m_sAnswer );
}

CStdString TextEntryAnswer::GetDisplayText( bool bPassword ) const
{
	CStdString s = GetUtf8();
	if( bPassword )
		s = CStdString( s.size(), '*' );
	FontCharAliases::ReplaceMarkers( s );
	return s;
}

char TextEntryAnswer::ShiftChar( char c )
{
	if( c >= 'a' && c <= 'z' )
		return (char) toupper( (unsigned char) c );
	static const char szFrom[] = "',-./0123456789;=[\\]`";
	static const char szTo[] = "\"<_>?)!@#$%^&*(:+{|}~";
	// The two tables run in parallel, so their order must match: '2' is at index 7, as is '@'.
	for( int i = 0; szFrom[i]; ++i )
		if( szFrom[i] == c )
			return szTo[i];
	return c;
}
