#ifndef COLOR_BITMAP_TEXT_H
#define COLOR_BITMAP_TEXT_H

// Text whose colour may change mid-line through "|c0RRGGBB" codes, wrapped
// character by character, of which only the first or last lines may be kept
// (chat boxes). Made from code only; in Lua it is a BitmapText.

#include "actors/BitmapText.h"
#include "core/RageTypes.h"
#include <vector>

class ColorBitmapText: public BitmapText
{
public:
	struct ColorRun
	{
		RageColor c;
		int iStart; // the first glyph taking the colour, over the whole text
	};

	ColorBitmapText() = default;
	Actor *Copy() const override { return new ColorBitmapText( *this ); }

	void SetText( const CStdString &sText, const CStdString &sAlternateText = "", int iWrapWidthPixels = -1 ) override;
	// Keeps iCount lines: the first ones, or the last ones when bFromEnd.
	void LimitLines( int iCount, bool bFromEnd );
	const std::vector<ColorRun> &GetColorRuns() const { return m_aRuns; }

protected:
	void SetGlyphColors( const TweenState &state ) override;

private:
	std::vector<ColorRun> m_aRuns;
};

#endif
