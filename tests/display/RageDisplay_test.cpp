// The display base on the null renderer and on a scripted one: video-mode
// fallbacks, screenshots, pixel formats, matrix stacks and cameras,
// centering, drawing wrappers, statistics, the renderer list and the window
// operations.
#include "core/global.h"
#include "display/RageDisplay_Null.h"
#include "display/RendererRegistration.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Load.h"
#include "config/PrefsManager.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "FailingFileDriver.h"
#include "FakeWindow.h"
#include "files/RageFileManager.h"
#include "ScopedDisplay.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// TryVideoMode and SupportsTextureFormat answer from the test's script; the
// screenshot has the size the test asks for.
class ScriptedDisplay: public RageDisplay_Null
{
public:
	explicit ScriptedDisplay( const VideoModeParams &p ): RageDisplay_Null( p ) {}

	// Returns the error text for a mode, and an empty string accepts it. With no function set,
	// each mode is accepted.
	std::function<CStdString( const VideoModeParams & )> m_TryVideoMode;
	// With no function set, each pixel format counts as supported.
	std::function<bool( PixelFormat, bool )> m_Supports;
	int m_iShotWidth = 640, m_iShotHeight = 480;
	// Holds the attempts in order, failed ones included, so a test can follow the whole chain of
	// fallbacks.
	std::vector<VideoModeParams> m_Tried;

	bool SupportsTextureFormat( PixelFormat pf, bool bRealtime ) override
	{
		return m_Supports ? m_Supports( pf, bRealtime ) : true;
	}
	RageSurface *CreateScreenshot() override
	{
		// 24 bits with an alpha mask of 0, so the picture is opaque, and the fill below makes it
		// an even grey.
		RageSurface *pImg = CreateSurface( m_iShotWidth, m_iShotHeight, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0 );
		memset( pImg->pixels, 0x40, pImg->h * pImg->pitch );
		return pImg;
	}

protected:
	CStdString TryVideoMode( const VideoModeParams &p, bool &bNeedReloadTextures ) override
	{
		// Recorded before the script is asked, so a refused mode is listed too. m_Params changes
		// only on success, which leaves the last working mode in place after a failure.
		m_Tried.push_back( p );
		const CStdString sError = m_TryVideoMode ? m_TryVideoMode( p ) : CStdString();
		if( sError.empty() )
			m_Params = p;
		return sError;
	}
};

VideoModeParams Mode( int iWidth, int iHeight, float fAspect = 4.0f / 3.0f )
{
	// Fields not set here keep the defaults of VideoModeParams. The fallback test needs windowed
	// to be on by default, since its first attempt has to be refused as a window.
	VideoModeParams p;
	p.width = iWidth;
	p.height = iHeight;
	p.fDisplayAspectRatio = fAspect;
	return p;
}

RageVector4 Transform( const RageMatrix &m, float x, float y, float z = 0 )
{
	const RageVector4 in( x, y, z, 1 );
	RageVector4 out;
	RageVec4TransformCoord( &out, &in, &m );
	// The division by w turns a projected point into normalized coordinates from -1 to 1 on
	// screen. For plain moves, scales and turns w stays 1 and nothing changes.
	return out / out.w;
}

RageColorVertex Vertex( float x, float y )
{
	RageColorVertex v;
	v.p = RageVector3( x, y, 0 );
	return v;
}

// The statistics clock is a plain function without an argument, so its time has to live in a
// global. A test sets it before use and takes the clock out again with SetStatsClockFn( nullptr ).
float g_fTestClock = 0;
float TestClock() { return g_fTestClock; }
}

TEST( VideoMode, FallsBackAndNamesTheFirstFailure )
{
	LogCapture log;
	ScopedDisplay<ScriptedDisplay> display( Mode( 800, 600 ) );
	bool bReload = false;

	// Refuses windows only, so the first fallback, the same mode in full screen, succeeds. The
	// call then returns no error, and the refusal is seen only in the log.
	display->m_TryVideoMode = []( const VideoModeParams &p ) { return p.windowed ? CStdString( "no window" ) : CStdString(); };
	EXPECT_EQ( display->SetVideoMode( Mode( 800, 600 ), bReload ), "" );
	ASSERT_EQ( display->m_Tried.size(), 2u );
	EXPECT_FALSE( display->m_Tried[1].windowed );
	EXPECT_EQ( log.Count( "TryVideoMode failed: no window" ), 1 );

	display->m_Tried.clear();
	int iAttempt = 0;
	// Each attempt gets its own number, which shows that the error handed back is the first one
	// and not the last.
	display->m_TryVideoMode = [&]( const VideoModeParams & ) { return ssprintf( "error %d", ++iAttempt ); };
	EXPECT_EQ( display->SetVideoMode( Mode( 800, 600 ), bReload ), "SetVideoMode failed: error 1" );
	// The four attempts are the asked mode, full screen, 16 bits, and last 640x480. Each step
	// keeps the changes of the one before, so the last is also full screen with 16 bits.
	ASSERT_EQ( display->m_Tried.size(), 4u );
	const VideoModeParams &last = display->m_Tried[3];
	EXPECT_FALSE( last.windowed );
	EXPECT_EQ( last.bpp, 16 );
	EXPECT_EQ( last.width, 640 );
	EXPECT_EQ( last.height, 480 );
	EXPECT_EQ( display->m_Tried[2].width, 800 ); // 16 bits tried at the asked size first
}

