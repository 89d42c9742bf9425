// Memory cards as the engine sees them: the platform driver's devices with
// every field, or each player's card state as it changes.
#include "CoreTool.h"
#include "core/global.h"
#include "arch/MemoryCard/MemoryCardDriverThreaded_Linux.h"
#include "config/Preference.h"
#include "core/PlayerNumber.h"
#include "files/RageFileManager.h"
#include "input/MemoryCardManager.h"

#include <cstdio>
#include <unistd.h>

namespace
{
// Strings are quoted so that an empty label or serial still shows as "" and one with spaces stays
// readable.
void PrintDevice( const UsbStorageDevice &d )
{
	printf( "device %s: bus %d port %d level %d serial \"%s\" mount \"%s\" label \"%s\" uuid \"%s\" type \"%s\" size %d MB\n",
		d.sDevice.c_str(), d.iBus, d.iPort, d.iLevel, d.sSerial.c_str(), d.sOsMountDir.c_str(), d.sVolumeLabel.c_str(),
		d.sFsUuid.c_str(), d.sFsType.c_str(), d.iVolumeSizeMB );
}

// The word list alone asks the driver once and returns, with no file or card manager made.
// Anything else is read as options for the polling loop, so a bare memcard polls for 300 frames.
int MemCard( const std::vector<std::string> &args )
{
	const char *szUsage = "memcard list | memcard [--frames N] [--pref Name=Value]...";
	if( args.size() == 1 && args[0] == "list" )
	{
		MemoryCardDriverThreaded_Linux drv;
		std::vector<UsbStorageDevice> a;
		drv.ListDevices( a );
		for( const UsbStorageDevice &d: a )
			PrintDevice( d );
		printf( "%d devices\n", (int) a.size() );
		return 0;
	}
	int iFrames = 300;
	for( size_t i = 0; i < args.size(); ++i )
	{
		// Each option takes the next word as its value by ++i. As the last word it has no value,
		// fails the bounds test and ends in the usage text.
		if( args[i] == "--frames" && i + 1 < args.size() )
			iFrames = atoi( args[++i].c_str() );
		else if( args[i] == "--pref" && i + 1 < args.size() && args[i + 1].find( '=' ) != std::string::npos )
		{
			// The split is at the first '=', so "A=b=c" sets A to "b=c". An unknown name gives the
			// usage text.
			const std::string &s = args[++i];
			IPreference *pPref = IPreference::GetPreferenceByName( s.substr( 0, s.find( '=' ) ) );
			if( pPref == nullptr )
				return CoreToolUsage( szUsage );
			pPref->FromString( s.substr( s.find( '=' ) + 1 ) );
		}
		else
			return CoreToolUsage( szUsage );
	}

	// The file manager is made before the card manager and deleted after it. Preferences are
	// already set by now, so the card manager starts up with them.
	FILEMAN = new RageFileManager( "inputtool" );
	MEMCARDMAN = new MemoryCardManager;
	// The count is no real state, so the first frame differs for each player and prints a starting
	// line.
	MemoryCardState aLast[NUM_PLAYERS] = { NUM_MEMORY_CARD_STATES, NUM_MEMORY_CARD_STATES };
	for( int iFrame = 0; iFrame < iFrames; ++iFrame )
	{
		MEMCARDMAN->Update();
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			const MemoryCardState ms = MEMCARDMAN->GetCardState( (PlayerNumber) p );
			if( ms == aLast[p] )
				continue;
			aLast[p] = ms;
			printf( "frame %d P%d %s", iFrame, p + 1, MemoryCardStateToString( ms ).c_str() );
			if( ms == MEMORY_CARD_STATE_ERROR )
				printf( " %s", MEMCARDMAN->GetCardError( (PlayerNumber) p ).c_str() );
			if( MEMCARDMAN->HasProfileName( (PlayerNumber) p ) )
				printf( " name \"%s\"", MEMCARDMAN->GetCardProfileName( (PlayerNumber) p ).c_str() );
			printf( "\n" );
			// Flushed line by line, so a change shows at once even when the output goes to a pipe.
			fflush( stdout );
		}
		// Waits about a sixtieth of a second, so the default 300 frames take at least five
		// seconds.
		usleep( 1000000 / 60 );
	}
	SAFE_DELETE( MEMCARDMAN );
	SAFE_DELETE( FILEMAN );
	return 0;
}

CoreToolCommand g_MemCard( "memcard", "memcard list | memcard [--frames N] [--pref Name=Value]...  (the card driver's devices, or each player's card state as it changes)", MemCard );
}
