/*
 * Turns a font path into texture pages and a character map, then answers glyph and width queries
 * from that map. TryLoad runs LoadInternal, which merges imported fonts first and appends the
 * font's own pages after them, so later entries replace earlier ones in m_CharToGlyph.
 * ReadPageConfig and ReadMappingKey carry the INI's settings to each page before it loads. The
 * map, the ASCII table and the default glyph point into pages owned by m_apPages and must be
 * dropped with them. A shared import stack tells the outermost load from an import and catches
 * cycles.
 */
#include "core/global.h"
#include "actors/Font.h"
#include "actors/FontPage.h"
#include "charts/GameManager.h"
#include "config/IniFile.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUnicode.h"
#include "core/RageUtil.h"
#include "core/Regex.h"
#include "display/RageTexture.h"
#include "files/RageFileManager.h"
#include "themes/FontCharAliases.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cstdlib>

// Strips the decorations from the end of the file name, so files of one font reduce to the same
// name. "_Title [main] 16x16.png" loses ".png", then " 16x16", then " [main]", and is lower-cased
// to "_title".
CStdString Font::FontNameFromPath( const CStdString &sPath )
{
	CStdString s = Basename( sPath );

	static const Regex reExtension( "\\....$" );
	if( reExtension.Compare( s ) )
		s = s.Left( (int) s.size() - 4 );

	// Resolution tag, frame grid, texture hints, page name: each trailing.
	static const Regex aTrailing[] = {
		Regex( "( \\(res [0-9]+x[0-9]+\\))$" ),
		Regex( "( [0-9]+x[0-9]+)$" ),
		Regex( "( \\([^\\)]+\\))$" ),
		Regex( "( \\[.+\\])$" ),
	};
	// Each pattern is tried once, in this order, and matches only at the end of what is left, so
	// the order of the array decides which sequences of tags can be removed.
	for( const Regex &re: aTrailing )
	{
		std::vector<CStdString> asMatches;
		if( re.Compare( s, asMatches ) && !asMatches.empty() )
			s = s.Left( (int) (s.size() - asMatches[0].size()) );
	}

	TrimRight( s, "\r\n\t " );
	if( s.empty() )
		RageFatalError( "Can't parse font filename \"%s\"", sPath.c_str() );
	s.MakeLower();
	return s;
}

static CStdString FontNameOfCandidate( const CStdString &sPath )
{
	// A redirect stands for the font it names under its own name, but the
	// extension rule only strips three letters.
	if( GetExtension( sPath ).EqualsNoCase( "redir" ) )
		return Font::FontNameFromPath( sPath.Left( (int) sPath.size() - 6 ) );
	return Font::FontNameFromPath( sPath );
}

void Font::KeepSameFont( std::vector<CStdString> &asPaths, const CStdString &sPath )
{
	const CStdString sName = FontNameOfCandidate( sPath );
	asPaths.erase( std::remove_if( asPaths.begin(), asPaths.end(),
		[&sName]( const CStdString &s ) { return !FontNameOfCandidate( s ).EqualsNoCase( sName ); } ), asPaths.end() );
}

namespace
{
// The theme's font search weeds its candidates with the font-name rules.
struct RegisterFontFileFilter
{
	// Constructing the global object below installs the filter during static initialization, so no
	// explicit setup call is needed.
	RegisterFontFileFilter() { ThemeManager::SetFontFileFilter( &Font::KeepSameFont ); }
} g_RegisterFontFileFilter;

// The paths being loaded, outermost first; loads never overlap.
std::vector<CStdString> g_asImportStack;

// What a lookup of a character no page has gives in a font without the
// default glyph: no quad, no advance.
const FontGlyph g_EmptyGlyph;

const wchar DEFAULT_GLYPH = 0xF8FF;

// An INI that already has a "main" section is left alone; otherwise "Char Widths" takes that name,
// and the code after this needs to look up only "main".
void RenameCharWidths( IniFile &ini )
{
	if( ini.GetChild( "main" ) == nullptr )
		ini.RenameSection( "Char Widths", "main" );
}
}

