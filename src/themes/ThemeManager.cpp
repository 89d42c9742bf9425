/*
 * Builds the chain of the current theme and its fallbacks, and answers metric look-ups from it. A
 * switch clears and reloads m_Themes with the current theme at the front, lays the command-line
 * overrides over it, calls the theme-changed hook, runs the Lua scripts and finally lets each
 * subscribed metric read itself again. A look-up walks the chain from the front; GetMetric then
 * evaluates the string found, and getters such as GetMetricF convert it. The chain is empty until
 * the first switch, so nothing is found before that. Messages for the screens above go through
 * file-level hooks and are dropped while a hook is unset.
 */
#include "core/global.h"
#include "themes/ThemeManager.h"
#include "themes/Command.h"
#include "themes/FontCharAliases.h"
#include "themes/IThemeMetric.h"
#include "themes/LuaBinding.h"
#include "themes/LuaExpression.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include "themes/ScreenDimensions.h"
#include "arch/Dialog/Dialog.h"
#include "archutils/DesktopSize.h"
#include "config/IniFile.h"
#include "config/Preference.h"
#include "config/PrefsManager.h"
#include "core/CommandLine.h"
#include "core/EnumHelper.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/Regex.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

ThemeManager *THEME = nullptr;

static const char BASE_THEME_NAME[] = "default";
static const char BASE_LANGUAGE[] = "english";
// The depth is counted from 1 and tested with >=, so 19 nested themes load and the 20th is fatal.
static const int MAX_THEME_NESTING = 20;
// Look-ups start at depth 0 and fail only above this value, so a section may be 100 "Fallback"
// steps away from the one asked for.
static const int MAX_METRIC_FALLBACK_DEPTH = 100;

// These pointers have constant initialisers, so they are already null, or hold a hook set early,
// while other static objects are being constructed.
static ThemeManager::ThemeChangedFn g_pfnThemeChanged = nullptr;
static ThemeManager::SystemMessageFn g_pfnSystemMessage = nullptr;
void ThemeManager::SetThemeChangedHook( ThemeChangedFn pfn ) { g_pfnThemeChanged = pfn; }
void ThemeManager::SetSystemMessageHook( SystemMessageFn pfn ) { g_pfnSystemMessage = pfn; }
static ThemeManager::SystemMessageFn g_pfnSystemMessageNoAnimate = nullptr;
void ThemeManager::SetSystemMessageNoAnimateHook( SystemMessageFn pfn ) { g_pfnSystemMessageNoAnimate = pfn; }
static ThemeManager::TopScreenMessageFn g_pfnSendMessageToTopScreen = nullptr;
void ThemeManager::SetSendMessageToTopScreenHook( TopScreenMessageFn pfn ) { g_pfnSendMessageToTopScreen = pfn; }
void ThemeManager::SendMessageToTopScreen( int iScreenMessage )
{
	if( g_pfnSendMessageToTopScreen )
		g_pfnSendMessageToTopScreen( iScreenMessage );
}

void ThemeManager::SystemMessage( const CStdString &sMessage )
{
	if( g_pfnSystemMessage )
		g_pfnSystemMessage( sMessage );
}

void ThemeManager::SystemMessageNoAnimate( const CStdString &sMessage )
{
	if( g_pfnSystemMessageNoAnimate )
		g_pfnSystemMessageNoAnimate( sMessage );
}

static CStdString GetMetricsIniPath( const CStdString &sTheme ) { return ThemeManager::GetThemeDirFromName( sTheme ) + "metrics.ini"; }
static CStdString GetLanguageIniPath( const CStdString &sTheme, const CStdString &sLanguage )
{
	return ThemeManager::GetThemeDirFromName( sTheme ) + "Languages/" + sLanguage + ".ini";
}

// Function-local, so that metrics constructed during static initialisation
// find it built.
static std::set<IThemeMetric *> &Subscribers()
{
	static std::set<IThemeMetric *> s_Subscribers;
	return s_Subscribers;
}