TEST( Screenshot, NullRendererWritesBlack640x480 )
{
	TestDir dir;
	// The mode differs from 640x480 on purpose: the null renderer's picture has a fixed size, and
	// a PNG is not resized to the mode.
	ScopedDisplay<RageDisplay_Null> display( Mode( 1024, 768 ) );
	ASSERT_TRUE( display->SaveScreenshot( dir.VPath( "shot.png" ), SCREENSHOT_PNG ) );

	CStdString sError;
	std::unique_ptr<RageSurface> pImg( LoadSurface( dir.VPath( "shot.png" ), sError ) );
	ASSERT_TRUE( pImg ) << sError;
	EXPECT_EQ( pImg->w, 640 );
	EXPECT_EQ( pImg->h, 480 );
	// Samples 5 rows and 11 columns, 55 pixels in all, instead of reading the whole picture. The
	// odd steps keep the samples off a regular power-of-two grid.
	for( int y = 0; y < pImg->h; y += 97 )
		for( int x = 0; x < pImg->w; x += 61 )
		{
			uint8_t r, g, b;
			// Cleared first because only BytesPerPixel bytes are copied in. With 3 bytes to a
			// pixel the fourth would otherwise be undefined.
			uint32_t iPixel = 0;
			memcpy( &iPixel, pImg->pixels + y * pImg->pitch + x * pImg->format->BytesPerPixel, pImg->format->BytesPerPixel );
			pImg->format->GetRGB( iPixel, &r, &g, &b );
			// The three bytes are added as int, so the sum cannot wrap and is 0 only when each
			// channel is 0.
			ASSERT_EQ( r + g + b, 0 ) << x << "," << y;
		}
}

TEST( Screenshot, JpegTakesTheDisplayAspectAt480Lines )
{
	TestDir dir;
	LogCapture log;
	ScopedDisplay<ScriptedDisplay> display( Mode( 1280, 720, 16.0f / 9.0f ) );
	// The scripted screenshot does not follow the video mode, so its size has to be set to match.
	display->m_iShotWidth = 1280;
	display->m_iShotHeight = 720;

	ASSERT_TRUE( display->SaveScreenshot( dir.VPath( "shot.jpg" ), SCREENSHOT_JPEG_HIGH ) );
	// JPEG is brought to 480 lines and the width follows from the aspect: 480 * 16 / 9 = 853.3,
	// cut to 853. The PNG below keeps its 1280x720.
	EXPECT_TRUE( log.Has( "1280x720 -> 853x480 (1.778)" ) ) << log.Text();
	ASSERT_TRUE( display->SaveScreenshot( dir.VPath( "shot.png" ), SCREENSHOT_PNG ) );

	CStdString sError;
	std::unique_ptr<RageSurface> pJpeg( LoadSurface( dir.VPath( "shot.jpg" ), sError ) );
	std::unique_ptr<RageSurface> pPng( LoadSurface( dir.VPath( "shot.png" ), sError ) );
	ASSERT_TRUE( pJpeg && pPng );
	EXPECT_EQ( pJpeg->w, 853 );
	EXPECT_EQ( pJpeg->h, 480 );
	EXPECT_EQ( pPng->w, 1280 );
	EXPECT_EQ( pPng->h, 720 );

	// A file that cannot be opened is a logged false.
	EXPECT_FALSE( display->SaveScreenshot( "/@nowhere/shot.png", SCREENSHOT_PNG ) );
	// The text after the colon comes from the file layer, so the check stops there.
	EXPECT_TRUE( log.Has( "Couldn't write /@nowhere/shot.png: " ) );
}