// The text between the first '[' and the next ']' names the page, so "_title [alt] 8x8.png" gives
// "alt". Missing or empty brackets give "main".
CStdString Font::PageNameFromPath( const CStdString &sPath )
{
	const size_t iBegin = sPath.find( '[' );
	if( iBegin == std::string::npos )
		return "main";
	const size_t iEnd = sPath.find( ']', iBegin );
	if( iEnd == std::string::npos || iEnd == iBegin + 1 )
		return "main";
	return sPath.substr( iBegin + 1, iEnd - iBegin - 1 );
}

CStdString Font::FindFontFiles( const CStdString &sPath, std::vector<CStdString> &asTexturePaths, CStdString &sIniPath )
{
	CStdString sDir, sFile, sExt;
	SplitPath( sPath, sDir, sFile, sExt );
	const CStdString sName = FontNameFromPath( sPath );
	std::vector<CStdString> asFiles;
	FILEMAN->GetDirListing( sDir + sName + "*", asFiles, false, false );
	for( const CStdString &sFound: asFiles )
	{
		// The wildcard also finds longer names, such as "_title2" when looking for "_title", so
		// the reduced names are compared as well.
		if( !FontNameFromPath( sFound ).EqualsNoCase( sName ) )
			continue;
		const CStdString sFull = sDir + sFound;
		if( sFound.size() >= 4 && sFound.Right( 4 ).EqualsNoCase( ".ini" ) )
		{
			// sIniPath doubles as the "already found" flag, so the caller must pass it in empty.
			if( !sIniPath.empty() )
				return ssprintf( "More than one INI found\n%s\n%s", sIniPath.c_str(), sFull.c_str() );
			sIniPath = sFull;
		}
		else
			asTexturePaths.push_back( sFull );
	}
	return CStdString();
}

Font::~Font()
{
	Clear();
}

// Frees the pages and forgets every pointer into them. The path and characters stay, which lets
// Refresh load the same font again.
void Font::Clear()
{
	for( FontPage *p: m_apPages )
		delete p;
	m_apPages.clear();
	m_CharToGlyph.clear();
	std::fill( std::begin( m_aASCII ), std::end( m_aASCII ), nullptr );
	m_pDefault = nullptr;
	m_pDefaultGlyph = nullptr;
}

// Rebuilds the font inside the same object, so Font pointers held elsewhere stay valid, while
// references from an earlier GetGlyph do not. Clear has to come first because loading adds to the
// pages and map already there.
void Font::Refresh()
{
	ASSERT( !m_sPath.empty() );
	const CStdString sPath = m_sPath, sChars = m_sChars;
	Clear();
	Load( sPath, sChars );
}

void Font::Load( const CStdString &sPath, const CStdString &sChars )
{
	const CStdString sError = TryLoad( sPath, sChars );
	if( !sError.empty() )
		RageFatalError( "%s", sError.c_str() );
}

CStdString Font::TryLoad( const CStdString &sPath, const CStdString &sChars )
{
	// Must be read before LoadInternal, which pushes the path onto the stack.
	const bool bTopLevel = g_asImportStack.empty();
	CStdString sError = LoadInternal( sPath, sChars );
	if( !bTopLevel || !sError.empty() )
	{
		// A failed LoadInternal returns without popping its entry. Emptying the stack here keeps
		// the next load from being taken for an import or reported as recursion.
		if( bTopLevel )
			g_asImportStack.clear();
		return sError;
	}

	if( m_pDefault == nullptr )
		return ssprintf( "The font '%s' has no texture pages", sPath.c_str() );

	auto it = m_CharToGlyph.find( DEFAULT_GLYPH );
	m_pDefaultGlyph = it == m_CharToGlyph.end() ? nullptr : it->second;
	// A theme's font without it draws nothing for the characters it lacks,
	// where stopping the game at the first such character would end it on
	// a theme's font.
	if( m_pDefaultGlyph == nullptr )
		LOG->Warn( "The default glyph is missing from the font '%s'", sPath.c_str() );

	// The table is a shortcut past the map for the first 128 characters. It is filled last, once
	// imports, own pages and the capitals rule have settled which glyph each character has.
	std::fill( std::begin( m_aASCII ), std::end( m_aASCII ), nullptr );
	for( int c = 0; c < 128; ++c )
	{
		auto g = m_CharToGlyph.find( wchar( c ) );
		if( g != m_CharToGlyph.end() )
			m_aASCII[c] = g->second;
	}
	return CStdString();
}

