// actortool run: loads an actor file as a theme would (dialogs off, so a
// broken file gives its placeholder and its message in the log), updates it
// for some frames, and prints the actor tree or the last frame's draws.
#include "ActorToolServices.h"
#include "CoreTool.h"
#include "ToolHost.h"
#include "core/global.h"
#include "actors/Actor.h"
#include "actors/ActorFrame.h"
#include "actors/ActorFrameTexture.h"
#include "actors/ActorProxy.h"
#include "actors/ActorUtil.h"
#include "actors/Model.h"
#include "actors/ModelManager.h"
#include "actors/Polygon.h"
#include "actors/Quad.h"
#include "actors/Sprite.h"
#include "arch/Dialog/Dialog.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "config/PrefsManager.h"
#include "display/OpenGL/RageDisplay_OGL.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Save_PNG.h"
#include "files/RageFile.h"
#include "display/RageTextureID.h"
#include "display/RageTextureManager.h"
#include "files/RageFileManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// The theme's screen, one unit a pixel.
const int SCREEN_PIXELS_WIDE = 640, SCREEN_PIXELS_HIGH = 480;
const char *const RUN_USAGE = "run FILE [--theme DIR] [--frames N] [--dt S] [--clock S] [--seed N] [--play CMD[,CMD...]] (--tree | --log | --png OUT)";

float g_fClock = 0;
float ToolClock() { return g_fClock; }

const char *ClassOf( Actor *p )
{
	if( dynamic_cast<Quad *>( p ) ) return "Quad";
	if( dynamic_cast<Sprite *>( p ) ) return "Sprite";
	if( dynamic_cast<Polygon *>( p ) ) return "Polygon";
	if( dynamic_cast<Model *>( p ) ) return "Model";
	if( dynamic_cast<ActorProxy *>( p ) ) return "ActorProxy";
	if( dynamic_cast<ActorFrameTexture *>( p ) ) return "ActorFrameTexture";
	if( dynamic_cast<ActorFrame *>( p ) ) return "ActorFrame";
	return "Actor";
}

CStdString Num( float f ) { return ssprintf( "%g", f ); }

void PrintTree( Actor *p, int iDepth )
{
	const Actor::TweenState &s = p->GetCurrentState();
	CStdString sLine = ssprintf( "%*s%s", iDepth * 2, "", ClassOf( p ) );
	if( !p->GetName().empty() )
		sLine += " \"" + p->GetName() + "\"";
	sLine += " xy=" + Num( s.pos.x ) + "," + Num( s.pos.y ) + " size=" + Num( p->GetUnzoomedWidth() ) + "x" + Num( p->GetUnzoomedHeight() )
		+ " zoom=" + Num( s.scale.x ) + "," + Num( s.scale.y ) + ssprintf( " visible=%d", p->GetVisible() )
		+ " diffuse=" + Num( s.diffuse[0].r ) + "," + Num( s.diffuse[0].g ) + "," + Num( s.diffuse[0].b ) + "," + Num( s.diffuse[0].a );
	if( Sprite *pSprite = dynamic_cast<Sprite *>( p ) )
	{
		if( !pSprite->GetTexturePath().empty() )
			sLine += " texture=\"" + pSprite->GetTexturePath() + "\"";
		sLine += ssprintf( " state=%d/%d", pSprite->GetState(), pSprite->GetNumStates() );
	}
	if( Polygon *pPoly = dynamic_cast<Polygon *>( p ) )
		sLine += ssprintf( " vertices=%d mode=%d", pPoly->GetNumVertices(), (int) pPoly->GetDrawMode() );
	printf( "%s\n", sLine.c_str() );
	if( ActorFrame *pFrame = dynamic_cast<ActorFrame *>( p ) )
		for( Actor *pChild: pFrame->GetChildren() )
			PrintTree( pChild, iDepth + 1 );
}