// A display shape no JPEG can take still gives a picture, and a picture
// whose writing fails leaves no file behind.
TEST( Screenshot, UnusableAspectsAreBoundedAndFailedFilesRemoved )
{
	TestDir dir;
	// An aspect of 0 or -1 would give a width of 0 or -480, which is raised to 1. NaN cannot be
	// clamped by ordinary comparisons and ends at 640, the width of the shot.
	const struct { float fAspect; int iWidth; } aCases[] = { { 0, 1 }, { -1, 1 }, { NAN, 640 } };
	for( const auto &c : aCases )
	{
		ScopedDisplay<ScriptedDisplay> display( Mode( 640, 480, c.fAspect ) );
		// The first two cases share the name shot1.jpg. That works because each picture is read
		// back before the next case overwrites it.
		const CStdString sPath = dir.VPath( ssprintf( "shot%d.jpg", c.iWidth ) );
		ASSERT_TRUE( display->SaveScreenshot( sPath, SCREENSHOT_JPEG_LOW ) ) << c.fAspect;
		CStdString sError;
		std::unique_ptr<RageSurface> pJpeg( LoadSurface( sPath, sError ) );
		ASSERT_TRUE( pJpeg ) << sError;
		EXPECT_EQ( pJpeg->w, c.iWidth ) << c.fAspect;
	}

	FILEMAN->Mount( "failwrite", "", "/@fail" );
	ScopedDisplay<ScriptedDisplay> display( Mode( 640, 480 ) );
	// A budget of 0 fails on the first write, while 2000 lets part of the picture through, so a
	// file already begun has to be removed as well.
	for( int iBudget : { 0, 2000 } )
		for( ScreenshotFormat fmt : { SCREENSHOT_PNG, SCREENSHOT_JPEG_HIGH } )
		{
			FailingFileDriver::SetWriteBudget( iBudget );
			// The path has no extension: the format comes from the argument alone.
			EXPECT_FALSE( display->SaveScreenshot( "/@fail/shot", fmt ) ) << iBudget;
			FailingFileDriver::SetWriteBudget( -1 );
			// The listing is dropped so that the check below asks the driver and not a cached
			// directory, which could hide a leftover file or show a removed one.
			FILEMAN->FlushDirCache( "/@fail/" );
			EXPECT_FALSE( FILEMAN->DoesFileExist( "/@fail/shot" ) ) << iBudget << " " << (int) fmt;
		}
	// The arguments repeat those of Mount, which identify the mount to remove. Left in place, it
	// would still be there for later tests.
	FILEMAN->Unmount( "failwrite", "", "/@fail" );
}

TEST( PixelFormats, FindSkipsUnsupportedAndNamesTheTable )
{
	ScopedDisplay<ScriptedDisplay> display( Mode( 640, 480 ) );
	const PixelFormatDesc &rgba8 = *display->GetPixelFormatDesc( FMT_RGBA8 );
	// The masks come from the table itself, so this checks that a format's own description leads
	// back to it.
	EXPECT_EQ( display->FindPixelFormat( 32, rgba8.masks[0], rgba8.masks[1], rgba8.masks[2], rgba8.masks[3] ), FMT_RGBA8 );
	// One alpha bit on top and five bits for each colour: 0x8000, 0x7C00, 0x03E0 and 0x001F
	// together fill the 16 bits.
	EXPECT_EQ( display->FindPixelFormat( 16, 0x7C00, 0x03E0, 0x001F, 0x8000 ), FMT_A1RGB5 );

	// Refuses one format, and only for realtime use. The same masks must then find another format
	// when realtime is asked for, and still find FMT_RGBA8 when it is not.
	display->m_Supports = []( PixelFormat pf, bool bRealtime ) { return !(pf == FMT_RGBA8 && bRealtime); };
	EXPECT_NE( display->FindPixelFormat( 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, true ), FMT_RGBA8 );
	EXPECT_EQ( display->FindPixelFormat( 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, false ), FMT_RGBA8 );

	EXPECT_EQ( PixelFormatToString( FMT_RGB5A1 ), "FMT_RGB5A1" );
	EXPECT_EQ( PixelFormatToString( FMT_BGR8 ), "" );
	// NUM_PIX_FORMATS is the first value past the table, so it tests the bound exactly.
	EXPECT_DEATH( display->GetPixelFormatDesc( NUM_PIX_FORMATS ), "pf < NUM_PIX_FORMATS" );

	// 4 pixels of 2 bytes in 3 rows. The pitch of 8 passed below is one such row without padding.
	uint8_t aPixels[4 * 2 * 3] = {};
	std::unique_ptr<RageSurface> pImg( display->CreateSurfaceFromPixfmt( FMT_RGB5, aPixels, 4, 3, 8 ) );
	// The surface uses the caller's memory and makes no copy. The array is declared first so that
	// it outlives the surface.
	EXPECT_EQ( pImg->pixels, aPixels );
	EXPECT_EQ( pImg->format->BitsPerPixel, 16 );
	// Green takes five bits here, bits 6 to 10, with red above it.
	EXPECT_EQ( pImg->format->Gmask, 0x07C0u );
}

