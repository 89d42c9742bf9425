// The OpenGL renderer in a real window, on the X server of scripts/run-tests
// (Mesa's software renderer).
// glGetUniformiv, which the engine itself never reads.
#define GL_GLEXT_PROTOTYPES
#include "core/global.h"
#include "display/OpenGL/RageDisplay_OGL.h"
#include "arch/LowLevelWindow/LowLevelWindow_X11.h"
#include "archutils/GraphicsWindow.h"
#include "display/RendererRegistration.h"
#include "display/RageSurface.h"
#include "display/RageSurfaceUtils.h"
#include "display/RageSurface_Save_PNG.h"
#include "display/RageShaderProgram.h"
#include "display/OpenGL/RageShaderProgram_OGL.h"
#include "display/RageTexture.h"
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include "display/RageCompiledGeometry.h"
#include "display/OpenGL/RageCompiledGeometryHWOGL.h"
#include "display/OpenGL/GLExtensions.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "TestSupport.h"
#include "OpenGLTestSupport.h"

#include <gtest/gtest.h>
#include <GL/gl.h>
#include <cstdlib>
#include <memory>

namespace
{

// Only a handle, for the shader's texture uniforms.
class HandleTexture: public RageTexture
{
public:
	// The name only forms the texture's ID. The default does for tests that pass the object
	// straight to a shader; textures registered with the manager are given names of their own.
	explicit HandleTexture( unsigned i, const CStdString &sName = "handle" ): RageTexture( RageTextureID( sName ) ), m_i( i ) {}
	unsigned GetTextureHandle() const override { return m_i; }
	unsigned m_i;
};

GLint CurrentProgram()
{
	// A failed query leaves the variable alone, so -1 keeps an error apart from 0, which means
	// that no program is in use.
	GLint i = -1;
	glGetIntegerv( GL_CURRENT_PROGRAM, &i );
	return i;
}

}

// The second argument of Init says whether a software renderer is acceptable. An empty return is
// success, and any other text is the reason for refusal.
TEST_F( OpenGLTest, SoftwareRendererNeedsThePreference )
{
	LogCapture log;
	{
		// The inner scope destroys the refused display before a second one is started.
		RageDisplay_OGL display;
		EXPECT_TRUE( BeginsWith( display.Init( Mode( 64, 64 ), false ), "Your system is reporting that OpenGL hardware acceleration is not available." ) );
	}
	RageDisplay_OGL display;
	EXPECT_EQ( display.Init( Mode( 64, 64 ), true ), "" );
	EXPECT_TRUE( log.Has( "This is a software renderer!" ) );
	EXPECT_TRUE( log.Has( "Paletted textures disabled: GL_EXT_paletted_texture missing." ) );
	EXPECT_TRUE( log.Has( "OGL Renderer: " ) );
	EXPECT_EQ( display.GetApiDescription(), "OpenGL" );
}

TEST_F( OpenGLTest, ModeChangesKeepTheContextUnlessTheConfigDiffers )
{
	RageDisplay_OGL *pDisplay = Start( Mode( 640, 480 ) );
	int l, t, r, b;
	ASSERT_TRUE( GraphicsWindow::GetFrameRect( l, t, r, b ) );
	EXPECT_EQ( r - l, 640 );
	EXPECT_EQ( b - t, 480 );
	// The window's id is kept to tell a resized window from a replaced one.
	const unsigned long iWindow = GraphicsWindow::GetWindow();

	bool bReload = false;
	LogCapture log;
	// A new size alone must keep the window, and bReload stays false because nothing held by the
	// context was lost. The log line about a new window appears in this case too, so it is no sign
	// of a new context.
	EXPECT_EQ( pDisplay->SetVideoMode( Mode( 800, 600 ), bReload ), "" );
	EXPECT_FALSE( bReload );
	EXPECT_EQ( GraphicsWindow::GetWindow(), iWindow );
	EXPECT_EQ( pDisplay->GetActualVideoModeParams().width, 800 );
	EXPECT_TRUE( log.Has( "Setting new window, can't reuse old" ) );
	EXPECT_FALSE( log.Has( "Reset: pixel format changing" ) );

	// The size stays at 800x600 this time, so the forced configuration is the only cause for the
	// new window and the reload.
	LowLevelWindow_X11::ForceNewConfigForTesting();
	EXPECT_EQ( pDisplay->SetVideoMode( Mode( 800, 600 ), bReload ), "" );
	EXPECT_TRUE( bReload );
	EXPECT_NE( GraphicsWindow::GetWindow(), iWindow );
	// The same log was checked for this line before the second change, so it can only have come
	// from that change.
	EXPECT_TRUE( log.Has( "Reset: pixel format changing" ) );
}

