/*
 * Checks how a font's name is cut out of a file path, and how a list of paths is narrowed to the
 * files that belong to one font.
 */
#include "core/global.h"
#include "actors/Font.h"
#include <gtest/gtest.h>

TEST( Font, FontNameFromPath )
{
	// A frame size goes when it ends the name, but "2x3" followed by a hint in parentheses stays
	// part of it.
	struct { const char *szPath, *szName; } aCases[] = {
		{ "Themes/A/Fonts/Common Normal.ini", "common normal" },
		{ "Fonts/Common normal 16x16.png", "common normal" },
		{ "Common normal [alt] 8x8.png", "common normal" },
		{ "Common normal (res 320x240).png", "common normal" },
		{ "Common normal [main] (doubleres) 16x16 (res 640x480).png", "common normal" },
		{ "Header 2x3 (mipmaps).png", "header 2x3" },
		{ "Common title.redir", "common title.redir" },
		{ "Score", "score" },
	};
	for( auto &t: aCases )
		EXPECT_EQ( Font::FontNameFromPath( t.szPath ), t.szName ) << t.szPath;
	// Nothing is left once the space and extension go, which ends the process; EXPECT_EXIT makes
	// the call in a child process.
	EXPECT_EXIT( Font::FontNameFromPath( " .png" ), testing::ExitedWithCode( 1 ), "Can't parse font filename" );
}

TEST( Font, KeepSameFontCountsRedirectsUnderTheirName )
{
	// The match ignores case. "Common titles" merely begins with the wanted name, so it goes.
	std::vector<CStdString> asPaths = { "F/Common title.redir", "F/Common title 16x16.png", "F/Common titles.ini", "F/Common Title.ini" };
	Font::KeepSameFont( asPaths, "Common title" );
	EXPECT_EQ( asPaths, ( std::vector<CStdString>{ "F/Common title.redir", "F/Common title 16x16.png", "F/Common Title.ini" } ) );
}