int Run( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	std::string sFile, sTheme, sPng, sPlay = "On";
	int iFrames = 1;
	float fDelta = 1.0f / 60;
	enum { NONE, TREE, LOG_DRAWS, PNG } out = NONE;
	for( size_t i = 0; i < args.size(); ++i )
	{
		const std::string &s = args[i];
		const bool bHasValue = i + 1 < args.size();
		if( s == "--tree" ) out = TREE;
		else if( s == "--log" ) out = LOG_DRAWS;
		else if( s == "--png" && bHasValue ) { out = PNG; sPng = args[++i]; }
		else if( s == "--theme" && bHasValue ) sTheme = args[++i];
		else if( s == "--play" && bHasValue ) sPlay = args[++i];
		else if( s == "--frames" && bHasValue ) iFrames = atoi( args[++i].c_str() );
		else if( s == "--dt" && bHasValue ) fDelta = (float) atof( args[++i].c_str() );
		else if( s == "--clock" && bHasValue ) g_fClock = (float) atof( args[++i].c_str() );
		else if( s == "--seed" && bHasValue ) g_RandomNumberGenerator.Seed( atoi( args[++i].c_str() ) );
		else if( s.compare( 0, 2, "--" ) != 0 && sFile.empty() ) sFile = s;
		else return CoreToolUsage( RUN_USAGE );
	}
	if( sFile.empty() || out == NONE || iFrames < 0 || iFrames > 1000000 )
		return CoreToolUsage( RUN_USAGE );
	// The OpenGL renderer outlives the services: their textures are its own.
	std::unique_ptr<PrefsManager> pPrefs;
	std::unique_ptr<RageDisplay_OGL> pGL;
	ActorToolServices services;
	RageDisplay_Recording &display = services.display;
	if( out == PNG )
	{
		if( PREFSMAN == nullptr )
		{
			pPrefs.reset( new PrefsManager );
			PREFSMAN = pPrefs.get();
		}
		VideoModeParams p;
		p.windowed = true;
		p.width = SCREEN_PIXELS_WIDE;
		p.height = SCREEN_PIXELS_HIGH;
		p.bpp = 32;
		p.sWindowTitle = "actortool";
		pGL.reset( new RageDisplay_OGL );
		const CStdString sError = pGL->Init( p, true );
		if( !sError.empty() )
		{
			fprintf( stderr, "actortool: no OpenGL window: %s\n", sError.c_str() );
			return 2;
		}
		DISPLAY = pGL.get();
	}
	new LuaManager;
	new MessageManager;
	new ThemeManager;
	if( !sTheme.empty() )
	{
		// The theme folder appears as a theme of its own name.
		const CStdString sDir = HostAbsolutePath( sTheme );
		CStdString sName = Basename( sDir.Right( 1 ) == "/" ? sDir.Left( sDir.size() - 1 ) : sDir );
		FILEMAN->Mount( "dir", sDir, "/Themes/" + sName + "/" );
		THEME->SwitchThemeAndLanguage( sName, "english" );
	}
	Actor::SetProgramTimeFn( &ToolClock );
	LUA->ResetState();

	{
		std::unique_ptr<Actor> pActor( ActorUtil::MakeActor( RageTextureID( HostAbsolutePath( sFile ) ) ) );
		// The commands a screen would play after loading, in order.
		std::vector<CStdString> asPlay;
		split( CStdString( sPlay ), ",", asPlay );
		for( const CStdString &sCommand: asPlay )
			pActor->PlayCommand( sCommand );
		for( int i = 0; i < iFrames; ++i )
		{
			pActor->Update( fDelta );
			g_fClock += fDelta;
		}
		if( out == TREE )
			PrintTree( pActor.get(), 0 );
		else if( out == PNG )
		{
			if( !pGL->BeginFrame() )
				return 2;
			DISPLAY->LoadMenuPerspective( 0, (float) SCREEN_PIXELS_WIDE, (float) SCREEN_PIXELS_HIGH, SCREEN_PIXELS_WIDE / 2.f, SCREEN_PIXELS_HIGH / 2.f );
			pActor->Draw();
			std::unique_ptr<RageSurface> pShot( pGL->CreateScreenshot() );
			pGL->EndFrame();
			RageFile f;
			CStdString sError;
			if( !f.Open( HostAbsolutePath( sPng ), RageFile::WRITE ) || !SavePNG( pShot.get(), f, sError ) )
			{
				fprintf( stderr, "actortool: %s: cannot write the image %s\n", sPng.c_str(), sError.c_str() );
				return 1;
			}
		}
		else
		{
			display.Clear();
			pActor->Draw();
			printf( "%s", display.Dump().c_str() );
		}
	}

	SAFE_DELETE( THEME );
	SAFE_DELETE( MESSAGEMAN );
	SAFE_DELETE( LUA );
	fflush( stdout );
	return 0;
}
}

static CoreToolCommand g_Run( "run", "run FILE [--theme DIR] [--frames N] [--dt S] [--clock S] [--seed N] [--play CMD[,CMD...]] (--tree | --log | --png OUT)"
	"  (loads an actor file, runs N frames, prints the tree or the last frame's draws)", Run );
