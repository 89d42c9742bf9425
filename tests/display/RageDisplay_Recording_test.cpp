// The recording renderer: what later actor, playfield and texture tests read
// back from their draws.
#include "core/global.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageSurface.h"
#include "ScopedDisplay.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// A w x h quad at (x, y), texture coordinates over the whole texture.
std::vector<RageColorVertex> Quad( float x, float y, float w, float h )
{
	// The corners run clockwise from the top left, so v[0] and v[2] are opposite corners. The
	// tests read those two and the dumps list all four in this order.
	std::vector<RageColorVertex> v( 4 );
	const float aX[4] = { x, x + w, x + w, x }, aY[4] = { y, y, y + h, y + h };
	for( int i = 0; i < 4; ++i )
	{
		v[i].p = RageVector3( aX[i], aY[i], 0 );
		// The exact float comparison works because aX[i] is either x itself or x + w. A quad of
		// zero width would get 0 for every horizontal texture coordinate.
		v[i].t = RageVector2( aX[i] == x ? 0.0f : 1.0f, aY[i] == y ? 0.0f : 1.0f );
		v[i].c = RageColor( 1, 1, 1, 1 );
	}
	return v;
}

std::unique_ptr<RageSurface> Image( int w, int h, uint8_t iFill )
{
	// The masks put red in the top byte and alpha in the lowest. The unique_ptr owns the surface,
	// so the tests must keep it until the upload call has returned.
	std::unique_ptr<RageSurface> p( CreateSurface( w, h, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF ) );
	// The fill covers h * pitch bytes, so any padding at the row ends is set as well and each
	// channel of each pixel holds iFill.
	memset( p->pixels, iFill, p->h * p->pitch );
	return p;
}
}

TEST( RecordingDisplay, TexturedQuadWithDefaultStates )
{
	ScopedRecordingDisplay display;
	std::unique_ptr<RageSurface> pImg = Image( 64, 64, 0x80 );
	const unsigned iTexture = display->CreateTexture( FMT_RGBA8, pImg.get(), false );
	display->SetTexture( 0, iTexture );
	const std::vector<RageColorVertex> v = Quad( 100, 50, 64, 64 );
	display->DrawQuads( v.data(), 4 );

	// An ASSERT, because the next line indexes the list and must not run on an empty one.
	ASSERT_EQ( display->Draws().size(), 1u );
	const RageDisplay_Recording::Draw &d = display->Draws()[0];
	EXPECT_EQ( d.kind, RageDisplay_Recording::DRAW_QUADS );
	EXPECT_EQ( d.state.aTextures[0], iTexture );
	EXPECT_EQ( d.state.blend, BLEND_NORMAL );
	ASSERT_EQ( d.aScreen.size(), 4u );
	EXPECT_FLOAT_EQ( d.aScreen[0].x, 100 );
	EXPECT_FLOAT_EQ( d.aScreen[0].y, 50 );
	// The opposite corner of a 64 x 64 quad at (100,50): 100 + 64 = 164 and 50 + 64 = 114.
	EXPECT_FLOAT_EQ( d.aScreen[2].x, 164 );
	EXPECT_FLOAT_EQ( d.aScreen[2].y, 114 );
	// Only the texture was set, so the rest of this line pins the default of each state. Dump ends
	// a draw with a newline, which DumpDraw leaves out.
	EXPECT_EQ( display->Dump(),
		"quads n=4 tex=1 blend=normal texmode=modulate ztest=off zwrite=0 zbias=0 cull=none alphatest=1"
		" wrap=0 filter=1 light=0 spheremap=0 polygon=fill shader=0 vesk=0 target=0 line=1"
		" at (100,50) (164,50) (164,114) (100,114)\n" );

	// Clear must reset both the stored draws and the separate draw counter.
	display->Clear();
	EXPECT_TRUE( display->Draws().empty() );
	EXPECT_EQ( display->GetNumDraws(), 0 );
}