// The depth comes from the user's preferences: one the window cannot take
// falls back to the nearer it can, with a warning.
TEST_F( OpenGLTest, DepthOtherThan16Or32FallsBackToTheNearer )
{
	// The switch lies midway between 16 and 32. 23 is 7 away from 16 and 9 from 32, so it gives
	// 16; 24 is 8 from both and goes up to 32. Zero and negative depths end at 16.
	struct Case { int iAsked, iUsed; } cases[] = { { 24, 32 }, { 64, 32 }, { 23, 16 }, { 8, 16 }, { 0, 16 }, { -1, 16 } };
	for( const Case &c: cases )
	{
		// Each case has its own log and display, so a warning from an earlier depth cannot satisfy
		// the check.
		LogCapture log;
		RageDisplay_OGL display;
		EXPECT_EQ( display.Init( Mode( 64, 64, true, c.iAsked ), true ), "" ) << c.iAsked;
		EXPECT_TRUE( log.Has( ssprintf( "The colour depth %i is not available; using %i.", c.iAsked, c.iUsed ) ) ) << c.iAsked;
		// A server without 16-bit configs gives 32 for either.
		const int iActual = display.GetActualVideoModeParams().bpp;
		EXPECT_TRUE( iActual == 16 || iActual == 32 ) << iActual;
	}
	// A depth that is supported must pass without the warning.
	LogCapture log;
	RageDisplay_OGL display;
	EXPECT_EQ( display.Init( Mode( 64, 64, true, 32 ), true ), "" );
	EXPECT_FALSE( log.Has( "is not available" ) );
}

TEST_F( OpenGLTest, FullScreen )
{
	int iWidth, iHeight;
	RageDisplay_OGL *pDisplay = Start( Mode( 64, 64 ) );
	ASSERT_TRUE( GraphicsWindow::GetPrimaryScreenSize( iWidth, iHeight ) );
	bool bReload;
	// The third argument of Mode is the windowed flag. Full screen at the screen's own size has to
	// succeed.
	EXPECT_EQ( pDisplay->SetVideoMode( Mode( iWidth, iHeight, false ), bReload ), "" );
	EXPECT_FALSE( pDisplay->GetActualVideoModeParams().windowed );
	// The refusal comes back as text from SetVideoMode. The test counts on a screen that does not
	// offer 800x600.
	const CStdString sError = pDisplay->SetVideoMode( Mode( 800, 600, false ), bReload );
	EXPECT_NE( sError.find( "Couldn't set screen mode" ), CStdString::npos ) << sError;
}

// Checks the states by asking OpenGL itself, so it sees what reached the driver and not what the
// display remembers.
TEST_F( OpenGLTest, RenderStates )
{
	RageDisplay_OGL *pDisplay = Start();
	// A bias of 1 shortens the depth range to 0 through 0.95. Depths are thereby scaled towards 0,
	// the near end, which brings the geometry forward.
	pDisplay->SetZBias( 1 );
	GLfloat range[2];
	glGetFloatv( GL_DEPTH_RANGE, range );
	EXPECT_NEAR( range[0], 0, 1e-6 );
	EXPECT_NEAR( range[1], 0.95, 1e-6 );
	pDisplay->SetBlendMode( BLEND_SUBTRACT );
	GLint eq = 0;
	glGetIntegerv( GL_BLEND_EQUATION, &eq );
	// Reverse subtraction takes the source away from what is already on the screen; plain
	// GL_FUNC_SUBTRACT would do the opposite.
	EXPECT_EQ( eq, GL_FUNC_REVERSE_SUBTRACT );
	pDisplay->SetBlendMode( BLEND_NORMAL );
	glGetIntegerv( GL_BLEND_EQUATION, &eq );
	EXPECT_EQ( eq, GL_FUNC_ADD );
	// An entry point missing at start-up is asked for again when blending.
	GLExt.glBlendEquation = nullptr;
	// The equation was GL_FUNC_ADD just before, so reading the subtraction back shows that the
	// cleared pointer was filled in again and called.
	pDisplay->SetBlendMode( BLEND_SUBTRACT );
	glGetIntegerv( GL_BLEND_EQUATION, &eq );
	EXPECT_EQ( eq, GL_FUNC_REVERSE_SUBTRACT );
	// A death test runs its statement in a child process, so the display here carries on unharmed
	// after the assertion.
	EXPECT_DEATH( pDisplay->SetTexture( 32, 0 ), "MAX_TEXTURE_UNITS" );
	// 64 is a power of two and 100 is not, so the width is what CreateTexture must reject. The
	// empty pattern below accepts any message.
	RageSurface *pImg = CreateSurface( 100, 64, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 );
	EXPECT_DEATH( pDisplay->CreateTexture( FMT_RGBA8, pImg, false ), "" );
	// The upload died in the child process, so this process still owns the surface.
	delete pImg;
}

