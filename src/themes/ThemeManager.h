#ifndef THEME_MANAGER_H
#define THEME_MANAGER_H

// Themes (global THEME): the current theme with its fallback chain (each
// theme names a fallback in [Global] FallbackTheme, and every theme finally
// falls back to "default"), metric look-ups with their inheritance rules and
// value conventions, languages, switching at run time, the themes' Lua
// scripts and the theme's preference section.

#include "core/global.h"
#include "core/RageTypes.h"
#include "themes/ActorCommands.h"
#include "themes/ElementCategory.h"
#include <map>
#include <deque>
#include <memory>
#include <set>
#include <vector>

class IniFile;
class IThemeMetric;
class LuaExpression;
struct Commands;

class ThemeManager
{
public:
	ThemeManager();
	~ThemeManager();
	ThemeManager( const ThemeManager & ) = delete;
	ThemeManager &operator=( const ThemeManager & ) = delete;

	void GetThemeNames( std::vector<CStdString> &asOut ) const;
	void GetSelectableThemeNames( std::vector<CStdString> &asOut ) const;
	static bool IsThemeSelectable( const CStdString &sName );
	bool DoesThemeExist( const CStdString &sName ) const;
	void GetLanguagesForTheme( const CStdString &sTheme, std::vector<CStdString> &asOut ) const;
	void GetLanguages( std::vector<CStdString> &asOut ) const;
	bool DoesLanguageExist( const CStdString &sName ) const;

	void SwitchThemeAndLanguage( const CStdString &sTheme, const CStdString &sLanguage );
	void ReloadMetrics();
	void NextTheme();
	void RunLuaScripts();
	void ReadPrefsSection( const CStdString &sSection );

	const CStdString &GetCurThemeName() const { return m_sCurThemeName; }
	const CStdString &GetCurLanguage() const { return m_sCurLanguage; }
	static CStdString GetThemeDirFromName( const CStdString &sTheme ) { return "Themes/" + sTheme + "/"; }
	// The chain's theme names, front (current theme) first.
	void GetThemeChain( std::vector<CStdString> &asOut ) const;

	bool GetMetricRaw( const CStdString &sGroup, const CStdString &sName, CStdString &sOut, int iDepth = 0 ) const;
	bool HasMetric( const CStdString &sGroup, const CStdString &sName ) const;
	CStdString GetMetricOrAsk( const CStdString &sGroup, const CStdString &sName );
	CStdString GetMetric( const CStdString &sGroup, const CStdString &sName );
	void GetMetric( const CStdString &sGroup, const CStdString &sName, CStdString &sOut ) { sOut = GetMetric( sGroup, sName ); }
	int GetMetricI( const CStdString &sGroup, const CStdString &sName );
	float GetMetricF( const CStdString &sGroup, const CStdString &sName );
	bool GetMetricB( const CStdString &sGroup, const CStdString &sName );
	RageColor GetMetricC( const CStdString &sGroup, const CStdString &sName );
	apActorCommands GetMetricA( const CStdString &sGroup, const CStdString &sName );
	void GetMetricA( const CStdString &sGroup, const CStdString &sName, apActorCommands &out ) { out = GetMetricA( sGroup, sName ); }
	void GetMetricM( const CStdString &sGroup, const CStdString &sName, Commands &out );
	void GetMetricL( const CStdString &sGroup, const CStdString &sName, LuaExpression &out );
	void GetMetricsThatBeginWith( const CStdString &sGroup, const CStdString &sPrefix, std::set<CStdString> &asOut ) const;
	void GetOptionNames( std::vector<CStdString> &asOut ) const;

	// "@expr" evaluated, "::" made a line break, character aliases replaced.
	static void EvaluateString( CStdString &s );

	// Metrics subscribe from their constructors, also during static
	// initialisation before THEME exists; each reads at once when a theme is
	// loaded, and again after every switch or reload.
	static void Subscribe( IThemeMetric *p );
	static void Unsubscribe( IThemeMetric *p );
	bool IsThemeLoaded() const { return !m_sCurThemeName.empty(); }

