#ifndef ELEMENT_CATEGORY_H
#define ELEMENT_CATEGORY_H

// The kinds of theme element; each name is also the element folder inside a
// theme folder.

#include "core/global.h"

enum ElementCategory
{
	EC_BGANIMATIONS,
	EC_FONTS,
	EC_GRAPHICS,
	EC_NUMBERS,
	EC_SOUNDS,
	EC_OTHER,
	NUM_ElementCategory,
	EC_INVALID = NUM_ElementCategory + 1
};

// "" for EC_INVALID; any other value outside the table is a programming error.
CStdString ElementCategoryToString( ElementCategory ec );
// Ignores ASCII case; EC_INVALID when no category has that name.
ElementCategory StringToElementCategory( const CStdString &s );

#endif
