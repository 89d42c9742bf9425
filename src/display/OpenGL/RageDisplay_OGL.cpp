/*
 * Implements the display on fixed-function OpenGL, with shader programs and vertex buffers where
 * the context offers them. Init creates the low-level window and sets the video mode; TryVideoMode
 * applies a mode, queries the context's capabilities and rebuilds what a new context lost. A frame
 * runs from BeginFrame through the draw calls to EndFrame, and each draw first uploads the
 * matrices held by the base class. The window, capabilities, render targets and current programs
 * are file-level state, so one display can exist at a time, and GL calls need the context of its
 * window.
 */
#include "core/global.h"
#include "display/OpenGL/RageDisplay_OGL.h"
#include "display/OpenGL/GLExtensions.h"
#include "display/OpenGL/RageCompiledGeometryHWOGL.h"
#include "display/OpenGL/RageShaderProgram_OGL.h"
#include "arch/LowLevelWindow/LowLevelWindow.h"
#include "arch/LowLevelWindow/RenderTarget.h"
#include "arch/Dialog/Dialog.h"
#include "archutils/GraphicsWindow.h"
#include "display/RendererRegistration.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "display/RageTextureManager.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/RageMath.h"
#include "core/RageException.h"

#include <GL/glu.h>
#include <cmath>
#include <map>
#include <memory>