// The provider that a switch installs for themed strings. It asks HasMetric first because
// GetMetric on a missing name could open the missing-metric dialog; here a missing string only
// returns false and leaves sOut alone.
static bool ThemedString( const CStdString &sGroup, const CStdString &sName, CStdString &sOut )
{
	if( THEME == nullptr || !THEME->HasMetric( sGroup, sName ) )
		return false;
	sOut = THEME->GetMetric( sGroup, sName );
	return true;
}

ThemeManager::ThemeManager()
{
	// No theme is loaded yet: m_sCurThemeName stays empty, and IsThemeLoaded false, until the
	// first switch.
	THEME = this;
}

ThemeManager::~ThemeManager()
{
	SetThemedStringProvider( ThemedStringProvider() );
	// A manager created later has taken over THEME, and destroying the older one must not clear
	// it.
	if( THEME == this )
		THEME = nullptr;
}

void ThemeManager::GetThemeNames( std::vector<CStdString> &asOut ) const
{
	asOut.clear();
	GetDirListing( "Themes/*", asOut, true );
	// This comparison is exact, and the folder is dropped for every caller; IsThemeSelectable
	// compares without regard to case.
	auto it = std::find( asOut.begin(), asOut.end(), CStdString( "CVS" ) );
	if( it != asOut.end() )
		asOut.erase( it );
}

void ThemeManager::GetSelectableThemeNames( std::vector<CStdString> &asOut ) const
{
	GetThemeNames( asOut );
	asOut.erase( std::remove_if( asOut.begin(), asOut.end(), []( const CStdString &s ) { return !IsThemeSelectable( s ); } ), asOut.end() );
}

// Judges the name alone and does not look for a folder. The refused names can still be loaded as
// fallbacks or by a direct switch; they are only kept out of the selectable list.
bool ThemeManager::IsThemeSelectable( const CStdString &sName )
{
	if( LOG )
		LOG->Info( "IsThemeSelectable(): %s", sName.c_str() );
	for( const char *sz: { "fallback", "default", "CVS", ".svn" } )
		if( sName.EqualsNoCase( sz ) )
			return false;
	return true;
}

// Lists the folder anew on each call. The match ignores case, so a switch accepts a name in
// another spelling and keeps it as the caller wrote it.
bool ThemeManager::DoesThemeExist( const CStdString &sName ) const
{
	std::vector<CStdString> asNames;
	GetThemeNames( asNames );
	return ContainsNoCase( asNames, sName );
}

// Appends to asOut without clearing it, so that GetLanguages can gather two themes in one list.
void ThemeManager::GetLanguagesForTheme( const CStdString &sTheme, std::vector<CStdString> &asOut ) const
{
	std::vector<CStdString> asFiles;
	GetDirListing( GetThemeDirFromName( sTheme ) + "Languages/*.ini", asFiles );
	for( const CStdString &s: asFiles )
	{
		// The length test keeps size() - 4 below from wrapping around; "english.ini" has 11
		// characters, and its first 7 give "english".
		if( s.EqualsNoCase( "metrics.ini" ) || s.size() < 4 )
			continue;
		asOut.push_back( s.substr( 0, s.size() - 4 ) );
	}
}

void ThemeManager::GetLanguages( std::vector<CStdString> &asOut ) const
{
	asOut.clear();
	GetLanguagesForTheme( m_sCurThemeName, asOut );
	GetLanguagesForTheme( BASE_THEME_NAME, asOut );
	// std::unique removes only neighbouring duplicates, so the sort must come first. A language
	// found in both themes, or listed twice because the current theme is "default", then appears
	// once.
	std::sort( asOut.begin(), asOut.end() );
	asOut.erase( std::unique( asOut.begin(), asOut.end() ), asOut.end() );
}

bool ThemeManager::DoesLanguageExist( const CStdString &sName ) const
{
	std::vector<CStdString> asLanguages;
	GetLanguages( asLanguages );
	return ContainsNoCase( asLanguages, sName );
}

void ThemeManager::GetThemeChain( std::vector<CStdString> &asOut ) const
{
	asOut.clear();
	for( const Theme &t: m_Themes )
		asOut.push_back( t.sThemeName );
}