TEST_F( OpenGLTest, DrawsQuadsAndReadsThemBack )
{
	RageDisplay_OGL *pDisplay = Start();
	// The projection matches the window, so the quads' coordinates are pixels and each quad covers
	// a quarter of the picture.
	PixelSpace( 128, 128 );
	ASSERT_TRUE( pDisplay->BeginFrame() );
	pDisplay->SetTexture( 0, 0 );
	pDisplay->SetBlendMode( BLEND_NORMAL );
	Quad( 0, 0, 64, 64, RageColor( 1, 0, 0, 1 ) );
	Quad( 64, 0, 128, 64, RageColor( 0, 1, 0, 0.5f ) );
	Quad( 0, 64, 64, 128, RageColor( 1, 0, 0, 1 ) );
	pDisplay->SetBlendMode( BLEND_ADD );
	Quad( 0, 64, 64, 128, RageColor( 0, 0, 1, 1 ) );
	std::unique_ptr<RageSurface> pShot( pDisplay->CreateScreenshot() );
	ASSERT_EQ( pShot->w, 128 );
	// The samples at 10 and 100 lie well inside the quarters, away from the edges at 64 where
	// rasterization could matter.
	ExpectPixel( pShot.get(), 10, 10, 255, 0, 0 );
	ExpectPixel( pShot.get(), 100, 10, 0, 128, 0 );
	ExpectPixel( pShot.get(), 10, 100, 255, 0, 255 );
	// Nothing was drawn in this quarter, so it shows the cleared background.
	ExpectPixel( pShot.get(), 100, 100, 0, 0, 0 );
	pDisplay->EndFrame();
}

TEST_F( OpenGLTest, TexturesInEachLayout )
{
	RageDisplay_OGL *pDisplay = Start();
	PixelSpace( 128, 128 );
	struct Case { PixelFormat pf; int iScale; } cases[] = { { FMT_RGBA8, 1 }, { FMT_RGBA4, 17 }, { FMT_RGB5A1, 1 } };
	for( const Case &c : cases )
	{
		SCOPED_TRACE( PixelFormatToString( c.pf ) );
		// Taking the masks from the display's own description keeps the surface in exactly the
		// layout that the format is uploaded in.
		const PixelFormatDesc *pDesc = pDisplay->GetPixelFormatDesc( c.pf );
		// A 2x2 checker: (r, 0, 0) and (0, 0, b), nearest filtering.
		RageSurface *pImg = CreateSurface( 2, 2, pDesc->bpp, pDesc->masks[0], pDesc->masks[1], pDesc->masks[2], pDesc->masks[3] );
		// Channels of 0 and 255 survive any depth: 255 becomes 15 in 4 bits or 31 in 5 bits, and
		// both read back as 255. The expected colours can therefore be the same for every layout.
		const uint8_t a[4] = { 255, 0, 0, 255 }, b[4] = { 0, 0, 255, 255 };
		for( int y = 0; y < 2; ++y )
			for( int x = 0; x < 2; ++x )
				RageSurfaceUtils::EncodePixel( pImg->pixels + y * pImg->pitch + x * pImg->format->BytesPerPixel,
					pImg->format->BytesPerPixel, RageSurfaceUtils::MakePixel( pImg->format, ( x + y ) % 2 ? b : a ) );
		const unsigned iTex = pDisplay->CreateTexture( c.pf, pImg, false );
		delete pImg;
		ASSERT_NE( iTex, 0u );
		pDisplay->BeginFrame();
		pDisplay->SetBlendMode( BLEND_NORMAL );
		pDisplay->SetTexture( 0, iTex );
		pDisplay->SetTextureModeModulate();
		pDisplay->SetTextureFiltering( false );
		Quad( 0, 0, 128, 128, RageColor( 1, 1, 1, 1 ) );
		std::unique_ptr<RageSurface> pShot( pDisplay->CreateScreenshot() );
		// Texels with an even x + y are red, so the two diagonal corners match. An upload flipped
		// along one axis would swap red and blue.
		ExpectPixel( pShot.get(), 10, 10, 255, 0, 0 );
		ExpectPixel( pShot.get(), 100, 10, 0, 0, 255 );
		ExpectPixel( pShot.get(), 10, 100, 0, 0, 255 );
		ExpectPixel( pShot.get(), 100, 100, 255, 0, 0 );
		// The texture is unbound before it is deleted, so the next case starts with nothing on
		// unit 0.
		pDisplay->SetTexture( 0, 0 );
		pDisplay->DeleteTexture( iTex );
	}
}