namespace
{
// Created by Init and deleted by the destructor; null outside that span, which several methods
// check before they touch GL.
LowLevelWindow *g_pWind = nullptr;
int g_iGLVersionX10 = 0, g_iGLUVersionX10 = 0;
int g_iTextureUnits = 1;
// The driver's limits, read at the end of Init; DrawLineStripInternal clamps smooth line widths to
// both.
float g_LineWidthRange[2] = { 1, 1 }, g_PointSizeRange[2] = { 1, 1 };
bool g_bPalettedIndexMapOK = true;
bool g_bPacked1555RevOK = true;
RageDisplay_OGL::GameStateFns g_GameStateFns;
RageDisplay_OGL::WindowResetFn g_pWindowReset = nullptr;
const int MAX_TEXTURE_UNITS = 32;

// Keyed by texture handle.  Entries go with their texture and with their
// context, so a reused GL name never finds an old target.
std::map<unsigned, std::unique_ptr<RenderTarget>> g_mapRenderTargets;
// Points into the map above without owning, so it has to be cleared before its entry is erased.
RenderTarget *g_pCurrentRenderTarget = nullptr;

// Not a counted reference: ShaderRelease resets it when the program it points to is deleted.
RageShaderProgram *g_pCurrentShader = nullptr;
unsigned long g_iDrawCalls = 0; // vertex-array draws since start
// Holds a counted reference, taken in ShaderVesk and given back in ClearShaderVesk. While it is
// set, SetShader and ClearShader do nothing.
RageShaderProgram *g_pOverrideShader = nullptr;
unsigned g_iScalingProgram = 0;
bool g_bScalingWanted = false; // set once Init has made the first one
int g_iBlendEquationLookups = 0; // for the run, while glBlendEquation is missing

// Handed to the compiled geometry, which asks at each draw whether it must leave the bound program
// alone.
bool ProgramActive()
{
	return g_pCurrentShader != nullptr || g_pOverrideShader != nullptr;
}

// Replaces the scaling program and passes the new name on to the compiled geometry. The old name
// is deleted first, so it must be set to 0 beforehand if its context is gone, or a program of the
// new context could be hit.
void MakeScalingProgram()
{
	if( g_iScalingProgram && GLExt.glDeleteObjectARB )
		GLExt.glDeleteObjectARB( g_iScalingProgram );
	g_iScalingProgram = RageShaderProgram_OGL::MakeTextureMatrixScalingProgram();
	RageCompiledGeometryHWOGL::SetScalingProgram( g_iScalingProgram );
	RageCompiledGeometryHWOGL::SetProgramActiveFn( ProgramActive );
}

// The window-system target shares the back buffer, which the frame began
// by clearing: to keep what the texture held, its last copy is drawn back,
// texel for pixel, before anything else goes in.
void RestoreTargetContents( const RenderTarget *pTarget )
{
	// The quad relies on fixed-function texturing, so the bound program is set aside here and
	// bound again at the end.
	GLint iProgram = 0;
	if( GLExt.glUseProgramObjectARB )
	{
		glGetIntegerv( GL_CURRENT_PROGRAM, &iProgram );
		GLExt.glUseProgramObjectARB( 0 );
	}
	if( GLExt.glActiveTextureARB )
		GLExt.glActiveTextureARB( GL_TEXTURE0_ARB );
	// Covers the enables, blend, colour, texture and depth state changed below. Matrices and the
	// current program are not part of these bits and are saved separately.
	glPushAttrib( GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT );
	GLint iOldTexture = 0;
	glGetIntegerv( GL_TEXTURE_BINDING_2D, &iOldTexture );
	// With identity matrices, the corners from -1 to 1 cover exactly the viewport that
	// SetRenderTarget has just set.
	for( GLenum mode : { GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE } )
	{
		glMatrixMode( mode );
		glPushMatrix();
		glLoadIdentity();
	}
	glDisable( GL_BLEND );
	glDisable( GL_DEPTH_TEST );
	glDisable( GL_ALPHA_TEST );
	glDisable( GL_CULL_FACE );
	glDisable( GL_LIGHTING );
	glEnable( GL_TEXTURE_2D );
	glBindTexture( GL_TEXTURE_2D, pTarget->GetTexture() );
	glTexEnvi( GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE );
	GLint iTexWidth = 1, iTexHeight = 1;
	glGetTexLevelParameteriv( GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &iTexWidth );
	glGetTexLevelParameteriv( GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &iTexHeight );
	// The texture may be larger than the drawn area: 640 drawn pixels in a texture 1024 wide give
	// u = 0.625, so the unused margin is not stretched into the picture.
	const float u = float( pTarget->GetSpec().iDrawWidth ) / iTexWidth, v = float( pTarget->GetSpec().iDrawHeight ) / iTexHeight;
	// Texel row 0 is the back buffer's bottom row.
	glBegin( GL_QUADS );
	glTexCoord2f( 0, 0 ); glVertex2f( -1, -1 );
	glTexCoord2f( u, 0 ); glVertex2f( 1, -1 );
	glTexCoord2f( u, v ); glVertex2f( 1, 1 );
	glTexCoord2f( 0, v ); glVertex2f( -1, 1 );
	glEnd();
	for( GLenum mode : { GL_TEXTURE, GL_MODELVIEW, GL_PROJECTION } )
	{
		glMatrixMode( mode );
		glPopMatrix();
	}
	// The matrix mode isn't among the pushed attributes. It goes back to GL_MODELVIEW, which
	// SetLightDirectional counts on when it pushes the current matrix.
	glMatrixMode( GL_MODELVIEW );
	glBindTexture( GL_TEXTURE_2D, GLuint( iOldTexture ) );
	glPopAttrib();
	if( GLExt.glUseProgramObjectARB )
		GLExt.glUseProgramObjectARB( GLhandleARB( iProgram ) );
}

void UseNoProgram()
{
	if( GLExt.glUseProgramObjectARB )
		GLExt.glUseProgramObjectARB( 0 );
	FlushGLErrors();
}

struct GLPixFmtInfo
{
	// How GL stores a texture of this format, then the layout and component type of the pixels
	// handed to it.
	GLenum internalfmt, format, type;
};
// Bits per pixel, then the red, green, blue and alpha masks. The rows are indexed by PixelFormat
// and must stay in step with g_GLPixFmtInfo below.
PixelFormatDesc g_PixelFormats[NUM_PIX_FORMATS] = {
	{ 32, { 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF } }, // FMT_RGBA8, in memory order
	{ 16, { 0xF000, 0x0F00, 0x00F0, 0x000F } },                 // FMT_RGBA4
	{ 16, { 0xF800, 0x07C0, 0x003E, 0x0001 } },                 // FMT_RGB5A1
	{ 16, { 0xF800, 0x07C0, 0x003E, 0x0000 } },                 // FMT_RGB5
	{ 24, { 0xFF0000, 0x00FF00, 0x0000FF, 0 } },                // FMT_RGB8, in memory order
	{ 8, { 0, 0, 0, 0 } },                                      // FMT_PAL
	{ 24, { 0x0000FF, 0x00FF00, 0xFF0000, 0 } },                // FMT_BGR8, in memory order
	{ 16, { 0x7C00, 0x03E0, 0x001F, 0x8000 } },                 // FMT_A1RGB5
};
const GLPixFmtInfo g_GLPixFmtInfo[NUM_PIX_FORMATS] = {
	{ GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE },
	{ GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4 },
	{ GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1 },
	{ GL_RGB5, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1 },
	{ GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE },
	{ GL_COLOR_INDEX8_EXT, GL_COLOR_INDEX, GL_UNSIGNED_BYTE },
	{ GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE },
	{ GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV },
};

// The byte formats' masks are written in memory order; a pixel read as one
// little-endian integer has them reversed.
void FixLittleEndian()
{
	// The table outlives a display while the constructor runs for each one; a second pass would
	// swap the masks back.
	static bool bDone = false;
	if( bDone )
		return;
	bDone = true;
	for( int i = 0; i < NUM_PIX_FORMATS; ++i )
	{
		PixelFormatDesc &pf = g_PixelFormats[i];
		// Packed 16-bit formats are defined on whole integers, so their masks already fit, and a
		// paletted format has no masks to turn.
		if( g_GLPixFmtInfo[i].type != GL_UNSIGNED_BYTE || pf.bpp == 8 )
			continue;
		for( uint32_t &m : pf.masks )
		{
			if( pf.bpp == 32 )
				m = __builtin_bswap32( m );
			else
			{
				ASSERT( pf.bpp == 24 );
				// Swaps the outer two of three bytes: 0xFF0000 becomes 0x0000FF, and the green
				// mask 0x00FF00 stays. For 32 bits, the swap above turns 0xFF000000 into
				// 0x000000FF.
				m = ( m & 0x00FF00 ) | ( ( m & 0xFF ) << 16 ) | ( ( m >> 16 ) & 0xFF );
			}
		}
	}
}

// A plain function, because GLExtensions::Load takes a function pointer. g_pWind must exist.
void *LookUpProc( const char *szName )
{
	return g_pWind->LookUpProc( szName );
}

// "1.3" gives 13 and "4.6.0 ..." gives 46, since atof stops at the second dot; a null string gives
// 0, which counts as older than any version asked for.
int VersionX10( const char *sz )
{
	return sz ? int( std::lround( std::atof( sz ) * 10 ) ) : 0;
}

// Vertex arrays reused across draws; they only grow.
struct VertexArrays
{
	std::vector<float> vPos, vTex, vNorm;
	std::vector<uint8_t> vColor;
	// Spreads the vertices over separate arrays and points GL at them. The pointers stay good
	// until a later, larger call resizes the vectors, so the draw has to follow directly. No
	// vertex buffer may be bound here.
	void Fill( const RageColorVertex v[], int n )
	{
		// The colour array stands for all four: they are resized together, so its size alone tells
		// whether n vertices fit.
		if( int( vColor.size() ) < n * 4 )
		{
			vPos.resize( n * 3 );
			vTex.resize( n * 2 );
			vNorm.resize( n * 3 );
			vColor.resize( n * 4 );
		}
		for( int i = 0; i < n; ++i )
		{
			vPos[i * 3 + 0] = v[i].p.x;
			vPos[i * 3 + 1] = v[i].p.y;
			vPos[i * 3 + 2] = v[i].p.z;
			vColor[i * 4 + 0] = v[i].c.r;
			vColor[i * 4 + 1] = v[i].c.g;
			vColor[i * 4 + 2] = v[i].c.b;
			vColor[i * 4 + 3] = v[i].c.a;
			vTex[i * 2 + 0] = v[i].t.x;
			vTex[i * 2 + 1] = v[i].t.y;
			vNorm[i * 3 + 0] = v[i].n.x;
			vNorm[i * 3 + 1] = v[i].n.y;
			vNorm[i * 3 + 2] = v[i].n.z;
		}
		glEnableClientState( GL_VERTEX_ARRAY );
		glVertexPointer( 3, GL_FLOAT, 0, vPos.data() );
		glEnableClientState( GL_COLOR_ARRAY );
		glColorPointer( 4, GL_UNSIGNED_BYTE, 0, vColor.data() );
		glEnableClientState( GL_TEXTURE_COORD_ARRAY );
		glTexCoordPointer( 2, GL_FLOAT, 0, vTex.data() );
		glEnableClientState( GL_NORMAL_ARRAY );
		glNormalPointer( GL_FLOAT, 0, vNorm.data() );
	}
} g_Arrays;

// The arrays in g_Arrays are client memory. While a buffer is bound, GL takes such a pointer as an
// offset into the buffer, so the draw paths call this before setting pointers.
void UnbindVertexBuffers()
{
	if( GLExt.glBindBufferARB )
	{
		GLExt.glBindBufferARB( GL_ARRAY_BUFFER_ARB, 0 );
		GLExt.glBindBufferARB( GL_ELEMENT_ARRAY_BUFFER_ARB, 0 );
	}
}

// Returns an empty string if 8-bit paletted textures work, else the reason for the log. The
// extension string alone isn't trusted: a proxy texture is set up and its format, index size and
// palette are read back, without creating a real texture.
CStdString CheckPalettedTextures()
{
	if( !GLExt.HasExtension( "GL_EXT_paletted_texture" ) )
		return "GL_EXT_paletted_texture missing";
	if( GLExt.glColorTableEXT == nullptr )
		return "glColorTableEXT missing";
	if( GLExt.glGetColorTableParameterivEXT == nullptr )
		return "glGetColorTableParameterivEXT missing";
	// Clears older errors, so the checks below each report the call just before them.
	FlushGLErrors();
	glTexImage2D( GL_PROXY_TEXTURE_2D, 0, GL_COLOR_INDEX8_EXT, 16, 16, 0, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, nullptr );
	if( GLenum e = glGetError() )
		return ssprintf( "glTexImage2D failed (%s)", GLEnumToString( e ).c_str() );
	GLint iFormat = 0;
	glGetTexLevelParameteriv( GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &iFormat );
	if( GLenum e = glGetError() )
		return ssprintf( "glGetTexLevelParameteriv(GL_TEXTURE_INTERNAL_FORMAT) failed (%s)", GLEnumToString( e ).c_str() );
	// A driver may accept the request without an error and still choose another format, so the
	// answer is compared with what was asked for.
	if( iFormat != GL_COLOR_INDEX8_EXT )
		return ssprintf( "Expected format %s, got %s instead", GLEnumToString( GL_COLOR_INDEX8_EXT ).c_str(), GLEnumToString( iFormat ).c_str() );
	uint8_t palette[256 * 4] = {};
	GLExt.glColorTableEXT( GL_PROXY_TEXTURE_2D, GL_RGBA8, 256, GL_RGBA, GL_UNSIGNED_BYTE, palette );
	if( GLenum e = glGetError() )
		return ssprintf( "glColorTableEXT failed (%s)", GLEnumToString( e ).c_str() );
	GLint iSize = 0;
	glGetTexLevelParameteriv( GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_INDEX_SIZE_EXT, &iSize );
	if( GLenum e = glGetError() )
		return ssprintf( "glGetTexLevelParameteriv(GL_TEXTURE_INDEX_SIZE_EXT) failed (%s)", GLEnumToString( e ).c_str() );
	if( iSize != 8 )
		return ssprintf( "Expected %i-bit palette, got a %i-bit one instead", 8, int( iSize ) );
	GLint iWidth = 0;
	GLExt.glGetColorTableParameterivEXT( GL_PROXY_TEXTURE_2D, GL_COLOR_TABLE_WIDTH, &iWidth );
	if( GLenum e = glGetError() )
		return ssprintf( "glGetColorTableParameterivEXT(GL_COLOR_TABLE_WIDTH) failed (%s)", GLEnumToString( e ).c_str() );
	if( iWidth != 256 )
		return ssprintf( "GL_COLOR_TABLE_WIDTH returned %i instead of %i", int( iWidth ), 256 );
	GLint iRealFormat = 0;
	GLExt.glGetColorTableParameterivEXT( GL_PROXY_TEXTURE_2D, GL_COLOR_TABLE_FORMAT, &iRealFormat );
	if( GLenum e = glGetError() )
		return ssprintf( "glGetColorTableParameterivEXT(GL_COLOR_TABLE_FORMAT) failed (%s)", GLEnumToString( e ).c_str() );
	if( iRealFormat != GL_RGBA8 )
		return ssprintf( "GL_COLOR_TABLE_FORMAT returned %s instead of GL_RGBA8", GLEnumToString( iRealFormat ).c_str() );
	return CStdString();
}

void CheckPacked1555Rev()
{
	FlushGLErrors();
	// The proxy target tests whether the driver takes this pixel type without storing an image. A
	// failure turns off FMT_A1RGB5 uploads through SupportsSurfaceFormat.
	glTexImage2D( GL_PROXY_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, nullptr );
	if( GLenum e = glGetError() )
	{
		g_bPacked1555RevOK = false;
		if( LOG )
			LOG->Info( "GL_UNSIGNED_SHORT_1_5_5_5_REV failed (%s), disabled", GLEnumToString( e ).c_str() );
	}
	else
		g_bPacked1555RevOK = true;
}

// The window operations of the display, on the game window.
bool WindowGetRect( int &iLeft, int &iTop, int &iRight, int &iBottom )
{
	return GraphicsWindow::GetFrameRect( iLeft, iTop, iRight, iBottom );
}
void WindowGetReferenceFrameSize( int &iWidth, int &iHeight )
{
	int iExtL, iExtR, iExtT, iExtB;
	GraphicsWindow::GetFrameExtents( iExtL, iExtR, iExtT, iExtB );
	const int iDisplayWidth = PREFSMAN ? PREFSMAN->m_iDisplayWidth.Get() : 640;
	const int iDisplayHeight = PREFSMAN ? PREFSMAN->m_iDisplayHeight.Get() : 480;
	// The preferred picture size plus the window borders: 640 with borders of 4 on both sides
	// gives 648. Without preferences the picture is taken as 640x480.
	iWidth = iDisplayWidth + iExtL + iExtR;
	iHeight = iDisplayHeight + iExtT + iExtB;
}
void WindowMove( int iLeft, int iTop, int iWidth, int iHeight )
{
	GraphicsWindow::MoveFrame( iLeft, iTop, iWidth, iHeight );
}
void DesktopSize( int &iWidth, int &iHeight )
{
	GraphicsWindow::GetDesktopSize( iWidth, iHeight );
}
void PrimaryScreenSize( int &iWidth, int &iHeight )
{
	GraphicsWindow::GetPrimaryScreenSize( iWidth, iHeight );
}
void WindowResolutionChanged()
{
	// The window can report a change while no display is set.
	if( DISPLAY )
		DISPLAY->ResolutionChanged();
}
}

