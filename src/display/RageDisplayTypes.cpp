#include "display/RageDisplayTypes.h"
#include "core/EnumHelper.h"
#include <cmath>

CStdString PixelFormatToString( PixelFormat pf )
{
	static const char *const szNames[NUM_PIX_FORMATS] = {
		"FMT_RGBA8", "FMT_RGBA4", "FMT_RGB5A1", "FMT_RGB5", "FMT_RGB8", "FMT_PAL", "", ""
	};
	return pf >= 0 && pf < NUM_PIX_FORMATS ? szNames[pf] : "";
}

namespace
{
// Times 256 less a half, rounded to even.  The clamp comes first and in
// double precision, so a huge or NaN channel never reaches an out-of-range
// conversion; inside the range the rounding is unchanged.
uint8_t ChannelToByte( float f )
{
	double v = double( f ) * 256.0 - 0.5;
	if( !(v >= 0) ) // also NaN
		return 0;
	if( v > 255 )
		return 255;
	return (uint8_t) std::nearbyint( float( v ) );
}

const char *const g_szBlendModes[NUM_BLEND_MODES] = {
	"normal", "add", "subtract", "modulate", "copysrc", "alphamask", "alphaknockout",
	"alphamultiply", "weightedmultiply", "invertdest", "noeffect"
};
const char *const g_szZTestModes[NUM_ZTEST_MODES] = { "off", "writeonpass", "writeonfail" };
const char *const g_szCullModes[NUM_CULL_MODES] = { "back", "front", "none" };
}

PackedColor PackedColor::FromRageColor( const RageColor &c )
{
	PackedColor ret;
	ret.r = ChannelToByte( c.r );
	ret.g = ChannelToByte( c.g );
	ret.b = ChannelToByte( c.b );
	ret.a = ChannelToByte( c.a );
	return ret;
}

CStdString BlendModeToString( BlendMode m ) { return EnumHelper::ToString( m, NUM_BLEND_MODES, g_szBlendModes, "BlendMode" ); }
BlendMode StringToBlendMode( const CStdString &s ) { return (BlendMode) EnumHelper::FromString( s, NUM_BLEND_MODES, g_szBlendModes ); }
CStdString ZTestModeToString( ZTestMode m ) { return EnumHelper::ToString( m, NUM_ZTEST_MODES, g_szZTestModes, "ZTestMode" ); }
ZTestMode StringToZTestMode( const CStdString &s ) { return (ZTestMode) EnumHelper::FromString( s, NUM_ZTEST_MODES, g_szZTestModes ); }
CStdString CullModeToString( CullMode m ) { return EnumHelper::ToString( m, NUM_CULL_MODES, g_szCullModes, "CullMode" ); }
CullMode StringToCullMode( const CStdString &s ) { return (CullMode) EnumHelper::FromString( s, NUM_CULL_MODES, g_szCullModes ); }
