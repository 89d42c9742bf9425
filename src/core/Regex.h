#ifndef REGEX_H
#define REGEX_H

// A regular expression (PCRE syntax), compiled once, caseless.  Whole-text
// matches are written as "^(...)$".  A pattern that does not compile keeps the
// reason in GetError and matches nothing.

#include "core/global.h"
#include <pcre.h>

class Regex
{
public:
	explicit Regex( const CStdString &sPattern = "" );
	Regex( const Regex &rhs );
	Regex &operator=( const Regex &rhs );
	~Regex();

	void Set( const CStdString &sPattern );
	const CStdString &GetPattern() const { return m_sPattern; }
	bool IsValid() const { return m_pReg != nullptr; }
	const CStdString &GetError() const { return m_sError; }

	// True when the pattern matches anywhere in the text.
	bool Compare( const CStdString &sText ) const;
	// The same, filling asMatches with every group in order ("" for a group
	// that took no part); asMatches is left alone when nothing matches.
	bool Compare( const CStdString &sText, std::vector<CStdString> &asMatches ) const;

	// Capture pairs the matcher keeps, the whole match included.
	static const int MAX_CAPTURE_PAIRS = 128;

private:
	void Compile();
	void Release();
	// The offset pairs of a match, or a negative count when none.
	int Exec( const CStdString &sText, int *piOffsets, int iOffsets ) const;

	CStdString m_sPattern;
	CStdString m_sError;
	pcre *m_pReg;
	pcre_extra m_Extra;	// the matcher's limits
	int m_iBackrefs;	// capturing groups in the pattern
};

#endif
