#ifndef FONT_H
#define FONT_H

// The font-name rules of font files: "Common normal 16x16.png",
// "Common normal [alt] (res 320x240).png" and "Common normal.ini" all belong
// to the font "common normal". The theme's element search weeds its font
// candidates with them; the font loader groups its pages by them.

#include "core/global.h"
#include <vector>

class Font
{
public:
	// The lower-cased font name of a path's file name; fatal when nothing of
	// the name is left.
	static CStdString FontNameFromPath( const CStdString &sPath );
	// Drops every path whose font name differs from sPath's (ignoring case).
	// A "X.redir" redirect counts under the name X.
	static void KeepSameFont( std::vector<CStdString> &asPaths, const CStdString &sPath );
};

#endif
