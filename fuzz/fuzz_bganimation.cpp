// A background folder from the input, loaded two ways through
// BGAnimation::LoadFromAniDir on a memory file system: as the folder's
// "BGAnimation.ini" (beside fixture folders it may import, one of which
// imports back), and as a list of loose file names, one a line, whose effect
// words pick the layers. Each animation is started, updated and drawn into
// the recording renderer, dialogs off. Lua in the input runs under the
// limits of FuzzLua.h; any fatal error is a finding.
#include "FuzzFiles.h"
#include "FuzzLua.h"
#include "actors/BGAnimation.h"
#include "core/RageException.h"
#include "core/RageUtil.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Save_PNG.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include "themes/ThemeManager.h"
#include <memory>
#include <vector>

namespace
{
CStdString g_sPNG; // an 8x8 image, encoded once

void WriteImage( const CStdString &sPath )
{
	if( g_sPNG.empty() )
	{
		std::unique_ptr<RageSurface> pImg( CreateSurface( 8, 8, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 ) );
		for( int i = 0; i < pImg->pitch * pImg->h; ++i )
			pImg->pixels[i] = uint8_t( i * 53 );
		{
			RageFile f;
			CStdString sError;
			if( f.Open( "/tmp.png", RageFile::WRITE ) )
				SavePNG( pImg.get(), f, sError );
		}
		RageFile f;
		if( f.Open( "/tmp.png" ) )
			f.Read( g_sPNG, 1 << 20 );
	}
	FuzzWriteFile( sPath, g_sPNG );
}

void Start()
{
	static bool s_bStarted = false;
	if( s_bStarted )
		return;
	s_bStarted = true;
	StartFuzzLua();
	DISPLAY = new RageDisplay_Recording;
	TEXTUREMAN = new RageTextureManager;
	new ThemeManager;
	LUA->ResetState();
	WriteImage( "/b/a.png" );
	WriteImage( "/b/A/snow_particlesfloatdown.png" );
	FuzzWriteFile( "/b/A/BGAnimation.ini", "[BGAnimation]\nLengthSeconds=1\n[Layer1]\nImport=../B\n[Layer2]\nFile=snow_particlesfloatdown.png\nType=1\nTilesSpacingX=0\n" );
	WriteImage( "/b/B/c.png" );
	FuzzWriteFile( "/b/B/BGAnimation.ini", "[Layer1]\nImport=../A\n[Layer2]\nFile=c.png\nType=Particles\nNumParticles=5\n" );
	FuzzWriteFile( "/b/B/default.xml", "<Sprite Texture='c.png'/>" );
}

void RunOne( const CStdString &sDir )
{
	std::unique_ptr<BGAnimation> p( new BGAnimation );
	p->LoadFromAniDir( sDir );
	p->PlayCommand( "On" );
	p->Update( 1.0f / 60 );
	p->Update( 0.5f );
	static_cast<RageDisplay_Recording *>( DISPLAY )->Clear();
	p->Draw();
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	Start();
	SetFatalErrorHandler( FuzzAbort );
	const std::string sInput( (const char *) pData, iSize );

	FuzzWriteFile( "/b/in/BGAnimation.ini", sInput );
	FILEMAN->FlushDirCache();
	RunOne( "/b/in" );

	// Loose names: at most 16, each a plain name in the folder.
	std::vector<CStdString> asNames;
	split( CStdString( sInput ), "\n", asNames );
	if( asNames.size() > 16 )
		asNames.resize( 16 );
	std::vector<CStdString> asWritten;
	for( const CStdString &sName: asNames )
	{
		if( sName.empty() || sName.size() > 100 || sName.find_first_of( "/\\" ) != CStdString::npos || sName == "." || sName == ".." )
			continue;
		WriteImage( "/b/loose/" + sName );
		asWritten.push_back( "/b/loose/" + sName );
	}
	FILEMAN->FlushDirCache();
	RunOne( "/b/loose" );
	for( const CStdString &s: asWritten )
		FILEMAN->Remove( s );
	FILEMAN->FlushDirCache();
	TEXTUREMAN->GarbageCollect( DELETE_UNREFERENCED );
	return 0;
}
