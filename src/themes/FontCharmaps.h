#ifndef FONT_CHARMAPS_H
#define FONT_CHARMAPS_H

// Named sequences of characters that a font page maps to consecutive frames.
// M_SKIP marks a position that maps no character.

#include "core/global.h"

namespace FontCharmaps
{
	const wchar M_SKIP = 0xFEFF;
	// The sequence of a name (looked up in lower case), or null.
	const wchar *Find( const CStdString &sName, size_t *piLength = nullptr );
}

#endif