// Reads one theme's files, then loads its fallback, and adds itself to the chain only afterwards.
// If theme A names no fallback, "default" is pushed first and A before it, which gives A, default.
void ThemeManager::LoadThemeRecursive( std::deque<Theme> &chain, const CStdString &sThemeName )
{
	static int s_iDepth = 0;
	static bool s_bLoadingDefault = false;
	// Restored on every way out, a fatal error that a handler throws too.
	struct DepthGuard
	{
		// Taken when the guard is built, before this call may set the flag for "default", so
		// leaving the call brings back the caller's value.
		bool bWasLoadingDefault = s_bLoadingDefault;
		DepthGuard() { ++s_iDepth; }
		~DepthGuard() { --s_iDepth; s_bLoadingDefault = bWasLoadingDefault; }
	} guard;
	if( s_iDepth >= MAX_THEME_NESTING )
		RageFatalError( "Circular theme fallback references detected: \"%s\" is nested %d deep.", sThemeName.c_str(), s_iDepth );

	const bool bIsDefault = sThemeName.EqualsNoCase( BASE_THEME_NAME );
	// While "default" or anything below it is loading, a theme without a FallbackTheme does not
	// get "default" as its fallback; otherwise a fallback of "default" would lead back to it
	// without end.
	if( bIsDefault )
		s_bLoadingDefault = true;

	// One IniFile collects all of this theme's files. The current language is read after English,
	// so that its strings take precedence and the English ones remain where a translation is
	// absent.
	std::unique_ptr<IniFile> pIni( new IniFile );
	// Missing files are fine: the reader logs them and leaves what it has.
	const CStdString sDir = GetThemeDirFromName( sThemeName );
	if( IsAFile( GetMetricsIniPath( sThemeName ) ) )
		pIni->ReadFile( GetMetricsIniPath( sThemeName ) );
	if( IsAFile( GetLanguageIniPath( sThemeName, BASE_LANGUAGE ) ) )
		pIni->ReadFile( GetLanguageIniPath( sThemeName, BASE_LANGUAGE ) );
	if( IsAFile( sDir + "ThemeInfo.ini" ) )
		pIni->ReadFile( sDir + "ThemeInfo.ini" );
	// When English is the current language its file has been read above already.
	if( !m_sCurLanguage.EqualsNoCase( BASE_LANGUAGE ) && IsAFile( GetLanguageIniPath( sThemeName, m_sCurLanguage ) ) )
		pIni->ReadFile( GetLanguageIniPath( sThemeName, m_sCurLanguage ) );

	CStdString sFallback;
	// "default" steps in only when the entry is absent; an entry that is found but empty ends the
	// chain at this theme.
	if( !pIni->GetValue( "Global", "FallbackTheme", sFallback ) && !bIsDefault && !s_bLoadingDefault )
		sFallback = BASE_THEME_NAME;
	if( !sFallback.empty() )
		LoadThemeRecursive( chain, sFallback );

	// Must follow the recursive call: the fallbacks are in the deque by now, and look-ups take the
	// front as the most specific theme.
	chain.push_front( Theme{ sThemeName, std::move( pIni ) } );
}

void ThemeManager::ClearElementPathCaches()
{
	for( auto &cache: m_PathCache )
		cache.clear();
}

