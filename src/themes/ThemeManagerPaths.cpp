// The element search of the theme manager: category folders of each theme
// in the chain, allowed file types, class fallbacks, redirects and caches.
#include "core/global.h"
#include "themes/ThemeManager.h"
#include "arch/Dialog/Dialog.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFileHelpers.h"

static const char BASE_THEME_NAME[] = "default";
static const char MISSING_ELEMENT[] = "_missing";
static const int MAX_CLASS_FALLBACKS = 100;

static ThemeManager::FontFileFilterFn g_pfnFontFileFilter = nullptr;
void ThemeManager::SetFontFileFilter( FontFileFilterFn pfn ) { g_pfnFontFileFilter = pfn; }

namespace
{
// The allowed types per category, in the order they are tried: "" is a
// folder without an extension, "*" anything.
const std::vector<const char *> &AllowedTypes( ElementCategory category )
{
	static const std::vector<const char *> aTypes[NUM_ElementCategory] = {
		{ "", "actor", "xml" },
		{ "ini" },
		{ "xml", "actor", "sprite", "png", "jpg", "bmp", "gif", "avi", "mpg", "mpeg", "txt", "" },
		{ "png" },
		{ "mp3", "ogg", "wav" },
		{ "*" },
	};
	return aTypes[category];
}

bool IsRedirect( const CStdString &sPath )
{
	return GetExtension( sPath ).EqualsNoCase( "redir" );
}

// Redirects followed by the GetPath calls on the stack: a redirect naming
// itself, or two naming each other, would otherwise recurse without end.
// Restored on every way out, fatal errors that throw included.
int g_iRedirectDepth = 0;
struct RedirectDepthGuard
{
	RedirectDepthGuard() { ++g_iRedirectDepth; }
	~RedirectDepthGuard() { --g_iRedirectDepth; }
};
}

CStdString ThemeManager::GetBlankGraphicPath()
{
	return GetThemeDirFromName( BASE_THEME_NAME ) + ElementCategoryToString( EC_GRAPHICS ) + "/_blank.png";
}

CStdString ThemeManager::ElementFileName( const CStdString &sClassName, const CStdString &sElement )
{
	return sClassName.empty() ? sElement : sClassName + " " + sElement;
}

void ThemeManager::SplitFullName( const CStdString &sFullName, CStdString &sClassOut, CStdString &sElementOut )
{
	const size_t iSpace = sFullName.find( ' ' );
	if( iSpace == CStdString::npos )
	{
		sClassOut = "";
		sElementOut = sFullName;
		return;
	}
	sClassOut = sFullName.substr( 0, iSpace );
	sElementOut = sFullName.substr( iSpace + 1 );
}

CStdString ThemeManager::GetPathByFullName( ElementCategory category, const CStdString &sFullName, bool bOptional )
{
	CStdString sClass, sElement;
	SplitFullName( sFullName, sClass, sElement );
	return GetPath( category, sClass, sElement, bOptional );
}

CStdString ThemeManager::GetPath( ElementCategory category, const CStdString &sClassName, const CStdString &sElement, bool bOptional )
{
	ASSERT( category < NUM_ElementCategory );
	const CStdString sFileName = ElementFileName( sClassName, sElement );
	{
		auto it = m_PathCache[category].find( sFileName );
		if( it != m_PathCache[category].end() )
			return it->second;
	}

	const CStdString sCategory = ElementCategoryToString( category );
	for( ;; )
	{
		for( size_t i = 0; i < m_Themes.size(); ++i )
		{
			// Copied: a retry inside may rebuild the chain.
			const CStdString sTheme = m_Themes[i].sThemeName;
			const CStdString sPath = GetPathInTheme( sTheme, category, sClassName, sElement );
			if( !sPath.empty() )
			{
				m_PathCache[category][sFileName] = sPath;
				return sPath;
			}
		}

		if( bOptional )
		{
			m_PathCache[category][sFileName] = "";
			return CStdString();
		}

		const CStdString sMessage = "The theme element \"" + sCategory + "/" + sFileName + "\" is missing.";
		// Other holds what the engine cannot do without: it cannot be ignored.
		const Dialog::Result result = category == EC_OTHER ?
			Dialog::AbortRetry( sMessage, "MissingThemeElement" ) :
			Dialog::AbortRetryIgnore( sMessage, "MissingThemeElement" );
		const CStdString sFatal = ssprintf( "Theme element '%s/%s' could not be found in '%s' or '%s'.", sCategory.c_str(),
			sFileName.c_str(), GetThemeDirFromName( m_sCurThemeName ).c_str(), GetThemeDirFromName( BASE_THEME_NAME ).c_str() );
		CStdString sPath;
		if( !AnswerReport( result, category, sFileName, sMessage, sFatal, sPath ) )
			return sPath;
	}
}

bool ThemeManager::AnswerReport( int iResult, ElementCategory category, const CStdString &sFileName, const CStdString &sMessage,
	const CStdString &sFatal, CStdString &sPathOut )
{
	switch( iResult )
	{
	case Dialog::retry:
		// The user fixed the theme: read it all again.
		FlushDirCache();
		ReloadMetrics();
		return true;
	case Dialog::ignore:
		sPathOut = IgnoreMissingElement( category, sFileName, sMessage );
		return false;
	default:
		RageFatalError( "%s", sFatal.c_str() );
	}
}