CStdString Font::LoadInternal( const CStdString &sPath, const CStdString &sChars )
{
	// A path still on the stack is being loaded further out, so importing it again would never
	// end. Importing one font twice in sequence is allowed, because a successful load pops its
	// path.
	if( std::find( g_asImportStack.begin(), g_asImportStack.end(), sPath ) != g_asImportStack.end() )
	{
		CStdString sChain;
		for( const CStdString &s: g_asImportStack )
			sChain += s + "\n";
		return "Font import recursion detected\n" + sChain + sPath;
	}
	g_asImportStack.push_back( sPath );

	CHECKPOINT_M( ssprintf( "Font::Load(\"%s\",\"%s\").", sPath.c_str(), sChars.c_str() ).c_str() );
	m_sPath = sPath;
	m_sChars = sChars;

	std::vector<CStdString> asTextures;
	CStdString sIniPath;
	CStdString sError = FindFontFiles( sPath, asTextures, sIniPath );
	if( sError.empty() && asTextures.empty() && sIniPath.empty() )
		sError = ssprintf( "The font '%s' has no files", sPath.c_str() );
	if( !sError.empty() )
		return sError;

	IniFile ini;
	bool bCapitalsOnly = false;
	CStdString sImports;
	if( !sIniPath.empty() )
	{
		ini.ReadFile( sIniPath );
		RenameCharWidths( ini );
		ini.GetValue( "main", "CapitalsOnly", bCapitalsOnly );
		ini.GetValue( "main", "import", sImports );
	}

	std::vector<CStdString> asImports;
	// A stack of one entry means this is the outermost font. Imported fonts skip the base font,
	// since the outermost one already brings it in, and it goes first so that named imports can
	// replace its characters.
	if( g_asImportStack.size() == 1 )
		asImports.push_back( "Common default" );
	{
		std::vector<CStdString> asPieces;
		split( sImports, ",", asPieces, true );
		asImports.insert( asImports.end(), asPieces.begin(), asPieces.end() );
	}
	for( const CStdString &sName: asImports )
	{
		const CStdString sFound = THEME ? THEME->GetPath( EC_FONTS, "", sName, true ) : CStdString();
		if( sFound.empty() )
		{
			LOG->Warn( "Font \"%s\" imports a font \"%s\" that doesn't exist", sPath.c_str(), sName.c_str() );
			continue;
		}
		// The implicit import of the base font would make it import itself.
		if( sFound == sPath && &sName == &asImports[0] && g_asImportStack.size() == 1 )
			continue;
		// The import is loaded into a temporary font, whose pages MergeImported takes over before
		// it is destroyed.
		Font other;
		sError = other.LoadInternal( sFound, "" );
		if( !sError.empty() )
			return sError;
		MergeImported( other );
	}

	for( size_t i = 0; i < asTextures.size(); ++i )
	{
		const CStdString &sTexture = asTextures[i];
		const CStdString sPage = PageNameFromPath( sTexture );
		FontPageConfig cfg;
		// Both sections write into one configuration, "common" first, so that the page's own
		// section can replace shared values.
		sError = ReadPageConfig( cfg, ini, sTexture, "common", sChars );
		if( sError.empty() )
			sError = ReadPageConfig( cfg, ini, sTexture, sPage, sChars );
		if( !sError.empty() )
			return sError;

		FontPage *pPage = new FontPage;
		pPage->Load( cfg );
		const int iFrames = (int) pPage->m_aGlyphs.size();
		// AppendPage uses these numbers as indexes into m_aGlyphs, so they are checked before it
		// runs. With 256 glyphs, frame 255 passes and 256 is refused. The page has no owner yet,
		// hence the delete.
		for( const auto &m: pPage->m_CharToGlyphNo )
		{
			if( m.second < iFrames )
				continue;
			sError = ssprintf( "The font '%s' maps %s to frame %i, but the font only has %i frames.",
				sTexture.c_str(), CharDisplayText( m.first ).c_str(), m.second, iFrames );
			delete pPage;
			return sError;
		}
		AppendPage( pPage );
		// The default page supplies the font's height and line spacing. The first texture takes
		// the role from any imported default, and a "main" page takes it from the first texture; a
		// page without glyphs cannot hold it.
		if( ( i == 0 || sPage == "main" ) && !pPage->m_aGlyphs.empty() )
			m_pDefault = pPage;
	}

	// Runs after the pages are appended so that it sees their capitals. It also replaces lowercase
	// glyphs that came from imports.
	if( bCapitalsOnly )
		MapLowercaseToCapitals();
	if( m_CharToGlyph.empty() )
		LOG->Warn( "Font %s has no characters", sPath.c_str() );

	g_asImportStack.pop_back();
	return CStdString();
}