TEST( MatrixStacks, DepthIsCheckedBothWays )
{
	ScopedDisplay<RageDisplay_Null> display( Mode( 640, 480 ) );
	// A stack starts with one entry, so 98 pushes make 99. The size is checked after the push, and
	// the next one would reach 100.
	for( int i = 0; i < 98; ++i )
		display->PushMatrix();
	EXPECT_DEATH( display->PushMatrix(), "stack.size\\(\\) < 100" );
	// A death test runs its statement in a child process, so the failed push did not change this
	// stack and 98 pops bring it back to one entry.
	for( int i = 0; i < 98; ++i )
		display->PopMatrix();

	ScopedDisplay<RageDisplay_Null> fresh( Mode( 640, 480 ) );
	// Popping the bottom entry would leave 0. The check keeps at least one matrix on the stack,
	// which the calls that read its top rely on.
	EXPECT_DEATH( fresh->PopMatrix(), "stack.size\\(\\) > 0" );
	EXPECT_DEATH( fresh->CenteringPopMatrix(), "g_CenteringStack.size\\(\\) > 0" );
}

TEST( MatrixStacks, WorldTransformsComposeInDrawOrder )
{
	ScopedDisplay<RageDisplay_Null> display( Mode( 640, 480 ) );
	display->PushMatrix();
	display->Translate( 100, 50, 0 );
	display->Scale( 2, 2, 1 );
	// Scale applies first to what is drawn, then the translation.
	RageVector4 p = Transform( *display->GetWorldTop(), 10, 10 );
	// 10 * 2 + 100 = 120 across and 10 * 2 + 50 = 70 down.
	EXPECT_FLOAT_EQ( p.x, 120 );
	EXPECT_FLOAT_EQ( p.y, 70 );

	display->TranslateWorld( 5, 0, 0 ); // after everything else
	display->RotateZ( 90 );
	// The newest local step acts first: the turn takes (10,0) to (0,10), the scale to (0,20), the
	// translation to (100,70), and TranslateWorld adds 5 last, giving (105,70).
	p = Transform( *display->GetWorldTop(), 10, 0 );
	EXPECT_NEAR( p.x, 105, 1e-3 );
	EXPECT_NEAR( p.y, 70, 1e-3 );
	display->PopMatrix();
	// The pop drops all four changes at once, the one from TranslateWorld included, and the point
	// stays where it was.
	EXPECT_FLOAT_EQ( Transform( *display->GetWorldTop(), 10, 0 ).x, 10 );

	display->TexturePushMatrix();
	display->TextureTranslate( 0.5f, 0, 0 );
	display->TextureRotate( 0 );
	// Texture matrices have their own stack: 0.25 + 0.5 = 0.75, and a turn by 0 adds nothing.
	EXPECT_FLOAT_EQ( Transform( *display->GetTextureTop(), 0.25f, 0 ).x, 0.75f );
	display->TexturePopMatrix();
}

TEST( Cameras, MenuPerspective )
{
	ScopedDisplay<RageDisplay_Null> display( Mode( 640, 480 ) );
	display->LoadMenuPerspective( 0, 640, 480, 320, 240, 1000 );
	RageMatrix m;
	// With projection first in this call, a point goes through the view and then the projection.
	// The corner checks below would fail with the two exchanged.
	RageMatrixMultiply( &m, display->GetProjectionTop(), display->GetViewTop() );
	RageVector4 p = Transform( m, 0, 0 );
	// The top left of the screen is (-1,1) in clip space: y runs down on the screen and up in clip
	// space.
	EXPECT_FLOAT_EQ( p.x, -1 );
	EXPECT_FLOAT_EQ( p.y, 1 );
	p = Transform( m, 640, 480 );
	EXPECT_FLOAT_EQ( p.x, 1 );
	EXPECT_FLOAT_EQ( p.y, -1 );

	// Frustum rows: [0][0] = 2n/(r-l), [2][0] = (r+l)/(r-l), [2][1] = (t+b)/(t-b).
	display->LoadMenuPerspective( 45, 640, 480, 320, 240, 1000 );
	const RageMatrix proj45 = *display->GetProjectionTop();
	// These two entries are 0 only when the frustum is symmetric, as it must be with the vanishing
	// point at the middle of the screen.
	EXPECT_NEAR( proj45( 2, 0 ), 0, 1e-6 );
	EXPECT_NEAR( proj45( 2, 1 ), 0, 1e-6 );
	// The distance at which half the screen width fills half the angle: 320 / tan(22.5 degrees) =
	// 320 / 0.4142 = 772.5.
	const float fDist = 320 / std::tan( 22.5f * PI / 180 );
	EXPECT_NEAR( fDist, 772.5f, 0.1f );
	EXPECT_NEAR( display->GetViewTop()->m[3][2], -fDist, 1e-2 ); // the eye sits dist above the screen
	// With a near plane at 1, the entry is 2 / (640 / dist) = 2 * 772.5 / 640, about 2.414.
	EXPECT_NEAR( proj45( 0, 0 ), 2 * fDist / 640, 1e-5 ); // left = -320/dist, right = 320/dist

	// The centre of the screen stays the centre.
	RageMatrixMultiply( &m, display->GetProjectionTop(), display->GetViewTop() );
	p = Transform( m, 320, 240 );
	EXPECT_NEAR( p.x, 0, 1e-5 );
	EXPECT_NEAR( p.y, 0, 1e-5 );

	// Angles outside 0.1 to 179.9 are pulled to the nearer bound. At 180 degrees the tangent of
	// the half angle has no finite value.
	struct { float fAsked, fActs; } aClamps[] = { { 200, 179.9f }, { 0.05f, 0.1f } };
	for( const auto &c : aClamps )
	{
		display->LoadMenuPerspective( c.fActs, 640, 480, 320, 240, 1000 );
		// A copy, because the next call replaces the matrix on top of the stack.
		const RageMatrix expected = *display->GetProjectionTop();
		display->LoadMenuPerspective( c.fAsked, 640, 480, 320, 240, 1000 );
		// Compared exactly: a clamped angle has to go through the very same arithmetic as the
		// bound itself.
		for( int i = 0; i < 16; ++i )
			EXPECT_EQ( ((const float *) *display->GetProjectionTop())[i], ((const float *) expected)[i] ) << c.fAsked;
	}
}

