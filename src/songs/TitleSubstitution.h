#ifndef TITLE_SUBSTITUTION_H
#define TITLE_SUBSTITUTION_H

// Operator rules from "Data/Translation.dat" that replace titles,
// subtitles and artists by pattern, moving the replaced text into the
// transliterated fields so the native text can show while sorting keeps
// the Latin form.

#include "core/global.h"
#include "core/Regex.h"
#include <vector>

struct TitleFields
{
	CStdString Title, Subtitle, Artist;
	CStdString TitleTranslit, SubtitleTranslit, ArtistTranslit;
};

struct TitleTrans
{
	// Anchored at both ends; an absent pattern matches any text.
	Regex m_TitleFrom, m_SubtitleFrom, m_ArtistFrom;
	CStdString m_sTitleTo, m_sSubtitleTo, m_sArtistTo;
	CStdString m_sTitleTransTo, m_sSubtitleTransTo, m_sArtistTransTo;
	// Copy a replaced text into its transliterated field first.
	bool m_bTranslit = true;

	bool Matches( const TitleFields &tf ) const;
};

class TitleSubstitution
{
public:
	static const char *const TRANSLATION_PATH; // "Data/Translation.dat"

	// Reads TRANSLATION_PATH and keeps the rules of sSection.
	explicit TitleSubstitution( const CStdString &sSection );
	TitleSubstitution() = default;

	void Load( const CStdString &sPath, const CStdString &sSection );
	// Every matching rule in file order, each seeing the earlier results.
	void Subst( TitleFields &tf ) const;

private:
	std::vector<TitleTrans> m_aRules;
};

#endif
