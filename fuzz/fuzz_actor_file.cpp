// An actor file from the input, loaded three ways (as XML, as an ".actor"
// file and as a ".sprite" file) from a memory file system holding a small
// theme: images, a folder with "default.xml" and a ".sprite". Each actor is
// updated twice and drawn into the recording renderer, dialogs off. Lua in
// the input runs under the instruction and memory limits of FuzzLua.h, so a
// looping command is a rejected input; any fatal error is a finding.
#include "FuzzFiles.h"
#include "actors/FontManager.h"
#include "FuzzLua.h"
#include "actors/Actor.h"
#include "actors/ActorUtil.h"
#include "core/RageException.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Save_PNG.h"
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include "files/RageFile.h"
#include "themes/ThemeManager.h"
#include <cstdlib>
#include <cstdio>
#include <memory>

namespace
{
void Start()
{
	static bool s_bStarted = false;
	if( s_bStarted )
		return;
	s_bStarted = true;
	StartFuzzLua();
	DISPLAY = new RageDisplay_Recording;
	TEXTUREMAN = new RageTextureManager;
	// Text nodes need the theme's fonts: the base font and the stand-in.
	FONT = new FontManager;
	FuzzWritePNG( "/Themes/default/Fonts/Common default 16x16.png", 256, 256 );
	FuzzWriteFile( "/Themes/default/Fonts/Common default.ini", "[main]\nMAP U+F8FF=0\n" );
	FuzzWriteFile( "/Themes/default/Fonts/_missing.ini", "[main]\n" );
	FILEMAN->FlushDirCache();
	new ThemeManager;
	THEME->SwitchThemeAndLanguage( "default", "english" );
	LUA->ResetState();
	FuzzWritePNG( "/t/foo.png", 8, 8 );
	FuzzWritePNG( "/t/foo 2x2.png", 16, 16 );
	FuzzWritePNG( "/t/foobar.png", 4, 2 );
	FuzzWriteFile( "/t/anim.sprite", "[Sprite]\nTexture=foo 2x2.png\nFrame0000=0\nDelay0000=0.1\nFrame0001=3\nDelay0001=0.2\n" );
	FuzzWriteFile( "/t/folder/default.xml", "<ActorFrame><children><Layer File='../foo'/><Quad/></children></ActorFrame>" );
}

void RunOne( const CStdString &sPath )
{
	std::unique_ptr<Actor> p( ActorUtil::MakeActor( RageTextureID( sPath ) ) );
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
	FuzzWriteFile( "/t/in.xml", sInput );
	FuzzWriteFile( "/t/in.actor", sInput );
	FuzzWriteFile( "/t/in.sprite", sInput );
	FILEMAN->FlushDirCache();
	RunOne( "/t/in.xml" );
	RunOne( "/t/in.actor" );
	RunOne( "/t/in.sprite" );
	TEXTUREMAN->GarbageCollect( DELETE_UNREFERENCED );
	return 0;
}
