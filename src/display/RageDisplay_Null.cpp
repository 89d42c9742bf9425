/*
 * Supplies the parts of the null renderer that need more than an empty body. Construction sets the
 * video mode, and TryVideoMode keeps the parameters that later queries report. Frames only advance
 * the statistics, and compiled geometry is a real object whose methods do nothing.
 */
#include "display/RageDisplay_Null.h"
#include "display/RageCompiledGeometry.h"
#include "display/RageSurface.h"
#include "core/RageLog.h"

namespace
{
// Indexed by PixelFormat, so the rows must stay in the order of that enum. Masks go red, green,
// blue, alpha.
const PixelFormatDesc g_PixelFormats[NUM_PIX_FORMATS] = {
	{ 32, { 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF } }, // FMT_RGBA8
	{ 16, { 0xF000, 0x0F00, 0x00F0, 0x000F } },                 // FMT_RGBA4
	{ 16, { 0xF800, 0x07C0, 0x003E, 0x0001 } },                 // FMT_RGB5A1
	{ 16, { 0xF800, 0x07C0, 0x003E, 0x0000 } },                 // FMT_RGB5
	{ 24, { 0xFF0000, 0x00FF00, 0x0000FF, 0 } },                // FMT_RGB8
	{ 8, { 0, 0, 0, 0 } },                                      // FMT_PAL
	{ 24, { 0x0000FF, 0x00FF00, 0xFF0000, 0 } },                // FMT_BGR8
	{ 16, { 0x7C00, 0x03E0, 0x001F, 0x8000 } },                 // FMT_A1RGB5
};

class RageCompiledGeometryNull: public RageCompiledGeometry
{
public:
	void Allocate( const std::vector<msMesh> & ) override {}
	void Change( const std::vector<msMesh> & ) override {}
	void Draw( int ) const override {}
};
}

RageDisplay_Null::RageDisplay_Null( const VideoModeParams &p )
{
	if( LOG )
		LOG->SetKeyedLine( "renderer", "Current renderer: null" );
	bool bNeedReloadTextures;
	// The reload answer is ignored: this renderer holds no texture contents.
	SetVideoMode( p, bNeedReloadTextures );
}

const PixelFormatDesc *RageDisplay_Null::GetPixelFormatDesc( PixelFormat pf ) const
{
	ASSERT( pf < NUM_PIX_FORMATS );
	return &g_PixelFormats[pf];
}

void RageDisplay_Null::EndFrame()
{
	ProcessStatsOnFlip();
}

RageCompiledGeometry *RageDisplay_Null::CreateCompiledGeometry()
{
	return new RageCompiledGeometryNull;
}

void RageDisplay_Null::DeleteCompiledGeometry( RageCompiledGeometry *p )
{
	delete p;
}

RageSurface *RageDisplay_Null::CreateScreenshot()
{
	const PixelFormatDesc &desc = g_PixelFormats[FMT_RGB8];
	RageSurface *pImg = CreateSurface( 640, 480, desc.bpp, desc.masks[0], desc.masks[1], desc.masks[2], desc.masks[3] );
	// Clears by pitch rather than width, so any padding at the row ends is zeroed too. The size
	// does not follow m_Params.
	memset( pImg->pixels, 0, pImg->h * pImg->pitch );
	return pImg;
}

CStdString RageDisplay_Null::TryVideoMode( const VideoModeParams &p, bool &bNeedReloadTextures )
{
	m_Params = p;
	return CStdString();
}
