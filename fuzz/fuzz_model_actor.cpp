// A model from the input: the bytes as a Milkshape 3D ASCII file read by all
// three readers (Model::LoadMilkshapeAscii), and as an animated-texture INI
// named by a fixed materials file, on a memory file system with one image.
// Each model is stepped (skinning included) and drawn into the recording
// renderer, dialogs off; any fatal error is a finding.
#include "FuzzFiles.h"
#include "FuzzLua.h"
#include "actors/Model.h"
#include "actors/ModelManager.h"
#include "core/RageException.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Save_PNG.h"
#include "display/RageTextureManager.h"
#include "files/RageFile.h"
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
const char *const MATERIALS_AND_MESH =
	"Meshes: 1\n\"m\" 0 0\n3\n0 0 0 0 0 0 0\n0 1 0 0 1 0 1\n0 0 1 0 0 1 0\n1\n0 0 1\n1\n0 0 1 2 0 0 0 1\n"
	"Materials: 1\n\"mat\"\n1 1 1 1\n1 1 1 1\n0 0 0 1\n0 0 0 1\n0\n1\n\"in.ini\"\n\"\"\n"
	"Bones: 2\n\"a\"\n\"\"\n0 0 0 0 0 0 0\n1\n0 1 0 0\n1\n10 0 0 1\n\"b\"\n\"a\"\n0 1 0 0 0 0 0\n0\n0\n";

void Start()
{
	static bool s_bStarted = false;
	if( s_bStarted )
		return;
	s_bStarted = true;
	StartFuzzLua();
	DISPLAY = new RageDisplay_Recording;
	TEXTUREMAN = new RageTextureManager;
	MODELMAN = new ModelManager;
	FuzzWritePNG( "/t/a.png", 8, 8 );
	FuzzWriteFile( "/t/fixed.txt", MATERIALS_AND_MESH );
}

void RunOne( const CStdString &sPath )
{
	Model m;
	m.LoadMilkshapeAscii( sPath );
	m.Update( 1.0f / 60 );
	m.Update( 0.75f );
	m.SetCelShaded( true );
	static_cast<RageDisplay_Recording *>( DISPLAY )->Clear();
	m.Draw();
	m.SetCelShaded( false );
	m.Draw();
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	Start();
	SetFatalErrorHandler( FuzzAbort );
	const std::string sInput( (const char *) pData, iSize );
	FuzzWriteFile( "/t/in.txt", sInput );
	FuzzWriteFile( "/t/in.ini", sInput );
	// No FlushDirCache: on the memory driver it forgets the files written.
	RunOne( "/t/in.txt" );
	RunOne( "/t/fixed.txt" );
	TEXTUREMAN->GarbageCollect( DELETE_UNREFERENCED );
	return 0;
}