TEST( Cameras, CenteringMovesInClipSpace )
{
	ScopedDisplay<RageDisplay_Null> display( Mode( 640, 480 ) );
	// The centering stack is a global, so the test first sets a known state and puts it back at
	// its end.
	display->ChangeCentering( 0, 0, 0, 0 );
	RageMatrix identity;
	RageMatrixIdentity( &identity );
	// A byte comparison is stricter than comparing floats: it would also reject a -0 in the
	// matrix.
	EXPECT_EQ( memcmp( display->GetCurrentCenteringMatrix(), &identity, sizeof( identity ) ), 0 );

	display->ChangeCentering( 10, 0, 0, 0 );
	// Clip space is 2 wide, so 10 pixels of 640 are 10 * 2 / 640 = 0.03125.
	EXPECT_FLOAT_EQ( display->GetCurrentCenteringMatrix()->m[3][0], 0.03125f );

	display->CenteringPushMatrix();
	display->ChangeCentering( 0, 24, 64, 0 );
	const RageMatrix &c = *display->GetCurrentCenteringMatrix();
	// Moving 24 pixels down gives -24 * 2 / 480 = -0.1, negative because y points up in clip
	// space. Making the picture 64 pixels wider scales it by 1 + 64 / 640 = 1.1.
	EXPECT_FLOAT_EQ( c.m[3][1], -0.1f );
	EXPECT_FLOAT_EQ( c.m[0][0], 1.1f );
	display->CenteringPopMatrix();
	// The pop must bring back the 10 pixel shift, not the identity.
	EXPECT_FLOAT_EQ( display->GetCurrentCenteringMatrix()->m[3][0], 0.03125f );
	display->ChangeCentering( 0, 0, 0, 0 );
}

TEST( PackedColor, RoundsAndClamps )
{
	struct { float f; uint8_t expected; } aCases[] = {
		{ 1.0f, 255 }, { 0.5f, 128 }, { 0.0f, 0 }, { 0.25f, 64 }, { -3.0f, 0 },
		{ 1e30f, 255 }, { -1e30f, 0 }, { NAN, 0 }, { INFINITY, 255 },
	};
	for( const auto &c : aCases )
	{
		const PackedColor pc = PackedColor::FromRageColor( RageColor( c.f, 0, 0, c.f ) );
		EXPECT_EQ( pc.r, c.expected ) << c.f;
		EXPECT_EQ( pc.a, c.expected ) << c.f;
	}
	const PackedColor pc( RageColor( 1, 0.5f, 0, 1 ) );
	// From the top byte down the order is alpha, red, green, blue: FF, FF, 80 for the half green,
	// and 00.
	EXPECT_EQ( pc.AsUint32(), 0xFFFF8000u );
	uint8_t aBytes[4];
	memcpy( aBytes, &pc, 4 );
	EXPECT_EQ( aBytes[0], 0 );    // blue first in memory
	EXPECT_EQ( aBytes[2], 255 );  // red
}