CStdString Font::ReadPageConfig( FontPageConfig &cfg, const IniFile &iniIn, const CStdString &sTexturePath, const CStdString &sSection, const CStdString &sChars ) const
{
	cfg.m_sTexturePath = sTexturePath;
	// The position in sChars is the frame number: "012" puts '2' on frame 2. The cast keeps bytes
	// above 127 from turning negative where char is signed.
	for( size_t n = 0; n < sChars.size(); ++n )
		cfg.m_CharToGlyphNo[wchar( (unsigned char) sChars[n] )] = (int) n;

	int iWide, iHigh;
	RageTexture::FrameGridFromFileName( sTexturePath, iWide, iHigh );

	const IniFile &ini = iniIn; // "Char Widths" is already "main"
	ini.GetValue( sSection, "DrawExtraPixelsLeft", cfg.m_iDrawExtraPixelsLeft );
	ini.GetValue( sSection, "DrawExtraPixelsRight", cfg.m_iDrawExtraPixelsRight );
	ini.GetValue( sSection, "AddToAllWidths", cfg.m_iAddToAllWidths );
	ini.GetValue( sSection, "LineSpacing", cfg.m_iLineSpacing );
	ini.GetValue( sSection, "Top", cfg.m_iTop );
	ini.GetValue( sSection, "Baseline", cfg.m_iBaseline );
	ini.GetValue( sSection, "DefaultWidth", cfg.m_iDefaultWidth );
	ini.GetValue( sSection, "AdvanceExtraPixels", cfg.m_iAdvanceExtraPixels );
	ini.GetValue( sSection, "ScaleAllWidthsBy", cfg.m_fScaleAllWidthsBy );
	ini.GetValue( sSection, "TextureHints", cfg.m_sTextureHints );

	if( const XmlNode *pSection = ini.GetChild( sSection ) )
	{
		// The settings read above pass through here too; ReadMappingKey returns no error for keys
		// it does not recognise.
		for( const auto &attr: pSection->GetAttrs() )
		{
			const CStdString sError = ReadMappingKey( cfg, ini.GetPath(), attr.first, attr.second, sTexturePath );
			if( !sError.empty() )
				return sError;
		}
	}

	// A page left without mappings gets a set chosen by its frame count, so a 16x8 grid is read as
	// "ascii". The "common" pass is excluded because the page's own section has yet to be read.
	if( sSection != "common" && cfg.m_CharToGlyphNo.empty() )
	{
		const char *szMap = nullptr;
		switch( iWide * iHigh )
		{
		case 128: szMap = "ascii"; break;
		case 256: szMap = "cp1252"; break;
		case 15: szMap = "numbers"; break;
		}
		if( szMap )
			cfg.MapCharRange( szMap, 0, 0, -1 );
		else
			LOG->Trace( "Font page \"%s\" has no characters", sTexturePath.c_str() );
	}

	// The no-break space shares the frame of the ordinary space, whichever mapping supplied it.
	auto space = cfg.m_CharToGlyphNo.find( wchar( ' ' ) );
	if( space != cfg.m_CharToGlyphNo.end() )
		cfg.m_CharToGlyphNo[0x00A0] = space->second;
	return CStdString();
}

