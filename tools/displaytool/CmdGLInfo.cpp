// displaytool glinfo: the lines the OpenGL renderer logs when it starts
// (vendor, renderer, version, limits, extensions, the pixel format it took),
// after the video card the driver list names.
#include "CoreTool.h"
#include "core/global.h"
#include "core/RageLog.h"
#include "config/PrefsManager.h"
#include "display/OpenGL/RageDisplay_OGL.h"
#include "archutils/VideoDriverInfo.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
const char *const GLINFO_USAGE = "glinfo [--no-software]";

std::string ReadAll( const std::string &sPath )
{
	std::ifstream f( sPath.c_str() );
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

int GLInfo( const std::vector<std::string> &args )
{
	bool bAllowSoftware = true;
	for( const std::string &s: args )
	{
		if( s == "--no-software" )
			bAllowSoftware = false;
		else
			return CoreToolUsage( GLINFO_USAGE );
	}
	printf( "Video card: %s\n", VideoDriverInfoList::GetPrimaryVideoName().c_str() );

	// The renderer's start-up lines are the info lines of its log.
	char szDir[] = "/tmp/displaytool-glinfo-XXXXXX";
	if( mkdtemp( szDir ) == nullptr )
	{
		perror( "mkdtemp" );
		return 1;
	}
	RageLog *pOldLog = LOG;
	CStdString sError;
	{
		RageLog log( szDir );
		LOG = &log;
		PrefsManager prefs;
		PREFSMAN = &prefs;
		{
			RageDisplay_OGL display;
			VideoModeParams p;
			p.windowed = true;
			p.width = 640;
			p.height = 480;
			p.bpp = 32;
			p.sWindowTitle = "displaytool glinfo";
			sError = display.Init( p, bAllowSoftware );
		}
		PREFSMAN = nullptr;
		log.Flush();
		LOG = pOldLog;
	}
	const std::string sInfo = ReadAll( std::string( szDir ) + "/info.txt" );
	unlink( ( std::string( szDir ) + "/info.txt" ).c_str() );
	unlink( ( std::string( szDir ) + "/log.txt" ).c_str() );
	rmdir( szDir );
	fputs( sInfo.c_str(), stdout );
	if( !sError.empty() )
	{
		fprintf( stderr, "%s\n", sError.c_str() );
		return 1;
	}
	return 0;
}

const CoreToolCommand g_GLInfo( "glinfo", GLINFO_USAGE, GLInfo );
}