// The user chose to go on without the element: "_missing" of its category
// stands in, and answers later requests for the name from the cache.
CStdString ThemeManager::IgnoreMissingElement( ElementCategory category, const CStdString &sFileName, const CStdString &sMessage )
{
	if( LOG )
		LOG->Warn( "%s", sMessage.c_str() );
	const CStdString sCategory = ElementCategoryToString( category );
	if( sFileName == MISSING_ELEMENT )
		RageFatalError( "'_missing' isn't present in '%s%s'", GetThemeDirFromName( BASE_THEME_NAME ).c_str(), sCategory.c_str() );
	const CStdString sPath = GetPath( category, "", MISSING_ELEMENT );
	m_PathCache[category][sFileName] = sPath;
	return sPath;
}

CStdString ThemeManager::GetPathInTheme( const CStdString &sThemeName, ElementCategory category, const CStdString &sClassName, const CStdString &sElement )
{
	CStdString sClass = sClassName;
	for( int i = 0; i < MAX_CLASS_FALLBACKS; ++i )
	{
		const CStdString sPath = GetPathToRaw( sThemeName, category, sClass, sElement );
		if( !sPath.empty() )
			return sPath;
		CStdString sFallback;
		if( !GetMetricRaw( sClass, "Fallback", sFallback ) )
			return CStdString();
		sClass = sFallback;
	}
	RageFatalError( "Infinite recursion looking up theme element from theme \"%s\", class \"%s\"", sThemeName.c_str(), sClassName.c_str() );
}

CStdString ThemeManager::GetPathToRaw( const CStdString &sThemeName, ElementCategory category, const CStdString &sClassName, const CStdString &sElement )
{
	const CStdString sCategory = ElementCategoryToString( category );
	const CStdString sDir = GetThemeDirFromName( sThemeName ) + sCategory + "/";
	const CStdString sFileName = ElementFileName( sClassName, sElement );

	for( ;; )
	{
		std::vector<CStdString> asPaths;
		// A dot names the file exactly; but an element named after a
		// modifier ("icon 1.5x") has a dot and no extension, so when no file
		// has that exact name, look for it with one.
		if( sElement.find( '.' ) != CStdString::npos )
			GetDirListing( sDir + sFileName, asPaths, false, true );
		if( asPaths.empty() )
		{
			GetDirListing( sDir + sFileName + "*.redir", asPaths, false, true );
			std::vector<CStdString> asAll;
			GetDirListing( sDir + sFileName + "*", asAll, false, true );
			for( const CStdString &sPath: asAll )
			{
				// Extensions are compared as spelled: "logo.PNG" is no png.
				const CStdString sExt = GetExtension( sPath );
				if( IsRedirect( sPath ) )
					continue;
				for( const char *szType: AllowedTypes( category ) )
				{
					const CStdString sType = szType;
					const bool bAccept = sType.empty() ? sExt.empty() && IsADirectory( sPath ) : sType == "*" || sType == sExt;
					if( bAccept )
					{
						asPaths.push_back( sPath );
						break;
					}
				}
			}
		}

		if( category == EC_FONTS && g_pfnFontFileFilter )
			g_pfnFontFileFilter( asPaths, sFileName );

		if( asPaths.empty() )
		{
			// A font may be a number font.
			if( category == EC_FONTS )
				return GetPathToRaw( sThemeName, EC_NUMBERS, sClassName, sElement );
			return CStdString();
		}

		if( asPaths.size() > 1 )
		{
			FlushDirCache();
			m_PathCache[category].clear();
			const CStdString sMessage = ssprintf( "ThemeManager:  There is more than one theme element element that matches "
				"'%s/%s/%s'.  Please remove all but one of these matches.", sThemeName.c_str(), sCategory.c_str(), sFileName.c_str() );
			switch( Dialog::AbortRetryIgnore( sMessage ) )
			{
			case Dialog::abort:
				RageFatalError( "%s", sMessage.c_str() );
			case Dialog::retry:
				FlushDirCache();
				ReloadMetrics();
				continue;
			default:
				break;
			}
		}

		const CStdString sPath = asPaths[0];
		if( !IsRedirect( sPath ) )
			return sPath;

		CStdString sLine;
		GetFileContents( sPath, sLine, true );
		TrimRight( sLine, "\r\n" );
		if( category == EC_FONTS )
			sLine.Replace( " 16x16.png", "" );
		CStdString sNewClass, sNewElement;
		SplitFullName( sLine, sNewClass, sNewElement );

		CStdString sNewPath;
		if( g_iRedirectDepth < MAX_REDIRECT_DEPTH )
		{
			RedirectDepthGuard guard;
			sNewPath = GetPath( category, sNewClass, sNewElement, true );
		}
		if( !sNewPath.empty() )
			return sNewPath;

		const CStdString sMessage = ssprintf( "ThemeManager:  The redirect '%s' points to the file '%s', which does not exist. "
			"Verify that this redirect is correct.", sPath.c_str(), sLine.c_str() );
		// A redirect is a theme's file: a broken one ignored is a missing
		// element like any other, and "_missing" stands in, where stopping
		// would end the game on a theme's typo (dialogs off answer ignore).
		if( !AnswerReport( Dialog::AbortRetryIgnore( sMessage ), category, sFileName, sMessage, sMessage, sNewPath ) )
			return sNewPath;
	}
}