// Every channel rounds as times 256 less a half in double precision,
// clamped, to even: a sweep over float bit patterns (all signs, NaNs,
// infinities, subnormals) and over every float in the rounding-sensitive
// range near each half step, each channel in its own place.
TEST( PackedColor, EveryChannelRoundsAsTheDoubleFormula )
{
	auto reference = []( float f ) -> int {
		const double v = double( f ) * 256.0 - 0.5;
		// Written as a negation so that NaN, for which each comparison is false, also returns 0. A
		// plain v < 0 would let it through to the integer conversion.
		if( !(v >= 0) )
			return 0;
		if( v > 255 )
			return 255;
		// nearbyint follows the current rounding mode, by default to nearest with ties to even:
		// 126.5 becomes 126 and 127.5 becomes 128.
		return (int) std::nearbyint( v );
	};
	std::vector<float> aValues;
	// The counter has 64 bits because a 32-bit one would wrap before passing the bound and loop
	// forever. The step of 9973 leaves about 430,000 patterns.
	for( uint64_t iBits = 0; iBits <= 0xFFFFFFFFu; iBits += 9973 )
	{
		float f;
		const uint32_t i = (uint32_t) iBits;
		memcpy( &f, &i, 4 );
		aValues.push_back( f );
	}
	for( int iStep = 0; iStep <= 512; ++iStep )
	{
		// At k / 512 the formula gives k / 2 - 0.5, so even k land exactly on a rounding tie: k =
		// 256 gives 127.5.
		float f = iStep / 512.0f;
		// Goes back 8 floats so that the 16 taken next are the 8 just below the step, the step
		// itself and the 7 just above.
		for( int i = 0; i < 8; ++i )
			f = std::nextafter( f, -1.0f );
		for( int i = 0; i < 16; ++i, f = std::nextafter( f, 2.0f ) )
			aValues.push_back( f );
	}
	int iFailures = 0;
	// Stops after 10 failures, since one broken rule could otherwise report hundreds of thousands
	// of lines.
	for( size_t i = 0; i < aValues.size() && iFailures < 10; ++i )
	{
		// The second value comes from the other end of the list, so neighbouring channels nearly
		// always differ and a mix-up between them shows.
		const float f = aValues[i], g = aValues[aValues.size() - 1 - i];
		const PackedColor pc = PackedColor::FromRageColor( RageColor( f, g, f, g ) );
		if( pc.r != reference( f ) || pc.g != reference( g ) || pc.b != reference( f ) || pc.a != reference( g ) )
		{
			++iFailures;
			ADD_FAILURE() << "channels " << f << ", " << g << " gave " << std::hex << pc.AsUint32();
		}
	}
}

TEST( Stats, OncePerTestClockSecond )
{
	LogCapture log;
	// Installed before the display exists, so its statistics start at time 100 and never mix in
	// the real clock.
	RageDisplay::SetStatsClockFn( TestClock );
	g_fTestClock = 100;
	ScopedDisplay<RageDisplay_Null> display( Mode( 640, 480 ) );
	display->ResetStats();
	// Until a full second has been measured, the figures show as dashes.
	EXPECT_EQ( display->GetStats(), "-- FPS\n-- av FPS\n-- VPF\n-- DPF\n-- DPS\nNull" );

	std::vector<RageColorVertex> quads( 60 );
	for( int iFrame = 0; iFrame < 60; ++iFrame )
	{
		display->BeginFrame();
		display->DrawQuads( quads.data(), 60 );
		display->DrawQuads( quads.data(), 60 );
		// The clock moves on before the last EndFrame, so that call closes the second with all 60
		// frames counted. Moved after it, the second would stay open.
		if( iFrame == 59 )
			g_fTestClock = 101;
		display->EndFrame();
	}
	RageDisplay::SetStatsClockFn( nullptr );

	EXPECT_TRUE( log.Has( "FPS: 60, CFPS 60, VPF: 120, DPF: 2, DPS: 120" ) ) << log.Text();
	// 60 frames of 2 draws with 60 vertices each in one second: 120 vertices and 2 draws a frame,
	// and 120 draws a second.
	EXPECT_EQ( display->GetFPS(), 60 );
	EXPECT_EQ( display->GetCFPS(), 60 );
	EXPECT_EQ( display->GetVPF(), 120 );
	EXPECT_EQ( display->GetDPF(), 2 );
	EXPECT_EQ( display->GetDPS(), 120 );
	EXPECT_EQ( display->GetStats(), "60 FPS\n60 av FPS\n120 VPF\n2 DPF\n120 DPS\nNull" );
}

