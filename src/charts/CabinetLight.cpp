/*
 * Translates between lamp numbers and their names through one table.
 */
#include "core/global.h"
#include "charts/CabinetLight.h"

namespace
{
// Indexed by CabinetLight, so the order must match the enum.
const char *const g_szCabinetLightNames[NUM_CABINET_LIGHTS] =
{
	"MarqueeUpLeft", "MarqueeUpRight", "MarqueeLrLeft", "MarqueeLrRight",
	"ButtonsLeft", "ButtonsRight", "BassLeft", "BassRight",
};
}

CStdString CabinetLightName( int x )
{
	if( x == LIGHT_INVALID )
		return "";
	// NUM_CABINET_LIGHTS itself fails here; LIGHT_INVALID is one higher and has already returned.
	ASSERT( x >= 0 && x < NUM_CABINET_LIGHTS );
	return g_szCabinetLightNames[x];
}

CabinetLight CabinetLightFromName( const CStdString &s )
{
	for( int i = 0; i < NUM_CABINET_LIGHTS; ++i )
		if( s.EqualsNoCase( g_szCabinetLightNames[i] ) )
			return CabinetLight( i );
	return LIGHT_INVALID;
}