void RageDisplay_OGL::SetGameStateFns( const GameStateFns &fns ) { g_GameStateFns = fns; }
const RageDisplay_OGL::GameStateFns &RageDisplay_OGL::GetGameStateFns() { return g_GameStateFns; }
void RageDisplay_OGL::SetWindowResetFn( WindowResetFn pfn ) { g_pWindowReset = pfn; }
unsigned long RageDisplay_OGL::GetDrawCallCount() { return g_iDrawCalls; }
RageDisplay_OGL::WindowResetFn RageDisplay_OGL::GetWindowResetFn() { return g_pWindowReset; }

RageDisplay_OGL::RageDisplay_OGL()
{
	if( LOG )
	{
		LOG->Trace( "RageDisplay_OGL::RageDisplay_OGL()" );
		LOG->SetKeyedLine( "renderer", "Current renderer: OpenGL" );
	}
	FixLittleEndian();
}

// Everything that may still call GL is released before the window, and with it the context, is
// deleted. This also has to work after a failed Init, when g_pWind may exist but little else does.
RageDisplay_OGL::~RageDisplay_OGL()
{
	ClearShaderVesk();
	g_pCurrentShader = nullptr;
	g_iScalingProgram = 0;
	g_bScalingWanted = false;
	// The compiled geometry keeps its own copy of the program name, which would otherwise outlive
	// the program.
	RageCompiledGeometryHWOGL::SetScalingProgram( 0 );
	g_pCurrentRenderTarget = nullptr;
	// Destroys the render targets while the window still exists.
	g_mapRenderTargets.clear();
	if( g_pWind )
	{
		// The base class and GraphicsWindow hold pointers to functions in this file; they are
		// taken back before the window they work on goes away.
		SetWindowFns( DisplayWindowFns() );
		SetDesktopSizeFn( nullptr );
		SetPrimaryScreenSizeFn( nullptr );
		GraphicsWindow::SetResolutionChangedFn( nullptr );
	}
	delete g_pWind;
	g_pWind = nullptr;
}

CStdString RageDisplay_OGL::GetVendor() const
{
	// glGetString needs a context, so without a window the vendor is empty.
	const char *szVendor = g_pWind ? reinterpret_cast<const char *>( glGetString( GL_VENDOR ) ) : nullptr;
	return szVendor ? szVendor : "";
}

// Returns an empty string on success, else a message for the player. After an error the object may
// be half set up; CreateOpenGL then deletes it, and the destructor cleans up.
CStdString RageDisplay_OGL::Init( const VideoModeParams &p, bool bAllowUnacceleratedRenderer )
{
	ASSERT( g_pWind == nullptr );
	g_pWind = LowLevelWindow::Create();
	CStdString sError = g_pWind->Init();
	if( !sError.empty() )
		return sError;

	bool bNeedReloadTextures;
	// This creates the context, so the GL strings and limits below can be read only after it
	// succeeds.
	sError = SetVideoMode( p, bNeedReloadTextures );
	if( !sError.empty() )
		return sError;

	DisplayWindowFns fns;
	fns.GetRect = WindowGetRect;
	fns.GetReferenceFrameSize = WindowGetReferenceFrameSize;
	fns.Move = WindowMove;
	SetWindowFns( fns );
	SetDesktopSizeFn( DesktopSize );
	SetPrimaryScreenSizeFn( PrimaryScreenSize );
	GraphicsWindow::SetResolutionChangedFn( WindowResolutionChanged );

	const char *szVendor = reinterpret_cast<const char *>( glGetString( GL_VENDOR ) );
	const char *szRenderer = reinterpret_cast<const char *>( glGetString( GL_RENDERER ) );
	const CStdString sVendor = szVendor ? szVendor : "", sRenderer = szRenderer ? szRenderer : "";
	if( LOG )
	{
		LOG->Info( "OGL Vendor: %s", sVendor.c_str() );
		LOG->Info( "OGL Renderer: %s", sRenderer.c_str() );
		LOG->Info( "OGL Version: %s", reinterpret_cast<const char *>( glGetString( GL_VERSION ) ) );
		LOG->Info( "OGL Max texture size: %i", GetMaxTextureSize() );
		LOG->Info( "OGL Texture units: %i", g_iTextureUnits );
		LOG->Info( "OGL Extensions: %s", reinterpret_cast<const char *>( glGetString( GL_EXTENSIONS ) ) );
		LOG->Info( "GLU Version: %s", reinterpret_cast<const char *>( gluGetString( GLU_VERSION ) ) );
	}

	// Recognised by the names these software renderers report. They are refused unless the caller
	// allows them, in which case the log just gets a warning.
	const bool bSoftware = ( sVendor == "Microsoft Corporation" && sRenderer == "GDI Generic" ) ||
		BeginsWith( sRenderer, "llvmpipe" ) || BeginsWith( sRenderer, "softpipe" ) ||
		BeginsWith( sRenderer, "Software Rasterizer" );
	if( bSoftware )
	{
		if( !bAllowUnacceleratedRenderer )
			return "Your system is reporting that OpenGL hardware acceleration is not available.  "
				"Please obtain an updated driver from your video card manufacturer.\n\n";
		if( LOG )
			LOG->Warn( "This is a software renderer!" );
	}
	if( sRenderer.Left( 8 ) == "GLDirect" )
		return "GLDirect was detected.  GLDirect is not compatible with Trevalion, and should be disabled.\n";

	glGetFloatv( GL_LINE_WIDTH_RANGE, g_LineWidthRange );
	glGetFloatv( GL_POINT_SIZE_RANGE, g_PointSizeRange );
	MakeScalingProgram();
	// From here on ResolutionChanged may remake the program; before this point it skips that step.
	g_bScalingWanted = true;
	return CStdString();
}

// Run after every successful mode change, since another context may support other things. Loading
// the entry points comes first, because the tests below call through GLExt.
void RageDisplay_OGL::QueryCapabilities()
{
	g_iGLVersionX10 = VersionX10( reinterpret_cast<const char *>( glGetString( GL_VERSION ) ) );
	g_iGLUVersionX10 = VersionX10( reinterpret_cast<const char *>( gluGetString( GLU_VERSION ) ) );
	GLExt.Load( LookUpProc );
	g_iTextureUnits = 1;
	// Without multitexture the count stays 1, as GetNumTextureUnits also reports.
	if( GLExt.glActiveTextureARB )
	{
		GLint i = 1;
		glGetIntegerv( GL_MAX_TEXTURE_UNITS_ARB, &i );
		g_iTextureUnits = i;
	}
	const CStdString sPaletted = CheckPalettedTextures();
	if( !sPaletted.empty() )
	{
		// Clearing both entry points is the switch: SupportsTextureFormat looks at them and then
		// refuses paletted textures.
		GLExt.glColorTableEXT = nullptr;
		GLExt.glGetColorTableParameterivEXT = nullptr;
		if( LOG )
			LOG->Info( "Paletted textures disabled: %s.", sPaletted.c_str() );
	}
	CheckPacked1555Rev();
	GLint iMaxTable = 0;
	glGetIntegerv( GL_MAX_PIXEL_MAP_TABLE, &iMaxTable );
	// An 8-bit image needs a colour map of 256 entries to be expanded by GL. With a smaller limit
	// ChooseUploadFormat converts such images to FMT_RGBA8 itself.
	g_bPalettedIndexMapOK = iMaxTable >= 256;
	if( !g_bPalettedIndexMapOK && LOG )
		LOG->Info( "GL_MAX_PIXEL_MAP_TABLE is only %d", int( iMaxTable ) );
}

