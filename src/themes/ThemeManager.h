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

	void Subscribe( IThemeMetric *p );
	void Unsubscribe( IThemeMetric *p );

	// The screen manager sits above the themes; it installs these once it
	// exists. ThemeChanged runs after a switch, before the theme's scripts.
	typedef void (*ThemeChangedFn)();
	typedef void (*SystemMessageFn)( const CStdString &sMessage );
	static void SetThemeChangedHook( ThemeChangedFn pfn );
	static void SetSystemMessageHook( SystemMessageFn pfn );
	// The same message shown without its animation and without a log line.
	static void SetSystemMessageNoAnimateHook( SystemMessageFn pfn );
	// Through the hooks; nothing before the screen manager exists.
	static void SystemMessage( const CStdString &sMessage );
	static void SystemMessageNoAnimate( const CStdString &sMessage );

private:
	struct Theme
	{
		CStdString sThemeName;
		std::unique_ptr<IniFile> pIni;
	};
	void LoadThemeRecursive( std::deque<Theme> &theme, const CStdString &sThemeName );
	void RunScriptMask( const CStdString &sMask );
	void ClearElementPathCaches();
	void GetMetricsThatBeginWith( const CStdString &sGroup, const CStdString &sPrefix, std::set<CStdString> &asOut, int iDepth ) const;

	CStdString m_sCurThemeName;
	CStdString m_sCurLanguage;
	std::deque<Theme> m_Themes;
	std::set<IThemeMetric *> m_Subscribers;
};

extern ThemeManager *THEME;

#endif
