// nettool server: the LAN server without the game around it.
#include "core/global.h"
#include "NetCommands.h"
#include "NetFrameText.h"
#include "online/NetworkSyncServer.h"
#include "config/PrefsManager.h"
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

// Runs the LAN server in the foreground until SIGINT or SIGTERM arrives. Options are checked
// first, then the server starts, and unless quiet its receive and send hooks print frames through
// NetFrameText(). The signal handlers only set this flag; the update loop reads it and leaves, so
// the server is stopped from the main thread.
static std::atomic<bool> g_bStop{ false };

int NetServerCommand( const std::vector<std::string> &args )
{
	static const char *szUsage = "server [--port P] [--name N] [--wait S] [--quiet]";
	int iPort = 8765;
	std::string sName = "nettool";
	float fWait = 2.0f;
	bool bQuiet = false;
	for( size_t i = 0; i < args.size(); ++i )
	{
		bool bValue = i + 1 < args.size();
		if( args[i] == "--port" && bValue )
			iPort = atoi( args[++i].c_str() );
		else if( args[i] == "--name" && bValue )
			sName = args[++i];
		else if( args[i] == "--wait" && bValue )
			fWait = (float) atof( args[++i].c_str() );
		else if( args[i] == "--quiet" )
			bQuiet = true;
		else
			return CoreToolUsage( szUsage );
	}
	if( iPort < 0 || iPort > 65535 )
		return CoreToolUsage( szUsage );

	NetworkSyncServer server( sName );
	server.m_fWaitSeconds = fWait;
	if( !server.StartServer( iPort ) )
	{
		fprintf( stderr, "%s (%d)\n", server.m_sLastError.c_str(), server.m_iLastErrorCode );
		return 1;
	}
	if( !bQuiet )
	{
		server.m_OnReceive = []( int iClient, const NetPacket &p, int iLength ) {
			printf( "%d < %s\n", iClient, NetFrameText( p, iLength ).c_str() );
		};
		// A packet being sent carries no separate length, so its write position serves as one.
		server.m_OnSend = []( int iClient, const NetPacket &p ) {
			printf( "%d > %s\n", iClient, NetFrameText( p, p.Position ).c_str() );
		};
	}
	printf( "listening on port %d\n", server.GetPort() );
	// Flushed at once so that a program reading through a pipe sees the port before the loop
	// begins.
	fflush( stdout );
	signal( SIGTERM, []( int ) { g_bStop = true; } );
	signal( SIGINT, []( int ) { g_bStop = true; } );

	// 60 updates a second, as the game loop would run them.
	auto next = std::chrono::steady_clock::now();
	while( !g_bStop )
	{
		server.Update();
		fflush( stdout );
		next += std::chrono::microseconds( 16667 );
		std::this_thread::sleep_until( next );
		// Short delays are caught up by updates without sleep: 0.5 s behind means about 30 in a
		// row. Beyond one second the schedule restarts from now, which avoids a long burst.
		if( std::chrono::steady_clock::now() > next + std::chrono::seconds( 1 ) )
			next = std::chrono::steady_clock::now();
	}
	server.StopServer();
	printf( "stopped\n" );
	return 0;
}
