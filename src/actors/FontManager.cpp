/*
 * Shares loaded fonts through a cache counted by reference, so equal path and character pairs get
 * one Font. LoadFont and CopyFont each add a reference that UnloadFont must give back, and the
 * last one frees the font. Fonts still cached when the manager is destroyed are logged and
 * deleted.
 */
#include "core/global.h"
#include "actors/FontManager.h"
#include "actors/Font.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include <map>
#include <utility>

FontManager *FONT = nullptr;

namespace
{
// Keyed by path, then characters, both compared byte by byte.
typedef std::map<std::pair<CStdString, CStdString>, Font *> FontCache;
FontCache g_Fonts;
}

FontManager::~FontManager()
{
	for( auto &f: g_Fonts )
	{
		LOG->Trace( "FONT LEAK: '%s', RefCount = %d.", f.first.first.c_str(), f.second->m_iRefCount );
		delete f.second;
	}
	g_Fonts.clear();
}

Font *FontManager::LoadFont( const CStdString &sPath, const CStdString &sChars )
{
	const auto key = std::make_pair( sPath, sChars );
	auto it = g_Fonts.find( key );
	if( it != g_Fonts.end() )
	{
		++it->second->m_iRefCount;
		return it->second;
	}
	// A new Font starts with a count of 1, which is the caller's reference.
	Font *pFont = new Font;
	pFont->Load( sPath, sChars );
	g_Fonts[key] = pFont;
	return pFont;
}

Font *FontManager::CopyFont( Font *pFont )
{
	++pFont->m_iRefCount;
	return pFont;
}

void FontManager::UnloadFont( Font *pFont )
{
	for( auto it = g_Fonts.begin(); it != g_Fonts.end(); ++it )
	{
		if( it->second != pFont )
			continue;
		if( --pFont->m_iRefCount == 0 )
		{
			delete pFont;
			g_Fonts.erase( it );
		}
		// Returning at once matters, as erase has invalidated the iterator.
		return;
	}
	RageFatalError( "Unloaded an unknown font (%p)", (void *) pFont );
}

void FontManager::ReloadAll()
{
	for( auto &f: g_Fonts )
		f.second->Refresh();
}

int FontManager::GetNumFonts() const { return (int) g_Fonts.size(); }