// Applies one INI key to the configuration. Returned text makes the load fail, as for a bad range
// or row, whereas an unknown game or character name is only logged and skipped.
CStdString Font::ReadMappingKey( FontPageConfig &cfg, const CStdString &sIniPath, const CStdString &sKeyIn, const CStdString &sValue, const CStdString &sTexturePath ) const
{
	CStdString sKey = sKeyIn;
	// Only ASCII letters change, so the bytes of a multi-byte UTF-8 character in a key survive.
	for( char &c: sKey )
		if( c >= 'a' && c <= 'z' )
			c = char( c - 'a' + 'A' );

	// An all-digit key sets the width of one frame: "12=9" makes frame 12 nine wide.
	if( !sKey.empty() && std::all_of( sKey.begin(), sKey.end(), []( char c ) { return c >= '0' && c <= '9'; } ) )
	{
		cfg.m_GlyphWidths[atoi( sKey.c_str() )] = atoi( sValue.c_str() );
		return CStdString();
	}

	if( sKey.Left( 4 ) == "MAP " )
	{
		CStdString sCode = sKey.substr( 4 );
		const size_t iSpace = sCode.find( ' ' );
		if( iSpace != std::string::npos )
		{
			const CStdString sGame = sCode.substr( 0, iSpace );
			// The game name is only checked for being known and then cut off; the mapping is
			// stored without it.
			if( GameManager::StringToGame( sGame ) == nullptr )
			{
				LOG->Warn( "Font definition '%s' uses unknown game type '%s'", sIniPath.c_str(), sGame.c_str() );
				return CStdString();
			}
			sCode = sCode.substr( iSpace + 1 );
		}

		const int iFrame = atoi( sValue.c_str() );
		static const Regex reHex( "^U\\+([0-9A-F]+)$" );
		std::vector<CStdString> asMatch;
		if( reHex.Compare( sCode, asMatch ) )
		{
			cfg.m_CharToGlyphNo[wchar( strtoul( asMatch[0].c_str(), nullptr, 16 ) & 0xFFFF )] = iFrame;
			return CStdString();
		}
		// The first byte tells how long its character is, so equal lengths mean the code is
		// exactly one character. Anything longer is looked up as an alias.
		if( !sCode.empty() && (int) sCode.size() == Utf8CharLength( sCode[0] ) )
		{
			const wchar c = Utf8DecodeChar( sCode );
			if( c == INVALID_CHAR )
				LOG->Warn( "Font definition '%s' has an invalid value '%s'.", sIniPath.c_str(), sKey.c_str() );
			cfg.m_CharToGlyphNo[c] = iFrame;
			return CStdString();
		}
		wchar c;
		if( FontCharAliases::LookUp( sCode, c ) )
			cfg.m_CharToGlyphNo[c] = iFrame;
		else
			LOG->Warn( "Font definition '%s' has an invalid value '%s'.", sIniPath.c_str(), sKey.c_str() );
		return CStdString();
	}

	if( sKey.Left( 6 ) == "RANGE " )
	{
		// Code-set names may hold digits ("CP1252").
		static const Regex reRange( "^RANGE ([A-Z0-9\\-]+)( ?#([0-9A-F]+)-([0-9A-F]+))?$" );
		std::vector<CStdString> asMatch;
		if( !reRange.Compare( sKey, asMatch ) )
			return ssprintf( "Font definition '%s' has an invalid range '%s': parse error", sIniPath.c_str(), sKey.c_str() );
		int iOffset = 0, iCount = -1;
		// Both ends are hexadecimal and inclusive: "#80-FF" gives offset 128 and count 128.
		// Without this part the offset stays 0 and the count -1.
		if( asMatch.size() >= 4 && !asMatch[2].empty() )
		{
			const long iStart = strtol( asMatch[2].c_str(), nullptr, 16 ), iEnd = strtol( asMatch[3].c_str(), nullptr, 16 );
			if( iEnd < iStart )
				return ssprintf( "Font definition '%s' has an invalid range '%s': %i < %i.", sIniPath.c_str(), sKey.c_str(), (int) iEnd, (int) iStart );
			iOffset = (int) iStart;
			iCount = (int) ( iEnd - iStart + 1 );
		}
		const CStdString sError = cfg.MapCharRange( asMatch[0], iOffset, atoi( sValue.c_str() ), iCount );
		if( !sError.empty() )
			return ssprintf( "Font definition '%s' has an invalid range '%s': %s.", sIniPath.c_str(), sKey.c_str(), sError.c_str() );
		return CStdString();
	}

	if( sKey.Left( 5 ) == "LINE " )
	{
		const CStdString sRow = sKey.substr( 5 );
		// Six digits at most keep the value within what atoi can return.
		if( sRow.empty() || sRow.size() > 6 || !std::all_of( sRow.begin(), sRow.end(), []( char c ) { return c >= '0' && c <= '9'; } ) )
			return ssprintf( "The font definition \"%s\" has a line key \"%s\" whose row is not a number", sIniPath.c_str(), sKey.c_str() );
		const int iRow = atoi( sRow.c_str() );
		int iWide, iHigh;
		RageTexture::FrameGridFromFileName( sTexturePath, iWide, iHigh );
		if( iRow >= iHigh )
			return ssprintf( "The font definition \"%s\" tries to assign line %i, but the font is only %i characters high", sIniPath.c_str(), iRow, iHigh );
		const CStdStringW sChars = Utf8ToWString( sValue );
		if( (int) sChars.size() > iWide )
			return ssprintf( "The font definition \"%s\" assigns %i characters to row %i (\"%s\"), but the font only has %i characters wide",
				sIniPath.c_str(), (int) sChars.size(), iRow, sValue.c_str(), iWide );
		for( size_t i = 0; i < sChars.size(); ++i )
			cfg.m_CharToGlyphNo[sChars[i]] = iRow * iWide + (int) i;
	}
	return CStdString();
}