TEST( DrawWrappers, CheckCountsAndCountWhatIsDrawn )
{
	RageDisplay::SetStatsClockFn( TestClock );
	g_fTestClock = 0;
	ScopedRecordingDisplay display;
	std::vector<RageColorVertex> v( 8 );
	for( int i = 0; i < 8; ++i )
		v[i] = Vertex( 10.0f * i, i % 2 ? 5.0f : 0.0f );

	// These four counts hold no complete shape, such as a quad strip of 2 or a line of 1 point.
	// They are dropped without a draw or an error.
	display->DrawQuads( v.data(), 0 );
	display->DrawQuadStrip( v.data(), 2 );
	display->DrawTriangles( v.data(), 0 );
	display->DrawLineStrip( v.data(), 1, 2 );
	EXPECT_EQ( display->GetNumDraws(), 0 );
	// Other bad counts are programming errors and stop the program: 6 is no multiple of 4, 3 is
	// odd, and 2 points make no triangle.
	EXPECT_DEATH( display->DrawQuads( v.data(), 6 ), "\\(iNumVerts%4\\) == 0" );
	EXPECT_DEATH( display->DrawQuadStrip( v.data(), 3 ), "\\(iNumVerts%2\\) == 0" );
	EXPECT_DEATH( display->DrawTriangles( v.data(), 2 ), "iNumVerts >= 3" );
	EXPECT_DEATH( display->DrawFan( v.data(), 2 ), "iNumVerts >= 3" );
	EXPECT_DEATH( display->DrawStrip( v.data(), 2 ), "iNumVerts >= 3" );

	// The base line strip: one separate quad per segment, through DrawQuads.
	RageDisplay_Null null( Mode( 640, 480 ) );
	null.DrawLineStrip( v.data(), 3, 2 );
	null.DrawCircle( v[0], 10 );
	g_fTestClock = 1;
	// EndFrame is what works out the figures, and the clock now stands one second on, so they
	// cover this single frame.
	null.EndFrame();
	RageDisplay::SetStatsClockFn( nullptr );
	EXPECT_EQ( null.GetDPS(), 1 ); // the null renderer draws no lines; the circle counts
	EXPECT_EQ( null.GetVPF(), 34 );

	// On the recording renderer, which keeps the base's line and circle code
	// apart: a line strip is one draw of its own, a circle a 34-vertex fan.
	display->DrawCircle( v[0], 10 );
	// The size is 1 because the dropped draws stored nothing and the death tests ran in child
	// processes.
	ASSERT_EQ( display->Draws().size(), 1u );
	EXPECT_EQ( display->Draws()[0].kind, RageDisplay_Recording::DRAW_FAN );
	EXPECT_EQ( display->Draws()[0].aVertices.size(), 34u );
	// Vertex 0 is the centre and vertices 1 to 33 go round the rim. The last repeats the first at
	// x = 0 + 10, which closes the circle.
	EXPECT_FLOAT_EQ( display->Draws()[0].aVertices[1].p.x, 10 );
	EXPECT_FLOAT_EQ( display->Draws()[0].aVertices[33].p.x, 10 );
}

namespace
{
// The base line strip, on a renderer that records like the recording one but
// keeps the base's DrawLineStripInternal.
class BaseLineDisplay: public RageDisplay_Recording
{
public:
	explicit BaseLineDisplay( const VideoModeParams &p ): RageDisplay_Recording( p ) {}
protected:
	void DrawLineStripInternal( const RageColorVertex v[], int iNumVerts, float fLineWidth ) override
	{
		// Naming the base class skips the recording override of this method. The quads the base
		// code makes are still virtual draws and end up in Draws().
		RageDisplay::DrawLineStripInternal( v, iNumVerts, fLineWidth );
	}
};
}

TEST( DrawWrappers, BaseLineStripIsOneQuadPerSegment )
{
	ScopedDisplay<BaseLineDisplay> display( Mode( 640, 480 ) );
	// Two segments with a right angle between them. Each gets its own quad with no shared corner,
	// so 2 * 4 = 8 vertices are expected.
	const RageColorVertex v[3] = { Vertex( 0, 0 ), Vertex( 10, 0 ), Vertex( 10, 10 ) };
	display->DrawLineStrip( v, 3, 2 );
	ASSERT_EQ( display->Draws().size(), 2u );
	int iVerts = 0;
	for( const auto &d : display->Draws() )
	{
		EXPECT_EQ( d.kind, RageDisplay_Recording::DRAW_QUADS );
		iVerts += (int) d.aVertices.size();
	}
	EXPECT_EQ( iVerts, 8 );
	// Half the width either side of the first segment.
	EXPECT_FLOAT_EQ( display->Draws()[0].aVertices[0].p.y, -1 );
	EXPECT_FLOAT_EQ( display->Draws()[0].aVertices[1].p.y, 1 );
}

TEST( RendererList, NamesAndFatalErrors )
{
	CStdString sErrors;
	// Names are matched without regard to case or to the blanks around them.
	std::unique_ptr<RageDisplay> pDisplay( CreateRendererFromList( " NULL ", Mode( 800, 600 ), sErrors ) );
	ASSERT_TRUE( pDisplay );
	EXPECT_EQ( pDisplay->GetApiDescription(), "Null" );
	EXPECT_EQ( pDisplay->GetActualVideoModeParams().width, 800 );
	EXPECT_EQ( sErrors, "" );

	// Unknown names are skipped; a list of none known takes the default
	// list, and is fatal without one.
	struct Case { const char *szList, *szDefault, *szApi; };
	for( const Case &c: { Case { "bogus,null", "", "Null" }, Case { "bogus", "null", "Null" }, Case { " , ", "null", "Null" },
		Case { "bogus", "", nullptr }, Case { "", "", nullptr }, Case { " , ", "", nullptr }, Case { "bogus", "alsobogus", nullptr } } )
	{
		if( c.szApi == nullptr )
		{
			EXPECT_DEATH( CreateRendererFromList( c.szList, Mode( 640, 480 ), sErrors, c.szDefault ), "No video renderers attempted." )
				<< c.szList << " / " << c.szDefault;
			continue;
		}
		LogCapture log;
		// The default list is read only when the first list holds no known name, as with "bogus"
		// or a list of blanks.
		pDisplay.reset( CreateRendererFromList( c.szList, Mode( 640, 480 ), sErrors, c.szDefault ) );
		ASSERT_TRUE( pDisplay ) << c.szList;
		EXPECT_EQ( pDisplay->GetApiDescription(), c.szApi );
		EXPECT_EQ( log.Has( "Unknown video renderer value: bogus" ), CStdString( c.szList ).find( "bogus" ) != std::string::npos );
		// Among the cases that get this far, a default is given exactly when the first list has no
		// known name, so its presence also tells whether this message is due.
		EXPECT_EQ( log.Has( "No known video renderer in" ), *c.szDefault != 0 ) << log.Text();
	}
	// Unknown names go to the log alone. This string collects the errors of renderers that were
	// really tried.
	EXPECT_EQ( sErrors, "" );
}

