#ifndef MSD_FILE_H
#define MSD_FILE_H

// The tokenizer of tagged text files (charts, courses, includes): "#" starts
// a value, ":" separates its parameters, ";" ends it and "//" starts a
// comment that runs to the end of the line. Parameter 0 of a value is its tag.

#include "global.h"

class MsdFile
{
public:
	typedef std::vector<CStdString> Value;

	// bUnescape: a backslash takes the next character literally, so ":", ";",
	// "#" and "//" can appear inside a parameter.
	bool ReadFile( const CStdString &sPath, bool bUnescape = true );
	void ReadFromString( const CStdString &sData, bool bUnescape = true );

	const CStdString &GetError() const { return m_sError; }

	unsigned GetNumValues() const { return (unsigned) m_aValues.size(); }
	unsigned GetNumParams( unsigned val ) const;
	const Value &GetValue( unsigned val ) const;
	// "" for a parameter beyond the value's count.
	CStdString GetParam( unsigned val, unsigned par ) const;

private:
	std::vector<Value> m_aValues;
	CStdString m_sError;
};

#endif
