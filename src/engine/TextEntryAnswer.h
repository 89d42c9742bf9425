#ifndef TEXT_ENTRY_ANSWER_H
#define TEXT_ENTRY_ANSWER_H

// The line a text entry edits: UTF-16, a character beyond U+FFFF being a
// surrogate pair; never longer than its limit in characters, and only printable characters (a paste loses its line breaks
// and other control characters before it is measured).

#include "core/global.h"

class TextEntryAnswer
{
public:
	TextEntryAnswer( const CStdString &sInitialUtf8, int iMaxLength );

	// False, leaving the answer alone, when the text would pass the limit
	// or has nothing printable to add.
	bool TryAppend( const CStdString &sUtf8 );
	// False on an empty answer.
	bool Backspace();
	bool Clear();
	// Overwrites the characters before dropping them (a password's).
	void Wipe();
	// Overwrites a text's bytes, then empties it.
	static void WipeText( CStdString &s );

	CStdString GetUtf8() const;
	// What the screen shows: "*" per byte of the UTF-8 text for a
	// password, font aliases replaced by their characters.
	CStdString GetDisplayText( bool bPassword ) const;
	int GetLength() const;
	int GetMaxLength() const { return m_iMaxLength; }

	// The key's character with shift held, as on a US keyboard.
	static char ShiftChar( char c );
	// Control characters (below 32, and 127) dropped.
	static CStdStringW Printable( const CStdStringW &s );

private:
	CStdStringW m_sAnswer;
	int m_iMaxLength;
};

#endif
