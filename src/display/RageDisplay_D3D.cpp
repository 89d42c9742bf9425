#include "core/global.h"
#include "display/RendererRegistration.h"
#include "core/RageLog.h"

// "d3d" stays a renderer name so old preference files keep working; Linux has
// no Direct3D runtime, so it fails at once and the list moves on.
namespace
{
RageDisplay *CreateDirect3D( const VideoModeParams &, CStdString &sError )
{
	sError = "Direct3D is not available on this platform.";
	if( LOG )
		LOG->Info( "%s", sError.c_str() );
	return nullptr;
}
const RendererRegistration g_Direct3DRenderer( "d3d", "Initializing Direct3D...\n", CreateDirect3D );
}