// Applies a mode and brings GL back to a usable state. An error from the window returns at once,
// before any state here is touched. bNeedReloadTextures is set on success and tells the caller
// whether the context, and so its textures, was replaced.
CStdString RageDisplay_OGL::TryVideoMode( const VideoModeParams &p, bool &bNeedReloadTextures )
{
	bool bNewContext = false;
	const CStdString sError = g_pWind->ApplyVideoMode( p, bNewContext );
	if( !sError.empty() )
		return sError;
	if( bNewContext )
	{
		// The old context's names are gone; textures remake their targets.
		g_pCurrentRenderTarget = nullptr;
		g_mapRenderTargets.clear();
		if( TEXTUREMAN )
			TEXTUREMAN->InvalidateTextures();
		// The old context took its programs with it.
		g_iScalingProgram = 0;
		RageShaderProgram_OGL::ForgetAllPrograms();
		g_pCurrentShader = nullptr;
		RageCompiledGeometryHWOGL::SetScalingProgram( 0 );
		RageCompiledGeometryHWOGL::ContextLost();
		if( g_pWindowReset )
			g_pWindowReset();
	}
	bNeedReloadTextures = bNewContext;

	// Has to come before the programs are compiled again, which needs the entry points of the new
	// context.
	QueryCapabilities();
	if( bNewContext )
	{
		RageCompiledGeometryHWOGL::ContextLost();
		RageShaderProgram_OGL::RecompileAllPrograms();
		// The override outlives the context as an object, but its binding does not, so it is made
		// current again.
		if( g_pOverrideShader )
			g_pOverrideShader->Use();
	}
	SetDefaultRenderStates();
	g_pWind->SetSwapInterval( p.vsync );
	ResolutionChanged();
	return CStdString();
}

VideoModeParams RageDisplay_OGL::GetActualVideoModeParams() const
{
	// Before Init there is no window, and default parameters are returned.
	return g_pWind ? g_pWind->GetCurrentVideoModeParams() : VideoModeParams();
}

const PixelFormatDesc *RageDisplay_OGL::GetPixelFormatDesc( PixelFormat pf ) const
{
	// NUM_PIX_FORMATS, which FindPixelFormat gives for no match, must be ruled out by the caller.
	ASSERT( pf < NUM_PIX_FORMATS );
	return &g_PixelFormats[pf];
}

void RageDisplay_OGL::Update( float fDeltaTime )
{
	if( g_pWind )
		g_pWind->PumpMessages( fDeltaTime );
}

// Resets the viewport to the new size. If the game's hook agrees, or none is set, it also remakes
// the scaling program and presents one cleared frame.
void RageDisplay_OGL::ResolutionChanged()
{
	SetViewportShift( 0, 0 );
	const bool bRecompile = g_GameStateFns.GetRecompileShadersOnResize ? g_GameStateFns.GetRecompileShadersOnResize() : true;
	// Init makes the first program, once the capabilities are known.
	if( bRecompile && g_bScalingWanted )
		MakeScalingProgram();
	if( bRecompile && BeginFrame() )
		EndFrame();
}

void RageDisplay_OGL::SetViewportShift( float fShiftX, float fShiftY )
{
	const VideoModeParams p = GetActualVideoModeParams();
	float fWidth, fHeight;
	GetLogicalScreenSize( fWidth, fHeight );
	// Turns a shift in logical units into pixels: a shift of 10 on a logical width of 640 is 20
	// pixels in a 1280 wide window. GL counts y upwards, hence the minus sign below.
	const int x = int( p.width * fShiftX / fWidth ), y = int( p.height * fShiftY / fHeight );
	glViewport( x, -y, p.width, p.height );
}

bool RageDisplay_OGL::BeginFrame()
{
	glClearColor( 0, 0, 0, 1 );
	// glClear obeys the depth mask, so with depth writes off the depth buffer would keep the last
	// frame's values.
	SetZWrite( true );
	glClear( GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT );
	return true;
}

void RageDisplay_OGL::EndFrame()
{
	glFlush();
	g_pWind->PresentFrame();
	ProcessStatsOnFlip();
}

void RageDisplay_OGL::SetBlendMode( BlendMode mode )
{
	// A driver may give the entry point only later: it is asked again while
	// missing, and after 1000 tries the player is told once.
	if( GLExt.glBlendEquation == nullptr && g_iBlendEquationLookups < 1000 )
	{
		++g_iBlendEquationLookups;
		GLExt.glBlendEquation = reinterpret_cast<PFNGLBLENDEQUATIONPROC>( LookUpProc( "glBlendEquation" ) );
	}
	else if( GLExt.glBlendEquation == nullptr && g_iBlendEquationLookups == 1000 )
	{
		// Moves the count to 1001, so neither branch runs again and the message appears once.
		++g_iBlendEquationLookups;
		Dialog::OK( "Error with your GPU: 'invertdest' and 'subtract' blend modes may not correctly behave!", "" );
		if( LOG )
			LOG->Warn( "glBlendEquation couldn't be found after 1000 tries!" );
	}
	glEnable( GL_BLEND );
	if( GLExt.glBlendEquation )
	{
		// GL_FUNC_SUBTRACT is source minus destination, GL_FUNC_REVERSE_SUBTRACT destination minus
		// source. With a white source and factors of one, the first yields 1 - destination, the
		// inverted picture. The equation is set on each call, so a subtracting mode doesn't leak
		// into the next.
		GLenum eq = GL_FUNC_ADD;
		if( mode == BLEND_INVERT_DEST )
			eq = GL_FUNC_SUBTRACT;
		else if( mode == BLEND_SUBTRACT )
			eq = GL_FUNC_REVERSE_SUBTRACT;
		GLExt.glBlendEquation( eq );
	}
	// Source and destination factor, in the order of BlendMode. The pair zero and one leaves the
	// colours as they are. Weighted multiply adds the product twice, 2 * source * destination, so
	// a source of 0.5 changes nothing, darker values darken and lighter ones brighten.
	static const GLenum factors[NUM_BLEND_MODES][2] = {
		{ GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA }, // normal
		{ GL_SRC_ALPHA, GL_ONE },                 // add
		{ GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA }, // subtract
		{ GL_ZERO, GL_SRC_COLOR },                // modulate
		{ GL_ONE, GL_ZERO },                      // copy source
		{ GL_ZERO, GL_ONE },                      // alpha mask
		{ GL_ZERO, GL_ONE },                      // alpha knock-out
		{ GL_SRC_ALPHA, GL_ZERO },                // alpha multiply
		{ GL_DST_COLOR, GL_SRC_COLOR },           // weighted multiply
		{ GL_ONE, GL_ONE },                       // invert destination
		{ GL_ZERO, GL_ONE },                      // no effect
	};
	ASSERT( mode >= 0 && mode < NUM_BLEND_MODES );
	glBlendFunc( factors[mode][0], factors[mode][1] );
}

// Whether pixels in this layout can be handed to GL as they are. Just the reversed 1555 layout
// depends on the driver; the rest are accepted. pf must be a real format, as it indexes the table.
bool RageDisplay_OGL::SupportsSurfaceFormat( PixelFormat pf ) const
{
	if( g_GLPixFmtInfo[pf].type == GL_UNSIGNED_SHORT_1_5_5_5_REV )
		return GLExt.bBGRA && g_bPacked1555RevOK;
	return true;
}

// Whether a texture can be stored in this format. With bRealtime the pixels must also upload
// directly, without the conversion ChooseUploadFormat would otherwise make.
bool RageDisplay_OGL::SupportsTextureFormat( PixelFormat pf, bool bRealtime )
{
	if( bRealtime && !SupportsSurfaceFormat( pf ) )
		return false;
	switch( g_GLPixFmtInfo[pf].format )
	{
	case GL_COLOR_INDEX:
		return GLExt.glColorTableEXT && GLExt.glGetColorTableParameterivEXT;
	case GL_BGR:
	case GL_BGRA:
		return GLExt.bBGRA;
	default:
		return true;
	}
}

