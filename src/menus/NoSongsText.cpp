#include "core/global.h"
#include "menus/NoSongsText.h"
#include "archutils/PlatformHelpers.h"
#include "engine/InitialMounts.h"
#include "themes/ThemeManager.h"

CStdString GetUserSongsFolder()
{
	// Before the mounts (a tool, a test) the folder they would mount.
	const CStdString sBase = GetBaseDir().empty() ? GetUserDataDir() : GetBaseDir();
	return sBase + "Songs/";
}

CStdString GetNoSongsText( const CStdString &sScreen, const CStdString &sDefault )
{
	CStdString sText = THEME != nullptr && THEME->HasMetric( sScreen, "NoSongsText" ) ? THEME->GetMetric( sScreen, "NoSongsText" ) : sDefault;
	sText.Replace( "::", "\n" );
	// Replaced as text: the theme's words never reach a format string.
	sText.Replace( "%s", GetUserSongsFolder() );
	return sText;
}
