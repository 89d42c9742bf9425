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
#include "config/PrefsManager.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Save_PNG.h"
#include "display/RendererRegistration.h"
#include "files/RageFile.h"
#include "themes/ScreenDimensions.h"
#include "arch/Dialog/Dialog.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "display/RageDisplay_Recording.h"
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
const char *const RUN_USAGE = "run FILE [--theme DIR] [--frames N] [--dt S] [--clock S] [--seed N] [--play CMD[,CMD...]] (--tree | --log | --png OUT [--AllowUnacceleratedRenderer=1])";

// Starts at --clock, and Run moves it on by --dt after each update, so time-driven actors see the
// same times in every run with the same options.
float g_fClock = 0;
float ToolClock() { return g_fClock; }

// A cast to a base class succeeds as well, so a derived class has to be asked for before its base,
// as ActorFrameTexture is before ActorFrame. A class not listed gets the name of the first listed
// base it matches, or "Actor".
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
	// The width argument pads an empty string, which makes the indent: depth 3 gives six spaces,
	// depth 0 none.
	CStdString sLine = ssprintf( "%*s%s", iDepth * 2, "", ClassOf( p ) );
	if( !p->GetName().empty() )
		sLine += " \"" + p->GetName() + "\"";
	sLine += " xy=" + Num( s.pos.x ) + "," + Num( s.pos.y ) + " size=" + Num( p->GetUnzoomedWidth() ) + "x" + Num( p->GetUnzoomedHeight() )
		+ " zoom=" + Num( s.scale.x ) + "," + Num( s.scale.y ) + ssprintf( " visible=%d", p->GetVisible() )
		+ " diffuse=" + Num( s.diffuse[0].r ) + "," + Num( s.diffuse[0].g ) + "," + Num( s.diffuse[0].b ) + "," + Num( s.diffuse[0].a );
	// The extra fields depend on the cast and not on the printed class name, so classes derived
	// from Sprite get them too.
	if( Sprite *pSprite = dynamic_cast<Sprite *>( p ) )
	{
		if( !pSprite->GetTexturePath().empty() )
			sLine += " texture=\"" + pSprite->GetTexturePath() + "\"";
		sLine += ssprintf( " state=%d/%d", pSprite->GetState(), pSprite->GetNumStates() );
	}
	if( Polygon *pPoly = dynamic_cast<Polygon *>( p ) )
		sLine += ssprintf( " vertices=%d mode=%d", pPoly->GetNumVertices(), (int) pPoly->GetDrawMode() );
	printf( "%s\n", sLine.c_str() );
	// A frame's own line comes first, then its children in their stored order, each one level
	// deeper.
	if( ActorFrame *pFrame = dynamic_cast<ActorFrame *>( p ) )
		for( Actor *pChild: pFrame->GetChildren() )
			PrintTree( pChild, iDepth + 1 );
}

// One frame of the actor over black, in screen units, written as a PNG.
int SaveFrame( Actor *pActor, const CStdString &sPath )
{
	const float fWidth = ScreenDimensions::GetScreenWidth(), fHeight = ScreenDimensions::GetScreenHeight();
	// When the frame cannot begin, the function leaves at once, so EndFrame is only called for a
	// frame that was begun.
	if( !DISPLAY->BeginFrame() )
	{
		fprintf( stderr, "actortool: the window cannot draw\n" );
		return 1;
	}
	DISPLAY->LoadMenuPerspective( 0, fWidth, fHeight, fWidth / 2, fHeight / 2 );
	pActor->Draw();
	// Taken while the frame is still open, after the actor has drawn. pShot owns the surface until
	// the PNG is written.
	std::unique_ptr<RageSurface> pShot( DISPLAY->CreateScreenshot() );
	DISPLAY->EndFrame();
	RageFile f;
	CStdString sError;
	// The tests run from left to right, so without a screenshot the output file is not even
	// opened. sError is passed only to SavePNG; if an earlier test fails, the message has the path
	// but no reason.
	if( !pShot || !f.Open( HostAbsolutePath( sPath ), RageFile::WRITE ) || !SavePNG( pShot.get(), f, sError ) )
	{
		fprintf( stderr, "actortool: cannot write %s %s\n", sPath.c_str(), sError.c_str() );
		return 1;
	}
	return 0;
}