TEST_F( OpenGLTest, RenderTargetCopiesTheDrawnQuad )
{
	RageDisplay_OGL *pDisplay = Start( Mode( 320, 240 ) );
	RenderTargetParam param;
	// The target fits inside the 320x240 window, and neither side is a power of two. The texture
	// is therefore rounded up to 512x256, and only its first 300 by 200 texels are drawn on.
	param.iWidth = 300;
	param.iHeight = 200;
	param.bWithAlpha = true;
	int iTexWidth = 0, iTexHeight = 0;
	const unsigned iTarget = pDisplay->CreateRenderTarget( param, iTexWidth, iTexHeight );
	ASSERT_NE( iTarget, 0u );
	EXPECT_EQ( iTexWidth, 512 );
	EXPECT_EQ( iTexHeight, 256 );
	// Creating a target does not select it; 0 stands for the window.
	EXPECT_EQ( pDisplay->GetRenderTarget(), 0u );

	pDisplay->BeginFrame();
	pDisplay->SetRenderTarget( iTarget, false );
	EXPECT_EQ( pDisplay->GetRenderTarget(), iTarget );
	PixelSpace( 300, 200 );
	pDisplay->SetTexture( 0, 0 );
	Quad( 0, 0, 300, 200, RageColor( 0, 1, 0, 1 ) );
	// Leaving the target is what completes its texture, so the texels are read only after this
	// call.
	pDisplay->SetRenderTarget( 0 );
	EXPECT_EQ( pDisplay->GetRenderTarget(), 0u );

	std::vector<uint8_t> texels( 512 * 256 * 4 );
	// The texture is bound and read directly through OpenGL, which shows its contents without
	// drawing it.
	glBindTexture( GL_TEXTURE_2D, iTarget );
	glGetTexImage( GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data() );
	auto At = [&]( int x, int y ) { return &texels[( y * 512 + x ) * 4]; };
	// Byte 1 of a texel is green. (299, 199) is the last texel the quad covers, while (300, 0) and
	// (0, 200) are the first ones beyond it on each axis, so a copy one texel too large or too
	// small is caught.
	EXPECT_EQ( At( 0, 0 )[1], 255 );
	EXPECT_EQ( At( 299, 199 )[1], 255 );
	EXPECT_EQ( At( 300, 0 )[1], 0 );
	EXPECT_EQ( At( 0, 200 )[1], 0 );

	// A deleted target leaves the map: its handle is unknown afterwards.
	pDisplay->DeleteTexture( iTarget );
	EXPECT_DEATH( pDisplay->SetRenderTarget( iTarget ), "g_mapRenderTargets|end" );
}

TEST_F( OpenGLTest, RendererListSkipsDirect3D )
{
	LogCapture log;
	// The factory takes this choice from the preferences, not as an argument, and the software
	// renderer would be refused without it.
	m_Prefs.m_bAllowUnacceleratedRenderer.Set( true );
	CStdString sErrors;
	// Renderers are tried in the order listed: Direct3D fails, its reason is logged, and the next
	// name is tried. The caller owns the returned display.
	std::unique_ptr<RageDisplay> pDisplay( CreateRendererFromList( "d3d,opengl", Mode( 64, 64 ), sErrors ) );
	ASSERT_NE( pDisplay, nullptr );
	EXPECT_EQ( pDisplay->GetApiDescription(), "OpenGL" );
	EXPECT_TRUE( log.Has( "Direct3D is not available on this platform." ) );
	pDisplay.reset();

	// Cleared so that the text compared below comes from the second call alone.
	sErrors = "";
	// When no renderer in the list can start, the result is null and the reasons are left in
	// sErrors.
	EXPECT_EQ( CreateRendererFromList( "d3d", Mode( 64, 64 ), sErrors ), nullptr );
	// Each reason ends its line, so the next renderer's heading starts a new one.
	EXPECT_EQ( sErrors, "Initializing Direct3D...\nDirect3D is not available on this platform.\n" );
}

