// nettool fetch: one package download or page as the package screen does it.
#include "core/global.h"
#include "NetCommands.h"
#include "ToolHost.h"
#include "files/RageFileManager.h"
#include "online/PackageDownload.h"
#include <chrono>
#include <thread>


// Fetches one address through PackageDownload and reports its progress as text. The target folder
// is mounted at "/" and "Packages/" is created before the download starts. The loop then drives
// the transfer by calling Update() about every 2 ms, and a status is printed only when it differs
// from the last.
int NetFetchCommand( const std::vector<std::string> &args )
{
	static const char *szUsage = "fetch URL [--dir DIR]";
	if( args.empty() )
		return CoreToolUsage( szUsage );
	CStdString sDir = EngineOptions::DefaultRoot();
	for( size_t i = 1; i < args.size(); ++i )
	{
		if( args[i] == "--dir" && i + 1 < args.size() )
			sDir = HostAbsolutePath( args[++i] );
		else
			return CoreToolUsage( szUsage );
	}
	if( FILEMAN == nullptr )
		FILEMAN = new RageFileManager( "nettool" );
	FILEMAN->Mount( "dir", sDir, "/" );
	FILEMAN->CreateDir( "Packages/" );

	PackageDownload d( "Packages/" );
	CStdString sLast;
	auto Show = [&] {
		if( d.GetStatus() != sLast )
			printf( "%s\n", d.GetStatus().c_str() );
		sLast = d.GetStatus();
	};
	d.Fetch( args[0] );
	Show();
	while( d.IsDownloading() )
	{
		d.Update();
		Show();
		std::this_thread::sleep_for( std::chrono::milliseconds( 2 ) );
	}
	for( size_t i = 1; i < d.m_asLinkAddresses.size(); ++i )
		printf( "link %s \"%s\"\n", d.m_asLinkAddresses[i].c_str(), d.m_asLinkTitles[i].c_str() );
	// The exit code rests on the status text: only one beginning with "Done;" gives 0.
	return d.GetStatus().compare( 0, 5, "Done;" ) == 0 ? 0 : 1;
}