	// Element paths: files found by meaning (category, class, element)
	// through the theme chain, class fallbacks and ".redir" files, cached
	// until the theme changes. "" only for a missing optional element.
	CStdString GetPath( ElementCategory category, const CStdString &sClassName, const CStdString &sElement, bool bOptional = false );
	// The full name "Class element" split at its first blank.
	CStdString GetPathB( const CStdString &sFullName, bool bOptional = false ) { return GetPathByFullName( EC_BGANIMATIONS, sFullName, bOptional ); }
	CStdString GetPathF( const CStdString &sFullName, bool bOptional = false ) { return GetPathByFullName( EC_FONTS, sFullName, bOptional ); }
	CStdString GetPathG( const CStdString &sFullName, bool bOptional = false ) { return GetPathByFullName( EC_GRAPHICS, sFullName, bOptional ); }
	CStdString GetPathS( const CStdString &sFullName, bool bOptional = false ) { return GetPathByFullName( EC_SOUNDS, sFullName, bOptional ); }
	CStdString GetPathO( const CStdString &sFullName, bool bOptional = false ) { return GetPathByFullName( EC_OTHER, sFullName, bOptional ); }
	// Within one theme, following the class's "Fallback" metrics.
	CStdString GetPathInTheme( const CStdString &sThemeName, ElementCategory category, const CStdString &sClassName, const CStdString &sElement );
	// Within one theme folder, for exactly this class.
	CStdString GetPathToRaw( const CStdString &sThemeName, ElementCategory category, const CStdString &sClassName, const CStdString &sElement );
	static CStdString GetBlankGraphicPath();
	// "Class element", or the element alone for an empty class; and back.
	static CStdString ElementFileName( const CStdString &sClassName, const CStdString &sElement );
	static void SplitFullName( const CStdString &sFullName, CStdString &sClassOut, CStdString &sElementOut );

	// The screen manager sits above the themes; it installs these once it
	// exists. ThemeChanged runs after a switch, before the theme's scripts.
	typedef void (*ThemeChangedFn)();
	typedef void (*SystemMessageFn)( const CStdString &sMessage );
	static void SetThemeChangedHook( ThemeChangedFn pfn );
	static void SetSystemMessageHook( SystemMessageFn pfn );
	// Weeds a font search's candidates down to the files of the asked font;
	// filled by the font code above the theme.
	typedef void (*FontFileFilterFn)( std::vector<CStdString> &asPaths, const CStdString &sPath );
	static void SetFontFileFilter( FontFileFilterFn pfn );
	// The same message shown without its animation and without a log line.
	static void SetSystemMessageNoAnimateHook( SystemMessageFn pfn );
	// Through the hooks; nothing before the screen manager exists.
	static void SystemMessage( const CStdString &sMessage );
	static void SystemMessageNoAnimate( const CStdString &sMessage );
	// The top screen's message handler, at once (transitions send their
	// end message through it); nothing before the screen manager exists.
	typedef void (*TopScreenMessageFn)( int iScreenMessage );
	static void SetSendMessageToTopScreenHook( TopScreenMessageFn pfn );
	static void SendMessageToTopScreen( int iScreenMessage );

private:
	struct Theme
	{
		CStdString sThemeName;
		std::unique_ptr<IniFile> pIni;
	};
	void LoadThemeRecursive( std::deque<Theme> &theme, const CStdString &sThemeName );
	void RunScriptMask( const CStdString &sMask );
	void ClearElementPathCaches();
	CStdString GetPathByFullName( ElementCategory category, const CStdString &sFullName, bool bOptional );
	// Acts on the answer to a report about an element: true to look again
	// (retry), false with the stand-in path (ignore); abort ends with sFatal.
	bool AnswerReport( int iResult, ElementCategory category, const CStdString &sFileName, const CStdString &sMessage,
		const CStdString &sFatal, CStdString &sPathOut );
	CStdString IgnoreMissingElement( ElementCategory category, const CStdString &sFileName, const CStdString &sMessage );
	void GetMetricsThatBeginWith( const CStdString &sGroup, const CStdString &sPrefix, std::set<CStdString> &asOut, int iDepth ) const;

	CStdString m_sCurThemeName;
	CStdString m_sCurLanguage;
	std::deque<Theme> m_Themes;
	std::map<CStdString, CStdString> m_PathCache[NUM_ElementCategory];
};

extern ThemeManager *THEME;

#endif
