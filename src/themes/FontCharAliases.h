#ifndef FONT_CHAR_ALIASES_H
#define FONT_CHAR_ALIASES_H

// Names for characters that are hard to type: kana, a few symbols and Greek
// letters, and the private-use button glyphs. Text may hold markers "&name;"
// (names ignore ASCII case) and numeric references "&#9733;" or "&x2605;".

#include "core/global.h"

namespace FontCharAliases
{
	void ReplaceMarkers( CStdString &sText );
	bool LookUp( const CStdString &sName, wchar &cOut );
}

#endif
