#include "display/RageDisplayTypes.h"
#include "core/EnumHelper.h"
#include <cmath>
#if defined( __SSE2__ )
#include <emmintrin.h>
#endif

CStdString PixelFormatToString( PixelFormat pf )
{
	static const char *const szNames[NUM_PIX_FORMATS] = {
		"FMT_RGBA8", "FMT_RGBA4", "FMT_RGB5A1", "FMT_RGB5", "FMT_RGB8", "FMT_PAL", "", ""
	};
	return pf >= 0 && pf < NUM_PIX_FORMATS ? szNames[pf] : "";
}

namespace
{
#if !defined( __SSE2__ )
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
#endif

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
#if defined( __SSE2__ )
	// All four channels at once: every text and sprite converts several
	// colours per draw. Times 256 and less a half are exact in float for
	// every channel the clamp keeps, so this rounds as the scalar form
	// does. max puts NaN at 0 (it returns its second operand when either
	// is NaN); the conversion rounds to even in the default rounding mode.
	const __m128 v = _mm_sub_ps( _mm_mul_ps( _mm_setr_ps( c.b, c.g, c.r, c.a ), _mm_set1_ps( 256.0f ) ), _mm_set1_ps( 0.5f ) );
	const __m128 clamped = _mm_min_ps( _mm_max_ps( v, _mm_setzero_ps() ), _mm_set1_ps( 255.0f ) );
	const __m128i i32 = _mm_cvtps_epi32( clamped );
	const __m128i i16 = _mm_packs_epi32( i32, i32 );
	const uint32_t iPacked = (uint32_t) _mm_cvtsi128_si32( _mm_packus_epi16( i16, i16 ) );
	ret.b = uint8_t( iPacked );
	ret.g = uint8_t( iPacked >> 8 );
	ret.r = uint8_t( iPacked >> 16 );
	ret.a = uint8_t( iPacked >> 24 );
#else
	ret.r = ChannelToByte( c.r );
	ret.g = ChannelToByte( c.g );
	ret.b = ChannelToByte( c.b );
	ret.a = ChannelToByte( c.a );
#endif
	return ret;
}

CStdString BlendModeToString( BlendMode m ) { return EnumHelper::ToString( m, NUM_BLEND_MODES, g_szBlendModes, "BlendMode" ); }
BlendMode StringToBlendMode( const CStdString &s ) { return (BlendMode) EnumHelper::FromString( s, NUM_BLEND_MODES, g_szBlendModes ); }
CStdString ZTestModeToString( ZTestMode m ) { return EnumHelper::ToString( m, NUM_ZTEST_MODES, g_szZTestModes, "ZTestMode" ); }
ZTestMode StringToZTestMode( const CStdString &s ) { return (ZTestMode) EnumHelper::FromString( s, NUM_ZTEST_MODES, g_szZTestModes ); }
CStdString CullModeToString( CullMode m ) { return EnumHelper::ToString( m, NUM_CULL_MODES, g_szCullModes, "CullMode" ); }
CullMode StringToCullMode( const CStdString &s ) { return (CullMode) EnumHelper::FromString( s, NUM_CULL_MODES, g_szCullModes ); }