// Unknown names are replaced by "default" and "english" instead of failing. The order of the steps
// below matters, since each relies on the state left by the one before.
void ThemeManager::SwitchThemeAndLanguage( const CStdString &sThemeIn, const CStdString &sLanguageIn )
{
	CStdString sTheme = sThemeIn, sLanguage = sLanguageIn;
	if( !DoesThemeExist( sTheme ) )
		sTheme = BASE_THEME_NAME;
	if( !DoesLanguageExist( sLanguage ) )
		sLanguage = BASE_LANGUAGE;
	if( LOG )
		LOG->Trace( "ThemeManager::SwitchThemeAndLanguage: \"%s\", \"%s\"", sTheme.c_str(), sLanguage.c_str() );

	// Nothing is reloaded when both names are unchanged, which is why ReloadMetrics blanks them
	// before it calls here.
	if( sTheme == m_sCurThemeName && sLanguage == m_sCurLanguage )
		return;

	// The names are set before loading because LoadThemeRecursive picks the language file by
	// m_sCurLanguage. From here on IsThemeLoaded is true, so metrics constructed during the rest
	// of the switch read themselves at once.
	m_sCurThemeName = sTheme;
	m_sCurLanguage = sLanguage;
	ClearElementPathCaches();
	m_Themes.clear();
	LoadThemeRecursive( m_Themes, m_sCurThemeName );

	// Command-line overrides win over every theme of the chain.
	static const Regex re( "^([^=]+)::([^=]+)=(.*)$" );
	CStdString sMetric;
	// Takes each "--metric" argument in turn. "Common::ScreenWidth=854" splits into section
	// "Common", name "ScreenWidth" and value "854"; the first "=" ends the name, so the value may
	// contain more of them.
	for( int i = 0; GetCommandArgument( "metric", &sMetric, i ); ++i )
	{
		std::vector<CStdString> asMatches;
		if( !re.Compare( sMetric, asMatches ) )
			RageFatalError( "Invalid argument \"--metric=%s\"", sMetric.c_str() );
		// Written into the front theme because it is searched first. The chain is rebuilt on each
		// switch, so the overrides have to be applied again each time.
		m_Themes.front().pIni->SetValue( asMatches[0], asMatches[1], asMatches[2] );
	}

	if( LOG )
	{
		LOG->SetKeyedLine( "theme", "Theme: %s", m_sCurThemeName.c_str() );
		LOG->SetKeyedLine( "language", "Language: %s", m_sCurLanguage.c_str() );
	}
	SetThemedStringProvider( ThemedString );

	if( g_pfnThemeChanged )
		g_pfnThemeChanged();

	// Runs before the subscribers read, because a metric's value may be a Lua expression that
	// calls functions the scripts define.
	RunLuaScripts();

	// A metric's Read may make or destroy other metrics: walk a copy and
	// skip those gone meanwhile.
	std::set<IThemeMetric *> &subscribers = Subscribers();
	// Metrics made during the walk need no place in this copy: Subscribe has them read at once,
	// since a theme is loaded.
	const std::vector<IThemeMetric *> aSubscribers( subscribers.begin(), subscribers.end() );
	for( IThemeMetric *p: aSubscribers )
		if( subscribers.count( p ) )
			p->Read();
}

// Runs the whole switch again for the same names, scripts and subscribers included. With no theme
// loaded, the empty name is not found and "default" is loaded.
void ThemeManager::ReloadMetrics()
{
	// Copies, not references, because the members are blanked next.
	const CStdString sTheme = m_sCurThemeName, sLanguage = m_sCurLanguage;
	m_sCurThemeName = "";
	m_sCurLanguage = "";
	SwitchThemeAndLanguage( sTheme, sLanguage );
	SystemMessage( "Reloaded metrics" );
	// The scripts and metrics run by the switch may have filled the caches again.
	ClearElementPathCaches();
}

void ThemeManager::NextTheme()
{
	std::vector<CStdString> asNames;
	GetThemeNames( asNames );
	if( asNames.empty() )
		return;
	size_t i = 0;
	while( i < asNames.size() && !asNames[i].EqualsNoCase( m_sCurThemeName ) )
		++i;
	// Wraps at the end: with three themes and the current one at index 2, (2 + 1) % 3 gives 0. A
	// current theme that is no longer listed also leads to index 0.
	const size_t iNext = i < asNames.size() ? (i + 1) % asNames.size() : 0;
	SwitchThemeAndLanguage( asNames[iNext], m_sCurLanguage );
}

void ThemeManager::RunScriptMask( const CStdString &sMask )
{
	// "default" first, so the current theme can replace what its fallbacks set.
	for( auto it = m_Themes.rbegin(); it != m_Themes.rend(); ++it )
	{
		std::vector<CStdString> asFiles;
		GetDirListing( GetThemeDirFromName( it->sThemeName ) + "Scripts/" + sMask, asFiles, false, true );
		for( const CStdString &sPath: asFiles )
		{
			if( LOG )
				LOG->Trace( "Loading \"%s\" ...", sPath.c_str() );
			LuaHelpers::RunScriptFile( sPath );
		}
	}
}

