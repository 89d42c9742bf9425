#ifndef FONT_H
#define FONT_H

// A bitmap font: texture pages cut into glyph frames and a map from
// characters to glyphs. "Fonts/_title" stands for "_title 16x16 [main].png",
// "_title 8x8 [alt].png" and "_title.ini" in that folder; fonts import other
// theme fonts, and every top-level font first imports "Common default".
// Fonts are shared and freed only through FONT. Main thread only.

#include "core/global.h"
#include <map>
#include <vector>

class FontPage;
class IniFile;
struct FontGlyph;
struct FontPageConfig;

class Font
{
public:
	Font() = default;
	Font( const Font & ) = delete;
	Font &operator=( const Font & ) = delete;
	~Font();

	// sChars is "" for fonts of INI files, else the characters of one
	// texture's frames in order. A broken font is fatal.
	void Load( const CStdString &sPath, const CStdString &sChars );
	// The same, handing back what would be fatal instead.
	CStdString TryLoad( const CStdString &sPath, const CStdString &sChars );
	void Clear();
	void Refresh();

	// The glyph of c, else the default glyph (U+F8FF); a font without one
	// has an empty glyph in its place.
	const FontGlyph &GetGlyph( wchar c ) const;
	const FontGlyph &FindGlyph( wchar c ) const { return GetGlyph( c ); }
	bool CanRenderAll( const CStdStringW &sText ) const;
	int GetLineWidthInSourcePixels( const CStdStringW &sLine ) const;
	int MeasureLineWidth( const CStdStringW &sLine ) const { return GetLineWidthInSourcePixels( sLine ); }
	int GetHeight() const;
	int GetLineSpacing() const;

	const CStdString &GetPath() const { return m_sPath; }
	const CStdString &GetChars() const { return m_sChars; }
	const std::vector<FontPage *> &GetPages() const { return m_apPages; }
	const FontPage *GetDefaultPage() const { return m_pDefault; }
	const std::map<wchar, FontGlyph *> &GetCharMap() const { return m_CharToGlyph; }

	int m_iRefCount = 1;

	// The lower-cased font name of a path's file name; fatal when nothing of
	// the name is left.
	static CStdString FontNameFromPath( const CStdString &sPath );
	// Drops every path whose font name differs from sPath's (ignoring case).
	// A "X.redir" redirect counts under the name X.
	static void KeepSameFont( std::vector<CStdString> &asPaths, const CStdString &sPath );
	static CStdString PageNameFromPath( const CStdString &sPath );
	// Texture pages and the INI (or "") of a font path; the error text.
	static CStdString FindFontFiles( const CStdString &sPath, std::vector<CStdString> &asTexturePaths, CStdString &sIniPath );

private:
	CStdString LoadInternal( const CStdString &sPath, const CStdString &sChars );
	CStdString ReadPageConfig( FontPageConfig &cfg, const IniFile &ini, const CStdString &sTexturePath, const CStdString &sSection, const CStdString &sChars ) const;
	CStdString ReadMappingKey( FontPageConfig &cfg, const CStdString &sIniPath, const CStdString &sKey, const CStdString &sValue, const CStdString &sTexturePath ) const;
	void MergeImported( Font &other );
	void AppendPage( FontPage *pPage );
	void MapLowercaseToCapitals();

	CStdString m_sPath, m_sChars;
	std::vector<FontPage *> m_apPages;
	FontPage *m_pDefault = nullptr;
	std::map<wchar, FontGlyph *> m_CharToGlyph;
	FontGlyph *m_aASCII[128] = {};
	FontGlyph *m_pDefaultGlyph = nullptr;
};

#endif