namespace
{
// The layout the image goes to GL in; an unusable one is converted to
// FMT_RGBA8 into a new surface that replaces pImg (bConverted set).
PixelFormat ChooseUploadFormat( RageDisplay_OGL *pDisplay, RageSurface *&pImg, bool &bConverted, int iWidth, int iHeight, bool bPalettedTexture )
{
	// Set before any return, because the callers decide by it whether to delete the surface.
	bConverted = false;
	PixelFormat pf = pDisplay->FindPixelFormat( pImg->format->BitsPerPixel, pImg->format->Mask[0], pImg->format->Mask[1],
		pImg->format->Mask[2], pImg->format->Mask[3] );
	bool bUsable = pf != NUM_PIX_FORMATS && pDisplay->SupportsSurfaceFormat( pf );
	// A one-byte image meant for a texture without a palette has to go through GL's colour maps,
	// which may be too small.
	if( pImg->format->BytesPerPixel == 1 && !bPalettedTexture && !g_bPalettedIndexMapOK )
		bUsable = false;
	if( bUsable )
		return pf;

	pf = FMT_RGBA8;
	ASSERT( pDisplay->SupportsSurfaceFormat( pf ) );
	const PixelFormatDesc *pDesc = pDisplay->GetPixelFormatDesc( pf );
	// The caller owns the new surface and deletes it when bConverted is set. The original image is
	// left alone and still belongs to whoever passed it in.
	RageSurface *pConverted = CreateSurface( iWidth, iHeight, pDesc->bpp, pDesc->masks[0], pDesc->masks[1], pDesc->masks[2], pDesc->masks[3] );
	RageSurfaceUtils::Blit( pImg, pConverted );
	pImg = pConverted;
	bConverted = true;
	return pf;
}

void SetPixelMapPalette( GLenum imageFormat, GLenum internalFormat, const RageSurface *pImg )
{
	// Colour maps are needed just when palette indices must become colours during the upload. For
	// colour images, and for textures that keep their indices, mapping is switched off.
	if( imageFormat != GL_COLOR_INDEX || internalFormat == GL_COLOR_INDEX8_EXT )
	{
		glPixelTransferi( GL_MAP_COLOR, GL_FALSE );
		return;
	}
	// Starts at zero, so indices past the end of the palette, or all of them without a palette,
	// become transparent black.
	GLushort maps[4][256] = {};
	const RageSurfacePalette *pPal = pImg->format->palette.get();
	for( int i = 0; pPal && i < pPal->ncolors && i < 256; ++i )
	{
		// Widens 8 bits to 16, a factor of 257: 255 becomes 65535 and 128 becomes 32896.
		maps[0][i] = GLushort( pPal->colors[i].r * 65535 / 255 );
		maps[1][i] = GLushort( pPal->colors[i].g * 65535 / 255 );
		maps[2][i] = GLushort( pPal->colors[i].b * 65535 / 255 );
		maps[3][i] = GLushort( pPal->colors[i].a * 65535 / 255 );
	}
	FlushGLErrors();
	glPixelMapusv( GL_PIXEL_MAP_I_TO_R, 256, maps[0] );
	glPixelMapusv( GL_PIXEL_MAP_I_TO_G, 256, maps[1] );
	glPixelMapusv( GL_PIXEL_MAP_I_TO_B, 256, maps[2] );
	glPixelMapusv( GL_PIXEL_MAP_I_TO_A, 256, maps[3] );
	glPixelTransferi( GL_MAP_COLOR, GL_TRUE );
	if( GLenum e = glGetError() )
		RageFatalError( "%s", GLEnumToString( e ).c_str() );
}
}

// Creates a GL texture from a surface and returns its name, which the caller frees with
// DeleteTexture. pixfmt is the format GL stores, while the image may arrive in another layout. The
// new texture is left bound.
unsigned RageDisplay_OGL::CreateTexture( PixelFormat pixfmt, RageSurface *pImg, bool bGenerateMipMaps )
{
	ASSERT( pixfmt < NUM_PIX_FORMATS );
	// Both sides must be powers of two; callers pad the image beforehand.
	ASSERT( pImg->w == NextPowerOfTwo( pImg->w ) && pImg->h == NextPowerOfTwo( pImg->h ) );

	RageSurface *pSource = pImg;
	bool bConverted;
	// May replace the local pImg with a converted copy, so everything after this line reads
	// format, pitch and pixels from the surface really uploaded.
	const PixelFormat imagePixfmt = ChooseUploadFormat( this, pImg, bConverted, pImg->w, pImg->h, pixfmt == FMT_PAL );
	const GLenum internalFormat = g_GLPixFmtInfo[pixfmt].internalfmt;
	const GLenum imageFormat = g_GLPixFmtInfo[imagePixfmt].format, imageType = g_GLPixFmtInfo[imagePixfmt].type;
	SetPixelMapPalette( imageFormat, internalFormat, pImg );

	// The packed 16-bit pixel types came to GLU with 1.3. On an older one the texture is made
	// without mipmaps instead of failing.
	if( bGenerateMipMaps && g_iGLUVersionX10 < 13 &&
		( imagePixfmt == FMT_RGBA4 || imagePixfmt == FMT_RGB5A1 || imagePixfmt == FMT_RGB5 || imagePixfmt == FMT_A1RGB5 ) )
	{
		if( LOG )
			LOG->Trace( "Can't generate mipmaps for type %s because GLU version %.1f is too old.",
				GLEnumToString( imageType ).c_str(), g_iGLUVersionX10 / 10.f );
		bGenerateMipMaps = false;
	}

	GLuint iTexHandle = 0;
	glGenTextures( 1, &iTexHandle );
	ASSERT( iTexHandle );
	glBindTexture( GL_TEXTURE_2D, iTexHandle );
	glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR );
	// The minifying filter must match what is uploaded: a mipmap filter on a texture with a single
	// level leaves it incomplete, and GL would not sample it.
	GLint iMinFilter = GL_LINEAR;
	if( bGenerateMipMaps )
		iMinFilter = GetActualVideoModeParams().bTrilinearFiltering ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
	glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, iMinFilter );
	if( GetActualVideoModeParams().bAnisotropicFiltering && GLExt.HasExtension( "GL_EXT_texture_filter_anisotropic" ) )
	{
		GLfloat fMax = 1;
		glGetFloatv( GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &fMax );
		glTexParameterf( GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, fMax );
	}
	SetTextureWrapping( false );
	// GL wants the row length in pixels, the surface has it in bytes: a pitch of 1024 at 4 bytes a
	// pixel is 256. Alignment 1 keeps GL from adding padding of its own.
	glPixelStorei( GL_UNPACK_ROW_LENGTH, pImg->pitch / pImg->format->BytesPerPixel );
	glPixelStorei( GL_UNPACK_ALIGNMENT, 1 );

	if( pixfmt == FMT_PAL )
	{
		// The texture's own palette, filled out to 256 entries with transparent black when the
		// image has fewer colours.
		GLubyte palette[256 * 4] = {};
		const RageSurfacePalette *pPal = pImg->format->palette.get();
		for( int i = 0; pPal && i < pPal->ncolors && i < 256; ++i )
		{
			palette[i * 4 + 0] = pPal->colors[i].r;
			palette[i * 4 + 1] = pPal->colors[i].g;
			palette[i * 4 + 2] = pPal->colors[i].b;
			palette[i * 4 + 3] = pPal->colors[i].a;
		}
		GLExt.glColorTableEXT( GL_TEXTURE_2D, GL_RGBA8, 256, GL_RGBA, GL_UNSIGNED_BYTE, palette );
		GLint iRealFormat = 0;
		GLExt.glGetColorTableParameterivEXT( GL_TEXTURE_2D, GL_COLOR_TABLE_FORMAT, &iRealFormat );
		// The palette was asked for as GL_RGBA8; a driver that picks another format is stopped
		// here and not left to show wrong colours.
		ASSERT( iRealFormat == GL_RGBA8 );
	}

	if( LOG )
		LOG->Trace( "%s", ssprintf( "%s(format %s, %ix%i, format %s, type %s, pixfmt %i, imgpixfmt %i)",
			bGenerateMipMaps ? "gluBuild2DMipmaps" : "glTexImage2D", GLEnumToString( internalFormat ).c_str(),
			pImg->w, pImg->h, GLEnumToString( imageFormat ).c_str(), GLEnumToString( imageType ).c_str(),
			int( pixfmt ), int( imagePixfmt ) ).c_str() );
	FlushGLErrors();
	if( bGenerateMipMaps )
		gluBuild2DMipmaps( GL_TEXTURE_2D, internalFormat, pImg->w, pImg->h, imageFormat, imageType, pImg->pixels );
	else
		glTexImage2D( GL_TEXTURE_2D, 0, internalFormat, pImg->w, pImg->h, 0, imageFormat, imageType, pImg->pixels );

	if( pixfmt == FMT_PAL )
	{
		GLint iSize = 0;
		// Checks on the real texture what CheckPalettedTextures found on the proxy: the indices
		// must be stored with 8 bits.
		glGetTexLevelParameteriv( GL_TEXTURE_2D, 0, GL_TEXTURE_INDEX_SIZE_EXT, &iSize );
		if( iSize != 8 )
			RageFatalError( "Thought paletted textures worked, but they don't." );
	}
	// Unpack and transfer settings belong to the context and not to the texture, so GL's defaults
	// are put back for the next upload.
	glPixelStorei( GL_UNPACK_ROW_LENGTH, 0 );
	glPixelStorei( GL_UNPACK_ALIGNMENT, 4 );
	glPixelTransferi( GL_MAP_COLOR, GL_FALSE );
	glFlush();
	if( bConverted )
		delete pImg;
	(void) pSource;
	return iTexHandle;
}