// Scripts read the screen globals while they load, so the order is reset, screen size, globals,
// then the scripts.
void ThemeManager::RunLuaScripts()
{
	// LuaData values serialise themselves with "Serialize" before the reset.
	RunScriptMask( "Serialize.lua" );
	LUA->ResetState();
	// The two size metrics are evaluated on the reset Lua state, before the "*.lua" scripts run,
	// so an expression in them cannot use functions those scripts define.
	ScreenDimensions::ReloadMetrics();

	const float fWidth = ScreenDimensions::GetScreenWidth(), fHeight = ScreenDimensions::GetScreenHeight();
	// The logical size is the starting value and stands if GetDesktopSize leaves its arguments
	// untouched.
	int iDisplayWidth = (int) fWidth, iDisplayHeight = (int) fHeight;
	GetDesktopSize( iDisplayWidth, iDisplayHeight );
	// The values are doubles because a float moves in steps of 2 above 16777216 and would turn
	// 20170405 into 20170404.
	const struct { const char *szName; double fValue; } aGlobals[] = {
		{ "SCREEN_WIDTH", fWidth }, { "SCREEN_HEIGHT", fHeight },
		{ "SCREEN_LEFT", 0 }, { "SCREEN_RIGHT", fWidth }, { "SCREEN_TOP", 0 }, { "SCREEN_BOTTOM", fHeight },
		{ "SCREEN_CENTER_X", fWidth * 0.5f }, { "SCREEN_CENTER_Y", fHeight * 0.5f },
		{ "DISPLAY_WIDTH", (float) iDisplayWidth }, { "DISPLAY_HEIGHT", (float) iDisplayHeight },
		{ "DISPLAY_LEFT", 0 }, { "DISPLAY_RIGHT", (float) iDisplayWidth }, { "DISPLAY_TOP", 0 },
		{ "DISPLAY_BOTTOM", (float) iDisplayHeight },
		{ "DISPLAY_CENTER_X", iDisplayWidth * 0.5f }, { "DISPLAY_CENTER_Y", iDisplayHeight * 0.5f },
		{ "VESK_VERSION_1", 20161226 }, { "VESK_VERSION_2", 20170405 },
	};
	// The cast drops fractions. A 640 wide theme at 16:9 is 853.33 units wide, so Lua sees
	// SCREEN_WIDTH 853 and SCREEN_CENTER_X 426, while GetScreenWidth keeps the fraction.
	for( auto &g: aGlobals )
		LUA->SetGlobal( g.szName, (int) g.fValue );
	LUA->SetGlobal( "VESK_EXE", true );

	// The mask matches "Serialize.lua" too, so that file runs a second time, now in the new state.
	RunScriptMask( "*.lua" );
}

// Applies a metrics section to the preferences. "Theme" goes first, so that the other values are
// read from the theme it names.
void ThemeManager::ReadPrefsSection( const CStdString &sSection )
{
	std::set<CStdString> asKeys;
	// An empty prefix matches every key of the section and of its fallback sections.
	GetMetricsThatBeginWith( sSection, "", asKeys );
	if( asKeys.count( "Theme" ) )
	{
		const CStdString sLanguage = PREFSMAN ? PREFSMAN->m_sLanguage.Get() : CStdString();
		SwitchThemeAndLanguage( GetMetric( sSection, "Theme" ), sLanguage );
		asKeys.erase( "Theme" );
	}
	// The extra stages' and the record names' metrics share the section with
	// the preferences: the game reads them as metrics, they are no unknown
	// preferences.
	static const char *const aszSectionMetrics[] = { "ExtraStageGradeTier", "ExtraStage2GradeTier", "AllowExtraStage2",
		"ExtraStageSong", "ExtraStageSteps", "ExtraStageLife", "ExtraStage2Song", "ExtraStage2Steps", "ExtraStage2Life",
		"NameForEventMode", "NameToReplaceCPU" };
	for( const CStdString &sKey: asKeys )
	{
		// This key links sections for metric inheritance and comes along with the others; it is
		// not a preference.
		if( sKey.EqualsNoCase( "Fallback" ) )
			continue;
		IPreference *pPref = IPreference::GetPreferenceByName( sKey );
		if( pPref == nullptr )
		{
			if( std::any_of( std::begin( aszSectionMetrics ), std::end( aszSectionMetrics ), [&]( const char *sz ) { return sKey.EqualsNoCase( sz ); } ) )
				continue;
			LOG->Warn( "Unknown preference in [%s]: %s", sSection.c_str(), sKey.c_str() );
			continue;
		}
		if( pPref->IsOperatorOnly() )
		{
			LOG->Warn( "A theme cannot set the preference %s (in [%s])", pPref->GetName().c_str(), sSection.c_str() );
			continue;
		}
		pPref->FromString( GetMetric( sSection, sKey ) );
	}
}