int Run( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	std::string sFile, sTheme, sPng, sPlay = "On";
	int iFrames = 1;
	float fDelta = 1.0f / 60;
	bool bAllowUnaccelerated = false;
	// NONE marks that no output was chosen, which is refused below. If several are given the last
	// one wins: --tree --log prints the draws.
	enum { NONE, TREE, LOG_DRAWS, PNG } out = NONE;
	for( size_t i = 0; i < args.size(); ++i )
	{
		const std::string &s = args[i];
		const bool bHasValue = i + 1 < args.size();
		if( s == "--tree" ) out = TREE;
		else if( s == "--log" ) out = LOG_DRAWS;
		else if( s == "--png" && bHasValue ) { out = PNG; sPng = args[++i]; }
		else if( s == "--AllowUnacceleratedRenderer=1" || s == "--AllowUnacceleratedRenderer" ) bAllowUnaccelerated = true;
		else if( s == "--AllowUnacceleratedRenderer=0" ) bAllowUnaccelerated = false;
		else if( s == "--theme" && bHasValue ) sTheme = args[++i];
		else if( s == "--play" && bHasValue ) sPlay = args[++i];
		else if( s == "--frames" && bHasValue ) iFrames = atoi( args[++i].c_str() );
		else if( s == "--dt" && bHasValue ) fDelta = (float) atof( args[++i].c_str() );
		else if( s == "--clock" && bHasValue ) g_fClock = (float) atof( args[++i].c_str() );
		else if( s == "--seed" && bHasValue ) g_RandomNumberGenerator.Seed( atoi( args[++i].c_str() ) );
		else if( s.compare( 0, 2, "--" ) != 0 && sFile.empty() ) sFile = s;
		else return CoreToolUsage( RUN_USAGE );
	}
	// Zero frames is allowed and shows the actor after its play commands, without any update.
	if( sFile.empty() || out == NONE || iFrames < 0 || iFrames > 1000000 )
		return CoreToolUsage( RUN_USAGE );

	// A PNG is drawn by the OpenGL renderer in a window of the logical screen
	// size; it must exist before the first texture loads.
	PrefsManager prefs;
	PrefsManager *pOldPrefs = PREFSMAN;
	// The global now points at a local object, so every return after this line must first put the
	// old pointer back, as the failure path below and the end of the function do.
	PREFSMAN = &prefs;
	// Stays null for --tree and --log, which makes ActorToolServices fall back on its own
	// recording display. It is declared outside the services' block because a display that is
	// passed in must outlive them.
	std::unique_ptr<RageDisplay> pGL;
	if( out == PNG )
	{
		// Set before the renderer is created, so that the choice is already in PREFSMAN at that
		// time.
		prefs.m_bAllowUnacceleratedRenderer.Set( bAllowUnaccelerated );
		VideoModeParams p;
		p.windowed = true;
		p.width = 640;
		p.height = 480;
		p.bpp = 32;
		p.sWindowTitle = "actortool";
		CStdString sErrors;
		pGL.reset( CreateRendererFromList( "opengl", p, sErrors ) );
		if( !pGL )
		{
			fprintf( stderr, "actortool: no OpenGL renderer: %s\n", sErrors.c_str() );
			PREFSMAN = pOldPrefs;
			return 1;
		}
	}

	int iResult = 0;
	{
	ActorToolServices services( pGL.get() );
	// With --png this recorder exists but is not the active DISPLAY; only the --log branch below
	// reads it.
	RageDisplay_Recording &display = services.display;
	new LuaManager;
	new MessageManager;
	new ThemeManager;
	if( !sTheme.empty() )
	{
		const CStdString sName = MountToolTheme( sTheme );
		// An empty name from MountToolTheme skips the switch and goes straight to the error below.
		if( !sName.empty() )
			THEME->SwitchThemeAndLanguage( sName, "english" );
		// The current theme's name is read back, ignoring case, because the switch may have left
		// another theme active.
		if( sName.empty() || !THEME->GetCurThemeName().EqualsNoCase( sName ) )
		{
			fprintf( stderr, "actortool: cannot use the theme \"%s\"\n", sTheme.c_str() );
			// Sets the result instead of returning, so that the managers created above are still
			// deleted at the end of the block.
			iResult = 1;
		}
	}
	if( iResult == 0 )
	{
		Actor::SetProgramTimeFn( &ToolClock );
		LUA->ResetState();
		// Owned by this inner block, so the actor is gone before the theme, message and Lua
		// managers are deleted.
		std::unique_ptr<Actor> pActor( ActorUtil::MakeActor( RageTextureID( HostAbsolutePath( sFile ) ) ) );
		// The commands a screen would play after loading, in order.
		std::vector<CStdString> asPlay;
		// "Init,On" plays Init and then On; without --play the list holds just On.
		split( CStdString( sPlay ), ",", asPlay );
		for( const CStdString &sCommand: asPlay )
			pActor->PlayCommand( sCommand );
		for( int i = 0; i < iFrames; ++i )
		{
			// The clock moves after the update, so the first frame sees the starting time. With
			// --clock 10, --dt 0.5 and --frames 3 the updates see 10, 10.5 and 11, and a draw
			// afterwards sees 11.5.
			pActor->Update( fDelta );
			g_fClock += fDelta;
		}
		if( out == TREE )
			PrintTree( pActor.get(), 0 );
		else if( out == PNG )
			iResult = SaveFrame( pActor.get(), sPng );
		else
		{
			display.Clear();
			pActor->Draw();
			printf( "%s", display.Dump().c_str() );
		}
	}

	// These three were made after the services and are deleted before them, since the services'
	// destructor runs at the end of this block and takes the file, font and texture managers with
	// it.
	SAFE_DELETE( THEME );
	SAFE_DELETE( MESSAGEMAN );
	SAFE_DELETE( LUA );
	}
	// Released only now, after the services have deleted the texture manager, so the renderer is
	// still there while textures are freed.
	pGL.reset();
	PREFSMAN = pOldPrefs;
	fflush( stdout );
	return iResult;
}
}

// Registers Run under the name "run". The options are spelled out here as well as in RUN_USAGE, so
// a change to one belongs in the other.
static CoreToolCommand g_Run( "run", "run FILE [--theme DIR] [--frames N] [--dt S] [--clock S] [--seed N] [--play CMD[,CMD...]] (--tree | --log | --png OUT [--AllowUnacceleratedRenderer=1])"
	"  (loads an actor file, runs N frames, prints the tree or the last frame's draws)", Run );