void RageDisplay_OGL::UpdateTexture( unsigned iTexHandle, RageSurface *pImg, int iXOffset, int iYOffset, int iWidth, int iHeight )
{
	glBindTexture( GL_TEXTURE_2D, iTexHandle );
	bool bConverted;
	// Passes false for a paletted texture, so a paletted image is expanded to colours by the maps
	// or by conversion. A converted copy has the size of the updated area.
	const PixelFormat pf = ChooseUploadFormat( this, pImg, bConverted, iWidth, iHeight, false );
	SetPixelMapPalette( g_GLPixFmtInfo[pf].format, GL_RGBA8, pImg );
	glPixelStorei( GL_UNPACK_ROW_LENGTH, pImg->pitch / pImg->format->BytesPerPixel );
	glPixelStorei( GL_UNPACK_ALIGNMENT, 1 );
	// Replaces a rectangle of level 0; smaller levels are not rebuilt. The pixels are read from
	// the start of the surface, while the offsets apply to the texture.
	glTexSubImage2D( GL_TEXTURE_2D, 0, iXOffset, iYOffset, iWidth, iHeight, g_GLPixFmtInfo[pf].format, g_GLPixFmtInfo[pf].type, pImg->pixels );
	glPixelStorei( GL_UNPACK_ROW_LENGTH, 0 );
	glPixelStorei( GL_UNPACK_ALIGNMENT, 4 );
	glPixelTransferi( GL_MAP_COLOR, GL_FALSE );
	glFlush();
	if( bConverted )
		delete pImg;
}

// Handle 0 means no texture and is ignored. If the texture is a render target, its target object
// goes with it.
void RageDisplay_OGL::DeleteTexture( unsigned iTexHandle )
{
	if( iTexHandle == 0 )
		return;
	const auto it = g_mapRenderTargets.find( iTexHandle );
	if( it != g_mapRenderTargets.end() )
	{
		// Rendering into the target is ended first, as erasing the entry destroys the object that
		// g_pCurrentRenderTarget points to.
		if( g_pCurrentRenderTarget == it->second.get() )
			SetRenderTarget( 0, true );
		g_mapRenderTargets.erase( it );
	}
	FlushGLErrors();
	GLuint i = iTexHandle;
	glDeleteTextures( 1, &i );
}

void RageDisplay_OGL::ClearAllTextures()
{
	// Without multitexture there is just unit 0. Afterwards unit 0 is made active again, since
	// SetTexture leaves the unit it touched selected.
	for( int i = 0; i < MAX_TEXTURE_UNITS; ++i )
		if( GLExt.glActiveTextureARB || i == 0 )
			SetTexture( i, 0 );
	if( GLExt.glActiveTextureARB )
		GLExt.glActiveTextureARB( GL_TEXTURE0_ARB );
}

int RageDisplay_OGL::GetNumTextureUnits()
{
	return GLExt.glActiveTextureARB ? g_iTextureUnits : 1;
}

// Selects the unit and leaves it active, so the texture mode, filter and wrap calls that follow
// apply to it. Texture 0 turns texturing off for the unit. Without multitexture, calls for other
// units are dropped.
void RageDisplay_OGL::SetTexture( int iTextureUnitIndex, unsigned iTexture )
{
	if( GLExt.glActiveTextureARB )
	{
		ASSERT( 0 <= iTextureUnitIndex && iTextureUnitIndex < MAX_TEXTURE_UNITS );
		GLExt.glActiveTextureARB( GL_TEXTURE0_ARB + iTextureUnitIndex );
	}
	else if( iTextureUnitIndex != 0 )
		return;
	if( iTexture )
	{
		glEnable( GL_TEXTURE_2D );
		glBindTexture( GL_TEXTURE_2D, iTexture );
	}
	else
		glDisable( GL_TEXTURE_2D );
}

void RageDisplay_OGL::SetTextureModeModulate()
{
	glTexEnvi( GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE );
}

void RageDisplay_OGL::SetTextureModeAdd()
{
	glTexEnvi( GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD );
}

void RageDisplay_OGL::SetTextureModeGlow()
{
	// Without the combine extension the glow is approximated by additive blending, which replaces
	// the blend factors set before.
	if( !GLExt.bTextureEnvCombine )
	{
		glBlendFunc( GL_SRC_ALPHA, GL_ONE );
		return;
	}
	// The vertex colour, with vertex alpha times texture alpha.
	glTexEnvi( GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE );
	glTexEnvi( GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE );
	glTexEnvi( GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR );
	glTexEnvi( GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE );
	glTexEnvi( GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA );
	glTexEnvi( GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR );
	glTexEnvi( GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA );
	glTexEnvi( GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_TEXTURE );
}

// Changes the texture bound to the active unit, so it has to be bound first.
void RageDisplay_OGL::SetTextureWrapping( bool bWrap )
{
	const GLint mode = bWrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
	glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode );
	glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode );
}

int RageDisplay_OGL::GetMaxTextureSize() const
{
	GLint i = 0;
	glGetIntegerv( GL_MAX_TEXTURE_SIZE, &i );
	return i;
}

void RageDisplay_OGL::SetTextureFiltering( bool bLinear )
{
	glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, bLinear ? GL_LINEAR : GL_NEAREST );
	GLint iMin = GL_NEAREST;
	if( bLinear )
	{
		// Finds out from GL whether the bound texture has mipmaps. Widths 256 and 128 mean it has;
		// a level 1 width of 0 means it has not, and a plain linear filter is used.
		GLint iWidth0 = -1, iWidth1 = -1;
		glGetTexLevelParameteriv( GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &iWidth0 );
		glGetTexLevelParameteriv( GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &iWidth1 );
		if( iWidth0 > iWidth1 && iWidth1 != 0 )
			iMin = GetActualVideoModeParams().bTrilinearFiltering ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
		else
			iMin = GL_LINEAR;
	}
	glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, iMin );
}

// Returns the texture name of a new target, or 0 if the window can't make one. The out sizes are
// those of the texture, which can exceed the requested drawing size.
unsigned RageDisplay_OGL::CreateRenderTarget( const RenderTargetParam &param, int &iTextureWidthOut, int &iTextureHeightOut )
{
	RenderTarget *pTarget = g_pWind->MakeRenderTarget();
	if( pTarget == nullptr )
		return 0;
	RenderTargetSpec target;
	target.iDrawWidth = param.iWidth;
	target.iDrawHeight = param.iHeight;
	target.bDepth = param.bWithDepthBuffer;
	target.bKeepAlpha = param.bWithAlpha;
	target.bFloatRequest = param.bFloat;
	pTarget->Create( target, iTextureWidthOut, iTextureHeightOut );
	const unsigned iTexture = pTarget->GetTexture();
	// The map now owns the target; it lives until DeleteTexture, a new context or the end of the
	// display.
	g_mapRenderTargets[iTexture].reset( pTarget );
	return iTexture;
}

unsigned RageDisplay_OGL::GetRenderTarget()
{
	return g_pCurrentRenderTarget ? g_pCurrentRenderTarget->GetTexture() : 0;
}