// Moves the pages of an import into this font. Characters from later imports replace those of
// earlier ones, but the first default page stays. Glyph pointers remain valid because only page
// pointers move, and other's list must be emptied or its destructor would free the pages.
void Font::MergeImported( Font &other )
{
	if( m_pDefault == nullptr )
		m_pDefault = other.m_pDefault;
	for( const auto &m: other.m_CharToGlyph )
		m_CharToGlyph[m.first] = m.second;
	m_apPages.insert( m_apPages.end(), other.m_apPages.begin(), other.m_apPages.end() );
	other.m_apPages.clear();
	other.m_pDefault = nullptr;
	other.m_CharToGlyph.clear();
}

// Takes ownership of the page and points its characters at its glyphs, so m_aGlyphs must not be
// resized afterwards.
void Font::AppendPage( FontPage *pPage )
{
	m_apPages.push_back( pPage );
	for( const auto &m: pPage->m_CharToGlyphNo )
		m_CharToGlyph[m.first] = &pPage->m_aGlyphs[m.second];
}

void Font::MapLowercaseToCapitals()
{
	for( wchar c = 'A'; c <= 'Z'; ++c )
	{
		// A missing capital leaves the lowercase letter with whatever glyph it had.
		auto it = m_CharToGlyph.find( c );
		if( it != m_CharToGlyph.end() )
			m_CharToGlyph[wchar( c - 'A' + 'a' )] = it->second;
	}
}

// Tries the ASCII table, then the map, then the fallback. The reference lasts until the font is
// cleared or refreshed.
const FontGlyph &Font::GetGlyph( wchar c ) const
{
	if( c < 128 && m_aASCII[c] )
		return *m_aASCII[c];
	auto it = m_CharToGlyph.find( c );
	if( it != m_CharToGlyph.end() )
		return *it->second;
	return m_pDefaultGlyph ? *m_pDefaultGlyph : g_EmptyGlyph;
}

bool Font::CanRenderAll( const CStdStringW &sText ) const
{
	for( wchar c: sText )
	{
		// Missing characters are recognised by the address of the fallback glyph, so a text
		// holding U+F8FF itself also fails. An empty text passes.
		const FontGlyph &g = GetGlyph( c );
		if( &g == m_pDefaultGlyph || &g == &g_EmptyGlyph )
			return false;
	}
	return true;
}

// Adds up the advances, plus the extra left pixels of the first glyph's page and the extra right
// pixels of the last one's. Advances of 10 and 12 with extras of 1 and 2 give 25.
int Font::GetLineWidthInSourcePixels( const CStdStringW &sLine ) const
{
	if( sLine.empty() )
		return 0;
	int iWidth = 0;
	for( wchar c: sLine )
		iWidth += GetGlyph( c ).m_iHadvance;
	const FontPage *pFirst = GetGlyph( sLine[0] ).m_pPage, *pLast = GetGlyph( sLine[sLine.size() - 1] ).m_pPage;
	if( pFirst )
		iWidth += pFirst->m_iDrawExtraPixelsLeft;
	if( pLast )
		iWidth += pLast->m_iDrawExtraPixelsRight;
	return iWidth;
}

int Font::GetHeight() const { return m_pDefault ? m_pDefault->m_iHeight : 0; }
int Font::GetLineSpacing() const { return m_pDefault ? m_pDefault->m_iLineSpacing : 0; }
