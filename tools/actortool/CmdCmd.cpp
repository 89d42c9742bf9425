// actortool cmd: runs command text on an actor (or a frame of children),
// updates it in fixed steps and prints its state after each, or one draw's
// calls on the recording renderer. Exits 1 when a Lua error was reported.
#include "CoreTool.h"
#include "ToolHost.h"
#include "core/global.h"
#include "actors/Actor.h"
#include "actors/ActorFrame.h"
#include "arch/Dialog/Dialog.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "display/RageDisplay_Recording.h"
#include "files/RageFileManager.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// Cmd passes this to CoreToolUsage for every argument it rejects. The registration of g_Cmd at the
// end holds the same option list as its own literal, so a new option has to be added in both.
const char *const CMD_USAGE = "cmd TEXT [--children N] [--dt S] [--steps K] [--music SEC,BEAT] [--clock S] [--seed N] [--log]";

// Raised by the hook that Cmd installs and read only after the Lua manager is gone, so an error
// raised during teardown counts too.
bool g_bLuaError = false;
// The program time that actors read through ToolClock. Cmd sets it from --clock and then leaves it
// alone, so the program time stays the same over all steps, however large --dt is.
float g_fClock = 0;
float ToolClock() { return g_fClock; }

// A quad of its size in its four diffuse colours, so draws show the state.
class ToolQuad: public Actor
{
public:
	ToolQuad() { SetWidth( 64 ); SetHeight( 64 ); }
	void DrawPrimitives() override
	{
		SetGlobalRenderStates();
		SetTextureRenderStates();
		const TweenState &s = DestTweenState();
		const float x = GetUnzoomedWidth() / 2, y = GetUnzoomedHeight() / 2;
		RageSpriteVertex v[4];
		// The corners go round the quad while the colours are stored row by row, hence the indices
		// 0, 2, 3, 1. At the default size of 64 by 64 the corners lie at -32 and 32 on both axes.
		v[0].p = RageVector3( -x, -y, 0 ); v[0].c = s.diffuse[0];
		v[1].p = RageVector3( -x, y, 0 ); v[1].c = s.diffuse[2];
		v[2].p = RageVector3( x, y, 0 ); v[2].c = s.diffuse[3];
		v[3].p = RageVector3( x, -y, 0 ); v[3].c = s.diffuse[1];
		DISPLAY->DrawQuads( v, 4 );
	}
};

CStdString Num( float f ) { return ssprintf( "%g", f ); }
CStdString Color( const RageColor &c ) { return Num( c.r ) + "," + Num( c.g ) + "," + Num( c.b ) + "," + Num( c.a ); }

// Of the four diffuse colours only the first is printed. Corners with differing colours show up in
// the --log output, where DrawPrimitives hands over all four.
CStdString StateText( const Actor::TweenState &s )
{
	return ssprintf( "x=%s y=%s z=%s rot=%s,%s,%s zoom=%s,%s,%s diffuse=%s glow=%s aux=%s",
		Num( s.pos.x ).c_str(), Num( s.pos.y ).c_str(), Num( s.pos.z ).c_str(),
		Num( s.rotation.x ).c_str(), Num( s.rotation.y ).c_str(), Num( s.rotation.z ).c_str(),
		Num( s.scale.x ).c_str(), Num( s.scale.y ).c_str(), Num( s.scale.z ).c_str(),
		Color( s.diffuse[0] ).c_str(), Color( s.glow ).c_str(), Num( s.aux ).c_str() );
}

// Prints two states on one line: the current tween state first, and after the bar the one that
// GetDrawnState fills in.
void PrintActor( const char *szWho, Actor &a )
{
	Actor::TweenState drawn;
	a.GetDrawnState( drawn );
	printf( "%s %s visible=%d left=%s tweens=%d | drawn %s\n", szWho, StateText( a.GetCurrentState() ).c_str(),
		a.GetVisible(), Num( a.GetTweenTimeLeft() ).c_str(), a.GetNumTweens(), StateText( drawn ).c_str() );
}

// Takes the option at i together with its value out of the list, so the caller's index then stands
// on the next argument without being moved. With "x,1", "--dt", "0.5", "--log" and i at 1, sOut
// becomes "0.5" and i now points at "--log". When the option is the last argument it returns false
// and changes nothing.
bool TakeValue( std::vector<std::string> &args, size_t i, std::string &sOut )
{
	if( i + 1 >= args.size() )
		return false;
	sOut = args[i + 1];
	args.erase( args.begin() + i, args.begin() + i + 2 );
	return true;
}