// Texture 0 ends rendering to the current target and returns to the window; another name must come
// from CreateRenderTarget. Starting pushes the camera matrices and ending pops them, so the two
// have to stay paired.
void RageDisplay_OGL::SetRenderTarget( unsigned iTexture, bool bPreserveTexture )
{
	if( iTexture == 0 )
	{
		// Nothing was started, so there is no camera matrix to pop.
		if( g_pCurrentRenderTarget == nullptr )
			return;
		glFrontFace( GL_CCW );
		CameraPopMatrix();
		const VideoModeParams p = GetActualVideoModeParams();
		glViewport( 0, 0, p.width, p.height );
		g_pCurrentRenderTarget->FinishRenderingTo();
		// Marks the texture as filled, which lets a later call with bPreserveTexture draw it back.
		g_pCurrentRenderTarget->SetHasContents();
		g_pCurrentRenderTarget = nullptr;
		return;
	}
	// Targets don't nest: the current one is finished before the next begins.
	if( g_pCurrentRenderTarget != nullptr )
		SetRenderTarget( 0, true );
	const auto it = g_mapRenderTargets.find( iTexture );
	ASSERT( it != g_mapRenderTargets.end() );
	RenderTarget *pTarget = it->second.get();
	pTarget->StartRenderingTo();
	g_pCurrentRenderTarget = pTarget;
	glViewport( 0, 0, pTarget->GetSpec().iDrawWidth, pTarget->GetSpec().iDrawHeight );
	if( bPreserveTexture && pTarget->InvertedTexture() && pTarget->HasContents() )
		RestoreTargetContents( pTarget );
	// UploadMatrices turns the picture upside down for such a target, which reverses the winding
	// of every polygon. Taking clockwise as the front keeps culling right.
	if( pTarget->InvertedTexture() )
		glFrontFace( GL_CW );
	CameraPushMatrix();
	SetDefaultRenderStates();
	// Alpha 0 makes the parts of the texture that nothing is drawn on transparent, unlike the
	// opaque black of BeginFrame.
	glClearColor( 0, 0, 0, 0 );
	SetZWrite( true );
	if( !bPreserveTexture )
		glClear( GL_COLOR_BUFFER_BIT | ( pTarget->GetSpec().bDepth ? GL_DEPTH_BUFFER_BIT : 0 ) );
}

// SetZTestMode leaves the depth test enabled even when off, so the comparison function is what
// tells.
bool RageDisplay_OGL::IsZTestEnabled() const
{
	GLint i = GL_ALWAYS;
	glGetIntegerv( GL_DEPTH_FUNC, &i );
	return i != GL_ALWAYS;
}

bool RageDisplay_OGL::IsZWriteEnabled() const
{
	GLboolean b = GL_FALSE;
	glGetBooleanv( GL_DEPTH_WRITEMASK, &b );
	return b != GL_FALSE;
}

void RageDisplay_OGL::SetZWrite( bool b )
{
	glDepthMask( b ? GL_TRUE : GL_FALSE );
}

void RageDisplay_OGL::SetZTestMode( ZTestMode mode )
{
	// GL writes depth only while the depth test is enabled. ZTEST_OFF therefore keeps it on and
	// lets everything pass, so SetZWrite still has its effect.
	glEnable( GL_DEPTH_TEST );
	switch( mode )
	{
	case ZTEST_OFF: glDepthFunc( GL_ALWAYS ); break;
	case ZTEST_WRITE_ON_PASS: glDepthFunc( GL_LEQUAL ); break;
	case ZTEST_WRITE_ON_FAIL: glDepthFunc( GL_GREATER ); break;
	default: FAIL_M( ssprintf( "%i", int( mode ) ) );
	}
}

void RageDisplay_OGL::SetZBias( float f )
{
	// Slides the depth range towards the viewer as f grows: 0 maps to 0.05 through 1, and 1 maps
	// to 0 through 0.95.
	glDepthRange( 0.05f * ( 1 - f ), 1 - 0.05f * f );
}

void RageDisplay_OGL::ClearZBuffer()
{
	// Clearing needs depth writes on; the caller's setting is put back afterwards.
	const bool bWrite = IsZWriteEnabled();
	SetZWrite( true );
	glClear( GL_DEPTH_BUFFER_BIT );
	SetZWrite( bWrite );
}

void RageDisplay_OGL::SetCullMode( CullMode mode )
{
	switch( mode )
	{
	case CULL_BACK: glEnable( GL_CULL_FACE ); glCullFace( GL_BACK ); break;
	case CULL_FRONT: glEnable( GL_CULL_FACE ); glCullFace( GL_FRONT ); break;
	case CULL_NONE: glDisable( GL_CULL_FACE ); break;
	default: FAIL_M( ssprintf( "%i", int( mode ) ) );
	}
}

void RageDisplay_OGL::SetAlphaTest( bool b )
{
	// Drops nearly invisible pixels: an alpha of 2/255 fails and 3/255 passes.
	glAlphaFunc( GL_GREATER, 0.01f );
	if( b )
		glEnable( GL_ALPHA_TEST );
	else
		glDisable( GL_ALPHA_TEST );
}

void RageDisplay_OGL::SetMaterial( const RageColor &emissive, const RageColor &ambient, const RageColor &diffuse,
	const RageColor &specular, float fShininess )
{
	// GL uses materials only while lighting is on, so the lighting state decides here and
	// SetLighting has to be called first. Unlit, the emissive, ambient and diffuse colours are
	// summed into one vertex colour; specular and shininess have no use there.
	GLboolean bLighting = GL_FALSE;
	glGetBooleanv( GL_LIGHTING, &bLighting );
	if( bLighting )
	{
		glMaterialfv( GL_FRONT, GL_EMISSION, &emissive.r );
		glMaterialfv( GL_FRONT, GL_AMBIENT, &ambient.r );
		glMaterialfv( GL_FRONT, GL_DIFFUSE, &diffuse.r );
		glMaterialfv( GL_FRONT, GL_SPECULAR, &specular.r );
		glMaterialf( GL_FRONT, GL_SHININESS, fShininess );
	}
	else
		glColor4f( diffuse.r + emissive.r + ambient.r, diffuse.g + emissive.g + ambient.g,
			diffuse.b + emissive.b + ambient.b, diffuse.a + emissive.a + ambient.a );
}

void RageDisplay_OGL::SetLighting( bool b )
{
	if( b )
		glEnable( GL_LIGHTING );
	else
		glDisable( GL_LIGHTING );
}

void RageDisplay_OGL::SetLightOff( int iIndex )
{
	glDisable( GL_LIGHT0 + iIndex );
}

void RageDisplay_OGL::SetLightDirectional( int iIndex, const RageColor &ambient, const RageColor &diffuse,
	const RageColor &specular, const RageVector3 &dir )
{
	// GL transforms a light's position by the current model-view matrix. The identity keeps the
	// direction as given, whatever was drawn last.
	glPushMatrix();
	glLoadIdentity();
	glEnable( GL_LIGHT0 + iIndex );
	glLightfv( GL_LIGHT0 + iIndex, GL_AMBIENT, &ambient.r );
	glLightfv( GL_LIGHT0 + iIndex, GL_DIFFUSE, &diffuse.r );
	glLightfv( GL_LIGHT0 + iIndex, GL_SPECULAR, &specular.r );
	// A fourth component of 0 makes this a direction and not a point.
	const float position[4] = { dir.x, dir.y, dir.z, 0 };
	glLightfv( GL_LIGHT0 + iIndex, GL_POSITION, position );
	glPopMatrix();
}

void RageDisplay_OGL::SetSphereEnvironmentMapping( bool b )
{
	if( b )
	{
		// GL works out these coordinates from the normals, which is why the compiled geometry
		// sends normals while texture generation is enabled.
		glTexGeni( GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP );
		glTexGeni( GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP );
		glEnable( GL_TEXTURE_GEN_S );
		glEnable( GL_TEXTURE_GEN_T );
	}
	else
	{
		glDisable( GL_TEXTURE_GEN_S );
		glDisable( GL_TEXTURE_GEN_T );
	}
}

RageShaderProgram *RageDisplay_OGL::CreateShaderProgram( const CStdString &sVertex, const CStdString &sVertexOrigin,
	const CStdString &sFragment, const CStdString &sFragmentOrigin )
{
	RageShaderProgram_OGL *p = new RageShaderProgram_OGL;
	p->Compile( sVertex, sVertexOrigin, sFragment, sFragmentOrigin );
	return p;
}

RageShaderProgram *RageDisplay_OGL::ShaderAddRef( RageShaderProgram *p )
{
	if( p )
		++p->m_iRefCount;
	return p;
}

void RageDisplay_OGL::ShaderRelease( RageShaderProgram *p )
{
	if( p == nullptr )
		return;
	// Other holders remain, so the program stays. Once the count reaches zero it is deleted, and p
	// must not be used again.
	if( --p->m_iRefCount > 0 )
		return;
	// A deleted program must not stay current.
	if( g_pCurrentShader == p )
	{
		UseNoProgram();
		g_pCurrentShader = nullptr;
	}
	delete p;
}

void RageDisplay_OGL::SetShader( RageShaderProgram *p )
{
	// While an override is set the request is dropped, not remembered.
	if( g_pOverrideShader || p == nullptr )
		return;
	p->Use();
	g_pCurrentShader = p;
}

