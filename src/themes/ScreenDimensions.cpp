#include "core/global.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include <cmath>

namespace
{
float g_fThemeWidth = 640, g_fThemeHeight = 480;
const float ASPECT_4_3 = 4 / 3.f;
bool g_bWarnedBadAspect = false;

// The preference has no range check: a ratio that is not a positive number
// would make the size infinite or negative, so it reads as 4:3, with one
// warning until a usable ratio comes back.
float AspectRatio()
{
	const float fAspect = PREFSMAN ? PREFSMAN->m_fDisplayAspectRatio.Get() : ASPECT_4_3;
	if( std::isfinite( fAspect ) && fAspect > 0 )
	{
		g_bWarnedBadAspect = false;
		return fAspect;
	}
	if( !g_bWarnedBadAspect && LOG )
		LOG->Warn( "DisplayAspectRatio %f is not a usable aspect ratio; using 4:3", fAspect );
	g_bWarnedBadAspect = true;
	return ASPECT_4_3;
}
}

void ScreenDimensions::ReloadMetrics()
{
	if( THEME == nullptr )
		return;
	g_fThemeWidth = THEME->GetMetricF( "Common", "ScreenWidth" );
	g_fThemeHeight = THEME->GetMetricF( "Common", "ScreenHeight" );
}

float ScreenDimensions::GetScreenWidth()
{
	const float fAspect = AspectRatio();
	const float fScale = fAspect > ASPECT_4_3 ? fAspect / ASPECT_4_3 : 1;
	return g_fThemeWidth * fScale;
}

float ScreenDimensions::GetScreenHeight()
{
	const float fAspect = AspectRatio();
	const float fScale = fAspect < ASPECT_4_3 ? ASPECT_4_3 / fAspect : 1;
	return g_fThemeHeight * fScale;
}