int Cmd( const std::vector<std::string> &argsIn )
{
	std::vector<std::string> args = argsIn;
	// A negative child count means a single quad without a frame, while --children 0 gives an
	// empty frame.
	int iChildren = -1, iSteps = 1;
	float fDelta = 1.0f / 16;
	bool bLog = false, bMusic = false;
	float fMusicSeconds = 0, fMusicBeat = 0;
	for( size_t i = 0; i < args.size(); )
	{
		std::string s;
		// A copy, not a reference: TakeValue erases this element, and the comparisons below still
		// need the option's name.
		const std::string sOpt = args[i];
		if( sOpt == "--log" )
		{
			bLog = true;
			args.erase( args.begin() + i );
			continue;
		}
		// Only a double dash marks an option, so command text that begins with a single dash is
		// kept. What is kept stays in args, and exactly one such argument must be left at the end.
		if( sOpt.size() < 2 || sOpt.compare( 0, 2, "--" ) != 0 )
		{
			++i;
			continue;
		}
		if( !TakeValue( args, i, s ) )
			return CoreToolUsage( CMD_USAGE );
		if( sOpt == "--children" ) iChildren = atoi( s.c_str() );
		else if( sOpt == "--dt" ) fDelta = (float) atof( s.c_str() );
		else if( sOpt == "--steps" ) iSteps = atoi( s.c_str() );
		else if( sOpt == "--clock" ) g_fClock = (float) atof( s.c_str() );
		else if( sOpt == "--seed" ) g_RandomNumberGenerator.Seed( atoi( s.c_str() ) );
		else if( sOpt == "--music" )
		{
			// Both numbers are required: "12.5,30" gives second 12.5 and beat 30, while "12.5"
			// alone converts one field and ends in the usage text.
			if( sscanf( s.c_str(), "%f,%f", &fMusicSeconds, &fMusicBeat ) != 2 )
				return CoreToolUsage( CMD_USAGE );
			bMusic = true;
		}
		else
			return CoreToolUsage( CMD_USAGE );
	}
	// Zero steps is valid and prints only the state right after the commands.
	if( args.size() != 1 || iSteps < 0 || iChildren > 10000 )
		return CoreToolUsage( CMD_USAGE );

	FILEMAN = new RageFileManager( "actortool" );
	FILEMAN->Mount( "dir", HostAbsolutePath( "." ), "/" );
	Dialog::Init();
	Dialog::SetWindowed( false );
	// The lambda captures nothing, so it reports through the file's global flag. It is installed
	// before the Lua manager is made, so errors from that point on are counted.
	LuaHelpers::SetBeforeErrorReportHook( [] { g_bLuaError = true; } );
	RageDisplay_Recording display;
	DISPLAY = &display;
	// The pointers are not kept here; the teardown below reaches both managers through LUA and
	// MESSAGEMAN.
	new LuaManager;
	new MessageManager;
	Actor::SetProgramTimeFn( &ToolClock );
	if( bMusic )
		Actor::SetMusicTime( fMusicSeconds, fMusicBeat );

	{
		// The actors live in this inner block so that they are destroyed before the message and
		// Lua managers are deleted below.
		std::unique_ptr<ActorFrame> pFrame;
		std::vector<std::unique_ptr<ToolQuad>> apChildren;
		std::unique_ptr<ToolQuad> pQuad;
		Actor *pActor;
		if( iChildren >= 0 )
		{
			pFrame.reset( new ActorFrame );
			for( int i = 0; i < iChildren; ++i )
			{
				apChildren.emplace_back( new ToolQuad );
				apChildren.back()->SetName( ssprintf( "child%d", i + 1 ) );
				// The frame gets a plain pointer; apChildren is what owns the quads.
				pFrame->AddChild( apChildren.back().get() );
			}
			pActor = pFrame.get();
		}
		else
		{
			pQuad.reset( new ToolQuad );
			pActor = pQuad.get();
		}
		pActor->SetName( "actor" );
		pActor->RunCommands( CStdString( args[0] ) );

		// Runs one round more than iSteps, because step 0 shows the actor before any time has
		// passed. With --dt 0.0625 and --steps 2 the printed times are 0, 0.0625 and 0.125.
		for( int iStep = 0; iStep <= iSteps; ++iStep )
		{
			if( iStep > 0 )
				pActor->Update( fDelta );
			if( bLog )
				continue;
			printf( "step %d t=%s\n", iStep, Num( iStep * fDelta ).c_str() );
			PrintActor( "  actor", *pActor );
			for( auto &p: apChildren )
				PrintActor( ( "  " + p->GetName() ).c_str(), *p );
		}
		if( bLog )
		{
			// Drops whatever was recorded earlier, so that the dump holds this one draw only.
			display.Clear();
			pActor->Draw();
			printf( "%s", display.Dump().c_str() );
		}
	}

	SAFE_DELETE( MESSAGEMAN );
	SAFE_DELETE( LUA );
	// The recording display is a local of this function, so the global pointer is cleared before
	// it goes out of scope.
	DISPLAY = nullptr;
	Dialog::Shutdown();
	SAFE_DELETE( FILEMAN );
	fflush( stdout );
	if( g_bLuaError )
		fprintf( stderr, "actortool: the command text raised a Lua error\n" );
	return g_bLuaError ? 1 : 0;
}
}

static CoreToolCommand g_Cmd( "cmd", "cmd TEXT [--children N] [--dt S] [--steps K] [--music SEC,BEAT] [--clock S] [--seed N] [--log]"
	"  (runs command text on an actor and prints its state after each update)", Cmd );