void RageDisplay_OGL::ClearShader()
{
	if( !GLExt.glUseProgramObjectARB || g_pCurrentShader == nullptr || g_pOverrideShader )
		return;
	UseNoProgram();
	g_pCurrentShader = nullptr;
}

void RageDisplay_OGL::ShaderVesk( RageShaderProgram *p )
{
	// Setting the same override again would release and retake the one reference, so it is
	// skipped.
	if( p == nullptr || p == g_pOverrideShader )
		return;
	// The former override gives up its reference before the new one takes its place.
	ClearShaderVesk();
	g_pOverrideShader = ShaderAddRef( p );
	p->Use();
}

void RageDisplay_OGL::ClearShaderVesk()
{
	if( g_pOverrideShader == nullptr )
		return;
	RageShaderProgram *p = g_pOverrideShader;
	// Cleared before the release, which may delete the program.
	g_pOverrideShader = nullptr;
	UseNoProgram();
	ShaderRelease( p );
}

RageShaderProgram *RageDisplay_OGL::GetCurrentShader() const { return g_pCurrentShader; }
RageShaderProgram *RageDisplay_OGL::GetOverrideShader() const { return g_pOverrideShader; }
unsigned RageDisplay_OGL::GetTextureMatrixScalingProgram() const { return g_iScalingProgram; }

RageCompiledGeometry *RageDisplay_OGL::CreateCompiledGeometry()
{
	// The loader sets this pointer just when the whole group of buffer functions was found, so it
	// stands for all of them.
	if( GLExt.glGenBuffersARB )
		return new RageCompiledGeometryHWOGL;
	return new RageCompiledGeometrySWOGL;
}

void RageDisplay_OGL::DeleteCompiledGeometry( RageCompiledGeometry *p )
{
	delete p;  // none: nothing
}

void RageDisplay_OGL::SetPolygonMode( PolygonMode pm )
{
	// Modes other than fill and line leave the setting unchanged.
	if( pm == POLYGON_FILL )
		glPolygonMode( GL_FRONT_AND_BACK, GL_FILL );
	else if( pm == POLYGON_LINE )
		glPolygonMode( GL_FRONT_AND_BACK, GL_LINE );
}

void RageDisplay_OGL::SetLineWidth( float fWidth )
{
	glLineWidth( fWidth );
}

// Reads the back of the window into a new surface that the caller must delete. The alpha mask is
// 0, so the picture counts as opaque whatever the frame buffer holds.
RageSurface *RageDisplay_OGL::CreateScreenshot()
{
	const VideoModeParams p = GetActualVideoModeParams();
	const PixelFormatDesc &desc = g_PixelFormats[FMT_RGBA8];
	RageSurface *pImg = CreateSurface( p.width, p.height, 32, desc.masks[0], desc.masks[1], desc.masks[2], 0 );
	FlushGLErrors();
	if( LOG )
		LOG->Trace( "glReadPixels" );
	glPixelStorei( GL_PACK_ALIGNMENT, 4 );
	glReadPixels( 0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, pImg->pixels );
	// GL delivers the bottom row first, while surfaces start at the top.
	RageSurfaceUtils::FlipVertically( pImg );
	return pImg;
}

// Loads the base class's matrix stacks into GL. The draw functions call it each time, so a change
// to the stacks needs no notice of its own.
void RageDisplay_OGL::UploadMatrices()
{
	RageMatrix projection;
	RageMatrixMultiply( &projection, GetCurrentCenteringMatrix(), GetProjectionTop() );
	// The window-system target copies the back buffer bottom row first, so
	// drawing into it is flipped upside down (hence its clockwise front face):
	// a sprite showing the texture then shows it upright.
	if( g_pCurrentRenderTarget != nullptr && g_pCurrentRenderTarget->InvertedTexture() )
	{
		RageMatrix flip, flipped;
		RageMatrixScaling( &flip, 1, -1, 1 );
		// The flip is the outermost factor, applied after the projection, so it mirrors the
		// finished picture and not the scene.
		RageMatrixMultiply( &flipped, &flip, &projection );
		projection = flipped;
	}
	glMatrixMode( GL_PROJECTION );
	glLoadMatrixf( reinterpret_cast<const float *>( &projection ) );
	RageMatrix modelView;
	RageMatrixMultiply( &modelView, GetViewTop(), GetWorldTop() );
	glMatrixMode( GL_MODELVIEW );
	glLoadMatrixf( reinterpret_cast<const float *>( &modelView ) );
	glMatrixMode( GL_TEXTURE );
	glLoadMatrixf( reinterpret_cast<const float *>( GetTextureTop() ) );
	// Leaves the model-view matrix selected, as the other code here expects.
	glMatrixMode( GL_MODELVIEW );
}

// The common path of the primitive draws below. The buffers must be unbound before Fill, which
// sets client-memory pointers.
void RageDisplay_OGL::DrawArrays( unsigned iPrimitive, const RageColorVertex v[], int iNumVerts )
{
	UnbindVertexBuffers();
	UploadMatrices();
	g_Arrays.Fill( v, iNumVerts );
	glDrawArrays( iPrimitive, 0, iNumVerts );
	++g_iDrawCalls;
}

void RageDisplay_OGL::DrawQuadsInternal( const RageColorVertex v[], int n ) { DrawArrays( GL_QUADS, v, n ); }
void RageDisplay_OGL::DrawQuadStripInternal( const RageColorVertex v[], int n ) { DrawArrays( GL_QUAD_STRIP, v, n ); }
void RageDisplay_OGL::DrawFanInternal( const RageColorVertex v[], int n ) { DrawArrays( GL_TRIANGLE_FAN, v, n ); }
void RageDisplay_OGL::DrawStripInternal( const RageColorVertex v[], int n ) { DrawArrays( GL_TRIANGLE_STRIP, v, n ); }
void RageDisplay_OGL::DrawTrianglesInternal( const RageColorVertex v[], int n ) { DrawArrays( GL_TRIANGLES, v, n ); }

// Buffers are unbound first because the client-memory geometry sets plain pointers. The buffer
// version binds its own and leaves some bound, which is why the other draw paths unbind as well.
void RageDisplay_OGL::DrawCompiledGeometryInternal( const RageCompiledGeometry *p, int iMeshIndex )
{
	UnbindVertexBuffers();
	UploadMatrices();
	p->Draw( iMeshIndex );
}

void RageDisplay_OGL::DrawLineStripInternal( const RageColorVertex v[], int iNumVerts, float fLineWidth )
{
	UnbindVertexBuffers();
	// The game's hook decides first: 0 turns smooth lines off, -1 or a missing hook follows the
	// video mode, and another value forces them on. With smooth lines off, the base class draws
	// the strip.
	const int iSmooth = g_GameStateFns.GetForceSmoothLines ? g_GameStateFns.GetForceSmoothLines() : -1;
	const VideoModeParams p = GetActualVideoModeParams();
	if( iSmooth == 0 || ( iSmooth == -1 && !p.bSmoothLines ) )
	{
		RageDisplay::DrawLineStripInternal( v, iNumVerts, fLineWidth );
		return;
	}
	UploadMatrices();
	float fWidth, fHeight;
	GetLogicalScreenSize( fWidth, fHeight );
	// Converts the logical width with the mean of both scales: a width of 2 on a 640x480 screen
	// shown at 1280x960 is 2 * 0.5 * (2 + 2) = 4 pixels.
	float fPixels = fLineWidth * 0.5f * ( p.width / fWidth + p.height / fHeight );
	// Kept within the driver's line range and then its point range, so the second wins if the two
	// disagree.
	fPixels = std::max( std::min( fPixels, g_LineWidthRange[1] ), g_LineWidthRange[0] );
	fPixels = std::max( std::min( fPixels, g_PointSizeRange[1] ), g_PointSizeRange[0] );
	glLineWidth( fPixels );
	g_Arrays.Fill( v, iNumVerts );
	glDrawArrays( GL_LINE_STRIP, 0, iNumVerts );
	++g_iDrawCalls;
}

namespace
{
// The caller owns the returned display. On failure it gets null, with the reason in sError.
RageDisplay *CreateOpenGL( const VideoModeParams &p, CStdString &sError )
{
	RageDisplay_OGL *pDisplay = new RageDisplay_OGL;
	sError = pDisplay->Init( p, PREFSMAN ? PREFSMAN->m_bAllowUnacceleratedRenderer.Get() : false );
	if( sError.empty() )
		return pDisplay;
	delete pDisplay;
	return nullptr;
}
// Constructed at program start, which makes the renderer available under this name.
const RendererRegistration g_OpenGLRenderer( "opengl", "Initializing OpenGL...\n", CreateOpenGL );
}