TEST( RecordingDisplay, PositionsFollowTheMatricesAndCentering )
{
	ScopedRecordingDisplay display;
	const std::vector<RageColorVertex> v = Quad( 0, 0, 10, 10 );

	display->PushMatrix();
	display->Translate( 320, 240, 0 );
	display->Scale( 2, 2, 1 );
	display->DrawQuads( v.data(), 4 );
	display->PopMatrix();
	// The far corner (10,10) is scaled first and then moved: 10 * 2 + 320 = 340 across and 10 * 2
	// + 240 = 260 down.
	EXPECT_FLOAT_EQ( display->Draws()[0].aScreen[2].x, 340 );
	EXPECT_FLOAT_EQ( display->Draws()[0].aScreen[2].y, 260 );

	// Centering moves the picture by whole pixels of the 640-wide mode.
	display->ChangeCentering( 10, 0, 0, 0 );
	display->DrawQuads( v.data(), 4 );
	// Centering is put back before the positions are read, so the draw must have fixed its screen
	// positions when it was made.
	display->ChangeCentering( 0, 0, 0, 0 );
	EXPECT_NEAR( display->Draws()[1].aScreen[0].x, 10, 1e-4 );
	EXPECT_NEAR( display->Draws()[1].aScreen[2].x, 20, 1e-4 );
	EXPECT_NEAR( display->Draws()[1].aScreen[2].y, 10, 1e-4 );
}

TEST( RecordingDisplay, RecordsEveryStateOfTheDraw )
{
	ScopedRecordingDisplay display;
	const std::vector<RageColorVertex> v = Quad( 0, 0, 1, 1 );
	// The states from here on are set to values other than the defaults pinned in the first test,
	// so a state that is not recorded shows up in the dump.
	display->SetBlendMode( BLEND_ADD );
	display->SetTextureModeGlow();
	display->SetZTestMode( ZTEST_WRITE_ON_PASS );
	display->SetZWrite( true );
	display->SetZBias( 0.5f );
	display->SetCullMode( CULL_BACK );
	display->SetAlphaTest( false );
	display->SetTextureWrapping( true );
	display->SetTextureFiltering( false );
	display->SetLighting( true );
	display->SetPolygonMode( POLYGON_LINE );
	display->SetLineWidth( 3 );
	// Texture 7 was never created. Binding takes the number as it is, and the dump lists the units
	// up to the last one in use: 0,0,7.
	display->SetTexture( 2, 7 );
	RageShaderProgram *pShader = display->CreateShaderProgram( "v", "v.vert", "f", "f.frag" );
	RageShaderProgram *pVesk = display->CreateShaderProgram( "v2", "", "f2", "" );
	display->SetShader( pShader );
	display->ShaderVesk( pVesk );
	int iW, iH;
	RenderTargetParam param;
	param.iWidth = 300;
	param.iHeight = 65;
	// iW and iH are outputs. They receive the real size of the target, each side raised to a power
	// of two: 300 becomes 512 and 65 becomes 128.
	const unsigned iTarget = display->CreateRenderTarget( param, iW, iH );
	display->SetRenderTarget( iTarget );
	display->DrawStrip( v.data(), 4 );

	EXPECT_EQ( iW, 512 );
	EXPECT_EQ( iH, 128 );
	EXPECT_TRUE( display->IsZTestEnabled() );
	EXPECT_EQ( RageDisplay_Recording::DumpDraw( display->Draws()[0] ),
		"strip n=4 tex=0,0,7 blend=add texmode=glow ztest=writeonpass zwrite=1 zbias=0.5 cull=back alphatest=0"
		" wrap=1 filter=0 light=1 spheremap=0 polygon=line shader=1 vesk=2 target=1 line=3"
		" at (0,0) (1,0) (1,1) (0,1)" );

	// A line strip records its own width.
	display->DrawLineStrip( v.data(), 2, 5 );
	EXPECT_EQ( display->Draws()[1].kind, RageDisplay_Recording::DRAW_LINE_STRIP );
	// The width passed to the call wins over the 3 set earlier through SetLineWidth.
	EXPECT_EQ( display->Draws()[1].state.fLineWidth, 5 );

	// Programs keep their uniforms; a release to 0 deletes and unbinds.
	pShader->SetUniform2f( "pos", 1, 2 );
	pShader->SetUniformTexture( "tex", nullptr );
	const RageDisplay_Recording::Shader *pRec = display->GetShader( 1 );
	ASSERT_TRUE( pRec );
	EXPECT_TRUE( pRec->IsCompiled() );
	EXPECT_EQ( pRec->m_sFragmentOrigin, "f.frag" );
	EXPECT_EQ( pRec->m_Uniforms.at( "pos" ), std::vector<float>( { 1, 2 } ) );
	// A null texture still makes an entry under its name, so a test can tell a uniform set to
	// nothing from one never set.
	EXPECT_EQ( pRec->m_Textures.count( "tex" ), 1u );
	EXPECT_EQ( display->ShaderAddRef( pShader ), pShader );
	// The program now has two references, one from its creation and one from ShaderAddRef. This
	// release leaves one, so the record is still found, and the next release drops it.
	display->ShaderRelease( pShader );
	EXPECT_TRUE( display->GetShader( 1 ) );
	display->ShaderRelease( pShader );
	EXPECT_FALSE( display->GetShader( 1 ) );
	EXPECT_EQ( display->GetState().iShader, 0 );
	display->ShaderRelease( pVesk );
}

