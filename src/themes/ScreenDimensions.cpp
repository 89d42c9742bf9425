#include "core/global.h"
#include "themes/ScreenDimensions.h"
#include "themes/ThemeManager.h"
#include "config/PrefsManager.h"

namespace
{
float g_fThemeWidth = 640, g_fThemeHeight = 480;
const float ASPECT_4_3 = 4 / 3.f;
float AspectRatio()
{
	return PREFSMAN ? PREFSMAN->m_fDisplayAspectRatio.Get() : ASPECT_4_3;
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
	const float fScale = fAspect < ASPECT_4_3 && fAspect > 0 ? ASPECT_4_3 / fAspect : 1;
	return g_fThemeHeight * fScale;
}
