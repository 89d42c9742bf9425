// A theme whose metrics.ini is the input: the theme loads, and every key of
// every group is read by every typed getter.
#include "FuzzLua.h"
#include "themes/Command.h"
#include "themes/LuaExpression.h"
#include "themes/ThemeManager.h"
#include "config/IniFile.h"
#include "files/RageFile.h"
#include <set>

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	StartFuzzLua();
	{
		RageFile f;
		if( !f.Open( "/Themes/fuzz/metrics.ini", RageFile::WRITE ) )
			return 0;
		f.Write( std::string( (const char *) pData, iSize ) );
	}
	FILEMAN->FlushDirCache();

	// Fallback names from the input could loop or nest; keep the chain to
	// the fuzzed theme alone, which the fatal paths would otherwise end.
	IniFile ini;
	ini.ReadFile( "/Themes/fuzz/metrics.ini" );
	CStdString sFallback;
	if( ini.GetValue( "Global", "FallbackTheme", sFallback ) && !sFallback.EqualsNoCase( "fuzz" ) && !sFallback.empty() )
		return 0;
	for( const auto &section: ini.GetChildren() )
		if( section.second->GetAttr( "Fallback" ) )
			return 0;

	ThemeManager theme;
	theme.SwitchThemeAndLanguage( "fuzz", "english" );
	for( const auto &section: ini.GetChildren() )
		for( const auto &key: section.second->GetAttrs() )
		{
			const CStdString &sGroup = section.first, &sName = key.first;
			theme.GetMetric( sGroup, sName );
			theme.GetMetricI( sGroup, sName );
			theme.GetMetricF( sGroup, sName );
			theme.GetMetricB( sGroup, sName );
			theme.GetMetricC( sGroup, sName );
			theme.GetMetricA( sGroup, sName );
			Commands cmds;
			theme.GetMetricM( sGroup, sName, cmds );
			LuaExpression expr;
			theme.GetMetricL( sGroup, sName, expr );
			std::set<CStdString> asKeys;
			theme.GetMetricsThatBeginWith( sGroup, "", asKeys );
		}
	return 0;
}