TEST( RecordingDisplay, TexturesAreDistinctAndKeepTheirLastUpload )
{
	ScopedRecordingDisplay display;
	std::unique_ptr<RageSurface> pA = Image( 4, 2, 0x11 ), pB = Image( 8, 8, 0x22 );
	const unsigned iA = display->CreateTexture( FMT_RGBA8, pA.get(), true );
	const unsigned iB = display->CreateTexture( FMT_RGBA4, pB.get(), false );
	// Numbers count up from 1 on a new display, which leaves 0 to mean that no texture is bound.
	EXPECT_EQ( iA, 1u );
	EXPECT_EQ( iB, 2u );

	// This pointer is read again after UpdateTexture, so an update has to change the same record
	// in place.
	const RageDisplay_Recording::Texture *pTex = display->GetTexture( iA );
	ASSERT_TRUE( pTex );
	EXPECT_TRUE( pTex->bMipMaps );
	EXPECT_EQ( pTex->iWidth, 4 );
	EXPECT_EQ( pTex->pLastUpload->pixels[0], 0x11 );
	pA->pixels[0] = 0x99; // a copy, not the caller's surface
	EXPECT_EQ( pTex->pLastUpload->pixels[0], 0x11 );

	std::unique_ptr<RageSurface> pPart = Image( 2, 1, 0x33 );
	display->UpdateTexture( iA, pPart.get(), 1, 1, 2, 1 );
	// Creation counts as the first upload and the partial update as the second. pLastUpload then
	// holds just the 2 x 1 part, not the merged 4 x 2 picture.
	EXPECT_EQ( pTex->iNumUploads, 2 );
	EXPECT_EQ( pTex->iUploadX, 1 );
	EXPECT_EQ( pTex->pLastUpload->w, 2 );
	EXPECT_EQ( pTex->pLastUpload->pixels[0], 0x33 );

	// iB is bound first so that the deletion has a binding to clear.
	display->SetTexture( 0, iB );
	display->DeleteTexture( iB );
	EXPECT_EQ( display->GetState().aTextures[0], 0u );
	// The record outlives the texture and is only marked, so a test can still look up what was
	// deleted. A number never given out yields null instead.
	EXPECT_TRUE( display->GetTexture( iB )->bDeleted );
	EXPECT_EQ( display->GetNumLiveTextures(), 1 );
	EXPECT_EQ( display->GetTexture( 99 ), nullptr );
	EXPECT_DEATH( display->DeleteTexture( iB ), "DeleteTexture of unknown texture 2" );
}

TEST( RecordingDisplay, CountOnlyKeepsNothing )
{
	ScopedRecordingDisplay display;
	display->SetCountOnly( true );
	const std::vector<RageColorVertex> v = Quad( 0, 0, 1, 1 );
	for( int i = 0; i < 10; ++i )
		display->DrawQuads( v.data(), 4 );
	// Counting goes on without storing, so Draws() must not be indexed in this mode.
	EXPECT_EQ( display->GetNumDraws(), 10 );
	EXPECT_TRUE( display->Draws().empty() );
	// Only the last line of the statistics is compared, from its newline on. It names the
	// renderer, while the lines before it hold the figures.
	EXPECT_EQ( display->GetStats().substr( display->GetStats().rfind( '\n' ) ), "\nRecording" );
}