// For each theme it tries the section itself, then the section named by "Fallback", and that one
// through the whole chain from the front again, before it goes on to the next theme. If the
// current theme only gives [A] Fallback=B, and "default" has X=1 in [A] and X=2 in [B], then A::X
// yields 2.
bool ThemeManager::GetMetricRaw( const CStdString &sGroup, const CStdString &sName, CStdString &sOut, int iDepth ) const
{
	if( iDepth > MAX_METRIC_FALLBACK_DEPTH )
		RageFatalError( "Infinite recursion looking up theme metric \"%s::%s\"", sGroup.c_str(), sName.c_str() );
	for( const Theme &t: m_Themes )
	{
		if( t.pIni->GetValue( sGroup, sName, sOut ) )
			return true;
		CStdString sFallback;
		if( t.pIni->GetValue( sGroup, "Fallback", sFallback ) && GetMetricRaw( sFallback, sName, sOut, iDepth + 1 ) )
			return true;
	}
	return false;
}

// Asks without a dialog or evaluation, so it suits optional metrics.
bool ThemeManager::HasMetric( const CStdString &sGroup, const CStdString &sName ) const
{
	CStdString sDummy;
	return GetMetricRaw( sGroup, sName, sDummy );
}

CStdString ThemeManager::GetMetricOrAsk( const CStdString &sGroup, const CStdString &sName )
{
	for( ;; )
	{
		CStdString sRet;
		if( GetMetricRaw( sGroup, sName, sRet ) )
			return sRet;
		// With the warning preference off, or before preferences exist, a missing metric quietly
		// reads as an empty string.
		if( PREFSMAN == nullptr || !PREFSMAN->m_bWarnOnMissingMetric )
			return CStdString();

		const CStdString sMessage = ssprintf( "The theme metric '%s-%s' is missing.  Correct this and click Retry, or Cancel to break.",
			sGroup.c_str(), sName.c_str() );
		switch( Dialog::AbortRetryIgnore( sMessage ) )
		{
		case Dialog::abort:
			RageFatalError( "Theme metric '%s : %s' could not be found in '%s' or '%s'.", sGroup.c_str(), sName.c_str(),
				GetMetricsIniPath( m_sCurThemeName ).c_str(), GetMetricsIniPath( BASE_THEME_NAME ).c_str() );
		case Dialog::retry:
			// The directory cache is flushed so that files added or changed since are seen by the
			// reload.
			if( FILEMAN )
				FILEMAN->FlushDirCache();
			// This clears and refills m_Themes, so a caller must not hold a pointer or iterator
			// into the chain across a metric look-up that may ask.
			ReloadMetrics();
			continue;
		default:
			return CStdString();
		}
	}
}

void ThemeManager::EvaluateString( CStdString &s )
{
	// The expression runs first, so "::" and character markers in its result are replaced as well.
	LuaHelpers::RunAtExpressionS( s );
	s.Replace( "::", "\n" );
	FontCharAliases::ReplaceMarkers( s );
}

CStdString ThemeManager::GetMetric( const CStdString &sGroup, const CStdString &sName )
{
	CStdString s = GetMetricOrAsk( sGroup, sName );
	EvaluateString( s );
	return s;
}

// GetMetric evaluates an "@" expression, but the result is only converted here; unlike GetMetricF,
// this does not run it as a Lua expression again.
int ThemeManager::GetMetricI( const CStdString &sGroup, const CStdString &sName )
{
	// As atoi reads it, but a number no count or size can be (NaN,
	// infinite, beyond the int range, -0) is refused rather than wrapped
	// into one that sizes a list or a font beyond any memory.
	const CStdString s = GetMetric( sGroup, sName );
	int i = 0;
	if( !PrefConvert::FromString( s, i ) )
	{
		if( LOG )
			LOG->Warn( "The theme metric '%s : %s' is not a usable integer (\"%s\"); 0 is used.", sGroup.c_str(), sName.c_str(), s.c_str() );
		return 0;
	}
	return i;
}

