#ifndef FONT_PAGE_H
#define FONT_PAGE_H

// One texture page of a bitmap font: the texture (one reference held
// through TEXTUREMAN), cut into a grid of frames, one glyph per frame, with
// the page's metrics and its character-to-frame map.

#include "core/global.h"
#include <map>
#include <vector>

class RageTexture;
class FontPage;

struct FontGlyph
{
	FontPage *m_pPage = nullptr;
	RageTexture *m_pTexture = nullptr;
	int m_iHadvance = 0;  // pixels the pen moves after the glyph
	float m_fWidth = 0, m_fHeight = 0;
	float m_fHshift = 0;  // the quad's left edge from the pen
	float m_TexRect[4] = { 0, 0, 0, 0 }; // left, top, right, bottom
};

// The settings of one page while its font loads.
struct FontPageConfig
{
	CStdString m_sTexturePath;
	int m_iDrawExtraPixelsLeft = 0, m_iDrawExtraPixelsRight = 0;
	int m_iAddToAllWidths = 0;
	int m_iLineSpacing = -1, m_iTop = -1, m_iBaseline = -1;
	int m_iDefaultWidth = -1;
	int m_iAdvanceExtraPixels = 1;
	float m_fScaleAllWidthsBy = 1;
	CStdString m_sTextureHints = "default";
	std::map<wchar, int> m_CharToGlyphNo;
	std::map<int, int> m_GlyphWidths;

	// Maps a named charmap (or "Unicode") from an offset onto frames; iCount
	// -1 takes everything left. The error text, empty on success.
	CStdString MapCharRange( const CStdString &sMapping, int iOffset, int iFirstFrame, int iCount );
};

class FontPage
{
public:
	FontPage() = default;
	FontPage( const FontPage & ) = delete;
	FontPage &operator=( const FontPage & ) = delete;
	~FontPage();

	void Load( const FontPageConfig &cfg );

	CStdString m_sTexturePath;
	RageTexture *m_pTexture = nullptr;
	int m_iHeight = 0;      // baseline minus top
	int m_iLineSpacing = 0;
	float m_fVshift = 0;    // minus the baseline
	int m_iDrawExtraPixelsLeft = 0, m_iDrawExtraPixelsRight = 0;
	std::vector<FontGlyph> m_aGlyphs;
	std::map<wchar, int> m_CharToGlyphNo;

	int GetHeight() const { return m_iHeight; }
	int GetLineSpacing() const { return m_iLineSpacing; }

private:
	void BuildGlyphs( const std::vector<int> &aWidths, int iAdvanceExtraPixels );
	void WidenGlyphs( int iLeft, int iRight );
	// Texture coordinates per source pixel.
	float TexelRatio() const;
	int m_iFrameWidth = 0, m_iFrameHeight = 0;
};

#endif