TEST_F( OpenGLTest, DefaultFragmentShaderIsTexelTimesColour )
{
	RageDisplay_OGL *pDisplay = Start();
	PixelSpace( 128, 128 );
	// Empty sources and names select the built-in shaders, which still give a compiled program.
	RageShaderProgram *pProgram = pDisplay->CreateShaderProgram( "", "", "", "" );
	ASSERT_TRUE( pProgram->IsCompiled() );
	const unsigned iTex = SolidTexture( 200, 100, 50 );
	pDisplay->BeginFrame();
	pDisplay->SetBlendMode( BLEND_NORMAL );
	pDisplay->SetTexture( 0, iTex );
	pDisplay->SetShader( pProgram );
	EXPECT_EQ( pDisplay->GetCurrentShader(), pProgram );
	// Each channel is the texel times the vertex colour: 200 * 0.5 = 100, 100 * 1 = 100 and 50 * 0
	// = 0.
	Quad( 0, 0, 128, 128, RageColor( 0.5f, 1, 0, 1 ) );
	pDisplay->ClearShader();
	EXPECT_EQ( CurrentProgram(), 0 );
	std::unique_ptr<RageSurface> pShot( pDisplay->CreateScreenshot() );
	ExpectPixel( pShot.get(), 64, 64, 100, 100, 0 );
	pDisplay->ShaderRelease( pProgram );
	pDisplay->DeleteTexture( iTex );
}

TEST_F( OpenGLTest, ShaderTexturesGoToUnitsFromTwoInNameOrder )
{
	RageDisplay_OGL *pDisplay = Start();
	RageShaderProgram *pProgram = pDisplay->CreateShaderProgram( "", "",
		"uniform sampler2D A, B; varying vec2 textureCoord;\n"
		"void main() { gl_FragColor = texture2D( A, textureCoord ) + texture2D( B, textureCoord ); }\n", "ab.frag" );
	ASSERT_TRUE( pProgram->IsCompiled() );
	HandleTexture a( SolidTexture( 255, 0, 0 ) ), b( SolidTexture( 0, 0, 255 ) );
	// B is set before A, so the units checked below can follow only from the names and not from
	// the order of the calls.
	pProgram->SetUniformTexture( "B", &b );
	pProgram->SetUniformTexture( "A", &a );
	// The shader has no such uniform. Setting it, even twice, must neither fail nor disturb the
	// others.
	pProgram->SetUniform1f( "unused", 1 );
	pProgram->SetUniform1f( "unused", 2 );
	pDisplay->SetShader( pProgram );
	// The textures are handed to their units when the shader is set, so everything below is read
	// while the program is still current.
	const GLint iProgram = CurrentProgram();
	ASSERT_NE( iProgram, 0 );
	GLint iUnitA = -1, iUnitB = -1;
	// The value of a sampler uniform is the number of the texture unit it reads from.
	glGetUniformiv( iProgram, GLExt.glGetUniformLocationARB( iProgram, "A" ), &iUnitA );
	glGetUniformiv( iProgram, GLExt.glGetUniformLocationARB( iProgram, "B" ), &iUnitB );
	EXPECT_EQ( iUnitA, 2 );
	EXPECT_EQ( iUnitB, 3 );
	GLint iBound = 0;
	// The binding query answers for the active unit only, so each unit is made active before it is
	// asked.
	GLExt.glActiveTextureARB( GL_TEXTURE2_ARB );
	glGetIntegerv( GL_TEXTURE_BINDING_2D, &iBound );
	EXPECT_EQ( unsigned( iBound ), a.m_i );
	GLExt.glActiveTextureARB( GL_TEXTURE3_ARB );
	glGetIntegerv( GL_TEXTURE_BINDING_2D, &iBound );
	EXPECT_EQ( unsigned( iBound ), b.m_i );
	// Unit 0 is made active again, so that later texture calls do not act on unit 3.
	GLExt.glActiveTextureARB( GL_TEXTURE0_ARB );
	pDisplay->ClearShader();
	pDisplay->ShaderRelease( pProgram );
}

