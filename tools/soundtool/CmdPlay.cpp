// Plays sound files through the engine's drivers, printing where they are.
#include "CoreTool.h"
#include "core/global.h"
#include "files/RageFileManager.h"
#include "sound/RageSound.h"
#include "sound/RageSoundDriver.h"
#include "sound/RageSoundManager.h"
#include "core/RageLog.h"
#include "core/RageThreads.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
const char *const USAGE = "play [--SoundDrivers=LIST] [--start=S] [--length=S] [--fade=S] [--rate=R] [--volume=V] FILE...";

bool TakeOption( const std::string &sArg, const char *szName, std::string &sValue )
{
	// The "=" belongs to the prefix, so "--start=2" gives "2" and "--start=" an empty value, while
	// a bare "--start" doesn't match and ends in the usage text.
	const std::string sPrefix = std::string( "--" ) + szName + "=";
	if( sArg.compare( 0, sPrefix.size(), sPrefix ) != 0 )
		return false;
	sValue = sArg.substr( sPrefix.size() );
	return true;
}

// A sound finishes when the driver has taken its last frames, which are
// still in the driver's buffer then: wait until the driver has played them,
// or the time they take and a second more, before the next file or the
// shutdown cuts them off.
void WaitUntilPlayedOut( const RageSound &snd )
{
	SOUNDMAN->FlushCommitQueue();
	const int64_t iEnd = snd.GetOutputEndFrame();
	const int64_t iLeft = iEnd - SOUNDMAN->GetPosition( &snd );
	if( iLeft <= 0 )
		return;
	// Frames over the driver's rate give seconds: 4410 frames at 44100 Hz are 0.1 s, so the loop
	// gives up after about 1.1 s even if the position stops moving.
	const float fLimit = float( iLeft ) / SOUNDMAN->GetDriverSampleRate( snd.GetSampleRate() ) + 1;
	RageTimer waited;
	while( SOUNDMAN->GetPosition( &snd ) < iEnd && waited.Ago() < fLimit )
	{
		SOUNDMAN->Update( 0.01f );
		usleep( 10000 );
	}
}

int Play( const std::vector<std::string> &args )
{
	CStdString sDrivers;
	RageSoundParams params;
	// The play loop below ends only when IsPlaying turns false, so the sound has to stop by itself
	// at its end.
	params.m_StopMode = StopMode::Stop;
	std::vector<std::string> asFiles;
	for( const std::string &sArg : args )
	{
		std::string v;
		// All options go into one params object before anything plays, so they hold for every
		// file, also for files named before them. The bare "--" test comes last and so sees only
		// unknown options.
		if( TakeOption( sArg, "SoundDrivers", v ) ) sDrivers = v;
		else if( TakeOption( sArg, "start", v ) ) params.m_fStartSecond = (float) atof( v.c_str() );
		else if( TakeOption( sArg, "length", v ) ) params.m_fLengthSeconds = (float) atof( v.c_str() );
		else if( TakeOption( sArg, "fade", v ) ) params.m_fFadeSeconds = (float) atof( v.c_str() );
		else if( TakeOption( sArg, "rate", v ) ) params.SetPlaybackRate( (float) atof( v.c_str() ) );
		else if( TakeOption( sArg, "volume", v ) ) params.m_fVolume = (float) atof( v.c_str() );
		else if( sArg.compare( 0, 2, "--" ) == 0 ) return CoreToolUsage( USAGE );
		else asFiles.push_back( sArg );
	}
	if( asFiles.empty() )
		return CoreToolUsage( USAGE );

	FILEMAN = new RageFileManager( "soundtool" );
	FILEMAN->Mount( "dir", "/", "/@host" );
	LOG = new RageLog;
	SOUNDMAN = new RageSoundManager;
	SOUNDMAN->Init( sDrivers );
	printf( "driver: %s\n", SOUNDMAN->GetDriver()->GetName().c_str() );

	for( const std::string &sFile : asFiles )
	{
		char szCwd[4096];
		// The host's root is mounted at "/@host": "a.ogg" run from /tmp becomes
		// "/@host/tmp/a.ogg", and "/b.ogg" becomes "/@host/b.ogg".
		const CStdString sPath = "/@host" + (sFile[0] == '/' ? CStdString( sFile ) :
			CStdString( getcwd( szCwd, sizeof(szCwd) ) ? szCwd : "" ) + "/" + sFile);
		// Made inside the loop, so each sound is destroyed before the next one loads and before
		// SOUNDMAN is shut down and deleted.
		RageSound snd;
		snd.Load( sPath );
		printf( "playing: %s (%.3f s)\n", sFile.c_str(), snd.GetLengthSeconds() );
		snd.Play( &params );
		RageTimer last;
		while( snd.IsPlaying() )
		{
			SOUNDMAN->Update( 0.01f );
			usleep( 10000 );
			if( last.Ago() >= 0.1f )
			{
				last.Touch();
				bool bApprox = false;
				const float fPosition = snd.GetPositionSeconds( &bApprox );
				printf( "%.3f%s\n", fPosition, bApprox ? " (approximate)" : "" );
				fflush( stdout );
			}
		}
		WaitUntilPlayedOut( snd );
	}
	// The reverse of the start-up order: the log and the file system outlast the sound manager.
	SOUNDMAN->Shutdown();
	SAFE_DELETE( SOUNDMAN );
	SAFE_DELETE( LOG );
	SAFE_DELETE( FILEMAN );
	return 0;
}

CoreToolCommand g_Play( "play", USAGE, Play );
}