float ThemeManager::GetMetricF( const CStdString &sGroup, const CStdString &sName )
{
	CStdString s = GetMetric( sGroup, sName );
	LuaHelpers::PrepareExpression( s );
	// A plain number reads as Lua would read it, but "nan" and "inf" are
	// numbers here, not names of nothing that stop the script.
	CStdString sTrimmed = s;
	TrimLeft( sTrimmed );
	TrimRight( sTrimmed );
	char *pEnd;
	const double fPlain = strtod( sTrimmed.c_str(), &pEnd );
	// Plain only if strtod consumed the whole text: "1.5" is, while "640/2" stops at the slash and
	// goes to Lua, which gives 320. The test for empty text is needed because there *pEnd is also
	// the terminator.
	const bool bPlain = !sTrimmed.empty() && *pEnd == '\0';
	const float f = bPlain ? (float) fPlain : LuaHelpers::RunExpressionF( s );
	// A position, time or count of NaN or infinity poisons whatever it
	// reaches (a timer that never ends, a cast to int): refused here, where
	// the theme's number is read, as a metric that gives nothing.
	if( !std::isfinite( f ) || (f == 0 && std::signbit( f )) )
	{
		if( LOG )
			LOG->Warn( "The theme metric '%s : %s' is not a finite number (\"%s\"); 0 is used.", sGroup.c_str(), sName.c_str(), s.c_str() );
		return 0;
	}
	return f;
}

bool ThemeManager::GetMetricB( const CStdString &sGroup, const CStdString &sName )
{
	CStdString s = GetMetric( sGroup, sName );
	TrimLeft( s );
	TrimRight( s );
	// A leading 0 or 1 decides alone, so text that begins with either digit is not run as Lua.
	if( !s.empty() && s[0] == '0' )
		return false;
	if( !s.empty() && s[0] == '1' )
		return true;
	// A number is true when it is not zero: to Lua even "-0" would be true.
	char *pEnd;
	const double f = strtod( s.c_str(), &pEnd );
	// "2" is true and "-0" false here. Text that strtod does not consume fully, or reads as NaN or
	// infinity, falls through to Lua.
	if( !s.empty() && *pEnd == '\0' && std::isfinite( f ) )
		return f != 0;
	LuaHelpers::PrepareExpression( s );
	return LuaHelpers::RunExpressionB( s );
}

RageColor ThemeManager::GetMetricC( const CStdString &sGroup, const CStdString &sName )
{
	const CStdString s = GetMetric( sGroup, sName );
	RageColor c;
	// An invalid colour is reported but still returned, as the constructor and FromString left it.
	if( !c.FromString( s ) )
		LOG->Warn( "The color value '%s' for metric '%s : %s' is invalid.", s.c_str(), sGroup.c_str(), sName.c_str() );
	return c;
}

apActorCommands ThemeManager::GetMetricA( const CStdString &sGroup, const CStdString &sName )
{
	return apActorCommands( new ActorCommands( GetMetric( sGroup, sName ) ) );
}

void ThemeManager::GetMetricM( const CStdString &sGroup, const CStdString &sName, Commands &out )
{
	ParseCommands( GetMetric( sGroup, sName ), out );
}

void ThemeManager::GetMetricL( const CStdString &sGroup, const CStdString &sName, LuaExpression &out )
{
	// Takes the unevaluated text, since EvaluateString would turn "::" into line breaks and run an
	// "@" expression now instead of when the function is called. A missing metric that is ignored
	// gives an empty function.
	out.SetFromExpression( "function(self) " + GetMetricOrAsk( sGroup, sName ) + "end" );
}

void ThemeManager::GetMetricsThatBeginWith( const CStdString &sGroup, const CStdString &sPrefix, std::set<CStdString> &asOut ) const
{
	GetMetricsThatBeginWith( sGroup, sPrefix, asOut, 0 );
}

