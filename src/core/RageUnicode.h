#ifndef RAGE_UNICODE_H
#define RAGE_UNICODE_H

// UTF-8 text and the 16-bit wide characters that fonts draw.

#include "core/global.h"

const wchar INVALID_CHAR = 0xFFFD;

// The length a lead byte announces: 1 below 0x80 and for continuation bytes
// (and 0xFE/0xFF), 2 to 6 for lead bytes.
int Utf8CharLength( char cLead );
// Decodes the character at iPos (within the text) and moves iPos past it.  Anything that does not
// decode to one 16-bit character (a broken or overlong sequence, a surrogate,
// a code point above U+FFFF) gives INVALID_CHAR; a broken sequence consumes
// one byte only, so decoding resumes at the next possible lead byte.
wchar Utf8DecodeCharAt( const CStdString &s, size_t &iPos );
// The first character of the text (INVALID_CHAR for an empty text).
wchar Utf8DecodeChar( const CStdString &s );
CStdStringW Utf8ToWString( const CStdString &s );
// Keeps a character above U+FFFF as a surrogate pair, where Utf8ToWString
// (what fonts draw) replaces it; WStringToUtf8 turns a pair back into it.
CStdStringW Utf8ToUtf16( const CStdString &s );
CStdString WStringToUtf8( const CStdStringW &s );
CStdString WStringToUtf8( wchar c );
// "U+%4.4x", followed by " ('%c')" for characters below 128.
CStdString CharDisplayText( wchar c );
// Replaces "&#65;" and, once no "&#" remains, "&x41;" by the character's
// UTF-8; malformed references stay as they are.
void ReplaceNumericCharRefs( CStdString &sText );
// The text in the character set of the user's locale (unconvertible
// characters become "?").
CStdString Utf8ToACP( const CStdString &s );

#endif