namespace
{
RageDisplay *FailingRenderer( const VideoModeParams &, CStdString &sError )
{
	// A renderer reports failure by returning null with its reason in sError. The list code adds
	// the line break.
	sError = "no device";
	return nullptr;
}
// Registers itself during static initialization, before a test runs. The name is then known to the
// whole test program, but it is tried only when a list asks for it.
const RendererRegistration g_Failing( "failing", "Initializing Failing...\n", FailingRenderer );
}

TEST( RendererList, FailuresAreCollectedAndTheNextIsTried )
{
	CStdString sErrors;
	// A name given twice is tried twice. When known renderers all fail, the result is null and not
	// a fatal error, so the caller can show the collected text.
	EXPECT_EQ( CreateRendererFromList( "failing,failing", Mode( 640, 480 ), sErrors ), nullptr );
	EXPECT_EQ( sErrors, "Initializing Failing...\nno device\nInitializing Failing...\nno device\n" );

	sErrors = "";
	std::unique_ptr<RageDisplay> pDisplay( CreateRendererFromList( "failing,null", Mode( 640, 480 ), sErrors ) );
	ASSERT_TRUE( pDisplay );
	// The earlier failure stays in the text even though a later renderer worked, so a filled
	// string does not mean that no display was made.
	EXPECT_EQ( sErrors, "Initializing Failing...\nno device\n" );
}

TEST( WindowPosition, ZoomsAroundTheCentreOverTheWindowSeam )
{
	ScopedDisplay<RageDisplay_Null> display( Mode( 640, 480 ) );
	EXPECT_EQ( display->GetWindowWidth(), 0 ); // no window yet
	EXPECT_EQ( display->GetWindowX(), 0 );
	display->SetWindowZoomX( 2 ); // nothing to move

	PrefsManager prefs;
	PrefsManager *pOldPrefs = PREFSMAN;
	// The test's own preferences stand in for the global ones, and the old pointer is kept to be
	// put back at the end.
	PREFSMAN = &prefs;
	// Held by pointer so that the window can be destroyed at a chosen point, before the
	// preferences are switched back.
	std::unique_ptr<ScopedFakeWindow> pWindow( new ScopedFakeWindow );

	const float fX = display->GetWindowX();
	display->SetWindowZoomX( 2 );
	// The zoom applies to the outer width: 656 at normal size, times 2, is 1312.
	EXPECT_EQ( display->GetWindowWidth(), 1312 );
	// The position is unchanged although the width doubled, because the zoom grows the window
	// around its centre.
	EXPECT_FLOAT_EQ( display->GetWindowX(), fX );
	EXPECT_FLOAT_EQ( display->GetWindowZoomX(), 2 );

	display->SetWindowWidth( 1280 ); // zoom 1280/640, not 1280 pixels
	EXPECT_EQ( display->GetWindowWidth(), 1312 );

	// With the preference off CenterWindow does nothing, while an explicit SetWindowPosition still
	// moves the window, and exactly once.
	prefs.m_bAllowWindowPositionChange.Set( false );
	const int iMoves = ScopedFakeWindow::Moves();
	display->CenterWindow( 0, 0 );
	EXPECT_EQ( ScopedFakeWindow::Moves(), iMoves );
	display->SetWindowPosition( 0, 0 );
	EXPECT_EQ( ScopedFakeWindow::Moves(), iMoves + 1 );
	// The window is centred on x = 960, so its left edge lies half of the normal width of 656
	// before it, at 632. The zoom is gone again too.
	EXPECT_EQ( ScopedFakeWindow::RectArray()[0], 960 - 328 );
	EXPECT_EQ( display->GetWindowWidth(), 656 );

	// The window goes first, while PREFSMAN still points to the test's preferences. The pointer
	// must then be restored before prefs goes out of scope, or it would dangle.
	pWindow.reset();
	PREFSMAN = pOldPrefs;
}