// Collects names, not values, from all themes of the chain and their fallback sections. The set
// merges duplicates, and asOut keeps what it already held.
void ThemeManager::GetMetricsThatBeginWith( const CStdString &sGroup, const CStdString &sPrefix, std::set<CStdString> &asOut, int iDepth ) const
{
	if( iDepth > MAX_METRIC_FALLBACK_DEPTH )
		RageFatalError( "Infinite recursion looking up theme metric \"%s::%s\"", sGroup.c_str(), sPrefix.c_str() );
	for( const Theme &t: m_Themes )
	{
		const XmlNode *pSection = t.pIni->GetChild( sGroup );
		if( pSection == nullptr )
			continue;
		// The comparison respects case, and a name shorter than the prefix does not match.
		for( const auto &attr: pSection->GetAttrs() )
			if( attr.first.compare( 0, sPrefix.size(), sPrefix ) == 0 )
				asOut.insert( attr.first );
		CStdString sFallback;
		if( t.pIni->GetValue( sGroup, "Fallback", sFallback ) )
			GetMetricsThatBeginWith( sFallback, sPrefix, asOut, iDepth + 1 );
	}
}

void ThemeManager::GetOptionNames( std::vector<CStdString> &asOut ) const
{
	for( const Theme &t: m_Themes )
	{
		const XmlNode *pSection = t.pIni->GetChild( "OptionNames" );
		if( pSection == nullptr )
			continue;
		// Appends the values, not the keys; an entry present in two themes is added twice, the
		// current theme's first.
		for( const auto &attr: pSection->GetAttrs() )
			asOut.push_back( attr.second );
	}
}

void ThemeManager::Subscribe( IThemeMetric *p )
{
	Subscribers().insert( p );
	// Without a loaded theme the metric only waits in the set, and the next switch reads it.
	if( THEME != nullptr && THEME->IsThemeLoaded() )
		p->Read();
}

void ThemeManager::Unsubscribe( IThemeMetric *p )
{
	Subscribers().erase( p );
}

namespace
{
int GetMetric( ThemeManager *p, lua_State *L )
{
	// luaL_checkstring leaves through a Lua error on a wrong argument, so both checks come before
	// any C++ string is built.
	const char *szGroup = luaL_checkstring( L, 1 );
	const char *szName = luaL_checkstring( L, 2 );
	LuaHelpers::Push( p->GetMetric( szGroup, szName ), L );
	return 1;
}
int GetPath( ThemeManager *p, lua_State *L )
{
	const int iCategory = (int) luaL_checkinteger( L, 1 );
	const char *szClass = luaL_checkstring( L, 2 );
	const char *szElement = luaL_checkstring( L, 3 );
	// Checked before the cast, because m_PathCache has just NUM_ElementCategory entries.
	if( iCategory < 0 || iCategory >= NUM_ElementCategory )
		return LuaBindingError( L, "GetPath: invalid element category %d", iCategory );
	LuaHelpers::Push( p->GetPath( (ElementCategory) iCategory, szClass, szElement ), L );
	return 1;
}
int GetCurThemeName( ThemeManager *p, lua_State *L ) { LuaHelpers::Push( p->GetCurThemeName(), L ); return 1; }
int GetCurLanguage( ThemeManager *p, lua_State *L ) { LuaHelpers::Push( p->GetCurLanguage(), L ); return 1; }
// Lists the themes as GetThemeNames does, so unlike the selectable list it can include "default".
int GetThemeNames( ThemeManager *p, lua_State *L )
{
	{
		std::vector<CStdString> asNames;
		p->GetThemeNames( asNames );
		LuaHelpers::CreateTableFromArray( asNames, L );
	}
	return 1;
}
// The null pair marks the end of the table, so new methods go above it.
const LuaMethod<ThemeManager> g_ThemeManagerMethods[] = {
	{ "GetMetric", GetMetric },
	{ "GetPath", GetPath },
	{ "GetCurThemeName", GetCurThemeName },
	{ "GetCurLanguage", GetCurLanguage },
	{ "GetThemeNames", GetThemeNames },
	{ nullptr, nullptr }
};
}
REGISTER_LUA_SINGLETON_CLASS( ThemeManager, g_ThemeManagerMethods, "THEME", THEME )
