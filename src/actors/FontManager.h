#ifndef FONT_MANAGER_H
#define FONT_MANAGER_H

// Shares loaded fonts (global FONT): one Font per (path, characters), with
// a reference count; the last release deletes it. Main thread only.

#include "core/global.h"

class Font;

class FontManager
{
public:
	FontManager() = default;
	FontManager( const FontManager & ) = delete;
	FontManager &operator=( const FontManager & ) = delete;
	// Fonts still held are reported as leaks, then deleted.
	~FontManager();

	Font *LoadFont( const CStdString &sPath, const CStdString &sChars = "" );
	Font *CopyFont( Font *pFont );
	void UnloadFont( Font *pFont );
	// Rebuilds every font in place; text laid out before must be laid out again.
	void ReloadAll();
	void ReloadFonts() { ReloadAll(); }
	int GetNumFonts() const;
};

extern FontManager *FONT;

#endif
