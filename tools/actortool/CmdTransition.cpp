// actortool transition: loads a transition as a screen would, starts it and
// updates it in steps until it sends its message, printing its length, the
// update that sent the message and each sound it started.
#include "ActorToolServices.h"
#include "CoreTool.h"
#include "ToolHost.h"
#include "core/global.h"
#include "actors/Transition.h"
#include "core/RageUtil.h"
#include "sound/RageSoundBase.h"
#include "sound/RageSoundDriver.h"
#include "sound/RageSoundManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include <cstdio>
#include <cstdlib>

namespace
{
const char *const TRANSITION_USAGE = "transition PATH [--dt S]";
const int MESSAGE = 1;

// The number of the update in progress. It stays 0 through Load and StartTransitioning, so a sound
// started there prints as update 0. In g_iSentInUpdate, 0 means that no message has been noted
// yet.
int g_iUpdate = 0, g_iSentInUpdate = 0;
// The top-screen hook. It notes the update of the first message and ignores later ones; the loop
// in RunTransition stops on the result.
void OnTopScreenMessage( int ) { if( g_iSentInUpdate == 0 ) g_iSentInUpdate = g_iUpdate; }

// Mixes nothing; prints each sound as it starts.
class PrintingSoundDriver: public RageSoundDriver
{
public:
	CStdString Init() override { return CStdString(); }
	void StartMixing( RageSoundBase *p ) override
	{
		printf( "update %d: sound started %s\n", g_iUpdate, Basename( p->GetLoadedFilePath() ).c_str() );
	}
	void StopMixing( RageSoundBase * ) override {}
	bool PauseMixing( RageSoundBase *, bool ) override { return true; }
	int64_t GetPosition( const RageSoundBase * ) const override { return 0; }
};

int RunTransition( const std::vector<std::string> &args )
{
	std::string sPath;
	float fDelta = 1.0f / 60;
	for( size_t i = 0; i < args.size(); ++i )
	{
		if( args[i] == "--dt" && i + 1 < args.size() )
			fDelta = (float) atof( args[++i].c_str() );
		else if( args[i].compare( 0, 2, "--" ) != 0 && sPath.empty() )
			sPath = args[i];
		else
			return CoreToolUsage( TRANSITION_USAGE );
	}
	// The negated comparison also refuses NaN, which atof can return, along with zero and negative
	// steps; the update count below divides by fDelta.
	if( sPath.empty() || !( fDelta > 0 ) )
		return CoreToolUsage( TRANSITION_USAGE );

	ActorToolServices services;
	SOUNDMAN->SetDriver( new PrintingSoundDriver );
	new LuaManager;
	new MessageManager;
	new ThemeManager;
	ThemeManager::SetSendMessageToTopScreenHook( &OnTopScreenMessage );
	LUA->ResetState();
	{
		// The block ends the transition's life while the Lua, message and theme managers still
		// exist; they are deleted after it.
		Transition t;
		t.Load( HostAbsolutePath( sPath ) );
		printf( "length %g s, %d sound file(s)\n", t.GetLengthSeconds(), t.GetNumSounds() );
		t.StartTransitioning( MESSAGE );
		// Enough updates for the whole length, and a few more.
		const int iMax = int( std::min( 1e6f, t.GetLengthSeconds() / fDelta ) ) + 10;
		// With a length of 2 s and --dt 0.25, iMax is 8 + 10 = 18. The cap of 1e6 is applied
		// before the conversion to int, which a huge quotient would overflow.
		for( g_iUpdate = 1; g_iUpdate <= iMax && g_iSentInUpdate == 0; ++g_iUpdate )
			t.Update( fDelta );
		if( g_iSentInUpdate )
			printf( "message sent in update %d (%g s)\n", g_iSentInUpdate, g_iSentInUpdate * fDelta );
		else
			printf( "message not sent after %d updates\n", iMax );
	}
	ThemeManager::SetSendMessageToTopScreenHook( nullptr );
	SAFE_DELETE( THEME );
	SAFE_DELETE( MESSAGEMAN );
	SAFE_DELETE( LUA );
	fflush( stdout );
	// A script can tell from the exit code whether the message came: 0 if so, 1 if not.
	return g_iSentInUpdate ? 0 : 1;
}
}

static CoreToolCommand g_Transition( "transition", "transition PATH [--dt S]"
	"  (starts a transition, prints its length, the update that sends its message and the sounds started)", RunTransition );
