#ifndef RAGE_DISPLAY_TYPES_H
#define RAGE_DISPLAY_TYPES_H

// The renderer-independent value types of the display: pixel formats,
// vertices and their packed colours, and the render-state enumerations with
// the names the actor commands use.

#include "core/global.h"
#include "core/RageTypes.h"

enum PixelFormat
{
	FMT_RGBA8,
	FMT_RGBA4,
	FMT_RGB5A1,
	FMT_RGB5,
	FMT_RGB8,
	FMT_PAL,
	FMT_BGR8,   // red in the lowest byte
	FMT_A1RGB5, // alpha in the top bit
	NUM_PIX_FORMATS // also "no format found"
};
// Formats FMT_BGR8 and FMT_A1RGB5 have the empty name.
CStdString PixelFormatToString( PixelFormat pf );

// The masks apply to a pixel read as one integer of bpp bits.
struct PixelFormatDesc
{
	uint32_t bpp;
	uint32_t masks[4]; // red, green, blue, alpha
};

// A vertex colour: bytes blue, green, red, alpha in memory.
struct PackedColor
{
	PackedColor() = default;
	PackedColor( const RageColor &c ) { *this = FromRageColor( c ); }
	// Each channel clamped to 0..1 and scaled to a byte, halves to even.
	static PackedColor FromRageColor( const RageColor &c );
	// 0xAARRGGBB.
	uint32_t AsUint32() const { return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }
	bool operator==( const PackedColor &o ) const { return AsUint32() == o.AsUint32(); }
	bool operator!=( const PackedColor &o ) const { return !operator==( o ); }

	uint8_t b = 0, g = 0, r = 0, a = 0;
};

// The vertex of sprites, text, quads and every primitive draw.
struct RageColorVertex
{
	RageVector3 p; // position
	RageVector3 n; // normal
	PackedColor c;
	RageVector2 t; // texture coordinate
};
static_assert( sizeof( RageColorVertex ) == 36, "vertex layout handed to the renderers" );
// The name the actors use.
typedef RageColorVertex RageSpriteVertex;

enum BlendMode
{
	BLEND_NORMAL,
	BLEND_ADD,
	BLEND_SUBTRACT,
	BLEND_MODULATE,
	BLEND_COPY_SRC,
	BLEND_ALPHA_MASK,
	BLEND_ALPHA_KNOCK_OUT,
	BLEND_ALPHA_MULTIPLY,
	BLEND_WEIGHTED_MULTIPLY,
	BLEND_INVERT_DEST,
	BLEND_NO_EFFECT,
	NUM_BLEND_MODES,
	BLEND_INVALID = NUM_BLEND_MODES + 1
};
enum ZTestMode
{
	ZTEST_OFF,           // always pass
	ZTEST_WRITE_ON_PASS, // pass when nearer or equal
	ZTEST_WRITE_ON_FAIL, // pass when farther
	NUM_ZTEST_MODES,
	ZTEST_INVALID = NUM_ZTEST_MODES + 1
};
enum CullMode
{
	CULL_BACK,
	CULL_FRONT,
	CULL_NONE,
	NUM_CULL_MODES,
	CULL_INVALID = NUM_CULL_MODES + 1
};
enum PolygonMode
{
	POLYGON_FILL,
	POLYGON_LINE
};
enum ScreenshotFormat
{
	SCREENSHOT_PNG,
	SCREENSHOT_JPEG_LOW,
	SCREENSHOT_JPEG_HIGH
};

// Names as the actor commands spell them ("normal", "back", "writeonpass");
// "" for the invalid value (the enumerations follow the engine's pattern).  The parsers compare ignoring case and give
// the invalid value for unknown names.
CStdString BlendModeToString( BlendMode m );
BlendMode StringToBlendMode( const CStdString &s );
CStdString ZTestModeToString( ZTestMode m );
ZTestMode StringToZTestMode( const CStdString &s );
CStdString CullModeToString( CullMode m );
CullMode StringToCullMode( const CStdString &s );

#endif
