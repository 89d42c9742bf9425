#ifndef MSD_FILE_H
#define MSD_FILE_H

// The tokenizer of tagged text files (charts, courses, includes): "#" starts
// a value, ":" separates its parameters, ";" ends it and "//" starts a
// comment that runs to the end of the line. Parameter 0 of a value is its tag.

#include "core/global.h"

class MsdFile
{
public:
	typedef std::vector<CStdString> Value;

	// What a backslash does.
	enum Escapes
	{
		// An ordinary character: DWI and course files hold Windows paths.
		ESCAPES_NONE,
		// The next character is literal, so ":", ";", "#" and "//" can appear
		// inside a parameter; the backslash is dropped.
		ESCAPES_REMOVED,
		// The next character is literal, and both stay in the parameter, so a
		// caller can split it further (lists) before taking the escapes out
		// with Unescape. Every backslash of a parameter then escapes the
		// character after it.
		ESCAPES_KEPT,
	};

	bool ReadFile( const CStdString &sPath, Escapes escapes );
	void ReadFromString( const CStdString &sData, Escapes escapes );
	// bUnescape: ESCAPES_REMOVED, else ESCAPES_NONE.
	bool ReadFile( const CStdString &sPath, bool bUnescape = true ) { return ReadFile( sPath, bUnescape ? ESCAPES_REMOVED : ESCAPES_NONE ); }
	void ReadFromString( const CStdString &sData, bool bUnescape = true ) { ReadFromString( sData, bUnescape ? ESCAPES_REMOVED : ESCAPES_NONE ); }

	const CStdString &GetError() const { return m_sError; }
	Escapes GetEscapes() const { return m_Escapes; }

	unsigned GetNumValues() const { return (unsigned) m_aValues.size(); }
	unsigned GetNumParams( unsigned val ) const;
	const Value &GetValue( unsigned val ) const;
	// For a reader that takes parameters out rather than copy them.
	Value &GetValue( unsigned val );
	// The value as ESCAPES_KEPT reads it: the value itself when it was read
	// so, else its parameters escaped again into vTemp.
	const Value &GetEscapedValue( unsigned val, Value &vTemp ) const;
	// "" for a parameter beyond the value's count.
	CStdString GetParam( unsigned val, unsigned par ) const;

	// A backslash before each "\", ":", ";", "#", each character of
	// szAlsoSpecial and each "/" that follows another, so that a parameter
	// read with escapes is the text again.
	static CStdString Escape( const CStdString &sText, const char *szAlsoSpecial = "" );
	// Each backslash taken out, the character after it kept.
	static CStdString Unescape( const CStdString &sText );

private:
	std::vector<Value> m_aValues;
	CStdString m_sError;
	Escapes m_Escapes = ESCAPES_REMOVED;
};

#endif