// Each name holds one reference on its texture: a replaced texture and,
// when the program goes, the last ones are given back to the manager.
TEST_F( OpenGLTest, ShaderGivesBackTheTextureReferencesItHolds )
{
	RageDisplay_OGL *pDisplay = Start();
	// The program gives its textures back through this global, so the manager has to outlive the
	// program.
	TEXTUREMAN = new RageTextureManager;
	const RageTextureID a( "a" ), b( "b" );
	// Nothing is drawn in this test, so the handles 1 and 2 need not be real OpenGL textures.
	TEXTUREMAN->RegisterTexture( a, new HandleTexture( 1, "a" ) );
	TEXTUREMAN->RegisterTexture( b, new HandleTexture( 2, "b" ) );
	RageTexture *pA = TEXTUREMAN->LoadTexture( a ), *pB = TEXTUREMAN->LoadTexture( b );
	// The counts are compared with these starting values, since registering and loading may
	// already hold references.
	const int iA = pA->m_iRefCount, iB = pB->m_iRefCount;
	RageShaderProgram *pProgram = pDisplay->CreateShaderProgram( "", "", "", "" );
	pProgram->SetUniformTexture( "t", TEXTUREMAN->CopyTexture( pA ) );
	// CopyTexture raises the count to iA + 2, and replacing the texture under the same name gives
	// one reference back. Setting the same texture again must therefore end at iA + 1.
	pProgram->SetUniformTexture( "t", TEXTUREMAN->CopyTexture( pA ) );
	EXPECT_EQ( pA->m_iRefCount, iA + 1 );
	pProgram->SetUniformTexture( "t", TEXTUREMAN->CopyTexture( pB ) );
	EXPECT_EQ( pA->m_iRefCount, iA );
	EXPECT_EQ( pB->m_iRefCount, iB + 1 );
	// This drops the program's only reference, so it is destroyed and returns its hold on the
	// second texture.
	pDisplay->ShaderRelease( pProgram );
	EXPECT_EQ( pB->m_iRefCount, iB );
	// These balance the two LoadTexture calls, and come before the manager is deleted.
	TEXTUREMAN->UnloadTexture( pA );
	TEXTUREMAN->UnloadTexture( pB );
	SAFE_DELETE( TEXTUREMAN );
}

TEST_F( OpenGLTest, OverrideShaderStaysCurrent )
{
	RageDisplay_OGL *pDisplay = Start();
	RageShaderProgram *pOverride = pDisplay->CreateShaderProgram( "", "", "", "" );
	RageShaderProgram *pOther = pDisplay->CreateShaderProgram( "", "", "", "" );
	// The override takes a reference of its own on top of the one from creation, which makes 2.
	pDisplay->ShaderVesk( pOverride );
	EXPECT_EQ( pOverride->m_iRefCount, 2 );
	const GLint iOverride = CurrentProgram();
	EXPECT_NE( iOverride, 0 );
	// While an override is set, neither choosing another shader nor clearing it may change the
	// program in use.
	pDisplay->SetShader( pOther );
	pDisplay->ClearShader();
	EXPECT_EQ( CurrentProgram(), iOverride );
	EXPECT_EQ( pDisplay->GetOverrideShader(), pOverride );
	// Removing the override drops its reference and, with no shader left to return to, leaves no
	// program in use.
	pDisplay->ClearShaderVesk();
	EXPECT_EQ( CurrentProgram(), 0 );
	EXPECT_EQ( pOverride->m_iRefCount, 1 );
	pDisplay->ShaderRelease( pOverride );
	pDisplay->ShaderRelease( pOther );
}

TEST_F( OpenGLTest, ShaderThatFailsToCompileIsNotCompiled )
{
	LogCapture log;
	RageDisplay_OGL *pDisplay = Start();
	// A failed compile still returns an object, which has to be released like any other. Callers
	// learn of the failure from IsCompiled, not from a null pointer.
	RageShaderProgram *pProgram = pDisplay->CreateShaderProgram( "", "", "void main() { nonsense }", "bad.frag" );
	EXPECT_FALSE( pProgram->IsCompiled() );
	EXPECT_TRUE( log.Has( "Shader compile failure: " ) );
	// Drawing with it uses no program.
	pDisplay->SetShader( pProgram );
	EXPECT_EQ( CurrentProgram(), 0 );
	pDisplay->ClearShader();
	pDisplay->ShaderRelease( pProgram );
	// The display's own scaling program is compiled separately and must be unaffected by the bad
	// source.
	EXPECT_NE( pDisplay->GetTextureMatrixScalingProgram(), 0u );
}

namespace
{
// One quad of two triangles over the given pixels, with the given scale.
msMesh SquareMesh( float l, float t, float r, float b, float fScale = 1 )
{
	msMesh mesh;
	// The corners run from top left to top right, bottom right and bottom left. The two triangles
	// below share the diagonal from corner 0 to corner 2.
	const float x[4] = { l, r, r, l }, y[4] = { t, t, b, b };
	for( int i = 0; i < 4; ++i )
	{
		RageMeshVertex v;
		v.p = RageVector3( x[i], y[i], 0 );
		// Every corner samples the middle of the texture, so the mesh shows one flat colour
		// whatever its size.
		v.t = RageVector2( 0.5f, 0.5f );
		v.TextureMatrixScale = RageVector2( fScale, fScale );
		mesh.Vertices.push_back( v );
	}
	ModelTriangle a, c;
	a.nVertexIndices[0] = 0; a.nVertexIndices[1] = 1; a.nVertexIndices[2] = 2;
	c.nVertexIndices[0] = 0; c.nVertexIndices[1] = 2; c.nVertexIndices[2] = 3;
	mesh.Triangles = { a, c };
	return mesh;
}
}

TEST_F( OpenGLTest, VertexBufferGeometrySurvivesANewContext )
{
	RageDisplay_OGL *pDisplay = Start();
	PixelSpace( 128, 128 );
	// The empty mesh in the middle checks that the third one is still found at its own place in
	// the shared buffers. The scale of 0.5 on the third makes it need the texture matrix scaling
	// program.
	std::vector<msMesh> vMeshes = { SquareMesh( 0, 0, 64, 64 ), msMesh(), SquareMesh( 64, 64, 128, 128, 0.5f ) };
	RageCompiledGeometry *pGeom = pDisplay->CreateCompiledGeometry();
	// Other kinds of compiled geometry would draw the same picture without testing vertex buffers,
	// so the test stops if it was given one.
	ASSERT_NE( dynamic_cast<RageCompiledGeometryHWOGL *>( pGeom ), nullptr );
	pGeom->Set( vMeshes, false );

	auto DrawAndCheck = [&]() {
		// The texture is made anew on each run, so the check after the context change does not
		// depend on an old handle.
		const unsigned iTex = SolidTexture( 0, 255, 0 );
		pDisplay->BeginFrame();
		pDisplay->SetBlendMode( BLEND_NORMAL );
		pDisplay->SetTexture( 0, iTex );
		pDisplay->SetTextureModeModulate();
		// Modulation multiplies by the current colour, so white leaves the texture's green as it
		// is.
		glColor4f( 1, 1, 1, 1 );
		for( int i = 0; i < 3; ++i )
			pDisplay->DrawCompiledGeometry( pGeom, i, vMeshes );
		std::unique_ptr<RageSurface> pShot( pDisplay->CreateScreenshot() );
		ExpectPixel( pShot.get(), 32, 32, 0, 255, 0 );
		ExpectPixel( pShot.get(), 96, 96, 0, 255, 0 );
		// No mesh covers this quarter, so stray triangles from a wrong offset would show here.
		ExpectPixel( pShot.get(), 96, 32, 0, 0, 0 );
		EXPECT_EQ( CurrentProgram(), 0 ); // the scaling program is put away
		pDisplay->SetTexture( 0, 0 );
		pDisplay->DeleteTexture( iTex );
	};
	DrawAndCheck();

	const unsigned iOldBuffer = static_cast<RageCompiledGeometryHWOGL *>( pGeom )->GetBuffer( RageCompiledGeometryHWOGL::POSITIONS );
	LowLevelWindow_X11::ForceNewConfigForTesting();
	bool bReload = false;
	ASSERT_EQ( pDisplay->SetVideoMode( Mode( 128, 128 ), bReload ), "" );
	ASSERT_TRUE( bReload );
	EXPECT_NE( pDisplay->GetTextureMatrixScalingProgram(), 0u );
	(void) iOldBuffer;
	// The projection is set again for the new context. The geometry is not: Set is not called a
	// second time, so the buffers must have been filled again by the display.
	PixelSpace( 128, 128 );
	DrawAndCheck();
	pDisplay->DeleteCompiledGeometry( pGeom );
}

TEST( DisplayToolGLInfo, PrintsTheStartUpLines )
{
	// Without an X server the tool could only fail, so the test stops with a hint on how to run
	// it.
	ASSERT_NE( getenv( "DISPLAY" ), nullptr ) << "the OpenGL tests need an X display: run them with scripts/run-tests";
	// Starting at -1 means a status that was never filled in cannot pass for success.
	int iExit = -1;
	const std::string sOut = RunTool( "displaytool", "glinfo", &iExit );
	EXPECT_EQ( iExit, 0 ) << sOut;
	for( const char *szLine: { "Video card: ", "OGL Vendor: ", "OGL Renderer: llvmpipe", "OGL Version: ", "GLU Version: ",
		"Paletted textures disabled: GL_EXT_paletted_texture missing." } )
		EXPECT_NE( sOut.find( szLine ), std::string::npos ) << szLine << " in:\n" << sOut;

	// Refusing the software renderer fails with the renderer's own text.
	const std::string sErr = RunTool( "displaytool", "glinfo --no-software", &iExit, true );
	EXPECT_EQ( iExit, 1 );
	EXPECT_NE( sErr.find( "hardware acceleration is not available" ), std::string::npos ) << sErr;
	// An unknown option must end with an error status and leave nothing in the captured output.
	EXPECT_EQ( RunTool( "displaytool", "glinfo --bogus", &iExit ), "" );
	EXPECT_NE( iExit, 0 );
}

TEST_F( OpenGLTest, ShaderProgramsAreRecompiledForANewContext )
{
	RageDisplay_OGL *pDisplay = Start();
	// Two uniforms, so a recompiled program could place them elsewhere.
	RageShaderProgram *pProgram = pDisplay->CreateShaderProgram( "", "",
		"uniform vec4 tint;\nuniform float gain;\nvoid main() { gl_FragColor = tint * gain; }\n", "tint.frag" );
	RageShaderProgram *pOverride = pDisplay->CreateShaderProgram( "", "", "", "" );
	ASSERT_TRUE( pProgram->IsCompiled() );
	// Green comes out as 1 * 0.5, which is 128 in the screenshot. Both uniforms have to arrive for
	// that value.
	pProgram->SetUniform4f( "tint", 0, 1, 0, 2 ); // alpha 1 after the gain
	pProgram->SetUniform1f( "gain", 0.5f );

	auto DrawAndCheck = [&]() {
		PixelSpace( 128, 128 );
		ASSERT_TRUE( pDisplay->BeginFrame() );
		pDisplay->SetTexture( 0, 0 );
		pDisplay->SetBlendMode( BLEND_NORMAL );
		pDisplay->SetShader( pProgram );
		Quad( 0, 0, 64, 64, RageColor( 1, 1, 1, 1 ) );
		pDisplay->ClearShader();
		std::unique_ptr<RageSurface> pShot( pDisplay->CreateScreenshot() );
		ExpectPixel( pShot.get(), 32, 32, 0, 128, 0 );
		// This point lies outside the quad, so it shows the background and not the shader's
		// output.
		ExpectPixel( pShot.get(), 96, 96, 0, 0, 0 );
		pDisplay->EndFrame();
	};
	DrawAndCheck();

	LowLevelWindow_X11::ForceNewConfigForTesting();
	bool bReload = false;
	ASSERT_EQ( pDisplay->SetVideoMode( Mode( 128, 128 ), bReload ), "" );
	ASSERT_TRUE( bReload );
	EXPECT_TRUE( pProgram->IsCompiled() );
	EXPECT_EQ( pDisplay->GetCurrentShader(), nullptr ); // nothing is current in a new context
	// The uniforms were set only once, before the change, so the same colour now shows that the
	// recompiled program was given the remembered values.
	DrawAndCheck();

	// An override set before the change is current again after it.
	pDisplay->ShaderVesk( pOverride );
	LowLevelWindow_X11::ForceNewConfigForTesting();
	ASSERT_EQ( pDisplay->SetVideoMode( Mode( 128, 128 ), bReload ), "" );
	EXPECT_NE( CurrentProgram(), 0 );
	// The handle is asked for after the change because recompiling can give the program a new one.
	EXPECT_EQ( GLuint( CurrentProgram() ), static_cast<RageShaderProgram_OGL *>( pOverride )->GetHandle() );
	// The override holds a reference too, so it is removed before the creator's reference is
	// released.
	pDisplay->ClearShaderVesk();
	pDisplay->ShaderRelease( pOverride );
	pDisplay->ShaderRelease( pProgram );
}
